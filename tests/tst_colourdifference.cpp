// Colour differences and swatches: CIEDE2000 against its published test
// data in both orders, ΔE*ab and the signed ΔH* worked by hand (across the
// 0°/360° line too), and the sRGB swatches of greys and of a colour sRGB
// cannot show, with the tooltip that says so.

#include "compare/colourdifference.h"
#include "compare/comparisonmodel.h"
#include "compare/swatch.h"
#include "platform/celltable.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(compare::Lab)

namespace {

QString show(const compare::Lab &lab)
{
    return QStringLiteral("(%1, %2, %3)").arg(lab.L).arg(lab.a).arg(lab.b);
}

} // namespace

class tst_ColourDifference : public QObject
{
    Q_OBJECT

private slots:
    void ciede2000_data();
    void ciede2000();
    void cieLabDifferences_data();
    void cieLabDifferences();
    void hueDifferenceComposesTheDistance();
    void greySwatches_data();
    void greySwatches();
    void swatchGamut_data();
    void swatchGamut();
    void outOfGamutSwatchesAreNamedInTheTooltip();
};

// G. Sharma, W. Wu and E. N. Dalal, "The CIEDE2000 color-difference formula:
// implementation notes, supplementary test data, and mathematical
// observations", Color Research and Application 30 (1), 21–30 (2005),
// table 1: all 34 pairs, ΔE00 to four decimals. The pairs probe the hue
// and the mean hue across 0°/360° and ±180°, neutral colours, and
// the rotation term in the blue region.
void tst_ColourDifference::ciede2000_data()
{
    QTest::addColumn<compare::Lab>("first");
    QTest::addColumn<compare::Lab>("second");
    QTest::addColumn<double>("expected");
    static const double pairs[34][7] = {
        {50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425},
        {50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615},
        {50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412},
        {50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000},
        {50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669},
        {50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195},
        {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045},
        {50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461},
        {50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065},
        {50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492},
        {50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977},
        {50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030},
        {50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000},
        {50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000},
        {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
        {63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630},
        {61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731},
        {35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645},
        {22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373},
        {36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146},
        {90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441},
        {90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381},
        {6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377},
        {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
    };
    for (int i = 0; i < 34; ++i) {
        const double *p = pairs[i];
        const compare::Lab first {p[0], p[1], p[2]};
        const compare::Lab second {p[3], p[4], p[5]};
        QTest::addRow("pair %d", i + 1) << first << second << p[6];
        QTest::addRow("pair %d reversed", i + 1) << second << first << p[6];
    }
}

void tst_ColourDifference::ciede2000()
{
    QFETCH(compare::Lab, first);
    QFETCH(compare::Lab, second);
    QFETCH(double, expected);
    const double alone = compare::deltaE00(first, second);
    const double full = compare::differences(first, second).dE00;
    QVERIFY2(std::abs(alone - expected) < 0.5e-4,
             qPrintable(QStringLiteral("ΔE00 %1 → %2 is %3, not %4")
                            .arg(show(first), show(second))
                            .arg(alone, 0, 'f', 6)
                            .arg(expected, 0, 'f', 4)));
    QCOMPARE(full, alone);
}

// Worked by hand: ΔE*ab = √(ΔL*² + Δa*² + Δb*²); C* = √(a*² + b*²);
// ΔH* = 2 √(C*ref C*smp) sin(Δh/2) with Δh from the reference's hue to the
// sample's, taken the short way round.
void tst_ColourDifference::cieLabDifferences_data()
{
    QTest::addColumn<compare::Lab>("reference");
    QTest::addColumn<compare::Lab>("sample");
    QTest::addColumn<QList<double>>("expected"); // ΔL*, Δa*, Δb*, ΔC*, ΔH*, ΔE*ab

    // 3-4-5 triangle in a*-b* plus 12 in L*: √(144 + 9 + 16) = 13.
    QTest::newRow("ΔE*ab of a 12-3-4 step is 13")
        << compare::Lab {50, 0, 0} << compare::Lab {62, 3, -4} << QList<double> {12, 3, -4, 5, 0, 13};
    // Same chroma 10, hue 0° → 90°: ΔH* = 2·10·sin 45° = 14.1421.
    QTest::newRow("anticlockwise turn gives positive ΔH*")
        << compare::Lab {40, 10, 0} << compare::Lab {40, 0, 10}
        << QList<double> {0, -10, 10, 0, 14.142136, 14.142136};
    QTest::newRow("clockwise turn gives negative ΔH*")
        << compare::Lab {40, 0, 10} << compare::Lab {40, 10, 0}
        << QList<double> {0, 10, -10, 0, -14.142136, 14.142136};
    // h 350° → 10°: a turn of +20°, not −340°: ΔH* = 2·20·sin 10° = 6.9459.
    const double c = 20 * std::cos(10 * M_PI / 180), s = 20 * std::sin(10 * M_PI / 180);
    QTest::newRow("hue across 360° turns the short way, anticlockwise")
        << compare::Lab {50, c, -s} << compare::Lab {50, c, s}
        << QList<double> {0, 0, 2 * s, 0, 6.945927, 2 * s};
    QTest::newRow("hue across 0° turns the short way, clockwise")
        << compare::Lab {50, c, s} << compare::Lab {50, c, -s}
        << QList<double> {0, 0, -2 * s, 0, -6.945927, 2 * s};
    // A neutral colour has no hue: all of the a*-b* step is chroma.
    QTest::newRow("neutral reference gives ΔH* 0")
        << compare::Lab {50, 0, 0} << compare::Lab {50, -6, 8} << QList<double> {0, -6, 8, 10, 0, 10};
    QTest::newRow("chroma loss is negative ΔC*") << compare::Lab {30, 40, 30} << compare::Lab {35, 20, 15}
                                                 << QList<double> {5, -20, -15, -25, 0, std::sqrt(650.0)};
}

void tst_ColourDifference::cieLabDifferences()
{
    QFETCH(compare::Lab, reference);
    QFETCH(compare::Lab, sample);
    QFETCH(QList<double>, expected);
    const compare::Differences d = compare::differences(reference, sample);
    const QList<double> got {d.dL, d.da, d.db, d.dC, d.dH, d.dEab};
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(std::abs(got[i] - expected[i]) < 1e-6,
                 qPrintable(QStringLiteral("figure %1 is %2, not %3")
                                .arg(i)
                                .arg(got[i], 0, 'f', 7)
                                .arg(expected[i], 0, 'f', 7)));
    QCOMPARE(compare::deltaEab(reference, sample), d.dEab);
}

// |ΔH*|² = ΔE*ab² − ΔL*² − ΔC*² for any pair: a wrong sine or a hue taken
// the long way round breaks it.
void tst_ColourDifference::hueDifferenceComposesTheDistance()
{
    const compare::Lab colours[]
        = {{51.5, 40.75, 0.56}, {30, -20, -35}, {70, 5, 60}, {45, 35, -3}, {60, 0, 0}};
    for (const auto &r : colours)
        for (const auto &s : colours) {
            const compare::Differences d = compare::differences(r, s);
            const double rest = d.dEab * d.dEab - d.dL * d.dL - d.dC * d.dC;
            QVERIFY2(std::abs(d.dH * d.dH - rest) < 1e-9,
                     qPrintable(QStringLiteral("%1 → %2: ΔH*² %3, rest %4")
                                    .arg(show(r), show(s))
                                    .arg(d.dH * d.dH)
                                    .arg(rest)));
        }
}

void tst_ColourDifference::greySwatches_data()
{
    QTest::addColumn<double>("L");
    QTest::addColumn<int>("expected"); // R = G = B
    QTest::newRow("white") << 100.0 << 255;
    QTest::newRow("mid grey L* 50") << 50.0 << 119;
    QTest::newRow("dark grey L* 20") << 20.0 << 48;
    QTest::newRow("black") << 0.0 << 0;
}

void tst_ColourDifference::greySwatches()
{
    QFETCH(double, L);
    QFETCH(int, expected);
    const compare::Swatch swatch = compare::swatchFor({L, 0, 0});
    QCOMPARE(swatch.colour, QColor(expected, expected, expected));
    QVERIFY(!swatch.outOfGamut);
}

void tst_ColourDifference::swatchGamut_data()
{
    QTest::addColumn<compare::Lab>("lab");
    QTest::addColumn<bool>("outOfGamut");
    QTest::newRow("red wine L* 51.5 a* 40.75 b* 0.56 is shown") << compare::Lab {51.5, 40.75, 0.56} << false;
    QTest::newRow("white wine L* 97 a* -1 b* 8 is shown") << compare::Lab {97, -1, 8} << false;
    QTest::newRow("saturated blue-green is out") << compare::Lab {50, -90, -60} << true;
    QTest::newRow("very saturated red is out") << compare::Lab {40, 100, 60} << true;
    QTest::newRow("negative L* of a dark sample is out") << compare::Lab {-5, 0, 0} << true;
    QTest::newRow("L* above white is out") << compare::Lab {105, 0, 0} << true;
}

void tst_ColourDifference::swatchGamut()
{
    QFETCH(compare::Lab, lab);
    QFETCH(bool, outOfGamut);
    const compare::Swatch swatch = compare::swatchFor(lab);
    QCOMPARE(swatch.outOfGamut, outOfGamut);
    QCOMPARE(swatch.colour.alpha(), 255);
}

// The swatch cell's tooltip names the swatches sRGB cannot show, and only
// those: the text the user reads, written out here.
void tst_ColourDifference::outOfGamutSwatchesAreNamedInTheTooltip()
{
    platform::CellTable cells;
    const QStringList rows[] = {
        {"Tinto", "", "", "", "51.5", "", "", "40.75", "0.56"}, // shown
        {"Verde", "", "", "", "50", "", "", "-90", "-60"}, // out
        {"Blanco", "", "", "", "97", "", "", "-1", "8"}, // shown
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < rows[row].size(); ++column)
            cells.setCell(column + 1, row + 1, rows[row][column]);
    const auto tip = [](const compare::ComparisonModel &model, int row) {
        return model.index(row, compare::ComparisonModel::SwatchColumn).data(Qt::ToolTipRole).toString();
    };

    compare::ComparisonModel model;
    model.recompute(cells, 4, 1, std::nullopt);
    QCOMPARE(tip(model, 0), QString());
    QCOMPARE(tip(model, 1),
             QStringLiteral("Muestra: Color fuera de la gama sRGB: la muestra se ve aproximada"));
    QCOMPARE(tip(model, 2), QString());

    model.recompute(cells, 4, 2, std::nullopt); // the out-of-gamut row as the reference
    QCOMPARE(tip(model, 1),
             QStringLiteral("Referencia: Color fuera de la gama sRGB: la muestra se ve aproximada\n"
                            "Muestra: Color fuera de la gama sRGB: la muestra se ve aproximada"));
    QCOMPARE(tip(model, 2),
             QStringLiteral("Referencia: Color fuera de la gama sRGB: la muestra se ve aproximada"));
}

QTEST_APPLESS_MAIN(tst_ColourDifference)
#include "tst_colourdifference.moc"
