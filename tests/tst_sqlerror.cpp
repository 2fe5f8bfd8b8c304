// Database failures as the person reads them: each provoked on a real
// SQLite file or a real PostgreSQL server, so that the driver's own text is
// the one a user meets, and said in Spanish with what to do, the driver's
// text after it.

#include "externalprogram.h"
#include "history/sqlerror.h"
#include "postgresserver.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Two helpers provoke failures by name, one on SQLite files and one on the server, and each
// returns the raw QSqlError for the tests to turn into text. The names in the data rows must match
// those the helpers compare with. The server is shared by its rows, so their order matters.
class tst_SqlError : public QObject
{
    Q_OBJECT

private slots:
    void sqliteFailures_data();
    void sqliteFailures();
    void serverFailures_data();
    void serverFailures();
    void unknownFailureIsTheDriversText();
    void cleanupTestCase();

private:
    QSqlError sqliteFailure(const QString &failure);
    QSqlError serverFailure(const QString &failure);

    // Each SQLite failure gets a file of its own in here, so a damaged or locked one cannot
    // disturb the next.
    QTemporaryDir m_dir;
    // Empty until the first server row needs it, so the SQLite tests start no server.
    std::unique_ptr<PostgresServer> m_server;
};

namespace {

// The error of the first statement that fails on a connection opened with
// `options`.
QSqlError sqliteStatementError(const QString &path, const QString &options, const QStringList &statements)
{
    // Stays invalid when everything succeeds, which the callers report as a failure that did not
    // happen.
    QSqlError error;
    {
        // The handle and its queries live in an inner block because removeDatabase needs every one
        // of them gone; otherwise Qt warns that the connection is still in use. Removing it also
        // frees the name "probe" for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        // A failure to open counts as well: a missing folder is reported here, before any
        // statement runs.
        if (!db.open()) {
            error = db.lastError();
        } else {
            for (const QString &statement : statements) {
                QSqlQuery query(db);
                if (!query.exec(statement)) {
                    error = query.lastError();
                    break;
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return error;
}

} // namespace

// Runs once after the last test. Nothing happens if no server row was run, as the pointer is then
// still empty.
void tst_SqlError::cleanupTestCase()
{
    m_server.reset();
}

QSqlError tst_SqlError::sqliteFailure(const QString &failure)
{
    const QString path = m_dir.filePath(failure + QStringLiteral(".sqlite"));
    if (failure == QLatin1String("missing folder"))
        return sqliteStatementError(m_dir.filePath(QStringLiteral("no/existe/h.sqlite")), {},
                                    {QStringLiteral("CREATE TABLE t(x)")});
    if (failure == QLatin1String("not a database")) {
        // SQLite knows its files by their header and reads it only when first needed, so opening
        // this one succeeds and the SELECT is what fails.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(8192, 'z'));
        file.close();
        return sqliteStatementError(path, {}, {QStringLiteral("SELECT * FROM sqlite_master")});
    }
    // The remaining failures need a sound database with a table in it, made on a connection that
    // is closed again before the failing one opens.
    sqliteStatementError(path, {}, {QStringLiteral("CREATE TABLE t(x)")});
    if (failure == QLatin1String("read-only"))
        return sqliteStatementError(path, QStringLiteral("QSQLITE_OPEN_READONLY"),
                                    {QStringLiteral("INSERT INTO t VALUES (1)")});
    // A page limit stands in for a full disk, as SQLite reports both with the same error. The
    // limit belongs to the connection, so it is set in the same list as the insert. At 4096 bytes
    // a page, 100000 bytes need 25 pages, far over 3.
    if (failure == QLatin1String("full"))
        return sqliteStatementError(path, {},
                                    {QStringLiteral("PRAGMA max_page_count = 3"),
                                     QStringLiteral("INSERT INTO t VALUES (randomblob(100000))")});
    // Locked: another connection holds the file in a writing transaction.
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    holder.setDatabaseName(path);
    QSqlError error;
    // The exclusive transaction belongs to the connection and outlives this temporary query. A
    // busy timeout of 0 makes the second connection fail at once instead of waiting for the lock.
    if (holder.open() && QSqlQuery(holder).exec(QStringLiteral("BEGIN EXCLUSIVE")))
        error = sqliteStatementError(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"),
                                     {QStringLiteral("SELECT * FROM t")});
    holder.close();
    // Lets go of the last handle, so that the connection can be removed without Qt's warning.
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    return error;
}

void tst_SqlError::sqliteFailures_data()
{
    // The expected advice ends at the opening bracket; what follows is the driver's own text,
    // which the test checks only for its form.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("advice");
    QTest::newRow("folder missing") << "missing folder"
                                    << "no se puede abrir el archivo del historial: compruebe que su carpeta "
                                       "existe y que puede escribir en ella (";
    QTest::newRow("another program's file") << "not a database"
                                            << "el archivo del historial está dañado o no es un historial: "
                                               "restáurelo de su copia de seguridad (";
    QTest::newRow("opened read-only")
        << "read-only"
        << "el historial es de solo lectura: compruebe los permisos del archivo y "
           "de su carpeta, o pida al administrador que permita escribir en la "
           "base de datos (";
    QTest::newRow("disk full") << "full"
                               << "el disco está lleno: libere espacio y repita la operación (";
    QTest::newRow("locked by another connection")
        << "locked"
        << "otro programa lo tiene bloqueado; inténtelo de nuevo en un "
           "momento (";
}

void tst_SqlError::sqliteFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, advice);
    const QSqlError error = sqliteFailure(failure);
    // Catches a failure that could not be provoked, before its empty error is mistaken for a wrong
    // wording.
    QVERIFY2(error.isValid(), qPrintable(failure + QStringLiteral(" did not fail")));
    const QString text = history::sqlErrorText(error);
    QVERIFY2(text.startsWith(advice), qPrintable(text));
    // The driver's own words follow, on one line.
    QVERIFY2(text.endsWith(QLatin1Char(')')) && !text.contains(QLatin1Char('\n')), qPrintable(text));
}

QSqlError tst_SqlError::serverFailure(const QString &failure)
{
    // Starts from settings that work, and each case then changes just what its failure needs. Any
    // other cause would bring different advice.
    const history::Location server = m_server->location();
    QString user = server.user;
    QString database = server.database;
    QString password;
    QString host = server.host;
    QString statement = QStringLiteral("SELECT 1");
    // PostgreSQL's client takes a host that begins with a slash as the folder of a Unix socket.
    if (failure == QLatin1String("no server"))
        host = m_dir.path(); // no server's socket there
    else if (failure == QLatin1String("unknown database"))
        database = QStringLiteral("no_existe");
    else if (failure == QLatin1String("unknown login"))
        user = QStringLiteral("nadie");
    else if (failure == QLatin1String("wrong password")) {
        // Only this login has its password checked, so any other would get in whatever the
        // password.
        user = QStringLiteral("analista");
        password = QStringLiteral("mala");
    } else if (failure == QLatin1String("no permission")) {
        // The right password this time: the login succeeds, and it is the SELECT that the server
        // turns down.
        user = QStringLiteral("analista");
        password = QStringLiteral("buena");
        statement = QStringLiteral("SELECT * FROM reservada");
    }
    QSqlError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("probe"));
        db.setHostName(host);
        db.setPort(server.port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        if (!db.open()) {
            error = db.lastError();
        } else {
            // Stopped between opening and asking, so the error comes from a connection lost in use
            // and not from one refused.
            if (failure == QLatin1String("server stopped"))
                m_server->stop();
            QSqlQuery query(db);
            if (!query.exec(statement))
                error = query.lastError();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return error;
}

void tst_SqlError::serverFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("advice");
    // Shared by two rows: never reaching the server and losing it midway call for the same action
    // from the user.
    const QString notAnswering
        = QStringLiteral("el servidor de la base de datos no responde: compruebe que está en "
                         "marcha y que la configuración del historial da su dirección y "
                         "puerto (");
    QTest::newRow("no server at that address") << "no server" << notAnswering;
    QTest::newRow("database not on the server") << "unknown database"
                                                << "la base de datos no existe en el servidor: compruebe su "
                                                   "nombre en la configuración del historial o "
                                                   "pida al administrador que la cree (";
    QTest::newRow("login not on the server") << "unknown login"
                                             << "el usuario no existe en el servidor: compruebe su nombre en "
                                                "la configuración del historial o pida al "
                                                "administrador que lo cree (";
    QTest::newRow("wrong password")
        << "wrong password"
        << "el servidor rechaza el usuario o la contraseña: escríbalos de nuevo en la "
           "configuración del historial (";
    QTest::newRow("a table the login may not read") << "no permission"
                                                    << "el servidor no permite esta operación a su usuario: "
                                                       "pida al administrador del historial que le dé los "
                                                       "permisos de analista (";
    // Last: it leaves the server stopped.
    QTest::newRow("server stopped after connecting") << "server stopped" << notAnswering;
}

void tst_SqlError::serverFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, advice);
    // The first row starts and prepares the server and later rows reuse it, so the login and the
    // table are created only once.
    if (!m_server) {
        m_server = std::make_unique<PostgresServer>();
        START_POSTGRES(*m_server);
        // A login with a password, checked by the server (the test cluster
        // trusts every other login), and a table it may not read.
        const QString hba = m_server->location().host + QStringLiteral("/data/pg_hba.conf");
        QFile file(hba);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rest = file.readAll();
        file.close();
        // The new rule goes on top because PostgreSQL applies the first one that matches; below
        // the general rules it would never be reached. "local" covers connections through the Unix
        // socket.
        QVERIFY(writeFile(hba, "local all analista scram-sha-256\n" + rest));
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        admin.setHostName(m_server->location().host);
        admin.setPort(m_server->location().port);
        admin.setDatabaseName(QStringLiteral("zintra"));
        admin.setUserName(QStringLiteral("zintra"));
        QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
        // The reload comes last and makes the server read the changed rules without a restart. The
        // table belongs to the administrator and nothing is granted on it, so "analista" may log
        // in but not read it.
        for (const char *statement : {"CREATE ROLE analista LOGIN PASSWORD 'buena'",
                                      "CREATE TABLE reservada(x int)", "SELECT pg_reload_conf()"}) {
            QSqlQuery query(admin);
            QVERIFY2(query.exec(QString::fromLatin1(statement)), qPrintable(query.lastError().text()));
        }
        admin.close();
        // The handle is emptied before its connection is removed, as with the SQLite holder.
        admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    }
    const QSqlError error = serverFailure(failure);
    QVERIFY2(error.isValid(), qPrintable(failure + QStringLiteral(" did not fail")));
    const QString text = history::sqlErrorText(error);
    QVERIFY2(text.startsWith(advice), qPrintable(text));
    // The same form as for SQLite. The server's messages often run over several lines, so this
    // also shows that they are joined into one.
    QVERIFY2(text.endsWith(QLatin1Char(')')) && !text.contains(QLatin1Char('\n')), qPrintable(text));
}

void tst_SqlError::unknownFailureIsTheDriversText()
{
    // A missing table is a fault in the statement, with no advice for the user, so the text is
    // passed on without any advice or brackets: the database's words, a space, then the driver's.
    const QSqlError error = sqliteStatementError(m_dir.filePath(QStringLiteral("otro.sqlite")), {},
                                                 {QStringLiteral("SELECT * FROM no_existe")});
    QCOMPARE(history::sqlErrorText(error),
             QStringLiteral("no such table: no_existe Unable to execute statement"));
}

// No windows are involved, so a plain QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_SqlError)
#include "tst_sqlerror.moc"
