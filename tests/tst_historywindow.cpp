// The "Historial de muestras" window on a real SQLite history filled through
// history::Store: the search's filters, the table paging through a long
// history, a correction, a void and a restore through their dialogs with
// their trail, hostile labels shown as stored, records sent to the results
// table, the export, a history that cannot be opened, the settings
// dialog, which keeps no password, and a blend trial beside its measured
// blend.

#include "app/windows/historysettingsdialog.h"
#include "app/windows/historywindow.h"
#include "colour/formatocelda.h"
#include "exchange/textfile.h"
#include "externalprogram.h"
#include "fakemessages.h"
#include "fakeresultstable.h"
#include "history/rescue.h"
#include "history/store.h"
#include "platform/clock.h"
#include "platform/stringgrid.h"
#include "postgresserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

using app::HistoryModel;
using app::HistoryWindow;

namespace {

// An instant on the whole hour, at noon unless another hour is given. The UTC spec matters: the
// details are expected to read 12:00:00 with the offset UTC+00:00, whatever the zone of the
// machine running the tests.
QDateTime utc(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

// Fills a complete record with fixed measurements, so that tests differ just in label, instant,
// method and wine type. The default method is the four wavelengths one; for the full spectrum the
// typed absorbances are taken out again and a spectrum is put in their place.
history::Record makeRecord(const QString &label, const QDateTime &instant,
                           const QString &method = history::kMethodFourWavelengths,
                           const QString &wineType = QStringLiteral("Tinto, Rosado"))
{
    history::Record r;
    // The uuid is made here, before the insertion, so that a test can keep its copy of the record
    // and later use that uuid to change it, link it or look for it in the details.
    r.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.instant = instant;
    r.analyst = QStringLiteral("ana");
    r.workstation = QStringLiteral("lab-1");
    r.instrument = QStringLiteral("Cary 60");
    r.programVersion = QStringLiteral("2.1.0");
    r.method = method;
    r.wineType = wineType;
    r.pathText = QStringLiteral("2");
    r.pathMm = 2;
    r.referencePathMm = 2;
    // The texts keep what was typed, with a decimal comma in one and a point in the others; the
    // numbers below are the same values parsed.
    r.absorbanceTexts
        = {QStringLiteral("0,512"), QStringLiteral("0.745"), QStringLiteral("0.5"), QStringLiteral("0.2")};
    r.absorbances = {0.512, 0.745, 0.5, 0.2};
    // Typed and current label start equal. A correction moves just the current one, which is how
    // the tests tell "Etiqueta" from "Etiqueta escrita".
    r.labelTyped = r.label = label;
    // Four decimals on purpose: the details must show L as 51,4532 while the table's column shows
    // 51,45, so a value rounded too early would be noticed.
    r.X = 27.7105;
    r.Y = 19.6712;
    r.Z = 8.4125;
    r.L = 51.4532;
    r.C = 45.1199;
    r.h = 17.6421;
    r.a = 43.0016;
    r.b = 13.6718;
    // The same eight values as rounded texts, in the order X, Y, Z, L, C, h, a, b: three decimals
    // for the first three and two for the rest, so 27.7105 becomes 27.711.
    r.cells = {QStringLiteral("27.711"), QStringLiteral("19.671"), QStringLiteral("8.413"),
               QStringLiteral("51.45"),  QStringLiteral("45.12"),  QStringLiteral("17.64"),
               QStringLiteral("43.00"),  QStringLiteral("13.67")};
    // A spectrum record has no typed path and no four absorbances; the numbers hold kNoValue
    // rather than zero, since zero is a possible absorbance. The colour coordinates and the path
    // in mm stay as set above.
    if (method == history::kMethodFullSpectrum) {
        r.pathText.clear();
        r.absorbanceTexts = {};
        r.absorbances = {history::kNoValue, history::kNoValue, history::kNoValue, history::kNoValue};
        r.spectrumFile = QStringLiteral("blanco.csv");
        r.spectrumSha256 = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
        // 380 to 780 in steps of 5 gives 81 points, falling in a straight line from 1.0 at 380 to
        // 0.2 at 780. Both vectors grow together, so that equal positions belong to each other.
        for (int w = 380; w <= 780; w += 5) {
            r.wavelengths.push_back(w);
            r.spectrumValues.push_back(1.0 - (w - 380) / 500.0);
        }
    }
    return r;
}

} // namespace

class tst_HistoryWindow : public QObject
{
    Q_OBJECT

private slots:
    void withTheServerDownTheLocalRecordsShow();
    void incorporarMergesARescueFileOnce();
    // The windows' places stay out of the user's settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();
    void filters_data();
    void filters();
    void pagesThroughALongHistory();
    void correctionVoidAndRestore();
    void cancelledOrUnreasonedChangesChangeNothing();
    void hostileLabels_data();
    void hostileLabels();
    void spectrumOfTheSelectedRecord();
    void blendTrialAndItsMeasuredBlend();
    void sendToTable();
    void exportSelectedOrAllFound();
    void verifyIntegrityShowsTheReport();
    void everyExportFormatEndsWithTheSeal_data();
    void everyExportFormatEndsWithTheSeal();
    void historyThatCannotBeOpened();
    void keyboard();
    void settingsKeepNoPassword();
    void longTextsNeverWidenTheWindow();
    void commandsActOnTheHighlightedRecordAndSayWhatTheyDid();
    void aServerThatStopsShowsTheLocalRecordsAtTheFirstSearch();
    void incorporarTakesAFileTheUserChooses();
    void incorporarOnAnEmptyServerClearsItsNotice();

private:
    void open();
    QStringList shownLabels() const;
    QString detail(const QString &name) const;
    QStringList trailRow(int row) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    history::Location m_location;
    std::optional<history::Location> m_shown; // where the window reads, when not m_location
    std::unique_ptr<history::Store> m_store;
    HistoryWindow *m_window = nullptr;
    history::Settings m_settings;
    QList<std::pair<history::Settings, QString>> m_applied;
    history::Recorder::Status m_recorderStatus;
    std::unique_ptr<FakeMessages> m_messages;
    std::unique_ptr<FakeResultsTable> m_table;
};

void tst_HistoryWindow::init()
{
    m_messages = std::make_unique<FakeMessages>();
    m_table = std::make_unique<FakeResultsTable>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_location = history::Location();
    m_shown.reset();
    m_location.sqlitePath = m_dir->filePath(QStringLiteral("historial.sqlite"));
    m_store = std::make_unique<history::Store>(m_location, QStringLiteral("test-filler"));
    m_settings = history::Settings();
    m_settings.analyst = QStringLiteral("Calidad");
    m_applied.clear();
    m_recorderStatus = {QStringLiteral("historial.sqlite (en este equipo)"), 3, {}};
}

// The order counts. The window goes first because it holds references to the two fakes and
// callbacks into this object; the store goes before the folder, because some systems refuse to
// delete a file that is still open. A test that never reached open() deletes a null pointer, which
// does nothing.
void tst_HistoryWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_store.reset();
    m_dir.reset();
    m_table.reset();
    m_messages.reset();
}

void tst_HistoryWindow::open()
{
    HistoryWindow::Source source;
    source.location = [this] { return m_shown.value_or(m_location); };
    source.status = [this] { return m_recorderStatus; };
    source.settings = [this] { return m_settings; };
    source.applySettings = [this](const history::Settings &settings, const QString &password) {
        m_applied.append({settings, password});
    };
    source.local = [this] { return m_location; };
    m_window = new HistoryWindow(*m_table, *m_messages, source, nullptr);
    m_window->search();
}

// Reads the labels as displayed, from the rows the model has loaded so far. In a history longer
// than one page that is not everything found.
QStringList tst_HistoryWindow::shownLabels() const
{
    QStringList labels;
    for (int row = 0; row < m_window->model()->rowCount(); ++row)
        labels << m_window->model()->index(row, HistoryModel::Label).data().toString();
    return labels;
}

// Looks the name up in the first column and returns the text beside it. A missing name gives "<no
// name>" instead of a failure, so a test can also assert that a row is absent, as the blend test
// does with "<no Mezcla medida>".
QString tst_HistoryWindow::detail(const QString &name) const
{
    for (int row = 0; row < m_window->details()->rowCount(); ++row)
        if (m_window->details()->item(row, 0)->text() == name)
            return m_window->details()->item(row, 1)->text();
    return QStringLiteral("<no %1>").arg(name);
}

// One change of the trail as five texts. Rows run from the oldest change to the newest, so 0 is
// the first one made. The row must exist, because a table widget gives a null item beyond its end.
QStringList tst_HistoryWindow::trailRow(int row) const
{
    QStringList texts;
    // Who, field, old value, new value, reason: the date is the clock's.
    for (int column = 1; column < 6; ++column)
        texts << m_window->trail()->item(row, column)->text();
    return texts;
}

// The rows share the four records that filters() inserts: "Tinto 1" on 10 January, "Blanco 2" on
// 15 February at 23:00, "Tinto reserva" on 1 March at 00:00 and the voided "Tinto anulado" on 2
// March.
void tst_HistoryWindow::filters_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("method"); // index in the list: 0 "Todos"
    QTest::addColumn<int>("wineType");
    QTest::addColumn<bool>("voided");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("count");

    // An invalid date stands for no limit: filters() leaves the checkbox of that limit off.
    const QDate none;
    QTest::newRow("everything not voided, newest first")
        << "" << none << none << 0 << 0 << false << QStringList {"Tinto reserva", "Blanco 2", "Tinto 1"}
        << "3 registros";
    // The voided record is the newest of the four, so it comes first; filters() relies on that
    // when it looks at row 0.
    QTest::newRow("voided shown when asked")
        << "" << none << none << 0 << 0 << true
        << QStringList {"Tinto anulado", "Tinto reserva", "Blanco 2", "Tinto 1"} << "4 registros";
    QTest::newRow("label text in any letter case")
        << "TINTO" << none << none << 0 << 0 << false << QStringList {"Tinto reserva", "Tinto 1"}
        << "2 registros";
    QTest::newRow("from a day includes that day")
        << "" << QDate(2026, 2, 15) << none << 0 << 0 << false << QStringList {"Tinto reserva", "Blanco 2"}
        << "2 registros";
    // "Blanco 2" was measured at 23:00 of the last day. A limit compared with the start of that
    // day would lose it.
    QTest::newRow("to a day includes that whole day") << "" << none << QDate(2026, 2, 15) << 0 << 0 << false
                                                      << QStringList {"Blanco 2", "Tinto 1"} << "2 registros";
    QTest::newRow("one day") << "" << QDate(2026, 2, 15) << QDate(2026, 2, 15) << 0 << 0 << false
                             << QStringList {"Blanco 2"} << "1 registro";
    // The lists are sorted: "4 longitudes de onda" before "Espectro completo";
    // the wine types one vocabulary, each group's types once: "Blanco",
    // "Brandy", "Rosado", "Tinto".
    QTest::newRow("method") << "" << none << none << 2 << 0 << false << QStringList {"Blanco 2"}
                            << "1 registro";
    QTest::newRow("wine type") << "" << none << none << 0 << 4 << true
                               << QStringList {"Tinto anulado", "Tinto reserva", "Tinto 1"} << "3 registros";
    // Index 2 is "Brandy", the second member of the group "Blanco, Brandy".
    QTest::newRow("one type of a group")
        << "" << none << none << 0 << 2 << false << QStringList {"Blanco 2"} << "1 registro";
    // "Rosado" stands in the wine type of three records but in no label, so this row also shows
    // that the text filter looks at labels alone.
    QTest::newRow("nothing found") << "rosado" << none << none << 0 << 0 << true << QStringList {}
                                   << "0 registros";
}

void tst_HistoryWindow::filters()
{
    QFETCH(QString, label);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, method);
    QFETCH(int, wineType);
    QFETCH(bool, voided);
    QFETCH(QStringList, labels);
    QFETCH(QString, count);

    // Kept in a variable because its uuid is needed after the insertion to void it.
    history::Record voidedRecord = makeRecord(QStringLiteral("Tinto anulado"), utc(2026, 3, 2));
    m_store->insert({makeRecord(QStringLiteral("Tinto 1"), utc(2026, 1, 10)),
                     makeRecord(QStringLiteral("Blanco 2"), utc(2026, 2, 15, 23),
                                history::kMethodFullSpectrum, QStringLiteral("Blanco, Brandy")),
                     makeRecord(QStringLiteral("Tinto reserva"), utc(2026, 3, 1, 0)), voidedRecord});
    // Voiding is a change of a field like any other: the new value "1", a reason and who signs.
    m_store->change(voidedRecord.uuid, history::Field::Voided, QStringLiteral("1"),
                    QStringLiteral("derramada"), QStringLiteral("ana"));
    open();
    QCOMPARE(m_window->method()->itemText(0), QString("Todos"));
    QCOMPARE(m_window->method()->count(), 3);
    QCOMPARE(m_window->wineType()->count(), 5);

    m_window->labelText()->setText(label);
    // The checkbox carries "no limit", since a date edit cannot hold an invalid date; that is why
    // the date is set just when there is one.
    m_window->fromEnabled()->setChecked(from.isValid());
    if (from.isValid())
        m_window->from()->setDate(from);
    m_window->toEnabled()->setChecked(to.isValid());
    if (to.isValid())
        m_window->to()->setDate(to);
    m_window->method()->setCurrentIndex(method);
    m_window->wineType()->setCurrentIndex(wineType);
    m_window->showVoided()->setChecked(voided);
    m_window->search();
    QCOMPARE(shownLabels(), labels);
    // The count may arrive after the rows, so it is waited for instead of compared at once.
    QTRY_COMPARE(m_window->countLabel()->text(), count);
    // Guarded by the expected labels, because with nothing found there would be no row 0 to ask.
    if (voided && labels.contains(QStringLiteral("Tinto anulado"))) {
        const QModelIndex state = m_window->model()->index(0, HistoryModel::State);
        QCOMPARE(state.data().toString(), QString("Anulada"));
        QCOMPARE(state.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    }
}

// 1000 records are five pages of 200. The test checks that the first page comes alone, that
// scrolling brings the rest, and that the joined pages neither repeat nor lose a record.
void tst_HistoryWindow::pagesThroughALongHistory()
{
    std::vector<history::Record> records;
    // The integer division gives M0 and M1 the first minute, M2 and M3 the second, and so on over
    // 500 minutes. With equal instants the date alone cannot say where one page ends and the next
    // begins.
    for (int i = 0; i < 1000; ++i)
        records.push_back(makeRecord(QStringLiteral("M%1").arg(i),
                                     utc(2026, 1, 1).addSecs(60 * (i / 2)))); // pairs share a minute
    m_store->insert(records);
    open();
    HistoryModel *model = m_window->model();
    // Just the first page is loaded, while the count below already covers everything found.
    QCOMPARE(model->rowCount(), 200);
    QVERIFY(model->canFetchMore({}));
    QTRY_COMPARE(m_window->countLabel()->text(), QString("1000 registros"));

    // Scrolling to the end of the view asks for the next pages.
    m_window->show();
    // Four more pages are needed; the limit of 20 turns a view that stops fetching into a failed
    // comparison below instead of an endless loop. The events must be processed for the view to
    // settle before it scrolls again.
    for (int i = 0; i < 20 && model->canFetchMore({}); ++i) {
        m_window->records()->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QCOMPARE(model->rowCount(), 1000);
    QVERIFY(!model->canFetchMore({}));
    // Newest first, each record once, across the pages' seams (records of
    // the same minute straddle them).
    QSet<QString> uuids;
    // Ties are allowed between neighbours, hence >= and not >. The uuids settle the rest: 1000
    // different ones in 1000 rows leave no place for a repeated record or a lost one.
    for (int row = 0; row < 1000; ++row) {
        uuids.insert(model->record(row).record.uuid);
        if (row > 0)
            QVERIFY2(model->record(row - 1).record.instant >= model->record(row).record.instant,
                     qPrintable(QString::number(row)));
    }
    QCOMPARE(uuids.size(), 1000);
}

// One record goes through its whole life, and after each step the row, the details, the trail and
// the buttons must agree. The steps build on each other: the trail grows from 0 to 2, 3 and 4
// rows.
void tst_HistoryWindow::correctionVoidAndRestore()
{
    m_store->insert({makeRecord(QStringLiteral("Crianza"), utc(2026, 5, 1)),
                     makeRecord(QStringLiteral("Joven"), utc(2026, 5, 2))});
    open();
    // Newest first, so "Joven" of 2 May is row 0 and "Crianza" of 1 May is row 1.
    m_window->records()->selectRow(1);
    QCOMPARE(detail(QStringLiteral("Etiqueta")), QString("Crianza"));
    QCOMPARE(detail(QStringLiteral("Fecha y hora")), QString("01/05/2026 12:00:00"));
    QCOMPARE(detail(QStringLiteral("Desfase UTC")), QString("UTC+00:00"));
    // Numbers with the decimal comma of every window, unrounded.
    QCOMPARE(detail(QStringLiteral("L*")), QString("51,4532"));
    QCOMPARE(m_window->model()->index(1, HistoryModel::L).data().toString(), QString("51,45"));
    QCOMPARE(m_window->trail()->rowCount(), 0);

    // The label and the wine note changed, the analyst left as proposed.
    m_messages->formAnswers.enqueue({QStringLiteral("Crianza 2024"), QStringLiteral("ana"),
                                     QStringLiteral("barrica"), QStringLiteral("error de tecleo")});
    QTest::mouseClick(m_window->correctButton(), Qt::LeftButton);
    QCOMPARE(m_messages->forms.size(), 1);
    // Read before the next dialog opens, as that one adds to the same list.
    const platform::FormSettings &form = m_messages->forms.first();
    QCOMPARE(form.title, QString("Corregir el registro"));
    QCOMPARE(form.fields.size(), 4);
    QCOMPARE(form.fields[0].text, QString("Crianza"));
    QCOMPARE(form.fields[1].text, QString("ana"));
    QVERIFY(form.fields[3].mandatory);
    QCOMPARE(m_window->model()->index(1, HistoryModel::Label).data().toString(), QString("Crianza 2024"));
    QCOMPARE(detail(QStringLiteral("Etiqueta escrita")), QString("Crianza"));
    QCOMPARE(detail(QStringLiteral("Nota del tipo de vino")), QString("barrica"));
    // One row for each field that really changed, both with the same reason. The analyst was sent
    // back as "ana", equal to the stored value, and leaves no row.
    QCOMPARE(m_window->trail()->rowCount(), 2);
    QCOMPARE(trailRow(0),
             (QStringList {"Calidad", "Etiqueta", "Crianza", "Crianza 2024", "error de tecleo"}));
    QCOMPARE(trailRow(1),
             (QStringList {"Calidad", "Nota del tipo de vino", "", "barrica", "error de tecleo"}));

    // Voided: greyed and marked in its row, its trail one row longer.
    QVERIFY(m_window->voidButton()->isEnabled());
    QVERIFY(!m_window->restoreButton()->isEnabled());
    m_messages->formAnswers.enqueue({QStringLiteral("cubeta rayada")});
    QTest::mouseClick(m_window->voidButton(), Qt::LeftButton);
    QCOMPARE(m_window->model()->index(1, HistoryModel::State).data().toString(), QString("Anulada"));
    QCOMPARE(m_window->model()->index(1, HistoryModel::Label).data(Qt::ForegroundRole).value<QColor>(),
             QColor(Qt::gray));
    QCOMPARE(m_window->trail()->rowCount(), 3);
    // The trail words the flag as "no" and "sí", though the store takes it as "1".
    QCOMPARE(trailRow(2), (QStringList {"Calidad", "Anulada", "no", "sí", "cubeta rayada"}));
    QCOMPARE(detail(QStringLiteral("Motivo de la anulación")), QString("cubeta rayada"));
    QVERIFY(!m_window->voidButton()->isEnabled());
    QVERIFY(m_window->restoreButton()->isEnabled());

    // Restored, with its own reason; the analyst of the settings signs, or
    // the login name when none is set.
    m_settings.analyst.clear();
    m_messages->formAnswers.enqueue({QStringLiteral("era otra cubeta")});
    QTest::mouseClick(m_window->restoreButton(), Qt::LeftButton);
    QCOMPARE(m_window->model()->index(1, HistoryModel::State).data().toString(), QString());
    QCOMPARE(m_window->trail()->rowCount(), 4);
    QCOMPARE(trailRow(3), (QStringList {history::loginName(), "Anulada", "sí", "no", "era otra cubeta"}));

    // The store says the same to a fresh reader; the other record is untouched.
    const auto stored = m_store->get(m_window->model()->record(1).record.uuid);
    QVERIFY(stored);
    QCOMPARE(stored->label, QString("Crianza 2024"));
    QVERIFY(!stored->voided);
    QCOMPARE(m_store->trail(m_window->model()->record(0).record.uuid).size(), std::size_t(0));
    QCOMPARE(m_messages->errors(), QStringList());
}

// Three attempts that must leave no mark: a cancelled form, a correction whose reason is just
// spaces, and a void with an empty reason. None of them is reported as an error either.
void tst_HistoryWindow::cancelledOrUnreasonedChangesChangeNothing()
{
    m_store->insert({makeRecord(QStringLiteral("Crianza"), utc(2026, 5, 1))});
    open();
    m_window->records()->selectRow(0);
    m_messages->formAnswers.enqueue({}); // cancelled
    // The label does differ here, so it is the blank reason alone that stops this correction.
    m_messages->formAnswers.enqueue(
        {QStringLiteral("Otra"), QStringLiteral("ana"), QString(), QStringLiteral("  ")});
    m_messages->formAnswers.enqueue({QStringLiteral("")}); // a void without a reason
    QTest::mouseClick(m_window->correctButton(), Qt::LeftButton);
    QTest::mouseClick(m_window->correctButton(), Qt::LeftButton);
    QTest::mouseClick(m_window->voidButton(), Qt::LeftButton);
    // All three forms were really asked. Without this check, buttons that did nothing would pass
    // the comparisons below.
    QCOMPARE(m_messages->forms.size(), 3);
    QCOMPARE(m_window->trail()->rowCount(), 0);
    QCOMPARE(m_window->model()->index(0, HistoryModel::Label).data().toString(), QString("Crianza"));
    QCOMPARE(m_window->model()->index(0, HistoryModel::State).data().toString(), QString());
    QCOMPARE(m_messages->errors(), QStringList());
}

void tst_HistoryWindow::hostileLabels_data()
{
    QTest::addColumn<QString>("label");
    // Closes a quoted SQL text and goes on with a statement; it must stay plain text both when
    // stored and when searched.
    QTest::newRow("quotes") << QStringLiteral("Tinto 'A' \"B\"'); DROP TABLE records; --");
    // Both characters are wildcards of SQL's LIKE. Taken as a pattern, 50%_x also matches the
    // other record's "50 x": the % takes nothing, the _ takes the space. The search would then
    // find two records instead of one.
    QTest::newRow("percent and underscore") << QStringLiteral("50%_x");
    QTest::newRow("semicolons") << QStringLiteral("a;b;;c");
    // One NUL in the middle and one at the end: code that treats the text as a C string would stop
    // after "antes".
    QTest::newRow("NUL characters") << QStringLiteral("antes") + QChar(0) + QStringLiteral("después")
            + QChar(0);
    // The "fin" after the 10,000 letters shows whether the end was cut off.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x')) + QStringLiteral("fin");
    // The stored text has real backslashes followed by 0 and n; they must not turn into a NUL or a
    // line break on the way.
    QTest::newRow("backslashes") << QStringLiteral("C:\\lab\\0\\n");
}

// Sends each label through the places a user's text can reach: the stored record, the search, the
// table, the details, and a correction's new value and reason.
void tst_HistoryWindow::hostileLabels()
{
    QFETCH(QString, label);
    m_store->insert(
        {makeRecord(label, utc(2026, 6, 1)), makeRecord(QStringLiteral("50 x"), utc(2026, 6, 2))});
    open();
    // Searched by itself, it is found alone and shown as it was stored.
    m_window->labelText()->setText(label);
    m_window->search();
    QCOMPARE(m_window->model()->rowCount(), 1);
    QCOMPARE(m_window->model()->index(0, HistoryModel::Label).data().toString(), label);
    // No row is selected by hand: the search highlights the first row it finds, and the details
    // follow it.
    QCOMPARE(detail(QStringLiteral("Etiqueta escrita")), label);
    // And as a correction's new value and reason.
    m_messages->formAnswers.enqueue({label + QStringLiteral("2"), QStringLiteral("ana"), QString(), label});
    m_window->correct();
    QCOMPARE(m_window->model()->index(0, HistoryModel::Label).data().toString(), label + QStringLiteral("2"));
    QCOMPARE(trailRow(0), (QStringList {"Calidad", "Etiqueta", label, label + QStringLiteral("2"), label}));
}

// The white wine is the newer record and so row 0; the red one below has no spectrum and must
// bring up the note instead of a curve.
void tst_HistoryWindow::spectrumOfTheSelectedRecord()
{
    history::Record white = makeRecord(QStringLiteral("Blanco"), utc(2026, 7, 2),
                                       history::kMethodFullSpectrum, QStringLiteral("Blanco, Brandy"));
    white.spectrumValues[0] = std::numeric_limits<double>::infinity(); // opaque at 380 nm
    m_store->insert({makeRecord(QStringLiteral("Tinto"), utc(2026, 7, 1)), white});
    open();
    m_window->records()->selectRow(0);
    // Drawn as Espectros draws it: the opaque point at the ceiling, no gap.
    const app::PlotContent &plotted = m_window->plottedSpectrum();
    QCOMPARE(plotted.curves.size(), 1);
    // All 81 points are there: the infinite one is drawn at the ceiling of 6 and not dropped.
    QCOMPARE(plotted.curves[0].points.size(), qsizetype(white.wavelengths.size()));
    QCOMPARE(plotted.curves[0].points[0], QPointF(380, 6));
    QCOMPARE(plotted.x.first, 380.0);
    QCOMPARE(plotted.x.last, 780.0);
    QCOMPARE(detail(QStringLiteral("Archivo del espectro")), QString("blanco.csv"));
    QCOMPARE(detail(QStringLiteral("SHA-256 del espectro")),
             QString("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"));
    // isHidden() tells whether the note itself was hidden. isVisible() would be false in any case,
    // as this test never shows the window.
    QVERIFY2(m_window->spectrumNote()->isHidden(), qPrintable(m_window->spectrumNote()->text())); // drawn
    m_window->records()->selectRow(1);
    QVERIFY(!m_window->spectrumNote()->isHidden());
    QCOMPARE(m_window->spectrumNote()->text(), QString("Este registro no tiene espectro."));
}

// The link between a trial and the blend measured from it must be readable from both ends, and
// must not appear on a wine that is just an ingredient.
void tst_HistoryWindow::blendTrialAndItsMeasuredBlend()
{
    const history::Record wine = makeRecord(QStringLiteral("Garnacha"), utc(2026, 7, 1));
    const history::Record measured = makeRecord(QStringLiteral("Mezcla real"), utc(2026, 7, 3));
    colour::Coordenadas predicted;
    predicted.L = 50;
    // The first wine points to a record of the history by its uuid, the second is known by name
    // alone. The shares 0.625 and 0.375 add up to 1 and appear as 62,50 % and 37,50 %.
    history::Record trial = history::blendTrialRecord(
        QStringLiteral("Ensayo 7"),
        {{wine.uuid, QStringLiteral("Garnacha"), 0.625}, {QString(), QStringLiteral("Prensa"), 0.375}}, 2, {},
        {}, {0.5, 0.75, 0.5, 0.25}, predicted);
    trial.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Between the other two dates, so the rows are: 0 the measured blend, 1 the trial, 2 the wine.
    trial.instant = utc(2026, 7, 2);
    m_store->insert({wine, trial, measured});
    open();
    m_window->records()->selectRow(1);
    QCOMPARE(detail(QStringLiteral("Método")), QString("Mezcla prevista"));
    QCOMPARE(detail(QStringLiteral("Vino 1 de la mezcla")), QString("Garnacha: 62,50 % (%1)").arg(wine.uuid));
    QCOMPARE(detail(QStringLiteral("Vino 2 de la mezcla")), QString("Prensa: 37,50 %"));
    QCOMPARE(detail(QStringLiteral("Mezcla medida")), QString("sin medir"));

    // Linked through the store, behind the open window's back; the window learns of it at its next
    // search. That search moves the highlight to the first row, so the trial is selected again.
    m_store->linkMeasuredBlend(trial.uuid, measured.uuid, QStringLiteral("Luis"));
    m_window->search();
    m_window->records()->selectRow(1);
    QCOMPARE(detail(QStringLiteral("Mezcla medida")), QString("«Mezcla real» (%1)").arg(measured.uuid));
    // The link is a change of the trial's trail: no old value, the measured record's uuid as the
    // new one, and a reason that names it by its label.
    QCOMPARE(trailRow(0),
             (QStringList {"Luis", "Mezcla medida", "", measured.uuid, "Mezcla real medida: «Mezcla real»"}));
    m_window->records()->selectRow(0);
    QCOMPARE(detail(QStringLiteral("Ensayo de mezcla")), QString("«Ensayo 7» (%1)").arg(trial.uuid));
    // A measured blend names its trial, but the row for a measurement belongs to trials alone.
    QCOMPARE(detail(QStringLiteral("Mezcla medida")), QString("<no Mezcla medida>"));
    m_window->records()->selectRow(2);
    QCOMPARE(detail(QStringLiteral("Ensayo de mezcla")), QString("<no Ensayo de mezcla>"));
}

// Four records are selected and two arrive: the voided one and the one without colour coordinates
// stay behind, and the user is told how many of each.
void tst_HistoryWindow::sendToTable()
{
    history::Record spectrum = makeRecord(QStringLiteral("Blanco"), utc(2026, 7, 2),
                                          history::kMethodFullSpectrum, QStringLiteral("Blanco, Brandy"));
    spectrum.X = 80.5;
    spectrum.L = 91.9;
    history::Record voided = makeRecord(QStringLiteral("Anulado"), utc(2026, 7, 3));
    // An indices record has no colour at all, so its eight coordinates are emptied below;
    // makeRecord had filled them.
    history::Record indices = makeRecord(QStringLiteral("IC"), utc(2026, 7, 4), history::kMethodOivIndices);
    indices.X = indices.Y = indices.Z = indices.L = indices.C = indices.h = indices.a = indices.b
        = history::kNoValue;
    m_store->insert({makeRecord(QStringLiteral("Tinto"), utc(2026, 7, 1)), spectrum, voided, indices});
    m_store->change(voided.uuid, history::Field::Voided, QStringLiteral("1"), QStringLiteral("r"),
                    QStringLiteral("a"));
    // Corrected after the insertion, so that sending the label as typed would show up as "Blanco"
    // in the table.
    m_store->change(spectrum.uuid, history::Field::Label, QStringLiteral("Blanco corregido"),
                    QStringLiteral("r"), QStringLiteral("a"));
    open();
    // The voided record has to be in the list to be selected; otherwise its refusal would not be
    // tested.
    m_window->showVoided()->setChecked(true);
    m_window->search();
    QCOMPARE(shownLabels(), (QStringList {"IC", "Anulado", "Blanco corregido", "Tinto"}));
    QSignalSpy changed(m_table.get(), &app::ResultsTable::changed);
    m_window->records()->selectAll();
    m_window->sendToTable();

    // In the order measured, with the current label and the unrounded values
    // written as the table writes them; nothing recorded again.
    QCOMPARE(
        m_messages->messages(),
        QStringList {"No se envían a la tabla: 1 registro anulado y 1 registro sin coordenadas de color."});
    // One signal for the two rows: the table is told once, after the whole batch.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_table->added.size(), 2);
    QCOMPARE(m_table->added[0].first, QString("Tinto"));
    QCOMPARE(m_table->added[1].first, QString("Blanco corregido"));
    // Puts the coordinates in column order: X, Y, Z, L, C, h, a, b. The 80.5 and 91.9 are the
    // values set above, the rest come from makeRecord.
    const auto values = colour::enOrdenDeColumnas(m_table->added[1].second);
    QCOMPARE(QList<double>(values.begin(), values.end()),
             (QList<double> {80.5, 19.6712, 8.4125, 91.9, 45.1199, 17.6421, 43.0016, 13.6718}));
    // The final true counts voided records as well. Still 4, so sending to the table added nothing
    // to the history.
    QCOMPARE(m_store->count(history::Filter {QString(), {}, {}, {}, {}, true}), 4);
}

void tst_HistoryWindow::verifyIntegrityShowsTheReport()
{
    m_store->insert({makeRecord(QStringLiteral("Uno"), utc(2026, 8, 1)),
                     makeRecord(QStringLiteral("Dos"), utc(2026, 8, 2))});
    open();
    // The button is looked for by its text, which includes the & of its mnemonic as written in the
    // window.
    QPushButton *verify = nullptr;
    for (QPushButton *button : m_window->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Verificar &integridad"))
            verify = button;
    QVERIFY(verify);
    verify->click();
    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(m_messages->messages().size(), 1);
    const QStringList lines = m_messages->messages().first().split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, 3), (QStringList {"Registros: 2", "Cambios: 0", "Vinos de ensayos: 0"}));
    // The expected link is read through the test's own store, so the window's report is compared
    // with a second reading of the same history.
    QCOMPARE(lines.value(3), QStringLiteral("Último eslabón: ") + m_store->chainSeal().lastLink);
    QCOMPARE(lines.value(4), QStringLiteral("Historial íntegro"));
}

void tst_HistoryWindow::everyExportFormatEndsWithTheSeal_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("fileType");
    // The first two rows share the file name, so for them the type chosen in the dialog is what
    // tells one CSV form from the other.
    QTest::newRow("CSV with semicolons") << "h.csv"
                                         << "CSV (punto y coma, coma decimal) (*.csv)";
    QTest::newRow("CSV with commas") << "h.csv"
                                     << "CSV (coma, punto decimal) (*.csv)";
    QTest::newRow("Excel workbook") << "h.xlsx"
                                    << "Libro de Excel (*.xlsx)";
    QTest::newRow("PDF report on several pages") << "h.pdf"
                                                 << "Informe PDF (*.pdf)";
    // Name and type disagree here. The test picks its reader by the suffix, so a PDF written under
    // this name would fail to unzip.
    QTest::newRow("the name's suffix wins over the type") << "h.xlsx"
                                                          << "Informe PDF (*.pdf)";
}

// Whatever the format, the file ends with the record count and the last
// link that zintra-calc --verify prints for the same history, and holds
// every record found.
void tst_HistoryWindow::everyExportFormatEndsWithTheSeal()
{
    QFETCH(QString, fileName);
    QFETCH(QString, fileType);
    std::vector<history::Record> records;
    for (int day = 0; day < 69; ++day)
        records.push_back(makeRecord(QStringLiteral("Lote %1").arg(day), utc(2026, 8, 1).addDays(day)));
    records.push_back(makeRecord(QStringLiteral("Otro"), utc(2026, 11, 1)));
    m_store->insert(records);
    open();
    m_window->labelText()->setText(QStringLiteral("Lote"));
    m_window->search();

    const QString path = m_dir->filePath(fileName);
    m_messages->fileAnswers.enqueue({path});
    m_messages->filterAnswers.enqueue(fileType);
    platform::setNow([] { return QDateTime(QDate(2027, 1, 5), QTime(14, 7, 9)); });
    m_window->exportRecords();
    platform::setNow({});
    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(m_messages->fileDialogs.last().filter,
             QString("CSV (punto y coma, coma decimal) (*.csv);;CSV (coma, punto decimal) (*.csv);;"
                     "Libro de Excel (*.xlsx);;Informe PDF (*.pdf)"));
    QCOMPARE(m_window->doneLabel()->text(), QStringLiteral("Exportado: 69 registros a ") + fileName);

    const ProgramRun verify
        = runProgram(QStringLiteral(ZINTRA_CALC),
                     {QStringLiteral("--verify"), QStringLiteral("--database"), m_location.sqlitePath});
    QCOMPARE(verify.exitCode, 0);
    static const QRegularExpression lastLink(QStringLiteral("Último eslabón: ([0-9a-f]{64})"));
    const QRegularExpressionMatch link = lastLink.match(QString::fromUtf8(verify.out));
    QVERIFY2(link.hasMatch(), verify.out.constData());
    const QString seal
        = QStringLiteral("Historial: 70 registros. Último eslabón (SHA-256): ") + link.captured(1);

    QString text;
    if (fileName.endsWith(QLatin1String(".pdf"))) {
        const ToolResult pdf
            = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
        QVERIFY2(pdf.exitCode == 0, qPrintable(pdf.output));
        text = pdf.output;
        QVERIFY2(text.contains(QStringLiteral("Búsqueda: etiqueta «Lote»")), qPrintable(text.left(400)));
        // The date in Spanish whatever the system's language.
        QVERIFY2(text.contains(QStringLiteral("69 registros. Impreso el 5/1/27 14:07:09")),
                 qPrintable(text.left(400)));
        QVERIFY2(text.count(QLatin1Char('\f')) >= 2, "69 records fit on one page");
        text.replace(QLatin1Char('\f'), QLatin1Char('\n'));
    } else if (fileName.endsWith(QLatin1String(".xlsx"))) {
        const ToolResult sheet = runTool(
            QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")});
        QVERIFY2(sheet.exitCode == 0, qPrintable(sheet.output));
        // The workbook's texts, in the order first used: the seal is the last.
        static const QRegularExpression cell(QStringLiteral("<t[^>]*>([^<]*)</t>"));
        for (auto it = cell.globalMatch(sheet.output); it.hasNext();)
            text += it.next().captured(1) + QLatin1Char('\n');
        // The measurement's date and time is a date cell (Excel's day count,
        // shown as the window shows it), not a text.
        QVERIFY(!text.contains(QStringLiteral("/2026 12:00:00")));
        const ToolResult cells
            = runTool(QStringLiteral("unzip"),
                      {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
        static const QRegularExpression firstDate(
            QStringLiteral(R"re(<c r="A2" s="(\d+)"><v>([0-9.]+)</v>)re"));
        const QRegularExpressionMatch date = firstDate.match(cells.output);
        QVERIFY2(date.hasMatch(), qPrintable(cells.output.left(1500)));
        QCOMPARE(date.captured(2), QString("46235.5")); // 01/08/2026 12:00:00
        const ToolResult styles
            = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/styles.xml")});
        QVERIFY2(styles.output.contains(QStringLiteral(R"(formatCode="dd/mm/yyyy hh:mm:ss")")),
                 qPrintable(styles.output));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        text = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last().trimmed(), seal);
    for (const QString &label : {QStringLiteral("Lote 0"), QStringLiteral("Lote 68")})
        QVERIFY2(text.contains(label), qPrintable(label));
    QVERIFY(!text.contains(QStringLiteral("Otro")));
}

// Which records go out depends on whether the user chose rows, and the highlight a search sets by
// itself does not count as a choice.
void tst_HistoryWindow::exportSelectedOrAllFound()
{
    m_store->insert({makeRecord(QStringLiteral("Uno"), utc(2026, 8, 1)),
                     makeRecord(QStringLiteral("Dos"), utc(2026, 8, 2)),
                     makeRecord(QStringLiteral("Tres"), utc(2026, 8, 3))});
    open();
    const QString path = m_dir->filePath(QStringLiteral("h.csv"));
    // Reads the exported labels back from the file. Problems come back as a marker text, because
    // QVERIFY returns without a value and cannot be used in a function that has to return one; the
    // comparison with the expected labels then fails and shows the marker.
    const auto labelsIn = [&path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringList {QStringLiteral("<unreadable>")};
        const QByteArray bytes = file.readAll();
        QStringList labels;
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The file ends with the history's record count and last link.
        static const QRegularExpression seal(
            QStringLiteral("^Historial: \\d+ registros. Último eslabón \\(SHA-256\\): [0-9a-f]{64}$"));
        // takeLast() also removes the seal, which leaves the heading and the records.
        if (lines.isEmpty() || !seal.match(lines.takeLast()).hasMatch())
            return QStringList {QStringLiteral("<no seal>")};
        // Skips the heading and takes the third field, the label. This holds while no field before
        // it contains a semicolon.
        for (const QString &line : lines.mid(1))
            labels << line.section(QLatin1Char(';'), 2, 2);
        return labels;
    };

    // Right after a search, its first row highlighted by the search itself:
    // every record found, oldest first, and the status line says how many.
    m_window->labelText()->setText(QStringLiteral("s"));
    m_window->search();
    QCOMPARE(m_window->records()->selectionModel()->selectedRows().size(), 1);
    m_messages->fileAnswers.enqueue({path});
    m_window->exportRecords();
    QCOMPARE(labelsIn(), (QStringList {"Dos", "Tres"}));
    QCOMPARE(m_window->doneLabel()->text(), QString("Exportado: 2 registros a h.csv"));

    // None selected: the same.
    m_window->records()->clearSelection();
    m_messages->fileAnswers.enqueue({path});
    m_window->exportRecords();
    QCOMPARE(labelsIn(), (QStringList {"Dos", "Tres"}));

    // Selected rows only, in the order measured.
    m_window->labelText()->clear();
    m_window->search();
    // The rows are "Tres", "Dos" and "Uno". The first call replaces the search's highlight with
    // row 0 and the second adds row 2, leaving a gap between them; the file then lists them the
    // other way round, oldest first.
    m_window->records()->selectionModel()->select(
        m_window->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_window->records()->selectionModel()->select(m_window->model()->index(2, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_messages->fileAnswers.enqueue({path});
    m_window->exportRecords();
    QCOMPARE(labelsIn(), (QStringList {"Uno", "Tres"}));
    QCOMPARE(m_window->doneLabel()->text(), QString("Exportado: 2 registros elegidos a h.csv"));

    // Cancelled: the file stays as it was.
    m_messages->fileAnswers.enqueue({});
    m_window->exportRecords();
    QCOMPARE(labelsIn(), (QStringList {"Uno", "Tres"}));
    QCOMPARE(m_messages->errors(), QStringList());
}

// The window starts on a damaged file and must stay usable: the problem is told in its own label,
// the file is not touched, and a later search recovers once the location is good.
void tst_HistoryWindow::historyThatCannotBeOpened()
{
    const QString garbage = m_dir->filePath(QStringLiteral("roto.sqlite"));
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 8192 bytes without the header that an SQLite file begins with, so it cannot be read as a
    // database.
    file.write(QByteArray(8192, 'z'));
    file.close();
    m_location.sqlitePath = garbage;
    open();
    m_window->search();
    m_window->exportRecords();
    // Said in the window, never in a box; the window goes on.
    QVERIFY2(m_window->problemLabel()->text().startsWith(QStringLiteral("No se puede abrir el historial")),
             qPrintable(m_window->problemLabel()->text()));
    QVERIFY(!m_window->problemLabel()->isHidden());
    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(m_window->model()->rowCount(), 0);
    QCOMPARE(file.size(), 8192); // left as it was

    // A history that works again is read at the next search.
    m_location.sqlitePath = m_dir->filePath(QStringLiteral("historial.sqlite"));
    m_store->insert({makeRecord(QStringLiteral("Vuelve"), utc(2026, 9, 1))});
    m_window->search();
    QCOMPARE(shownLabels(), QStringList {"Vuelve"});
    QVERIFY(m_window->problemLabel()->isHidden());
}

void tst_HistoryWindow::keyboard()
{
    m_store->insert({makeRecord(QStringLiteral("Crianza"), utc(2026, 5, 1)),
                     makeRecord(QStringLiteral("Joven"), utc(2026, 5, 2))});
    open();
    m_window->show();
    m_window->activateWindow();
    // Focus and mnemonics work just in the active window, so the test waits for the system to
    // activate it.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QCOMPARE(m_window->windowTitle(), QString("Historial de muestras"));
    QCOMPARE(QApplication::focusWidget(), m_window->labelText());
    QCOMPARE(m_window->statusLabel()->text(),
             QString("Los registros van a historial.sqlite (en este equipo). En espera: 3."));

    // Enter in the label searches.
    QTest::keyClicks(m_window->labelText(), QStringLiteral("crian"));
    QTest::keyClick(m_window->labelText(), Qt::Key_Return);
    QCOMPARE(shownLabels(), QStringList {"Crianza"});

    // Mnemonics reach the controls.
    QTest::keyClick(m_window, Qt::Key_M, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), m_window->method());
    QTest::keyClick(m_window, Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(m_window->fromEnabled()->isChecked()); // a mnemonic clicks after a moment
    // Turning the limit on also enables its date, which shows that the mnemonic reached the
    // checkbox and its effect followed.
    QVERIFY(m_window->from()->isEnabled());
    QTest::keyClick(m_window, Qt::Key_G, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), m_window->records());

    // Esc closes.
    QTest::keyClick(m_window, Qt::Key_Escape);
    // Closing hides the window; the object is still there for cleanup() to delete.
    QVERIFY(!m_window->isVisible());
}

// The password may leave the dialog by one way alone, as a separate value. The settings, the
// server's URI and the saved file are each checked for it, first on a dialog used directly and
// then through the window.
void tst_HistoryWindow::settingsKeepNoPassword()
{
    const QString ini = m_dir->filePath(QStringLiteral("zintra.ini"));
    history::Settings before;
    before.analyst = QStringLiteral("ana");
    before.server.host = QStringLiteral("/tmp/socket");
    // Not touched in the dialog afterwards, so finding it in the URI shows that a value the user
    // left alone survives.
    before.server.sslmode = QStringLiteral("require");
    app::HistorySettingsDialog dialog(*m_messages, before, nullptr);
    QCOMPARE(dialog.sslmode()->currentText(), QString("require"));
    // An empty analyst field shows the login name as its hint, the same name that signs changes
    // when no analyst is set.
    QCOMPARE(dialog.analyst()->placeholderText(), history::loginName());
    dialog.shared()->setChecked(true);
    dialog.host()->setText(QStringLiteral("servidor.lab"));
    dialog.port()->setValue(5433);
    dialog.database()->setText(QStringLiteral("bodega"));
    dialog.user()->setText(QStringLiteral("lab"));
    dialog.passwordEdit()->setText(QStringLiteral("s3creta-Zx9"));
    QCOMPARE(dialog.password(), QString("s3creta-Zx9"));
    const history::Settings values = dialog.values();
    QVERIFY(values.shared);
    QCOMPARE(values.server.uri(), QString("postgresql://lab@servidor.lab/bodega?port=5433&sslmode=require"));
    QCOMPARE(values.server.password, QString());
    {
        QSettings settings(ini, QSettings::IniFormat);
        history::saveSettings(settings, values);
    }
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // Shows that the settings did reach the file. An empty file would pass the check for the
    // password too.
    QVERIFY(saved.contains("servidor.lab"));
    QVERIFY(!saved.contains("s3creta"));

    // Through the window: OK hands the password over apart from the settings.
    open();
    // openSettings() does not return until its dialog is closed, so this is queued beforehand and
    // runs inside the dialog's own event loop.
    QTimer::singleShot(0, this, [] {
        auto *shown = qobject_cast<app::HistorySettingsDialog *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        shown->instrument()->setText(QStringLiteral("Cary 60"));
        shown->passwordEdit()->setText(QStringLiteral("s3creta-Zx9"));
        shown->accept();
    });
    m_window->openSettings();
    QCOMPARE(m_applied.size(), 1);
    QCOMPARE(m_applied[0].first.instrument, QString("Cary 60"));
    // Came in from m_settings and was not edited, so it must come back unchanged.
    QCOMPARE(m_applied[0].first.analyst, QString("Calidad"));
    QCOMPARE(m_applied[0].first.server.password, QString());
    QCOMPARE(m_applied[0].second, QString("s3creta-Zx9"));
}

// Incorporar… offers the rescue files beside the history and merges the
// chosen one: its new records once, however often it is merged.
void tst_HistoryWindow::incorporarMergesARescueFileOnce()
{
    const history::Record kept = makeRecord(QStringLiteral("Tinto 1"), utc(2026, 1, 10));
    m_store->insert({kept});
    QString rescuePath;
    {
        history::RescueFile rescue(m_location, QStringLiteral("rescue"));
        QVERIFY(rescue.keep({kept, makeRecord(QStringLiteral("Rescatada"), utc(2026, 1, 11))}, false));
        rescuePath = rescue.path();
    }
    open();
    QCOMPARE(shownLabels(), QStringList {QStringLiteral("Tinto 1")});
    const QString into = QStringLiteral("Incorporados a %1: ").arg(m_location.describe());
    for (const QString &counts : {QStringLiteral("1 registro nuevo de %1 (1 ya estaba)"),
                                  QStringLiteral("0 registros nuevos de %1 (2 ya estaban)")}) {
        m_messages->choiceAnswers.enqueue(0);
        m_window->mergeRecords();
        QCOMPARE(m_messages->messages().last(), into + counts.arg(rescuePath) + QLatin1Char('.'));
        QCOMPARE(m_window->doneLabel()->text(), into + counts.arg(rescuePath));
        QCOMPARE(shownLabels(), (QStringList {QStringLiteral("Rescatada"), QStringLiteral("Tinto 1")}));
    }
}

// The shared server does not answer (no server behind its socket folder):
// the window shows this workstation's records, those not sent yet marked
// "Pendiente de envío", and says why.
void tst_HistoryWindow::withTheServerDownTheLocalRecordsShow()
{
    m_store->insert({makeRecord(QStringLiteral("Enviada"), utc(2026, 1, 10))});
    // The second argument marks the record as still waiting to be sent, unlike the one above.
    m_store->insert({makeRecord(QStringLiteral("En cola"), utc(2026, 1, 11))}, true);
    history::Location server;
    server.kind = history::Location::Kind::Postgres;
    server.host = m_dir->path(); // a socket folder where no server listens
    server.port = 5;
    server.database = QStringLiteral("zintra");
    server.sslmode = QStringLiteral("disable");
    // From here the window is told to read the server, while its local history is still the one
    // just filled.
    m_shown = server;
    open();
    QCOMPARE(shownLabels(), (QStringList {QStringLiteral("En cola"), QStringLiteral("Enviada")}));
    QCOMPARE(m_window->model()->index(0, HistoryModel::State).data().toString(),
             QStringLiteral("Pendiente de envío"));
    QCOMPARE(m_window->model()->index(1, HistoryModel::State).data().toString(), QString());
    // The beginning, with the place that failed, and the end, with what is shown instead, are
    // checked apart; the cause in between is not compared.
    QVERIFY2(
        m_window->problemLabel()->text().startsWith(
            QStringLiteral("No se puede abrir el historial %1:5/zintra (compartido): ").arg(m_dir->path())),
        qPrintable(m_window->problemLabel()->text()));
    QVERIFY2(m_window->problemLabel()->text().endsWith(
                 QStringLiteral(" Se muestran los registros de este equipo; los que esperan envío dicen "
                                "«Pendiente de envío».")),
             qPrintable(m_window->problemLabel()->text()));
}

// A server's long reason and a rescue file's long path, in the problem line
// and the status line, leave the window as wide as it was: within a
// 1280-pixel screen, the whole status in its tooltip.
void tst_HistoryWindow::longTextsNeverWidenTheWindow()
{
    open();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const int before = m_window->minimumSizeHint().width();
    QVERIFY2(before <= 1280, qPrintable(QString::number(before)));

    const QString reason = QStringLiteral("no se puede conectar con el servidor ")
        + QString(300, QLatin1Char('x')) + QStringLiteral(": conexión rechazada");
    m_recorderStatus.problem = reason;
    m_recorderStatus.rescueFile = QStringLiteral("/home/ana/") + QString(200, QLatin1Char('r'));
    history::Location server;
    server.kind = history::Location::Kind::Postgres;
    server.host = m_dir->filePath(QString(200, QLatin1Char('s'))); // no server listens there
    server.port = 5;
    server.database = QStringLiteral("zintra");
    server.sslmode = QStringLiteral("disable");
    m_shown = server;
    m_window->search();
    QTest::qWait(1100); // the status line's refresh
    QVERIFY(m_window->problemLabel()->isVisible());
    QVERIFY(m_window->statusLabel()->text().contains(reason));
    QCOMPARE(m_window->statusLabel()->toolTip(), m_window->statusLabel()->text());
    QCOMPARE(m_window->minimumSizeHint().width(), before);
    QVERIFY2(m_window->sizeHint().width() <= 1280, qPrintable(QString::number(m_window->sizeHint().width())));
}

// Ctrl+arrows move the current row without selecting it: the details, the
// dialogs and the changes follow the highlighted record, never the row the
// focus frame moved to; each command's line replaces the last one's.
void tst_HistoryWindow::commandsActOnTheHighlightedRecordAndSayWhatTheyDid()
{
    m_store->insert({makeRecord(QStringLiteral("Garnacha"), utc(2026, 5, 1)),
                     makeRecord(QStringLiteral("Lote C"), utc(2026, 5, 2)),
                     makeRecord(QStringLiteral("Lote B"), utc(2026, 5, 3))});
    open();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(shownLabels(), (QStringList {"Lote B", "Lote C", "Garnacha"}));
    QTableView *view = m_window->records();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(m_window->model()->index(2, 1)).center());
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(view->selectionModel()->currentIndex().row(), 0);
    QCOMPARE(detail(QStringLiteral("Etiqueta")), QString("Garnacha"));

    m_window->doneLabel()->say(QStringLiteral("Exportado: 3 registros a h.csv"));
    m_messages->formAnswers.enqueue({QStringLiteral("cubeta rayada")});
    QTest::mouseClick(m_window->voidButton(), Qt::LeftButton);
    QCOMPARE(
        m_messages->forms.last().intro,
        QString(
            "El registro «Garnacha» de 01/05/2026 12:00:00 queda en el historial, marcado como anulado."));
    QCOMPARE(m_window->model()->index(2, HistoryModel::State).data().toString(), QString("Anulada"));
    QCOMPARE(m_window->model()->index(0, HistoryModel::State).data().toString(), QString());
    QCOMPARE(m_window->doneLabel()->text(), QString("Anulado «Garnacha» (01/05/2026 12:00:00)"));

    m_messages->formAnswers.enqueue({QStringLiteral("era otra cubeta")});
    QTest::mouseClick(m_window->restoreButton(), Qt::LeftButton);
    QCOMPARE(m_window->doneLabel()->text(), QString("Restaurado «Garnacha» (01/05/2026 12:00:00)"));

    m_messages->formAnswers.enqueue({QStringLiteral("Garnacha 24"), QStringLiteral("luis"),
                                     QStringLiteral(""), QStringLiteral("error de tecleo")});
    QTest::mouseClick(m_window->correctButton(), Qt::LeftButton);
    QCOMPARE(m_messages->forms.last().fields[0].text, QString("Garnacha"));
    QCOMPARE(m_window->doneLabel()->text(),
             QString("Corregido «Garnacha 24» (01/05/2026 12:00:00): etiqueta y analista"));
    QCOMPARE(m_window->model()->index(0, HistoryModel::Label).data().toString(), QString("Lote B"));

    // A cancelled command leaves no earlier command's line behind.
    m_messages->formAnswers.enqueue({});
    QTest::mouseClick(m_window->correctButton(), Qt::LeftButton);
    QCOMPARE(m_window->doneLabel()->text(), QString());

    m_window->verifyIntegrity();
    QCOMPARE(m_window->doneLabel()->text(), QString("Verificada la integridad: Historial íntegro"));
    QCOMPARE(m_messages->errors(), QStringList());
}

// The server answered when the window opened and stops: the very next search
// shows this workstation's records, not an empty table.
void tst_HistoryWindow::aServerThatStopsShowsTheLocalRecordsAtTheFirstSearch()
{
    PostgresServer server;
    START_POSTGRES(server);
    m_store->insert({makeRecord(QStringLiteral("En cola"), utc(2026, 1, 11))}, true);
    history::Store(server.location(), QStringLiteral("server-filler"))
        .insert({makeRecord(QStringLiteral("En el servidor"), utc(2026, 1, 10))});
    m_shown = server.location();
    open();
    QCOMPARE(shownLabels(), QStringList {QStringLiteral("En el servidor")});
    QVERIFY(server.stop());
    m_window->search();
    QCOMPARE(shownLabels(), QStringList {QStringLiteral("En cola")});
    QCOMPARE(m_window->model()->index(0, HistoryModel::State).data().toString(),
             QStringLiteral("Pendiente de envío"));
    QVERIFY2(m_window->problemLabel()->text().endsWith(QStringLiteral("«Pendiente de envío».")),
             qPrintable(m_window->problemLabel()->text()));
}

// A rescue file brought from elsewhere: with nothing found beside the
// history the file dialog opens at once; with files found, "Otro archivo…"
// opens it. The history itself is refused, not merged into itself.
void tst_HistoryWindow::incorporarTakesAFileTheUserChooses()
{
    QTemporaryDir elsewhere;
    QString brought;
    {
        history::Location other;
        other.sqlitePath = elsewhere.filePath(QStringLiteral("otro.sqlite"));
        history::RescueFile rescue(other, QStringLiteral("rescue"));
        QVERIFY(rescue.keep({makeRecord(QStringLiteral("Traída"), utc(2026, 1, 12))}, false));
        brought = rescue.path();
    }
    open();
    m_messages->fileAnswers.enqueue({brought});
    m_window->mergeRecords();
    QCOMPARE(m_messages->choices.size(), 0);
    QCOMPARE(m_messages->fileDialogs.size(), 1);
    QCOMPARE(m_messages->fileDialogs.last().folder, m_dir->path());
    QCOMPARE(m_window->doneLabel()->text(),
             QStringLiteral("Incorporados a %1: 1 registro nuevo de %2 (0 ya estaban)")
                 .arg(m_location.describe(), brought));
    QCOMPARE(shownLabels(), QStringList {QStringLiteral("Traída")});

    // A rescue file beside the history now: the list offers it and another.
    {
        history::RescueFile rescue(m_location, QStringLiteral("rescue"));
        QVERIFY(rescue.keep({makeRecord(QStringLiteral("Rescatada"), utc(2026, 1, 11))}, false));
    }
    m_messages->choiceAnswers.enqueue(1);
    m_messages->fileAnswers.enqueue({m_location.sqlitePath});
    m_window->mergeRecords();
    QCOMPARE(m_messages->choices.last().rows.last(), QStringList {QStringLiteral("Otro archivo…")});
    QCOMPARE(m_messages->choices.last().rows.size(), 2);
    QCOMPARE(
        m_messages->errors(),
        QStringList {QStringLiteral("El archivo elegido es el propio historial: ") + m_location.sqlitePath});
    QCOMPARE(shownLabels(), QStringList {QStringLiteral("Traída")});

    m_messages->choiceAnswers.enqueue(-1);
    m_window->mergeRecords();
    QCOMPARE(m_window->doneLabel()->text(), QString());
}

// An empty server beside this workstation's records: the notice says so;
// once Incorporar… sent them, it is gone and the status line says what went.
void tst_HistoryWindow::incorporarOnAnEmptyServerClearsItsNotice()
{
    PostgresServer server;
    START_POSTGRES(server);
    m_store->insert({makeRecord(QStringLiteral("De este equipo"), utc(2026, 1, 11))});
    history::Store(server.location(), QStringLiteral("server-schema")).insert({});
    m_shown = server.location();
    open();
    QTRY_VERIFY(
        m_window->problemLabel()->text().startsWith(QStringLiteral("El servidor no tiene registros")));
    m_messages->choiceAnswers.enqueue(0);
    m_window->mergeRecords();
    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(shownLabels(), QStringList {QStringLiteral("De este equipo")});
    QTest::qWait(50); // the count that follows the search
    QCOMPARE(m_window->problemLabel()->text(), QString());
    QVERIFY(m_window->problemLabel()->isHidden());
    QCOMPARE(m_window->doneLabel()->text(),
             QStringLiteral("Incorporados a %1: 1 registro nuevo de %2 (0 ya estaban)")
                 .arg(server.location().describe(), m_location.sqlitePath));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_HistoryWindow)

#include "tst_historywindow.moc"
