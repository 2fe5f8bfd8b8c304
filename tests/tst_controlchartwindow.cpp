// The Gráfico de control window through its controls and the dialog seam,
// on runs held in a vector: the wine found and charted, the runs that break
// a rule drawn red (in the layout and in the plot's pixels), the violation
// list, a refused baseline that changes nothing, the three exports, the
// keyboard, the texts of redrawn charts, and the plot module missing.

#include "app/windows/controlchartwindow.h"
#include "app/windows/statusline.h"
#include "externalprogram.h"
#include "fakemessages.h"
#include "platform/error.h"

#include <QDateEdit>
#include <QFile>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Run k of the control wine, measured on day k + 1 of 2026 at 9:00 UTC:
// small wobbles around L* 50, a* 10, b* 20, or L* `L` when given.
history::ColourRun controlRun(int k, double L = qQNaN(), bool voided = false)
{
    const QDateTime instant(QDate(2026, 1, 1).addDays(k), QTime(9, 0), Qt::UTC);
    const double l = std::isnan(L) ? 50 + 0.5 * std::sin(k) : L;
    return {
        instant, QStringLiteral("Control A"), l, 10 + 0.3 * std::cos(1.3 * k), 20 + 0.4 * std::sin(0.7 * k),
        voided,  QStringLiteral("c%1").arg(k)};
}

// The baseline's 20 runs, a voided run, three ordinary runs, one at L* 60
// (run 23 of the chart) and two more.
std::vector<history::ColourRun> controlRuns()
{
    std::vector<history::ColourRun> runs;
    for (int k = 0; k < 20; ++k)
        runs.push_back(controlRun(k));
    runs.push_back(controlRun(20, 90, true));
    for (int k = 21; k < 24; ++k)
        runs.push_back(controlRun(k));
    runs.push_back(controlRun(24, 60));
    runs.push_back(controlRun(25));
    runs.push_back(controlRun(26));
    return runs;
}

// The baseline's 20 runs, then `later` runs far off on L*: with 60, well
// over a hundred violations, more than the window's list shows at once.
std::vector<history::ColourRun> driftingRuns(int later = 60)
{
    std::vector<history::ColourRun> runs;
    for (int k = 0; k < 20; ++k)
        runs.push_back(controlRun(k));
    for (int k = 20; k < 20 + later; ++k)
        runs.push_back(controlRun(k, 60));
    return runs;
}

// The texts a plot shows (titles, tick labels), sorted.
QStringList shownTexts(QWidget *plot)
{
    QStringList texts;
    const auto *view = qobject_cast<QGraphicsView *>(plot);
    for (const QGraphicsItem *item : view->scene()->items()) {
        const auto *text = dynamic_cast<const QGraphicsTextItem *>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            texts << text->toPlainText();
    }
    texts.sort();
    return texts;
}

// The texts of a new plot of this size after drawing these charts in turn,
// each laid out, with no event loop run.
QStringList textsAfterDrawing(const QList<history::ChartLayout> &charts, QSize size)
{
    QWidget host;
    host.resize(size);
    app::HistoryPlot *plot = app::makeHistoryPlot(&host);
    plot->widget()->resize(size);
    host.show();
    for (const history::ChartLayout &chart : charts) {
        plot->show(chart);
        QCoreApplication::processEvents();
    }
    return shownTexts(plot->widget());
}

int pixelsOf(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return count;
}

} // namespace

class tst_ControlChartWindow : public QObject
{
    Q_OBJECT

private slots:
    // The windows' places stay out of the user's settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();
    void chartsTheChosenWine();
    void refusedBaselineChangesNothing();
    void exports_data();
    void exports();
    void exportsHoldEveryViolation();
    void longListShowsTheLatest();
    void keyboard();
    void redrawnChartsHaveOneSetOfAxes();
    void moduleMissing();

private:
    void showControl();
    FakeMessages m_messages;
    std::unique_ptr<ControlChartWindow> m_window;
    QTemporaryDir m_dir;
};

void tst_ControlChartWindow::init()
{
    m_messages = FakeMessages();
    const auto runs = [](const QString &label) {
        if (label == QLatin1String("Control B"))
            return driftingRuns();
        if (label == QLatin1String("Control C"))
            return driftingRuns(1200);
        return label == QLatin1String("Control A") ? controlRuns() : std::vector<history::ColourRun>();
    };
    const auto labels = [](const QString &text) {
        // Tinto 2021 was recorded with its OIV indices alone: no colour.
        QStringList all {QStringLiteral("Control A"), QStringLiteral("Tinto 2021")};
        return all.filter(text, Qt::CaseInsensitive);
    };
    m_window = std::make_unique<ControlChartWindow>(runs, labels, m_messages);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_ControlChartWindow::cleanup()
{
    m_window.reset();
}

void tst_ControlChartWindow::showControl()
{
    QTest::keyClicks(m_window->search(), QStringLiteral("contr"));
    QCOMPARE(m_window->matches()->count(), 1);
    m_window->showButton()->click();
}

void tst_ControlChartWindow::chartsTheChosenWine()
{
    // Only the wines with a colour to chart are offered.
    QCOMPARE(m_window->matches()->count(), 1);
    QCOMPARE(m_window->matches()->item(0)->text(), QStringLiteral("Control A"));
    showControl();
    QCOMPARE(m_messages.shown.size(), 0);
    QCOMPARE(m_window->wine(), QStringLiteral("Control A"));
    const history::ControlLayout &layout = m_window->layout();
    QCOMPARE(layout.charts.size(), 6);
    // 26 runs charted (the voided one left out); run 23, at L* 60, alone red on L*.
    const auto &points = layout.charts[0].series[0].points;
    QCOMPARE(points.size(), 26);
    QList<int> red;
    for (int i = 0; i < points.size(); ++i)
        if (points[i].colour == history::kActionPoint)
            red.append(i);
    QCOMPARE(red, QList<int> {23});

    // The list beside: one row per run, its rules together; opened, each
    // rule with its value, its meaning in the tooltip.
    QTreeWidget *list = m_window->violations();
    QCOMPARE(list->topLevelItemCount(), layout.violationRuns.size());
    const QTreeWidgetItem *first = list->topLevelItem(0);
    QCOMPARE(first->text(0), QStringLiteral("25/01/2026 09:00"));
    QVERIFY2(first->text(1).startsWith(QStringLiteral("L*: 1-2s, 1-3s")), qPrintable(first->text(1)));
    QVERIFY(first->childCount() >= 2);
    QCOMPARE(first->child(1)->text(1), QStringLiteral("L* 1-3s"));
    QCOMPARE(first->child(1)->text(2), QStringLiteral("60,00"));
    QCOMPARE(first->child(1)->toolTip(1),
             QStringLiteral("Una medición más allá de 3 s: error aleatorio o sistemático grande."));
    int rules = 0;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        rules += list->topLevelItem(r)->childCount();
    QCOMPARE(rules, layout.violations.size());

    // The plot draws the red run in red; a chart with no red run has none.
    QWidget *lPlot = m_window->plots().first();
    QVERIFY(pixelsOf(lPlot->grab().toImage(), history::kActionPoint.rgb()) > 0);
    QVERIFY(std::none_of(layout.charts[2].series[0].points.begin(), layout.charts[2].series[0].points.end(),
                         [](const history::ChartPoint &p) { return p.colour == history::kActionPoint; }));
    QCOMPARE(pixelsOf(m_window->plots()[2]->grab().toImage(), history::kActionPoint.rgb()), 0);
}

void tst_ControlChartWindow::refusedBaselineChangesNothing()
{
    showControl();
    const auto before = m_window->layout().charts[0].series[0].points.size();
    m_window->dateRangeChoice()->click();
    m_window->fromDate()->setDate(QDate(2025, 6, 1));
    m_window->toDate()->setDate(QDate(2025, 6, 30));
    m_window->showButton()->click();
    QCOMPARE(m_messages.errors(),
             QStringList {
                 "La línea de base del 01/06/2025 al 30/06/2025 tiene 0 mediciones; hacen falta al menos 2"});
    QCOMPARE(m_window->layout().charts[0].series[0].points.size(), before);
    QCOMPARE(m_window->wine(), QStringLiteral("Control A"));

    // Ten days of January as the baseline: the runs before the range charted, not judged.
    m_messages.clear();
    m_window->fromDate()->setDate(QDate(2026, 1, 5));
    m_window->toDate()->setDate(QDate(2026, 1, 14));
    m_window->showButton()->click();
    QCOMPARE(m_messages.errors(), QStringList());
    QVERIFY(m_window->layout().charts[0].series[0].points[23].colour == history::kActionPoint);
    // A wine without colour, chosen from the history's selection: said,
    // and the charts stay.
    m_messages.clear();
    const auto drawn = m_window->layout().charts[0].series[0].points.size();
    m_window->showWine(QStringLiteral("Tinto 2021"));
    QCOMPARE(m_messages.errors(), QStringList {"Nada que dibujar: Tinto 2021 no tiene mediciones de color"});
    QCOMPARE(m_window->wine(), QStringLiteral("Control A"));
    QCOMPARE(m_window->layout().charts[0].series[0].points.size(), drawn);
}

void tst_ControlChartWindow::exports_data()
{
    QTest::addColumn<int>("button"); // 0 PNG, 1 PDF, 2 CSV
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("PNG") << 0 << "Imagen PNG (*.png)" << QByteArray("\x89PNG");
    QTest::newRow("PDF") << 1 << "PDF (*.pdf)" << QByteArray("%PDF");
    QTest::newRow("CSV, semicolons and decimal commas")
        << 2 << "CSV (punto y coma, coma decimal) (*.csv)" << QByteArray("\xEF\xBB\xBFMagnitud;n;Media");
    QTest::newRow("CSV, commas and decimal points")
        << 2 << "CSV (coma, punto decimal) (*.csv)" << QByteArray("\xEF\xBB\xBFMagnitud,n,Media");
}

void tst_ControlChartWindow::exports()
{
    QFETCH(int, button);
    QFETCH(QString, filter);
    QFETCH(QByteArray, start);
    QPushButton *buttons[3]
        = {m_window->exportPngButton(), m_window->exportPdfButton(), m_window->exportCsvButton()};
    QVERIFY(!buttons[button]->isEnabled()); // nothing to export yet
    showControl();
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    m_messages.fileAnswers.enqueue({}); // cancelled: nothing written
    buttons[button]->click();
    QVERIFY(!QFile::exists(path));
    m_messages.fileAnswers.enqueue({path});
    m_messages.filterAnswers.enqueue(filter);
    buttons[button]->click();
    QCOMPARE(m_messages.errors(), QStringList());
    QCOMPARE(m_messages.fileDialogs.last().filter.section(QStringLiteral(";;"), 0, 0).isEmpty(), false);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.left(start.size()), start);
    if (button == 0)
        QVERIFY(!QImage::fromData(bytes, "PNG").isNull());
    if (button == 2) {
        QVERIFY(bytes.contains("L*;20;") || bytes.contains("L*,20,"));
        QCOMPARE(bytes.count('\n'), 1 + 6 + 1 + 1 + 26);
    }
}

void tst_ControlChartWindow::exportsHoldEveryViolation()
{
    m_window->showWine(QStringLiteral("Control B"));
    const QList<history::ViolationRow> &violations = m_window->layout().violations;
    QVERIFY2(violations.size() > 100, qPrintable(QString::number(violations.size())));
    QTreeWidget *list = m_window->violations();
    QVERIFY(list->indexAt(QPoint(2, list->viewport()->height() - 2)).row()
            < list->topLevelItemCount() - 1); // the list shows only some of them

    const QString png = m_dir.filePath(QStringLiteral("b.png"));
    m_messages.fileAnswers.enqueue({png});
    m_window->exportPngButton()->click();
    QCOMPARE(m_messages.errors(), QStringList());
    const QImage image(png);
    QVERIFY(!image.isNull());
    // A line of text per violation under the charts.
    QVERIFY2(image.height() > m_window->plots().first()->height() * 3 + violations.size() * 14,
             qPrintable(QString::number(image.height())));

    const QString pdf = m_dir.filePath(QStringLiteral("b.pdf"));
    m_messages.fileAnswers.enqueue({pdf});
    m_window->exportPdfButton()->click();
    QCOMPARE(m_messages.errors(), QStringList());
    QCOMPARE(m_window->statusLine()->text(),
             QStringLiteral("Exportado: %1 infracciones a b.pdf").arg(violations.size()));
    const ToolResult text
        = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    QVERIFY2(text.exitCode == 0, qPrintable(text.output));
    // Every row, on as many pages as they need, the last one whole.
    int rowsFound = 0;
    for (const QString &line : text.output.split(QLatin1Char('\n')))
        rowsFound += line.contains(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}")));
    QCOMPARE(rowsFound, violations.size());
    const history::ViolationRow &last = violations.last();
    QVERIFY2(
        text.output.contains(
            QStringLiteral("%1 %2 %3 %4 %5").arg(last.date, last.quantity, last.rule, last.value, last.z)),
        qPrintable(text.output.right(400)));
    QVERIFY(text.output.contains(QStringLiteral("de %1)").arg(violations.size())));
}

// 1,200 runs that break rules: the list shows the latest 1,000 under a
// row that counts the rest; the CSV export holds every run.
void tst_ControlChartWindow::longListShowsTheLatest()
{
    m_window->showWine(QStringLiteral("Control C"));
    const QList<history::ViolationRun> &runs = m_window->layout().violationRuns;
    QCOMPARE(runs.size(), 1200);
    QTreeWidget *list = m_window->violations();
    QCOMPARE(list->topLevelItemCount(), 1001);
    QCOMPARE(list->topLevelItem(0)->text(0),
             QStringLiteral("… y 200 mediciones anteriores con infracciones, todas en las exportaciones"));
    QCOMPARE(list->topLevelItem(0)->childCount(), 0);
    QCOMPARE(list->topLevelItem(1)->text(0), runs[200].date);
    QCOMPARE(list->topLevelItem(1000)->text(0), runs.last().date);
    QVERIFY(list->topLevelItem(1000)->childCount() > 0);

    const QString csv = m_dir.filePath(QStringLiteral("c.csv"));
    m_messages.fileAnswers.enqueue({csv});
    m_window->exportCsvButton()->click();
    QCOMPARE(m_messages.errors(), QStringList());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count('\n'), 1 + 6 + 1 + 1 + 1220);
}

void tst_ControlChartWindow::keyboard()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), m_window->search());
    QTest::keyClicks(m_window->search(), QStringLiteral("control"));
    QTest::keyClick(m_window->search(), Qt::Key_Return); // the wine found, charted
    QCOMPARE(m_window->wine(), QStringLiteral("Control A"));
    // Enter in "Primeras mediciones" draws with the new baseline.
    m_window->baselineRuns()->setFocus();
    m_window->baselineRuns()->selectAll();
    QTest::keyClicks(m_window->baselineRuns(), QStringLiteral("10"));
    QTest::keyClick(m_window->baselineRuns(), Qt::Key_Return);
    QVERIFY2(m_window->heading()->text().contains(QStringLiteral("línea de base: 10 mediciones")),
             qPrintable(m_window->heading()->text()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

// What the charts show the moment they are redrawn, before control returns
// to the event loop (as under the file dialog of a click on Exportar…
// handled together with the Enter that redrew them): what charts drawn
// afresh show. The old axes' labels and titles stayed drawn over the new.
void tst_ControlChartWindow::redrawnChartsHaveOneSetOfAxes()
{
    showControl();
    QCoreApplication::processEvents(); // Control A's charts laid out, as on the screen
    m_window->baselineRuns()->setValue(3);
    m_window->showWine(QStringLiteral("Control B")); // other dates, limits and ticks
    QCoreApplication::processEvents(); // lays the charts out; leaves what waits for deletion
    const QList<history::ChartLayout> &charts = m_window->layout().charts;
    for (int i = 0; i < history::kQuantityCount; ++i) {
        QWidget *plot = m_window->plots()[i];
        const QStringList shown = shownTexts(plot);
        QVERIFY2(shown.contains(charts[i].yTitle) && shown.contains(charts[i].xTitle),
                 qPrintable(shown.join(QLatin1String(" | "))));
        QCOMPARE(shown, textsAfterDrawing({charts[i]}, plot->size()));
    }
    // A plot given the other kind of y axis (h*'s angles, L*'s values)
    // shows that one alone.
    const QSize size = m_window->plots().first()->size();
    QCOMPARE(textsAfterDrawing({charts[0], charts[4]}, size), textsAfterDrawing({charts[4]}, size));
    QCOMPARE(textsAfterDrawing({charts[4], charts[0]}, size), textsAfterDrawing({charts[0]}, size));
}

void tst_ControlChartWindow::moduleMissing()
{
    try {
        ControlChartWindow window([](const QString &) { return std::vector<history::ColourRun>(); },
                                  [](const QString &) { return QStringList(); }, m_messages, nullptr,
                                  m_dir.filePath(QStringLiteral("nada.so")));
        QFAIL("made without its module");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()),
                 QStringLiteral("No se pueden mostrar los gráficos: falta el módulo ")
                     + m_dir.filePath("nada.so"));
    }
}

QTEST_MAIN(tst_ControlChartWindow)
#include "tst_controlchartwindow.moc"
