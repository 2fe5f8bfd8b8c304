// The batch calculator's quick cells: the estimate in double precision with
// its bounds, and the cells written from it, against the exact 40-bit
// computation's cells, byte for byte. Random samples of every kind (wines,
// dark and negative absorbances, extreme ones, odd paths), samples walked
// across each cell's rounding boundaries and across the branches of f and
// h* one 40-bit step at a time, and the texts' whole path with its refusals.

#include "colour/coordinates.h"
#include "colour/formatocelda.h"
#include "colour/measurement.h"
#include "platform/error.h"
#include "platform/real.h"

#include <QTest>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace {

using Absorbances = std::array<double, 4>; // stored reals: A450, A520, A570, A630

struct Sample
{
    Absorbances a;
    int e;
    int espesorRef;
};

// The exact path's cells, or the error it raises.
std::string exactCells(const Sample &s)
{
    try {
        const colour::Coordenadas c
            = colour::CalcularCoordenadas(s.a[0], s.a[1], s.a[2], s.a[3], s.e, s.espesorRef);
        char buffer[colour::kResultCellsCapacity];
        return std::string(buffer, colour::celdasResultadoEn(buffer, c, '\t'));
    } catch (const platform::Error &error) {
        return "error: " + error.text();
    }
}

// The estimate's cells; nothing where the exact path must decide.
std::optional<std::string> quickCells(const Sample &s)
{
    colour::CoordenadasAcotadas estimacion;
    if (!colour::estimarCoordenadas(s.a, s.e, s.espesorRef, estimacion))
        return std::nullopt;
    char buffer[colour::kResultCellsCapacity];
    const std::size_t length
        = colour::celdasResultadoAcotadasEn(buffer, estimacion.valores, estimacion.cotas, '\t');
    if (length == 0)
        return std::nullopt;
    return std::string(buffer, length);
}

// Stored reals `steps` places above (steps > 0) or below a stored real.
double step(double value, int steps)
{
    const auto spacing
        = [](double v) { return v == 0 ? platform::kRealMin : std::ldexp(1.0, std::ilogb(v) - 39); };
    for (; steps > 0; --steps)
        value = platform::storeReal(value + spacing(value));
    for (; steps < 0; ++steps)
        value = platform::storeReal(value - spacing(value));
    return value;
}

struct Tally
{
    int quick = 0;
    int exact = 0;
};

// The quick cells and the exact ones with the sample, where they differ.
std::optional<std::array<QString, 3>> mismatch(const Sample &s, Tally &tally)
{
    const std::string exact = exactCells(s);
    const std::optional<std::string> quick = quickCells(s);
    if (!quick) {
        ++tally.exact;
        return std::nullopt;
    }
    ++tally.quick;
    if (*quick == exact)
        return std::nullopt;
    return std::array<QString, 3> {
        QString::fromStdString(*quick), QString::fromStdString(exact),
        QString::asprintf("A %a %a %a %a, e %d, ref %d", s.a[0], s.a[1], s.a[2], s.a[3], s.e, s.espesorRef)};
}

} // namespace

class tst_BoundedCells : public QObject
{
    Q_OBJECT

private slots:
    void randomSamples_data();
    void randomSamples();
    void acrossBoundaries_data();
    void acrossBoundaries();
    void boundedCell_data();
    void boundedCell();
    void throughTexts_data();
    void throughTexts();
};

void tst_BoundedCells::randomSamples_data()
{
    QTest::addColumn<double>("lowest"); // absorbances uniform in [lowest, highest]
    QTest::addColumn<double>("highest");
    QTest::addColumn<QList<int>>("paths"); // e, chosen at random
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("leastQuick"); // the share of samples that must take the quick path

    QTest::newRow("wines") << 0.0 << 2.0 << QList<int> {1, 2, 10} << 300000 << 0.999;
    QTest::newRow("near zero") << -1e-3 << 1e-3 << QList<int> {1, 10} << 50000 << 0.99;
    QTest::newRow("dark and negative") << -0.5 << 5.0 << QList<int> {1, 2, 10} << 150000 << 0.9;
    // Exponents past 80 take the exact path, which overflows or flushes to 0
    // (below -90 both give a transmittance of 0).
    QTest::newRow("extreme absorbances") << -40.0 << 40.0 << QList<int> {1, 2, 10} << 50000 << 0.0;
    QTest::newRow("odd paths") << -2.0 << 3.0 << QList<int> {-10, -1, 3, 1000, 2147483647, -2147483647 - 1}
                               << 100000 << 0.5;
}

void tst_BoundedCells::randomSamples()
{
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QFETCH(QList<int>, paths);
    QFETCH(int, count);
    QFETCH(double, leastQuick);

    std::mt19937_64 random(count + paths.size());
    std::uniform_real_distribution<double> absorbance(lowest, highest);
    std::uniform_int_distribution<qsizetype> path(0, paths.size() - 1);
    Tally tally;
    for (int i = 0; i < count; ++i) {
        Sample s {{}, paths[path(random)], i % 2 ? 2 : 10};
        for (double &a : s.a)
            a = platform::storeReal(absorbance(random));
        if (const auto differ = mismatch(s, tally)) {
            qWarning("%s", qPrintable(differ->at(2)));
            QCOMPARE(differ->at(0), differ->at(1));
        }
    }
    QVERIFY2(tally.quick >= leastQuick * count, qPrintable(QString::number(tally.quick)));
}

// One absorbance moved until the exact result changes (a cell's text, or the
// side of a branch), the change narrowed to two neighbouring stored reals,
// and every stored real within 40 steps of them compared.
void tst_BoundedCells::acrossBoundaries_data()
{
    QTest::addColumn<int>("column"); // 0 to 7: X, Y, Z, L*, C*, h*, a*, b*; -1: a branch
    QTest::addColumn<int>("branch"); // 0: f at 0.008856 of y; 1: b* = 0; 2: a* = 0
    QTest::addColumn<int>("varied"); // the absorbance moved

    const char *const names[] = {"X", "Y", "Z", "L*", "C*", "h*", "a*", "b*"};
    for (int column = 0; column < 8; ++column)
        for (int varied = 0; varied < 4; varied += 3)
            QTest::addRow("%s, A%d moved", names[column], varied == 0 ? 450 : 630) << column << -1 << varied;
    QTest::newRow("f's branch at y = 0.008856") << -1 << 0 << 1;
    QTest::newRow("b* through 0") << -1 << 1 << 0;
    QTest::newRow("a* through 0") << -1 << 2 << 1;
}

void tst_BoundedCells::acrossBoundaries()
{
    QFETCH(int, column);
    QFETCH(int, branch);
    QFETCH(int, varied);

    const auto exact = [](const Sample &s) {
        return colour::CalcularCoordenadas(s.a[0], s.a[1], s.a[2], s.a[3], s.e, s.espesorRef);
    };
    // What the walk watches change.
    const auto side = [&](const Sample &s) -> std::string {
        colour::Coordenadas c;
        try {
            c = exact(s);
        } catch (const platform::Error &error) { // far out: the walk stops there
            return error.text();
        }
        if (column >= 0)
            return colour::celdasResultado(c)[std::size_t(column)];
        if (branch == 0)
            return platform::storeReal(c.Y * 0.01L) > 0.008856L ? "linear" : "root";
        return (branch == 1 ? c.b : c.a) < 0 ? "-" : "+";
    };

    std::mt19937_64 random(std::uint64_t(column * 8 + branch * 4 + varied + 100));
    std::uniform_real_distribution<double> absorbance(0.02, 1.2);
    Tally tally;
    int crossings = 0;
    for (int round = 0; round < 40; ++round) {
        Sample s {{}, round % 3 == 0 ? 10 : 1, round % 2 ? 2 : 10};
        for (double &a : s.a)
            a = platform::storeReal(absorbance(random));
        if (branch == 0) { // y near 0.008856: a dark wine in its own path
            s.a = {1.7, 1.7, 1.7, 1.7};
            s.e = s.espesorRef;
        }
        // Moves out either way until the watched result changes (the
        // branches may need a long way), then halves the gap between
        // stored reals.
        const std::string start = side(s);
        Sample far = s;
        for (double distance = 1e-4; side(far) == start && distance < 64; distance *= -2)
            far.a[std::size_t(varied)] = platform::storeReal(s.a[std::size_t(varied)] + distance);
        if (side(far) == start)
            continue;
        double near = s.a[std::size_t(varied)];
        double beyond = far.a[std::size_t(varied)];
        for (int i = 0; i < 80; ++i) {
            Sample middle = s;
            middle.a[std::size_t(varied)] = platform::storeReal(near + (beyond - near) / 2);
            if (middle.a[std::size_t(varied)] == near || middle.a[std::size_t(varied)] == beyond)
                break;
            (side(middle) == start ? near : beyond) = middle.a[std::size_t(varied)];
        }
        ++crossings;
        for (int k = -40; k <= 40; ++k) {
            Sample walked = s;
            walked.a[std::size_t(varied)] = step(near, k);
            if (const auto differ = mismatch(walked, tally)) {
                qWarning("%s", qPrintable(differ->at(2)));
                QCOMPARE(differ->at(0), differ->at(1));
            }
        }
    }
    QVERIFY(crossings >= 20);
    // The walks reach the boundaries: some samples must take the exact path.
    QVERIFY2(tally.exact > 0, qPrintable(QString::number(tally.quick)));
}

// One cell from a value and its bound, in X's format (5 significant
// digits, 3 decimals) and L*'s (3, 1): written where every value within the
// bound has the same text, refused ("") where not.
void tst_BoundedCells::boundedCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("bound");
    QTest::addColumn<QString>("cell");

    QTest::newRow("clear of the boundary") << 0 << 27.7104 << 1e-9 << "27.710";
    QTest::newRow("on the half") << 0 << 0.1255 << 1e-9 << "";
    QTest::newRow("just past the half") << 0 << 0.12550001 << 1e-9 << "0.126";
    QTest::newRow("bound over the half") << 0 << 0.1255 << 1e-3 << "";
    QTest::newRow("just short of the half") << 0 << 0.12549999 << 1e-9 << "0.125";
    QTest::newRow("reaching the half") << 0 << 0.12549999 << 1e-8 << "";
    QTest::newRow("negative") << 0 << -1.2345678 << 1e-9 << "-1.235";
    QTest::newRow("shows as -0.000") << 0 << -0.0003 << 1e-9 << "-0.000";
    QTest::newRow("rounds to -0.001") << 0 << -0.0007 << 1e-9 << "-0.001";
    QTest::newRow("below a tenth of the last place: no sign") << 0 << -0.00003 << 1e-9 << "0.000";
    QTest::newRow("zero within the bound of a tiny value") << 0 << 1e-14 << 1e-12 << "0.000";
    QTest::newRow("bound over the tenth") << 0 << -0.0001 << 1e-9 << "";
    QTest::newRow("bound over the half past 0") << 0 << 0.0002 << 0.0003 << "";
    QTest::newRow("below 100: three decimals") << 0 << 99.99949 << 1e-9 << "99.999";
    QTest::newRow("carried to 100.000") << 0 << 99.9996 << 1e-9 << "100.000";
    QTest::newRow("100 and above: five digits, then zeros") << 0 << 123.456 << 1e-9 << "123.460";
    QTest::newRow("bound over 100") << 0 << 100.0 << 1e-9 << "";
    QTest::newRow("exponent form refused") << 0 << 123456.7 << 1e-9 << "";
    QTest::newRow("L*: -0.06 shows as -0.1") << 3 << -0.062 << 1e-9 << "-0.1";
    QTest::newRow("L*: carried to 100.0") << 3 << 99.96 << 1e-9 << "100.0";
    QTest::newRow("L*: 100 and above: no decimals left, exponent form") << 3 << 999.6 << 1e-9 << "";
    QTest::newRow("infinite bound") << 0 << 27.7104 << qInf() << "";
    QTest::newRow("not a number") << 0 << qQNaN() << 0.0 << "";
}

void tst_BoundedCells::boundedCell()
{
    QFETCH(int, column);
    QFETCH(double, value);
    QFETCH(double, bound);
    QFETCH(QString, cell);

    std::array<double, 8> values;
    values.fill(1.5);
    std::array<double, 8> bounds {};
    values[std::size_t(column)] = value;
    bounds[std::size_t(column)] = bound;
    char buffer[colour::kResultCellsCapacity];
    const std::size_t length = colour::celdasResultadoAcotadasEn(buffer, values, bounds, '\t');
    const QString written = QString::fromLatin1(buffer, qsizetype(length));
    QCOMPARE(length == 0 ? QString() : written.split(QLatin1Char('\t')).at(column), cell);
    if (length != 0) { // as the exact cells write the value itself
        colour::Coordenadas c;
        c.X = c.Y = c.Z = c.L = c.C = c.h = c.a = c.b = 1.5;
        (column == 0 ? c.X : c.L) = value;
        char exact[colour::kResultCellsCapacity];
        QCOMPARE(written, QString::fromLatin1(exact, qsizetype(colour::celdasResultadoEn(exact, c, '\t'))));
    }
}

// The whole of the batch's path from the entry texts, refusals included:
// the same text as calcular's cells, question or error.
void tst_BoundedCells::throughTexts_data()
{
    QTest::addColumn<QStringList>("fields"); // path, A450, A520, A570, A630
    QTest::addColumn<QString>("expected");

    QTest::newRow("red wine") << QStringList {"1", "0,35", "0.50", "0,40", "0,12"}
                              << "27.710\t19.724\t20.878\t51.5\t40.75\t0.78\t40.75\t0.56";
    QTest::newRow("clear water") << QStringList {"1", "0", "0", "0", "0"}
                                 << "94.773\t100.030\t106.950\t100.0\t0.32\t115.70\t-0.14\t0.29";
    QTest::newRow("missing field") << QStringList {"1", "0,1", "", "0,1", "0,1"} << "?SegLong";
    QTest::newRow("zero path") << QStringList {"0", "0,1", "0,1", "0,1", "0,1"}
                               << "error: Floating point division by zero";
    QTest::newRow("bad absorbance") << QStringList {"1", "0,1", "x", "0,1", "0,1"}
                                    << "error: 'x' is not a valid floating point value";
    QTest::newRow("overflow") << QStringList {"1", "-40", "0", "0", "0"} << "error: Floating point overflow";
    QTest::newRow("transmittances of 0") << QStringList {"1", "50", "50", "50", "50"}
                                         << "-1.841\t-1.180\t0.818\t-10.7\t42.35\t225.60\t-29.65\t-30.24";
}

void tst_BoundedCells::throughTexts()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);

    const colour::MeasurementTexts texts {fields[0].toStdString(), fields[1].toStdString(),
                                          fields[2].toStdString(), fields[3].toStdString(),
                                          fields[4].toStdString()};
    const auto run = [&](bool quick) -> std::string {
        std::string out;
        try {
            if (quick) {
                if (const auto missing = colour::appendCeldasCalculadas(out, texts, 2))
                    return "?" + std::string(*missing == colour::Field::SegLong ? "SegLong" : "other");
                return out;
            }
            const colour::Calculation calculation = colour::calcular(texts, 2);
            if (calculation.missing)
                return "?"
                    + std::string(*calculation.missing == colour::Field::SegLong ? "SegLong" : "other");
            colour::appendCeldasResultado(out, calculation.coordenadas);
            return out;
        } catch (const platform::Error &error) {
            return "error: " + error.text();
        }
    };
    QCOMPARE(QString::fromStdString(run(false)), expected);
    QCOMPARE(QString::fromStdString(run(true)), expected);
}

QTEST_APPLESS_MAIN(tst_BoundedCells)
#include "tst_boundedcells.moc"
