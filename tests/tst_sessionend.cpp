// The real zintra binary, typed into by the test's input plugin
// (tests/typist): three samples calculated, then the program killed with
// SIGKILL once their table is kept and they are recorded, or ended with
// Salir (Ctrl+S) right after the third. One run checks both things a session
// must leave behind: the recovery folder holds that table, byte for byte
// what Save writes, and the history holds the three records, whole, in a
// sound database. A second case runs two copies of the program side by side.

#include "files/recovery.h"
#include "files/resultfile.h"
#include "history/store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

class tst_SessionEnd : public QObject
{
    Q_OBJECT

private slots:
    void endedSessionLeavesTableAndRecords_data();
    void endedSessionLeavesTableAndRecords();
    void twoRunningCopiesLoseNothing();
};

namespace {

// The environment of a zintra that keeps its copies and its history under
// home and types the keys given.
QProcessEnvironment typing(const QTemporaryDir &home, const QString &keys)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TYPIST_PLUGIN_PATH));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("zintratypist"));
    environment.insert(QStringLiteral("ZINTRA_TYPIST_KEYS"), keys);
    return environment;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(gone)");
}

// The records in the history file, or -1 while it cannot be read yet.
int recordCount(const QString &path)
{
    if (!QFile::exists(path))
        return -1;
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM records")) && query.next())
            count = query.value(0).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return count;
}

// The table's copy holds three samples.
bool tableKept(const QString &folder)
{
    const QList<files::RecoveryCopy> copies = files::listRecoveryCopies(folder);
    return !copies.isEmpty() && copies.first().samples == 3;
}

} // namespace

// Two ZINTRAs of one user share the folder. The second makes 21 tables and
// prunes; the first, still running, keeps its copy, and once killed it has
// lost nothing. A user's file that follows the copies' pattern stays too.
void tst_SessionEnd::twoRunningCopiesLoseNothing()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.filePath(QStringLiteral("share/ZINTRA/recuperacion"));
    const QString sample = QStringLiteral("|<Tab>|1|<Tab>|0.35|<Tab>|0,50|<Tab>|0.40|<Tab>|0,12|<Return>");

    QProcess first;
    first.setProcessEnvironment(typing(home, QStringLiteral("<Ctrl+N>|Primera") + sample));
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(ZINTRA_BINARY), {});
    QVERIFY2(first.waitForStarted(), qPrintable(first.errorString()));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000 && files::listRecoveryCopies(folder).isEmpty())
        QTest::qWait(50);
    const QList<files::RecoveryCopy> before = files::listRecoveryCopies(folder);
    QCOMPARE(before.size(), 1);
    const QString firstCopy = before.first().path;
    const QByteArray firstTable = contentOf(firstCopy);

    const QString users = QDir(folder).filePath(QStringLiteral("2020-01-01_00-00-00-000_01-muestras.vld"));
    {
        QFile file(users);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("mi tabla\r\n"), 10);
    }

    QString keys;
    for (int table = 1; table <= 21; ++table)
        keys += QStringLiteral("<Ctrl+N>|Tabla %1").arg(table) + sample + QLatin1Char('|');
    QProcess second;
    second.setProcessEnvironment(typing(home, keys + QStringLiteral("<Ctrl+S>")));
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(ZINTRA_BINARY), {});
    QVERIFY2(second.waitForStarted(), qPrintable(second.errorString()));
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(second.exitCode(), 0);

    QCOMPARE(first.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished());

    // The second's 20 newest, the first's table, the user's file.
    QCOMPARE(files::listRecoveryCopies(folder).size(), 22);
    QCOMPARE(contentOf(firstCopy), firstTable);
    QCOMPARE(contentOf(users), QByteArray("mi tabla\r\n"));
}

void tst_SessionEnd::endedSessionLeavesTableAndRecords_data()
{
    QTest::addColumn<bool>("kill");

    QTest::newRow("killed with SIGKILL once the copy and the records are there") << true;
    // Salir asks nothing and quits at once; the copy still pending and the
    // records still queued are written before the program ends.
    QTest::newRow("Salir right after the third sample") << false;
}

void tst_SessionEnd::endedSessionLeavesTableAndRecords()
{
    QFETCH(bool, kill);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.filePath(QStringLiteral("share/ZINTRA/recuperacion"));
    const QString historyPath = home.filePath(QStringLiteral("share/ZINTRA/historial.sqlite"));

    // New puts the focus in the name box; Enter in any box calculates, and
    // the focus stays in the 630 nm box, whose last digit changes each time.
    QProcess zintra;
    zintra.setProcessEnvironment(typing(
        home,
        QStringLiteral("<Ctrl+N>|Garnacha|<Tab>|1|<Tab>|0.35|<Tab>|0,50|<Tab>|0.40|<Tab>|0,12|<Return>|"
                       "<Backspace>|3|<Return>|<Backspace>|4|<Return>")
            + (kill ? QString() : QStringLiteral("|<Ctrl+S>"))));
    zintra.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    zintra.start(QStringLiteral(ZINTRA_BINARY), {});
    QVERIFY2(zintra.waitForStarted(), qPrintable(zintra.errorString()));

    if (kill) {
        // The copies and the records are written in the background: the kill
        // comes once both hold the third sample, as it would a moment after
        // the Enter.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && zintra.state() == QProcess::Running
               && !(tableKept(folder) && recordCount(historyPath) == 3))
            QTest::qWait(20);
        QCOMPARE(zintra.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(zintra.processId()), SIGKILL);
        QVERIFY(zintra.waitForFinished());
        QCOMPARE(zintra.exitStatus(), QProcess::CrashExit);
    } else {
        QVERIFY(zintra.waitForFinished(60000));
        QCOMPARE(zintra.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zintra.exitCode(), 0);
    }

    // The recovery folder: one table, one copy (the states of one and two
    // samples were replaced), no temporary file left.
    const QList<files::RecoveryCopy> copies = files::listRecoveryCopies(folder);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().samples, 3);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const QStringList rows[] = {
        {"Garnacha", "27.710", "19.724", "20.878", "51.5", "40.75", "0.78", "40.75", "0.56"},
        {"Garnacha", "26.869", "19.316", "20.925", "51.1", "39.38", "359.50", "39.38", "-0.34"},
        {"Garnacha", "26.066", "18.926", "20.970", "50.6", "38.05", "358.20", "38.03", "-1.21"},
    };
    platform::CellTable cells;
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= files::kDataColumns; ++column)
            cells.setCell(column, row, rows[row - 1].at(column - 1));
    // FilaActual is 4 after three samples, and Save writes rows 1 to 4.
    const QByteArray saved = files::encodeResultFile(cells, 4, QStringLiteral("Coordenadas.vld"));
    QCOMPARE(contentOf(copies.first().path), saved);
    const files::ResultFileContents read = files::readResultFile(copies.first().path);
    QCOMPARE(read.rows, 4);
    QCOMPARE(read.cell(9, 3), QStringLiteral("-1.21"));

    // The history: a sound database with the three records, whole.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("integrity"));
        db.setDatabaseName(historyPath);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("integrity"));

    history::Location location;
    location.sqlitePath = historyPath;
    history::Store store(location, QStringLiteral("check"));
    std::vector<history::CurrentRecord> records = store.find({}, 10);
    QCOMPARE(records.size(), std::size_t(3));
    std::reverse(records.begin(), records.end());
    const QString lastTyped[] = {QStringLiteral("0,12"), QStringLiteral("0,13"), QStringLiteral("0,14")};
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(records[i].record.label, QStringLiteral("Garnacha"));
        QCOMPARE(records[i].record.absorbanceTexts[3], lastTyped[i]);
        QCOMPARE(records[i].record.cells[7], rows[i].at(8));
    }
}

QTEST_GUILESS_MAIN(tst_SessionEnd)
#include "tst_sessionend.moc"
