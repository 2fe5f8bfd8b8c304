// The control chart of a control wine: its statistics worked by hand (h*
// across 0°, ΔE00 to the baseline's mean colour against Little CMS), the
// baselines it refuses, a voided run left out, the rules kept to the runs
// after the baseline, a date-range baseline, the chart laid out (which runs
// are red, the lines, the violation list, the table for CSV), and
// zintra-calc --control with its exit codes.

#include "compare/colourdifference.h"
#include "history/chartlayout.h"
#include "history/controlchart.h"
#include "platform/error.h"
#include "tools/controlcommand.h"

#include <QTest>

#include <charconv>
#include <cmath>
#include <numbers>

// Checks control chart statistics, rules, layout and command output against results worked by
// hand. Small helpers build runs on numbered days; these go into history::controlChart, whose
// chart then feeds completedRules, layOutControlCharts and controlTable, while tools::printControl
// takes the runs directly. Quantities are addressed by index in the order L*, a*, b*, C*, h*,
// ΔE00, and runs by their place in the chart, where voided ones take no place. The table-driven
// tests get their rows from the function of the same name ending in _data. The tests share no
// state, so their order does not matter.
Q_DECLARE_METATYPE(history::BaselineChoice)

namespace {

using Runs = std::vector<history::ColourRun>;

// Run k measured on day k + 1 of March 2026 at 10:00 (+01:00).
history::ColourRun run(int k, double L, double a, double b, bool voided = false)
{
    // The fixed offset keeps the instants independent of the machine's time zone. Run 4, for
    // example, is 5 March at 10:00 local time and 09:00 UTC, and the layout test checks both
    // readings.
    const QDateTime instant(QDate(2026, 3, 1).addDays(k), QTime(10, 0), Qt::OffsetFromUTC, 3600);
    return {instant, QStringLiteral("Control"), L, a, b, voided, QStringLiteral("id%1").arg(k)};
}

// Baseline L* 50, 52, 54; a* 10, 12, 14; b* 20, 22, 24: mean 52, 12, 22,
// sd 2 each; then the later runs' L* (a* 12, b* 22).
Runs threeAndLater(const QList<double> &laterL)
{
    // The middle run equals the mean colour, so its ΔE00 to the mean is exactly 0; the hand
    // calculations below lean on that. With three runs the squared deviations of L* are 4, 0 and
    // 4, and 8 / (3 − 1) gives sd 2.
    Runs runs {run(0, 50, 10, 20), run(1, 52, 12, 22), run(2, 54, 14, 24)};
    // The current size serves as k, so the later runs carry on from index 3 (4 March) in date
    // order, and a run's k is also its index in the chart.
    for (double L : laterL)
        runs.push_back(run(static_cast<int>(runs.size()), L, 12, 22));
    return runs;
}

// Run k's colour at hue h°, of chroma 10 + k.
history::ColourRun hueRun(int k, double L, double h)
{
    // The chroma grows with k because a baseline quantity that never varies has sd 0 and is
    // refused. The callers vary L for the same reason.
    const double radians = h * std::numbers::pi / 180;
    return run(k, L, (10 + k) * std::cos(radians), (10 + k) * std::sin(radians));
}

history::BaselineChoice firstRuns(int n)
{
    // Sets the run count alone and leaves the other members at their defaults, so the baseline is
    // the first n runs and not a date range.
    history::BaselineChoice choice;
    choice.runs = n;
    return choice;
}

std::string shortest(double value)
{
    // Without a precision, to_chars writes the fewest digits that read back to the same double, at
    // most 24 characters, so 64 is ample. It adds no terminating null, which is why the string is
    // built from the two pointers.
    char cell[64];
    return std::string(cell, std::to_chars(cell, cell + sizeof cell, value).ptr);
}

QString violations(const history::ControlChart &chart)
{
    // Gives one word per violation, such as L*:1-2s@3 for rule 1-2s broken on L* at run 3, so a
    // whole chart can be compared as text. A chart without violations gives an empty string.
    QStringList parts;
    for (const auto &v : chart.violations)
        parts << QStringLiteral("%1:%2@%3")
                     .arg(history::quantityName(v.quantity), history::ruleName(v.rule))
                     .arg(v.run);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class tst_ControlChart : public QObject
{
    Q_OBJECT

private slots:
    void statisticsByHand();
    void hueAcrossZero();
    void refusals_data();
    void refusals();
    void voidedRunLeftOut();
    void rulesStartAfterTheBaseline();
    void dateRangeBaseline();
    void layout();
    void hueLabelsReadAsAngles_data();
    void hueLabelsReadAsAngles();
    void titlesWrap_data();
    void titlesWrap();
    void exportsUseTheirRoom();
    void legendNamesAreCut_data();
    void legendNamesAreCut();
    void controlCommand();
    void controlCommandExitCodes_data();
    void controlCommandExitCodes();
    void options_data();
    void options();
};

void tst_ControlChart::statisticsByHand()
{
    // Runs 3 and 4 lie at z (58 − 52) / 2 = 3 and (57 − 52) / 2 = 2.5. Their a* stays at the
    // baseline mean, so its z is 0.
    const auto chart = history::controlChart(threeAndLater({58, 57}), firstRuns(3));
    QCOMPARE(chart.baselineRuns, 3);
    QCOMPARE(chart.mean[0], 52.0);
    QCOMPARE(chart.sd[0], 2.0);
    QCOMPARE(chart.mean[1], 12.0);
    QCOMPARE(chart.sd[2], 2.0);
    QCOMPARE(chart.runs[3].z[0], 3.0);
    QCOMPARE(chart.runs[4].z[0], 2.5);
    QCOMPARE(chart.runs[3].z[1], 0.0);
    // ΔE00: each baseline run's to the mean colour, and the later runs' too.
    const compare::Lab mean {52, 12, 22};
    // Only the outer two baseline runs need a distance; the middle one is the mean colour and adds
    // 0 to the sum, which is still divided by 3.
    const double e0 = compare::deltaE00(mean, {50, 10, 20}), e2 = compare::deltaE00(mean, {54, 14, 24});
    const double eMean = (e0 + e2) / 3;
    // The lone eMean * eMean is the middle run's squared deviation, (0 − eMean)². The divisor is n
    // − 1 = 2, as for the other quantities.
    const double eSd
        = std::sqrt(((e0 - eMean) * (e0 - eMean) + eMean * eMean + (e2 - eMean) * (e2 - eMean)) / 2);
    QCOMPARE(chart.runs[1].value[5], 0.0);
    QCOMPARE(chart.mean[5], eMean);
    QCOMPARE(chart.sd[5], eSd);
    QCOMPARE(chart.runs[3].value[5], compare::deltaE00(mean, {58, 12, 22}));
    QCOMPARE(chart.runs[3].z[5], (chart.runs[3].value[5] - eMean) / eSd);
    // Exactly 3 s is only beyond 2 s; 2.5 s after it makes 2-2s.
    QVERIFY(chart.violations.size() >= 3);
    // Index 0 also pins the order of the list: the earliest run's L* violation comes first, and
    // its rule is 1-2s, since z 3 is not beyond 3.
    QCOMPARE(QStringLiteral("%1:%2@%3")
                 .arg(history::quantityName(chart.violations[0].quantity),
                      history::ruleName(chart.violations[0].rule))
                 .arg(chart.violations[0].run),
             QStringLiteral("L*:1-2s@3"));
    // Run 4 may complete rules on other quantities too, ΔE00 among them. Cutting to 15 characters,
    // the length of the two L* entries with their comma, keeps those out of the comparison.
    QCOMPARE(history::completedRules(chart, 4).left(15), QStringLiteral("L*:1-2s,L*:2-2s"));
}

void tst_ControlChart::hueAcrossZero()
{
    // A red wine between 359° and 1°: mean 0°, not 180°; sd √(4/3).
    const Runs runs {hueRun(0, 50, 359), hueRun(1, 51, 1), hueRun(2, 52, 359),
                     hueRun(3, 53, 1),   hueRun(4, 51, 2), hueRun(5, 52, 357)};
    const auto chart = history::controlChart(runs, firstRuns(4));
    // Rounding can leave the circular mean a hair above 0 or a hair below 360. Both are the same
    // angle, so both are accepted.
    QVERIFY2(std::abs(chart.mean[4]) < 1e-9 || std::abs(chart.mean[4] - 360) < 1e-9,
             qPrintable(QString::number(chart.mean[4], 'g', 17)));
    const double sd = std::sqrt(4.0 / 3);
    QVERIFY2(std::abs(chart.sd[4] - sd) < 1e-9, qPrintable(QString::number(chart.sd[4], 'g', 17)));
    // Hue 2° is 2 above the mean, z 2 / 1.155 = 1.73. Hue 357° must count as 3 below it, z −2.60,
    // and not as 357 above; hence the plus sign in the next check.
    QVERIFY2(std::abs(chart.runs[4].z[4] - 2 / sd) < 1e-9, qPrintable(QString::number(chart.runs[4].z[4])));
    QVERIFY2(std::abs(chart.runs[5].z[4] + 3 / sd) < 1e-9, qPrintable(QString::number(chart.runs[5].z[4])));
    // The value is the angle as measured; the chart draws it by the centre.
    QVERIFY2(std::abs(chart.runs[5].value[4] - 357) < 1e-9,
             qPrintable(QString::number(chart.runs[5].value[4])));
    // The drawn hue may differ from the measured one by whole turns: with the mean at 0 it is −3,
    // with the mean at 360 it is 357. The remainder check accepts either, and the distance check
    // demands the one beside the centre line.
    const double drawn = chart.charted(chart.runs[5], history::Quantity::h);
    QVERIFY2(std::abs(std::remainder(drawn - 357, 360)) < 1e-9 && std::abs(drawn - chart.mean[4]) < 5,
             qPrintable(QString::number(drawn)));
}

void tst_ControlChart::refusals_data()
{
    QTest::addColumn<QList<QList<double>>>("runs"); // L, a, b, voided
    // This column type works because BaselineChoice is declared as a metatype at the top; QFETCH
    // reads it back through the same registration.
    QTest::addColumn<history::BaselineChoice>("baseline");
    QTest::addColumn<QString>("error");
    // Each run is a plain list of doubles, with the voided flag as a fourth number, 0 or 1, which
    // the test turns back into a bool.
    const QList<QList<double>> three {{50, 10, 20, 0}, {52, 12, 22, 0}, {54, 14, 24, 0}};
    history::BaselineChoice byDate;
    byDate.byDate = true;
    // The range covers the whole of 2 March, which of the three runs holds just run 1: one short
    // of the minimum of 2.
    byDate.from = QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::OffsetFromUTC, 3600);
    byDate.to = QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59), Qt::OffsetFromUTC, 3600);

    QTest::newRow("a baseline of 1 run")
        << three << firstRuns(1) << "La línea de base debe tener al menos 2 mediciones, no 1";
    // A single run also pins the singular wording of the message; the row after it has the plural.
    QTest::newRow("one run, the default baseline of 20")
        << QList<QList<double>> {{50, 10, 20, 0}} << history::BaselineChoice {}
        << "Hay 1 medición válida, menos que las 20 de la línea de base";
    QTest::newRow("a voided run does not count")
        << QList<QList<double>> {{50, 10, 20, 0}, {52, 12, 22, 1}, {54, 14, 24, 0}} << firstRuns(3)
        << "Hay 2 mediciones válidas, menos que las 3 de la línea de base";
    QTest::newRow("a date range holding one run")
        << three << byDate
        << "La línea de base del 02/03/2026 al 02/03/2026 tiene 1 medición; hacen falta al menos 2";
    // With 21 runs the default baseline of 20 is filled, so the refusal comes from the spread and
    // not from the count. All quantities are constant here, and the message names L*, the first of
    // them.
    QTest::newRow("identical runs")
        << QList<QList<double>>(21, {51.3, 12.7, 21.9, 0}) << history::BaselineChoice {}
        << "La desviación típica de L* en la línea de base es cero: no se pueden calcular las puntuaciones z";
    QTest::newRow("b* the same in every run")
        << QList<QList<double>> {{50, 10, 20, 0}, {52, 12, 20, 0}, {54, 14, 20, 0}} << firstRuns(3)
        << "La desviación típica de b* en la línea de base es cero: no se pueden calcular las puntuaciones z";
    // Not a number makes the mean and sd not a number as well, and such an sd does not compare
    // equal to zero, so this case has a message of its own.
    QTest::newRow("a value that is not a number")
        << QList<QList<double>> {{50, 10, 20, 0}, {qQNaN(), 12, 22, 0}, {54, 14, 24, 0}} << firstRuns(3)
        << "La línea de base tiene valores de L* que no son números";
}

void tst_ControlChart::refusals()
{
    QFETCH(QList<QList<double>>, runs);
    QFETCH(history::BaselineChoice, baseline);
    QFETCH(QString, error);
    Runs input;
    for (const auto &r : runs)
        input.push_back(run(static_cast<int>(input.size()), r[0], r[1], r[2], r[3] != 0));
    // If controlChart returns normally, QFAIL ends the test. The text is compared whole, so the
    // row must be refused for its own reason and not for another.
    try {
        history::controlChart(input, baseline);
        QFAIL("not refused");
    } catch (const platform::Error &e) {
        QCOMPARE(QString::fromStdString(e.text()), error);
    }
}

void tst_ControlChart::voidedRunLeftOut()
{
    Runs runs = threeAndLater({52});
    // The voided run takes second place in the vector. Were it counted, the first three runs would
    // be L* 50, 90 and 52 with mean 64, not 52.
    runs.insert(runs.begin() + 1, run(9, 90, -40, 60, true)); // in the baseline's stretch
    runs.push_back(run(10, 10, 10, 10, true)); // after it
    const auto chart = history::controlChart(runs, firstRuns(3));
    QCOMPARE(chart.runs.size(), std::size_t(4));
    QCOMPARE(chart.mean[0], 52.0);
    QCOMPARE(chart.sd[0], 2.0);
    // The charted runs should be id0 to id3. Voided runs are dropped altogether, not kept with a
    // mark, so chart indices can differ from those of the input.
    for (const auto &r : chart.runs)
        QVERIFY(!r.uuid.contains(QLatin1String("9")) && r.uuid != QLatin1String("id10"));
    QCOMPARE(violations(chart), QString());
}

void tst_ControlChart::rulesStartAfterTheBaseline()
{
    // The baseline's last run lies beyond 2 s (nine runs at 50, one at 60:
    // mean 51, sd √10, z 2.85); the first later run beyond 2 s (58: z 2.21)
    // makes 1-2s alone, no 2-2s across the baseline's edge.
    Runs runs;
    // a* and b* cycle through a few values only to give them a spread; constant ones would have
    // the baseline refused. For L* the squares are 9 · 1 + 81 = 90, and 90 / 9 gives sd √10.
    for (int k = 0; k < 10; ++k)
        runs.push_back(run(k, k == 9 ? 60 : 50, 10 + k % 3, 20 + k % 2));
    runs.push_back(run(10, 58, 11, 20.5));
    const auto chart = history::controlChart(runs, firstRuns(10));
    QVERIFY2(chart.runs[9].z[0] > 2, qPrintable(QString::number(chart.runs[9].z[0])));
    // A baseline run gets a z like the others, but its evaluated flag stays false, and the rules
    // go by that flag rather than by the size of z.
    QVERIFY(!chart.runs[9].evaluated && chart.runs[10].evaluated);
    QVERIFY(history::completedRules(chart, 10).startsWith(QLatin1String("L*:1-2s")));
    QVERIFY(!history::completedRules(chart, 10).contains(QLatin1String("2-2s")));
    // firstRun is where the stretch of runs behind a violation begins. Checking it, and not just
    // the run that completes the rule, shows that no stretch reaches back into the baseline.
    for (const auto &v : chart.violations)
        QVERIFY(v.firstRun >= 10);
}

void tst_ControlChart::dateRangeBaseline()
{
    // Runs 0 and 1 before the range, 2..4 in it, 5 after.
    Runs runs {run(0, 70, 0, 0),   run(1, 30, 0, 0),   run(2, 50, 10, 20),
               run(3, 52, 12, 22), run(4, 54, 14, 24), run(5, 58, 12, 22)};
    history::BaselineChoice range;
    range.byDate = true;
    // From 3 March to the last millisecond of 5 March holds runs 2, 3 and 4, the same colours as
    // the usual baseline, so the mean is again 52.
    range.from = QDateTime(QDate(2026, 3, 3), QTime(0, 0), Qt::OffsetFromUTC, 3600);
    range.to = QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, 3600);
    const auto chart = history::controlChart(runs, range);
    QCOMPARE(chart.baselineRuns, 3);
    QCOMPARE(chart.mean[0], 52.0);
    // One letter per run: B for the baseline, E for a run the rules look at, and a dash for one
    // that is charted but not judged, as are the runs before the range.
    QString flags;
    for (const auto &r : chart.runs)
        flags += r.baseline ? QLatin1Char('B') : r.evaluated ? QLatin1Char('E') : QLatin1Char('-');
    QCOMPARE(flags, QStringLiteral("--BBBE"));
    // Run 0 lies at z 9 and run 1 at −11, but no rule looks at them.
    for (const auto &v : chart.violations)
        QCOMPARE(v.run, 5);
}

void tst_ControlChart::layout()
{
    // Later runs: 52 (in control), 58 (exactly 3 s: 1-2s, orange), 57
    // (2-2s with the one before: both red), 52.
    const auto chart = history::controlChart(threeAndLater({52, 58, 57, 52}), firstRuns(3));
    const auto layout = history::layOutControlCharts(chart);
    QCOMPARE(layout.charts.size(), 6);
    const history::ChartLayout &l = layout.charts[0];
    QCOMPARE(l.title, QStringLiteral("L* · media 52,00 · s 2,00"));
    QCOMPARE(layout.charts[5].title.section(QStringLiteral(" · "), 0, 0), QStringLiteral("ΔE00"));
    QCOMPARE(layout.charts[5].yTitle, QStringLiteral("ΔE00"));
    QStringList lines;
    for (const auto &line : l.lines)
        lines << QStringLiteral("%1 %2 %3%4")
                     .arg(line.name)
                     .arg(line.y)
                     .arg(line.colour.name(), line.dashed ? "-" : "");
    QCOMPARE(lines.join(QStringLiteral(", ")),
             QStringLiteral("Media = 52,00 52 #008000, +2 s = 56,00 56 #e08000-, −2 s = 48,00 48 #e08000-, "
                            "+3 s = 58,00 58 #a00000-, −3 s = 46,00 46 #a00000-"));
    QCOMPARE(l.series.size(), 1);
    QStringList colours;
    for (const auto &p : l.series[0].points)
        colours << p.colour.name();
    QCOMPARE(colours.join(QLatin1Char(' ')),
             QStringLiteral("#808080 #808080 #808080 #1f4e9a #d00000 #d00000 #1f4e9a"));
    QCOMPARE(l.series[0].points[4].y, 58.0);
    QCOMPARE(l.series[0].points[4].msecs,
             QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch());
    QVERIFY2(l.yMin < 46 && l.yMax > 58, qPrintable(QStringLiteral("%1..%2").arg(l.yMin).arg(l.yMax)));
    // Round ticks: 46 to 58 with 5 % spare is 45.4 to 58.6, widened to 45 to 60 in steps of 5.
    QCOMPARE(QStringLiteral("%1..%2 in %3").arg(l.yMin).arg(l.yMax).arg(l.yIntervals),
             QStringLiteral("45..60 in 3"));
    QCOMPARE(
        l.series[0].points[5].tooltip,
        QStringLiteral(
            "06/03/2026 10:00\nControl\nL* 57,00 (z 2,50)\nReglas: L*:1-2s, L*:2-2s, dE00:1-2s, dE00:2-2s"));

    // The list beside: one row per violation, in run order.
    QVERIFY(!layout.violations.isEmpty());
    const auto &first = layout.violations[0];
    QCOMPARE(
        QStringList({first.date, first.quantity, first.rule, first.value, first.z}).join(QLatin1Char('|')),
        QStringLiteral("05/03/2026 10:00|L*|1-2s|58,00|3,00"));
    QCOMPARE(first.run, 4);
    QCOMPARE(layout.violations.size(), static_cast<qsizetype>(chart.violations.size()));

    // The spreadsheet table: limits, an empty row, then every run.
    const QList<QStringList> table = history::controlTable(chart);
    QCOMPARE(table.size(), 1 + 6 + 1 + 1 + 7);
    QCOMPARE(table[1].join(QLatin1Char(';')),
             QStringLiteral("L*;3;52.000000;2.000000;46.000000;48.000000;56.000000;58.000000"));
    QVERIFY(table[7].isEmpty());
    QCOMPARE(table[8].first(), QStringLiteral("Fecha"));
    QCOMPARE(table[8].size(), 4 + 12 + 1);
    // A date a spreadsheet reads as one, and headings that are text.
    QCOMPARE(table[13].mid(0, 6).join(QLatin1Char(';')),
             QStringLiteral("05/03/2026 10:00:00;UTC+01:00;Control;no;58.000000;3.0000"));
    QCOMPARE(table[9][3], QStringLiteral("sí"));
    QCOMPARE(table[0].mid(4).join(QLatin1Char('|')),
             QStringLiteral("Media − 3 s|Media − 2 s|Media + 2 s|Media + 3 s"));

    // ΔE00's lower limits: the baseline's ΔE00 spread more than a third
    // of its mean, yet the limits stop at 0 in the table and on the chart.
    const auto q = static_cast<std::size_t>(history::Quantity::dE00);
    QVERIFY(chart.mean[q] - 3 * chart.sd[q] < 0);
    QCOMPARE(table[6][0], QStringLiteral("ΔE00"));
    QCOMPARE(table[6][4], QStringLiteral("0.000000"));
    QVERIFY(table[6][5].toDouble() >= 0);
    for (const auto &line : layout.charts[5].lines)
        QVERIFY2(line.y >= 0, qPrintable(line.name));
    QCOMPARE(layout.charts[5].lines[4].name, QStringLiteral("−3 s = 0,00"));
}

void tst_ControlChart::hueLabelsReadAsAngles_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("past a turn") << 370.0 << 0 << "10";
    QTest::newRow("below 0") << -20.0 << 0 << "340";
    // Rounding to no decimals turns 359.6 into 360, so the wrap to 0 has to hold for the rounded
    // figure too; wrapping before rounding alone would print 360.
    QTest::newRow("rounds up to a whole turn: 0") << 359.6 << 0 << "0";
    QTest::newRow("with a decimal comma") << 180.5 << 1 << "180,5";
}

void tst_ControlChart::hueLabelsReadAsAngles()
{
    QFETCH(double, degrees);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(history::angleText(degrees, decimals), text);
}

void tst_ControlChart::titlesWrap_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width"); // in characters: each is 10 px wide here
    QTest::addColumn<QString>("lines"); // joined by "|"
    const QString heading = QStringLiteral("Vino de control: Control A · línea de base: 20 mediciones desde "
                                           "el 01/03/2026 10:00 · FUERA DE CONTROL");
    QTest::newRow("fits: one line") << heading << 200 << heading;
    QTest::newRow("broken at the dots, none lost") << heading << 60
                                                   << "Vino de control: Control A|línea de base: 20 "
                                                      "mediciones desde el 01/03/2026 10:00|FUERA DE CONTROL";
    QTest::newRow("narrower: a dot per line") << heading << 45
                                              << "Vino de control: Control A|línea de base: 20 mediciones "
                                                 "desde el|01/03/2026 10:00 · FUERA DE CONTROL";
    QTest::newRow("a list of wines at its commas")
        << "Evolución: Tempranillo crianza 2024, Garnacha joven 2025, Rosado de lágrima" << 40
        << "Evolución: Tempranillo crianza 2024,|Garnacha joven 2025, Rosado de lágrima";
    QTest::newRow("a word wider than the line stands alone")
        << "Vino: Superextraordinariamente largo" << 10 << "Vino:|Superextraordinariamente|largo";
}

void tst_ControlChart::titlesWrap()
{
    QFETCH(QString, title);
    QFETCH(int, width);
    QFETCH(QString, lines);
    const auto tenEach = [](const QString &text) { return int(text.size()) * 10; };
    QCOMPARE(history::wrappedTitle(title, width * 10, tenEach).join(QLatin1Char('|')), lines);
}

void tst_ControlChart::exportsUseTheirRoom()
{
    const auto tenEach = [](const QString &text) { return int(text.size()) * 10; };
    const QString title = QStringLiteral("Vino de control: Control A · FUERA DE CONTROL"); // 45 characters

    // A picture as wide as charts 300 px wide: the title on two lines above them.
    const history::ExportLayout picture = history::layOutPicture(title, QSize(300, 200), 0, 20, tenEach);
    QCOMPARE(picture.titleLines.size(), 2);
    QCOMPARE(picture.charts, QRect(0, 60, 300, 200)); // half a line, two lines, half a line
    QVERIFY(picture.title.bottom() < picture.charts.top());
    QCOMPARE(picture.render, QSize(300, 200));
    // Wider for the table below.
    QCOMPARE(history::layOutPicture(title, QSize(300, 200), 600, 20, tenEach).titleLines.size(), 1);

    // A landscape page 1000 × 700 with a title of one line (25 px, then
    // half a line): the charts fill the 1000 × 663 below, rendered at the room's shape.
    const history::ExportLayout wide
        = history::layOutPage(title, QSize(1100, 400), QSize(1000, 700), 25, tenEach);
    QCOMPARE(wide.titleLines.size(), 1);
    QCOMPARE(wide.charts, QRect(0, 37, 1000, 663));
    QCOMPARE(wide.render, QSize(1100, 729)); // taller, never narrower
    const history::ExportLayout tall
        = history::layOutPage(title, QSize(400, 600), QSize(1000, 700), 25, tenEach);
    QCOMPARE(tall.render, QSize(905, 600)); // wider, never shorter
    QCOMPARE(tall.charts, wide.charts);
}

void tst_ControlChart::legendNamesAreCut_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::newRow("24 characters: whole") << "Tempranillo crianza 2024"
                                          << "Tempranillo crianza 2024";
    // The ellipsis counts towards the 24 characters, so 23 of the name are kept. In the next row
    // the 23rd is a blank, which is dropped, leaving 22 and the ellipsis.
    QTest::newRow("longer: cut with an ellipsis") << "Tempranillo crianza 2024 barrica 7"
                                                  << "Tempranillo crianza 202…";
    QTest::newRow("cut after a blank: no blank before the ellipsis") << "Rosado de Navarra 2025 lote 3"
                                                                     << "Rosado de Navarra 2025…";
}

void tst_ControlChart::legendNamesAreCut()
{
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QCOMPARE(history::legendName(label), shown);
}

void tst_ControlChart::controlCommand()
{
    // After the baseline: L* 100 (far out; so is its ΔE00), then the mean.
    std::string out, error;
    // L* 100 lies at z (100 − 52) / 2 = 24, which breaks 1-3s. The exit code 3 reports a broken
    // action rule, not a failure, so the error text stays empty.
    QCOMPARE(tools::printControl("Control", threeAndLater({100, 52}), 3, out, error), 3);
    QCOMPARE(error, std::string());
    const QStringList lines = QString::fromStdString(out).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4); // header, two runs, the empty text after the last line end
    QCOMPARE(lines[0],
             QStringLiteral("instante\tetiqueta\tL*\tz_L*\ta*\tz_a*\tb*\tz_b*\tC*\tz_C*\th*\tz_h*\tdE00\t"
                            "z_dE00\treglas"));
    const QStringList far = lines[1].split(QLatin1Char('\t'));
    // Instant, label, six pairs of value and z, and the rules make 15 cells. Cell 2 + 2q is the
    // value of quantity q, so ΔE00 is in cell 12.
    QCOMPARE(far.size(), 15);
    QCOMPARE(far.mid(0, 8).join(QLatin1Char('|')),
             QStringLiteral("2026-03-04T10:00:00.000+01:00|Control|100|24|12|0|22|0"));
    QCOMPARE(far[12].toStdString(), shortest(compare::deltaE00({52, 12, 22}, {100, 12, 22})));
    QCOMPARE(far[14], QStringLiteral("L*:1-2s,L*:1-3s,dE00:1-2s,dE00:1-3s"));
    const QStringList mean = lines[2].split(QLatin1Char('\t'));
    QCOMPARE(mean.mid(2, 6).join(QLatin1Char('|')), QStringLiteral("52|0|12|0|22|0"));
    // A ΔE00 of 0 lies below the baseline's mean ΔE00, so its z is negative, but no rule is
    // broken: the baseline holds the same 0, and none of three values can lie more than 2 / √3 =
    // 1.15 sd from their mean.
    QCOMPARE(mean[12], QStringLiteral("0"));
    QCOMPARE(mean[14], QString());
    // Every number reads back to the double it came from, written shortest.
    for (const QStringList &cells : {far, mean})
        for (int i = 2; i < 14; ++i) {
            bool ok = false;
            const double value = cells[i].toDouble(&ok);
            QVERIFY2(ok && shortest(value) == cells[i].toStdString(), qPrintable(cells[i]));
        }
}

void tst_ControlChart::controlCommandExitCodes_data()
{
    QTest::addColumn<QList<double>>("laterL"); // empty with baseline 0: no runs at all
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    // Baseline 0 is a marker for the test below, which then passes no runs at all. An empty vector
    // is how printControl learns that the label is unknown.
    QTest::newRow("unknown label") << QList<double>() << 0 << 1 << "no hay ninguna medición de «Control»";
    QTest::newRow("baseline of 1") << QList<double> {52} << 1 << 1
                                   << "La línea de base debe tener al menos 2 mediciones, no 1 («Control»)";
    QTest::newRow("fewer runs than the baseline")
        << QList<double> {52} << 20 << 1
        << "Hay 4 mediciones válidas, menos que las 20 de la línea de base («Control»)";
    QTest::newRow("in control") << QList<double> {52, 53, 51} << 3 << 0 << "";
    // With no later runs there is nothing to judge: the command succeeds and prints its heading
    // line alone.
    QTest::newRow("nothing after the baseline") << QList<double>() << 3 << 0 << "";
    // L* 30 lies at z (30 − 52) / 2 = −11, so the rules act below the mean as well as above it.
    QTest::newRow("an action rule") << QList<double> {52, 30} << 3 << 3 << "";
}

void tst_ControlChart::controlCommandExitCodes()
{
    QFETCH(QList<double>, laterL);
    QFETCH(int, baseline);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    const Runs runs = baseline == 0 ? Runs() : threeAndLater(laterL);
    std::string out, problem;
    QCOMPARE(tools::printControl("Control", runs, baseline, out, problem), exitCode);
    QCOMPARE(QString::fromStdString(problem), error);
    // A refusal writes nothing to the output, not even the heading. Otherwise there is one line
    // for the heading and one per later run; baseline runs are not printed.
    QCOMPARE(QString::fromStdString(out).count(QLatin1Char('\n')),
             exitCode == 1 ? 0 : 1 + static_cast<int>(laterL.size()));
}

void tst_ControlChart::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("result"); // mode label baseline, or the error
    QTest::newRow("control with a baseline")
        << QStringList {"--control", "Tinto ref", "--baseline=15"} << "control|Tinto ref|15";
    QTest::newRow("series") << QStringList {"--series=Rioja"} << "series|Rioja|20";
    // The option parser accepts whole numbers from 1. The minimum of 2 is controlChart's rule, so
    // 1 passes here and is refused once the chart is made.
    QTest::newRow("a baseline of 1 is the history's to refuse")
        << QStringList {"--control=X", "--baseline", "1"} << "control|X|1";
    QTest::newRow("missing label") << QStringList {"--control"}
                                   << "falta la etiqueta del vino tras «--control»";
    QTest::newRow("baseline not a number") << QStringList {"--control=X", "--baseline", "2x"}
                                           << "«--baseline» espera un número entero de 1 a 1000000, no «2x»";
    QTest::newRow("baseline 0") << QStringList {"--control=X", "--baseline=0"}
                                << "«--baseline» espera un número entero de 1 a 1000000, no «0»";
    QTest::newRow("both commands") << QStringList {"--control=X", "--series=Y"}
                                   << "«--control» y «--series» no se usan juntas";
    QTest::newRow("baseline without control")
        << QStringList {"--series=Y", "--baseline=5"} << "«--baseline» solo se usa con «--control»";
}

void tst_ControlChart::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, result);
    // The views point into these strings, so the vector is filled completely before they are made:
    // growing it later could move the characters and leave the views dangling.
    std::vector<std::string> owned;
    for (const QString &a : arguments)
        owned.push_back(a.toStdString());
    const std::vector<std::string_view> views(owned.begin(), owned.end());
    tools::ChartOptions options;
    std::string error;
    // The index is handed over so that a call can step past a value given as its own argument, as
    // in --baseline 1. The result says that the argument is a chart option, and so it is true even
    // when its value is bad and error is set.
    for (std::size_t i = 0; i < views.size() && error.empty(); ++i)
        QVERIFY(tools::takeChartOption(views, i, options, error));
    // Conflicts between options, such as --control with --series, show up only once all arguments
    // are read. After a parse error this check is skipped, so the first message is kept.
    if (error.empty())
        error = tools::checkChartOptions(options);
    const QString mode = options.mode == tools::ChartOptions::Mode::Control ? QStringLiteral("control")
                                                                            : QStringLiteral("series");
    QCOMPARE(error.empty() ? QStringLiteral("%1|%2|%3")
                                 .arg(mode, QString::fromStdString(options.label))
                                 .arg(options.baseline)
                           : QString::fromStdString(error),
             result);
}

// No application object is created; these tests use values and text, with no event loop or
// windows.
QTEST_APPLESS_MAIN(tst_ControlChart)
#include "tst_controlchart.moc"
