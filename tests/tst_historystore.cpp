// The measurement history on a real SQLite file: every field kept as it was
// given, the schema created and upgraded, a newer or broken file refused and
// left alone, corrections and voids with their trail, blend trials with
// their wines and the link to their measured blend, searches, and the
// recorder thread that never loses a sample.

#include "history/recorder.h"
#include "history/schema.h"
#include "history/store.h"
#include "platform/error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

history::Location sqliteAt(const QString &path)
{
    history::Location location;
    location.sqlitePath = path;
    return location;
}

// A four-wavelength record as the main window makes it, every field set.
history::Record sampleRecord(const QString &label, qint64 ms = 1'765'000'000'000)
{
    history::Record r;
    history::stampNew(r);
    r.instant = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    r.utcOffsetSeconds = 3600;
    r.analyst = QStringLiteral("María");
    r.workstation = QStringLiteral("lab-1");
    r.instrument = QStringLiteral("Cary 60 nº 2");
    r.programVersion = QStringLiteral("ZINTRA 1.1");
    r.method = history::kMethodFourWavelengths;
    r.wineType = QStringLiteral("Tinto, Rosado");
    r.pathText = QStringLiteral("1");
    r.pathMm = 1;
    r.referencePathMm = 2;
    r.absorbanceTexts
        = {QStringLiteral("0,35"), QStringLiteral("0.50"), QStringLiteral("0,40"), QStringLiteral("0,12")};
    r.absorbances = {0.35, 0.5, 0.4, 0.12};
    r.labelTyped = label;
    r.label = label + QStringLiteral("7");
    r.X = 27.709999999999997;
    r.Y = 19.724;
    r.Z = 20.878;
    r.L = 51.5;
    r.C = 40.75;
    r.h = 0.78;
    r.a = 40.75;
    r.b = 0.56;
    r.cells = {QStringLiteral("27.710"), QStringLiteral("19.724"), QStringLiteral("20.878"),
               QStringLiteral("51.5"),   QStringLiteral("40.75"),  QStringLiteral("0.78"),
               QStringLiteral("40.75"),  QStringLiteral("0.56")};
    return r;
}

// A blend trial of `wine` (a record) and a wine that has none, with its
// mixed spectrum and a colour.
history::Record trialOf(const history::Record &wine, const QString &label)
{
    colour::Coordenadas predicted;
    predicted.L = 48.25;
    predicted.a = 43.5;
    predicted.b = 3.125;
    history::Record trial = history::blendTrialRecord(
        label,
        {{wine.uuid, wine.label, 1.0 / 3}, {QString(), QStringLiteral("O'Brien; 100% «prensa»"), 2.0 / 3}}, 2,
        {380, 385, 780}, {0.75, 0.5, 0.0625}, {0.5, 0.625, 0.5, 0.25}, predicted);
    history::stampNew(trial);
    return trial;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList labelsOf(const std::vector<history::CurrentRecord> &records)
{
    QStringList labels;
    for (const auto &record : records)
        labels << record.label;
    return labels;
}

} // namespace

class tst_HistoryStore : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldReadsBackAsWritten();
    void aSpectrumKeepsItsPoints();
    void aRecordSentTwiceIsStoredOnce();
    void hostileTextsAreStoredAsGiven_data();
    void hostileTextsAreStoredAsGiven();
    void migratesFromEmptyAndFromVersionOne();
    void refusesWithoutTouching_data();
    void refusesWithoutTouching();
    void correctionsAndVoidsKeepTheirTrail();
    void aChangeNeedsAReasonAndAChange();
    void aBlendTrialKeepsItsWines();
    void aTrialIsLinkedToItsMeasuredBlend();
    void linkRefusals_data();
    void linkRefusals();
    void searchFilters_data();
    void searchFilters();
    void pagesFollowOneAnother();
    void recorderWritesOffTheCallersThread();
    void recorderKeepsSamplesOfABrokenFileAndRescuesThem();
};

void tst_HistoryStore::everyFieldReadsBackAsWritten()
{
    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    const history::Record written = sampleRecord(QStringLiteral("Garnacha"));
    store.insert({written});

    const std::optional<history::CurrentRecord> read = store.get(written.uuid);
    QVERIFY(read);
    const history::Record &r = read->record;
    QCOMPARE(r.uuid, written.uuid);
    QCOMPARE(r.instant, written.instant);
    QCOMPARE(r.utcOffsetSeconds, 3600);
    QCOMPARE(r.analyst, QStringLiteral("María"));
    QCOMPARE(r.workstation, QStringLiteral("lab-1"));
    QCOMPARE(r.instrument, QStringLiteral("Cary 60 nº 2"));
    QCOMPARE(r.programVersion, QStringLiteral("ZINTRA 1.1"));
    QCOMPARE(r.method, QStringLiteral("4 longitudes de onda"));
    QCOMPARE(r.wineType, QStringLiteral("Tinto, Rosado"));
    QCOMPARE(r.pathText, QStringLiteral("1"));
    QCOMPARE(r.pathMm, 1.0);
    QCOMPARE(r.referencePathMm, 2.0);
    QCOMPARE(r.absorbanceTexts[0], QStringLiteral("0,35"));
    QCOMPARE(r.absorbanceTexts[1], QStringLiteral("0.50"));
    QCOMPARE(r.absorbances[3], 0.12);
    QCOMPARE(r.labelTyped, QStringLiteral("Garnacha"));
    QCOMPARE(r.label, QStringLiteral("Garnacha7"));
    // Unrounded, to the last bit.
    QCOMPARE(r.X, 27.709999999999997);
    QCOMPARE(r.b, 0.56);
    QCOMPARE(r.cells[5], QStringLiteral("0.78"));
    QVERIFY(r.spectrumFile.isEmpty());
    QVERIFY(r.wavelengths.empty());
    // Its current state starts as measured.
    QCOMPARE(read->label, QStringLiteral("Garnacha7"));
    QCOMPARE(read->analyst, QStringLiteral("María"));
    QVERIFY(!read->voided);
    QVERIFY(read->sent);
}

void tst_HistoryStore::aSpectrumKeepsItsPoints()
{
    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    history::Record written = sampleRecord(QStringLiteral("Tinto joven"));
    written.method = history::kMethodFullSpectrum;
    written.spectrumFile = QStringLiteral("/datos/espectros;día 1.csv");
    written.spectrumSha256
        = QStringLiteral("6d46487d50dceaa43158f840c856b01a270efdf663f9846108fba6737d77c4f5");
    written.wavelengths = {380, 385.5, 0.1 + 0.2};
    written.spectrumValues = {1.0 / 3.0, INFINITY, 0};
    written.spectrumReader = QStringLiteral("GRAMS SPC");
    store.insert({written});
    const history::Record r = store.get(written.uuid)->record;
    QCOMPARE(r.spectrumFile, written.spectrumFile);
    QCOMPARE(r.spectrumSha256, written.spectrumSha256);
    QCOMPARE(r.spectrumReader, written.spectrumReader);
    QCOMPARE(r.wavelengths, written.wavelengths);
    QCOMPARE(r.spectrumValues.size(), std::size_t(3));
    QCOMPARE(r.spectrumValues[0], 1.0 / 3.0);
    QVERIFY(std::isinf(r.spectrumValues[1])); // an opaque point (T = 0)
    QCOMPARE(r.spectrumValues[2], 0.0);
}

void tst_HistoryStore::aRecordSentTwiceIsStoredOnce()
{
    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    const history::Record r = sampleRecord(QStringLiteral("A"));
    store.insert({r});
    store.insert({r, sampleRecord(QStringLiteral("B"))});
    QCOMPARE(store.count({}), 2);
}

void tst_HistoryStore::hostileTextsAreStoredAsGiven_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("quotes and a statement") << QStringLiteral("O'Brien\"; DROP TABLE records; --");
    QTest::newRow("percent and underscore") << QStringLiteral("100%_tinto");
    QTest::newRow("NUL in the middle") << QString::fromUtf16(u"antes\u0000después", 14);
    QTest::newRow("backslashes") << QStringLiteral("C:\\vinos\\0\\\\");
    QTest::newRow("10,000 characters") << QString(10000, QChar(u'ñ'));
    QTest::newRow("line ends and tabs") << QStringLiteral("a\tb\r\nc");
}

void tst_HistoryStore::hostileTextsAreStoredAsGiven()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    history::Record r = sampleRecord(text);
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
    QCOMPARE(labelsOf(store.find(filter, 10)), QStringList {text});
    store.change(r.uuid, history::Field::WineNote, text, text, text);
    QCOMPARE(store.trail(r.uuid).front().reason, text);
    // Their links read back as they were computed when written.
    QVERIFY(store.verifyChain().intact());
}

void tst_HistoryStore::migratesFromEmptyAndFromVersionOne()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v1.sqlite"));
    const history::Record old = sampleRecord(QStringLiteral("de la versión 1"));
    {
        // A database as the first version of the schema left it, with a record.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        history::migrate(db, 1);
        QCOMPARE(history::readSchemaVersion(db), 1);
        QVERIFY(!db.tables().contains(QStringLiteral("outbox")));
        QSqlQuery insert(db);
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
        QVERIFY(insert.exec(
            QStringLiteral("INSERT INTO record_state SELECT id, label, analyst, '', 0, '' FROM records")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    history::Store upgraded(sqliteAt(path), QStringLiteral("t"));
    QCOMPARE(upgraded.schemaVersion(), history::kSchemaVersion);
    const std::optional<history::CurrentRecord> kept = upgraded.get(old.uuid);
    QVERIFY(kept);
    QCOMPARE(kept->label, QStringLiteral("de la versión 1"));
    QCOMPARE(upgraded.pendingCount(), 0);
    // Blend trials and their links work on the upgraded file, on a record
    // whose state row predates them.
    const history::Record trial = trialOf(old, QStringLiteral("Ensayo"));
    upgraded.insert({trial});
    upgraded.linkMeasuredBlend(trial.uuid, old.uuid, QStringLiteral("Luis"));
    QCOMPARE(upgraded.get(trial.uuid)->measuredBlend, old.uuid);
    QCOMPARE(upgraded.get(old.uuid)->measuredBlend, QString());
    // The old record was chained when upgraded; the new rows follow it.
    const history::ChainReport chain = upgraded.verifyChain();
    QVERIFY(chain.intact());
    QCOMPARE(chain.records, qint64(2));

    history::Store fresh(sqliteAt(dir.filePath(QStringLiteral("nueva/carpeta/h.sqlite"))),
                         QStringLiteral("u"));
    QCOMPARE(fresh.schemaVersion(), 5);
    QCOMPARE(fresh.count({}), 0);
}

void tst_HistoryStore::refusesWithoutTouching_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    QTest::newRow("a text file") << QByteArray("Garnacha;tinto;1;0,35;0,50;0,40;0,12\n")
                                 << QStringLiteral("file is not a database");
    QByteArray header("SQLite format 3");
    header.append('\0');
    QTest::newRow("a cut SQLite header")
        << header + QByteArray(84, '\xff') << QStringLiteral("No se puede abrir");
    QTest::newRow("from a newer program")
        << QByteArray()
        << QStringLiteral("El historial es de una versión más nueva del programa (esquema 99; esta versión "
                          "conoce hasta el 5): no "
                          "se modifica");
}

void tst_HistoryStore::refusesWithoutTouching()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    if (contents.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO schema_version VALUES (99)")));
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE records (futuro TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    const QByteArray before = fileBytes(path);
    try {
        history::Store store(sqliteAt(path), QStringLiteral("t"));
        QFAIL("opened");
    } catch (const platform::Error &error) {
        QVERIFY2(QString::fromStdString(error.text()).contains(message), error.what());
    }
    QCOMPARE(fileBytes(path), before);
}

void tst_HistoryStore::correctionsAndVoidsKeepTheirTrail()
{
    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    const history::Record r = sampleRecord(QStringLiteral("Garnacha"));
    store.insert({r});
    store.change(r.uuid, history::Field::Label, QStringLiteral("Garnacha lote 12"),
                 QStringLiteral("lote mal escrito"), QStringLiteral("Luis"));
    store.change(r.uuid, history::Field::Analyst, QStringLiteral("Pedro"), QStringLiteral("midió Pedro"),
                 QStringLiteral("Luis"));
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
    QCOMPARE(store.count(filter), 0);
    filter.includeVoided = true;
    QCOMPARE(store.count(filter), 1);

    store.change(r.uuid, history::Field::Voided, QStringLiteral("0"), QStringLiteral("era otra cubeta"),
                 QStringLiteral("Luis"));
    QVERIFY(!store.get(r.uuid)->voided);
    QCOMPARE(store.trail(r.uuid).size(), std::size_t(4));
}

void tst_HistoryStore::aChangeNeedsAReasonAndAChange()
{
    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    const history::Record r = sampleRecord(QStringLiteral("A"));
    store.insert({r});
    const auto refused = [&](const QString &uuid, const QString &value, const QString &reason) {
        try {
            store.change(uuid, history::Field::Label, value, reason, QStringLiteral("Luis"));
        } catch (const platform::Error &error) {
            return QString::fromStdString(error.text());
        }
        return QString();
    };
    QCOMPARE(refused(r.uuid, QStringLiteral("B"), QStringLiteral("  ")),
             QStringLiteral("Falta el motivo del cambio"));
    QCOMPARE(refused(r.uuid, QStringLiteral("A7"), QStringLiteral("nada")),
             QStringLiteral("El valor nuevo es igual al actual: no hay nada que cambiar"));
    QCOMPARE(refused(QStringLiteral("no-existe"), QStringLiteral("B"), QStringLiteral("x")),
             QStringLiteral("El registro ya no está en el historial"));
    QVERIFY(store.trail(r.uuid).empty());
}

void tst_HistoryStore::aBlendTrialKeepsItsWines()
{
    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    const history::Record wine = sampleRecord(QStringLiteral("Garnacha"));
    const history::Record trial = trialOf(wine, QStringLiteral("Ensayo 1"));
    store.insert({wine, trial});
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
    QCOMPARE(read.blendParts[1].wineUuid, QString());
    QCOMPARE(read.blendParts[1].wineName, QStringLiteral("O'Brien; 100% «prensa»"));
    QCOMPARE(read.blendParts[1].fraction, 2.0 / 3);
    QCOMPARE(read.spectrumValues, (std::vector<double> {0.75, 0.5, 0.0625}));
    QCOMPARE(read.L, 48.25);
    QCOMPARE(read.cells[3], QStringLiteral("48.3"));
    // The spectrum's blend keeps no four absorbances of its own.
    QVERIFY(std::isnan(read.absorbances[0]));
    // A measured record has no wines.
    QVERIFY(store.get(wine.uuid)->record.blendParts.empty());
    QCOMPARE(store.count({}), 2);
    // A trial named as the wine is predicted, not measured: no run of the
    // wine's series or control chart.
    const history::Record namesake = trialOf(wine, wine.label);
    store.insert({namesake});
    QCOMPARE(store.colourRuns(wine.label).size(), std::size_t(1));
    QCOMPARE(store.colourRuns(wine.label).front().uuid, wine.uuid);
}

void tst_HistoryStore::aTrialIsLinkedToItsMeasuredBlend()
{
    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    const history::Record wine = sampleRecord(QStringLiteral("Garnacha"));
    const history::Record trial = trialOf(wine, QStringLiteral("Ensayo 1"));
    const history::Record measured = sampleRecord(QStringLiteral("Mezcla real"));
    const history::Record remeasured = sampleRecord(QStringLiteral("Mezcla real, otra cubeta"));
    store.insert({wine, trial, measured, remeasured});

    store.linkMeasuredBlend(trial.uuid, measured.uuid, QStringLiteral("Luis"));
    store.linkMeasuredBlend(trial.uuid, measured.uuid, QStringLiteral("Luis")); // again: nothing new
    QCOMPARE(store.get(trial.uuid)->measuredBlend, measured.uuid);
    std::vector<history::AuditEntry> trail = store.trail(trial.uuid);
    QCOMPARE(trail.size(), std::size_t(1));
    QCOMPARE(history::fieldName(trail[0].field), QStringLiteral("Mezcla medida"));
    QCOMPARE(trail[0].oldValue, QString());
    QCOMPARE(trail[0].newValue, measured.uuid);
    QCOMPARE(trail[0].who, QStringLiteral("Luis"));
    QCOMPARE(trail[0].reason, QStringLiteral("Mezcla real medida: «Mezcla real7»"));
    QCOMPARE(labelsOf(store.trialsMeasuredAs(measured.uuid)), QStringList {QStringLiteral("Ensayo 1")});

    // Linked to another measurement: the trail keeps both.
    store.linkMeasuredBlend(trial.uuid, remeasured.uuid, QStringLiteral("Ana"));
    trail = store.trail(trial.uuid);
    QCOMPARE(trail.size(), std::size_t(2));
    QCOMPARE(trail[1].oldValue, measured.uuid);
    QCOMPARE(trail[1].newValue, remeasured.uuid);
    QVERIFY(store.trialsMeasuredAs(measured.uuid).empty());
    QCOMPARE(store.trialsMeasuredAs(remeasured.uuid).size(), std::size_t(1));
    // The trial stays as predicted, the measurement as measured.
    const history::CurrentRecord now = *store.get(trial.uuid);
    QCOMPARE(now.record.L, 48.25);
    QCOMPARE(now.record.blendParts.size(), std::size_t(2));
    QCOMPARE(now.label, QStringLiteral("Ensayo 1"));
    QVERIFY(!now.voided);
    QVERIFY(store.trail(remeasured.uuid).empty());
}

void tst_HistoryStore::linkRefusals_data()
{
    QTest::addColumn<int>("trial");
    QTest::addColumn<int>("measured");
    QTest::addColumn<QString>("message");
    // 0: the trial, 1: a measurement, 2: a record the history does not have.
    QTest::newRow("unknown trial") << 2 << 1 << QStringLiteral("El ensayo no está en el historial");
    QTest::newRow("a measurement as the trial")
        << 1 << 1 << QStringLiteral("«Tempranillo7» no es un ensayo de mezcla");
    QTest::newRow("unknown measurement") << 0 << 2 << QStringLiteral("La medición no está en el historial");
    QTest::newRow("a trial as the measurement")
        << 0 << 0 << QStringLiteral("«Ensayo 1» es un ensayo, no una medición");
}

void tst_HistoryStore::linkRefusals()
{
    QFETCH(int, trial);
    QFETCH(int, measured);
    QFETCH(QString, message);
    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    const history::Record wine = sampleRecord(QStringLiteral("Tempranillo"));
    const history::Record trialRecord = trialOf(wine, QStringLiteral("Ensayo 1"));
    store.insert({wine, trialRecord});
    const QString uuids[] = {trialRecord.uuid, wine.uuid, sampleRecord(QStringLiteral("fuera")).uuid};
    try {
        store.linkMeasuredBlend(uuids[trial], uuids[measured], QStringLiteral("Luis"));
        QFAIL("linked");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()), message);
    }
    QVERIFY(store.trail(trialRecord.uuid).empty());
    QVERIFY(store.trail(wine.uuid).empty());
}

void tst_HistoryStore::searchFilters_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("found"); // newest first

    QTest::newRow("everything, newest first") << QString() << QString() << QString() << QString()
                                              << QStringList {"Rueda3", "rosado GARNACHA2", "Garnacha1"};
    QTest::newRow("label in any letter case") << QStringLiteral("garnacha") << QString() << QString()
                                              << QString() << QStringList {"rosado GARNACHA2", "Garnacha1"};
    QTest::newRow("from a day on, inclusive")
        << QString() << QStringLiteral("2026-01-02T00:00:00Z") << QString() << QString()
        << QStringList {"Rueda3", "rosado GARNACHA2"};
    QTest::newRow("up to an instant, inclusive")
        << QString() << QString() << QStringLiteral("2026-01-02T00:00:00Z") << QString()
        << QStringList {"rosado GARNACHA2", "Garnacha1"};
    QTest::newRow("by method") << QString() << QString() << QString()
                               << QStringLiteral("Espectro completo (OIV-MA-AS2-11)")
                               << QStringList {"Rueda3"};
    QTest::newRow("nothing matches") << QStringLiteral("tempranillo") << QString() << QString() << QString()
                                     << QStringList {};
}

void tst_HistoryStore::searchFilters()
{
    QFETCH(QString, label);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, method);
    QFETCH(QStringList, found);

    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    const QDateTime day1 = QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00Z"), Qt::ISODate);
    history::Record a = sampleRecord(QStringLiteral("Garnacha"), day1.toMSecsSinceEpoch());
    a.label = QStringLiteral("Garnacha1");
    history::Record b = sampleRecord(QStringLiteral("x"), day1.addDays(1).toMSecsSinceEpoch());
    b.label = QStringLiteral("rosado GARNACHA2");
    history::Record c = sampleRecord(QStringLiteral("x"), day1.addDays(2).toMSecsSinceEpoch());
    c.label = QStringLiteral("Rueda3");
    c.method = history::kMethodFullSpectrum;
    history::Record voided
        = sampleRecord(QStringLiteral("Garnacha anulada"), day1.addDays(1).toMSecsSinceEpoch());
    store.insert({c, a, voided, b});
    store.change(voided.uuid, history::Field::Voided, QStringLiteral("1"), QStringLiteral("repetida"),
                 QStringLiteral("Luis"));

    history::Filter filter;
    filter.labelText = label;
    filter.from = QDateTime::fromString(from, Qt::ISODate);
    filter.to = QDateTime::fromString(to, Qt::ISODate);
    filter.method = method;
    QCOMPARE(labelsOf(store.find(filter, 100)), found);
    QCOMPARE(store.count(filter), int(found.size()));
}

void tst_HistoryStore::pagesFollowOneAnother()
{
    QTemporaryDir dir;
    history::Store store(sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))), QStringLiteral("t"));
    std::vector<history::Record> records;
    // Several records share an instant: the pages must neither skip nor
    // repeat them.
    for (int i = 0; i < 25; ++i) {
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
        cursor = history::Store::cursorAfter(page.back());
    }
    QStringList expected;
    for (int i = 24; i >= 0; --i)
        expected << QString::number(i);
    QCOMPARE(seen, expected);
}

void tst_HistoryStore::recorderWritesOffTheCallersThread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    {
        history::Recorder recorder(sqliteAt(path), std::nullopt);
        for (int i = 0; i < 100; ++i)
            recorder.record(sampleRecord(QString::number(i)));
        recorder.flush();
        QCOMPARE(recorder.status().waiting, 0);
        QVERIFY(recorder.status().problem.isEmpty());
    }
    history::Store store(sqliteAt(path), QStringLiteral("t"));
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
        for (int i = 0; i < 3; ++i) {
            recorder.record(sampleRecord(QString::number(i)));
            recorder.flush();
        }
        QCOMPARE(recorder.status().waiting, 3);
        QVERIFY(!recorder.status().problem.isEmpty());
    }
    // Told once, not once per sample.
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().startsWith(QStringLiteral("No se puede abrir el historial")),
             qPrintable(reports.first()));
    QCOMPARE(fileBytes(path), before);
    const QStringList rescued = QDir(dir.path()).entryList({QStringLiteral("historial-rescate-*.sqlite")});
    QCOMPARE(rescued.size(), 1);
    history::Store store(sqliteAt(dir.filePath(rescued.first())), QStringLiteral("t"));
    QCOMPARE(store.count({}), 3);
}

QTEST_GUILESS_MAIN(tst_HistoryStore)
#include "tst_historystore.moc"
