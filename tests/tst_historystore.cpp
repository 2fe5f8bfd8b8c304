// The measurement history on a real SQLite file and on a real PostgreSQL
// server the test starts: every field kept as it was given, the schema
// created and upgraded, corrections and voids with their trail, blend
// trials with their wines and the link to their measured blend, searches
// (each such case once on either database); and, on SQLite files, what goes
// wrong: a newer, foreign, empty, damaged or locked file refused and left
// alone by readers and writers, a writing transaction kept whole or not at
// all, and the recorder thread that never loses a sample (rescue files,
// merged back by UUID).

#include "externalprogram.h"
#include "history/dialect.h"
#include "history/export.h"
#include "history/recorder.h"
#include "history/rescue.h"
#include "history/schema.h"
#include "history/shownhistory.h"
#include "history/store.h"
#include "historyfixture.h"
#include "platform/error.h"
#include "postgresserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using historyfixture::sqliteAt;

// Records made without a time share one fixed instant, given in milliseconds since 1970, so a test
// that depends on order must pass its own. The fixture adds a 7 to the label and leaves the typed
// one alone: "Garnacha" becomes "Garnacha7", which many checks below expect.
history::Record sampleRecord(const QString &label, qint64 ms = 1'765'000'000'000)
{
    return historyfixture::fourWavelengths(label, ms);
}

// A blend trial of `wine` (a record) and a wine that has none, with its
// mixed spectrum and a colour.
history::Record trialOf(const history::Record &wine, const QString &label)
{
    // These values are exact in binary, so they can be compared after storage without rounding
    // getting in the way.
    colour::Coordenadas predicted;
    predicted.L = 48.25;
    predicted.a = 43.5;
    predicted.b = 3.125;
    // A third and two thirds have no exact binary form, so a column that kept fewer digits would
    // show. The second wine has an empty UUID, which is how a part without a record is written,
    // and its name carries quotes and a percent sign.
    history::Record trial = history::blendTrialRecord(
        label,
        {{wine.uuid, wine.label, 1.0 / 3}, {QString(), QStringLiteral("O'Brien; 100% «prensa»"), 2.0 / 3}}, 2,
        {380, 385, 780}, {0.75, 0.5, 0.0625}, {0.5, 0.625, 0.5, 0.25}, predicted);
    // Gives the trial its UUID; each call therefore makes a different trial, even from the same
    // wine and label.
    history::stampNew(trial);
    return trial;
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that cares
// about the difference has to ask whether the file exists as well.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the current label, which a correction changes, and not the one stored with the
// measurement.
QStringList labelsOf(const std::vector<history::CurrentRecord> &records)
{
    QStringList labels;
    for (const auto &record : records)
        labels << record.label;
    return labels;
}

// The databases a store's case runs on, as the first word of its rows'
// names.
const QStringList kDatabases {QStringLiteral("SQLite"), QStringLiteral("PostgreSQL")};

} // namespace

class tst_HistoryStore : public QObject
{
    Q_OBJECT

    PostgresServer m_server;
    // Set only after a successful start, so a failed one is tried again by the next PostgreSQL
    // row.
    bool m_serverStarted = false;
    QTemporaryDir m_dir;
    // Counts the histories made and is never reset: h1, h2 and so on stay unique across tests and
    // on both databases.
    int m_made = 0;

    // A fresh, empty history on the current row's database.
    history::Location fresh();
    // A raw connection to a location, as another program would open it.
    static QSqlDatabase rawConnection(const history::Location &location, const QString &name);
    // One row per database, for a case with no table of its own.
    static void onEitherDatabase();

private slots:
    void init();
    void theServerDownShowsTheLocalHistory_data();
    void theServerDownShowsTheLocalHistory();
    void aLockedHistorySaysWhereTheSamplesWait();
    void recorderStatusText_data();
    void recorderStatusText();

    void everyFieldReadsBackAsWritten_data();
    void everyFieldReadsBackAsWritten();
    void aRecordSentTwiceIsStoredOnce_data() { onEitherDatabase(); }
    void aRecordSentTwiceIsStoredOnce();
    void hostileTextsAreStoredAsGiven_data();
    void hostileTextsAreStoredAsGiven();
    void migratesFromEmptyAndFromVersionOne_data() { onEitherDatabase(); }
    void migratesFromEmptyAndFromVersionOne();
    void correctionsAndVoidsKeepTheirTrail_data() { onEitherDatabase(); }
    void correctionsAndVoidsKeepTheirTrail();
    void aChangeNeedsAReasonAndAChange_data() { onEitherDatabase(); }
    void aChangeNeedsAReasonAndAChange();
    void aBlendTrialKeepsItsWines_data() { onEitherDatabase(); }
    void aBlendTrialKeepsItsWines();
    void aTrialIsLinkedToItsMeasuredBlend_data() { onEitherDatabase(); }
    void aTrialIsLinkedToItsMeasuredBlend();
    void linkRefusals_data();
    void linkRefusals();
    void searchFilters_data();
    void searchFilters();
    void pagesFollowOneAnother_data() { onEitherDatabase(); }
    void pagesFollowOneAnother();
    void aReaderOfAnEmptyServerFindsNothing();

    void refusesWithoutTouching_data();
    void refusesWithoutTouching();
    void aNewerFileIsRefusedWithItsLogUntouched();
    void aReadWaitsForALockOnlyAMoment();
    void aNewHistoryOpensWhileAnotherProgramWritesIt();
    void aWriteTransactionIsWholeOrNothing_data();
    void aWriteTransactionIsWholeOrNothing();
    void recorderWritesOffTheCallersThread();
    void recorderKeepsSamplesOfABrokenFileAndRescuesThem();
    void recorderSaysWhenNoRescueFileCanBeWritten();
    void rescueFilesAreMergedOnce();
};

// The column is there because a row needs one; the tests do not fetch it. What counts is the row's
// name, which init() and fresh() read back.
void tst_HistoryStore::onEitherDatabase()
{
    QTest::addColumn<QString>("database");
    for (const QString &database : kDatabases)
        QTest::newRow(qPrintable(database)) << database;
}

// Qt calls this before each data row. A test with no rows has no tag, which reads as an empty
// text, so it returns here without needing PostgreSQL.
void tst_HistoryStore::init()
{
    if (!QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("PostgreSQL")))
        return;
    // Checked before the start, so a machine without PostgreSQL gets this explanation and not a
    // failed launch.
    SKIP_OR_FAIL_IF_MISSING(m_server.programFolder(),
                            "The PostgreSQL server's programs (Debian package postgresql)");
    // One server serves all the PostgreSQL rows; starting one for each would repeat the slowest
    // step dozens of times.
    if (!m_serverStarted) {
        QString why;
        QVERIFY2(m_server.start(why), qPrintable(why));
        m_serverStarted = true;
    }
}

// Returns the connection still closed. The caller opens it, and must let every copy and query go
// out of scope before removing the name from Qt's list, which is why the callers use inner blocks.
QSqlDatabase tst_HistoryStore::rawConnection(const history::Location &location, const QString &name)
{
    if (!location.isShared()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(location.sqlitePath);
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(location.host);
    db.setPort(location.port);
    db.setDatabaseName(location.database);
    // No password is set, so the test server has to accept this user without one.
    db.setUserName(location.user);
    return db;
}

// Gives a location with nothing in it yet. For SQLite that is only a path, and opening the store
// makes the file; for PostgreSQL the database itself has to be created first, through a connection
// to the server's own one.
history::Location tst_HistoryStore::fresh()
{
    const QString name = QStringLiteral("h%1").arg(++m_made);
    if (!QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("PostgreSQL")))
        return sqliteAt(m_dir.filePath(name + QStringLiteral(".sqlite")));
    {
        QSqlDatabase admin = rawConnection(m_server.location(), QStringLiteral("admin"));
        // This function returns a value, so the QtTest checks, which leave with a plain return,
        // cannot be used here; a failure stops the whole run.
        if (!admin.open())
            qFatal("no server: %s", qPrintable(admin.lastError().text()));
        QSqlQuery create(admin);
        // The name comes from the counter and is a lower-case letter with digits, so it needs no
        // quoting in the statement.
        if (!create.exec(QStringLiteral("CREATE DATABASE ") + name))
            qFatal("CREATE DATABASE: %s", qPrintable(create.lastError().text()));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    // Same server, port and user; only the database differs.
    history::Location location = m_server.location();
    location.database = name;
    return location;
}

void tst_HistoryStore::everyFieldReadsBackAsWritten_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("kind");
    // Two databases with four kinds of record each make 8 rows; the number at the end picks the
    // branch in the test's switch.
    for (const QString &database : kDatabases) {
        QTest::addRow("%s: four wavelengths", qPrintable(database)) << database << 0;
        QTest::addRow("%s: a spectrum, an opaque point", qPrintable(database)) << database << 1;
        QTest::addRow("%s: a blend trial and its wines", qPrintable(database)) << database << 2;
        QTest::addRow("%s: the fields never set", qPrintable(database)) << database << 3;
    }
}

// The whole record read back, field by field, through get() and through
// the window's search (which reads all but the spectrum and a trial's
// wines).
void tst_HistoryStore::everyFieldReadsBackAsWritten()
{
    QFETCH(int, kind);
    history::Store store(fresh(), QStringLiteral("t"));
    const history::Record wine = sampleRecord(QStringLiteral("Garnacha"));
    history::Record written;
    // Kind 3 is only stamped, so every other field keeps its initial value: unset numbers and
    // empty texts have to come back as unset and empty, not as zeros.
    switch (kind) {
    case 0:
        written = wine;
        break;
    case 1:
        written = historyfixture::fullSpectrum(QStringLiteral("Tinto joven"));
        break;
    case 2:
        written = trialOf(wine, QStringLiteral("Ensayo 1"));
        break;
    default:
        history::stampNew(written);
        break;
    }
    // The wine goes in as well because the trial of kind 2 refers to it. For kind 0 both entries
    // are the same record, so a repeat within one call must also be accepted.
    store.insert({wine, written});

    const std::optional<history::CurrentRecord> read = store.get(written.uuid);
    QVERIFY(read);
    // An empty text means no field differs; otherwise it goes into the failure message, so the
    // report says what was lost.
    const QString differ = historyfixture::differences(read->record, written);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
    // Its current state starts as measured.
    QCOMPARE(read->label, written.label);
    QCOMPARE(read->analyst, written.analyst);
    QVERIFY(!read->voided);
    // Inserted straight into a store, a record counts as sent; those a recorder leaves for later
    // are the pending ones.
    QVERIFY(read->sent);

    std::optional<history::Record> searched;
    for (const history::CurrentRecord &found : store.find({}, 10))
        if (found.record.uuid == written.uuid)
            searched = found.record;
    QVERIFY(searched);
    // The search does not load these three lists, so they are filled in from the original before
    // comparing. Whether they were stored properly was settled by get() above.
    searched->wavelengths = written.wavelengths;
    searched->spectrumValues = written.spectrumValues;
    searched->blendParts = written.blendParts;
    const QString differInSearch = historyfixture::differences(*searched, written);
    QVERIFY2(differInSearch.isEmpty(), qPrintable(differInSearch));
}

void tst_HistoryStore::aRecordSentTwiceIsStoredOnce()
{
    history::Store store(fresh(), QStringLiteral("t"));
    const history::Record r = sampleRecord(QStringLiteral("A"));
    store.insert({r});
    // The second call mixes a known record with a new one: the known one must be passed over
    // without making the new one fail, which gives 2 in all.
    store.insert({r, sampleRecord(QStringLiteral("B"))});
    QCOMPARE(store.count({}), 2);
}

// Seven texts on two databases. Each could be damaged in a different place: in the SQL, in the
// search pattern, or in the driver's handling of characters.
void tst_HistoryStore::hostileTextsAreStoredAsGiven_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("text");

    for (const QString &database : kDatabases) {
        // A named array, because the row names are formatted from its characters, which must still
        // be there at each addRow().
        const QByteArray db = database.toLatin1();
        QTest::addRow("%s: quotes and a statement", db.data())
            << database << QStringLiteral("O'Brien\"; DROP TABLE records; --");
        // Both characters are wildcards in SQL's LIKE, where "%" stands for any run of characters
        // and "_" for any single one.
        QTest::addRow("%s: percent and underscore", db.data()) << database << QStringLiteral("100%_tinto");
        QTest::addRow("%s: NUL in the middle", db.data())
            << database << QString::fromUtf16(u"antes\u0000después", 14);
        QTest::addRow("%s: backslashes", db.data()) << database << QStringLiteral("C:\\vinos\\0\\\\");
        // The letter takes two bytes in UTF-8, so this is 20,000 bytes, and a limit counted in
        // bytes would show too.
        QTest::addRow("%s: 10,000 characters", db.data()) << database << QString(10000, QChar(u'ñ'));
        QTest::addRow("%s: line ends and tabs", db.data()) << database << QStringLiteral("a\tb\r\nc");
        QTest::addRow("%s: the search's escape character", db.data())
            << database << QStringLiteral("¡hola! 50!%");
    }
}

void tst_HistoryStore::hostileTextsAreStoredAsGiven()
{
    QFETCH(QString, text);
    history::Store store(fresh(), QStringLiteral("t"));
    history::Record r = sampleRecord(text);
    // Replaces the label the fixture numbered, so that the stored label is the bare text and the
    // search below can compare it whole.
    r.label = text;
    r.spectrumFile = text;
    store.insert({r, sampleRecord(QStringLiteral("otra"))});
    const history::Record read = store.get(r.uuid)->record;
    QCOMPARE(read.label, text);
    QCOMPARE(read.labelTyped, text);
    QCOMPARE(read.spectrumFile, text);
    // Searched for as text, never as a pattern.
    history::Filter filter;
    filter.labelText = text;
    // Exactly one result: the other record must not be caught by a wildcard, and this one must not
    // be missed because of an escape.
    QCOMPARE(labelsOf(store.find(filter, 10)), QStringList {text});
    // The text serves as new value, reason and author at once, so one change covers all three
    // columns of the trail.
    store.change(r.uuid, history::Field::WineNote, text, text, text);
    QCOMPARE(store.trail(r.uuid).front().reason, text);
    // Their links read back as they were computed when written.
    QVERIFY(store.verifyChain().intact());
}

// Builds a version 1 database by hand, opens it with the present store and checks that the old
// record survives, that later features work on it and that the chain includes it. A second part
// creates a history where there is none.
void tst_HistoryStore::migratesFromEmptyAndFromVersionOne()
{
    const history::Location location = fresh();
    const history::Record old = sampleRecord(QStringLiteral("de la versión 1"));
    {
        // A database as the first version of the schema left it, with a record.
        QSqlDatabase db = rawConnection(location, QStringLiteral("v1"));
        QVERIFY(db.open());
        // Stops at version 1; the missing outbox table checked below proves that no later step
        // ran.
        history::migrate(db, 1);
        QCOMPARE(history::readSchemaVersion(db), 1);
        QVERIFY(!db.tables().contains(QStringLiteral("outbox")));
        QSqlQuery insert(db);
        // Written as plain SQL with version 1's columns, because opening a store here would
        // upgrade the database first.
        QVERIFY(insert.exec(
            QStringLiteral("INSERT INTO records (uuid, measured_ms, utc_offset, analyst, workstation, "
                           "instrument, program_version,"
                           " method, wine_type, path_text, obs1_text, obs2_text, obs3_text, obs4_text, "
                           "label_typed, label,"
                           " spectrum_file, spectrum_sha256, spectrum, l, a, b, cells) VALUES ('%1', "
                           "1765000000000, 0, 'Ana', 'lab',"
                           " '', 'ZINTRA 1.1', '4 longitudes de onda', 'Tinto, Rosado', '1', '0,35', '0,5', "
                           "'0,4', '0,12',"
                           " 'de la versión 1', 'de la versión 1', '', '', '', 51.5, 40.75, 0.56, '')")
                .arg(old.uuid)));
        // No column list, so the six values must match version 1's table exactly. The columns that
        // later versions need are left for the upgrade to add.
        QVERIFY(insert.exec(
            QStringLiteral("INSERT INTO record_state SELECT id, label, analyst, '', 0, '' FROM records")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    // Opening for writing is what upgrades the schema; no separate call is needed.
    history::Store upgraded(location, QStringLiteral("t"));
    QCOMPARE(upgraded.schemaVersion(), history::kSchemaVersion);
    const std::optional<history::CurrentRecord> kept = upgraded.get(old.uuid);
    QVERIFY(kept);
    QCOMPARE(kept->label, QStringLiteral("de la versión 1"));
    // Records from before the outbox existed are not taken for unsent ones.
    QCOMPARE(upgraded.pendingCount(), 0);
    // Blend trials and their links work on the upgraded file, on a record
    // whose state row predates them.
    const history::Record trial = trialOf(old, QStringLiteral("Ensayo"));
    upgraded.insert({trial});
    upgraded.linkMeasuredBlend(trial.uuid, old.uuid, QStringLiteral("Luis"));
    QCOMPARE(upgraded.get(trial.uuid)->measuredBlend, old.uuid);
    // The link belongs to the trial alone; the measurement it points to gets no value of its own.
    QCOMPARE(upgraded.get(old.uuid)->measuredBlend, QString());
    // The old record was chained when upgraded; the new rows follow it.
    const history::ChainReport chain = upgraded.verifyChain();
    QVERIFY(chain.intact());
    // The old record and the new trial. The trial's link is an audit row, counted elsewhere.
    QCOMPARE(chain.records, qint64(2));

    // A new history from nothing, in folders made for it.
    QTemporaryDir dir;
    // On PostgreSQL this is a second new database; on SQLite neither "nueva" nor "carpeta" exists,
    // so opening the store has to create both.
    history::Store made(
        location.isShared() ? fresh() : sqliteAt(dir.filePath(QStringLiteral("nueva/carpeta/h.sqlite"))),
        QStringLiteral("u"));
    // The number itself this time, while the upgraded database was compared with the constant;
    // together they tie the constant to 5.
    QCOMPARE(made.schemaVersion(), 5);
    QCOMPARE(made.count({}), 0);
}

// Makes three changes to one record and looks at it from each side: its current state, what was
// measured, the trail and the searches. A change goes into the current state and the trail, and
// never into the measurement.
void tst_HistoryStore::correctionsAndVoidsKeepTheirTrail()
{
    history::Store store(fresh(), QStringLiteral("t"));
    const history::Record r = sampleRecord(QStringLiteral("Garnacha"));
    store.insert({r});
    store.change(r.uuid, history::Field::Label, QStringLiteral("Garnacha lote 12"),
                 QStringLiteral("lote mal escrito"), QStringLiteral("Luis"));
    store.change(r.uuid, history::Field::Analyst, QStringLiteral("Pedro"), QStringLiteral("midió Pedro"),
                 QStringLiteral("Luis"));
    // A void is a change like the others, from "0" to "1", and its reason is also kept as the
    // record's voidReason.
    store.change(r.uuid, history::Field::Voided, QStringLiteral("1"), QStringLiteral("cubeta sucia"),
                 QStringLiteral("Luis"));

    const history::CurrentRecord now = *store.get(r.uuid);
    QCOMPARE(now.label, QStringLiteral("Garnacha lote 12"));
    QCOMPARE(now.analyst, QStringLiteral("Pedro"));
    QVERIFY(now.voided);
    QCOMPARE(now.voidReason, QStringLiteral("cubeta sucia"));
    // What was measured is untouched.
    QCOMPARE(now.record.label, QStringLiteral("Garnacha7"));
    QCOMPARE(now.record.analyst, QStringLiteral("María"));

    const std::vector<history::AuditEntry> trail = store.trail(r.uuid);
    QCOMPARE(trail.size(), std::size_t(3));
    QCOMPARE(trail[0].field, history::Field::Label);
    // The old value is read from the current state at the time of the change: here the numbered
    // label "Garnacha7", not the typed name.
    QCOMPARE(trail[0].oldValue, QStringLiteral("Garnacha7"));
    QCOMPARE(trail[0].newValue, QStringLiteral("Garnacha lote 12"));
    QCOMPARE(trail[0].reason, QStringLiteral("lote mal escrito"));
    QCOMPARE(trail[0].who, QStringLiteral("Luis"));
    QVERIFY(trail[0].instant.isValid());
    QCOMPARE(trail[2].field, history::Field::Voided);
    QCOMPARE(trail[2].oldValue, QStringLiteral("0"));
    QCOMPARE(trail[2].newValue, QStringLiteral("1"));

    // Hidden from searches unless asked for; found by its new label.
    history::Filter filter;
    filter.labelText = QStringLiteral("lote 12");
    // The new label does match; the count is 0 only because the record is voided, as the next
    // count shows.
    QCOMPARE(store.count(filter), 0);
    filter.includeVoided = true;
    QCOMPARE(store.count(filter), 1);

    // Undoing a void removes nothing: it is a fourth change with its own reason, and the first
    // void stays in the trail.
    store.change(r.uuid, history::Field::Voided, QStringLiteral("0"), QStringLiteral("era otra cubeta"),
                 QStringLiteral("Luis"));
    QVERIFY(!store.get(r.uuid)->voided);
    QCOMPARE(store.trail(r.uuid).size(), std::size_t(4));
}

void tst_HistoryStore::aChangeNeedsAReasonAndAChange()
{
    history::Store store(fresh(), QStringLiteral("t"));
    const history::Record r = sampleRecord(QStringLiteral("A"));
    store.insert({r});
    // Gives the refusal's text, or an empty text if the change went through, so an accepted change
    // fails the comparison too.
    const auto refused = [&](const QString &uuid, const QString &value, const QString &reason) {
        try {
            store.change(uuid, history::Field::Label, value, reason, QStringLiteral("Luis"));
        } catch (const platform::Error &error) {
            return QString::fromStdString(error.text());
        }
        return QString();
    };
    // Two spaces count as no reason.
    QCOMPARE(refused(r.uuid, QStringLiteral("B"), QStringLiteral("  ")),
             QStringLiteral("Falta el motivo del cambio"));
    // "A7" is what the fixture made of "A", so this asks for the label the record already has.
    QCOMPARE(refused(r.uuid, QStringLiteral("A7"), QStringLiteral("nada")),
             QStringLiteral("El valor nuevo es igual al actual: no hay nada que cambiar"));
    QCOMPARE(refused(QStringLiteral("no-existe"), QStringLiteral("B"), QStringLiteral("x")),
             QStringLiteral("El registro ya no está en el historial"));
    // None of the refusals may leave a row behind, or the trail would tell of changes that never
    // happened.
    QVERIFY(store.trail(r.uuid).empty());
}

void tst_HistoryStore::aBlendTrialKeepsItsWines()
{
    history::Store store(fresh(), QStringLiteral("t"));
    const history::Record wine = sampleRecord(QStringLiteral("Garnacha"));
    const history::Record trial = trialOf(wine, QStringLiteral("Ensayo 1"));
    store.insert({wine, trial});
    // The wines are stored apart from the trial, so a repeat has to skip them as well; 2 parts are
    // expected below, not 4.
    store.insert({trial}); // again: stored once, its wines once

    const history::Record read = store.get(trial.uuid)->record;
    QCOMPARE(read.method, QStringLiteral("Mezcla prevista"));
    QCOMPARE(read.wineType, QStringLiteral("Tinto, Rosado"));
    QCOMPARE(read.label, QStringLiteral("Ensayo 1"));
    QCOMPARE(read.pathMm, 2.0);
    QCOMPARE(read.referencePathMm, 2.0);
    QCOMPARE(read.blendParts.size(), std::size_t(2));
    QCOMPARE(read.blendParts[0].wineUuid, wine.uuid);
    QCOMPARE(read.blendParts[0].wineName, QStringLiteral("Garnacha7"));
    QCOMPARE(read.blendParts[0].fraction, 1.0 / 3);
    // An empty UUID, not a missing part: the wine has no record, and its name alone tells which it
    // was.
    QCOMPARE(read.blendParts[1].wineUuid, QString());
    QCOMPARE(read.blendParts[1].wineName, QStringLiteral("O'Brien; 100% «prensa»"));
    QCOMPARE(read.blendParts[1].fraction, 2.0 / 3);
    QCOMPARE(read.spectrumValues, (std::vector<double> {0.75, 0.5, 0.0625}));
    QCOMPARE(read.L, 48.25);
    // 48.25 lies exactly between two values of one decimal and is rounded away from zero, to 48.3;
    // rounding to the even digit would give 48.2.
    QCOMPARE(read.cells[3], QStringLiteral("48.3"));
    // The spectrum's blend keeps no four absorbances of its own.
    QVERIFY(std::isnan(read.absorbances[0]));
    // A measured record has no wines.
    QVERIFY(store.get(wine.uuid)->record.blendParts.empty());
    QCOMPARE(store.count({}), 2);
    // A trial named as the wine is predicted, not measured: no run of the
    // wine's series or control chart.
    const history::Record namesake = trialOf(wine, wine.label);
    // Its label is the wine's "Garnacha7", so only the method can keep it out of the wine's colour
    // runs.
    store.insert({namesake});
    QCOMPARE(store.colourRuns(wine.label).size(), std::size_t(1));
    QCOMPARE(store.colourRuns(wine.label).front().uuid, wine.uuid);
}

// Links a trial to one measurement, repeats that, and then moves the link to a second one. The
// current link is a single value, and the trail is what remembers the earlier one.
void tst_HistoryStore::aTrialIsLinkedToItsMeasuredBlend()
{
    history::Store store(fresh(), QStringLiteral("t"));
    const history::Record wine = sampleRecord(QStringLiteral("Garnacha"));
    const history::Record trial = trialOf(wine, QStringLiteral("Ensayo 1"));
    const history::Record measured = sampleRecord(QStringLiteral("Mezcla real"));
    const history::Record remeasured = sampleRecord(QStringLiteral("Mezcla real, otra cubeta"));
    store.insert({wine, trial, measured, remeasured});

    store.linkMeasuredBlend(trial.uuid, measured.uuid, QStringLiteral("Luis"));
    store.linkMeasuredBlend(trial.uuid, measured.uuid, QStringLiteral("Luis")); // again: nothing new
    QCOMPARE(store.get(trial.uuid)->measuredBlend, measured.uuid);
    std::vector<history::AuditEntry> trail = store.trail(trial.uuid);
    // Two calls, one row: linking to the measurement already linked is accepted without a message,
    // unlike a correction to an equal value, which is refused.
    QCOMPARE(trail.size(), std::size_t(1));
    QCOMPARE(history::fieldName(trail[0].field), QStringLiteral("Mezcla medida"));
    QCOMPARE(trail[0].oldValue, QString());
    QCOMPARE(trail[0].newValue, measured.uuid);
    QCOMPARE(trail[0].who, QStringLiteral("Luis"));
    // The caller gives no reason for a link; the store writes one from the measurement's label,
    // "Mezcla real" with the fixture's 7.
    QCOMPARE(trail[0].reason, QStringLiteral("Mezcla real medida: «Mezcla real7»"));
    QCOMPARE(labelsOf(store.trialsMeasuredAs(measured.uuid)), QStringList {QStringLiteral("Ensayo 1")});

    // Linked to another measurement: the trail keeps both.
    store.linkMeasuredBlend(trial.uuid, remeasured.uuid, QStringLiteral("Ana"));
    trail = store.trail(trial.uuid);
    QCOMPARE(trail.size(), std::size_t(2));
    QCOMPARE(trail[1].oldValue, measured.uuid);
    QCOMPARE(trail[1].newValue, remeasured.uuid);
    // Trials are looked up by the present link, so the first measurement no longer has any.
    QVERIFY(store.trialsMeasuredAs(measured.uuid).empty());
    QCOMPARE(store.trialsMeasuredAs(remeasured.uuid).size(), std::size_t(1));
    // The trial stays as predicted, the measurement as measured.
    const history::CurrentRecord now = *store.get(trial.uuid);
    QCOMPARE(now.record.L, 48.25);
    QCOMPARE(now.record.blendParts.size(), std::size_t(2));
    QCOMPARE(now.label, QStringLiteral("Ensayo 1"));
    QVERIFY(!now.voided);
    // The change is entered on the trial only; being pointed at leaves no mark on the measurement.
    QVERIFY(store.trail(remeasured.uuid).empty());
}

// The two numbers of a row are positions in the test's list of UUIDs, as trial and as measurement.
// Between them the rows give each argument once a record of the wrong kind and once an unknown
// one.
void tst_HistoryStore::linkRefusals_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("trial");
    QTest::addColumn<int>("measured");
    QTest::addColumn<QString>("message");
    // 0: the trial, 1: a measurement, 2: a record the history does not have.
    for (const QString &database : kDatabases) {
        const QByteArray db = database.toLatin1();
        QTest::addRow("%s: unknown trial", db.data())
            << database << 2 << 1 << QStringLiteral("El ensayo no está en el historial");
        // The message names the record by its current label, again with the fixture's 7.
        QTest::addRow("%s: a measurement as the trial", db.data())
            << database << 1 << 1 << QStringLiteral("«Tempranillo7» no es un ensayo de mezcla");
        QTest::addRow("%s: unknown measurement", db.data())
            << database << 0 << 2 << QStringLiteral("La medición no está en el historial");
        QTest::addRow("%s: a trial as the measurement", db.data())
            << database << 0 << 0 << QStringLiteral("«Ensayo 1» es un ensayo, no una medición");
    }
}

void tst_HistoryStore::linkRefusals()
{
    QFETCH(int, trial);
    QFETCH(int, measured);
    QFETCH(QString, message);
    history::Store store(fresh(), QStringLiteral("t"));
    const history::Record wine = sampleRecord(QStringLiteral("Tempranillo"));
    const history::Record trialRecord = trialOf(wine, QStringLiteral("Ensayo 1"));
    store.insert({wine, trialRecord});
    // The order has to match the numbers in the rows. The third record is made but never inserted,
    // so its UUID is well formed and unknown.
    const QString uuids[] = {trialRecord.uuid, wine.uuid, sampleRecord(QStringLiteral("fuera")).uuid};
    try {
        store.linkMeasuredBlend(uuids[trial], uuids[measured], QStringLiteral("Luis"));
        QFAIL("linked");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()), message);
    }
    // A refusal has to come before anything is written, so neither record may have a trail.
    QVERIFY(store.trail(trialRecord.uuid).empty());
    QVERIFY(store.trail(wine.uuid).empty());
}

// The voided sample of the test is in none of the expected lists, so every row also checks that it
// stays hidden. An empty text in a column means that condition is not set.
void tst_HistoryStore::searchFilters_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("wineType");
    QTest::addColumn<QStringList>("found"); // newest first

    for (const QString &database : kDatabases) {
        const QByteArray db = database.toLatin1();
        QTest::addRow("%s: everything, newest first", db.data())
            << database << QString() << QString() << QString() << QString() << QString()
            << QStringList {"OIV4", "Rueda3", "rosado GARNACHA2", "Garnacha1"};
        QTest::addRow("%s: label in any letter case", db.data())
            << database << QStringLiteral("garnacha") << QString() << QString() << QString() << QString()
            << QStringList {"rosado GARNACHA2", "Garnacha1"};
        // GARNACHA2 was measured at exactly this instant, and it appears both here and in the row
        // that ends there: each limit includes its own instant.
        QTest::addRow("%s: from a day on, inclusive", db.data())
            << database << QString() << QStringLiteral("2026-01-02T00:00:00Z") << QString() << QString()
            << QString() << QStringList {"OIV4", "Rueda3", "rosado GARNACHA2"};
        QTest::addRow("%s: up to an instant, inclusive", db.data())
            << database << QString() << QString() << QStringLiteral("2026-01-02T00:00:00Z") << QString()
            << QString() << QStringList {"rosado GARNACHA2", "Garnacha1"};
        QTest::addRow("%s: by method", db.data())
            << database << QString() << QString() << QString()
            << QStringLiteral("Espectro completo (OIV-MA-AS2-11)") << QString() << QStringList {"Rueda3"};
        // "Tinto" is one type inside the group "Tinto, Rosado", so it finds the three grouped
        // records and the one that says "Tinto" alone.
        QTest::addRow("%s: a wine type finds its group's records", db.data())
            << database << QString() << QString() << QString() << QString() << QStringLiteral("Tinto")
            << QStringList {"OIV4", "Rueda3", "rosado GARNACHA2", "Garnacha1"};
        // OIV4 drops out, as its type is "Tinto" and nothing else.
        QTest::addRow("%s: the group's other type", db.data())
            << database << QString() << QString() << QString() << QString() << QStringLiteral("Rosado")
            << QStringList {"Rueda3", "rosado GARNACHA2", "Garnacha1"};
        QTest::addRow("%s: a type no record has", db.data())
            << database << QString() << QString() << QString() << QString() << QStringLiteral("Blanco")
            << QStringList {};
        QTest::addRow("%s: nothing matches", db.data())
            << database << QStringLiteral("tempranillo") << QString() << QString() << QString() << QString()
            << QStringList {};
    }
}

void tst_HistoryStore::searchFilters()
{
    QFETCH(QString, label);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, method);
    QFETCH(QString, wineType);
    QFETCH(QStringList, found);

    history::Store store(fresh(), QStringLiteral("t"));
    const QDateTime day1 = QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00Z"), Qt::ISODate);
    // Four samples one day apart, all at midnight UTC, plus a voided one at the same instant as
    // the second.
    history::Record a = sampleRecord(QStringLiteral("Garnacha"), day1.toMSecsSinceEpoch());
    a.label = QStringLiteral("Garnacha1");
    history::Record b = sampleRecord(QStringLiteral("x"), day1.addDays(1).toMSecsSinceEpoch());
    b.label = QStringLiteral("rosado GARNACHA2");
    history::Record c = sampleRecord(QStringLiteral("x"), day1.addDays(2).toMSecsSinceEpoch());
    c.label = QStringLiteral("Rueda3");
    c.method = history::kMethodFullSpectrum;
    history::Record voided
        = sampleRecord(QStringLiteral("Garnacha anulada"), day1.addDays(1).toMSecsSinceEpoch());
    // The OIV window's record names one type, not the quick method's group.
    history::Record oiv = sampleRecord(QStringLiteral("x"), day1.addDays(3).toMSecsSinceEpoch());
    oiv.label = QStringLiteral("OIV4");
    oiv.method = history::kMethodOivIndices;
    oiv.wineType = QStringLiteral("Tinto");
    // Inserted out of time order, so a list sorted by row number would not match the expected one.
    store.insert({c, a, voided, b, oiv});
    store.change(voided.uuid, history::Field::Voided, QStringLiteral("1"), QStringLiteral("repetida"),
                 QStringLiteral("Luis"));

    history::Filter filter;
    filter.labelText = label;
    // An empty text gives an invalid date, which the search takes as no limit.
    filter.from = QDateTime::fromString(from, Qt::ISODate);
    filter.to = QDateTime::fromString(to, Qt::ISODate);
    filter.method = method;
    filter.wineType = wineType;
    QCOMPARE(labelsOf(store.find(filter, 100)), found);
    // One vocabulary: the group's types, each once.
    QCOMPARE(store.distinctValues(history::Store::ValueList::WineType),
             (QStringList {QStringLiteral("Rosado"), QStringLiteral("Tinto")}));
    // The count is a separate query from the search, and has to apply the same conditions.
    QCOMPARE(store.count(filter), int(found.size()));
}

// Reads 25 records in pages of 4: six full pages, one with a single record, and an empty one that
// ends the loop.
void tst_HistoryStore::pagesFollowOneAnother()
{
    history::Store store(fresh(), QStringLiteral("t"));
    std::vector<history::Record> records;
    // Several records share an instant: the pages must neither skip nor
    // repeat them.
    for (int i = 0; i < 25; ++i) {
        // Integer division puts three records on each second. The second page holds 20 to 17 and
        // so ends inside the group 17, 16, 15; a cursor that knew only the time would then repeat
        // 17 or skip 16 and 15.
        history::Record r = sampleRecord(QStringLiteral("m"), 1'765'000'000'000 + (i / 3) * 1000);
        r.label = QString::number(i);
        records.push_back(r);
    }
    store.insert(records);
    QStringList seen;
    std::optional<history::Cursor> cursor;
    for (;;) {
        const std::vector<history::CurrentRecord> page = store.find({}, 4, cursor);
        if (page.empty())
            break;
        seen << labelsOf(page);
        // The position comes from the last record shown and not from a number of rows to skip, so
        // it must be renewed after every page.
        cursor = history::Store::cursorAfter(page.back());
    }
    QStringList expected;
    // Within one instant, too, the record inserted last comes first, which makes the whole list
    // run from 24 down to 0.
    for (int i = 24; i >= 0; --i)
        expected << QString::number(i);
    QCOMPARE(seen, expected);
}

// Five kinds of unusable file are tried for reading and for writing, and two more only for
// reading: 12 rows.
void tst_HistoryStore::refusesWithoutTouching_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<bool>("reading");
    QTest::addColumn<QString>("message");

    // 0 a text file, 1 a cut SQLite header, 2 a newer program's history,
    // 3 another program's SQLite database, 4 a history with 200 bytes
    // flipped in its middle, 5 an empty file, 6 no file at all.
    for (const bool reading : {false, true}) {
        const char *const how = reading ? "read" : "written";
        QTest::addRow("a text file, %s", how) << 0 << reading << QStringLiteral("file is not a database");
        QTest::addRow("a cut SQLite header, %s", how) << 1 << reading << QStringLiteral("No se puede abrir");
        // The version is compared before anything else is done with the file; the message names
        // both the version found and the latest one this program knows.
        QTest::addRow("from a newer program, %s", how)
            << 2 << reading
            << QStringLiteral(
                   "El historial es de una versión más nueva del programa (esquema 99; esta versión "
                   "conoce hasta el 5): no se modifica");
        QTest::addRow("another program's database, %s", how)
            << 3 << reading
            << QStringLiteral("es otra base de datos, no un historial de ZINTRA; no se modifica");
        QTest::addRow("a flipped page, %s", how) << 4 << reading << QStringLiteral(": está dañado (");
    }
    // Writing makes a history of these; reading never does.
    QTest::newRow("an empty file, read")
        << 5 << true << QStringLiteral("está vacío, no es un historial de ZINTRA");
    QTest::newRow("no file, read") << 6 << true << QStringLiteral(": el archivo no existe");
}

// Prepares the file for the row, keeps a copy of its bytes, and opens a store on it. The
// constructor has to throw, and the file has to be the same afterwards, byte for byte.
void tst_HistoryStore::refusesWithoutTouching()
{
    QFETCH(int, file);
    QFETCH(bool, reading);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    // A failed check inside this function leaves only the function itself, and the test goes on to
    // its later checks.
    const auto writeBytes = [&](const QByteArray &bytes) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    // Uses a bare connection so that no history code touches the file, and removes it before
    // returning, so nothing holds the file open when it is compared.
    const auto build = [&](const QStringList &statements) {
        {
            QSqlDatabase db = rawConnection(sqliteAt(path), QStringLiteral("other"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            for (const QString &sql : statements)
                QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    };
    // The signature of a SQLite file is 16 bytes long: these 15 characters and a zero byte, which
    // has to be added separately because the text constructor stops before it.
    QByteArray header("SQLite format 3");
    header.append('\0');
    switch (file) {
    case 0:
        writeBytes("Garnacha;tinto;1;0,35;0,50;0,40;0,12\n");
        break;
    case 1:
        // 16 + 84 = 100 bytes, the length of a SQLite header, with the right signature and nothing
        // usable after it.
        writeBytes(header + QByteArray(84, '\xff'));
        break;
    case 2:
        build({QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
               QStringLiteral("INSERT INTO schema_version VALUES (99)"),
               QStringLiteral("CREATE TABLE records (futuro TEXT)")});
        break;
    case 3:
        build({QStringLiteral("CREATE TABLE inventario (botella TEXT, cantidad INTEGER)"),
               QStringLiteral("INSERT INTO inventario VALUES ('Rioja 2019', 12)")});
        break;
    case 4: {
        {
            // With 300 records the file has many pages, so its middle falls well away from the
            // header, and the damage is not noticed by looking at the start alone.
            history::Store store(sqliteAt(path), QStringLiteral("fill"));
            std::vector<history::Record> records;
            for (int i = 0; i < 300; ++i)
                records.push_back(sampleRecord(QString::number(i)));
            store.insert(records);
        }
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        // The noise overwrites bytes in place, so the file keeps its size and only its content
        // gives it away.
        QVERIFY(damaged.seek(damaged.size() / 2));
        QByteArray noise(200, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char(i * 37);
        damaged.write(noise);
        break;
    }
    case 5:
        writeBytes({});
        break;
    default:
        break;
    }
    // Taken after all preparation and before the store is opened, so any difference comes from the
    // attempt.
    const QByteArray before = fileBytes(path);
    try {
        history::Store store(sqliteAt(path), QStringLiteral("t"),
                             reading ? history::Access::ReadOnly : history::Access::ReadWrite);
        QFAIL("opened");
    } catch (const platform::Error &error) {
        QVERIFY2(QString::fromStdString(error.text()).contains(message), error.what());
    }
    QCOMPARE(fileBytes(path), before);
    // An absent file and an empty one give the same bytes, so this is what shows that reading
    // created nothing in case 6.
    QCOMPARE(QFile::exists(path), file != 6);
}

// Closing a writer folds the write-ahead log into the file: a newer
// program's history whose log holds changes is refused before a writer
// could open it.
void tst_HistoryStore::aNewerFileIsRefusedWithItsLogUntouched()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    {
        // The store leaves the file in write-ahead mode, which SQLite records in the file itself,
        // so the bare connection below also writes to the log.
        history::Store store(sqliteAt(path), QStringLiteral("made"));
        store.insert({sampleRecord(QStringLiteral("A"))});
    }
    {
        // The newer program, still running: its change is in the log only.
        QSqlDatabase newer = rawConnection(sqliteAt(path), QStringLiteral("newer"));
        QVERIFY(newer.open());
        QSqlQuery query(newer);
        // Turns off the automatic transfer of the log into the main file, so the new version
        // number stays in the log.
        QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        QVERIFY(query.exec(QStringLiteral("UPDATE schema_version SET version = 99")));
        const QByteArray file = fileBytes(path);
        const QByteArray log = fileBytes(path + QStringLiteral("-wal"));
        QVERIFY(!log.isEmpty());
        // Both kinds of access are tried while the other connection is open. The main file alone
        // still shows the old version, so a check that ignored the log would let the store open.
        for (const history::Access access : {history::Access::ReadWrite, history::Access::ReadOnly}) {
            try {
                history::Store store(sqliteAt(path), QStringLiteral("t"), access);
                QFAIL("opened");
            } catch (const platform::Error &error) {
                QVERIFY2(QString::fromStdString(error.text()).contains(QStringLiteral("esquema 99")),
                         error.what());
            }
            QCOMPARE(fileBytes(path), file);
            // Had the attempt folded the log into the file, both comparisons would differ.
            QCOMPARE(fileBytes(path + QStringLiteral("-wal")), log);
        }
        // Only now, after the comparisons: closing the last connection folds the log in and would
        // change both files.
        newer.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
}

// Another program holds the file locked: a reader says so after a moment
// instead of waiting for seconds; so does a writer, after its longer wait.
void tst_HistoryStore::aReadWaitsForALockOnlyAMoment()
{
    const QString sqlite3 = findProgram(QStringLiteral("sqlite3"));
    SKIP_OR_FAIL_IF_MISSING(sqlite3, "The SQLite shell sqlite3 (Debian package sqlite3)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    {
        history::Store store(sqliteAt(path), QStringLiteral("made"));
        store.insert({sampleRecord(QStringLiteral("A"))});
    }
    // A separate process, so that the lock is held by another program, as the message says.
    QProcess holder;
    holder.start(sqlite3, {path});
    QVERIFY(holder.waitForStarted());
    // In write-ahead mode an exclusive transaction still lets others read, so the exclusive
    // locking mode is set first. The word printed at the end shows that the lock has been taken.
    holder.write("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'tomado';\n");
    // Waits for that word; opening the store any earlier might succeed before the lock is in
    // place.
    while (!holder.readAllStandardOutput().contains("tomado"))
        QVERIFY(holder.waitForReadyRead(10000));
    try {
        history::Store store(sqliteAt(path), QStringLiteral("t"), history::Access::ReadOnly);
        QFAIL("read through another program's lock");
    } catch (const platform::Error &error) {
        QVERIFY2(QString::fromStdString(error.text())
                     .startsWith(QStringLiteral("No se puede abrir el historial ") + path
                                 + QStringLiteral(" (en este equipo): otro programa lo tiene bloqueado")),
                 error.what());
    }
    // The end of its input makes the shell quit, which releases the lock; the same kind of reader
    // then opens the file.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    history::Store store(sqliteAt(path), QStringLiteral("t"), history::Access::ReadOnly);
    QCOMPARE(store.count({}), 1);
}

// Two programs opening one new history at once: while the other holds its
// write lock, SQLite refuses the switch to write-ahead logging at once; the
// writer waits for it as for any lock.
void tst_HistoryStore::aNewHistoryOpensWhileAnotherProgramWritesIt()
{
    const QString sqlite3 = findProgram(QStringLiteral("sqlite3"));
    SKIP_OR_FAIL_IF_MISSING(sqlite3, "The SQLite shell sqlite3 (Debian package sqlite3)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    QFile empty(path);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QProcess holder;
    holder.start(sqlite3, {path});
    QVERIFY(holder.waitForStarted());
    holder.write("BEGIN IMMEDIATE;\nSELECT 'tomado';\n.shell sleep 0.3\nCOMMIT;\n");
    holder.closeWriteChannel();
    while (!holder.readAllStandardOutput().contains("tomado"))
        QVERIFY(holder.waitForReadyRead(10000));
    {
        history::Store store(sqliteAt(path), QStringLiteral("t"));
        store.insert({sampleRecord(QStringLiteral("A"))});
        QCOMPARE(store.count({}), 1);
    }
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);
}

void tst_HistoryStore::aWriteTransactionIsWholeOrNothing_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("error"); // empty: it commits
    QTest::addColumn<int>("rowsKept");
    QTest::newRow("work done is committed") << QStringLiteral("insert") << QString() << 1;
    QTest::newRow("work that raises is undone, its error raised as it was")
        << QStringLiteral("insert, raise") << QStringLiteral("El trabajo falló") << 0;
    QTest::newRow("a refused commit is undone and said")
        << QStringLiteral("insert an orphan")
        << QStringLiteral("No se pudo probar: FOREIGN KEY constraint failed Unable to commit transaction")
        << 0;
    QTest::newRow("no work runs when the write lock is another's")
        << QStringLiteral("insert, locked out")
        << QStringLiteral(
               "No se pudo probar: otro programa lo tiene bloqueado; inténtelo de nuevo en un momento "
               "(database is locked Unable to fetch row)")
        << 0;
}

void tst_HistoryStore::aWriteTransactionIsWholeOrNothing()
{
    QFETCH(QString, work);
    QFETCH(QString, error);
    QFETCH(int, rowsKept);
    QTemporaryDir dir;
    const history::Location location = sqliteAt(dir.filePath(QStringLiteral("t.sqlite")));
    {
        QSqlDatabase db = rawConnection(location, QStringLiteral("writer"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QSqlDatabase other = rawConnection(location, QStringLiteral("other"));
        QVERIFY(db.open() && other.open());
        QSqlQuery query(db);
        for (const char *sql :
             {"PRAGMA foreign_keys=ON", "CREATE TABLE parent (id INTEGER PRIMARY KEY)",
              "CREATE TABLE child (parent_id INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED)"})
            QVERIFY2(query.exec(QLatin1String(sql)), qPrintable(query.lastError().text()));
        QSqlQuery lock(other);
        if (work.endsWith(QLatin1String("locked out")))
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

        bool ran = false;
        QString raised;
        try {
            history::Dialect(history::Location::Kind::Sqlite)
                .inWriteTransaction(db, QStringLiteral("No se pudo probar"), [&] {
                    ran = true;
                    QSqlQuery insert(db);
                    if (!insert.exec(work == QLatin1String("insert an orphan")
                                         ? QStringLiteral("INSERT INTO child VALUES (7)")
                                         : QStringLiteral("INSERT INTO child VALUES (NULL)")))
                        throw platform::Error(insert.lastError().text().toStdString());
                    if (work == QLatin1String("insert, raise"))
                        throw platform::Error("El trabajo falló");
                });
        } catch (const platform::Error &e) {
            raised = QString::fromStdString(e.text());
        }
        QCOMPARE(raised, error);
        QCOMPARE(ran, !work.endsWith(QLatin1String("locked out")));
        if (lock.isActive())
            QVERIFY(other.rollback());
        // The writer's own connection would still see rows a transaction
        // left open; another's sees only what was committed.
        for (QSqlDatabase *reader : {&db, &other}) {
            QSqlQuery count(*reader);
            QVERIFY2(count.exec(QStringLiteral("SELECT COUNT(*) FROM child")) && count.next(),
                     qPrintable(count.lastError().text()));
            QCOMPARE(count.value(0).toInt(), rowsKept);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

void tst_HistoryStore::recorderWritesOffTheCallersThread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    {
        // No server is given, so the local file is the only destination, and a sample stops
        // waiting once it is written there.
        history::Recorder recorder(sqliteAt(path), std::nullopt);
        for (int i = 0; i < 100; ++i)
            recorder.record(sampleRecord(QString::number(i)));
        recorder.flush();
        QCOMPARE(recorder.status().waiting, 0);
        QVERIFY(recorder.status().problem.isEmpty());
    }
    history::Store store(sqliteAt(path), QStringLiteral("t"));
    // Counted through a new store after the recorder has ended, so the 100 are really in the file.
    QCOMPARE(store.count({}), 100);
}

void tst_HistoryStore::recorderKeepsSamplesOfABrokenFileAndRescuesThem()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("historial.sqlite"));
    {
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("esto no es una base de datos, pero es del usuario\n");
    }
    const QByteArray before = fileBytes(path);
    QStringList reports;
    QString rescue;
    {
        history::Recorder recorder(sqliteAt(path), std::nullopt,
                                   [&reports](const QString &problem) { reports << problem; });
        // A flush after each sample forces three separate attempts at the file; recording them
        // together might fail only once and prove nothing about repeated reports.
        for (int i = 0; i < 3; ++i) {
            recorder.record(sampleRecord(QString::number(i)));
            recorder.flush();
        }
        // While the recorder lives, the samples stay in its care as waiting; once its block ends
        // they have to be in a rescue file.
        QCOMPARE(recorder.status().waiting, 3);
        QVERIFY(!recorder.status().problem.isEmpty());
    }
    // Told once, not once per sample.
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().startsWith(QStringLiteral("No se puede abrir el historial")),
             qPrintable(reports.first()));
    // The user's text is intact: the file was neither replaced nor turned into a database.
    QCOMPARE(fileBytes(path), before);
    const QStringList rescued = QDir(dir.path()).entryList({QStringLiteral("historial-rescate-*.sqlite")});
    // One rescue file for the three samples, not one for each.
    QCOMPARE(rescued.size(), 1);
    history::Store store(sqliteAt(dir.filePath(rescued.first())), QStringLiteral("t"));
    QCOMPARE(store.count({}), 3);
}

// The history's folder replaced by a file and the user's data folder
// unwritable too: the samples are in no history, and the recorder says so
// with their number; no empty rescue file is left anywhere.
void tst_HistoryStore::recorderSaysWhenNoRescueFileCanBeWritten()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("carpeta")), "un archivo donde iba una carpeta\n"));
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Points the user's data folder below the same ordinary file, so the second place for a rescue
    // file fails for the same reason as the first.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("carpeta/datos")).toLocal8Bit());
    QStringList reports;
    history::Recorder::Status status;
    {
        history::Recorder recorder(sqliteAt(dir.filePath(QStringLiteral("carpeta/historial.sqlite"))),
                                   std::nullopt, [&reports](const QString &problem) { reports << problem; });
        for (int i = 0; i < 3; ++i) {
            recorder.record(sampleRecord(QString::number(i)));
            recorder.flush();
        }
        // Copied while the recorder still exists, since its counts go with it.
        status = recorder.status();
    }
    // Restored before the checks, which leave the function when they fail and would pass the
    // setting on to the next test.
    qputenv("XDG_DATA_HOME", dataHome);
    QCOMPARE(status.lost, 3);
    QCOMPARE(status.rescueFile, QString());
    QVERIFY2(status.problem.startsWith(QStringLiteral("las muestras no quedan en ningún historial: ")),
             qPrintable(status.problem));
    QCOMPARE(reports.size(), 2); // the history's failure, then the rescue's, each once
    // Even a failed attempt must not leave a file behind: the blocking file is still the only
    // entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList {QStringLiteral("carpeta")});
}

// A rescue file merged into the history twice adds its records once, with
// their trail, and is only read.
void tst_HistoryStore::rescueFilesAreMergedOnce()
{
    QTemporaryDir dir;
    const history::Location local = sqliteAt(dir.filePath(QStringLiteral("historial.sqlite")));
    const history::Record measured = sampleRecord(QStringLiteral("Garnacha"));
    QString rescuePath;
    {
        history::RescueFile rescue(local, QStringLiteral("rescue"));
        QVERIFY(rescue.keep({measured, sampleRecord(QStringLiteral("Rueda"))}, false));
        // The second call adds to the same file, so one rescue file holds 2 + 1 = 3 records, among
        // them a trial with its wines.
        QVERIFY(rescue.keep({trialOf(measured, QStringLiteral("Ensayo"))}, false));
        rescuePath = rescue.path();
    }
    QCOMPARE(history::rescueFilesFor(local), QStringList {rescuePath});
    {
        // A change made in the rescue file travels with its record.
        history::Store rescued(sqliteAt(rescuePath), QStringLiteral("r"));
        rescued.change(measured.uuid, history::Field::Voided, QStringLiteral("1"),
                       QStringLiteral("cubeta sucia"), QStringLiteral("Luis"));
    }
    // Taken once the store above is closed, so the comparison at the end covers only the merges.
    const QByteArray rescueBytes = fileBytes(rescuePath);
    history::Store store(local, QStringLiteral("t"));
    // The history already has this record, but without the void made in the rescue file.
    store.insert({measured});
    const history::MergeResult first = history::mergeRecords(rescuePath, store);
    QCOMPARE(first.found, 3);
    // Of the 3 found, "Garnacha" is already there by UUID, which leaves "Rueda" and the trial to
    // add.
    QCOMPARE(first.added, 2);
    const history::MergeResult again = history::mergeRecords(rescuePath, store);
    QCOMPARE(again.found, 3);
    QCOMPARE(again.added, 0);
    history::Filter all;
    all.includeVoided = true;
    QCOMPARE(store.count(all), 3);
    // The record itself was not added again, yet the change made to it in the rescue file was; the
    // second merge did not repeat it, as the single trail row shows.
    QVERIFY(store.get(measured.uuid)->voided);
    QCOMPARE(store.trail(measured.uuid).size(), std::size_t(1));
    QCOMPARE(fileBytes(rescuePath), rescueBytes);

    // Shown a shared server, the window also offers the local history.
    history::Location server;
    // Only the kind is set: the question is answered from the local folder, with no need to reach
    // a server.
    server.kind = history::Location::Kind::Postgres;
    QCOMPARE(history::mergeCandidates(local, server), (QStringList {local.sqlitePath, rescuePath}));
    // The history on show is not offered as a source for itself, which leaves the rescue file.
    QCOMPARE(history::mergeCandidates(local, local), QStringList {rescuePath});
}

// A shared server nobody has recorded into has no tables: a reader finds
// nothing there and creates nothing.
void tst_HistoryStore::aReaderOfAnEmptyServerFindsNothing()
{
    // A server of its own, in the state it starts in; this test has no data rows, so init() did
    // not start the shared one.
    PostgresServer server;
    START_POSTGRES(server);
    history::Store reader(server.location(), QStringLiteral("t"), history::Access::ReadOnly);
    QCOMPARE(reader.count({}), 0);
    QVERIFY(reader.find({}, 10).empty());
    QVERIFY(reader.distinctValues(history::Store::ValueList::Method).isEmpty());
    // Looks through a bare connection, because a writing store would create the tables whose
    // absence is being checked.
    QSqlDatabase db = rawConnection(server.location(), QStringLiteral("look"));
    QVERIFY(db.open());
    QVERIFY(db.tables().isEmpty());
    db.close();
    // The variable still holds the connection at this point; emptying it does what the inner
    // blocks do elsewhere, so the name can be removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
}

// Only a shared server has a stand-in: a broken file of this workstation is
// said as it is, never replaced by another.
void tst_HistoryStore::theServerDownShowsTheLocalHistory_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("withLocal");
    QTest::addColumn<bool>("localShown");
    QTest::newRow("server down, local history") << true << true << true;
    QTest::newRow("server down, no local history given") << true << false << false;
    QTest::newRow("a file that cannot be opened") << false << true << false;
}

void tst_HistoryStore::theServerDownShowsTheLocalHistory()
{
    QFETCH(bool, shared);
    QFETCH(bool, withLocal);
    QFETCH(bool, localShown);
    QTemporaryDir dir;
    const history::Location local = sqliteAt(dir.filePath(QStringLiteral("historial.sqlite")));
    history::Store(local, QStringLiteral("fill")).insert({sampleRecord(QStringLiteral("En cola"))}, true);
    history::Location wanted;
    if (shared) {
        wanted.kind = history::Location::Kind::Postgres;
        wanted.host = dir.path(); // a socket folder where no server listens
        wanted.port = 5;
        wanted.database = QStringLiteral("zintra");
        wanted.sslmode = QStringLiteral("disable");
    } else {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("roto.sqlite")), "no es una base de datos\n"));
        wanted = sqliteAt(dir.filePath(QStringLiteral("roto.sqlite")));
    }
    const history::ShownHistory shown = history::openShownHistory(
        wanted, withLocal ? std::optional(local) : std::nullopt, QStringLiteral("shown"));
    QVERIFY2(shown.problem.startsWith(QStringLiteral("No se puede abrir el historial ") + wanted.describe()),
             qPrintable(shown.problem));
    QCOMPARE(shown.isLocal, localShown);
    QCOMPARE(bool(shown.store), localShown);
    QCOMPARE(shown.problem.endsWith(QStringLiteral(" Se muestran los registros de este equipo; los que "
                                                   "esperan envío dicen «Pendiente de envío».")),
             localShown);
    QVERIFY(!shown.problem.contains(QStringLiteral("..")));
    if (localShown) {
        const std::vector<history::CurrentRecord> found = shown.store->find({}, 10);
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(history::stateText(found.front()), QStringLiteral("Pendiente de envío"));
    }
}

// Another program holds the history's write lock while samples are
// recorded: they wait in a rescue file, and the recorder says so, once.
void tst_HistoryStore::aLockedHistorySaysWhereTheSamplesWait()
{
    QTemporaryDir dir;
    const history::Location location = sqliteAt(dir.filePath(QStringLiteral("historial.sqlite")));
    history::Store(location, QStringLiteral("made")).insert({sampleRecord(QStringLiteral("A"))});
    QSqlDatabase other = rawConnection(location, QStringLiteral("holder"));
    QVERIFY(other.open());
    QSqlQuery lock(other);
    QStringList reports;
    history::Recorder::Status status;
    {
        QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // The history is tried again only after an hour: the second sample
        // goes straight to the rescue file.
        history::Recorder recorder(
            location, std::nullopt, [&reports](const QString &problem) { reports << problem; },
            std::chrono::hours(1));
        for (int i = 0; i < 2; ++i) {
            recorder.record(sampleRecord(QString::number(i)));
            recorder.flush();
        }
        status = recorder.status();
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    }
    lock = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QCOMPARE(status.waiting, 2);
    QCOMPARE(status.lost, 0);
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().startsWith(QStringLiteral("No se pudo guardar en el historial ")
                                        + location.describe()),
             qPrintable(reports.first()));
    QVERIFY2(reports.first().endsWith(
                 QStringLiteral("; las muestras quedan en espera en el archivo de rescate ")
                 + status.rescueFile + QStringLiteral(" («Incorporar…» las pasa al historial)")),
             qPrintable(reports.first()));
    QCOMPARE(status.problem, reports.first());
}

void tst_HistoryStore::recorderStatusText_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("rescueFile");
    QTest::addColumn<int>("lost");
    QTest::addColumn<bool>("serverProtected");
    QTest::addColumn<QString>("text");
    const QString start
        = QStringLiteral("Los registros van a historial.sqlite (en este equipo). En espera: 3.");
    QTest::newRow("all well") << ""
                              << "" << 0 << false << start;
    QTest::newRow("a problem and its rescue file") << "otro programa lo tiene bloqueado"
                                                   << "/datos/historial-rescate-1.sqlite" << 0 << false
                                                   << start
            + " Problema: otro programa lo tiene bloqueado. Archivo de rescate: "
              "/datos/historial-rescate-1.sqlite («Incorporar…» lo pasa al historial).";
    QTest::newRow("one sample in no history") << ""
                                              << "" << 1 << false
                                              << start
            + " 1 muestra no está en ningún historial: sigue en la tabla de resultados y en su copia de "
              "recuperación.";
    QTest::newRow("two samples in no history, protected server") << ""
                                                                 << "" << 2 << true
                                                                 << start
            + " 2 muestras no están en ningún historial: siguen en la tabla de resultados y en su copia de "
              "recuperación. Servidor protegido.";
}

void tst_HistoryStore::recorderStatusText()
{
    QFETCH(QString, problem);
    QFETCH(QString, rescueFile);
    QFETCH(int, lost);
    QFETCH(bool, serverProtected);
    QFETCH(QString, text);
    history::Recorder::Status status {QStringLiteral("historial.sqlite (en este equipo)"), 3, problem, lost,
                                      rescueFile};
    QCOMPARE(history::statusText(status, serverProtected), text);
}

// The rows run in one process, which is what lets them share the server and the folder held by the
// test object.
QTEST_GUILESS_MAIN(tst_HistoryStore)
#include "tst_historystore.moc"
