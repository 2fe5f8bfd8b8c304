// The printed report's page: where its rules and texts fall for a page size
// and a FilaActual, the heading's date and time, and how a page is painted.

#include "platform/clock.h"
#include "platform/error.h"
#include "print/pdfextras.h"
#include "print/reportlayout.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <climits>

using print::ReportLayout;
using print::ReportText;

namespace {

// The A4 printable area at 1200 dpi with Qt's default margins.
constexpr int kW = 9583;
constexpr int kH = 13699;
// Its measures, worked out by hand: p = R(13699 / 55.125) = R(248.51) = 249,
// t0 = R(517.72) = 518, t1 = R(766.22) = 766, text top R(793.85) = 794.
constexpr int kP = 249;
constexpr int kT0 = 518;
constexpr int kT1 = 766;
constexpr int kTextTop = 794;

// Every cell names itself, so a text shows which cell it came from.
platform::CellTable namedCells()
{
    platform::CellTable cells;
    for (int r = 0; r < platform::CellTable::kRows; ++r)
        for (int c = 0; c < platform::CellTable::kColumns; ++c)
            cells.setCell(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
    return cells;
}

bool horizontal(const QLine &line)
{
    return line.y1() == line.y2() && line.x1() != line.x2();
}

QString describe(const QList<QLine> &lines)
{
    QStringList parts;
    for (const QLine &l : lines)
        parts << QStringLiteral("(%1,%2)-(%3,%4)").arg(l.x1()).arg(l.y1()).arg(l.x2()).arg(l.y2());
    return parts.join(QLatin1Char(' '));
}

QString describe(const QList<ReportText> &texts)
{
    QStringList parts;
    for (const ReportText &t : texts)
        parts << QStringLiteral("(%1,%2) %3").arg(t.topLeft.x()).arg(t.topLeft.y()).arg(t.text);
    return parts.join(QLatin1String(" | "));
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT
private slots:
    void emptyTablePage();
    void rulesAndRows_data();
    void rulesAndRows();
    void dataRowsColumnByColumn();
    void halvesToEven_data();
    void halvesToEven();
    void farBeyondTheTableIsRefused();
    void heading_data();
    void heading();
    void longLabelCoversTheRulesItCrosses();
    void lineFeedInACellPrintsOnOneLine();
    void pdfPicturesAndSwatchesBelowTheTable_data();
    void pdfPicturesAndSwatchesBelowTheTable();
};

void TestReportLayout::emptyTablePage()
{
    const ReportLayout page = print::layOutReport(kW, kH, 1, QStringLiteral("H"), namedCells());

    const QList<QLine> lines {
        QLine(350, 518, 7143, 518), // top of the table
        QLine(350, 767, 7143, 767), // top of the header row, t0 + p
        QLine(350, 1016, 7143, 1016), // bottom
        QLine(689, 766, 689, 1015), // closes the number column, from t1 to t1 + p
        QLine(350, 518, 350, 1015), // left border
        QLine(1841, 766, 1841, 1015), // closes "Muestra"
        QLine(2504, 766, 2504, 1015), QLine(3167, 766, 3167, 1015), QLine(3830, 766, 3830, 1015),
        QLine(4493, 766, 4493, 1015), QLine(5156, 766, 5156, 1015), QLine(5819, 766, 5819, 1015),
        QLine(6482, 766, 6482, 1015), // left edge of "b*"
        QLine(7143, 518, 7143, 1015), // right border
    };
    QVERIFY2(page.lines == lines, qPrintable(describe(page.lines)));
    // The bottom rule reaches one pixel below the column rules.
    QCOMPARE(page.table, QRect(QPoint(350, 518), QPoint(7143, 1016)));

    const QList<ReportText> texts {
        {QPoint(497, 173), QStringLiteral("H")},
        {QPoint(2396, 552), QStringLiteral("Coordenadas con iluminante D65 y observador 10\u00ba")},
        {QPoint(456, 794), QStringLiteral("n\u00ba")},
        {QPoint(1009, 794), QStringLiteral("Muestra")},
        {QPoint(2106, 794), QStringLiteral("X")},
        {QPoint(2769, 794), QStringLiteral("Y")},
        {QPoint(3432, 794), QStringLiteral("Z")},
        {QPoint(4095, 794), QStringLiteral("L*")},
        {QPoint(4757, 794), QStringLiteral("C*")},
        {QPoint(5420, 794), QStringLiteral("h*")},
        {QPoint(6083, 794), QStringLiteral("a*")},
        {QPoint(6746, 794), QStringLiteral("b*")},
    };
    QVERIFY2(page.texts == texts, qPrintable(describe(page.texts)));
}

void TestReportLayout::rulesAndRows_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("row50Column"); // the one column of row 50 left with text; -1 for all
    QTest::addColumn<int>("horizontalRules");
    QTest::addColumn<int>("verticalRules");
    QTest::addColumn<int>("dataRows");

    QTest::newRow("N = 0 (a file of no rows): two rules, no value-column rules") << 0 << -1 << 2 << 3 << 0;
    QTest::newRow("empty table, N = 1: three rules, no data rows") << 1 << -1 << 3 << 11 << 0;
    QTest::newRow("one sample: four rules, one row") << 2 << -1 << 4 << 11 << 1;
    QTest::newRow("three samples: six rules, three rows") << 4 << -1 << 6 << 11 << 3;
    QTest::newRow("49 samples (N = 50, row 50 empty but its number) print rows 1 to 49")
        << 50 << 0 << 52 << 11 << 49;
    QTest::newRow("full table (N held at 50, row 50 filled) prints rows 1 to 50")
        << 50 << -1 << 53 << 11 << 50;
    QTest::newRow("row 50 holding only a label is printed") << 50 << 1 << 53 << 11 << 50;
    QTest::newRow("row 50 holding only b* is printed") << 50 << 9 << 53 << 11 << 50;
    QTest::newRow("a filled row 50 below N = 49 stays out") << 49 << -1 << 51 << 11 << 48;
}

void TestReportLayout::rulesAndRows()
{
    QFETCH(int, n);
    QFETCH(int, row50Column);
    QFETCH(int, horizontalRules);
    QFETCH(int, verticalRules);
    QFETCH(int, dataRows);

    platform::CellTable cells = namedCells();
    if (row50Column >= 0)
        for (int c = 1; c < platform::CellTable::kColumns; ++c)
            if (c != row50Column)
                cells.setCell(c, 50, QString());
    const ReportLayout page = print::layOutReport(kW, kH, n, QString(), cells);

    // The table ends on its bottom rule, rule horizontalRules - 1.
    const int bottom = kT1 + (horizontalRules - 2) * kP;
    QList<int> ruleYs;
    int verticals = 0;
    for (const QLine &line : page.lines) {
        if (horizontal(line)) {
            QCOMPARE(line.x1(), 350);
            QCOMPARE(line.x2(), 7143);
            ruleYs << line.y1();
        } else {
            ++verticals;
            QCOMPARE(line.x1(), line.x2());
            QCOMPARE(line.y2(), bottom); // every column rule ends at the table's bottom
        }
    }
    QCOMPARE(ruleYs.size(), horizontalRules);
    for (int i = 0; i < ruleYs.size(); ++i)
        QCOMPARE(ruleYs.at(i), kT0 + i * kP);
    QCOMPARE(verticals, verticalRules);
    // The table's box is what the rules span.
    QRect span(page.lines.first().p1(), page.lines.first().p2());
    for (const QLine &line : page.lines)
        span |= QRect(line.p1(), line.p2()).normalized();
    QCOMPARE(page.table, span);

    // Heading, title and ten headers, then ten texts for each data row.
    QCOMPARE(page.texts.size(), 12 + 10 * dataRows);
    QStringList numbers;
    for (const ReportText &text : page.texts.mid(12, dataRows))
        numbers << text.text;
    QStringList expected;
    for (int r = 1; r <= dataRows; ++r)
        expected << QStringLiteral("c0r%1").arg(r);
    QCOMPARE(numbers, expected);
    // The last row printed stands one pitch above the bottom rule.
    if (dataRows > 0)
        QCOMPARE(page.texts.at(12 + dataRows - 1).topLeft.y(), kTextTop + dataRows * kP);
}

void TestReportLayout::dataRowsColumnByColumn()
{
    const ReportLayout page = print::layOutReport(kW, kH, 3, QString(), namedCells());

    // Column 0 at R(W / 21) = 456, column 1 at R(W / 12) = 799, column c at
    // R(W / 14.8821) + c * q = 644 + c * 663; row r at 794 + r * 249.
    QList<ReportText> expected;
    const int columnX[] = {456, 799, 1970, 2633, 3296, 3959, 4622, 5285, 5948, 6611};
    for (int c = 0; c < 10; ++c)
        for (int r = 1; r <= 2; ++r)
            expected.append({QPoint(columnX[c], kTextTop + r * kP), QStringLiteral("c%1r%2").arg(c).arg(r)});
    const QList<ReportText> rows = page.texts.mid(12);
    QVERIFY2(rows == expected, qPrintable(describe(rows)));
}

void TestReportLayout::halvesToEven_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("titleX");
    QTest::addColumn<int>("labelX");

    // W / 4 and W / 12 both end in .5 for W = 9582 and 9594.
    QTest::newRow("2395.5 up to 2396, 798.5 down to 798") << 9582 << 2396 << 798;
    QTest::newRow("2398.5 down to 2398, 799.5 up to 800") << 9594 << 2398 << 800;
}

void TestReportLayout::halvesToEven()
{
    QFETCH(int, width);
    QFETCH(int, titleX);
    QFETCH(int, labelX);

    const ReportLayout page = print::layOutReport(width, kH, 2, QString(), namedCells());
    QCOMPARE(page.texts.at(1).topLeft.x(), titleX);
    QCOMPARE(page.texts.at(12 + 1).text, QStringLiteral("c1r1"));
    QCOMPARE(page.texts.at(12 + 1).topLeft.x(), labelX);
}

void TestReportLayout::farBeyondTheTableIsRefused()
{
    // The bottom of the table, t1 + N * p, would wrap around in 32 bits.
    try {
        print::layOutReport(kW, kH, INT_MAX, QString(), namedCells());
        QFAIL("no error raised");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()), QStringLiteral("Integer overflow"));
    }
}

void TestReportLayout::heading_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");

    const QDate day(2024, 3, 5);
    const QString coordenadas = QStringLiteral("ZINTRA - Coordenadas");
    QTest::newRow("Spanish date, blank, time without the zone")
        << "es_ES" << coordenadas << QDateTime(day, QTime(14, 7, 9))
        << "ZINTRA - Coordenadas          (5/3/24 14:07:09)";
    QTest::newRow("exactly midnight: the blank and the time are left out")
        << "es_ES" << coordenadas << QDateTime(day, QTime(0, 0)) << "ZINTRA - Coordenadas          (5/3/24)";
    QTest::newRow("a second past midnight keeps the time")
        << "es_ES" << coordenadas << QDateTime(day, QTime(0, 0, 1))
        << "ZINTRA - Coordenadas          (5/3/24 0:00:01)";
    QTest::newRow("a millisecond past midnight is not midnight")
        << "es_ES" << coordenadas << QDateTime(day, QTime(0, 0, 0, 1))
        << "ZINTRA - Coordenadas          (5/3/24 0:00:00)";
    QTest::newRow("caption naming a file") << "es_ES"
                                           << "ZINTRA - vino.vld" << QDateTime(day, QTime(9, 30, 0))
                                           << "ZINTRA - vino.vld          (5/3/24 9:30:00)";
    QTest::newRow("12-hour clock keeps its AM/PM")
        << "en_US" << coordenadas << QDateTime(day, QTime(14, 7, 9))
        << "ZINTRA - Coordenadas          (3/5/24 2:07:09 PM)";
    QTest::newRow("zone in front of the time goes with its blank")
        << "zh_CN" << coordenadas << QDateTime(day, QTime(14, 7, 9))
        << "ZINTRA - Coordenadas          (2024/3/5 14:07:09)";
    QTest::newRow("quoted literals stay")
        << "bg_BG" << coordenadas << QDateTime(day, QTime(14, 7, 9))
        << "ZINTRA - Coordenadas          (5.03.24 \u0433. 14:07:09 \u0447.)";
}

void TestReportLayout::heading()
{
    QFETCH(QString, locale);
    QFETCH(QString, caption);
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);

    QCOMPARE(print::reportHeading(caption, platform::dateTimeText(moment, QLocale(locale))), expected);
}

void TestReportLayout::longLabelCoversTheRulesItCrosses()
{
    // A small page: p = 25, t1 = 78, x0 = 192, q = 69, text top 81; the
    // label column starts at R(1000 / 12) = 83.
    platform::CellTable cells;
    cells.setCell(1, 1, QStringLiteral("Una muestra de nombre muy largo"));
    cells.setCell(1, 2, QStringLiteral("Corta"));
    const ReportLayout page = print::layOutReport(1000, 1400, 3, QString(), cells);

    QImage image(1000, 1400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 5)); // the painter's own state must not leak in
        painter.setFont(QFont(QStringLiteral("Liberation Serif"), 30));
        print::paintReport(painter, page);
    }

    const auto black = [&](int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); };
    const int row1Top = 81 + 25;
    const int row2Top = 81 + 50;

    // Lines are one pixel of black: the rule at y = t0 + 2p = 103 is black,
    // the pixels above and below it are not.
    QVERIFY(black(150, 103));
    QVERIFY(!black(150, 102));
    QVERIFY(!black(150, 104));

    // Row 2's short label leaves the rule that closes "Muestra" whole...
    for (int y = row2Top; y < row2Top + 10; ++y)
        QVERIFY2(black(192, y), qPrintable(QStringLiteral("x0 rule broken at y = %1").arg(y)));
    // ...row 1's long one paints its white box over it.
    int hidden = 0;
    for (int y = row1Top; y < row1Top + 10; ++y)
        hidden += black(192, y) ? 0 : 1;
    QVERIFY2(hidden > 0, "the long label did not cover the rule");

    // Nothing of the painter's red pen.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            QVERIFY(qRed(image.pixel(x, y)) == qGreen(image.pixel(x, y)));
}

void TestReportLayout::lineFeedInACellPrintsOnOneLine()
{
    const auto paint = [](const QString &label) {
        platform::CellTable cells;
        cells.setCell(1, 1, label);
        cells.setCell(1, 2, QStringLiteral("Corta"));
        QImage image(1000, 1400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        print::paintReport(painter, print::layOutReport(1000, 1400, 3, QString(), cells));
        return image;
    };
    // A label read from a file may hold a line feed. It prints as the grid
    // shows it, the line feed as a blank: not run together, nothing below.
    QCOMPARE(paint(QStringLiteral("Tinto\nreserva")), paint(QStringLiteral("Tinto reserva")));
}

// The PDF's pictures and swatches on A4 at 1200 dpi, with the window's
// pictures (the plane at (1, 2), 301 x 301; the scale at (304, 2), 38 x 300:
// 3636 device pixels high from 24 down) and a font of ascent 100 and descent
// 20. One row is 13699 / 55 = 249 px; a swatch is 186 px, its label's
// baseline 279 px to the right of its left and 133 px below its top; the
// columns are (7143 - 350) / 3 = 2264 px apart.
void TestReportLayout::pdfPicturesAndSwatchesBelowTheTable_data()
{
    QTest::addColumn<int>("tableBottom");
    QTest::addColumn<int>("swatchCount");
    QTest::addColumn<int>("picturesPage");
    QTest::addColumn<QPoint>("planeAt");
    QTest::addColumn<QStringList>("swatches"); // "page x y" of each box's top-left

    QTest::newRow("3 samples: all below the table, a fourth swatch on a second line")
        << 1763 << 4 << 0 << QPoint(362, 2036)
        << QStringList {"0 350 5897", "0 2614 5897", "0 4878 5897", "0 350 6146"};
    QTest::newRow("full table: the pictures on a new page's top")
        << 13466 << 1 << 1 << QPoint(362, 24) << QStringList {"1 350 3885"};
    QTest::newRow("pictures just fitting stay; the swatches start the next page")
        << 9814 << 2 << 0 << QPoint(362, 10087) << QStringList {"1 350 0", "1 2614 0"};
    QTest::newRow("a swatch line crossing the bottom starts a page")
        << 9216 << 4 << 0 << QPoint(362, 9489)
        << QStringList {"0 350 13350", "0 2614 13350", "0 4878 13350", "1 350 0"};
    QTest::newRow("no swatches") << 1016 << 0 << 0 << QPoint(362, 1289) << QStringList {};
}

void TestReportLayout::pdfPicturesAndSwatchesBelowTheTable()
{
    QFETCH(int, tableBottom);
    QFETCH(int, swatchCount);
    QFETCH(int, picturesPage);
    QFETCH(QPoint, planeAt);
    QFETCH(QStringList, swatches);

    const QRect table(QPoint(350, 518), QPoint(7143, tableBottom));
    const print::PdfExtras extras = print::layOutPdfExtras(kH, table, QRect(1, 2, 301, 301),
                                                           QRect(304, 2, 38, 300), swatchCount, 100, 20);
    QCOMPARE(extras.picturesPage, picturesPage);
    QCOMPARE(extras.plane, QRect(planeAt, QSize(3612, 3612)));
    // The scale stands beside the plane as in the window.
    QCOMPARE(extras.scale, QRect(planeAt + QPoint(3636, 0), QSize(456, 3600)));
    QStringList places;
    for (const print::PdfSwatchPlace &place : extras.swatches) {
        places << QStringLiteral("%1 %2 %3").arg(place.page).arg(place.box.x()).arg(place.box.y());
        QCOMPARE(place.box.size(), QSize(186, 186));
        QCOMPARE(place.labelBaseline, place.box.topLeft() + QPoint(279, 133));
    }
    QCOMPARE(places, swatches);
}

// Painting text needs the font database of a Gui application.
QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
