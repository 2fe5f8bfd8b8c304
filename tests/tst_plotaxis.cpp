// The Espectros plot's rules without a window: round ticks, the part of a
// spectrum drawn and its absorbance axis, a style per spectrum, the legend's
// count of what it leaves out.

#include "diagram/plotaxis.h"

#include <QSet>
#include <QTest>

#include <cmath>

class tst_PlotAxis : public QObject
{
    Q_OBJECT

private slots:
    void roundTicks_data();
    void roundTicks();
    void plottedLine_data();
    void plottedLine();
    void absorbanceTicks_data();
    void absorbanceTicks();
    void tenColoursThenLineStyles();
    void legendRest_data();
    void legendRest();
};

// The first three columns are the arguments, the other five the axis expected. Each expected step
// is 1, 2 or 5 times a power of ten.
void tst_PlotAxis::roundTicks_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("maxIntervals");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("intervals");
    QTest::addColumn<int>("decimals");
    QTest::newRow("visible range in 20 nm steps")
        << 380.0 << 780.0 << 20 << 380.0 << 780.0 << 20.0 << 20 << 0;
    // 400 nm in at most 10 intervals needs steps of at least 40, so the step is 50; both ends then
    // move outwards to its multiples, 350 and 800, which makes 9 intervals.
    QTest::newRow("visible range in at most 10") << 380.0 << 780.0 << 10 << 350.0 << 800.0 << 50.0 << 9 << 0;
    QTest::newRow("absorbance rounded up to a tick") << 0.0 << 1.37 << 10 << 0.0 << 1.4 << 0.2 << 7 << 1;
    // 0.105 over 10 intervals is 0.0105, rounded up to a step of 0.02; the top becomes 0.12 after
    // 6 steps, and the labels need two decimals.
    QTest::newRow("a pale wine") << 0.0 << 0.105 << 10 << 0.0 << 0.12 << 0.02 << 6 << 2;
    QTest::newRow("an opaque sample at the ceiling") << 0.0 << 6.3 << 10 << 0.0 << 7.0 << 1.0 << 7 << 0;
    // 0.1 is not exact in binary, so rounding 1.0 / 0.1 upwards carelessly could add an eleventh
    // interval and break the limit.
    QTest::newRow("a tick exactly at the top stays") << 0.0 << 1.0 << 10 << 0.0 << 1.0 << 0.1 << 10 << 1;
    // With both ends equal there is no width to divide, so the range becomes 2 to 3.
    QTest::newRow("empty range widened") << 2.0 << 2.0 << 10 << 2.0 << 3.0 << 0.1 << 10 << 1;
    QTest::newRow("reversed range taken as 0 to 1") << 5.0 << 1.0 << 10 << 0.0 << 1.0 << 0.1 << 10 << 1;
    // The replaced range still obeys the limit: 1 over 4 is 0.25, the next round step is 0.5, and
    // that leaves 2 intervals.
    QTest::newRow("not a number taken as 0 to 1")
        << std::numeric_limits<double>::quiet_NaN() << 1.0 << 4 << 0.0 << 1.0 << 0.5 << 2 << 1;
}

void tst_PlotAxis::roundTicks()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, maxIntervals);
    const diagram::AxisTicks ticks = diagram::roundTicks(low, high, maxIntervals);
    // arg() writes a double with six significant digits, so the last-bit errors of multiplied
    // steps do not matter, and a failure shows all five values at once.
    const QString got = QStringLiteral("%1..%2 step %3, %4 intervals, %5 decimals")
                            .arg(ticks.first)
                            .arg(ticks.last)
                            .arg(ticks.step)
                            .arg(ticks.intervals)
                            .arg(ticks.decimals);
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(double, step);
    QFETCH(int, intervals);
    QFETCH(int, decimals);
    const QString expected = QStringLiteral("%1..%2 step %3, %4 intervals, %5 decimals")
                                 .arg(first)
                                 .arg(last)
                                 .arg(step)
                                 .arg(intervals)
                                 .arg(decimals);
    QCOMPARE(got, expected);
    // Whatever the range, the axis covers it and stays within the limit.
    if (std::isfinite(low) && high > low) {
        // Compared as raw doubles, without the rounding of the texts above. The empty, reversed
        // and not-a-number rows are left out, since their ranges are replaced and need not cover
        // the input.
        QVERIFY(ticks.first <= low && ticks.last >= high);
        QVERIFY(ticks.intervals <= maxIntervals);
    }
}

void tst_PlotAxis::plottedLine_data()
{
    QTest::addColumn<QList<double>>("nm");
    QTest::addColumn<QList<double>>("absorbances");
    QTest::addColumn<QString>("drawn"); // "nm:A ..., highest H"
    // For 380 to 780 the points at 370 and 790 are kept, so that the line runs on past both edges,
    // while 360 and 800 are dropped. The highest is 0.5, although 370 has an absorbance of 1.
    QTest::newRow("10 nm beyond each end drawn, not counted for the axis")
        << QList<double> {360, 370, 380, 780, 790, 800} << QList<double> {2, 1, 0.5, 0.4, 1, 2}
        << "370:1 380:0.5 780:0.4 790:1, highest 0.5";
    // HUGE_VAL is infinity; it is cut to the ceiling of 6, so the point can be drawn and the
    // highest value stays finite.
    QTest::newRow("an opaque point stops at the ceiling")
        << QList<double> {380, 500, 780} << QList<double> {0.2, HUGE_VAL, 0.3}
        << "380:0.2 500:6 780:0.3, highest 6";
    QTest::newRow("above the ceiling stops there too")
        << QList<double> {380, 780} << QList<double> {7.5, 0.1} << "380:6 780:0.1, highest 6";
    // No points leave the joined list empty, which is why the expected text starts with the comma.
    QTest::newRow("nothing inside the range: highest 0")
        << QList<double> {200, 300} << QList<double> {1, 1} << ", highest 0";
}

void tst_PlotAxis::plottedLine()
{
    QFETCH(QList<double>, nm);
    QFETCH(QList<double>, absorbances);
    QFETCH(QString, drawn);
    const diagram::PlottedLine line
        = diagram::plottedLine(std::vector<double>(nm.begin(), nm.end()),
                               std::vector<double>(absorbances.begin(), absorbances.end()), 380, 780);
    QStringList points;
    for (const QPointF &p : line.points)
        points << QStringLiteral("%1:%2").arg(p.x()).arg(p.y());
    QCOMPARE(points.join(' ') + QStringLiteral(", highest %1").arg(line.highest), drawn);
}

void tst_PlotAxis::absorbanceTicks_data()
{
    QTest::addColumn<double>("highest");
    QTest::addColumn<QString>("axis");
    // The axis never ends below 0.1, so a plot whose highest value is 0 still has a range with a
    // width.
    QTest::newRow("empty plot: 0 to 0.1") << 0.0 << "0..0.1, 10 intervals, 2 decimals";
    QTest::newRow("clear sample below 0.1: still 0 to 0.1") << 0.04 << "0..0.1, 10 intervals, 2 decimals";
    QTest::newRow("a red wine rounded up to a tick") << 1.37 << "0..1.4, 7 intervals, 1 decimals";
    QTest::newRow("an opaque sample at the ceiling") << 6.0 << "0..6, 6 intervals, 0 decimals";
}

void tst_PlotAxis::absorbanceTicks()
{
    QFETCH(double, highest);
    QFETCH(QString, axis);
    const diagram::AxisTicks ticks = diagram::absorbanceTicks(highest);
    QCOMPARE(QStringLiteral("%1..%2, %3 intervals, %4 decimals")
                 .arg(ticks.first)
                 .arg(ticks.last)
                 .arg(ticks.intervals)
                 .arg(ticks.decimals),
             axis);
}

void tst_PlotAxis::tenColoursThenLineStyles()
{
    // A set keeps equal colours once, so a size of 10 after ten insertions proves that all ten
    // differ.
    QSet<QRgb> colours;
    for (int i = 0; i < 10; ++i) {
        const diagram::SeriesStyle style = diagram::seriesStyle(i);
        QCOMPARE(style.line, Qt::SolidLine);
        colours.insert(style.colour.rgb());
    }
    QCOMPARE(colours.size(), 10);
    // Then the same colours with other lines, five lines in all.
    QCOMPARE(diagram::seriesStyle(10).colour, diagram::seriesStyle(0).colour);
    QCOMPARE(diagram::seriesStyle(10).line, Qt::DashLine);
    // The tens choose the line and the units the colour: 23 has the third line, 49 the fifth and
    // last, and 50 starts again with the style of 0.
    QCOMPARE(diagram::seriesStyle(23).line, Qt::DotLine);
    QCOMPARE(diagram::seriesStyle(49).line, Qt::DashDotDotLine);
    QCOMPARE(diagram::seriesStyle(50).line, Qt::SolidLine);
    QCOMPARE(diagram::seriesStyle(50).colour, diagram::seriesStyle(0).colour);
}

void tst_PlotAxis::legendRest_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("rest");
    // The legend names up to 12 spectra. The rest is the number selected less 12: 13 leaves 1, 300
    // leaves 288, and with 12 or fewer the text is empty.
    QTest::newRow("all named") << 12 << "";
    QTest::newRow("one left out") << 13 << "y 1 más";
    QTest::newRow("many left out") << 300 << "y 288 más";
    QTest::newRow("none selected") << 0 << "";
}

void tst_PlotAxis::legendRest()
{
    QFETCH(int, selected);
    QFETCH(QString, rest);
    QCOMPARE(diagram::legendRest(selected), rest);
}

QTEST_APPLESS_MAIN(tst_PlotAxis)
#include "tst_plotaxis.moc"
