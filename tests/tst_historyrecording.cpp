// What the main window records in the history for each way a sample enters
// its table, read back from the SQLite file: the observations exactly as
// typed, the label as typed and as numbered, who, where, with what, and the
// results; and what it does not record.

#include "app/historylink.h"
#include "app/u4zintra.h"
#include "history/store.h"
#include "platform/stringgrid.h"
#include "windowfixture.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

class tst_HistoryRecording : public QObject, MainWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void calculateRecordsWhatWasTyped();
    void refusedSamplesAndEditedCellsRecordNothing();
    void importRecordsEachLine();

private:
    std::vector<history::CurrentRecord> recorded();
    QTemporaryDir m_dir;
    QString m_path;
};

void tst_HistoryRecording::init()
{
    createWindow();
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("historial-%1.sqlite").arg(QTest::currentTestFunction()));
    const QString settingsFile = m_dir.filePath(QStringLiteral("zintra.ini"));
    {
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

std::vector<history::CurrentRecord> tst_HistoryRecording::recorded()
{
    m_form->history()->recorder().flush();
    history::Location location;
    location.sqlitePath = m_path;
    history::Store store(location, QStringLiteral("check"));
    std::vector<history::CurrentRecord> records = store.find({}, 100);
    std::reverse(records.begin(), records.end()); // oldest first
    return records;
}

void tst_HistoryRecording::calculateRecordsWhatWasTyped()
{
    m_numbering->RadioButton1->setChecked(true); // "Sí"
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
    QCOMPARE(r.uuid.size(), 36);
    // The cells as the table shows them, and the unrounded values behind.
    for (int column = 2; column <= 9; ++column)
        QCOMPARE(r.cells[std::size_t(column - 2)], m_form->Resultados1->cell(column, 1));
    QCOMPARE(m_form->Resultados1->cell(1, 1), QStringLiteral("Garnacha5"));
    QVERIFY(qAbs(r.X - 27.71) < 0.0005 && r.X != 27.71);
}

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
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[0].record.label, QStringLiteral("Rueda"));
    QCOMPARE(records[0].record.wineType, QStringLiteral("Blanco, Brandy"));
    QCOMPARE(records[0].record.pathText, QStringLiteral("10"));
    QCOMPARE(records[0].record.absorbanceTexts[3], QStringLiteral("0"));
    QCOMPARE(records[1].record.label, QStringLiteral("Clarete"));
    QCOMPARE(records[1].record.wineType, QStringLiteral("Tinto, Rosado"));
    QCOMPARE(records[1].record.absorbanceTexts[0], QStringLiteral("0.3"));
    QCOMPARE(records[1].record.cells[3], m_form->Resultados1->cell(5, 2));
}

QTEST_MAIN(tst_HistoryRecording)
#include "tst_historyrecording.moc"
