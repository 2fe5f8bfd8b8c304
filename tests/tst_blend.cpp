// Blend trials: the predicted colour against the full-spectrum method on the
// mixed spectrum written out here, the limits' refusals, and the search for
// the proportions checked against targets a known blend reaches and against
// a fine grid over the feasible blends.

#include "blend/limits.h"
#include "blend/mixture.h"
#include "blend/solver.h"
#include "blend/trial.h"
#include "colour/coordinates.h"
#include "colour/indices.h"
#include "compare/colourdifference.h"
#include "platform/error.h"
#include "spectra/fullspectrum.h"
#include "winespectrum.h"

#include <QTest>

#include <cmath>
#include <numeric>

namespace {

using testwines::wine;

// The cellar of these tests, each measured in 1 mm: a pale rosé, a young
// red, a dark press wine, an old brick-coloured red, a purple Syrah-like
// wine and a white.
const std::vector<spectra::Spectrum> &cellar()
{
    // The tests pick wines by their index here, 0 for the rosé up to 5 for the white, and the data
    // rows and expected messages rest on that order. A new wine goes at the end. The list is built
    // once, on first use, and handed out by const reference, so a test that alters a spectrum has
    // to work on a copy.
    static const std::vector<spectra::Spectrum> wines = {
        wine("Rosado", 0.08, 0.06, 0.01), wine("Tinto joven", 0.45, 0.20, 0.10),
        wine("Prensa", 1.10, 0.55, 0.35), wine("Reserva", 0.30, 0.40, 0.06),
        wine("Syrah", 0.70, 0.15, 0.40),  wine("Blanco", 0.00, 0.09, 0.00),
    };
    return wines;
}

// Builds a mixer from cellar indices, with each wine read in 1 mm. The same reference path goes to
// the wines and to the mixer, so the two cannot disagree.
blend::Mixer mixerOf(std::initializer_list<int> which, double referencePath = 2)
{
    std::vector<blend::Wine> wines;
    for (const int i : which)
        wines.push_back(blend::wineFromSpectrum(cellar()[std::size_t(i)], 1, referencePath));
    return blend::Mixer(std::move(wines), referencePath);
}

// Narrows a full set of coordinates to the three values the colour difference works on. The braces
// fill Lab by position, so the order L, a, b matters.
compare::Lab labOf(const colour::Coordenadas &c)
{
    return {c.L, c.a, c.b};
}

// Bounds that limit nothing: any fraction from 0 to 1 for n wines. They are filled in by hand
// instead of through boundsFor, so a test can reach the solver without names or limits. All three
// vectors need the same length, one entry per wine.
blend::Bounds openBounds(std::size_t n)
{
    blend::Bounds b;
    b.lower.assign(n, 0.0);
    b.upper.assign(n, 1.0);
    b.upperBy.assign(n, blend::UpperBy::Maximum);
    return b;
}

// Six significant digits hide the last bits of rounding, so lists of fractions can be compared as
// text: 33.33 % comes out as 0.3333 and a whole share as 1. It also fills in the failure messages.
QString listed(const std::vector<double> &values)
{
    QStringList out;
    for (const double v : values)
        out << QString::number(v, 'g', 6);
    return out.join(QLatin1String(", "));
}

// Every blend on a lattice of `steps` parts within the bounds, each fed to
// `visit`.
template<typename Visit> void eachLatticeBlend(const blend::Bounds &bounds, int steps, Visit visit)
{
    // Counts in whole parts, not in fractions, so a blend's parts add up to `steps` exactly. With
    // 200 steps three wines give 20301 blends before the bounds are applied; with 100 steps four
    // wines give 176851.
    const std::size_t n = bounds.lower.size();
    std::vector<int> parts(n, 0);
    // A std::function, because the lambda calls itself by name. `left` is the number of parts not
    // yet handed out to the wines before i.
    const std::function<void(std::size_t, int)> place = [&](std::size_t i, int left) {
        // The last wine takes what is left, with no choice of its own; that is what makes the
        // fractions add up to 1.
        if (i + 1 == n) {
            parts[i] = left;
            std::vector<double> f(n);
            for (std::size_t k = 0; k < n; ++k) {
                f[k] = double(parts[k]) / steps;
                // The slack keeps blends lying right on a limit, such as 60 parts of 200 against a
                // maximum of 30 %, from dropping out through rounding. The return skips this one
                // blend; the loops further up carry on with the next.
                if (f[k] < bounds.lower[k] - 1e-12 || f[k] > bounds.upper[k] + 1e-12)
                    return;
            }
            visit(f);
            return;
        }
        // Zero parts and all that is left are both tried, so pure wines and blends without this
        // wine are visited too. With 2 steps and two wines the order is 0+2, 1+1, 2+0.
        for (int p = 0; p <= left; ++p) {
            parts[i] = p;
            place(i + 1, left - p);
        }
    };
    place(0, steps);
}

} // namespace

class TestBlend : public QObject
{
    Q_OBJECT

private slots:
    void greyExample();
    void predictionIsTheMixedSpectrumsColour_data();
    void predictionIsTheMixedSpectrumsColour();
    void fourAbsorbancesMixByTheQuickMethod();
    void intensityMixesLinearly();
    void opaqueWineLeftOutIsNoNaN();
    void boundsRefused_data();
    void boundsRefused();
    void boundsFromVolumes();
    void reachableTargetIsReached_data();
    void reachableTargetIsReached();
    void unreachableTargetIsTheGridsBest_data();
    void unreachableTargetIsTheGridsBest();
    void oneWineOrOneChoice();
    void tooManyFreeWinesRefused();
    void targetRefused_data();
    void targetRefused();
    void targetFieldText_data();
    void targetFieldText();
    void typedPercents_data();
    void typedPercents();
    void limitBreach_data();
    void limitBreach();
};

// A flat spectrum can be worked out by hand: half of 0.2 and half of 0.4 is 0.3 in 1 mm, twice
// that in 2 mm, and 10^-0.6 is 0.251. L* is then 116 times the cube root of 0.251, less 16.
void TestBlend::greyExample()
{
    // A = 0.2 and A = 0.4 everywhere in 1 mm, referred to 2 mm, half and
    // half: A = 0.6 at 2 mm, T = 25.1 %, L* 57.2, a grey.
    spectra::Spectrum light = wine("Claro", 0, 0, 0), dark = wine("Oscuro", 0, 0, 0);
    // Only the values are replaced; the number of points stays as wine() made it, so the spectrum
    // still matches its wavelengths.
    light.absorbances.assign(light.absorbances.size(), 0.2);
    dark.absorbances.assign(dark.absorbances.size(), 0.4);
    const blend::Mixer mixer({blend::wineFromSpectrum(light, 1, 2), blend::wineFromSpectrum(dark, 1, 2)}, 2);
    const colour::Coordenadas c = mixer.colour(std::vector<double> {0.5, 0.5});
    QCOMPARE(QString::number(c.L, 'f', 1), QString("57.2"));
    // QCOMPARE on doubles allows a difference relative to the smaller value, which against 0.0 is
    // none at all: a* and b* must come out as exactly zero.
    QCOMPARE(c.a, 0.0);
    QCOMPARE(c.b, 0.0);
}

// The first three lists run in parallel: a cellar index, the path in mm that wine is read in, and
// its share of the blend. The shares in a row add up to 1.
void TestBlend::predictionIsTheMixedSpectrumsColour_data()
{
    QTest::addColumn<QList<int>>("wines");
    QTest::addColumn<QList<double>>("paths");
    QTest::addColumn<QList<double>>("fractions");
    QTest::addColumn<double>("referencePath");

    // Both wines are read in 1 mm, so the one change of path is the step to the reference path.
    QTest::newRow("two reds half and half, 1 mm to 2 mm")
        << QList<int> {1, 2} << QList<double> {1, 1} << QList<double> {0.5, 0.5} << 2.0;
    // Paths of 1, 2 and 10 mm in one blend show that absorbances are brought to a common path
    // before they are mixed; mixed as read, the 10 mm wine would count ten times over.
    QTest::newRow("wines measured in different paths")
        << QList<int> {1, 2, 4} << QList<double> {1, 2, 10} << QList<double> {0.2, 0.3, 0.5} << 2.0;
    QTest::newRow("a white blend referred to 10 mm")
        << QList<int> {5, 0} << QList<double> {10, 1} << QList<double> {0.9, 0.1} << 10.0;
    // The second wine is in the mixer with a share of 0, so it must leave no trace in the colour.
    QTest::newRow("a pure wine is its own colour")
        << QList<int> {3, 4} << QList<double> {2, 1} << QList<double> {1, 0} << 2.0;
    QTest::newRow("six wines") << QList<int> {0, 1, 2, 3, 4, 5} << QList<double> {1, 1, 1, 1, 1, 1}
                               << QList<double> {0.1, 0.25, 0.05, 0.3, 0.2, 0.1} << 2.0;
}

// Reaches the colour by two routes. The mixer gets the wines as read in their various paths; the
// expected colour comes from one spectrum mixed here in 1 mm and passed to the reference method.
// The routes share the cellar's spectra but not the mixing.
void TestBlend::predictionIsTheMixedSpectrumsColour()
{
    QFETCH(QList<int>, wines);
    QFETCH(QList<double>, paths);
    QFETCH(QList<double>, fractions);
    QFETCH(double, referencePath);

    // Each wine's spectrum read in its own path: absorbances scale with it.
    std::vector<blend::Wine> blendWines;
    // Copied from the first wine just for its wavelengths; the absorbances are zeroed to serve as
    // a running sum. The sum goes index by index, so the cellar's spectra must all share one
    // wavelength grid.
    spectra::Spectrum mixed = cellar()[0];
    mixed.absorbances.assign(mixed.absorbances.size(), 0.0);
    for (qsizetype w = 0; w < wines.size(); ++w) {
        spectra::Spectrum measured = cellar()[std::size_t(wines[w])];
        // The cellar is in 1 mm, so the path in mm is itself the factor: an absorbance of 0.45
        // reads 0.90 in 2 mm. wineFromSpectrum is told the same path and has to undo this.
        for (double &a : measured.absorbances)
            a *= paths[w];
        blendWines.push_back(blend::wineFromSpectrum(measured, paths[w], referencePath));
        // The blend as if poured and measured in 1 mm.
        for (std::size_t i = 0; i < mixed.absorbances.size(); ++i)
            mixed.absorbances[i] += fractions[w] * cellar()[std::size_t(wines[w])].absorbances[i];
    }
    const blend::Mixer mixer(std::move(blendWines), referencePath);
    const std::vector<double> f(fractions.begin(), fractions.end());
    const colour::Coordenadas predicted = mixer.predict(f).colour;
    const colour::Coordenadas expected = spectra::referenceColour(mixed, 1, referencePath);
    // Both colours are flattened in the same column order, so the loop compares like with like and
    // a failure gives the index of the value that is off.
    const auto p = colour::enOrdenDeColumnas(predicted), e = colour::enOrdenDeColumnas(expected);
    for (std::size_t i = 0; i < p.size(); ++i)
        QVERIFY2(std::abs(p[i] - e[i]) < 1e-9,
                 qPrintable(QString("value %1: predicted %2, expected %3")
                                .arg(i)
                                .arg(p[i], 0, 'g', 17)
                                .arg(e[i], 0, 'g', 17)));
    // With a spectrum for each of its wines the mixer must pick the full method; agreeing numbers
    // alone would not show which one it took.
    QCOMPARE(mixer.method(), blend::Method::FullSpectrum);
}

// One wine without a spectrum is enough to move the whole blend to the four-wavelength method,
// even though the other wine has one.
void TestBlend::fourAbsorbancesMixByTheQuickMethod()
{
    // Two wines read in 1 mm, referred to 2 mm, blended 30/70; one has a
    // spectrum, so it brings its absorbances at the four wavelengths.
    const std::array<double, 4> a = {0.35, 0.50, 0.40, 0.12};
    const spectra::Spectrum &b = cellar()[2];
    const blend::Mixer mixer(
        {blend::wineFromAbsorbances("Garnacha", a, 1, 2), blend::wineFromSpectrum(b, 1, 2)}, 2);
    QCOMPARE(mixer.method(), blend::Method::FourWavelengths);
    const std::vector<double> f = {0.3, 0.7};
    const blend::Prediction prediction = mixer.predict(f);
    QVERIFY(!prediction.indices); // no 420 and 620 nm without spectra

    // The expected mix is made in 1 mm, where both wines were read, and CalcularCoordenadas then
    // takes it from 1 mm to 2 mm. At 450 nm the first wine brings 0.3 times 0.35, which is 0.105.
    // The wavelengths must stand in the same order as the values in `a`.
    long double m[4];
    const double nm[4] = {450, 520, 570, 630};
    for (int i = 0; i < 4; ++i)
        m[i] = 0.3L * a[std::size_t(i)] + 0.7L * spectra::absorbanceAt(b, nm[i]);
    const colour::Coordenadas expected = colour::CalcularCoordenadas(m[0], m[1], m[2], m[3], 1, 2);
    // ΔE00 sees L*, a* and b* alone, which is why X gets a check of its own below.
    const double dE = compare::deltaE00(labOf(expected), labOf(prediction.colour));
    QVERIFY2(dE < 1e-6, qPrintable(QString("ΔE00 %1").arg(dE)));
    QVERIFY2(std::abs(prediction.colour.X - expected.X) < 1e-6,
             qPrintable(QString("X %1 against %2").arg(prediction.colour.X).arg(expected.X)));
}

// Works out the blend's intensity twice: as the weighted sum of the pure wines' intensities, and
// from one prediction of the blend. They have to agree to rounding, since mixing and adding
// absorbances can be done in either order.
void TestBlend::intensityMixesLinearly()
{
    // IC is a sum of absorbances, so a blend's IC is the blend of its wines' IC.
    const blend::Mixer mixer = mixerOf({1, 2, 3});
    const std::vector<double> f = {0.5, 0.2, 0.3};
    double ic = 0;
    for (std::size_t w = 0; w < 3; ++w) {
        // All of wine w and none of the others, so predict returns that wine's own intensity on
        // the mixer's reference path and method.
        const std::vector<double> pure = {w == 0 ? 1.0 : 0.0, w == 1 ? 1.0 : 0.0, w == 2 ? 1.0 : 0.0};
        ic += f[w] * mixer.predict(pure).indices->intensity;
    }
    const blend::Prediction p = mixer.predict(f);
    QVERIFY(p.indices);
    QVERIFY2(std::abs(p.indices->intensity - ic) < 1e-12,
             qPrintable(QString("IC %1 against %2").arg(p.indices->intensity).arg(ic)));
    // The young red's IC at 10 mm from its 1 mm spectrum, by hand.
    const spectra::Spectrum &young = cellar()[1];
    // The factor 10 takes the 1 mm reading to 10 mm. The mixer is referred to 2 mm, so this also
    // shows that the intensity is given for 10 mm whatever the reference path.
    const double byHand = 10
        * (spectra::absorbanceAt(young, 420) + spectra::absorbanceAt(young, 520)
           + spectra::absorbanceAt(young, 620));
    QVERIFY2(std::abs(mixer.predict(std::vector<double> {1, 0, 0}).indices->intensity - byHand) < 1e-12,
             qPrintable(QString("IC %1 against %2")
                            .arg(mixer.predict(std::vector<double> {1, 0, 0}).indices->intensity)
                            .arg(byHand)));
}

// Zero times infinity is NaN, so a plain weighted sum would spoil the colour even when the opaque
// wine has no share. The mixer has to pass over wines at fraction 0.
void TestBlend::opaqueWineLeftOutIsNoNaN()
{
    // A copy, because the cellar is shared by the other tests.
    spectra::Spectrum opaque = cellar()[2];
    opaque.absorbances.front() = HUGE_VAL; // T = 0 at 380 nm
    const blend::Mixer mixer(
        {blend::wineFromSpectrum(cellar()[1], 1, 2), blend::wineFromSpectrum(opaque, 1, 2)}, 2);
    const colour::Coordenadas c = mixer.colour(std::vector<double> {1, 0});
    const colour::Coordenadas alone = spectra::referenceColour(cellar()[1], 1, 2);
    QCOMPARE(c.L, alone.L);
    // With a real share the blend's absorbance at 380 nm is infinite as well, but that just means
    // no light passes there: the transmittance is 0 and the lightness remains a finite number.
    QVERIFY(std::isfinite(mixer.colour(std::vector<double> {0.5, 0.5}).L));
}

// Each row breaks one rule for two wines called A and B and gives the full text of the refusal.
// Where a single wine is at fault the message names it, and decimals are written with a comma: 60
// and 60.5 add up to 120,5 %.
void TestBlend::boundsRefused_data()
{
    QTest::addColumn<QList<double>>("minimums");
    QTest::addColumn<QList<double>>("maximums");
    QTest::addColumn<QList<double>>("available"); // -1: not given
    QTest::addColumn<double>("total"); // 0: no total volume
    QTest::addColumn<QString>("message");

    QTest::newRow("minimum above 100")
        << QList<double> {120, 0} << QList<double> {100, 100} << QList<double> {-1, -1} << 0.0
        << "«A»: el mínimo (120 %) debe estar entre 0 y 100 %";
    QTest::newRow("negative maximum")
        << QList<double> {0, 0} << QList<double> {100, -5} << QList<double> {-1, -1} << 0.0
        << "«B»: el máximo (-5 %) debe estar entre 0 y 100 %";
    QTest::newRow("minimum over maximum")
        << QList<double> {60, 0} << QList<double> {40, 100} << QList<double> {-1, -1} << 0.0
        << "«A»: el mínimo (60 %) pasa del máximo (40 %)";
    QTest::newRow("minimums over 100 %")
        << QList<double> {60, 60.5} << QList<double> {100, 100} << QList<double> {-1, -1} << 0.0
        << "Los mínimos suman 120,5 %: ninguna mezcla llega al 100 %";
    QTest::newRow("maximums under 100 %")
        << QList<double> {0, 0} << QList<double> {40, 40} << QList<double> {-1, -1} << 0.0
        << "Los máximos suman 80 %: ninguna mezcla llega al 100 %";
    // 300 L and 500 L out of 1000 L are 30 % and 50 %, so the blend stops at 80 % although both
    // maximums are 100 %. The wording differs from the row above because here volumes do the
    // limiting.
    QTest::newRow("volumes under the total")
        << QList<double> {0, 0} << QList<double> {100, 100} << QList<double> {300, 500} << 1000.0
        << "Los máximos y los volúmenes disponibles suman 80 %: ninguna "
           "mezcla llega al 100 %";
    // 30 % of 1000 L is 300 L, more than the 200 L at hand. The other wine has no volume given, so
    // nothing else can be refused first.
    QTest::newRow("a minimum needs more than there is")
        << QList<double> {30, 0} << QList<double> {100, 100} << QList<double> {200, -1} << 1000.0
        << "«A»: el mínimo (30 %) pide 300 L y solo hay 200 L";
    // The total is -3 because 0 stands for no total at all in this table, so 0 itself cannot be
    // tried here.
    QTest::newRow("no total volume") << QList<double> {0, 0} << QList<double> {100, 100}
                                     << QList<double> {-1, -1} << -3.0
                                     << "El volumen total debe ser mayor que 0 L";
    // For the same reason the negative volume is -2: -1 would be read as not given.
    QTest::newRow("negative volume at hand")
        << QList<double> {0, 0} << QList<double> {100, 100} << QList<double> {-1, -2} << 100.0
        << "«B»: el volumen disponible debe ser 0 L o más";
}

// Turns the table's markers into real optionals before the call, since boundsFor tells a missing
// value from a number.
void TestBlend::boundsRefused()
{
    QFETCH(QList<double>, minimums);
    QFETCH(QList<double>, maximums);
    QFETCH(QList<double>, available);
    QFETCH(double, total);
    QFETCH(QString, message);

    std::vector<blend::WineLimits> limits(2);
    for (std::size_t i = 0; i < 2; ++i) {
        limits[i].minPercent = minimums[qsizetype(i)];
        limits[i].maxPercent = maximums[qsizetype(i)];
        // Left alone, the optional keeps its default, which means no volume was given for this
        // wine.
        if (available[qsizetype(i)] != -1)
            limits[i].availableLitres = available[qsizetype(i)];
    }
    const std::optional<double> volume = total == 0 ? std::nullopt : std::optional<double>(total);
    try {
        blend::boundsFor({"A", "B"}, limits, volume);
        // Reached when boundsFor returns normally. Without it a limit wrongly accepted would pass,
        // as the message is compared in the catch block alone.
        QFAIL("no refusal");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()), message);
    }
}

void TestBlend::boundsFromVolumes()
{
    // 200 L of the first wine in a 1000 L blend: at most 20 %, by volume;
    // the third's maximum of 10 % is tighter than its 500 L.
    std::vector<blend::WineLimits> limits(3);
    // The second wine's limits are left as they are by default, which the expected upper bound of
    // 1 shows to be a maximum of 100 %.
    limits[0].availableLitres = 200;
    limits[2].maxPercent = 10;
    limits[2].availableLitres = 500;
    const blend::Bounds b = blend::boundsFor({"A", "B", "C"}, limits, 1000.0);
    QCOMPARE(listed(b.upper), QString("0.2, 1, 0.1"));
    // upperBy records which limit set the upper bound: 200 L of 1000 L is tighter than 100 %,
    // while for the third wine 10 % is tighter than 500 L of 1000 L.
    QCOMPARE(b.upperBy[0], blend::UpperBy::Volume);
    QCOMPARE(b.upperBy[2], blend::UpperBy::Maximum);
    // Without a total volume the volumes at hand bind nothing.
    QCOMPARE(listed(blend::boundsFor({"A", "B", "C"}, limits, std::nullopt).upper), QString("1, 1, 0.1"));
    // 33,33 + 33,33 + 33,34 is 100 %, whatever the rounding of the halves.
    std::vector<blend::WineLimits> thirds(3);
    // Minimum and maximum are equal, so the sum has to pass both checks, not over 100 % and not
    // under it. A slip of the last bit in either direction would get it refused if the checks had
    // no tolerance.
    thirds[0].minPercent = thirds[0].maxPercent = 33.33;
    thirds[1].minPercent = thirds[1].maxPercent = 33.33;
    thirds[2].minPercent = thirds[2].maxPercent = 33.34;
    QCOMPARE(listed(blend::boundsFor({"A", "B", "C"}, thirds, std::nullopt).lower),
             QString("0.3333, 0.3333, 0.3334"));
}

// `blendOf` has to lie within the row's limits, or its colour might be out of reach. All numbers
// but `blendOf` are in percent.
void TestBlend::reachableTargetIsReached_data()
{
    QTest::addColumn<QList<int>>("wines");
    QTest::addColumn<QList<double>>("blendOf"); // the blend whose colour is the target
    QTest::addColumn<QList<double>>("minimums");
    QTest::addColumn<QList<double>>("maximums");

    QTest::newRow("two wines") << QList<int> {1, 2} << QList<double> {0.65, 0.35} << QList<double> {0, 0}
                               << QList<double> {100, 100};
    QTest::newRow("three wines, limits around the answer")
        << QList<int> {1, 2, 4} << QList<double> {0.5, 0.2, 0.3} << QList<double> {10, 5, 10}
        << QList<double> {80, 40, 60};
    // The target blend sits right on two limits, 60 % of the first wine and 0 % of the white, so
    // the search must be able to end on an edge.
    QTest::newRow("a corner of the limits") << QList<int> {1, 3, 5} << QList<double> {0.6, 0.4, 0.0}
                                            << QList<double> {0, 0, 0} << QList<double> {60, 100, 100};
    QTest::newRow("six wines with limits")
        << QList<int> {0, 1, 2, 3, 4, 5} << QList<double> {0.1, 0.3, 0.1, 0.25, 0.15, 0.1}
        << QList<double> {5, 10, 0, 10, 5, 0} << QList<double> {40, 60, 30, 50, 40, 20};
    // The press wine, which darkens the most, has to be brought down to nothing to match.
    QTest::newRow("a target the rosé and the white make")
        << QList<int> {0, 5, 2} << QList<double> {0.3, 0.7, 0.0} << QList<double> {0, 0, 0}
        << QList<double> {100, 100, 100};
}

// Takes the target from the mixer's own colour for a known blend, so a difference of 0 is known to
// exist within the limits, and then asks the solver to find it from the colour alone.
void TestBlend::reachableTargetIsReached()
{
    QFETCH(QList<int>, wines);
    QFETCH(QList<double>, blendOf);
    QFETCH(QList<double>, minimums);
    QFETCH(QList<double>, maximums);

    std::vector<blend::Wine> list;
    std::vector<std::string> names;
    std::vector<blend::WineLimits> limits;
    for (qsizetype i = 0; i < wines.size(); ++i) {
        list.push_back(blend::wineFromSpectrum(cellar()[std::size_t(wines[i])], 1, 2));
        // The name is read before the list is moved into the mixer. Names, limits and wines are
        // matched by position.
        names.push_back(list.back().name);
        limits.push_back({minimums[i], maximums[i], std::nullopt});
    }
    const blend::Mixer mixer(std::move(list), 2);
    const compare::Lab target = labOf(mixer.colour(std::vector<double>(blendOf.begin(), blendOf.end())));
    const blend::Bounds bounds = blend::boundsFor(names, limits, std::nullopt);
    const blend::Solution s = blend::solve(mixer, bounds, target);

    // Near 0, whatever proportions it picked (another blend may match too).
    QVERIFY2(s.deltaE00 < 0.005,
             qPrintable(QString("ΔE00 %1 with %2").arg(s.deltaE00).arg(listed(s.fractions))));
    // The solver must return a complete blend, not one close to complete: the sum may be off by
    // rounding and no more.
    QVERIFY2(std::abs(std::accumulate(s.fractions.begin(), s.fractions.end(), 0.0) - 1) < 1e-12,
             qPrintable(listed(s.fractions)));
    // No slack here, unlike in the lattice: a fraction past its limit by the last bit would fail.
    for (std::size_t i = 0; i < s.fractions.size(); ++i)
        QVERIFY2(s.fractions[i] >= bounds.lower[i] && s.fractions[i] <= bounds.upper[i],
                 qPrintable(listed(s.fractions)));
    // Once the target is met no limit holds it back, even in the corner row where the answer lies
    // on one.
    QVERIFY(blend::holdingLimits(mixer, bounds, target, s).empty());
}

// `holding` is the text for the first limit reported, the one compared. An empty text stands for a
// target that no limit is to blame for.
void TestBlend::unreachableTargetIsTheGridsBest_data()
{
    QTest::addColumn<QList<int>>("wines");
    QTest::addColumn<QList<double>>("maximums");
    QTest::addColumn<QList<double>>("target"); // L*, a*, b*
    QTest::addColumn<QString>("holding"); // the first limit named, "" for none

    // Darker than the press wine allowed: its maximum holds it.
    QTest::newRow("the press wine's maximum holds it")
        << QList<int> {1, 2, 3} << QList<double> {100, 30, 100} << QList<double> {20, 45, 25}
        << "el máximo de «Prensa» (30 %)";
    // Bluer than any of the wines: nothing but other wines would help.
    QTest::newRow("no blend of these wines is that blue")
        << QList<int> {0, 1, 3} << QList<double> {100, 100, 100} << QList<double> {50, 10, -40} << "";
    // Across from the wines' hues ΔE00 has a kink that stops a gradient search.
    QTest::newRow("a target of the opposite hue")
        << QList<int> {0, 1, 4} << QList<double> {100, 100, 100} << QList<double> {55, -30, -25} << "";
    // The press wine and the Syrah are both capped at 20 %, so this row also settles which of the
    // two is named first.
    QTest::newRow("four wines, two capped") << QList<int> {0, 1, 2, 4} << QList<double> {100, 100, 20, 20}
                                            << QList<double> {15, 40, 15} << "el máximo de «Prensa» (20 %)";
}

// There is no known answer to compare with, so the solver is set against a brute-force search over
// the same bounds. After that comes the explanation: which limit, if any, keeps the blend from the
// target.
void TestBlend::unreachableTargetIsTheGridsBest()
{
    QFETCH(QList<int>, wines);
    QFETCH(QList<double>, maximums);
    QFETCH(QList<double>, target);
    QFETCH(QString, holding);

    std::vector<blend::Wine> list;
    std::vector<std::string> names;
    std::vector<blend::WineLimits> limits;
    for (qsizetype i = 0; i < wines.size(); ++i) {
        list.push_back(blend::wineFromSpectrum(cellar()[std::size_t(wines[i])], 1, 2));
        names.push_back(list.back().name);
        limits.push_back({0, maximums[i], std::nullopt});
    }
    const blend::Mixer mixer(std::move(list), 2);
    const compare::Lab lab {target[0], target[1], target[2]};
    const blend::Bounds bounds = blend::boundsFor(names, limits, std::nullopt);
    const blend::Solution s = blend::solve(mixer, bounds, lab);

    for (std::size_t i = 0; i < s.fractions.size(); ++i)
        QVERIFY2(s.fractions[i] >= bounds.lower[i] && s.fractions[i] <= bounds.upper[i],
                 qPrintable(listed(s.fractions)));
    // No blend on a 0.5 % lattice (1 % for four wines) does better.
    double gridBest = HUGE_VAL;
    std::vector<double> gridBlend;
    // Four wines get the coarser lattice, because the number of blends grows with the cube of the
    // steps there, against the square for three.
    eachLatticeBlend(bounds, wines.size() == 3 ? 200 : 100, [&](const std::vector<double> &f) {
        const double d = blend::deltaE00To(mixer, lab, f);
        if (d < gridBest) {
            gridBest = d;
            gridBlend = f;
        }
    });
    // The check goes one way. The best blend usually lies between lattice points, so the solver
    // may well beat the grid; it may not fall behind it by more than rounding.
    QVERIFY2(s.deltaE00 <= gridBest + 1e-9,
             qPrintable(QString("solver ΔE00 %1 at %2; grid %3 at %4")
                            .arg(s.deltaE00)
                            .arg(listed(s.fractions))
                            .arg(gridBest)
                            .arg(listed(gridBlend))));
    // Guards the data: if a change to the cellar brought a target within reach, the comparison
    // with the grid would still pass but would no longer test this case.
    QVERIFY2(s.deltaE00 > 1,
             qPrintable(QString("ΔE00 %1: the target is meant to be out of reach").arg(s.deltaE00)));

    const std::vector<blend::HoldingLimit> held = blend::holdingLimits(mixer, bounds, lab, s);
    QCOMPARE(held.empty() ? QString()
                          : QString::fromStdString(blend::holdingLimitText(held.front(), mixer, bounds)),
             holding);
    // A limit is worth naming when lifting it helps, so the difference without it must be smaller
    // by more than 0.01.
    if (!held.empty())
        QVERIFY2(
            held.front().deltaE00Without < s.deltaE00 - 0.01,
            qPrintable(QString("%1 without, %2 with").arg(held.front().deltaE00Without).arg(s.deltaE00)));
}

void TestBlend::oneWineOrOneChoice()
{
    // One wine: all of it, and how far it is from the target.
    const blend::Mixer one = mixerOf({1});
    const compare::Lab target {40, 50, 20};
    // Fractions have to add up to 1, so a single wine leaves nothing to search, and the result is
    // the distance from the target to that wine's own colour.
    const blend::Solution alone = blend::solve(one, openBounds(1), target);
    QCOMPARE(listed(alone.fractions), QString("1"));
    const colour::Coordenadas c = spectra::referenceColour(cellar()[1], 1, 2);
    QCOMPARE(alone.deltaE00, compare::deltaE00(target, labOf(c)));

    // Limits that leave one blend: that blend.
    const blend::Mixer three = mixerOf({1, 2, 3});
    // Minimum equals maximum for each wine and 20, 30 and 50 add up to 100, so one blend remains
    // whatever the target is.
    std::vector<blend::WineLimits> fixed(3);
    fixed[0] = {20, 20, std::nullopt};
    fixed[1] = {30, 30, std::nullopt};
    fixed[2] = {50, 50, std::nullopt};
    const blend::Solution only
        = blend::solve(three, blend::boundsFor({"a", "b", "c"}, fixed, std::nullopt), target);
    QCOMPARE(listed(only.fractions), QString("0.2, 0.3, 0.5"));
}

void TestBlend::tooManyFreeWinesRefused()
{
    std::vector<blend::Wine> wines;
    for (int i = 0; i < 7; ++i)
        wines.push_back(blend::wineFromSpectrum(cellar()[std::size_t(i % 6)], 1, 2));
    const blend::Mixer mixer(std::move(wines), 2);
    try {
        blend::solve(mixer, openBounds(7), compare::Lab {50, 30, 10});
        QFAIL("no refusal");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()),
                 QString("Demasiados vinos con proporción libre: 7 (el máximo es 6)"));
    }
    // With one of them held at 0 % the other six are searched.
    blend::Bounds b = openBounds(7);
    b.upper[6] = 0;
    QCOMPARE(blend::solve(mixer, b, compare::Lab {50, 30, 10}).fractions[6], 0.0);

    // One fixed at 5 % and a target out of reach: what holds the blend back
    // is sought with that wine still fixed, so the six stay searchable.
    b.lower[6] = b.upper[6] = 0.05;
    const compare::Lab blue {50, 10, -40};
    const blend::Solution best = blend::solve(mixer, b, blue);
    QCOMPARE(best.fractions[6], 0.05);
    QVERIFY(best.deltaE00 > 1);
    QVERIFY(blend::holdingLimits(mixer, b, blue, best).empty());
}

void TestBlend::targetRefused_data()
{
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    const double nan = std::nan("");
    QTest::newRow("black, white and the chroma's ends") << 0.0 << -200.0 << 200.0 << QString();
    QTest::newRow("white") << 100.0 << 0.0 << 0.0 << QString();
    QTest::newRow("L* above white") << 100.01 << 0.0 << 0.0 << "El L* del objetivo debe estar entre 0 y 100";
    QTest::newRow("L* below black") << -0.5 << 0.0 << 0.0 << "El L* del objetivo debe estar entre 0 y 100";
    QTest::newRow("L* NaN") << nan << 0.0 << 0.0 << "El L* del objetivo debe estar entre 0 y 100";
    QTest::newRow("a* 1e308") << 50.0 << 1e308 << 0.0 << "El a* del objetivo debe estar entre -200 y 200";
    QTest::newRow("b* infinite") << 50.0 << 0.0 << -HUGE_VAL
                                 << "El b* del objetivo debe estar entre -200 y 200";
    QTest::newRow("b* NaN") << 50.0 << 0.0 << nan << "El b* del objetivo debe estar entre -200 y 200";
}

void TestBlend::targetRefused()
{
    QFETCH(double, L);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(QString, refusal);
    QString refused;
    try {
        blend::checkTarget(compare::Lab {L, a, b});
    } catch (const platform::Error &error) {
        refused = QString::fromStdString(error.text());
    }
    QCOMPARE(refused, refusal);
}

void TestBlend::targetFieldText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("float noise") << 81.8 << "81,8";
    QTest::newRow("negative") << -2.05 << "-2,05";
    QTest::newRow("whole") << 45.0 << "45";
    QTest::newRow("minus zero") << -0.0 << "0";
    QTest::newRow("all its digits") << 51.449532187345678 << "51,449532187345675";
}

void TestBlend::targetFieldText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(blend::targetFieldText(value)), text);
}

void TestBlend::typedPercents_data()
{
    QTest::addColumn<QList<double>>("percents");
    QTest::addColumn<QList<double>>("fractions"); // empty: they do not add up
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("thirds typed with two decimals")
        << QList<double> {33.33, 33.33, 33.34} << QList<double> {0.3333, 0.3333, 0.3334} << 100.0 << "";
    QTest::newRow("a rounding short, shared out")
        << QList<double> {50.0, 49.996, 0} << QList<double> {50 / 99.996, 49.996 / 99.996, 0} << 99.996 << "";
    QTest::newRow("90 %") << QList<double> {50, 40, 0} << QList<double> {} << 90.0 << "";
    QTest::newRow("above 100 %") << QList<double> {50, 120, 0} << QList<double> {} << 0.0
                                 << "«B»: la proporción debe estar entre 0 y 100 %";
    QTest::newRow("negative") << QList<double> {-5, 100, 5} << QList<double> {} << 0.0
                              << "«A»: la proporción debe estar entre 0 y 100 %";
    QTest::newRow("NaN") << QList<double> {100, 0, std::nan("")} << QList<double> {} << 0.0
                         << "«C»: la proporción debe estar entre 0 y 100 %";
}

void TestBlend::typedPercents()
{
    QFETCH(QList<double>, percents);
    QFETCH(QList<double>, fractions);
    QFETCH(double, sum);
    QFETCH(QString, refusal);
    double added = -1;
    try {
        const auto got
            = blend::fractionsFromPercents({"A", "B", "C"}, {percents.begin(), percents.end()}, &added);
        QVERIFY(refusal.isEmpty());
        QCOMPARE(got.has_value(), !fractions.isEmpty());
        QCOMPARE(added, sum);
        for (qsizetype i = 0; got && i < fractions.size(); ++i)
            QVERIFY2(std::abs((*got)[std::size_t(i)] - fractions[i]) < 1e-12, qPrintable(listed(*got)));
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()), refusal);
    }
}

void TestBlend::limitBreach_data()
{
    QTest::addColumn<QList<double>>("fractions"); // of A and B
    QTest::addColumn<double>("total"); // 0: no total volume
    QTest::addColumn<QString>("breach");
    // A: 10 to 30 %, 300 L at hand; B: free, no volume given.
    QTest::newRow("within") << QList<double> {0.3, 0.7} << 1000.0 << "";
    QTest::newRow("on the maximum, within the typing's rounding")
        << QList<double> {0.30004, 0.69996} << 0.0 << "";
    QTest::newRow("past the maximum")
        << QList<double> {0.4, 0.6} << 0.0 << "«A»: 40 % pasa del máximo (30 %)";
    QTest::newRow("short of the minimum")
        << QList<double> {0.05, 0.95} << 0.0 << "«A»: 5 % no llega al mínimo (10 %)";
    QTest::newRow("more litres than at hand")
        << QList<double> {0.25, 0.75} << 1500.0 << "«A»: 375 L pasan de los 300 L disponibles";
    QTest::newRow("litres count only with a total") << QList<double> {0.25, 0.75} << 0.0 << "";
}

void TestBlend::limitBreach()
{
    QFETCH(QList<double>, fractions);
    QFETCH(double, total);
    QFETCH(QString, breach);
    const std::vector<blend::WineLimits> limits = {{10, 30, 300.0}, {0, 100, std::nullopt}};
    QCOMPARE(QString::fromStdString(blend::limitBreach({"A", "B"}, limits,
                                                       total > 0 ? std::optional(total) : std::nullopt,
                                                       {fractions.begin(), fractions.end()})),
             breach);
}

// These tests are plain calculation and need no application object. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_APPLESS_MAIN(TestBlend)
#include "tst_blend.moc"
