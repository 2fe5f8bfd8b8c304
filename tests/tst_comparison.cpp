// The comparison's core: the table's cells read as numbers (point or comma,
// blanks, the reasons for cells that are not numbers), replicate statistics
// (hue averaged as an angle) and the comparison with a reference row with
// its verdicts.

#include "colour/resultstable.h"
#include "compare/comparison.h"
#include "compare/replicates.h"
#include "compare/selectedrows.h"
#include "compare/tablesamples.h"
#include "platform/celltable.h"

#include <QTest>

#include <limits>

#include <cmath>

namespace {

// A sample row: label, then X, Y, Z, L*, C*, h*, a*, b* as cell texts.
void putRow(platform::CellTable &cells, int row, const QStringList &texts)
{
    // The first text goes to column 1, so the fifth (L*) lands in column 5 and the eighth (a*) in
    // column 8, the columns the reasons name. A short list leaves the cells after it untouched.
    for (int i = 0; i < texts.size(); ++i)
        cells.setCell(i + 1, row, texts[i]);
}

// Turns a statistic into text so that mean, deviation and coefficient can be checked as one
// string. A figure that cannot be calculated reads "nan", and four decimals keep rounding noise in
// the last bits out of the comparison.
QString figure(double value)
{
    return std::isnan(value) ? QStringLiteral("nan") : QString::number(value, 'f', 4);
}

} // namespace

// Each test builds its own table or value list, so the tests share no state and may run in any
// order. Where a slot has a twin ending in _data, Qt Test calls the twin first and then runs the
// slot once for each row it added.
class tst_Comparison : public QObject
{
    Q_OBJECT

private slots:
    void readCell_data();
    void readCell();
    void readRowStopsAtTheFirstBadCell();
    void sampleRows_data();
    void sampleRows();
    void statisticsRows_data();
    void statisticsRows();
    void rowRangesNameTheRows_data();
    void rowRangesNameTheRows();
    void statistics_data();
    void statistics();
    void meanDeltaE00OfReplicates();
    void statisticsOfHugeValuesDoNotOverflow_data();
    void statisticsOfHugeValuesDoNotOverflow();
    void tolerance_data();
    void tolerance();
    void verdictFollowsTheShownFigure_data();
    void verdictFollowsTheShownFigure();
    void compareTable();
    void unreadableReferenceGivesNoDifferences();
};

void tst_Comparison::readCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the number, or the reason
    QTest::newRow("point as calculated") << "51.5"
                                         << "51.5000";
    // Point and comma both count as the decimal separator, so this row and the one before it must
    // give the same number.
    QTest::newRow("comma after a click") << "51,5"
                                         << "51.5000";
    QTest::newRow("blanks around") << "  -0,56 "
                                   << "-0.5600";
    // The comma may stand in the mantissa of a number with an exponent: 1,5E2 is 1.5 times 100.
    QTest::newRow("exponent") << "1,5E2"
                              << "150.0000";
    QTest::newRow("empty") << ""
                           << "L* (columna 5) está vacía";
    // Blanks are trimmed before the check for emptiness, so this cell is reported as empty and not
    // as text that is no number.
    QTest::newRow("blanks only") << "   "
                                 << "L* (columna 5) está vacía";
    QTest::newRow("word") << "abc"
                          << "L* (columna 5): «abc» no es un número";
    QTest::newRow("two separators") << "1.2.3"
                                    << "L* (columna 5): «1.2.3» no es un número";
    // Taking the comma as a point gives 1.2.3, which fails like the row above. The reason quotes
    // the cell's own text, with its comma.
    QTest::newRow("point and comma") << "1.2,3"
                                     << "L* (columna 5): «1.2,3» no es un número";
    // The exponent is far beyond a double's range of about 1.8e308. Such a cell is refused, so no
    // infinity enters the calculations from here.
    QTest::newRow("too large") << "1e5000"
                               << "L* (columna 5): «1e5000» no es un número";
}

void tst_Comparison::readCell()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    platform::CellTable cells;
    cells.setCell(5, 3, text);
    QString reason;
    // Column comes first and row second, as in setCell(). The reason names the column and its
    // quantity but not the row, which a caller has to add.
    const auto value = compare::readCellNumber(cells, 5, 3, &reason);
    // A single expected column serves both outcomes: the number when there is one, otherwise the
    // reason.
    QCOMPARE(value ? QString::number(*value, 'f', 4) : reason, expected);
    QCOMPARE(cells.cell(5, 3), text); // never rewritten
}

void tst_Comparison::readRowStopsAtTheFirstBadCell()
{
    platform::CellTable cells;
    // Two cells are bad here, a* with "x" and b* empty. The reason below names only a*, so reading
    // goes from left to right and stops at the first failure.
    putRow(cells, 1, {"M1", "27.710", "19.724", "20.878", "51.5", "40.75", "0.78", "x", ""});
    const compare::RowLab lab = compare::readRowLab(cells, 1);
    QVERIFY(!lab.lab);
    QCOMPARE(lab.reason, QStringLiteral("a* (columna 8): «x» no es un número"));
    // With Y spoiled as well, readRowValues(), which also needs X, Y and Z, must stop at column 3
    // before it gets to the "x" in column 8.
    cells.setCell(3, 1, "?");
    const compare::RowValues values = compare::readRowValues(cells, 1);
    QVERIFY(!values.values);
    QCOMPARE(values.reason, QStringLiteral("Y (columna 3): «?» no es un número"));

    // Commas and points are mixed within one row, since each cell is read on its own.
    putRow(cells, 2, {"M2", "1", "2", "3", "51,5", "5", "6", "40,75", "0.56"});
    const compare::RowLab good = compare::readRowLab(cells, 2);
    QVERIFY(good.lab);
    // arg() writes a double in its short form, so 51.5 appears without trailing zeros.
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(good.lab->L).arg(good.lab->a).arg(good.lab->b),
             QStringLiteral("51.5 40.75 0.56"));
}

// filaActual is the next row to fill, so the last sample is normally the row before it: 4 gives 3
// and 1 gives 0, an empty table. Row 50 is the end of the table and needs its label to tell 49
// samples from 50.
void tst_Comparison::sampleRows_data()
{
    QTest::addColumn<int>("filaActual");
    QTest::addColumn<QString>("row50"); // the label in row 50
    QTest::addColumn<int>("last");
    QTest::newRow("empty table") << 1 << "" << 0;
    QTest::newRow("three samples") << 4 << "" << 3;
    QTest::newRow("49 samples, row 50 still empty") << 50 << "" << 49;
    QTest::newRow("full table keeps its last sample in row 50") << 50 << "Tinto 50" << 50;
    // The label in row 50 counts only once filaActual has got there; with 4 the answer stays 3.
    QTest::newRow("text in row 50 of a short table is no sample") << 4 << "Tinto 50" << 3;
    // The row before 900 would be 899, beyond the table, so the result is held at 50 and callers
    // can use it as a loop limit.
    QTest::newRow("nonsense state is bounded") << 900 << "" << 50;
}

void tst_Comparison::sampleRows()
{
    QFETCH(int, filaActual);
    QFETCH(QString, row50);
    QFETCH(int, last);
    platform::CellTable cells;
    // Only the label cell of row 50 is filled. The other rows stay empty, which shows that the
    // count comes from filaActual and not from a search for filled rows.
    cells.setCell(1, 50, row50);
    QCOMPARE(colour::lastSampleRow(cells, filaActual), last);
}

// The rows the statistics cover, from a range of the main table or rows of
// the comparison's own table, with 3 samples unless said otherwise.
void tst_Comparison::statisticsRows_data()
{
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<int>("last"); // the last sample row
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("no selection: every sample") << QList<int> {} << 3 << QList<int> {1, 2, 3};
    // A grid has a current cell even when nobody has selected anything, so a single row is treated
    // like no selection.
    QTest::newRow("the current cell alone is no choice") << QList<int> {2} << 3 << QList<int> {1, 2, 3};
    QTest::newRow("rows 2 to 3") << QList<int> {2, 3} << 3 << QList<int> {2, 3};
    QTest::newRow("selection past FilaActual keeps the samples")
        << QList<int> {2, 3, 4, 5} << 3 << QList<int> {2, 3};
    QTest::newRow("heading row left out") << QList<int> {0, 1, 2} << 3 << QList<int> {1, 2};
    // The one-row rule looks at the rows as chosen, before the heading is dropped. {0, 1} holds
    // two rows and gives {1}; applying the rule after the heading was removed would give {1, 2,
    // 3}.
    QTest::newRow("heading and one sample give that sample") << QList<int> {0, 1} << 3 << QList<int> {1};
    // A real choice with no sample in it gives no rows. It does not fall back to all samples as an
    // empty choice does.
    QTest::newRow("only empty rows chosen: none") << QList<int> {7, 8, 9} << 3 << QList<int> {};
    QTest::newRow("own table's rows in its order come out ascending")
        << QList<int> {3, 1} << 3 << QList<int> {1, 3};
    QTest::newRow("empty table") << QList<int> {} << 0 << QList<int> {};
    QTest::newRow("heading and row 50 of a full table") << QList<int> {0, 50} << 50 << QList<int> {50};
}

void tst_Comparison::statisticsRows()
{
    QFETCH(QList<int>, chosen);
    QFETCH(int, last);
    QFETCH(QList<int>, rows);
    QCOMPARE(compare::statisticsRows(chosen, last), rows);
}

void tst_Comparison::rowRangesNameTheRows_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("one") << QList<int> {7} << "7"
                         << "&Estadística de la fila 7:";
    // A run needs at least three rows to be written with "a"; 2 and 3 are joined with "y".
    QTest::newRow("two neighbours are named, not a range") << QList<int> {2, 3} << "2 y 3"
                                                           << "&Estadística de las filas 2 y 3:";
    QTest::newRow("three in a row") << QList<int> {2, 3, 4} << "2 a 4"
                                    << "&Estadística de las filas 2 a 4:";
    QTest::newRow("scattered") << QList<int> {1, 3, 5} << "1, 3 y 5"
                               << "&Estadística de las filas 1, 3 y 5:";
    // The rows split into the runs 1 to 3, 5 and 7 to 9. The pieces are joined with commas, except
    // for the last, which gets "y".
    QTest::newRow("ranges and single rows") << QList<int> {1, 2, 3, 5, 7, 8, 9} << "1 a 3, 5 y 7 a 9"
                                            << "&Estadística de las filas 1 a 3, 5 y 7 a 9:";
    // Without rows the label leaves out the blank as well as the numbers, so the colon follows
    // "filas" directly. The & makes E the label's mnemonic in all of these cases.
    QTest::newRow("none") << QList<int> {} << ""
                          << "&Estadística de las filas:";
}

void tst_Comparison::rowRangesNameTheRows()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(compare::rowRanges(rows), text);
    QCOMPARE(compare::statisticsLabel(rows), label);
}

void tst_Comparison::statistics_data()
{
    QTest::addColumn<QList<double>>("values"); // one column's values
    // Index into the eight values from X to b*, counted from 0: 3 is L*, 5 is the hue, 6 is a* and
    // 7 is b*. It is two less than the table's column number.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected"); // mean sd cv
    // The deviations -2, 0 and 2 have squares that add up to 8. Divided by n - 1 = 2 this gives 4,
    // so the deviation is 2, and 2 / 52 is 3.8462 percent.
    QTest::newRow("L* 50 52 54") << QList<double> {50, 52, 54} << 3 << "52.0000 2.0000 3.8462";
    // With one row n - 1 is 0, so there is a mean but neither a deviation nor a coefficient.
    QTest::newRow("one row has no deviation") << QList<double> {50} << 3 << "50.0000 nan nan";
    QTest::newRow("no rows") << QList<double> {} << 3 << "nan nan nan";
    // The coefficient divides by the mean, so a mean of 0 leaves it undefined while the deviation
    // still stands.
    QTest::newRow("mean 0 has no coefficient") << QList<double> {-1, 1} << 6 << "0.0000 1.4142 nan";
    // The divisor is the size of the mean: 1.4142 / 3 is 47.1405 percent, not a negative figure.
    QTest::newRow("negative mean gives a positive coefficient")
        << QList<double> {-2, -4} << 7 << "-3.0000 1.4142 47.1405";
    // As plain numbers these would average 180, the opposite hue. On the circle they lie 1 degree
    // either side of 0, so the deviation is the root of 2.
    QTest::newRow("hue 359 and 1 averages 0") << QList<double> {359, 1} << 5 << "0.0000 1.4142 nan";
    // 357 counts as -3, so the mean is -1, brought back into the circle as 359. Both values lie 2
    // degrees from it, which gives the root of 8.
    QTest::newRow("hue 1 and 357 averages 359") << QList<double> {1, 357} << 5 << "359.0000 2.8284 0.7879";
    // Away from the 0 degree seam the result must agree with ordinary statistics.
    QTest::newRow("hue 10 20 30 as numbers") << QList<double> {10, 20, 30} << 5 << "20.0000 10.0000 50.0000";
}

void tst_Comparison::statistics()
{
    QFETCH(QList<double>, values);
    QFETCH(int, column);
    QFETCH(QString, expected);
    std::vector<std::array<double, 8>> rows;
    for (const double value : values) {
        // The other seven columns hold the same filler in each row; only the column under test
        // varies.
        std::array<double, 8> row {1, 1, 1, 50, 10, 20, 5, 5};
        row[static_cast<std::size_t>(column)] = value;
        rows.push_back(row);
    }
    const compare::ReplicateStatistics s = compare::replicateStatistics(rows);
    QCOMPARE(s.n, int(values.size()));
    const compare::ColumnStatistics &c = s.columns[static_cast<std::size_t>(column)];
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(figure(c.mean), figure(c.sd), figure(c.cv)), expected);
}

void tst_Comparison::statisticsOfHugeValuesDoNotOverflow_data()
{
    QTest::addColumn<QList<double>>("values"); // L*
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sd");
    const double max = std::numeric_limits<double>::max();
    // Adding the two values first would give 2e308, above the largest double, though their mean is
    // well within range.
    QTest::newRow("1e308 twice") << QList<double> {1e308, 1e308} << 1e308 << 0.0;
    // The squares of the deviations, 1e616, do not fit in a double, but the deviation itself,
    // about 1.414e308, does.
    QTest::newRow("1e308 and -1e308") << QList<double> {1e308, -1e308} << 0.0 << std::sqrt(2.0) * 1e308;
    QTest::newRow("the largest double three times") << QList<double> {max, max, max} << max << 0.0;
    // The deviation would be the root of 2 times the largest double, which no double can hold, so
    // infinity is the expected answer.
    QTest::newRow("a deviation too large for a double is infinite")
        << QList<double> {max, -max} << 0.0 << std::numeric_limits<double>::infinity();
}

void tst_Comparison::statisticsOfHugeValuesDoNotOverflow()
{
    QFETCH(QList<double>, values);
    QFETCH(double, mean);
    QFETCH(double, sd);
    std::vector<std::array<double, 8>> rows;
    for (const double value : values)
        rows.push_back({1, 1, 1, value, 10, 20, 5, 5});
    const compare::ColumnStatistics c = compare::replicateStatistics(rows).columns[3];
    // The equality test comes first because infinity minus infinity is NaN, which would fail the
    // second test. The margin is relative to b, so an expected 0 must be met exactly, and a NaN
    // never passes.
    const auto near = [](double a, double b) { return a == b || std::abs(a - b) <= 1e-12 * std::abs(b); };
    QVERIFY2(near(c.mean, mean), qPrintable(QStringLiteral("mean %1, expected %2").arg(c.mean).arg(mean)));
    QVERIFY2(near(c.sd, sd), qPrintable(QStringLiteral("sd %1, expected %2").arg(c.sd).arg(sd)));
    // An infinite statistic is shown as a dash, so an overflow never appears in the window as a
    // figure.
    QCOMPARE(compare::formatStatistic(std::numeric_limits<double>::infinity(), 2), QStringLiteral("—"));
}

void tst_Comparison::meanDeltaE00OfReplicates()
{
    // Two colours symmetric about their mean (50, 10, 10): each is the same
    // ΔE00 from it, so the mean is that ΔE00.
    std::vector<std::array<double, 8>> rows {{0, 0, 0, 49, 0, 0, 9, 10}, {0, 0, 0, 51, 0, 0, 11, 10}};
    // C* and h* are 0 in both rows and do not fit their a* and b*. The expected value can only
    // come out if ΔE00 is calculated from L*, a* and b*.
    const compare::ReplicateStatistics s = compare::replicateStatistics(rows);
    const double one = compare::deltaE00({50, 10, 10}, {49, 9, 10});
    const double two = compare::deltaE00({50, 10, 10}, {51, 11, 10});
    QVERIFY2(std::abs(s.meanDeltaE00 - (one + two) / 2) < 1e-12, qPrintable(figure(s.meanDeltaE00)));
    // Rules out the case in which both sides of the check above are merely 0.
    QVERIFY(s.meanDeltaE00 > 0.5);
    rows.resize(1);
    // A single row is its own mean colour, so its distance is 0 and not undefined; without rows
    // there is no mean colour, hence NaN.
    QCOMPARE(compare::replicateStatistics(rows).meanDeltaE00, 0.0);
    QVERIFY(std::isnan(compare::replicateStatistics({}).meanDeltaE00));
}

void tst_Comparison::tolerance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("point") << "1.5"
                           << "1.5";
    QTest::newRow("comma") << "2,25"
                           << "2.25";
    QTest::newRow("whole") << " 3 "
                           << "3";
    // Zero is the lowest tolerance accepted; the sign alone makes -1 fail.
    QTest::newRow("zero") << "0"
                          << "0";
    // An empty field is refused like a word and does not count as 0. The empty quotes in the
    // reason show that nothing was typed.
    QTest::newRow("empty") << ""
                           << "La tolerancia «» no es un número mayor o igual que 0";
    QTest::newRow("negative") << "-1"
                              << "La tolerancia «-1» no es un número mayor o igual que 0";
    QTest::newRow("word") << "uno"
                          << "La tolerancia «uno» no es un número mayor o igual que 0";
}

void tst_Comparison::tolerance()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString reason;
    const auto value = compare::parseTolerance(text, &reason);
    QCOMPARE(value ? QString::number(*value) : reason, expected);
}

// The verdict compares the figure as shown, rounded to two decimals, so that the window never
// shows 1.00 against a tolerance of 1.0 and calls it outside.
void tst_Comparison::verdictFollowsTheShownFigure_data()
{
    QTest::addColumn<double>("deltaE00");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("well inside") << 0.42 << 1.0 << "0.42"
                                 << "Dentro";
    // 1.004 is above the tolerance as it stands but is shown as 1.00, which equals it, and equal
    // counts as inside.
    QTest::newRow("shown 1.00 is inside 1.0") << 1.004 << 1.0 << "1.00"
                                              << "Dentro";
    QTest::newRow("shown 1.01 is outside 1.0") << 1.006 << 1.0 << "1.01"
                                               << "Fuera";
    // 0.004 is shown as 0.00 and so passes a tolerance of 0, although the two colours differ
    // slightly.
    QTest::newRow("tolerance 0 keeps only equal colours") << 0.004 << 0.0 << "0.00"
                                                          << "Dentro";
    QTest::newRow("tolerance 0 and a visible step") << 0.3 << 0.0 << "0.30"
                                                    << "Fuera";
    QTest::newRow("comma tolerance 2,5") << 2.5 << 2.5 << "2.50"
                                         << "Dentro";
    // Rows near ±1e308 give ΔE00 NaN or infinite: no figure, no verdict.
    QTest::newRow("no ΔE00 (NaN), no verdict") << std::nan("") << 1.0 << "—"
                                               << "";
    QTest::newRow("an infinite ΔE00 shows no figure and no verdict")
        << std::numeric_limits<double>::infinity() << 1.0 << "—"
        << "";
}

void tst_Comparison::verdictFollowsTheShownFigure()
{
    QFETCH(double, deltaE00);
    QFETCH(double, tolerance);
    QFETCH(QString, shown);
    QFETCH(QString, verdict);
    QCOMPARE(compare::formatDifference(deltaE00), shown);
    // The absence of a verdict is written as empty text, which is what the last two rows expect.
    QCOMPARE(compare::verdictText(compare::verdictFor(deltaE00, tolerance)), verdict);
}

void tst_Comparison::compareTable()
{
    platform::CellTable cells;
    // X, Y, Z, C* and h* stay empty in this table: the comparison needs only columns 5, 8 and 9.
    putRow(cells, 1, {"Ref", "", "", "", "50.0", "", "", "2.5", "0.0"});
    putRow(cells, 2, {"A", "", "", "", "50,0", "", "", "3,1736", "0,5854"}); // ΔE00 1.0000
    putRow(cells, 3, {"B", "", "", "", "73", "", "", "25", "-18"}); // ΔE00 27.1492
    putRow(cells, 4, {"C", "", "", "", "—", "", "", "25", "-18"});
    // This row could be read perfectly well, but with filaActual at 5 the samples end at row 4, so
    // it must not appear in the result.
    putRow(cells, 5, {"not a sample", "", "", "", "1", "", "", "1", "1"});
    const compare::Comparison c = compare::compareTable(cells, 5, 1, 1.0);
    QCOMPARE(c.referenceRow, 1);
    QCOMPARE(int(c.rows.size()), 4);
    QStringList got;
    // The second arg() puts in its four texts at once, so a percent sign in a label is not taken
    // for a placeholder. An empty reason leaves a blank at the end, and an empty verdict leaves
    // two blanks in row C.
    for (const compare::ComparedRow &r : c.rows)
        got << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(r.row)
                   .arg(r.label,
                        r.differences ? compare::formatDifference(r.differences->dE00) : QStringLiteral("—"),
                        compare::verdictText(r.verdict), r.reason);
    QCOMPARE(got,
             QStringList({"1 Ref 0.00 Dentro ", "2 A 1.00 Dentro ", "3 B 27.15 Fuera ",
                          "4 C —  L* (columna 5): «—» no es un número"}));
    // Differences are sample minus reference: 73 - 50 is 23. The list counts from 0, so index 2 is
    // table row 3.
    QCOMPARE(compare::formatDifference(c.rows[2].differences->dL), QStringLiteral("23.00"));

    // Without a tolerance the differences are still calculated and only the verdicts are dropped.
    // With row 2 as reference, row 1 gives 1.00 again, as the distance is the same in both
    // directions.
    const compare::Comparison noTolerance = compare::compareTable(cells, 5, 2, std::nullopt);
    QCOMPARE(noTolerance.rows[0].verdict, compare::Verdict::None);
    QCOMPARE(compare::formatDifference(noTolerance.rows[0].differences->dE00), QStringLiteral("1.00"));
    // Row 7 lies past the last sample, and 0 stands for no reference because samples count from 1.
    QCOMPARE(compare::compareTable(cells, 5, 7, 1.0).referenceRow, 0); // not a sample row
    // filaActual 1 means an empty table, even though the cells still hold their texts.
    QCOMPARE(int(compare::compareTable(cells, 1, 1, 1.0).rows.size()), 0);
}

void tst_Comparison::unreadableReferenceGivesNoDifferences()
{
    platform::CellTable cells;
    // The a* cell is blank, which spoils the reference. Row 2 is complete.
    putRow(cells, 1, {"Ref", "", "", "", "50", "", "", "", "0"});
    putRow(cells, 2, {"A", "", "", "", "50", "", "", "1", "0"});
    const compare::Comparison c = compare::compareTable(cells, 3, 1, 1.0);
    QVERIFY(!c.reference);
    QCOMPARE(c.referenceReason, QStringLiteral("a* (columna 8) está vacía"));
    QVERIFY(!c.rows[1].differences);
    // The sample's own colour is kept even without a reference, so only the differences and the
    // verdict depend on one.
    QVERIFY(c.rows[1].lab);
    QCOMPARE(c.rows[1].verdict, compare::Verdict::None);
}

// Runs the tests without an application object, which is enough as nothing here uses widgets or an
// event loop.
QTEST_APPLESS_MAIN(tst_Comparison)
#include "tst_comparison.moc"
