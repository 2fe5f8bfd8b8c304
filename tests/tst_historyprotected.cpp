// A shared history that the server itself protects, on a real PostgreSQL
// server the test starts: zintra-calc --setup-server over a history made
// before; an analyst's login may read and insert, and nothing else, whatever
// the statement; corrections and voids still work; each row names the login
// that wrote it; a superuser who switches the triggers off is found by
// --verify; a dump restored elsewhere verifies; two programs recording at
// once make one chain.
#include "chainfixture.h"
#include "externalprogram.h"
#include "history/serversetup.h"
#include "history/store.h"
#include "platform/error.h"
#include "postgresserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the location with another login and, if one is given, another database; host and port
// stay. The argument is taken by value, so the caller's location does not change.
history::Location as(history::Location location, const QString &login, const QString &database = {})
{
    location.user = login;
    if (!database.isEmpty())
        location.database = database;
    return location;
}

// Runs statements on a connection of its own; the first error's text, or
// empty when all ran.
QString runSql(const history::Location &location, const QStringList &statements)
{
    QString error;
    {
        // All the statements share this one connection, so a SET ROLE or a session setting given
        // first still holds for those after it. The inner block destroys the connection and query
        // before removeDatabase() frees the name "raw" for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("raw"));
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setUserName(location.user);
        // A failed login is reported like a failed statement: error is no longer empty, so the
        // loop below runs nothing.
        if (!db.open())
            error = db.lastError().text();
        QSqlQuery query(db);
        for (const QString &sql : statements)
            if (error.isEmpty() && !query.exec(sql))
                error = query.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return error;
}

// Runs the command-line program as a process of its own, so the tests see what a user sees:
// arguments and standard input going in, exit code and output coming back.
ProgramRun zintraCalc(const QStringList &arguments, const QByteArray &input = {})
{
    return runProgram(QStringLiteral(ZINTRA_CALC), arguments, input, {}, 120000);
}

QString withUuids(QString text, const QStringList &uuids)
{
    // The placeholder letter is counted from A: i = 2 gives "{C}", replaced by the third UUID. A
    // letter beyond the list stays in the text.
    for (int i = 0; i < uuids.size(); ++i)
        text.replace(QStringLiteral("{%1}").arg(QChar('A' + i)), uuids[i]);
    return text;
}

} // namespace

// All tests share one server, but each test, and each data row of the refusals and the tampering,
// gets a database of its own through protectedHistory(). Damage done in one case cannot reach
// another. Roles are the exception: they belong to the whole server and outlast each database.
class tst_HistoryProtected : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void anAnalystMayOnlyReadAndInsert_data();
    void anAnalystMayOnlyReadAndInsert();
    void changesThroughTheProgramStillWork();
    void aSuperuserWithTriggersOffIsFound_data();
    void aSuperuserWithTriggersOffIsFound();
    void aRestoredDumpVerifies();
    void twoProgramsRecordingMakeOneChain();

private:
    // A new database with the fixture's history, made before the server
    // was set up, then set up; the fixture's UUIDs.
    QStringList protectedHistory(const QString &database);

    PostgresServer m_server;
    // Set only once the server is up, so that cleanupTestCase() does not stop one that never
    // started; QTest calls the cleanup even when initTestCase() fails.
    bool m_started = false;
    // Remembers across databases that ana and luis have joined the analysts' group, so the grant
    // is made only in the first protectedHistory().
    bool m_analystsGranted = false;
};

void tst_HistoryProtected::initTestCase()
{
    START_POSTGRES(m_server);
    m_started = true;
    // The two logins are created before any history exists and have no rights yet. The group that
    // gives them some is not made here, so they can join it only after the first --setup-server.
    QCOMPARE(runSql(m_server.location(),
                    {QStringLiteral("CREATE ROLE ana LOGIN"), QStringLiteral("CREATE ROLE luis LOGIN")}),
             QString());
}

void tst_HistoryProtected::cleanupTestCase()
{
    if (m_started)
        m_server.stop();
}

// Returns an empty list when a step fails, because QTest's checking macros return without a value
// and cannot be used in a function that returns one. Callers must therefore check that the list is
// not empty before they index it.
QStringList tst_HistoryProtected::protectedHistory(const QString &database)
{
    const history::Location admin = as(m_server.location(), QStringLiteral("zintra"), database);
    // CREATE DATABASE has to run from a connection to another database, hence the server's own
    // location and not admin. The name goes in unquoted, so it must be a plain lower-case
    // identifier.
    if (!runSql(m_server.location(), {QStringLiteral("CREATE DATABASE %1").arg(database)}).isEmpty())
        return {};
    QStringList uuids;
    {
        // The store is closed at the end of this block, before the setup starts. The history must
        // not be protected yet, or the test would no longer cover setting up a server over
        // existing records.
        history::Store store(admin, QStringLiteral("before"));
        if (store.serverProtected())
            return {};
        uuids = chainfixture::fill(store);
    }
    // Twice: the second run finds everything in place.
    for (int run = 0; run < 2; ++run) {
        const ProgramRun setup
            = zintraCalc({QStringLiteral("--setup-server"), QStringLiteral("--database"), admin.uri()});
        // Both runs must give the same success line and exit code 0, so repeating the setup is
        // neither an error nor reported differently.
        if (setup.exitCode != 0 || setup.out != "Servidor protegido: " + admin.describe().toUtf8() + '\n') {
            qWarning("%s%s", setup.out.constData(), setup.err.constData());
            return {};
        }
    }
    // The roles are the cluster's: the analysts join the group once.
    if (!m_analystsGranted
        && !runSql(admin, {QStringLiteral("GRANT zintra_analistas TO ana, luis")}).isEmpty())
        return {};
    m_analystsGranted = true;
    return uuids;
}

// The rows cover three separate barriers, told apart by the text of the refusal: missing table
// rights stop an analyst's changes, a check on recorded_by stops inserts in another's name, and a
// third message stops roles that do have the rights. Matching the text shows that the intended
// barrier answered, not some unrelated error.
void tst_HistoryProtected::anAnalystMayOnlyReadAndInsert_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal"); // part of the server's reason

    const QString ana = QStringLiteral("ana"), superuser = QStringLiteral("zintra");
    const QString denied = QStringLiteral("permission denied for table ");
    const QString kept = QStringLiteral("lo registrado se conserva tal como se escribió");
    const QString ownName = QStringLiteral("Solo se registra en nombre propio (ana)");
    QTest::newRow("analyst updates a record") << ana << QStringLiteral("UPDATE records SET l = 1") << denied;
    QTest::newRow("analyst deletes a record") << ana << QStringLiteral("DELETE FROM records") << denied;
    QTest::newRow("analyst truncates the records")
        << ana << QStringLiteral("TRUNCATE records CASCADE") << denied;
    QTest::newRow("analyst updates an audit row")
        << ana << QStringLiteral("UPDATE audit SET reason = 'x'") << denied;
    QTest::newRow("analyst deletes an audit row") << ana << QStringLiteral("DELETE FROM audit") << denied;
    QTest::newRow("analyst truncates the audit") << ana << QStringLiteral("TRUNCATE audit") << denied;
    QTest::newRow("analyst deletes a wine of a trial")
        << ana << QStringLiteral("DELETE FROM blend_parts") << denied;
    QTest::newRow("analyst sets a record's state")
        << ana << QStringLiteral("UPDATE record_state SET voided = 0") << denied;
    QTest::newRow("analyst moves the chain's head")
        << ana << QStringLiteral("UPDATE chain_head SET position = 0") << denied;
    // Analysts may insert, so rights alone do not stop this one. The connection is ana's and the
    // last value is 'luis', and that mismatch must be refused. The record's UUID is read from an
    // existing row, so that it names a real record.
    QTest::newRow("analyst writes an audit row as another login")
        << ana
        << QStringLiteral(
               "INSERT INTO audit (uuid, record_uuid, changed_ms, utc_offset, who, workstation, field,"
               " old_value, new_value, reason, recorded_by) SELECT 'x', uuid, 0, 0, 'Luis', 'lab',"
               " 'label', label, 'y', 'z', 'luis' FROM records LIMIT 1")
        << ownName;
    QTest::newRow("analyst records as another login")
        << ana
        << QStringLiteral(
               "INSERT INTO records (uuid, measured_ms, utc_offset, analyst, workstation, instrument,"
               " program_version, method, wine_type, path_text, obs1_text, obs2_text, obs3_text,"
               " obs4_text, label_typed, label, spectrum_file, spectrum_sha256, spectrum, cells,"
               " recorded_by) VALUES ('x', 0, 0, '', '', '', '', '', '', '', '', '', '', '', '', '',"
               " '', '', '', '', 'luis')")
        << ownName;
    QTest::newRow("analyst creates a table") << ana << QStringLiteral("CREATE TABLE records2 (x TEXT)")
                                             << QStringLiteral("permission denied for schema public");
    // Two statements on one connection: the superuser first takes on the owner's role, then tries
    // the change. The refusal must be the message about keeping what was recorded, not one about
    // missing rights.
    QTest::newRow("the owner role updates a record")
        << superuser << QStringLiteral("SET ROLE zintra_propietario; UPDATE records SET l = 1") << kept;
    QTest::newRow("the owner role deletes an audit row")
        << superuser << QStringLiteral("SET ROLE zintra_propietario; DELETE FROM audit") << kept;
    // PostgreSQL skips permission checks for a superuser, so only a trigger can refuse here.
    // TRUNCATE does not fire row triggers, so protection against UPDATE and DELETE alone would let
    // it through.
    QTest::newRow("a superuser truncates the records")
        << superuser << QStringLiteral("TRUNCATE records, audit, blend_parts, record_state") << kept;
}

void tst_HistoryProtected::anAnalystMayOnlyReadAndInsert()
{
    QFETCH(QString, login);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    // The function runs once for each data row, and the counter gives every run a fresh database:
    // refuse1, refuse2 and so on.
    static int n = 0;
    const QString database = QStringLiteral("refuse%1").arg(++n);
    QVERIFY(!protectedHistory(database).isEmpty());
    const history::Location location = as(m_server.location(), login, database);
    // Splits on a semicolon followed by a space, so statements in the data must be separated
    // exactly that way and must not contain that pair inside a text.
    const QString error = runSql(location, sql.split(QStringLiteral("; ")));
    // A statement that was wrongly accepted gives an empty error, which does not contain the
    // refusal, so that fails too.
    QVERIFY2(error.contains(refusal), qPrintable(error));
    history::Store store(location, QStringLiteral("after"));
    QVERIFY(store.serverProtected());
    // The refusal alone is not enough: the history must still verify and hold the fixture's four
    // records and one audit row, so nothing was half done.
    const history::ChainReport report = store.verifyChain();
    QVERIFY(report.intact());
    QCOMPARE(report.records, qint64(4));
    QCOMPARE(report.auditRows, qint64(1));
}

void tst_HistoryProtected::changesThroughTheProgramStillWork()
{
    const QStringList uuids = protectedHistory(QStringLiteral("changes"));
    QVERIFY(!uuids.isEmpty());
    const history::Location ana = as(m_server.location(), QStringLiteral("ana"), QStringLiteral("changes"));
    {
        history::Store store(ana, QStringLiteral("ana"));
        // Ana's login may not update these tables directly, yet the store's own calls must succeed
        // with it. The label change, the void and the link to a measured blend each add one row to
        // the audit, which the counts at the end rely on.
        store.change(uuids[0], history::Field::Label, QStringLiteral("Garnacha 2"),
                     QStringLiteral("etiqueta"), QStringLiteral("Ana"));
        store.change(uuids[2], history::Field::Voided, QStringLiteral("1"), QStringLiteral("cubeta sucia"),
                     QStringLiteral("Ana"));
        store.linkMeasuredBlend(uuids[3], uuids[2], QStringLiteral("Ana"));
        QCOMPARE(store.get(uuids[0])->label, QStringLiteral("Garnacha 2"));
        QVERIFY(store.get(uuids[2])->voided);
        QCOMPARE(store.get(uuids[3])->measuredBlend, uuids[2]);
    }
    // The login names a new record, whatever the workstation's user or
    // the analyst setting say (the fixture's were written by the
    // administrator's login, before the server was set up).
    qputenv("USER", "luis");
    // Records one more sample through the program, given as a tab-separated line on standard
    // input.
    const ProgramRun record
        = zintraCalc({QStringLiteral("--record"), QStringLiteral("--database"), ana.uri()},
                     "Rioja\tTinto\t10\t0,2\t0,1\t0,1\t0\n");
    QCOMPARE(record.exitCode, 0);
    const ProgramRun listing
        = zintraCalc({QStringLiteral("--history"), QStringLiteral("--database"), ana.uri()});
    QCOMPARE(listing.exitCode, 0);
    const QList<QByteArray> lines = listing.out.split('\n');
    // The size check comes first because lines[4] is indexed directly. value(1) gives an empty
    // text when a line has too few columns, so a malformed listing fails here without an index
    // error.
    QVERIFY2(lines.size() > 4 && lines[4].split('\t').value(1) == "ana", listing.out.constData());
    QCOMPARE(lines[1].split('\t').value(1), QByteArray("zintra"));

    const ProgramRun verify
        = zintraCalc({QStringLiteral("--verify"), QStringLiteral("--database"), ana.uri()});
    QCOMPARE(verify.exitCode, 0);
    // The counts follow from the steps above: the fixture's 4 records and the new one make 5, and
    // its 1 audit row with the three changes makes 4. The last link differs from run to run, so
    // only the text before and after it is compared.
    QVERIFY2(verify.out.startsWith("Registros: 5\nCambios: 4\nVinos de ensayos: 2\nÚltimo eslabón: "),
             verify.out.constData());
    QVERIFY(verify.out.endsWith("\nHistorial íntegro\n"));
}

// Each row tampers in one way and names the line the report must contain. The letters stand for
// the fixture's UUIDs, which are known only once the history has been made.
void tst_HistoryProtected::aSuperuserWithTriggersOffIsFound_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // a line of the report; {A}… the fixture's UUIDs

    // The row stays in its place and only a value changes, so the report must name the record
    // itself, B at position 2.
    QTest::newRow("a changed value") << QStringLiteral("UPDATE records SET l = 45.3 WHERE uuid = '{B}'")
                                     << QStringLiteral(
                                            "Registro {B} (posición 2): su contenido no es el que se "
                                            "registró (se cambió fuera del programa)");
    // A deleted row can no longer be named, so the gap is reported on the one after it: C was at
    // position 3, and D at position 4 finds its predecessor missing.
    QTest::newRow("a deleted record")
        << QStringLiteral("DELETE FROM records WHERE uuid = '{C}'")
        << QStringLiteral("Registro {D} (posición 4): falta la fila anterior (posición 3): se borró");
    // Position -1 is a parking place: A leaves 1, C moves from 3 to 1, then A takes 3. At no
    // moment do two rows hold the same position.
    QTest::newRow("two swapped rows")
        << QStringLiteral("UPDATE records SET chain_position = -1 WHERE uuid = '{A}';"
                          " UPDATE records SET chain_position = 1 WHERE uuid = '{C}';"
                          " UPDATE records SET chain_position = 3 WHERE uuid = '{A}'")
        << QStringLiteral("Registro {A} (posición 3): está fuera de su orden: se escribió el primero");
}

void tst_HistoryProtected::aSuperuserWithTriggersOffIsFound()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    static int n = 0;
    const QString database = QStringLiteral("tamper%1").arg(++n);
    const QStringList uuids = protectedHistory(database);
    QVERIFY(!uuids.isEmpty());
    const history::Location admin = as(m_server.location(), QStringLiteral("zintra"), database);
    // The replica setting switches off ordinary triggers for this session only, and only a
    // privileged login may set it. It has to come first in the list, on the same connection as the
    // tampering statements.
    QCOMPARE(runSql(admin,
                    QStringList {QStringLiteral("SET session_replication_role = replica")}
                        + withUuids(sql, uuids).split(QStringLiteral("; "))),
             QString());
    // The check is run with ana's login: reading rights are enough to find what a superuser
    // changed.
    const ProgramRun verify = zintraCalc(
        {QStringLiteral("--verify"), QStringLiteral("--database"), as(admin, QStringLiteral("ana")).uri()});
    QCOMPARE(verify.exitCode, 4);
    // The output is split so that one whole line must match, UUID and position included. Other
    // lines may stand beside it, since one change can disturb more than one link.
    QVERIFY2(QString::fromUtf8(verify.out).split(QLatin1Char('\n')).contains(withUuids(expected, uuids)),
             verify.out.constData());
}

void tst_HistoryProtected::aRestoredDumpVerifies()
{
    QVERIFY(!protectedHistory(QStringLiteral("dumped")).isEmpty());
    const history::Location admin
        = as(m_server.location(), QStringLiteral("zintra"), QStringLiteral("dumped"));
    // The tools are taken from the folder of the server's own programs, so that client and server
    // match; pg_dump refuses to dump a server newer than itself.
    const QString bin = m_server.programFolder();
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("zintra.dump"));
    const QStringList connection {QStringLiteral("-h"), admin.host,
                                  QStringLiteral("-p"), QString::number(admin.port),
                                  QStringLiteral("-U"), QStringLiteral("zintra")};
    // -Fc writes the custom archive format, which pg_restore reads; a plain SQL dump would have to
    // go through psql.
    ToolResult run = runTool(
        bin + QStringLiteral("/pg_dump"),
        connection
            + QStringList {QStringLiteral("-Fc"), QStringLiteral("-f"), dump, QStringLiteral("dumped")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // pg_restore with -d fills a database that already exists, so it is created empty first.
    run = runTool(bin + QStringLiteral("/createdb"), connection + QStringList {QStringLiteral("restored")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // Without --exit-on-error, pg_restore goes on after a failed statement and could leave a
    // trigger or a right out. A dump of one database does not contain roles; those it refers to
    // are found because the copy is restored on the same server.
    run = runTool(bin + QStringLiteral("/pg_restore"),
                  connection
                      + QStringList {QStringLiteral("--exit-on-error"), QStringLiteral("-d"),
                                     QStringLiteral("restored"), dump});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));

    const ProgramRun original
        = zintraCalc({QStringLiteral("--verify"), QStringLiteral("--database"), admin.uri()});
    const ProgramRun restored
        = zintraCalc({QStringLiteral("--verify"), QStringLiteral("--database"),
                      as(admin, QStringLiteral("ana"), QStringLiteral("restored")).uri()});
    QCOMPARE(restored.exitCode, 0);
    // The whole report is compared, counts and last link included, so the copy must hold the same
    // chain and not just a sound one. The original is read by the administrator and the copy by
    // ana, which shows that the analysts' rights came along too.
    QCOMPARE(restored.out, original.out);
    history::Store store(as(admin, QStringLiteral("ana"), QStringLiteral("restored")), QStringLiteral("r"));
    // Verifying only shows that the rows arrived; this shows that the protection was restored with
    // them.
    QVERIFY(store.serverProtected());
}

void tst_HistoryProtected::twoProgramsRecordingMakeOneChain()
{
    QVERIFY(!protectedHistory(QStringLiteral("together")).isEmpty());
    const history::Location ana = as(m_server.location(), QStringLiteral("ana"), QStringLiteral("together"));
    QByteArray lines;
    for (int i = 0; i < 400; ++i)
        lines += "Muestra " + QByteArray::number(i) + "\tTinto\t10\t0,2\t0,1\t0,1\t0\n";
    QProcess first, second;
    // Both programs are started and given their input before either is waited for, so that their
    // writing can overlap. Finishing the first before starting the second would test nothing about
    // sharing the chain.
    for (auto [process, login] : {std::pair {&first, "ana"}, std::pair {&second, "luis"}}) {
        process->start(QStringLiteral(ZINTRA_CALC),
                       {QStringLiteral("--record"), QStringLiteral("--database"),
                        as(ana, QString::fromLatin1(login)).uri()});
        QVERIFY(process->waitForStarted());
        process->write(lines);
        // Marks the end of input once the buffered lines have been sent. Without it the program
        // would go on waiting for more samples and never exit.
        process->closeWriteChannel();
    }
    for (QProcess *process : {&first, &second}) {
        QVERIFY(process->waitForFinished(120000));
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }
    history::Store store(ana, QStringLiteral("together"));
    const history::ChainReport report = store.verifyChain();
    // The first problem is read only when there is one, because the message is built from
    // problems[0] and the list is empty for an intact chain.
    QVERIFY2(report.intact(),
             report.problems.empty() ? "" : qPrintable(history::problemText(report.problems[0])));
    // The fixture's 4 records and 400 from each program: none lost, none written twice.
    QCOMPARE(report.records, qint64(4 + 800));
    // Borrows the store's own connection, which Qt knows by the name given to the constructor
    // above. The store must therefore stay alive while this query is used.
    QSqlQuery logins(QSqlDatabase::database(QStringLiteral("together")));
    QVERIFY(
        logins.exec(QStringLiteral("SELECT recorded_by, COUNT(*) FROM records WHERE recorded_by IS NOT NULL"
                                   " GROUP BY recorded_by ORDER BY 1")));
    QVERIFY(logins.next());
    // The rows come sorted by login, ana before luis. Name and count are joined so that one
    // comparison checks both: exactly 400 records must carry each login, whichever order the two
    // programs wrote in.
    QCOMPARE(logins.value(0).toString() + logins.value(1).toString(), QStringLiteral("ana400"));
    QVERIFY(logins.next());
    QCOMPARE(logins.value(0).toString() + logins.value(1).toString(), QStringLiteral("luis400"));
}

QTEST_GUILESS_MAIN(tst_HistoryProtected)
#include "tst_historyprotected.moc"
