// The Evolución window through its controls and the dialog seam, on runs
// held in a vector: wines found by the search and ticked, one series per
// wine in its own colour, a voided run left out, h* drawn continuous
// across 0°, the tooltips, PNG and PDF exports, and the keyboard.

#include "app/windows/evolutionwindow.h"
#include "fakemessages.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// A colour of chroma C at hue h°, measured on day `day` of March 2026.
history::ColourRun wineRun(const QString &label, int day, double L, double C, double h, bool voided = false)
{
    // The run stores a* and b*, not C* and h*, and std::cos takes radians. Chroma 50 at 358°
    // becomes a* about 49.97 and b* about -1.74, so the chart has to work the hue back out.
    const double radians = h * std::numbers::pi / 180;
    return {QDateTime(QDate(2026, 3, day), QTime(12, 0), Qt::UTC),
            label,
            L,
            C * std::cos(radians),
            C * std::sin(radians),
            voided,
            label + QString::number(day)};
}

std::vector<history::ColourRun> runsOf(const QString &label)
{
    if (label == QLatin1String("Tinto 1"))
        return {wineRun(label, 1, 40, 50, 358), wineRun(label, 2, 39, 49, 2),
                wineRun(label, 3, 99, 1, 90, true), wineRun(label, 9, 38, 47, 5)};
    if (label == QLatin1String("Tinto 2"))
        return {wineRun(label, 4, 45, 40, 20), wineRun(label, 8, 44, 39, 22)};
    if (label.startsWith(QLatin1String("Crianza <")))
        return {wineRun(label, 6, 30, 40, 10), wineRun(label, 7, 31, 41, 11)};
    if (label == QLatin1String("Anulado"))
        return {wineRun(label, 5, 50, 10, 30, true)};
    return {}; // "Rosado": recorded with its OIV indices alone, no colour
}

} // namespace

class tst_SeriesWindow : public QObject
{
    Q_OBJECT

private slots:
    // The windows' places stay out of the user's settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup() { m_window.reset(); }
    void ticksAndCharts();
    void nothingToDraw();
    void legendShowsWholeNames();
    void exports_data();
    void exports();
    void pointingAtAPointShowsItsTooltip();
    void keyboard();

private:
    void tick(const QString &label);
    FakeMessages m_messages;
    std::unique_ptr<EvolutionWindow> m_window;
    QTemporaryDir m_dir;
};

void tst_SeriesWindow::init()
{
    m_messages = FakeMessages();
    const auto labels = [](const QString &text) {
        return QStringList {QStringLiteral("Anulado"), QStringLiteral("Rosado"), QStringLiteral("Tinto 1"),
                            QStringLiteral("Tinto 2")}
            .filter(text, Qt::CaseInsensitive);
    };
    m_window = std::make_unique<EvolutionWindow>(runsOf, labels, m_messages);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_SeriesWindow::tick(const QString &label)
{
    // Finds only names listed under the current search, so a wine filtered out must be searched
    // for before it can be ticked.
    const auto items = m_window->matches()->findItems(label, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    items.first()->setCheckState(Qt::Checked);
}

void tst_SeriesWindow::ticksAndCharts()
{
    // Only the wines with a colour to chart are listed.
    QCOMPARE(m_window->matches()->count(), 2);
    QTest::keyClicks(m_window->search(), QStringLiteral("tinto"));
    QCOMPARE(m_window->matches()->count(), 2);
    tick(QStringLiteral("Tinto 2"));
    tick(QStringLiteral("Tinto 1"));
    QCOMPARE(m_window->wines(), (QStringList {"Tinto 2", "Tinto 1"}));
    // A new search keeps the ticks.
    m_window->search()->setText(QStringLiteral("1"));
    QCOMPARE(m_window->matches()->item(0)->checkState(), Qt::Checked);

    const QList<history::ChartLayout> &charts = m_window->charts();
    QStringList titles;
    for (const auto &c : charts)
        titles << c.title;
    QCOMPARE(titles.join(QLatin1Char('|')), QStringLiteral("L*|C*|h*|ΔE00 a la primera medición"));
    const history::ChartLayout &hue = charts[2];
    QCOMPARE(hue.series.size(), 2);
    QCOMPARE(hue.series[1].name, QStringLiteral("Tinto 1"));
    QVERIFY(hue.series[0].colour != hue.series[1].colour);
    QVERIFY(!hue.legend); // one legend for the four, above them
    // Three runs (the voided one left out); 358°, 2°, 5° drawn as 358, 362, 365.
    QCOMPARE(hue.series[1].points.size(), 3);
    QStringList ys;
    for (const auto &p : hue.series[1].points)
        ys << QString::number(p.y, 'f', 6);
    QCOMPARE(ys.join(QLatin1Char(' ')), QStringLiteral("358.000000 362.000000 365.000000"));
    QCOMPARE(hue.series[1].points[1].tooltip,
             QStringLiteral("02/03/2026 12:00\nTinto 1\nL* 39,00   C* 49,00   h* 2,00°\nΔE00 a la primera ")
                 + QString::number(charts[3].series[1].points[1].y, 'f', 2).replace(u'.', u','));
    QCOMPARE(charts[3].series[1].points[0].y, 0.0);
    // ΔE00's axis starts at 0, never below; h*'s labels read as angles
    // where the line runs past 360°; the date axis has its title.
    QCOMPARE(charts[3].yMin, 0.0);
    QVERIFY2(hue.yMax > 360, qPrintable(QString::number(hue.yMax)));
    for (const QString &label : hue.tickLabels)
        QVERIFY2(label.toDouble() >= 0 && label.toDouble() < 360, qPrintable(hue.tickLabels.join(u' ')));
    QCOMPARE(hue.tickLabels.size(), hue.yIntervals + 1);
    QCOMPARE(hue.xTitle, QStringLiteral("Fecha de la medición"));

    // Unticked, it goes.
    m_window->matches()->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(m_window->charts()[0].series.size(), 1);
    m_window->setWines({QStringLiteral("Tinto 1")});
    QCOMPARE(m_window->charts()[0].series[0].name, QStringLiteral("Tinto 1"));
    QCOMPARE(m_messages.shown.size(), 0);
}

void tst_SeriesWindow::nothingToDraw()
{
    // Nothing ticked, and wines without colour (the history's selection
    // of an OIV record, a wine whose only run is voided): no empty charts
    // dated 1970, but why there is nothing, and no export.
    QVERIFY(!m_window->chartsArea()->isVisible());
    QCOMPARE(m_window->nothingToDraw()->text(),
             QStringLiteral("Nada que dibujar: marque uno o más vinos en la lista."));
    m_window->setWines({QStringLiteral("Rosado"), QStringLiteral("Anulado")});
    QVERIFY(!m_window->chartsArea()->isVisible());
    QVERIFY(m_window->nothingToDraw()->isVisible());
    QCOMPARE(m_window->nothingToDraw()->text(),
             QStringLiteral("Nada que dibujar: Rosado, Anulado sin mediciones de color."));
    QVERIFY(!m_window->exportPngButton()->isEnabled());
    QVERIFY(!m_window->exportPdfButton()->isEnabled());

    // With one wine to draw, the charts come back and the others are named.
    m_window->setWines({QStringLiteral("Rosado"), QStringLiteral("Tinto 2")});
    QVERIFY(m_window->chartsArea()->isVisible());
    QVERIFY(!m_window->nothingToDraw()->isVisible());
    QVERIFY(m_window->exportPdfButton()->isEnabled());
    QCOMPARE(m_window->statusLine()->text(), QStringLiteral("Sin mediciones de color: Rosado."));
    QCOMPARE(m_window->charts()[0].series.size(), 1);
    QCOMPARE(m_messages.shown.size(), 0);
}

// Three wines with long labels: each name whole in the one legend (a
// chart's own legend cut them to a few letters), on as many lines as they
// need, in its wine's colour, and in the exported picture.
void tst_SeriesWindow::legendShowsWholeNames()
{
    const QStringList wines {QStringLiteral("Crianza <barrica> de Tempranillo 2024 lote 7"),
                             QStringLiteral("Crianza <roble> de Garnacha 2023 lote 12"),
                             QStringLiteral("Crianza <tina> de Monastrell 2022 lote 3")};
    m_window->setWines(wines);
    QLabel *legend = m_window->legend();
    QVERIFY(legend->isVisible());
    QTextDocument shown;
    shown.setHtml(legend->text());
    const QString text = shown.toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
    for (int k = 0; k < 3; ++k) {
        QVERIFY2(text.contains(QStringLiteral("● ") + wines[k]), qPrintable(text));
        QVERIFY(legend->text().contains(history::wineColour(k).name()));
    }
    QApplication::processEvents();
    QVERIFY2(
        legend->height() >= legend->heightForWidth(legend->width()),
        qPrintable(
            QStringLiteral("%1 < %2").arg(legend->height()).arg(legend->heightForWidth(legend->width()))));
    QVERIFY(m_window->chartsArea()->isAncestorOf(legend)); // exported with the charts
}

void tst_SeriesWindow::exports_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QByteArray>("start");
    // The hex escape ends at P, which is no hex digit, so the array holds byte 0x89 followed by
    // "PNG".
    QTest::newRow("PNG") << false << QByteArray("\x89PNG");
    QTest::newRow("PDF") << true << QByteArray("%PDF");
}

void tst_SeriesWindow::exports()
{
    QFETCH(bool, pdf);
    QFETCH(QByteArray, start);
    QPushButton *button = pdf ? m_window->exportPdfButton() : m_window->exportPngButton();
    // With no wine chosen there is nothing to export. The wines must be set before the click,
    // since click() does nothing on a disabled button.
    QVERIFY(!button->isEnabled());
    m_window->setWines({QStringLiteral("Tinto 1"), QStringLiteral("Tinto 2")});
    const QString path = m_dir.filePath(pdf ? QStringLiteral("e.pdf") : QStringLiteral("e.png"));
    // Queued before the click, because the file dialog is asked for and answered within it.
    m_messages.fileAnswers.enqueue({path});
    button->click();
    QCOMPARE(m_messages.errors(), QStringList());
    QCOMPARE(m_messages.fileDialogs.last().fileName,
             pdf ? QStringLiteral("evolucion.pdf") : QStringLiteral("evolucion.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.left(start.size()), start);
    if (!pdf) {
        const QImage image = QImage::fromData(bytes, "PNG");
        // The title above the charts.
        QCOMPARE(image.width(), m_window->chartsArea()->width());
        QVERIFY(image.height() > m_window->chartsArea()->height());
        // Tinto 1's colour is on the picture.
        int found = 0;
        // The mask drops the alpha byte, so only red, green and blue are compared. Colour 0
        // belongs to the first wine given to setWines().
        const QRgb colour = history::wineColour(0).rgb() & 0xffffff;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found += (image.pixel(x, y) & 0xffffff) == colour;
        QVERIFY(found > 0);
    }
}

void tst_SeriesWindow::pointingAtAPointShowsItsTooltip()
{
    m_window->setWines({QStringLiteral("Tinto 1")});
    auto *view = qobject_cast<QAbstractScrollArea *>(m_window->plots().first());
    QVERIFY(view);
    // A pixel of Tinto 1's points (its colour), then the pointer on it.
    const QImage picture = view->viewport()->grab().toImage();
    const QRgb colour = history::wineColour(0).rgb() & 0xffffff;
    // A negative x means "not found yet"; both loops stop at the first matching pixel.
    QPoint at(-1, -1);
    for (int y = 0; y < picture.height() && at.x() < 0; ++y)
        for (int x = 0; x < picture.width() && at.x() < 0; ++x)
            if ((picture.pixel(x, y) & 0xffffff) == colour)
                at = QPoint(x, y);
    QVERIFY(at.x() >= 0);
    // The viewport is the widget that receives a scroll area's mouse events, and the picture was
    // grabbed from it, so the pixel's coordinates serve unchanged. The tooltip may appear only
    // after more events, hence the retrying check.
    QTest::mouseMove(view->viewport(), at);
    QTRY_VERIFY2(QToolTip::text().contains(QStringLiteral("Tinto 1")), qPrintable(QToolTip::text()));
}

void tst_SeriesWindow::keyboard()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), m_window->search());
    QTest::keyClick(m_window.get(), Qt::Key_V, Qt::AltModifier); // &Vinos
    QCOMPARE(QApplication::focusWidget(), m_window->matches());
    QTest::keyClick(m_window->matches(), Qt::Key_Space); // ticks Tinto 1, the first listed
    QCOMPARE(m_window->wines(), QStringList {"Tinto 1"});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(tst_SeriesWindow)
#include "tst_serieswindow.moc"
