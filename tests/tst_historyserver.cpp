// The history on a real PostgreSQL server that the test starts and stops:
// the same schema and records as on SQLite, texts PostgreSQL cannot hold
// as such (NUL) kept all the same, and a workstation that keeps recording
// while the server is down and sends everything, once, when it is back;
// a blend trial sent with its wines and linked to its measured blend there.

#include "history/recorder.h"
#include "history/rescue.h"
#include "history/store.h"
#include "platform/error.h"
#include "postgresserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// stampNew() gives each call its own UUID, so two samples with the same label are two records,
// while inserting one returned record twice is a repeat. Label and typed label are the same here,
// as no number is added.
history::Record sample(const QString &label)
{
    history::Record r;
    history::stampNew(r);
    r.analyst = QStringLiteral("Ana");
    r.workstation = QStringLiteral("lab-2");
    r.programVersion = QStringLiteral("ZINTRA 1.1");
    r.method = history::kMethodFourWavelengths;
    r.wineType = QStringLiteral("Blanco, Brandy");
    r.pathText = QStringLiteral("10");
    r.pathMm = 10;
    r.referencePathMm = 10;
    r.absorbanceTexts
        = {QStringLiteral("0,2"), QStringLiteral("0,1"), QStringLiteral("0,1"), QStringLiteral("0")};
    // Index by index the values of the texts above, which keep their decimal commas.
    r.absorbances = {0.2, 0.1, 0.1, 0};
    r.labelTyped = r.label = label;
    // These carry all the digits of a double, so a column or a conversion that dropped some would
    // show when they are read back.
    r.L = 92.20446416956838;
    r.a = 2.819752187406266;
    r.b = 14.948886679310817;
    return r;
}

// Only the path is set; the location keeps its default kind, which is the local one.
history::Location sqliteAt(const QString &path)
{
    history::Location location;
    location.sqlitePath = path;
    return location;
}

// Waits until the recorder has nothing waiting; false after a minute.
bool waitUntilSent(history::Recorder &recorder)
{
    // An elapsed timer rather than the clock, so a change of the system time cannot shorten or
    // stretch the minute.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        // Flushing comes first in each round, so the count is read after the recorder has dealt
        // with what it was given. While the server is still coming up the count stays above zero,
        // and the loop goes round again.
        recorder.flush();
        if (recorder.status().waiting == 0)
            return true;
        QTest::qWait(50);
    }
    return false;
}

} // namespace

// Every test starts a server of its own and declares it before the stores and recorders that use
// it; C++ destroys locals in reverse order, so those connections are gone before the server object
// is. Recorders and writers often sit in an inner block: leaving it ends them, and what follows
// reads only what they really left behind.
class tst_HistoryServer : public QObject
{
    Q_OBJECT

private slots:
    void recordsAndTrailOnTheServer();
    void recordsWaitWhileTheServerIsDown();
    void aBlendTrialReachesTheServerWithItsWines();
    void zintraCalcRecordsAndListsOnTheServer();
    void aReaderReconnectsAfterTheServerRestarts();
    void aRoleThatOnlyReadsAndInsertsRecordsAndLists();
    void theQueueGoesWhenTheProgramStarts();
    void aBrokenLocalFileNeverBlocksTheServer();
    void theLocalRecordsAreSentToAnEmptyServerOnce();
};

// Follows one difficult record through insertion, repetition, search, correction and voiding, and
// ends with the chain check, which has to cover all of it.
void tst_HistoryServer::recordsAndTrailOnTheServer()
{
    PostgresServer server;
    START_POSTGRES(server);
    history::Store store(server.location(), QStringLiteral("pg"));
    // A literal and not the program's constant, so raising the schema version makes this line fail
    // until someone looks at it.
    QCOMPARE(store.schemaVersion(), 5);

    // The text holds both a backslash followed by a zero and a real NUL, which an escaping scheme
    // must not confuse. The length is passed because fromUtf16() would otherwise stop at the NUL.
    const QString hostile = QString::fromUtf16(u"O'Brien; 100% \\0 \u0000fin", 20);
    history::Record r = sample(hostile);
    r.spectrumFile = hostile;
    store.insert({r, sample(QStringLiteral("Rueda"))});
    store.insert({r}); // again: stored once
    // Three records were handed over in two calls, but one UUID came twice: 2 are stored.
    QCOMPARE(store.count({}), 2);
    const history::CurrentRecord read = *store.get(r.uuid);
    QCOMPARE(read.label, hostile);
    QCOMPARE(read.record.spectrumFile, hostile);
    QCOMPARE(read.record.b, 14.948886679310817);

    history::Filter filter;
    // The percent sign and the backslash have to be matched as plain characters; only the first
    // record contains them.
    filter.labelText = QStringLiteral("100% \\0");
    QCOMPARE(store.count(filter), 1);

    store.change(r.uuid, history::Field::Label, QStringLiteral("Rueda 2"),
                 QStringLiteral("nombre mal puesto"), QStringLiteral("Luis"));
    store.change(r.uuid, history::Field::Voided, QStringLiteral("1"), QStringLiteral("duplicada"),
                 QStringLiteral("Luis"));
    const std::vector<history::AuditEntry> trail = store.trail(r.uuid);
    QCOMPARE(trail.size(), std::size_t(2));
    // The trail lists the oldest change first, so entry 0 is the label and entry 1 the void. The
    // old value is the difficult text, which the audit row must keep as exactly as the record
    // does.
    QCOMPARE(trail[0].oldValue, hostile);
    QCOMPARE(trail[0].newValue, QStringLiteral("Rueda 2"));
    QVERIFY(store.get(r.uuid)->voided);
    // An empty filter leaves voided records out, so the count drops from 2 to 1 although nothing
    // was deleted.
    QCOMPARE(store.count({}), 1);
    // The server's links, computed in SQL, are the program's: NUL and
    // backslash texts, a double, NULL numbers.
    const history::ChainReport chain = store.verifyChain();
    // A chain that is not intact and yet lists no problem was cancelled, hence the two messages.
    QVERIFY2(chain.intact(),
             chain.problems.empty() ? "cancelled" : qPrintable(history::problemText(chain.problems[0])));
    // The voided record still counts as a link: 2 records, and 2 audit rows for the two changes.
    QCOMPARE(chain.records, qint64(2));
    QCOMPARE(chain.auditRows, qint64(2));
}

// Three phases on one recorder: 5 samples sent with the server up, 7 recorded with it down, and
// the queue emptied once it is back. The server must end with 12, which rules out both a loss and
// a repeat.
void tst_HistoryServer::recordsWaitWhileTheServerIsDown()
{
    PostgresServer server;
    START_POSTGRES(server);
    QTemporaryDir dir;
    const history::Location local = sqliteAt(dir.filePath(QStringLiteral("historial.sqlite")));
    // Declared outside the recorder's block because the callback holds a reference to it for as
    // long as the recorder lives.
    QStringList reports;
    {
        history::Recorder recorder(
            local, server.location(), [&reports](const QString &problem) { reports << problem; },
            std::chrono::milliseconds(100));
        for (int i = 0; i < 5; ++i)
            recorder.record(sample(QStringLiteral("antes %1").arg(i)));
        // The queue has to be empty before the server stops; otherwise the 7 counted below could
        // include some of the first 5.
        QVERIFY(waitUntilSent(recorder));

        QVERIFY(server.stop());
        for (int i = 0; i < 7; ++i)
            recorder.record(sample(QStringLiteral("durante %1").arg(i)));
        // Returns although the server is down: the samples have been stored locally by then, and
        // stay counted as waiting.
        recorder.flush();
        // Kept locally, marked unsent, and said so.
        QCOMPARE(recorder.status().waiting, 7);
        QVERIFY(!recorder.status().problem.isEmpty());
        QVERIFY(!reports.isEmpty());
        {
            history::Store localStore(local, QStringLiteral("local-check"));
            // All 5 + 7 = 12 are in the local file; only the last 7 are marked as not yet sent.
            QCOMPARE(localStore.count({}), 12);
            QCOMPARE(localStore.pendingCount(), 7);
        }

        QString why;
        QVERIFY2(server.start(why), qPrintable(why));
        QVERIFY(waitUntilSent(recorder));
        // The problem describes the present state, so it has to disappear once sending works
        // again.
        QVERIFY(recorder.status().problem.isEmpty());
    }
    history::Store onServer(server.location(), QStringLiteral("pg-check"));
    QCOMPARE(onServer.count({}), 12); // every one, none twice
    history::Filter during;
    during.labelText = QStringLiteral("durante");
    const std::vector<history::CurrentRecord> sent = onServer.find(during, 100);
    QCOMPARE(sent.size(), std::size_t(7));
    // In the order they were measured.
    QCOMPARE(sent.front().label, QStringLiteral("durante 6"));
    // Searches list the newest first, so the last one measured is in front and the first one at
    // the back.
    QCOMPARE(sent.back().label, QStringLiteral("durante 0"));
}

// Records a wine, a measured blend and a trial through the outbox, then links the trial on the
// server. The trial names one wine by its UUID and one by name only, so both kinds of part make
// the journey.
void tst_HistoryServer::aBlendTrialReachesTheServerWithItsWines()
{
    PostgresServer server;
    START_POSTGRES(server);
    QTemporaryDir dir;
    const history::Record wine = sample(QStringLiteral("Garnacha"));
    const history::Record measured = sample(QStringLiteral("Mezcla real"));
    colour::Coordenadas predicted;
    predicted.L = 90.5;
    predicted.b = 15.25;
    // A wine's name PostgreSQL cannot hold as such.
    const QString hostile = QString::fromUtf16(u"Prensa \\0 \u0000; 100%", 17);
    // The parts are 0.3 and 0.7, which add up to 1, at 10 mm. The two empty lists are the
    // wavelengths and spectrum values: this trial is mixed from four absorbances instead.
    history::Record trial = history::blendTrialRecord(
        QStringLiteral("Ensayo 1"), {{wine.uuid, wine.label, 0.3}, {QString(), hostile, 0.7}}, 10, {}, {},
        {0.2, 0.1, 0.1, 0}, predicted);
    // The UUID comes from here, and every later lookup uses it, so the stamp must precede
    // recording.
    history::stampNew(trial);
    {
        // Through the workstation's outbox, as the window records it.
        history::Recorder recorder(sqliteAt(dir.filePath(QStringLiteral("historial.sqlite"))),
                                   server.location(), {}, std::chrono::milliseconds(100));
        for (const history::Record &r : {wine, measured, trial})
            recorder.record(r);
        QVERIFY(waitUntilSent(recorder));
    }
    history::Store store(server.location(), QStringLiteral("pg"));
    const history::Record read = store.get(trial.uuid)->record;
    QCOMPARE(read.method, QStringLiteral("Mezcla prevista"));
    QCOMPARE(read.blendParts, trial.blendParts);
    // Part 1 has no UUID, so its name is all that identifies the wine.
    QCOMPARE(read.blendParts[1].wineName, hostile);
    QCOMPARE(read.absorbances[1], 0.1);
    QCOMPARE(read.b, 15.25);

    store.linkMeasuredBlend(trial.uuid, measured.uuid, QStringLiteral("Luis"));
    QCOMPARE(store.get(trial.uuid)->measuredBlend, measured.uuid);
    // The link can be followed both ways: from the trial to its measurement, and from the
    // measurement to the trials that predicted it.
    QCOMPARE(store.trialsMeasuredAs(measured.uuid).size(), std::size_t(1));
    QCOMPARE(store.trail(trial.uuid).front().newValue, measured.uuid);
}

void tst_HistoryServer::zintraCalcRecordsAndListsOnTheServer()
{
    PostgresServer server;
    START_POSTGRES(server);
    QProcess calc;
    calc.start(QStringLiteral(ZINTRA_CALC),
               {QStringLiteral("--record"), QStringLiteral("--database"), server.uri()});
    calc.write("Garnacha;tinto;1;0,35;0,50;0,40;0,12\nRueda;blanco;10;0,2;0,1;0,1;0\n");
    calc.closeWriteChannel();
    QVERIFY(calc.waitForFinished(60000));
    QCOMPARE(calc.exitCode(), 0);

    calc.start(QStringLiteral(ZINTRA_CALC),
               {QStringLiteral("--history"), QStringLiteral("--database=") + server.uri(),
                QStringLiteral("--label"), QStringLiteral("garn")});
    QVERIFY(calc.waitForFinished(60000));
    QCOMPARE(calc.exitCode(), 0);
    const QStringList lines
        = QString::fromUtf8(calc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList cells = lines[1].split(QLatin1Char('\t'));
    QCOMPARE(cells.size(), 25);
    QCOMPARE(cells[3], QStringLiteral("4 longitudes de onda"));
    QCOMPARE(cells[10], QStringLiteral("Garnacha"));
}

// The server stopped and started under an open reader (the history
// window's searches): a search while it is down says so; the next one after
// it is back finds the records, with no new store.
void tst_HistoryServer::aReaderReconnectsAfterTheServerRestarts()
{
    PostgresServer server;
    START_POSTGRES(server);
    {
        history::Store writer(server.location(), QStringLiteral("w"));
        writer.insert({sample(QStringLiteral("Garnacha")), sample(QStringLiteral("Rueda"))});
    }
    // Opened before the stop and used until the end, so the same connection has to survive the
    // restart.
    history::Store reader(server.location(), QStringLiteral("r"), history::Access::ReadOnly);
    QCOMPARE(reader.count({}), 2);
    QVERIFY(server.stop());
    try {
        reader.find({}, 10);
        // Reached only if the search did not throw, which would mean a stopped server passed for
        // one with an answer.
        QFAIL("searched a stopped server");
    } catch (const platform::Error &error) {
        // Only the beginning is compared, as the rest depends on what the database driver reports.
        QVERIFY2(QString::fromStdString(error.text())
                     .startsWith(QStringLiteral("No se pudo buscar en el historial")),
                 error.what());
    }
    QString why;
    QVERIFY2(server.start(why), qPrintable(why));
    // A single attempt with no retry loop: the first search after the restart already has to
    // reconnect.
    QCOMPARE(reader.find({}, 10).size(), std::size_t(2));
    QCOMPARE(reader.count({}), 2);
}

// A role that may only read and insert (no CREATE) records and lists: an
// up-to-date history is opened without writing to its schema.
void tst_HistoryServer::aRoleThatOnlyReadsAndInsertsRecordsAndLists()
{
    PostgresServer server;
    START_POSTGRES(server);
    {
        // Opening a store as the owner creates the tables. This has to come first, because GRANT
        // ON ALL TABLES covers only the tables that exist when it runs.
        history::Store owner(server.location(), QStringLiteral("owner"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        db.setHostName(server.location().host);
        db.setPort(server.location().port);
        db.setDatabaseName(server.location().database);
        db.setUserName(server.location().user);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // CREATE is taken from PUBLIC because every role inherits what PUBLIC may do. The
        // sequences need a grant of their own, as INSERT on a table does not include drawing its
        // next number.
        for (const char *sql : {"CREATE ROLE tecnico LOGIN", "REVOKE CREATE ON SCHEMA public FROM PUBLIC",
                                "GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA public TO tecnico",
                                "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO tecnico"})
            QVERIFY2(query.exec(QString::fromLatin1(sql)), qPrintable(query.lastError().text()));
        db.close();
    }
    // Outside the block, so the connection object and the query are gone; Qt warns about removing
    // a connection still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    history::Location technician = server.location();
    technician.user = QStringLiteral("tecnico");
    {
        history::Store store(technician, QStringLiteral("t"));
        // Inserts with no right to update or create, so a statement beyond SELECT and INSERT on
        // this path would be refused by the server.
        store.insert({sample(QStringLiteral("Garnacha"))});
    }
    history::Store reader(technician, QStringLiteral("r"), history::Access::ReadOnly);
    QCOMPARE(reader.count({}), 1);
}

// Records queued while the server was down go when the next run starts and
// the server answers, with no new sample measured.
void tst_HistoryServer::theQueueGoesWhenTheProgramStarts()
{
    PostgresServer server;
    START_POSTGRES(server);
    // Started and then stopped, so the location is a real one at which nothing answers.
    QVERIFY(server.stop());
    QTemporaryDir dir;
    const history::Location local = sqliteAt(dir.filePath(QStringLiteral("historial.sqlite")));
    {
        history::Recorder recorder(local, server.location(), {}, std::chrono::milliseconds(100));
        for (int i = 0; i < 3; ++i)
            recorder.record(sample(QStringLiteral("en cola %1").arg(i)));
        recorder.flush();
        // The recorder ends with 3 samples unsent; they can reach the next one only through the
        // local file.
        QCOMPARE(recorder.status().waiting, 3);
    }
    QString why;
    QVERIFY2(server.start(why), qPrintable(why));
    {
        // Nothing is recorded in this run and the interval is a full minute, so the queue left by
        // the previous recorder is all there is to send.
        history::Recorder recorder(local, server.location(), {}, std::chrono::seconds(60));
        QVERIFY(waitUntilSent(recorder));
    }
    QCOMPARE(history::Store(server.location(), QStringLiteral("pg")).count({}), 3);
}

// The local file is not a database: the samples go straight to the server.
void tst_HistoryServer::aBrokenLocalFileNeverBlocksTheServer()
{
    PostgresServer server;
    START_POSTGRES(server);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("historial.sqlite"));
    QVERIFY(writeFile(path, "no es una base de datos\n"));
    QStringList reports;
    {
        // The local file cannot be opened, so the recorder has no outbox to queue in and must pass
        // each sample on directly.
        history::Recorder recorder(sqliteAt(path), server.location(),
                                   [&reports](const QString &problem) { reports << problem; });
        for (int i = 0; i < 4; ++i)
            recorder.record(sample(QStringLiteral("directa %1").arg(i)));
        recorder.flush();
        // Nothing lost and no rescue file: a sample that reached the server needs neither.
        QCOMPARE(recorder.status().lost, 0);
        QCOMPARE(recorder.status().rescueFile, QString());
    }
    QCOMPARE(history::Store(server.location(), QStringLiteral("pg")).count({}), 4);
    QCOMPARE(reports.size(), 1); // the local file's problem, once
    // The user's file is alone in the folder, so no rescue or side file was left next to it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("historial.sqlite")});
}

// A workstation that worked alone is pointed at a new, empty server: the
// window's reader finds no records there and offers the local history, and
// merging it sends each record, with its trail, once.
void tst_HistoryServer::theLocalRecordsAreSentToAnEmptyServerOnce()
{
    PostgresServer server;
    START_POSTGRES(server);
    QTemporaryDir dir;
    const history::Location local = sqliteAt(dir.filePath(QStringLiteral("historial.sqlite")));
    // Kept in a variable because its UUID is needed later to find the record and its trail on the
    // server.
    const history::Record voided = sample(QStringLiteral("Rueda"));
    {
        history::Store store(local, QStringLiteral("local"));
        store.insert({sample(QStringLiteral("Garnacha")), voided});
        store.change(voided.uuid, history::Field::Voided, QStringLiteral("1"), QStringLiteral("cubeta rota"),
                     QStringLiteral("Luis"));
    }
    // The reader is opened while the server is still empty and is used throughout, so it must also
    // see the tables and records that the merge brings.
    history::Store shown(server.location(), QStringLiteral("shown"), history::Access::ReadOnly);
    QCOMPARE(shown.count({}), 0);
    QCOMPARE(history::mergeCandidates(local, shown.location()), QStringList {local.sqlitePath});
    // The same file is merged twice. Both rounds find its 2 records, the first adds 2 and the
    // second 0, because the UUIDs are already there.
    for (const int added : {2, 0}) {
        const history::MergeResult merged = history::mergeRecords(local.sqlitePath, shown);
        QCOMPARE(merged.found, 2);
        QCOMPARE(merged.added, added);
    }
    history::Filter all;
    // One of the two is voided; without this the count would be 1.
    all.includeVoided = true;
    QCOMPARE(shown.count(all), 2);
    QVERIFY(shown.get(voided.uuid)->voided);
    // Merging twice must not copy the audit row twice either.
    QCOMPARE(shown.trail(voided.uuid).size(), std::size_t(1));
}

// A console application object is enough for tests without windows, and Qt needs one to load its
// database drivers.
QTEST_GUILESS_MAIN(tst_HistoryServer)
#include "tst_historyserver.moc"
