// Recovery copies without a window: their names, the listing and pruning of
// the folder, and the writer thread's rules (one copy a table, the latest
// state, nothing for an empty new table, failures kept off the caller).

#include "files/recovery.h"
#include "files/resultfile.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QTemporaryFile>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// The milliseconds are not zero, so a name that dropped them would not match.
const QDateTime kStart(QDate(2026, 12, 16), QTime(19, 15, 27, 123));

// A table of samples rows whose cells read "<tag> c<column> r<row>".
platform::CellTable table(int samples, const QString &tag = QStringLiteral("s"))
{
    // Each cell has its own text, so a cell lost or moved in a copy changes the bytes that are
    // compared.
    platform::CellTable cells;
    for (int row = 1; row <= samples; ++row)
        for (int column = 1; column <= files::kDataColumns; ++column)
            cells.setCell(column, row, QStringLiteral("%1 c%2 r%3").arg(tag).arg(column).arg(row));
    return cells;
}

// The row count is samples + 1 because the row after the last sample, still empty, counts as a row
// of the table. The final false says that no copy of this state exists yet.
files::RecoveryState state(std::uint64_t tableNumber, int samples, const QString &tag = QStringLiteral("s"))
{
    return files::RecoveryState {tableNumber, table(samples, tag), samples + 1, false};
}

// The bytes a copy must have: the same table and row count as state() gives for these arguments,
// put through the encoder for result files. Keep the two helpers in step, or the content checks
// fail.
QByteArray savedBytes(int samples, const QString &tag = QStringLiteral("s"))
{
    return files::encodeResultFile(table(samples, tag), samples + 1, QString());
}

// A file that cannot be opened gives a marker text instead of empty bytes, so it cannot pass for
// an empty file.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A failed QVERIFY returns from this helper only. The test is marked as failed, but its function
// goes on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// What `body` writes on standard error (the writer reports there).
QByteArray standardErrorOf(const std::function<void()> &body)
{
    QTemporaryFile capture;
    if (!capture.open())
        return "(no capture)";
    // Text already buffered belongs to the real standard error and must leave before the
    // descriptor is switched.
    std::fflush(stderr);
    // The duplicate keeps the real standard error open while descriptor 2 points at the capture
    // file. Redirecting the descriptor catches the output of every thread in the process, the
    // writer's included.
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    // The body has to wait for the writer before it returns; a report written later would go to
    // the restored standard error and be missed.
    body();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // The duplicated descriptor shares its file offset with the capture file, so after the writes
    // the offset stands at the end.
    capture.seek(0);
    return capture.readAll();
}

// Hidden files are listed too, so that a temporary file left behind under a hidden name would be
// counted.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class tst_Recovery : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each data row, so
    // every case gets an empty folder and a clock that starts again.
    void init();
    void cleanup();

    void namesCarryTimeAndSamples_data();
    void namesCarryTimeAndSamples();
    void otherNamesAreNotCopies_data();
    void otherNamesAreNotCopies();
    void sampleCount_data();
    void sampleCount();
    void listingIsNewestFirstAndOnlyCopies();
    void pruningRemovesOnlyFinishedCopiesOfZintra();

    void burstOfChangesLeavesOneCopyOfTheLatestState();
    void laterChangeReplacesTheTablesCopy();
    void newTableKeepsTheEarlierOnesCopy();
    void unchangedAndEmptyTablesAreNotWritten();
    void recoveredTableIsWrittenOnlyOnceChanged();
    void pendingStateIsWrittenAtTheEnd();
    void onlyTheLast20TablesAreKept();
    void failureIsReportedAndWritingGoesOn();
    void eachKindOfFailureIsReportedOnceNamingTheFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    // Atomic because the clock is read on the writer's thread as well as being reset on the
    // test's.
    std::atomic<int> m_clockCalls {0};
};

void tst_Recovery::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->filePath(QStringLiteral("recuperacion")); // made by the first write
    // Every reading of the clock is one second later than the one before.
    m_clockCalls = 0;
    // The first reading is kStart itself, 19:15:27, and the next 19:15:28. The seconds in a copy's
    // name thus tell how many readings came before it, which several tests use to show that a
    // write did or did not happen.
    platform::setNow([this] { return kStart.addSecs(m_clockCalls++); });
}

void tst_Recovery::cleanup()
{
    // The clock function holds a pointer to this object, so it is taken out before the test's
    // state goes.
    platform::setNow({});
    m_dir.reset();
}

void tst_Recovery::namesCarryTimeAndSamples_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("name");

    QTest::newRow("three samples, milliseconds kept")
        << kStart << 3 << "2026-12-16_19-15-27-123_03-muestras.vld";
    QTest::newRow("a full table") << QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5, 6)) << 50
                                  << "2027-01-02_03-04-05-006_50-muestras.vld";
    QTest::newRow("no sample, midnight")
        << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << 0 << "2026-01-01_00-00-00-000_00-muestras.vld";
}

void tst_Recovery::namesCarryTimeAndSamples()
{
    QFETCH(QDateTime, time);
    QFETCH(int, samples);
    QFETCH(QString, name);

    // The name is checked in both directions: built from time and count, then parsed back to the
    // same time and count, milliseconds included.
    QCOMPARE(files::recoveryFileName(time, samples), name);
    const std::optional<files::RecoveryCopy> copy = files::parseRecoveryFileName(name);
    QVERIFY(copy);
    QCOMPARE(copy->time, time);
    QCOMPARE(copy->samples, samples);
}

void tst_Recovery::otherNamesAreNotCopies_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("a saved table") << "Coordenadas.vld";
    QTest::newRow("a write's temporary file") << "2026-12-16_19-15-27-123_03-muestras.vld.aBcDeF";
    // Two digits would allow 99, but the count is held to the 50 rows of a full table, so 51 is
    // refused.
    QTest::newRow("more samples than a table holds") << "2026-12-16_19-15-27-123_51-muestras.vld";
    QTest::newRow("a month that does not exist") << "2026-13-16_19-15-27-123_03-muestras.vld";
    QTest::newRow("one-digit sample count") << "2026-12-16_19-15-27-123_3-muestras.vld";
    QTest::newRow("upper-case extension") << "2026-12-16_19-15-27-123_03-muestras.VLD";
}

void tst_Recovery::otherNamesAreNotCopies()
{
    QFETCH(QString, name);
    QVERIFY(!files::parseRecoveryFileName(name));
}

void tst_Recovery::sampleCount_data()
{
    QTest::addColumn<int>("filled"); // rows 1..filled hold text in one column
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("samples");

    QTest::newRow("empty table") << 0 << 1 << 1 << 0;
    // Four rows are in the table but only three hold text: the empty last row is not a sample.
    QTest::newRow("three labelled rows and the next sample's") << 3 << 1 << 4 << 3;
    QTest::newRow("rows holding only b*") << 2 << 9 << 3 << 2;
    // Five rows are filled but the table ends at row 3, so rows 4 and 5 are left out and the count
    // is 3.
    QTest::newRow("rows past FilaActual are not in the file") << 5 << 1 << 3 << 3;
    QTest::newRow("full table") << 50 << 2 << 50 << 50;
}

void tst_Recovery::sampleCount()
{
    QFETCH(int, filled);
    QFETCH(int, column);
    QFETCH(int, rows);
    QFETCH(int, samples);

    platform::CellTable cells;
    for (int row = 1; row <= filled; ++row)
        cells.setCell(column, row, QStringLiteral("x"));
    // This is set in every case, the empty table included, where counting column 0 would give 1
    // instead of 0.
    cells.setCell(0, 1, QStringLiteral("1")); // row numbers are not data
    QCOMPARE(files::recoverySampleCount(cells, rows), samples);
}

void tst_Recovery::listingIsNewestFirstAndOnlyCopies()
{
    QVERIFY(QDir().mkpath(m_folder));
    const QDir dir(m_folder);
    // The files are made out of order and within moments of each other, so the order expected
    // below can only come from the times in their names.
    touch(dir.filePath(QStringLiteral("2026-12-16_09-00-00-000_05-muestras.vld")));
    touch(dir.filePath(QStringLiteral("2026-12-17_08-00-00-000_01-muestras.vld")));
    touch(dir.filePath(QStringLiteral("2026-12-16_10-00-00-000_12-muestras.vld")));
    touch(dir.filePath(QStringLiteral("Coordenadas.vld")));
    // A folder whose name fits the pattern, and which would be the newest, must not be listed.
    QVERIFY(dir.mkdir(QStringLiteral("2026-12-18_08-00-00-000_01-muestras.vld")));

    QStringList listed;
    for (const files::RecoveryCopy &copy : files::listRecoveryCopies(m_folder))
        listed << QFileInfo(copy.path).fileName() + QStringLiteral(" ") + QString::number(copy.samples);
    QCOMPARE(listed,
             QStringList({"2026-12-17_08-00-00-000_01-muestras.vld 1",
                          "2026-12-16_10-00-00-000_12-muestras.vld 12",
                          "2026-12-16_09-00-00-000_05-muestras.vld 5"}));
    // A folder that does not exist is an empty list, not an error: it is only made by the first
    // write.
    QVERIFY(files::listRecoveryCopies(m_dir->filePath(QStringLiteral("absent"))).isEmpty());
}

void tst_Recovery::pruningRemovesOnlyFinishedCopiesOfZintra()
{
    // A user's file that follows the copies' pattern, older than every copy.
    QVERIFY(QDir().mkpath(m_folder));
    const QDir dir(m_folder);
    // Dated a day before the clock's start, it would be the first to go if age and name alone
    // decided.
    const QString users = dir.filePath(files::recoveryFileName(kStart.addDays(-1), 1));
    touch(users);
    touch(dir.filePath(QStringLiteral("Coordenadas.vld")));
    {
        files::RecoveryWriter ended(m_folder); // a ZINTRA that has ended
        for (std::uint64_t table = 0; table < 3; ++table)
            ended.submit(state(table, 1, QStringLiteral("ended %1").arg(table)));
        // The end of this block destroys the writer, and that is what makes its three copies those
        // of a finished ZINTRA.
        ended.waitUntilIdle();
    }
    // This writer must stay alive until the checks are done, since its copy is expected to survive
    // for that reason alone.
    files::RecoveryWriter running(m_folder); // another ZINTRA, still running
    running.submit(state(0, 1, QStringLiteral("running")));
    running.waitUntilIdle();
    files::RecoveryWriter busy(m_folder);
    // These make 25 matching files in all: the user's, three from the ended writer, one from the
    // running one and twenty here. Five fall outside the newest twenty, and three of those are
    // removed.
    for (std::uint64_t table = 0; table < 20; ++table)
        busy.submit(state(table, 1, QStringLiteral("busy %1").arg(table)));
    busy.waitUntilIdle();

    // The twenty newest are busy's; of the older ones only the ended
    // ZINTRA's copies go, and its marker with them.
    QStringList older;
    const QList<files::RecoveryCopy> copies = files::listRecoveryCopies(m_folder);
    // Past the first twenty, newest first, come the running writer's copy, whose content starts
    // with its tag, and then the user's empty file, which reads as "".
    for (const files::RecoveryCopy &copy : copies.mid(20))
        older << QString::fromLatin1(contentOf(copy.path).left(7));
    QCOMPARE(older, QStringList({"running", ""}));
    QVERIFY(QFile::exists(users));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Coordenadas.vld"))));
    // One marker each for running and busy, which are both still alive.
    QCOMPARE(QDir(files::recoveryMarkerFolder(m_folder)).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QVERIFY(!running.failed() && !busy.failed());
}

void tst_Recovery::burstOfChangesLeavesOneCopyOfTheLatestState()
{
    {
        files::RecoveryWriter writer(m_folder);
        // The states arrive faster than they need to be written. How many are written in between
        // is left open; only the last one, with 30 samples, has to remain.
        for (int samples = 1; samples <= 30; ++samples)
            writer.submit(state(0, samples));
        writer.waitUntilIdle();
        QVERIFY(!writer.failed());
    }
    const QList<files::RecoveryCopy> copies = files::listRecoveryCopies(m_folder);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().samples, 30);
    QCOMPARE(contentOf(copies.first().path), savedBytes(30));
    QCOMPARE(namesIn(m_folder).size(), 1); // no temporary file left beside it
}

void tst_Recovery::laterChangeReplacesTheTablesCopy()
{
    files::RecoveryWriter writer(m_folder);
    writer.submit(state(0, 2));
    writer.waitUntilIdle();
    writer.submit(state(0, 2, QStringLiteral("edited")));
    writer.waitUntilIdle();
    // The second write read the clock one second after the first, hence 28. The name with 27 is
    // gone, so the new copy took the place of the old one.
    QCOMPARE(namesIn(m_folder), QStringList({"2026-12-16_19-15-28-123_02-muestras.vld"}));
    QCOMPARE(contentOf(QDir(m_folder).filePath(namesIn(m_folder).first())),
             savedBytes(2, QStringLiteral("edited")));
}

void tst_Recovery::newTableKeepsTheEarlierOnesCopy()
{
    files::RecoveryWriter writer(m_folder);
    // Nothing waits between these calls, so the first table's state may still be pending when the
    // second table's arrive. It must be written all the same: a newer state replaces only one of
    // its own table.
    writer.submit(state(0, 3, QStringLiteral("first")));
    writer.submit(state(1, 0)); // New: an empty table, nothing to keep
    writer.submit(state(1, 1, QStringLiteral("second")));
    writer.waitUntilIdle();

    const QList<files::RecoveryCopy> copies = files::listRecoveryCopies(m_folder);
    QCOMPARE(copies.size(), 2);
    QCOMPARE(contentOf(copies.at(0).path), savedBytes(1, QStringLiteral("second")));
    QCOMPARE(contentOf(copies.at(1).path), savedBytes(3, QStringLiteral("first")));
}

void tst_Recovery::unchangedAndEmptyTablesAreNotWritten()
{
    files::RecoveryWriter writer(m_folder);
    writer.submit(state(0, 0));
    writer.waitUntilIdle();
    // The missing folder shows that nothing at all was written for the empty table.
    QVERIFY(!QFileInfo::exists(m_folder));

    writer.submit(state(0, 1));
    writer.waitUntilIdle();
    const QStringList written = namesIn(m_folder);
    // A cancelled Open says the table changed; a new write would carry a
    // later time in its name.
    writer.submit(state(0, 1));
    writer.waitUntilIdle();
    QCOMPARE(namesIn(m_folder), written);

    // Once a table has a copy, the copy follows it, emptied cells included.
    files::RecoveryState emptied = state(0, 0);
    // With 2 rows, this differs from the untouched new table of state(0, 0), which has 1. The
    // expected name has 28 seconds and a count of 00: the unchanged state before it did not even
    // read the clock.
    emptied.rows = 2;
    writer.submit(emptied);
    writer.waitUntilIdle();
    QCOMPARE(namesIn(m_folder), QStringList({"2026-12-16_19-15-28-123_00-muestras.vld"}));
}

void tst_Recovery::recoveredTableIsWrittenOnlyOnceChanged()
{
    files::RecoveryWriter writer(m_folder);
    files::RecoveryState recovered = state(4, 2);
    // The table already has a copy on disk, the one it was recovered from. The writer takes this
    // state as the one to compare later states with, so the equal state that follows writes
    // nothing either.
    recovered.alreadyKept = true;
    writer.submit(recovered);
    writer.submit(state(4, 2)); // the change signal that follows the recovery
    writer.waitUntilIdle();
    QVERIFY(!QFileInfo::exists(m_folder));

    writer.submit(state(4, 3));
    writer.waitUntilIdle();
    // 27 seconds is the first reading of the clock, so the two earlier states did not use it.
    QCOMPARE(namesIn(m_folder), QStringList({"2026-12-16_19-15-27-123_03-muestras.vld"}));
}

void tst_Recovery::pendingStateIsWrittenAtTheEnd()
{
    {
        files::RecoveryWriter writer(m_folder);
        // There is no wait here: the block ends with the state possibly still pending, and the
        // writer's destructor has to finish the write before it returns.
        writer.submit(state(0, 7));
    }
    const QList<files::RecoveryCopy> copies = files::listRecoveryCopies(m_folder);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(contentOf(copies.first().path), savedBytes(7));
}

void tst_Recovery::onlyTheLast20TablesAreKept()
{
    files::RecoveryWriter writer(m_folder);
    // Tables 0 to 22 give 23 copies, one for each table. Tables 0, 1 and 2 are the oldest and go,
    // which leaves 22 as the first listed and 3 as the last.
    for (std::uint64_t table = 0; table < 23; ++table)
        writer.submit(state(table, 1, QStringLiteral("table %1").arg(table)));
    writer.waitUntilIdle();

    const QList<files::RecoveryCopy> copies = files::listRecoveryCopies(m_folder);
    QCOMPARE(copies.size(), 20);
    QCOMPARE(contentOf(copies.first().path), savedBytes(1, QStringLiteral("table 22")));
    QCOMPARE(contentOf(copies.last().path), savedBytes(1, QStringLiteral("table 3")));
}

void tst_Recovery::failureIsReportedAndWritingGoesOn()
{
    // The folder's place is taken by a file: no copy can be written.
    touch(m_folder);
    {
        files::RecoveryWriter writer(m_folder);
        writer.submit(state(0, 1));
        writer.waitUntilIdle();
        QVERIFY(writer.failed());
        // A second state after a failure must neither stop the thread nor leave waitUntilIdle()
        // waiting for ever.
        writer.submit(state(0, 2));
        writer.waitUntilIdle();
    }

    // A cell the file cannot carry: that state is not written, the next one is.
    QVERIFY(QFile::remove(m_folder));
    files::RecoveryWriter writer(m_folder);
    files::RecoveryState greek = state(0, 1);
    // The file's code page has no such letter, so the encoding of this state fails before any copy
    // is written.
    greek.cells.setCell(1, 1, QStringLiteral("α"));
    writer.submit(greek);
    writer.waitUntilIdle();
    QVERIFY(writer.failed());
    writer.submit(state(0, 2));
    writer.waitUntilIdle();
    // (The refused state read the clock once, to name its copy in the report.)
    QCOMPARE(namesIn(m_folder), QStringList({"2026-12-16_19-15-28-123_02-muestras.vld"}));
}

void tst_Recovery::eachKindOfFailureIsReportedOnceNamingTheFile()
{
    files::RecoveryWriter writer(m_folder);
    const QByteArray reported = standardErrorOf([&] {
        // A label with a CR, then one the code page lacks: one kind, one report.
        files::RecoveryState withCr = state(0, 1);
        withCr.cells.setCell(1, 1, QStringLiteral("a\rb"));
        writer.submit(withCr);
        writer.waitUntilIdle();
        files::RecoveryState greek = state(1, 1);
        greek.cells.setCell(1, 1, QStringLiteral("α"));
        writer.submit(greek);
        writer.waitUntilIdle();
        // The folder's place taken by a file: another kind, reported too.
        touch(m_folder);
        // Each failure is given a table number of its own, so the reports are seen to be limited
        // by kind of failure and not by table.
        writer.submit(state(2, 1));
        writer.waitUntilIdle();
    });
    const QList<QByteArray> lines = reported.trimmed().split('\n');
    // Three states failed but there are two lines: the Greek letter shares the report of the CR,
    // and only the folder adds another.
    QCOMPARE(lines.size(), 2);
    // The report names the copy that was to be written and the character refused. It is U+000D
    // because the state with the CR came first.
    QVERIFY2(lines[0].contains(QFile::encodeName(m_folder) + "/2026-12-16_") && lines[0].contains("U+000D"),
             lines[0].constData());
    QVERIFY2(lines[1].contains("Cannot create folder \"" + QFile::encodeName(m_folder) + "\""),
             lines[1].constData());

    // Nothing stops: once the folder can be made, the next change is kept.
    QVERIFY(QFile::remove(m_folder));
    writer.submit(state(3, 2));
    writer.waitUntilIdle();
    // Only table 3 has a copy: the three failed states are not tried again once writing works.
    QCOMPARE(files::listRecoveryCopies(m_folder).size(), 1);
}

QTEST_APPLESS_MAIN(tst_Recovery)
#include "tst_recovery.moc"
