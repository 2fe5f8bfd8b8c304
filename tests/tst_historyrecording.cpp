// What the main window records in the history for each way a sample enters
// its table, read back from the SQLite file: the observations exactly as
// typed, the label as typed and as numbered, who, where, with what, and the
// results; and what it does not record.

#include "app/mainwindow/historylink.h"
#include "app/mainwindow/u4zintra_numbering.h"
#include "app/windows/indiceswindow.h"
#include "app/windows/spectrawindow.h"
#include "externalprogram.h"
#include "history/store.h"
#include "platform/stringgrid.h"
#include "windowfixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

// Drives the main window's own handlers and reads the result back from the SQLite file through a
// second store, so the checks see what reached the disk rather than what the window still holds.
// Before each test function init() builds a window, saves a known analyst and instrument, and
// points the window at a database of that function's own. A test then fills in the fields,
// triggers the handler and calls recorded(), which has to flush the recorder before it can trust
// the file. Refusals and warnings are read from m_messages, where the fixture collects the boxes.
class tst_HistoryRecording : public QObject, MainWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void calculateRecordsWhatWasTyped();
    void refusedSamplesAndEditedCellsRecordNothing();
    void importRecordsEachLine();
    void spectraRecordTheirSpectrumAndFile();
    void intensityRowsRecordTheirReadings();
    void aSampleInNoHistoryIsSaidInABox();

private:
    std::vector<history::CurrentRecord> recorded();
    // One folder serves every test function of the run, so the database names inside it have to
    // differ.
    QTemporaryDir m_dir;
    // The current function's database: init() sets it before the window gets it, and recorded()
    // opens the same path.
    QString m_path;
};

// The order matters: the window must exist before keepHistory() can be called on it, and the
// settings must be on disk before the window is given their path.
void tst_HistoryRecording::init()
{
    createWindow();
    QVERIFY(m_dir.isValid());
    // The running function's name goes into the file name, as in
    // historial-importRecordsEachLine.sqlite, so no test finds another's records.
    m_path = m_dir.filePath(QStringLiteral("historial-%1.sqlite").arg(QTest::currentTestFunction()));
    const QString settingsFile = m_dir.filePath(QStringLiteral("zintra.ini"));
    {
        // QSettings writes its pending values when it is destroyed, so the inner block ends before
        // the window is handed the file.
        QSettings settings(settingsFile, QSettings::IniFormat);
        history::Settings values;
        values.analyst = QStringLiteral("Ana Ruiz");
        values.instrument = QStringLiteral("Espectrofotómetro 2");
        history::saveSettings(settings, values);
    }
    history::Location location;
    location.sqlitePath = m_path;
    m_form->keepHistory(location, settingsFile);
}

void tst_HistoryRecording::cleanup()
{
    destroyWindow();
}

// Returns the records oldest first, up to 100 of them, although find() lists the newest first.
// Tests can therefore index them in the order the samples were entered.
std::vector<history::CurrentRecord> tst_HistoryRecording::recorded()
{
    // The recorder writes on its own thread; without this wait a query could run before the last
    // sample is in the file, and an empty result would prove nothing.
    m_form->history()->recorder().flush();
    history::Location location;
    location.sqlitePath = m_path;
    history::Store store(location, QStringLiteral("check"));
    std::vector<history::CurrentRecord> records = store.find({}, 100);
    std::reverse(records.begin(), records.end()); // oldest first
    return records;
}

// The four absorbances mix a decimal point, a comma and a missing leading zero on purpose: the
// texts must come back exactly so, while the numbers beside them are the parsed values.
void tst_HistoryRecording::calculateRecordsWhatWasTyped()
{
    m_numbering->RadioButton1->setChecked(true); // "Sí"
    // With numbering on, 5 is joined to the typed name: "Garnacha" is kept as labelTyped and
    // "Garnacha5" as label.
    m_form->setNumOrden(5);
    m_form->RadioButton1->setChecked(true); // "Tinto, Rosado"
    m_form->NomMuestra->setText(QStringLiteral("Garnacha"));
    m_form->Espesor->setText(QStringLiteral("1"));
    m_form->PrimLong->setText(QStringLiteral("0.35"));
    m_form->SegLong->setText(QStringLiteral("0,50"));
    m_form->TercLong->setText(QStringLiteral("0,40"));
    m_form->CuartLong->setText(QStringLiteral(".12"));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    m_form->CalcularClick();
    QVERIFY(m_messages->shown.isEmpty());

    const std::vector<history::CurrentRecord> records = recorded();
    QCOMPARE(records.size(), std::size_t(1));
    const history::Record &r = records.front().record;
    QCOMPARE(r.method, QStringLiteral("4 longitudes de onda"));
    QCOMPARE(r.wineType, QStringLiteral("Tinto, Rosado"));
    QCOMPARE(r.pathText, QStringLiteral("1"));
    QCOMPARE(r.pathMm, 1.0);
    // The cell measured 1 mm but the results refer to 2 mm, so the record has to keep the two
    // paths apart.
    QCOMPARE(r.referencePathMm, 2.0);
    QCOMPARE(r.absorbanceTexts[0], QStringLiteral("0.35"));
    QCOMPARE(r.absorbanceTexts[1], QStringLiteral("0,50"));
    QCOMPARE(r.absorbanceTexts[3], QStringLiteral(".12"));
    QVERIFY2(qAbs(r.absorbances[1] - 0.5) < 1e-12, qPrintable(QString::number(r.absorbances[1], 'g', 17)));
    QCOMPARE(r.labelTyped, QStringLiteral("Garnacha"));
    QCOMPARE(r.label, QStringLiteral("Garnacha5"));
    QCOMPARE(r.analyst, QStringLiteral("Ana Ruiz"));
    QCOMPARE(r.instrument, QStringLiteral("Espectrofotómetro 2"));
    QCOMPARE(r.workstation, QSysInfo::machineHostName());
    QCOMPARE(r.programVersion, QStringLiteral("ZINTRA 1.1"));
    QVERIFY(r.instant >= before.addMSecs(-1) && r.instant <= QDateTime::currentDateTimeUtc());
    QCOMPARE(r.utcOffsetSeconds, QDateTime::currentDateTime().offsetFromUtc());
    // A UUID without braces: 32 hexadecimal digits and 4 hyphens.
    QCOMPARE(r.uuid.size(), 36);
    // The cells as the table shows them, and the unrounded values behind.
    for (int column = 2; column <= 9; ++column)
        QCOMPARE(r.cells[std::size_t(column - 2)], m_form->Resultados1->cell(column, 1));
    // cells starts at table column 2, so cells[0] is column 2 and cells[7] is column 9; the label
    // in column 1 is checked here on its own.
    QCOMPARE(m_form->Resultados1->cell(1, 1), QStringLiteral("Garnacha5"));
    // Had the rounded 27.71 of the table been stored, the second condition would fail; had another
    // value been stored, the first would.
    QVERIFY(qAbs(r.X - 27.71) < 0.0005 && r.X != 27.71);
}

// Tries a missing absorbance and then an unreadable one, each refused with one message, before a
// valid sample shows that the same window does record. An edit of the table afterwards must
// neither add a record nor alter the one there.
void tst_HistoryRecording::refusedSamplesAndEditedCellsRecordNothing()
{
    m_form->NomMuestra->setText(QStringLiteral("Sin 520"));
    m_form->Espesor->setText(QStringLiteral("1"));
    m_form->PrimLong->setText(QStringLiteral("0,35"));
    m_form->TercLong->setText(QStringLiteral("0,40"));
    m_form->CuartLong->setText(QStringLiteral("0,12"));
    m_form->CalcularClick(); // "¿Absorbancia a 520 nm?"
    m_form->SegLong->setText(QStringLiteral("x"));
    m_form->CalcularClick(); // "'x' is not a valid floating point value."
    QCOMPARE(m_messages->shown.size(), 2);
    QVERIFY(recorded().empty());

    m_form->SegLong->setText(QStringLiteral("0,50"));
    m_form->CalcularClick();
    m_form->Resultados1->setCell(1, 1, QStringLiteral("editado"));
    // The cell is set from code, so the test also sends the signal that announces a changed table.
    emit m_form->tableChanged();
    const std::vector<history::CurrentRecord> records = recorded();
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records.front().label, QStringLiteral("Sin 520"));
}

void tst_HistoryRecording::importRecordsEachLine()
{
    m_form->ImportarTexto(QStringLiteral("Rueda;blanco;10;0,2;0,1;0,1;0\n"
                                         "# una nota\n"
                                         "Clarete;Rosado;2;0.3;0.4;0.3;0.1\n"
                                         "Mala;tinto;1;0,35;;0,40;0,12\n"));
    const std::vector<history::CurrentRecord> records = recorded();
    // Four lines give two records: the "#" line is a note, and "Mala" has nothing between its
    // first and third absorbances.
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[0].record.label, QStringLiteral("Rueda"));
    // The line says "blanco", and the record holds the name of the whole group; "Rosado" in the
    // other line becomes "Tinto, Rosado" in the same way.
    QCOMPARE(records[0].record.wineType, QStringLiteral("Blanco, Brandy"));
    QCOMPARE(records[0].record.pathText, QStringLiteral("10"));
    QCOMPARE(records[0].record.absorbanceTexts[3], QStringLiteral("0"));
    QCOMPARE(records[1].record.label, QStringLiteral("Clarete"));
    QCOMPARE(records[1].record.wineType, QStringLiteral("Tinto, Rosado"));
    QCOMPARE(records[1].record.absorbanceTexts[0], QStringLiteral("0.3"));
    // Index 3 of cells is table column 3 + 2 = 5, and the second imported sample is in row 2.
    QCOMPARE(records[1].record.cells[3], m_form->Resultados1->cell(5, 2));
}

void tst_HistoryRecording::spectraRecordTheirSpectrumAndFile()
{
    const QString path = QStringLiteral(ZINTRA_SOURCE_DIR "/docs/espectros-ejemplo.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Hashed here independently of the program, from the same bytes the window will import.
    const QString sha256
        = QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());

    m_numbering->RadioButton1->setChecked(true); // numbered like Calcular's
    // Two spectra are added, so they take 3 and 4: "Tinto joven3" and "Rosado4".
    m_form->setNumOrden(3);
    m_form->Espectros1Click();
    SpectraWindow *spectra = m_form->spectraWindow();
    QVERIFY(spectra);
    spectra->EspesorMedido->setText(QStringLiteral("1"));
    // The file dialog's answer has to be queued before the import asks for it.
    m_messages->fileAnswers.enqueue({path});
    spectra->ImportarClick();
    spectra->Tabla->selectAll();
    // The reference path applies to the selected rows, hence selectAll() first and AnadirClick()
    // last.
    spectra->setReferenceOfSelection(2);
    spectra->AnadirClick();

    const std::vector<history::CurrentRecord> records = recorded();
    QCOMPARE(records.size(), std::size_t(2));
    // A search leaves the spectra out; the record itself has them.
    history::Location location;
    location.sqlitePath = m_path;
    history::Store store(location, QStringLiteral("spectrum"));
    const history::Record r = store.get(records.front().record.uuid)->record;
    QCOMPARE(r.method, QStringLiteral("Espectro completo (OIV-MA-AS2-11)"));
    QCOMPARE(r.labelTyped, QStringLiteral("Tinto joven"));
    QCOMPARE(r.label, QStringLiteral("Tinto joven3"));
    QCOMPARE(r.spectrumFile, path);
    QCOMPARE(r.spectrumSha256, sha256);
    QCOMPARE(r.pathMm, 1.0);
    QCOMPARE(r.referencePathMm, 2.0);
    QCOMPARE(r.wineType, QStringLiteral("Tinto, Rosado"));
    // Every point of the file, 380 to 780 nm every 10 nm.
    QCOMPARE(r.wavelengths.size(), std::size_t(41));
    // (780 - 380) / 10 + 1 = 41 points, both ends included.
    QCOMPARE(r.wavelengths.front(), 380.0);
    QCOMPARE(r.spectrumValues.size(), std::size_t(41));
    QCOMPARE(r.cells[3], QStringLiteral("52.0")); // the README's example
    QCOMPARE(records[1].record.label, QStringLiteral("Rosado4"));
}

// This method shares the record's four observation slots: 0 to 2 hold the readings at 420, 520 and
// 620 nm, and slot 3 holds the dilution as text.
void tst_HistoryRecording::intensityRowsRecordTheirReadings()
{
    m_form->Indices1Click();
    IndicesWindow *window = m_form->indicesWindow();
    QVERIFY(window);
    window->Nombre->setText(QStringLiteral("Tempranillo"));
    window->Espesor->setText(QStringLiteral("2"));
    window->Dilucion->setText(QStringLiteral("1"));
    window->A420->setText(QStringLiteral("0,45"));
    window->A520->setText(QStringLiteral("0.6"));
    window->A620->setText(QStringLiteral("0,15"));
    window->CalcularClick();
    QCOMPARE(window->rows().size(), std::size_t(1));

    const std::vector<history::CurrentRecord> records = recorded();
    QCOMPARE(records.size(), std::size_t(1));
    const history::Record &r = records.front().record;
    QCOMPARE(r.method, QStringLiteral("OIV-MA-AS2-07B"));
    QCOMPARE(r.label, QStringLiteral("Tempranillo"));
    QCOMPARE(r.pathText, QStringLiteral("2"));
    QCOMPARE(r.absorbanceTexts[0], QStringLiteral("0,45"));
    QCOMPARE(r.absorbanceTexts[1], QStringLiteral("0.6"));
    QCOMPARE(r.absorbanceTexts[3], QStringLiteral("1")); // the dilution
    QCOMPARE(r.absorbances[2], 0.15);
    // No CIELAB result: it stays out of a wine's colour series.
    QVERIFY(std::isnan(r.L));
}

// Neither the history nor a rescue file can be written (the history's
// folder is a file, and so is the data folder's parent): a box says how
// many samples are in no history; the sample stays in the table.
void tst_HistoryRecording::aSampleInNoHistoryIsSaidInABox()
{
    // With an ordinary file called "carpeta" in the way, no folder or file can be created beneath
    // that path.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("carpeta")), "un archivo donde iba una carpeta\n"));
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("carpeta/datos")).toLocal8Bit());
    history::Location location;
    location.sqlitePath = m_dir.filePath(QStringLiteral("carpeta/historial.sqlite"));
    // Called again after init(), so the window leaves the working history for the one that cannot
    // be opened.
    m_form->keepHistory(location, m_dir.filePath(QStringLiteral("zintra.ini")));
    m_form->NomMuestra->setText(QStringLiteral("Garnacha"));
    m_form->Espesor->setText(QStringLiteral("1"));
    m_form->PrimLong->setText(QStringLiteral("0,35"));
    m_form->SegLong->setText(QStringLiteral("0,50"));
    m_form->TercLong->setText(QStringLiteral("0,40"));
    m_form->CuartLong->setText(QStringLiteral("0,12"));
    m_form->CalcularClick();
    m_form->history()->recorder().flush();
    // After the flush the recorder has already given up on the sample; running the event loop lets
    // what it told the window arrive as a box before the checks.
    QCoreApplication::processEvents();
    // Put back before the first check, because a failed check leaves the function at once and
    // later tests would inherit the unusable folder.
    qputenv("XDG_DATA_HOME", dataHome);
    QCOMPARE(m_form->history()->status().lost, 1);
    const QStringList errors = m_messages->errors();
    QVERIFY2(!errors.filter(QStringLiteral("Historial de muestras: 1 muestra no está en ningún historial: "))
                  .isEmpty(),
             qPrintable(errors.join(QLatin1Char('\n'))));
    QVERIFY2(errors.join(QString()).contains(
                 QStringLiteral("Siguen en la tabla de resultados y en su copia de recuperación")),
             qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(m_form->Resultados1->cell(1, 1), QStringLiteral("Garnacha"));
}

// The windows are widgets, so this main creates a full application object rather than a console
// one.
QTEST_MAIN(tst_HistoryRecording)
#include "tst_historyrecording.moc"
