// The real zintra binary, typed into by the test's input plugin
// (tests/typist): three samples calculated, then the program killed with
// SIGKILL once they are recorded, or ended with Salir (Ctrl+S) right after
// the third. The history must hold the three, whole, and stay a sound
// database.

#include "history/store.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// One scenario with two endings, chosen by the "kill" column. The program runs as a separate
// process on a temporary home, and the test looks at what it left on disk only after it has ended.
class tst_HistoryKill : public QObject
{
    Q_OBJECT

private slots:
    void threeCalculationsStayRecorded_data();
    void threeCalculationsStayRecorded();
};

namespace {

// The records in the file, or -1 while it cannot be read yet.
int recordCount(const QString &path)
{
    // The program creates the file some time after it starts, so early polls land here. The -1 is
    // below the three records waited for and keeps the loop going.
    if (!QFile::exists(path))
        return -1;
    int count = -1;
    {
        // The connection has its own name, and it lives in an inner block together with the query:
        // both must be destroyed before removeDatabase(), which otherwise warns that the
        // connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        // Read-only, so that polling can neither create the file nor write to it while the program
        // is working on it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        // A failed open, a table not yet made or a locked database all leave count at -1, and the
        // caller simply tries again.
        if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM records")) && query.next())
            count = query.value(0).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return count;
}

} // namespace

void tst_HistoryKill::threeCalculationsStayRecorded_data()
{
    QTest::addColumn<bool>("kill");

    QTest::newRow("killed with SIGKILL once recorded") << true;
    // Salir asks nothing and quits at once; records still queued are written
    // before the program ends.
    QTest::newRow("Salir right after the third sample") << false;
}

void tst_HistoryKill::threeCalculationsStayRecorded()
{
    QFETCH(bool, kill);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Must agree with XDG_DATA_HOME below, which points at "share" in the same temporary folder.
    const QString path = home.filePath(QStringLiteral("share/ZINTRA/historial.sqlite"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TYPIST_PLUGIN_PATH));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("zintratypist"));
    // Keys and texts are separated by bars. Only the first sample is typed in full; for the others
    // Backspace removes the last digit of "0,12" and a new one is typed, giving "0,13" and "0,14".
    // Ctrl+S follows the third Return directly, with no wait for the record to be written.
    environment.insert(
        QStringLiteral("ZINTRA_TYPIST_KEYS"),
        QStringLiteral("<Ctrl+N>|Garnacha|<Tab>|1|<Tab>|0.35|<Tab>|0,50|<Tab>|0.40|<Tab>|0,12|<Return>|"
                       "<Backspace>|3|<Return>|<Backspace>|4|<Return>")
            + (kill ? QString() : QStringLiteral("|<Ctrl+S>")));
    QProcess zintra;
    zintra.setProcessEnvironment(environment);
    zintra.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    zintra.start(QStringLiteral(ZINTRA_BINARY), {});
    QVERIFY2(zintra.waitForStarted(), qPrintable(zintra.errorString()));

    if (kill) {
        QElapsedTimer waited;
        waited.start();
        // Ends at three records, after 60 seconds or as soon as the program stops. qWait() runs
        // the event loop between polls, which lets QProcess notice an exit.
        while (waited.elapsed() < 60000 && zintra.state() == QProcess::Running && recordCount(path) < 3)
            QTest::qWait(20);
        // A program that had already ended would have process id 0, and kill() with 0 signals the
        // test's own process group. The check also keeps an earlier crash from passing for the
        // intended one. The :: below is needed because the local bool hides the function.
        QCOMPARE(zintra.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(zintra.processId()), SIGKILL);
        QVERIFY(zintra.waitForFinished());
        QCOMPARE(zintra.exitStatus(), QProcess::CrashExit);
    } else {
        QVERIFY(zintra.waitForFinished(60000));
        QCOMPARE(zintra.exitStatus(), QProcess::NormalExit);
    }

    {
        // Opened for writing, unlike the polling connection, so that SQLite can recover from a
        // journal left by the killed process before the check runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("integrity"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("integrity"));

    history::Location location;
    location.sqlitePath = path;
    history::Store store(location, QStringLiteral("check"));
    // The limit of 10 leaves room for a surplus record to show up in the size check. The list is
    // then reversed to match the order of typing.
    std::vector<history::CurrentRecord> records = store.find({}, 10);
    QCOMPARE(records.size(), std::size_t(3));
    std::reverse(records.begin(), records.end());
    const QString lastTyped[] = {QStringLiteral("0,12"), QStringLiteral("0,13"), QStringLiteral("0,14")};
    // One expected result for each last reading. Since the label is the same in all three, these
    // values show that each record kept its own calculation.
    const QString b[] = {QStringLiteral("0.56"), QStringLiteral("-0.34"), QStringLiteral("-1.21")};
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(records[i].record.label, QStringLiteral("Garnacha"));
        QCOMPARE(records[i].record.absorbanceTexts[3], lastTyped[i]);
        QCOMPARE(records[i].record.cells[7], b[i]);
    }
}

// QProcess and qWait() need an application object with an event loop, but the test itself opens no
// window.
QTEST_GUILESS_MAIN(tst_HistoryKill)
#include "tst_historykill.moc"
