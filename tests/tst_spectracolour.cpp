// The full-spectrum colour: the clear sample's white, the path scaling,
// the interpolation onto 5 nm, the four-wavelength result beside it and its
// CIEDE2000 difference from the reference, and independent oracles (Argyll's
// spec2cie, run as a separate program; CIEDE2000 written out here apart from
// the program's Little CMS).

#include "colour/coordinates.h"
#include "compare/colourdifference.h"
#include "externalprogram.h"
#include "platform/error.h"
#include "spectra/fullspectrum.h"
#include "spectra/methods.h"
#include "spectra/quickcomparison.h"
#include "spectra/reader.h"
#include "winespectrum.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using Curve = std::function<double(double nm)>;

// Evaluates the curve from one end to the other, both included, filling wavelengths and
// absorbances side by side so that they have equal length. 380 to 780 by 5 gives 81 points.
spectra::Spectrum sampled(double from, double to, double step, const Curve &a)
{
    spectra::Spectrum s;
    s.name = "muestra";
    std::vector<double> wavelengths;
    // The small margin keeps the last point when repeated addition of the step lands a hair above
    // the end.
    for (double nm = from; nm <= to + 1e-9; nm += step) {
        wavelengths.push_back(nm);
        s.absorbances.push_back(a(nm));
    }
    // The wavelengths are held as a shared constant vector, so a test that wants others must put a
    // new vector in place, as fourWavelengths() does.
    s.wavelengths = std::make_shared<const std::vector<double>>(std::move(wavelengths));
    return s;
}

// 17 significant digits tell any two different doubles apart, so comparing two of these texts is
// an exact comparison of the eight fields, and a failure prints them all.
QString text(const colour::Coordenadas &c)
{
    return QStringLiteral("X %1 Y %2 Z %3 L* %4 C* %5 h* %6 a* %7 b* %8")
        .arg(c.X, 0, 'g', 17)
        .arg(c.Y, 0, 'g', 17)
        .arg(c.Z, 0, 'g', 17)
        .arg(c.L, 0, 'g', 17)
        .arg(c.C, 0, 'g', 17)
        .arg(c.h, 0, 'g', 17)
        .arg(c.a, 0, 'g', 17)
        .arg(c.b, 0, 'g', 17);
}

bool near(const colour::Coordenadas &x, const colour::Coordenadas &y, double tolerance)
{
    const auto u = colour::enOrdenDeColumnas(x), v = colour::enOrdenDeColumnas(y);
    // Written as a negated <= so that a NaN counts as a difference; a plain > would be false for
    // NaN and let it pass.
    for (std::size_t i = 0; i < u.size(); ++i)
        if (!(std::abs(u[i] - v[i]) <= tolerance))
            return false;
    return true;
}

// A wine-like absorbance: a broad band near 520 nm over a slope from the blue.
double wine(double nm)
{
    // Gives about 1.62 at 380 nm, where the slope dominates, and 0.9 + 0.20 + 0.02 = 1.12 at 525
    // nm, the centre of the band.
    return 0.9 * std::exp(-std::pow((nm - 525) / 60, 2)) + 1.6 * std::exp(-(nm - 380) / 70) + 0.02;
}

// CIEDE2000 (kL = kC = kH = 1) as Sharma, Wu and Dalal lay it out, step by
// step: an oracle apart from the program's, which goes through Little CMS.
double ciede2000(const colour::Coordenadas &one, const colour::Coordenadas &two)
{
    constexpr double kDeg = std::numbers::pi / 180;
    const double pow25 = std::pow(25.0, 7);
    // Uses the chromas of a* and b* as given; the stretched a values below depend on this mean.
    const double meanC = (std::hypot(one.a, one.b) + std::hypot(two.a, two.b)) / 2;
    // Is 0.5 for two greys and falls towards 0 as chroma grows, so a* is stretched by up to half
    // near the grey axis and hardly at all for vivid colours.
    const double g = 0.5 * (1 - std::sqrt(std::pow(meanC, 7) / (std::pow(meanC, 7) + pow25)));
    const double a1 = (1 + g) * one.a, a2 = (1 + g) * two.a;
    const double c1 = std::hypot(a1, one.b), c2 = std::hypot(a2, two.b);
    // Returns degrees from 0 up to 360: a = 0, b = −1 gives −90 and so 270. The origin is handled
    // apart because atan2 with a negative zero could answer 180.
    const auto hue = [&](double b, double a) {
        if (a == 0 && b == 0)
            return 0.0;
        const double h = std::atan2(b, a) / kDeg;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(one.b, a1), h2 = hue(two.b, a2);
    double dh = 0;
    // A colour without chroma has no hue, so the difference stays 0. Otherwise it goes the short
    // way round: from 350 to 10 it is −340, corrected to 20.
    if (c1 * c2 != 0) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dL = two.L - one.L, dC = c2 - c1;
    // Turns the hue angle into a length comparable with dL and dC; its sign matters in the cross
    // term of the result.
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(dh / 2 * kDeg);
    const double meanL = (one.L + two.L) / 2, meanCp = (c1 + c2) / 2;
    // If either colour is grey its hue is 0, so the plain sum is the other colour's hue and must
    // not be halved.
    double meanH = h1 + h2;
    // The mean also follows the short way round. Hues 10 and 340 sum to 350, giving (350 + 360) /
    // 2 = 355; hues 10 and 350 sum to 360, giving 0.
    if (c1 * c2 != 0)
        meanH = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2
            : h1 + h2 < 360              ? (h1 + h2 + 360) / 2
                                         : (h1 + h2 - 360) / 2;
    const double t = 1 - 0.17 * std::cos((meanH - 30) * kDeg) + 0.24 * std::cos(2 * meanH * kDeg)
        + 0.32 * std::cos((3 * meanH + 6) * kDeg) - 0.20 * std::cos((4 * meanH - 63) * kDeg);
    // A bell around hue 275, at most 30 degrees, so the rotation term matters in the blues and
    // fades elsewhere.
    const double theta = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(meanCp, 7) / (std::pow(meanCp, 7) + pow25));
    // Is 1 at a mean lightness of 50 and grows in both directions, which shrinks the weight of dL
    // for very light or very dark pairs.
    const double sl = 1 + 0.015 * std::pow(meanL - 50, 2) / std::sqrt(20 + std::pow(meanL - 50, 2));
    const double sc = 1 + 0.045 * meanCp, sh = 1 + 0.015 * meanCp * t;
    // 2θ stays within 60 degrees, so the sine is not negative and this factor is zero or below.
    const double rt = -std::sin(2 * theta * kDeg) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2)
                     + rt * (dC / sc) * (dH / sh));
}

// Fills just the three fields that ciede2000() reads; do not use the result where X, Y, Z, C or h
// count.
colour::Coordenadas lab(double L, double a, double b)
{
    colour::Coordenadas c;
    c.L = L;
    c.a = a;
    c.b = b;
    return c;
}

} // namespace

Q_DECLARE_METATYPE(spectra::Spectrum)

class tst_SpectraColour : public QObject
{
    Q_OBJECT

private slots:
    void clearSampleIsTheWhite();
    void flatSpectrum_data();
    void flatSpectrum();
    void pathScaling();
    void interpolation_data();
    void interpolation();
    void interpolationEdges_data();
    void interpolationEdges();
    void fourWavelengths();
    void quickComparison_data();
    void quickComparison();
    void quickComparisonRefusesABadPath();
    void paths_data();
    void paths();
    void againstSpec2cie();
    void methods_data();
    void methods();
    void abridgedEqualsFullWhereTheEndsAreFlat();
    void abridgedAgainstFull();
};

void tst_SpectraColour::clearSampleIsTheWhite()
{
    // Zero absorbance stays zero under any path, so unequal paths are given on purpose and must
    // leave the white alone.
    const auto c = spectra::referenceColour(sampled(380, 780, 5, [](double) { return 0.0; }), 10, 2);
    QCOMPARE(c.L, 100.0);
    // QCOMPARE's tolerance for doubles is relative, so against 0.0 it demands an exact zero.
    QCOMPARE(c.a, 0.0);
    QCOMPARE(c.b, 0.0);
    QCOMPARE(c.C, 0.0);
    QCOMPARE(c.h, 0.0);
    QCOMPARE(c.Y, 100.0);
}

void tst_SpectraColour::flatSpectrum_data()
{
    QTest::addColumn<double>("absorbance");
    QTest::addColumn<double>("L");
    // A flat spectrum is a grey: Y = 100 T, L* from Y alone, and no hue
    // (the sums' rounding leaves a* and b* near 1e-14, never an angle).
    QTest::newRow("A 0.10: T 79.4 %") << 0.10 << 116 * std::cbrt(std::pow(10, -0.1)) - 16;
    // 10^−0.3 = 0.5012, whose cube root is 0.7943, and 116 · 0.7943 − 16 = 76.1.
    QTest::newRow("A 0.30: T 50.1 %, L* 76.1") << 0.30 << 116 * std::cbrt(std::pow(10, -0.3)) - 16;
    QTest::newRow("A 3: below the cube root's break, 7.787 t + 16/116")
        << 3.0 << 116 * (7.787 * 1e-3 + 16.0 / 116) - 16;
    // 10 to minus infinity is 0, so the linear branch gives 116 · 16/116 − 16 = 0.
    QTest::newRow("infinite (T = 0 %): black") << HUGE_VAL << 0.0;
}

void tst_SpectraColour::flatSpectrum()
{
    QFETCH(double, absorbance);
    QFETCH(double, L);
    const auto c = spectra::referenceColour(sampled(380, 780, 5, [=](double) { return absorbance; }), 10, 10);
    // L* has a tolerance, but a*, b*, C* and h* must be exactly 0: a residue of rounding would
    // give a grey a meaningless hue angle.
    QVERIFY2(std::abs(c.L - L) < 1e-9 && c.a == 0 && c.b == 0 && c.C == 0 && c.h == 0, qPrintable(text(c)));
}

void tst_SpectraColour::pathScaling()
{
    // 1 mm referred to 2 mm is the same spectrum doubled, measured at 2 mm.
    const auto once = spectra::referenceColour(sampled(380, 780, 5, wine), 1, 2);
    const auto twice
        = spectra::referenceColour(sampled(380, 780, 5, [](double nm) { return 2 * wine(nm); }), 2, 2);
    QVERIFY2(near(once, twice, 1e-12), qPrintable(text(once) + "\n" + text(twice)));
    // Makes sure the colour is dark and red, so the comparison above cannot pass on two whites.
    QVERIFY2(once.L < 60 && once.a > 20, qPrintable(text(once)));
}

void tst_SpectraColour::interpolation_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("from");
    // 385 nm falls midway between the points at 384 and 386.
    QTest::newRow("2 nm from 380") << 2.0 << 380.0;
    QTest::newRow("10 nm from 380") << 10.0 << 380.0;
    // The points are 375, 385, 395 and so on: 385 is a measured one, while 380 and 390 lie midway
    // between two.
    QTest::newRow("10 nm from 375, no point on the 5 nm grid's odd ones") << 10.0 << 375.0;
    QTest::newRow("1 nm from 370") << 1.0 << 370.0;
}

void tst_SpectraColour::interpolation()
{
    QFETCH(double, step);
    QFETCH(double, from);
    // The grid takes measured points as they are and interpolates linearly
    // between neighbours: on a curve, each grid value lies on the chord of
    // the points around it.
    const auto s = sampled(from, 790, step, wine);
    // The samples run past 780 nm, to 785 or 790, so the last grid value too is measured or has a
    // neighbour above it.
    const spectra::Grid grid = spectra::onStandardWavelengths(s);
    for (std::size_t i = 0; i < spectra::kPoints; ++i) {
        const double nm = 380 + 5.0 * double(i);
        // Finds the measured point at or below nm. From 375 by 10, 400 nm gives floor(2.5) = 2, so
        // 395, and t is 0.5. The margin keeps a wavelength that is itself a point from dropping to
        // the previous one.
        const double below = from + step * std::floor((nm - from) / step + 1e-9);
        const double t = (nm - below) / step;
        const double expected = t == 0 ? wine(nm) : wine(below) + (wine(below + step) - wine(below)) * t;
        QVERIFY2(std::abs(grid[i] - expected) < 1e-12,
                 qPrintable(QStringLiteral("%1 nm: %2, expected %3").arg(nm).arg(grid[i]).arg(expected)));
    }
    // A straight line is interpolated exactly, whatever the step.
    const auto line = [](double nm) { return 0.2 + (nm - 380) / 1000; };
    // The chord of a straight line is the line itself, so the coarse samples must give the same
    // colour as the 5 nm ones.
    const auto coarse = spectra::referenceColour(sampled(from, 790, step, line), 10, 10);
    const auto fine = spectra::referenceColour(sampled(380, 780, 5, line), 10, 10);
    QVERIFY2(near(coarse, fine, 1e-12), qPrintable(text(coarse) + "\n" + text(fine)));
}

void tst_SpectraColour::interpolationEdges_data()
{
    QTest::addColumn<double>("nm");
    QTest::addColumn<double>("absorbance");
    // The points: 380 nm 0.2, 390 nm opaque, 400 nm 0.4, 780 nm 0.8.
    QTest::newRow("a measured point as it is") << 380.0 << 0.2;
    // Halfway between 0.2 and infinity is still infinite: one opaque neighbour is enough.
    QTest::newRow("beside an opaque point: opaque") << 385.0 << HUGE_VAL;
    QTest::newRow("the opaque point itself") << 390.0 << HUGE_VAL;
    QTest::newRow("the other side of the opaque point") << 395.0 << HUGE_VAL;
    // 590 is 190 of the 380 nm from 400 to 780, so the value is 0.4 + 0.5 · 0.4 = 0.6.
    QTest::newRow("on the line between two points") << 590.0 << 0.6;
    QTest::newRow("the last point") << 780.0 << 0.8;
    // Outside the measured range the nearest end is held; the slope is not continued.
    QTest::newRow("beyond the last point: its value") << 790.0 << 0.8;
    QTest::newRow("before the first point: its value") << 370.0 << 0.2;
}

void tst_SpectraColour::interpolationEdges()
{
    QFETCH(double, nm);
    QFETCH(double, absorbance);
    spectra::Spectrum s;
    s.wavelengths = std::make_shared<const std::vector<double>>(std::vector<double> {380, 390, 400, 780});
    s.absorbances = {0.2, HUGE_VAL, 0.4, 0.8};
    // QCOMPARE takes two infinities of the same sign as equal, so the opaque rows need no separate
    // check.
    QCOMPARE(spectra::absorbanceAt(s, nm), absorbance);
    // The 5 nm grid reads the same way.
    if (nm >= 380 && nm <= 780)
        QCOMPARE(spectra::onStandardWavelengths(s)[std::size_t((nm - 380) / 5)], absorbance);
}

void tst_SpectraColour::fourWavelengths()
{
    // The quick method on a spectrum through the table's own computation:
    // the worked example of the four-wavelength method at 450/520/570/630.
    spectra::Spectrum s = sampled(380, 780, 10, [](double nm) {
        return nm < 500 ? 0.35 : nm < 550 ? 0.50 : nm < 600 ? 0.40 : 0.12;
    });
    // The spacing is uneven, but 450, 520, 570 and 630 nm are themselves points, so no
    // interpolation enters the result. Wavelengths and absorbances are replaced together, six of
    // each.
    s.wavelengths
        = std::make_shared<const std::vector<double>>(std::vector<double> {380, 450, 520, 570, 630, 780});
    s.absorbances = {0.35, 0.35, 0.50, 0.40, 0.12, 0.12};
    const auto expected = colour::CalcularCoordenadas(0.35L, 0.50L, 0.40L, 0.12L, 1, 2);
    QCOMPARE(text(spectra::fourWavelengthColour(s, 1, 2)), text(expected));
    // A path that is not whole folds into the absorbances.
    const auto half = spectra::fourWavelengthColour(s, 0.5, 2);
    // From 0.5 to 2 is a factor of 4, so the absorbances times 4 at equal paths must give the same
    // text, digit for digit.
    const auto scaled = colour::CalcularCoordenadas(0.35L * 4, 0.50L * 4, 0.40L * 4, 0.12L * 4, 1, 1);
    QCOMPARE(text(half), text(scaled));
}

void tst_SpectraColour::quickComparison_data()
{
    // The oracle first, on Sharma, Wu and Dalal's published pairs.
    QCOMPARE(QString::number(ciede2000(lab(50, 2.6772, -79.7751), lab(50, 0, -82.7485)), 'f', 4), "2.0425");
    // A grey against a colour takes the branch without hue; the next pair has hues more than 180
    // degrees apart and takes the wrapping one. The pair above lies in the blue, where the
    // rotation term counts.
    QCOMPARE(QString::number(ciede2000(lab(50, 0, 0), lab(50, -1, 2)), 'f', 4), "2.3669");
    QCOMPARE(QString::number(ciede2000(lab(50, 2.5, 0), lab(73, 25, -18)), 'f', 4), "27.1492");

    QTest::addColumn<double>("flat"); // a flat spectrum's absorbance; below 0: the wine-like curve
    QTest::addColumn<double>("e");
    QTest::addColumn<double>("r");
    QTest::addColumn<bool>("opaqueAt520");
    // A flat spectrum's reference is a grey worked by hand (L* from Y = 100 T
    // alone); the quick method's colour of the same absorbances is not.
    QTest::newRow("grey A 0.30, 10 mm to 10 mm") << 0.30 << 10.0 << 10.0 << false;
    // The grey worked out is that of 0.05 · 2 / 1 = 0.10.
    QTest::newRow("grey A 0.05 at 1 mm referred to 2 mm") << 0.05 << 1.0 << 2.0 << false;
    // Here 0.12 · 10 / 2.5 = 0.48.
    QTest::newRow("grey at a path that is not whole") << 0.12 << 2.5 << 10.0 << false;
    QTest::newRow("wine at 1 mm referred to 2 mm") << -1.0 << 1.0 << 2.0 << false;
    QTest::newRow("wine at 10 mm referred to 10 mm") << -1.0 << 10.0 << 10.0 << false;
    QTest::newRow("opaque at 520 nm: the reference stands alone") << -1.0 << 10.0 << 2.0 << true;
}

void tst_SpectraColour::quickComparison()
{
    QFETCH(double, flat);
    QFETCH(double, e);
    QFETCH(double, r);
    QFETCH(bool, opaqueAt520);
    const Curve curve = flat >= 0 ? Curve([=](double) { return flat; }) : Curve(wine);
    spectra::Spectrum s = sampled(380, 780, 5, curve);
    if (opaqueAt520)
        s.absorbances[(520 - 380) / 5] = HUGE_VAL;

    const spectra::QuickComparison both = spectra::compareWithQuick(s, e, r);
    const colour::Coordenadas reference = flat >= 0
        ? lab(116 * std::cbrt(std::pow(10, -flat * r / e)) - 16, 0, 0)
        : spectra::referenceColour(s, e, r);
    QVERIFY(both.reference);
    QVERIFY2(std::abs(both.reference->L - reference.L) < 1e-9
                 && std::abs(both.reference->a - reference.a) < 1e-9
                 && std::abs(both.reference->b - reference.b) < 1e-9,
             qPrintable(text(*both.reference)));
    if (opaqueAt520) {
        QVERIFY(!both.quick);
        QCOMPARE(both.deltaE00, 0.0);
        return;
    }
    QVERIFY(both.quick);
    const colour::Coordenadas quick = spectra::fourWavelengthColour(s, e, r);
    QCOMPARE(text(*both.quick), text(quick));
    const double expected = ciede2000(reference, quick);
    QVERIFY2(expected > 0.05, qPrintable(QString::number(expected))); // a difference to find
    QVERIFY2(std::abs(both.deltaE00 - expected) < 1e-6,
             qPrintable(QStringLiteral("ΔE00 %1, expected %2").arg(both.deltaE00).arg(expected)));
}

void tst_SpectraColour::quickComparisonRefusesABadPath()
{
    const spectra::Spectrum s = sampled(380, 780, 5, wine);
    // NaN is in the list because it compares false with everything: a test written as mm <= 0
    // would let it through.
    for (const double mm : {0.0, -1.0, double(NAN)}) {
        try {
            spectra::compareWithQuick(s, mm, 2);
            // Reached when no exception came, which is the failure here; an exception of another
            // type is not caught and fails the test as well.
            QFAIL(qPrintable(QStringLiteral("%1 mm was taken").arg(mm)));
        } catch (const platform::Error &error) {
            QCOMPARE(QString::fromStdString(error.text()), QString("El espesor debe ser mayor que 0"));
        }
    }
}

void tst_SpectraColour::paths_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("mm"); // 0: refused
    QTest::newRow("whole") << "10" << 10.0;
    QTest::newRow("decimal comma, blanks around") << " 2,5 " << 2.5;
    QTest::newRow("decimal point") << "0.5" << 0.5;
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("negative") << "-1" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // The number must take up the whole text; reading the leading 10 and ignoring the rest is not
    // accepted.
    QTest::newRow("letters after") << "10mm" << 0.0;
    QTest::newRow("infinite") << "inf" << 0.0;
}

void tst_SpectraColour::paths()
{
    QFETCH(QString, typed);
    QFETCH(double, mm);
    try {
        QCOMPARE(spectra::parsePath(typed.toStdString()), mm);
    } catch (const platform::Error &error) {
        // A valid row has a nonzero mm, so a wrongly refused text fails here. The message must
        // quote the text as it was typed.
        QCOMPARE(mm, 0.0);
        QCOMPARE(QString::fromStdString(error.text()), QString("«%1» no es un espesor válido").arg(typed));
    }
}

void tst_SpectraColour::againstSpec2cie()
{
    const QString spec2cie = findProgram(QStringLiteral("spec2cie"));
    SKIP_OR_FAIL_IF_MISSING(spec2cie, "spec2cie (Debian package argyll)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Samples from clear to dark; spec2cie reads transmittances in percent,
    // and so does our CGATS reader: the same file goes to both. Its D65LAB
    // fields are CIELAB on the D65 white of the observer chosen, from its own
    // tables (1 nm, interpolated its own way).
    // Wine colours agree within 0.1 in L*, a* and b* (0.07 at worst when
    // this was written); a saturated green, far from any wine, is where the
    // two sets of tables part most (0.104 in a*).
    struct Sample
    {
        // Must contain no blanks: it is the first field of a data line whose fields are separated
        // by spaces, hence the underscore in tinto_oscuro.
        const char *name;
        Curve curve;
        double tolerance;
    };
    const QList<Sample> curves = {
        {"claro", [](double) { return 0.0; }, 0.1},
        {"tinto", wine, 0.1},
        {"tinto_oscuro", [](double nm) { return 2.5 * wine(nm); }, 0.1},
        {"blanco", [](double nm) { return 0.35 * std::exp(-(nm - 380) / 45); }, 0.1},
        {"rosado", [](double nm) { return 0.25 * wine(nm); }, 0.1},
        {"verde", [](double nm) { return 0.8 - 0.7 * std::exp(-std::pow((nm - 530) / 40, 2)); }, 0.15},
    };
    // The 81 bands are (780 − 380) / 5 + 1, and the 85 fields are those plus SAMPLE_ID and three
    // RGB values. Changing the step or the range means changing these figures and both loops
    // below.
    QByteArray ti3
        = "CTI3\nDESCRIPTOR \"oraculo\"\nORIGINATOR \"zintra\"\nDEVICE_CLASS \"OUTPUT\"\n"
          "COLOR_REP \"RGB_XYZ\"\nKEYWORD \"SPECTRAL_BANDS\"\nSPECTRAL_BANDS \"81\"\n"
          "KEYWORD \"SPECTRAL_START_NM\"\nSPECTRAL_START_NM \"380.0\"\nKEYWORD \"SPECTRAL_END_NM\"\n"
          "SPECTRAL_END_NM \"780.0\"\nKEYWORD \"SPECTRAL_NORM\"\nSPECTRAL_NORM \"100.0\"\n"
          "NUMBER_OF_FIELDS 85\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B";
    for (int nm = 380; nm <= 780; nm += 5)
        ti3 += " SPEC_" + QByteArray::number(nm);
    ti3 += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + QByteArray::number(curves.size()) + "\nBEGIN_DATA\n";
    for (const auto &[name, curve, tolerance] : curves) {
        // The three zeros fill the RGB fields that the format line declares.
        ti3 += name + QByteArray(" 0 0 0");
        for (int nm = 380; nm <= 780; nm += 5)
            ti3 += " "
                + QByteArray::number(100 * std::pow(10.0, -curve(nm)), 'f', 10); // spec2cie wants a point
        ti3 += "\n";
    }
    ti3 += "END_DATA\n";
    const QString input = dir.filePath("muestras.ti3"), output = dir.filePath("cie.ti3");
    QFile in(input);
    QVERIFY(in.open(QIODevice::WriteOnly));
    QCOMPARE(in.write(ti3), ti3.size());
    // Closing flushes the file, so the child process and our own reader find it complete.
    in.close();

    QProcess run;
    run.start(spec2cie, {"-i", "D65", "-o", "1964_10", "-n", input, output});
    QVERIFY(run.waitForFinished(60000));
    // On failure the program's own error output becomes the test's message.
    QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
    QFile out(output);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = out.readAll().split('\n');
    const qsizetype formatAt = lines.indexOf("BEGIN_DATA_FORMAT");
    QVERIFY(formatAt >= 0);
    // The columns are located by name, so their order in the output does not matter. simplified()
    // first reduces runs of blanks to one space, or split() would give empty fields and shift the
    // indexes.
    const QList<QByteArray> fields = lines[formatAt + 1].simplified().split(' ');
    const qsizetype L = fields.indexOf("D65LAB_L"), a = fields.indexOf("D65LAB_A"),
                    b = fields.indexOf("D65LAB_B");
    // A missing field has index −1, which must not reach the lookups below.
    QVERIFY(L >= 0 && a >= 0 && b >= 0);

    // Reads the input file, not what spec2cie wrote, so both programs start from the same
    // transmittances.
    const std::vector<spectra::Spectrum> ours = spectra::readSpectrumFile(input.toStdString());
    QCOMPARE(ours.size(), std::size_t(curves.size()));
    // indexOf matches whole lines, so BEGIN_DATA_FORMAT is not mistaken for this one.
    const qsizetype dataAt = lines.indexOf("BEGIN_DATA");
    double worst = 0;
    // Curves, our spectra and the output lines are paired by position, so this relies on both
    // readers keeping the order of the samples.
    for (qsizetype i = 0; i < curves.size(); ++i) {
        const QList<QByteArray> values = lines[dataAt + 1 + i].simplified().split(' ');
        const auto c = spectra::referenceColour(ours[std::size_t(i)], 10, 10);
        const double dL = std::abs(c.L - values[L].toDouble()), da = std::abs(c.a - values[a].toDouble()),
                     db = std::abs(c.b - values[b].toDouble());
        const double tolerance = curves[i].tolerance;
        // The green, with its wider tolerance, is left out of the maximum, which the closing
        // message gives for wine colours.
        if (tolerance <= 0.1)
            worst = std::max({worst, dL, da, db});
        QVERIFY2(dL <= tolerance && da <= tolerance && db <= tolerance,
                 qPrintable(QStringLiteral("%1: ours L* %2 a* %3 b* %4, spec2cie %5 %6 %7")
                                .arg(curves[i].name)
                                .arg(c.L)
                                .arg(c.a)
                                .arg(c.b)
                                .arg(values[L].constData(), values[a].constData(), values[b].constData())));
    }
    // Printed on success too, so a drift towards the 0.1 limit can be seen before it fails.
    qInfo("spec2cie agrees with the wine colours within %.4f in L*, a*, b*", worst);
}

void tst_SpectraColour::methods_data()
{
    QTest::addColumn<spectra::Spectrum>("spectrum");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("colourReason");
    QTest::addColumn<QString>("quickReason");
    QTest::addColumn<QString>("indicesReason");

    const Curve flat = [](double) { return 0.2; };
    const QString rangeHint
        = QStringLiteral(" — mida en el equipo al menos de 400 a 700 nm, mejor de 380 a 780 nm");
    const QString readingHint
        = QStringLiteral(" — mida en el equipo con pasos de 5 nm o menos alrededor de esa longitud de onda");
    QTest::newRow("380-780 nm every 5 nm: full") << sampled(380, 780, 5, flat) << "completo"
                                                 << ""
                                                 << ""
                                                 << "";
    QTest::newRow("380-780 nm every 10 nm: full, the readings measured")
        << sampled(380, 780, 10, flat) << "completo"
        << ""
        << ""
        << "";
    QTest::newRow("400-700 nm: abridged") << sampled(400, 700, 5, flat) << "Espectro abreviado 400–700 nm"
                                          << "no cubre de 380 a 780 nm (va de 400 a 700 nm)"
                                          << ""
                                          << "";
    QTest::newRow("231-745 nm every 1 nm, as a Shimadzu scan: abridged")
        << sampled(231, 745, 1, flat) << "Espectro abreviado 380–745 nm"
        << "no cubre de 380 a 780 nm (va de 231 a 745 nm)"
        << ""
        << "";
    QTest::newRow("ends rounded to whole nm")
        << sampled(399.6, 700.4, 0.4, flat) << "Espectro abreviado 400–700 nm"
        << "no cubre de 380 a 780 nm (va de 399,6 a 700,4 nm)"
        << ""
        << "";
    QTest::newRow("401-700 nm: no colour, the readings still")
        << sampled(401, 700, 1, flat) << "ninguno"
        << "no cubre de 400 a 700 nm (va de 401 a 700 nm)" + rangeHint << ""
        << "";
    QTest::newRow("400-600 nm: neither 630 nor 620 nm")
        << sampled(400, 600, 5, flat) << "ninguno"
        << "no cubre de 400 a 700 nm (va de 400 a 600 nm)" + rangeHint
        << "no cubre 630 nm (va de 400 a 600 nm)" + rangeHint
        << "no cubre 620 nm (va de 400 a 600 nm)" + rangeHint;
    QTest::newRow("every 10 nm from 385: the readings fall between points 10 nm apart")
        << sampled(385, 775, 10, flat) << "Espectro abreviado 385–775 nm"
        << "no cubre de 380 a 780 nm (va de 385 a 775 nm)"
        << "450 nm cae en un salto de 10 nm entre 445 y 455 nm (el máximo es 5 nm)" + readingHint
        << "420 nm cae en un salto de 10 nm entre 415 y 425 nm (el máximo es 5 nm)" + readingHint;
    spectra::Spectrum gap = sampled(380, 780, 5, flat);
    {
        std::vector<double> w = *gap.wavelengths;
        const auto at = std::find(w.begin(), w.end(), 505.0) - w.begin();
        w.erase(w.begin() + at, w.begin() + at + 2); // 500 to 515 nm
        gap.wavelengths = std::make_shared<const std::vector<double>>(std::move(w));
        gap.absorbances.resize(gap.wavelengths->size());
    }
    QTest::newRow("a 15 nm gap inside: no colour, the readings outside it")
        << gap << "ninguno"
        << "salto de 15 nm entre 500 y 515 nm (el máximo es 10 nm) — mida en el equipo con pasos de 10 nm o "
           "menos"
        << ""
        << "";
    spectra::Spectrum eleven = sampled(380, 500, 5, flat);
    {
        std::vector<double> w = *eleven.wavelengths;
        for (double nm = 511; nm <= 780; ++nm)
            w.push_back(nm);
        eleven.wavelengths = std::make_shared<const std::vector<double>>(std::move(w));
        eleven.absorbances.resize(eleven.wavelengths->size(), 0.2);
    }
    QTest::newRow("an 11 nm step: no colour, 10 nm is the limit")
        << eleven << "ninguno"
        << "salto de 11 nm entre 500 y 511 nm (el máximo es 10 nm) — mida en el equipo con pasos de 10 nm o "
           "menos"
        << ""
        << "";
    spectra::Spectrum outside = sampled(380, 780, 5, flat);
    {
        std::vector<double> w = *outside.wavelengths;
        w.insert(w.begin(), {250, 300});
        w.push_back(900);
        outside.wavelengths = std::make_shared<const std::vector<double>>(std::move(w));
        outside.absorbances.resize(outside.wavelengths->size(), 0.2);
    }
    QTest::newRow("gaps outside 380-780 nm do not count") << outside << "completo"
                                                          << ""
                                                          << ""
                                                          << "";
}

void tst_SpectraColour::methods()
{
    QFETCH(spectra::Spectrum, spectrum);
    QFETCH(QString, method);
    QFETCH(QString, colourReason);
    QFETCH(QString, quickReason);
    QFETCH(QString, indicesReason);
    const spectra::Methods m = spectra::methodsOf(spectrum);
    const QString shown = m.colour == spectra::ColourMethod::Full ? QStringLiteral("completo")
        : m.colour == spectra::ColourMethod::None                 ? QStringLiteral("ninguno")
                                                  : QString::fromStdString(spectra::abridgedLabel(m));
    QCOMPARE(shown, method);
    QCOMPARE(QString::fromStdString(m.colourReason), colourReason);
    QCOMPARE(QString::fromStdString(m.quickReason), quickReason);
    QCOMPARE(QString::fromStdString(m.indicesReason), indicesReason);
    // The window and the command line compute exactly what is allowed.
    const spectra::QuickComparison both = spectra::compareWithQuick(spectrum, 10, 10);
    QCOMPARE(both.reference.has_value(), method != "ninguno");
    QCOMPARE(both.quick.has_value(), quickReason.isEmpty());
}

void tst_SpectraColour::abridgedEqualsFullWhereTheEndsAreFlat()
{
    // The ends take the nearest measured value: a spectrum that is flat
    // beyond 400 and 700 nm has the same colour cut to 400–700 nm.
    const Curve curve = [](double nm) { return wine(std::clamp(nm, 400.0, 700.0)); };
    const spectra::Spectrum whole = sampled(380, 780, 5, curve), cut = sampled(400, 700, 5, curve);
    QCOMPARE(spectra::methodsOf(cut).colour, spectra::ColourMethod::Abridged);
    const colour::Coordenadas full = spectra::referenceColour(whole, 1, 2);
    const colour::Coordenadas abridged = spectra::allowedColour(cut, spectra::methodsOf(cut), 1, 2);
    QVERIFY2(near(full, abridged, 1e-9), qPrintable(text(full) + " / " + text(abridged)));
}

void tst_SpectraColour::abridgedAgainstFull()
{
    // How far the abridged colour (the same wine cut to 400–700 nm) falls
    // from the full one: the lab example's wines, and made-up red, rosé and
    // white wines, each at its usual path.
    struct Case
    {
        spectra::Spectrum spectrum;
        double e, r;
    };
    std::vector<Case> cases;
    for (const spectra::Spectrum &s :
         spectra::readSpectrumFile(ZINTRA_SOURCE_DIR "/docs/espectros-ejemplo.csv"))
        cases.push_back({s, 1, 2});
    cases.push_back({testwines::wine("tinto", 0.9, 0.6, 0.25), 1, 2});
    cases.push_back({testwines::wine("tinto evolucionado", 0.6, 0.9, 0.15), 1, 2});
    cases.push_back({testwines::wine("rosado", 0.25, 0.2, 0.03), 10, 10});
    cases.push_back({testwines::wine("blanco", 0.0, 0.12, 0.0), 10, 10});
    cases.push_back({sampled(380, 780, 5, wine), 1, 2});
    double sum = 0, worst = 0;
    for (const Case &c : cases) {
        spectra::Spectrum cut = c.spectrum;
        std::vector<double> w, a;
        for (std::size_t i = 0; i < c.spectrum.wavelengths->size(); ++i)
            if ((*c.spectrum.wavelengths)[i] >= 400 && (*c.spectrum.wavelengths)[i] <= 700) {
                w.push_back((*c.spectrum.wavelengths)[i]);
                a.push_back(c.spectrum.absorbances[i]);
            }
        cut.wavelengths = std::make_shared<const std::vector<double>>(std::move(w));
        cut.absorbances = std::move(a);
        QCOMPARE(spectra::methodsOf(cut).colour, spectra::ColourMethod::Abridged);
        const colour::Coordenadas full = spectra::referenceColour(c.spectrum, c.e, c.r);
        const colour::Coordenadas abridged = spectra::referenceColour(cut, c.e, c.r);
        const double dE = compare::deltaE00({full.L, full.a, full.b}, {abridged.L, abridged.a, abridged.b});
        qInfo("%s: ΔE00 %.3f (L* %.2f/%.2f)", c.spectrum.name.c_str(), dE, full.L, abridged.L);
        sum += dE;
        worst = std::max(worst, dE);
    }
    qInfo("abridged 400-700 nm against full: mean ΔE00 %.3f, max %.3f over %zu wines",
          sum / double(cases.size()), worst, cases.size());
    // The ends carry little weight; taking 0 there instead of the end value
    // would not stay under this.
    QVERIFY2(worst < 0.05, qPrintable(QString::number(worst)));
}

QTEST_APPLESS_MAIN(tst_SpectraColour)
#include "tst_spectracolour.moc"
