// The colour coordinates of a sample: the values the table shows for the
// characteristic samples, the path-length rule, the floating-point errors,
// the branch of f at 0.008856, the hue rules, the fast steps against the
// extended-precision formulas, and L*, a*, b*, C*, h* against Little CMS.

#include "colour/coordinates.h"
#include "colour/formatocelda.h"
#include "platform/error.h"
#include "platform/real.h"

#include <QTest>

#include <lcms2.h>

#include <cmath>
#include <random>

using Absorbances = QList<double>; // A450, A520, A570, A630

namespace {

// The list must hold four values in the order A450, A520, A570, A630; a shorter one would be
// indexed past its end. e is the path of the measurement and espesorRef the path it is referred
// to.
colour::Coordenadas calcular(const Absorbances &a, int e, int espesorRef)
{
    return colour::CalcularCoordenadas(a[0], a[1], a[2], a[3], e, espesorRef);
}

// Joins the table cells into one string, so a single comparison covers the values, their order and
// their decimals. Two results count as equal here once they agree in the digits shown, whatever
// their last bits hold.
QString cellsOf(const colour::Coordenadas &coordenadas)
{
    QStringList cells;
    for (const std::string &cell : colour::celdasResultado(coordenadas))
        cells << QString::fromStdString(cell);
    return cells.join(QLatin1Char(' '));
}

QString bits(long double value)
{
    return QString::asprintf("%La", value);
}

} // namespace

// Qt Test pairs a slot with its _data slot by name and runs the slot once for each row, so the two
// must be renamed together. Column names and types must also match the QFETCH calls that read
// them.
class tst_Coordinates : public QObject
{
    Q_OBJECT

private slots:
    void samples_data();
    void samples();
    void pathLengthRule_data();
    void pathLengthRule();
    void errors_data();
    void errors();
    void branchOfF_data();
    void branchOfF();
    void hue_data();
    void hue();
    void fastStepsStoreWhatTheFormulasStore();
    void agreesWithLittleCms_data();
    void agreesWithLittleCms();
};

void tst_Coordinates::samples_data()
{
    QTest::addColumn<Absorbances>("absorbances");
    QTest::addColumn<int>("e");
    QTest::addColumn<int>("espesorRef");
    QTest::addColumn<QString>("cells"); // X Y Z L* C* h* a* b*

    // The absorbances are scaled by espesorRef / e = 2, so A450 = 0.35 acts as 0.70 and lets
    // through 10^-0.70, about 0.20.
    QTest::newRow("red wine, 1 mm referred to 2 mm") << Absorbances {0.35, 0.50, 0.40, 0.12} << 1 << 2
                                                     << "27.710 19.724 20.878 51.5 40.75 0.78 40.75 0.56";
    // T = 1: X, Y, Z are the sums of their rows, L* just above 100.
    QTest::newRow("all absorbances 0")
        << Absorbances {0, 0, 0, 0} << 1 << 2 << "94.773 100.030 106.950 100.0 0.32 115.70 -0.14 0.29";
    QTest::newRow("all absorbances 0, any path")
        << Absorbances {0, 0, 0, 0} << -3 << 10 << "94.773 100.030 106.950 100.0 0.32 115.70 -0.14 0.29";
    // x and y in the linear branch of f, z in the cube root; h* by rule 1.
    QTest::newRow("dark sample") << Absorbances {2, 2, 2, 2} << 10 << 10
                                 << "-0.875 -0.168 1.879 -1.5 39.88 222.50 -29.38 -26.96";
    // atan(-15.21 / 40.83) is about -20.43 degrees and rule 3 adds 360, giving 339.57. The cell
    // reads 339.60: with three digits before the point, only the first decimal is significant and
    // a 0 fills the second.
    QTest::newRow("h* by rule 3") << Absorbances {0, 0.5, 0, 0} << 10 << 10
                                  << "93.485 76.258 104.080 90.0 43.57 339.60 40.83 -15.21";
    // T below the range is stored as 0, without an error.
    QTest::newRow("very large absorbances") << Absorbances {100, 100, 100, 100} << 1 << 2
                                            << "-1.841 -1.180 0.818 -10.7 42.35 225.60 -29.65 -30.24";
    // A negative path is not refused: the transmittances exceed 1.
    QTest::newRow("negative path") << Absorbances {0.35, 0.50, 0.40, 0.12} << -1 << 2
                                   << "440.650 683.340 559.940 204.0 119.00 164.00 -114.40 32.71";
    QTest::newRow("white wine, 10 mm") << Absorbances {0.09, 0.03, 0.015, 0.01} << 10 << 10
                                       << "88.773 94.411 87.324 97.8 9.62 98.23 -1.38 9.52";
}

void tst_Coordinates::samples()
{
    QFETCH(Absorbances, absorbances);
    QFETCH(int, e);
    QFETCH(int, espesorRef);
    QFETCH(QString, cells);
    QCOMPARE(cellsOf(calcular(absorbances, e, espesorRef)), cells);
}

// What must agree between the two sides of a row is absorbance × espesorRef / e. For A450 of the
// red wine at 20 mm referred to 10, 0.35 × 10 / 20 = 0.175, the value given directly on the other
// side with a factor of 1.
void tst_Coordinates::pathLengthRule_data()
{
    QTest::addColumn<Absorbances>("absorbances");
    QTest::addColumn<int>("e");
    QTest::addColumn<int>("espesorRef");
    QTest::addColumn<Absorbances>("sameAbsorbances");
    QTest::addColumn<int>("sameE");
    QTest::addColumn<int>("sameEspesorRef");

    const Absorbances red {0.35, 0.50, 0.40, 0.12};
    const Absorbances white {0.09, 0.03, 0.015, 0.01};
    QTest::newRow("10 mm referred to 10 is 2 mm referred to 2") << white << 10 << 10 << white << 2 << 2;
    QTest::newRow("1 mm referred to 2 is twice the absorbances in 2 mm")
        << red << 1 << 2 << Absorbances {0.70, 1.00, 0.80, 0.24} << 2 << 2;
    QTest::newRow("5 mm referred to 10 is twice the absorbances in 10 mm")
        << white << 5 << 10 << Absorbances {0.18, 0.06, 0.03, 0.02} << 10 << 10;
    QTest::newRow("20 mm referred to 10 is half the absorbances in 10 mm")
        << red << 20 << 10 << Absorbances {0.175, 0.25, 0.2, 0.06} << 10 << 10;
}

void tst_Coordinates::pathLengthRule()
{
    QFETCH(Absorbances, absorbances);
    QFETCH(int, e);
    QFETCH(int, espesorRef);
    QFETCH(Absorbances, sameAbsorbances);
    QFETCH(int, sameE);
    QFETCH(int, sameEspesorRef);
    QCOMPARE(cellsOf(calcular(absorbances, e, espesorRef)),
             cellsOf(calcular(sameAbsorbances, sameE, sameEspesorRef)));
}

// A path of 0 means dividing by 0, and the error depends on what is divided: a non-zero number
// gives a division by zero, while 0 / 0 is an invalid operation. The overflow rows reach the limit
// of the stored number format, far below that of a double.
void tst_Coordinates::errors_data()
{
    QTest::addColumn<Absorbances>("absorbances");
    QTest::addColumn<int>("e");
    QTest::addColumn<QString>("error");

    const QString divisionByZero = QStringLiteral("Floating point division by zero");
    const QString invalid = QStringLiteral("Invalid floating point operation");
    const QString overflow = QStringLiteral("Floating point overflow");
    QTest::newRow("path 0, A450 not 0") << Absorbances {0.35, 0.5, 0.4, 0.12} << 0 << divisionByZero;
    QTest::newRow("path 0, A450 negative") << Absorbances {-0.1, 0, 0, 0} << 0 << divisionByZero;
    QTest::newRow("path 0, all absorbances 0") << Absorbances {0, 0, 0, 0} << 0 << invalid;
    // The first wavelength decides.
    QTest::newRow("path 0, A450 0 and the others not") << Absorbances {0, 0.5, 0.4, 0.12} << 0 << invalid;
    QTest::newRow("transmittance beyond the range") << Absorbances {-80, 0, 0, 0} << 1 << overflow;
    // With the reference of 2 that errors() passes, 18.75 × 2 = 37.5, and 10^37.5 is about 3.2e37,
    // below the e^87 that can still be stored; the limit is passed only when X is summed up.
    QTest::newRow("X beyond the range, each T within it") << Absorbances {0, 0, 0, -18.75} << 1 << overflow;
    QTest::newRow("absorbance beyond the range") << Absorbances {1e39, 0, 0, 0} << 1 << overflow;
}

void tst_Coordinates::errors()
{
    QFETCH(Absorbances, absorbances);
    QFETCH(int, e);
    QFETCH(QString, error);
    QString raised = QStringLiteral("(no error)");
    try {
        calcular(absorbances, e, 2);
    } catch (const platform::Error &fault) {
        raised = QString::fromStdString(fault.text());
    }
    QCOMPARE(raised, error);
}

// At 0.008856 the linear branch gives 7.787 × 0.008856 + 0.1379 = 0.206861672 and the cube root
// about 0.206893. The gap of 3e-5 is what lets the rows on either side of the limit tell the
// branches apart.
void tst_Coordinates::branchOfF_data()
{
    QTest::addColumn<long double>("t");
    QTest::addColumn<double>("f");

    // The test is strict: 0.008856 itself takes the linear branch, and the
    // two branches do not meet there.
    QTest::newRow("0.008856 is linear") << 0.008856L << 0.206861672;
    // One extended-precision step above the limit. Narrowing the argument to double on its way
    // would merge this row with the one before.
    QTest::newRow("just above 0.008856 is the cube root")
        << std::nextafter(0.008856L, 1.0L) << 0.20689303442296382;
    QTest::newRow("zero is linear") << 0.0L << 0.1379;
    QTest::newRow("negative is linear") << -1.0L << -7.6491;
    QTest::newRow("cube root of 1") << 1.0L << 1.0;
    QTest::newRow("cube root of 0.125") << 0.125L << 0.5;
    QTest::newRow("cube root above 1") << 8.0L << 2.0;
}

void tst_Coordinates::branchOfF()
{
    QFETCH(long double, t);
    QFETCH(double, f);
    const double result = colour::detail::funcionF(t);
    // The tolerance is relative above 1 and absolute below: 7.6e-12 for -7.6491, 1e-12 for 0.2069,
    // far smaller than the gap between the branches.
    QVERIFY2(std::fabs(result - f) <= 1e-12 * std::fmax(1, std::fabs(f)),
             qPrintable(QString::asprintf("f(%.20Lg) = %.17g, expected %.17g", t, result, f)));
}

// The base angle is atan(b* / a*) in degrees, or 90 when a* is 0. Rule 1 adds 180 when b* < 0 and
// a* <= 0, rule 2 adds 180 when b* >= 0 and a* < 0, and rule 3 adds 360 when b* < 0 and a* > 0. So
// (-1, 1) gives -45 + 180 = 135.
void tst_Coordinates::hue_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("h");

    QTest::newRow("achromatic: a* = 0, b* = 0") << 0.0 << 0.0 << 90.0;
    QTest::newRow("a* = 0, b* > 0") << 0.0 << 5.0 << 90.0;
    QTest::newRow("a* = 0, b* < 0 by rule 1") << 0.0 << -5.0 << 270.0;
    QTest::newRow("first quadrant") << 1.0 << 1.0 << 45.0;
    QTest::newRow("b* = 0, a* > 0") << 1.0 << 0.0 << 0.0;
    QTest::newRow("second quadrant by rule 2") << -1.0 << 1.0 << 135.0;
    QTest::newRow("b* = 0, a* < 0 by rule 2") << -1.0 << 0.0 << 180.0;
    QTest::newRow("third quadrant by rule 1") << -1.0 << -1.0 << 225.0;
    QTest::newRow("fourth quadrant by rule 3") << 1.0 << -1.0 << 315.0;
    QTest::newRow("red wine") << 40.748267 << 0.556591 << 0.7825690383903289;
}

void tst_Coordinates::hue()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, h);
    const double result = colour::detail::storedHue(a, b);
    QVERIFY2(std::fabs(result - h) <= 1e-10,
             qPrintable(QString::asprintf("h* = %.17g, expected %.17g", result, h)));
}

// The double-precision shortcuts must store exactly what the extended
// formulas store. Inputs are aimed at the 40-bit rounding ties, where a
// shortcut without its fallback rounds the wrong way.
void tst_Coordinates::fastStepsStoreWhatTheFormulasStore()
{
    using platform::storeReal;
    std::mt19937_64 random(2);
    // The shift leaves 40 random bits and the OR sets the highest, so the significand lies in
    // [2^39, 2^40). Adding 0.5 puts it exactly halfway between two 40-bit numbers. With the
    // arguments -40 and 80 the binary exponent runs from -40 to 39.
    const auto tieOf40Bits = [&](int lowestExponent, int exponents) {
        const auto significand = static_cast<long double>((random() >> 24) | (std::uint64_t(1) << 39));
        return std::ldexp(significand + 0.5L, int(random() % unsigned(exponents)) + lowestExponent - 39);
    };

    // exp: arguments whose exponential lies on a tie, and arguments anywhere.
    std::uniform_real_distribution<long double> anyExponent(-95, 87); // e^87 is still in range
    // Odd passes take the logarithm of a tie, so the exponential falls next to the tie itself;
    // even passes cover the wide range.
    for (int i = 0; i < 40000; ++i) {
        const long double x = i % 2 ? std::log(tieOf40Bits(-40, 80)) : anyExponent(random);
        if (colour::detail::storedExp(x) != storeReal(std::exp(x)))
            QFAIL(qPrintable("exp " + bits(x)));
    }

    // f: cube roots of stored values, and the linear branch below 0.008856.
    std::uniform_real_distribution<long double> logT(-6, 3);
    // ln 0.008856 is about -4.73, so roughly one draw in seven from the range -6 to 3 lands in the
    // linear branch.
    for (int i = 0; i < 40000; ++i) {
        const long double t = storeReal(std::exp(logT(random)));
        const double expected = t > 0.008856L ? storeReal(std::exp(std::log(t) * 0.33333333333333333334L))
                                              : storeReal(7.787L * t + 0.1379L);
        if (colour::detail::funcionF(t) != expected)
            QFAIL(qPrintable("f " + bits(t)));
    }

    // h*: stored a* and b* whose hue lies near a tie, found among many, and
    // the quadrants' edges.
    std::uniform_real_distribution<double> coordinate(-120, 120);
    int nearTies = 0;
    for (int i = 0; i < 1000000; ++i) {
        const long double a = storeReal(i % 97 ? coordinate(random) : 0.0);
        const long double b = storeReal(i % 89 ? coordinate(random) : 0.0);
        // The last factor is 1 / (2 pi), so the product turns radians into degrees. This is the
        // extended formula, kept unrounded until storeReal so that its distance from a tie can be
        // examined.
        long double h = a == 0 ? 90 : std::atan(b / a) * 360 * 0.15915494309189533577L;
        if ((b < 0 && a <= 0) || (b >= 0 && a < 0))
            h += 180;
        else if (b < 0 && a > 0)
            h += 360;
        if (platform::clearOfRoundingTie(h) && i % 97 && i % 89)
            continue;
        ++nearTies;
        if (colour::detail::storedHue(a, b) != storeReal(h))
            QFAIL(qPrintable("h " + bits(a) + " " + bits(b)));
    }
    QVERIFY2(nearTies > 1000, "too few hues near a tie to prove the fallback");
}

void tst_Coordinates::agreesWithLittleCms_data()
{
    QTest::addColumn<Absorbances>("absorbances");
    QTest::addColumn<int>("e");
    QTest::addColumn<int>("espesorRef");

    QTest::newRow("young red") << Absorbances {0.35, 0.50, 0.40, 0.12} << 1 << 2;
    QTest::newRow("aged red") << Absorbances {0.42, 0.38, 0.33, 0.15} << 1 << 2;
    QTest::newRow("light red") << Absorbances {0.21, 0.30, 0.24, 0.07} << 1 << 2;
    QTest::newRow("rose in 10 mm") << Absorbances {0.60, 0.90, 0.70, 0.20} << 10 << 2;
    QTest::newRow("pale rose") << Absorbances {0.12, 0.20, 0.15, 0.05} << 10 << 2;
    QTest::newRow("white wine") << Absorbances {0.09, 0.03, 0.015, 0.01} << 10 << 10;
    QTest::newRow("aged white") << Absorbances {0.25, 0.08, 0.04, 0.02} << 10 << 10;
    QTest::newRow("brandy") << Absorbances {0.60, 0.30, 0.18, 0.10} << 10 << 10;
}

// Little CMS uses 16/116 where the program uses 0.1379: in the cube-root
// branch L* differs by 116 * (16/116 - 0.1379) = 0.0036 and nothing else.
void tst_Coordinates::agreesWithLittleCms()
{
    QFETCH(Absorbances, absorbances);
    QFETCH(int, e);
    QFETCH(int, espesorRef);
    const colour::Coordenadas c = calcular(absorbances, e, espesorRef);
    const cmsCIEXYZ white {94.825, 100, 107.381};
    // 0.00886 lies just above both 0.008856 and Little CMS's own limit, (24/116)^3, about
    // 0.00885645. Below the limits the two use different linear formulas, and the fixed correction
    // of L* would no longer hold.
    QVERIFY2(c.X / white.X > 0.00886 && c.Y / white.Y > 0.00886 && c.Z / white.Z > 0.00886,
             "the sample must lie in the cube-root branch");

    const cmsCIEXYZ xyz {c.X, c.Y, c.Z};
    cmsCIELab lab;
    cmsXYZ2Lab(&white, &lab, &xyz);
    cmsCIELCh lch;
    cmsLab2LCh(&lch, &lab);
    const double ours[5] = {c.L, c.a, c.b, c.C, c.h};
    // 116 × 0.1379 is 15.9964 where Little CMS subtracts 16, so the program's L* is the higher
    // one. a* and b* are differences of f, from which such a constant drops out.
    const double theirs[5] = {lab.L + 0.0036, lab.a, lab.b, lch.C, lch.h};
    const char *const names[5] = {"L*", "a*", "b*", "C*", "h*"};
    for (int i = 0; i < 5; ++i)
        QVERIFY2(std::fabs(ours[i] - theirs[i]) <= 1e-6,
                 qPrintable(QString::asprintf("%s %.12g, Little CMS %.12g", names[i], ours[i], theirs[i])));
}

QTEST_APPLESS_MAIN(tst_Coordinates)
#include "tst_coordinates.moc"
