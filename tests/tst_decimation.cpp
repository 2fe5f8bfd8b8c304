// A long series thinned to what a chart draws: small series kept whole,
// each column's first, last, lowest and highest point, a flagged point of
// each kind in each cell, the x range's ends, runs out of time order; and,
// over a long noisy series, the invariant that every column and every mark
// look as they did.

#include "history/decimation.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

using Samples = std::vector<history::PlotSample>;
using Indices = std::vector<std::size_t>;
Q_DECLARE_METATYPE(Samples)
Q_DECLARE_METATYPE(Indices)

namespace {

// Points at x 0, 1, 2 … with the given y values, none flagged.
Samples flat(int count, double y = 0)
{
    Samples samples;
    for (int x = 0; x < count; ++x)
        samples.push_back({x, y, false});
    return samples;
}

} // namespace

class tst_Decimation : public QObject
{
    Q_OBJECT
private slots:
    void kept_data();
    void kept();
    void columnsLookAsBefore();
};

void tst_Decimation::kept_data()
{
    QTest::addColumn<Samples>("points");
    QTest::addColumn<int>("columns");
    QTest::addColumn<Indices>("expected"); // in a grid of 4 rows

    QTest::newRow("small series kept whole") << flat(8) << 2 << Indices {0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("empty series") << Samples {} << 2 << Indices {};
    {
        // The header's example: column one 0 (first, lowest), 3 (highest),
        // 4 (last); column two 5, 7 (flagged) and 9.
        Samples s = flat(10);
        s[3].y = 5;
        s[7].flag = 1;
        QTest::newRow("extremes, first, last and flagged of each column")
            << s << 2 << Indices {0, 3, 4, 5, 7, 9};
    }
    {
        Samples s = flat(10);
        s[2].y = -4;
        s[8].y = 7;
        QTest::newRow("lowest and highest kept") << s << 2 << Indices {0, 2, 4, 5, 8, 9};
    }
    {
        // Runs that break rules in one crowded column: y 1 and 2 fall in
        // rows 2 and 3 of 0..2; run 7 would be drawn over run 6, run 8 is
        // of another kind.
        Samples s = flat(20);
        s[5] = {5, 1, 1};
        s[6] = {6, 2, 1};
        s[7] = {7, 2, 1};
        s[8] = {8, 2, 2};
        QTest::newRow("a flagged point of each kind in each cell") << s << 1 << Indices {0, 5, 6, 8, 19};
    }
    {
        // Recorded out of time order: x 9, 8 … 0. The index order stays,
        // and the points at the range's ends (indices 9 and 0) are kept.
        Samples s;
        for (int i = 0; i < 10; ++i)
            s.push_back({9 - i, double(i % 3), false});
        QTest::newRow("runs out of time order") << s << 2 << Indices {0, 2, 4, 5, 6, 9};
    }
    {
        Samples s = flat(10);
        s[4].y = qQNaN();
        s[6].y = qQNaN();
        s[6].flag = 1;
        QTest::newRow("a missing value drawn only when flagged") << s << 2 << Indices {0, 3, 5, 6, 9};
    }
    QTest::newRow("a single instant") << Samples(12, {100, 1, false}) << 2 << Indices {0, 11};
}

void tst_Decimation::kept()
{
    QFETCH(Samples, points);
    QFETCH(int, columns);
    QFETCH(Indices, expected);
    const Indices kept = history::pointsToDraw(points, columns, 4);
    QCOMPARE(kept, expected);
}

// 200,000 noisy runs a day apart, a few hundred flagged, in 500 columns
// and 100 rows: each column's lowest and highest value survive, every
// flagged run has a kept mark in its cell, and at most four other points a
// column remain.
void tst_Decimation::columnsLookAsBefore()
{
    constexpr int kColumns = 500, kRows = 100;
    std::mt19937 generator(7);
    std::normal_distribution<double> noise(50, 1);
    Samples points;
    int flagged = 0;
    for (int i = 0; i < 200000; ++i) {
        const double y = noise(generator);
        const bool rule = std::abs(y - 50) > 3;
        flagged += rule;
        points.push_back({qint64(i) * 86400000, y, rule ? 1 : 0});
    }
    const Indices kept = history::pointsToDraw(points, kColumns, kRows);
    QVERIFY(std::is_sorted(kept.begin(), kept.end()));
    QVERIFY2(kept.size() <= std::size_t(4 * kColumns + flagged + 2),
             qPrintable(QString::number(kept.size())));
    // As the chart cuts its ranges: the first run's instant to the last's,
    // the lowest value to the highest.
    const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                 [](const auto &a, const auto &b) { return a.y < b.y; });
    const double bottom = low->y, height = high->y - low->y;
    const auto columnOf = [&](std::size_t i) {
        return std::min(kColumns - 1, int(double(i) / double(points.size() - 1) * kColumns));
    };
    const auto cellOf = [&](std::size_t i) {
        return columnOf(i) * kRows + std::min(kRows - 1, int((points[i].y - bottom) / height * kRows));
    };
    std::vector<double> allLow(kColumns, 1e9), allHigh(kColumns, -1e9), keptLow = allLow, keptHigh = allHigh;
    for (std::size_t i = 0; i < points.size(); ++i) {
        allLow[columnOf(i)] = std::min(allLow[columnOf(i)], points[i].y);
        allHigh[columnOf(i)] = std::max(allHigh[columnOf(i)], points[i].y);
    }
    std::vector<bool> markedCell(kColumns * kRows, false);
    for (std::size_t i : kept) {
        keptLow[columnOf(i)] = std::min(keptLow[columnOf(i)], points[i].y);
        keptHigh[columnOf(i)] = std::max(keptHigh[columnOf(i)], points[i].y);
        if (points[i].flag)
            markedCell[cellOf(i)] = true;
    }
    for (int c = 0; c < kColumns; ++c)
        QVERIFY2(keptLow[c] == allLow[c] && keptHigh[c] == allHigh[c], qPrintable(QString::number(c)));
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].flag)
            QVERIFY2(markedCell[cellOf(i)], qPrintable(QStringLiteral("run %1 has no mark").arg(i)));
}

QTEST_APPLESS_MAIN(tst_Decimation)
#include "tst_decimation.moc"
