// The text of a result cell: 18 significant digits, the cut with half-up
// rounding, the minus sign of values that show zero, the exponent form, and
// the precision and decimals of the eight result columns.

#include "colour/formatocelda.h"

#include <QTest>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

// The rules written out once more, on the C library's exact 18-digit
// conversion and on digit strings, to check the fast path against.
std::string reference(long double value, int precision, int decimales)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", std::fabs(value)); // d.ddd...e±x, 18 digits
    std::string digits(1, text[0]);
    digits.append(text + 2, 17);
    int exponent = std::atoi(text + 20);
    const int keep = std::min(precision, exponent + 1 + decimales);
    std::string result;
    if (value == 0 || keep < 0) {
        result.push_back('0');
        if (decimales > 0)
            result.append(".").append(std::size_t(decimales), '0');
        return result;
    }
    std::string kept = digits.substr(0, std::size_t(keep));
    if (keep < 18 && digits[std::size_t(keep)] >= '5') {
        int i = keep - 1;
        for (; i >= 0 && kept[std::size_t(i)] == '9'; --i)
            kept[std::size_t(i)] = '0';
        if (i >= 0) {
            ++kept[std::size_t(i)];
        } else {
            kept.insert(kept.begin(), '1');
            ++exponent;
        }
    }
    // kept holds the digits from 10^exponent down, possibly none.
    if (value < 0)
        result.push_back('-');
    if (exponent + 1 > precision) {
        while (kept.size() > 1 && kept.back() == '0')
            kept.pop_back();
        result += kept[0];
        if (kept.size() > 1)
            result.append(".").append(kept, 1);
        return result.append("E").append(std::to_string(exponent));
    }
    std::string fraction;
    if (exponent >= 0) {
        result.append(kept, 0, std::size_t(exponent + 1));
        fraction = kept.substr(std::size_t(exponent + 1));
    } else {
        result += '0';
        fraction.assign(std::size_t(-exponent - 1), '0');
        fraction += kept;
    }
    fraction.resize(std::size_t(decimales), '0');
    if (decimales > 0)
        result.append(".").append(fraction);
    return result;
}

} // namespace

class tst_FormatoCelda : public QObject
{
    Q_OBJECT

private slots:
    void formatoCelda_data();
    void formatoCelda();
    void matchesTheRulesOnManyValues();
    void columns();
    void eightCellsInOneText_data();
    void eightCellsInOneText();
};

void tst_FormatoCelda::formatoCelda_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("decimales");
    QTest::addColumn<QString>("text");

    QTest::newRow("half up, not to even") << 0.125L << 4 << 2 << "0.13";
    QTest::newRow("half up away from zero") << -0.125L << 4 << 2 << "-0.13";
    QTest::newRow("L* to one decimal") << 5.68L << 3 << 1 << "5.7";
    QTest::newRow("carry adds a digit") << 9.96L << 3 << 1 << "10.0";
    QTest::newRow("zeros complete the decimals") << 51.5L << 3 << 1 << "51.5";
    QTest::newRow("three decimals") << 27.710272L << 5 << 3 << "27.710";
    QTest::newRow("below 1 shows a single 0") << 0.78257L << 4 << 2 << "0.78";
    QTest::newRow("zero in X") << 0.0L << 5 << 3 << "0.000";
    QTest::newRow("zero in L*") << 0.0L << 3 << 1 << "0.0";
    QTest::newRow("negative zero") << -0.0L << 4 << 2 << "0.00";
    // The minus sign of a value that shows as zero.
    QTest::newRow("-0.004 keeps its sign") << -0.004L << 4 << 2 << "-0.00";
    QTest::newRow("-0.001 keeps its sign") << -0.001L << 4 << 2 << "-0.00";
    QTest::newRow("-0.0004 is plain zero") << -0.0004L << 4 << 2 << "0.00";
    QTest::newRow("-0.005 rounds away") << -0.005L << 4 << 2 << "-0.01";
    QTest::newRow("-0.04 in L* keeps its sign") << -0.04L << 3 << 1 << "-0.0";
    QTest::newRow("0.0004 in X") << 0.0004L << 5 << 3 << "0.000";
    QTest::newRow("0.0005 in X") << 0.0005L << 5 << 3 << "0.001";
    // 100 to 999 keeps fewer decimals than are shown.
    QTest::newRow("X of 100 to 999 keeps two decimals") << 123.4567L << 5 << 3 << "123.460";
    QTest::newRow("Y just above 100") << 100.029L << 5 << 3 << "100.030";
    QTest::newRow("h* above 100 keeps one decimal") << 222.537598L << 4 << 2 << "222.50";
    QTest::newRow("L* of 100 keeps no decimal") << 100.014812L << 3 << 1 << "100.0";
    QTest::newRow("carry to 100 in L*") << 99.95L << 3 << 1 << "100.0";
    QTest::newRow("X of 1000 to 9999 keeps one decimal") << 1234.5678L << 5 << 3 << "1234.600";
    QTest::newRow("X of 10000 to 99999 keeps none") << 12345.678L << 5 << 3 << "12346.000";
    // The exponent form.
    QTest::newRow("L* of 1000") << 1000.0L << 3 << 1 << "1E3";
    QTest::newRow("carry into the exponent form") << 999.95L << 3 << 1 << "1E3";
    QTest::newRow("X of 100000 or more") << 123456.7L << 5 << 3 << "1.2346E5";
    QTest::newRow("negative exponent form") << -123456.7L << 5 << 3 << "-1.2346E5";
    QTest::newRow("exponent form drops trailing zeros") << 120000.0L << 5 << 3 << "1.2E5";
    QTest::newRow("X carried to 100000") << 99999.5L << 5 << 3 << "1E5";
    QTest::newRow("a* of 10000") << 10000.0L << 4 << 2 << "1E4";
    QTest::newRow("large exponent") << 1.7014118346031449e+38L << 5 << 3 << "1.7014E38";
    QTest::newRow("beyond double range") << 1.5e400L << 5 << 3 << "1.5E400";
    // The 18 significant digits come first: this value rounds to
    // 0.125000000000000000 and that cuts up, though it lies below 0.125.
    QTest::newRow("18 digits, then the cut") << 0.12499999999999999999L << 4 << 2 << "0.13";
    QTest::newRow("below 0.125 by more than 18 digits show") << 0.124999999999999L << 4 << 2 << "0.12";
    QTest::newRow("18 digits carry to a power of ten") << -0.00099999999999999999999L << 4 << 2 << "-0.00";
    QTest::newRow("no decimals") << 2.5L << 4 << 0 << "3";
    QTest::newRow("18 digits kept") << 0.5L << 18 << 18 << "0.500000000000000000";
}

void tst_FormatoCelda::formatoCelda()
{
    QFETCH(long double, value);
    QFETCH(int, precision);
    QFETCH(int, decimales);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(colour::FormatoCelda(value, precision, decimales)), text);
    if (static_cast<long double>(static_cast<double>(value)) == value)
        QCOMPARE(
            QString::fromStdString(colour::FormatoCelda(static_cast<double>(value), precision, decimales)),
            text);
}

// Values of every size and shape, in the result columns and in any
// precision: the fast path and the exact path against the rules.
void tst_FormatoCelda::matchesTheRulesOnManyValues()
{
    std::mt19937_64 random(18);
    std::uniform_real_distribution<double> logUniform(-25, 25);
    for (int i = 0; i < 200000; ++i) {
        long double value;
        switch (i % 5) {
        case 0:
            value = std::pow(10.0L, logUniform(random));
            break;
        case 1: // short decimals: ties at the cut
            value = static_cast<long double>(static_cast<double>(random() % 200000) / 2000.0);
            break;
        case 2: // 40-bit values, as the computation stores them
            value = std::ldexp(static_cast<long double>((random() >> 24) | (1ULL << 39)),
                               int(random() % 60) - 70);
            break;
        case 3: // runs of nines that the 18 digits may carry
            value = static_cast<double>(1 - std::pow(10.0L, -double(random() % 20)))
                * std::pow(10.0, double(random() % 10) - 5);
            break;
        default: // not a double: the library path
            value = std::pow(10.0L, logUniform(random)) * (1 + 0x1p-60L);
        }
        if (random() & 1)
            value = -value;
        int precision, decimales;
        if (i % 2 == 0) {
            const colour::ColumnFormat column = colour::kResultColumns[random() % 8];
            precision = column.precision;
            decimales = column.decimales;
        } else {
            precision = int(random() % 18) + 1;
            decimales = int(random() % 19);
        }
        const std::string expected = reference(value, precision, decimales);
        const std::string actual = colour::FormatoCelda(value, precision, decimales);
        if (actual != expected)
            QFAIL(qPrintable(QString::asprintf("FormatoCelda(%La, %d, %d) = ", value, precision, decimales)
                             + QString::fromStdString(actual + ", rules say " + expected)));
    }
}

void tst_FormatoCelda::columns()
{
    // X, Y, Z, L*, C*, h*, a*, b*
    const colour::Coordenadas coordenadas {123.4567, 0.0005, -0.0004, 99.95, 9.996, 359.996, -0.005, 1000.0};
    const auto cells = colour::celdasResultado(coordenadas);
    const char *const expected[8]
        = {"123.460", "0.001", "-0.000", "100.0", "10.00", "360.00", "-0.01", "1000.00"};
    for (std::size_t i = 0; i < 8; ++i)
        QCOMPARE(QString::fromStdString(cells[i]), QString::fromLatin1(expected[i]));
}

void tst_FormatoCelda::eightCellsInOneText_data()
{
    QTest::addColumn<double>("X");
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("b");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("expected");

    // Y, Z, C*, h*, a* fixed; X, L* and b* vary to reach the long forms.
    QTest::newRow("usual sample, tabs")
        << 27.7104 << 51.54 << 0.5649 << '\t' << "27.710\t19.724\t20.878\t51.5\t40.75\t0.78\t40.75\t0.56";
    QTest::newRow("semicolons, no separator at either end")
        << 27.7104 << 51.54 << 0.5649 << ';' << "27.710;19.724;20.878;51.5;40.75;0.78;40.75;0.56";
    QTest::newRow("exponent forms and carries keep their columns")
        << 123456.7 << 99.95 << -12345.0 << '\t'
        << "1.2346E5\t19.724\t20.878\t100.0\t40.75\t0.78\t40.75\t-1.235E4";
    QTest::newRow("largest double, a negative far below the last place, NAN")
        << -std::numeric_limits<double>::max() << -std::numeric_limits<double>::denorm_min()
        << std::numeric_limits<double>::quiet_NaN() << '\t'
        << "-1.7977E308\t19.724\t20.878\t0.0\t40.75\t0.78\t40.75\tNAN";
}

void tst_FormatoCelda::eightCellsInOneText()
{
    QFETCH(double, X);
    QFETCH(double, L);
    QFETCH(double, b);
    QFETCH(char, separator);
    QFETCH(QString, expected);
    const colour::Coordenadas coordenadas {X, 19.7243, 20.8781, L, 40.7512, 0.7794, 40.7474, b};

    char buffer[colour::kResultCellsCapacity];
    const std::size_t length = colour::celdasResultadoEn(buffer, coordenadas, separator);
    QCOMPARE(QString::fromStdString(std::string(buffer, length)), expected);

    // Appended after what the line already holds, which stays.
    std::string line = "Muestra 1\t";
    colour::appendCeldasResultado(line, coordenadas, separator);
    QCOMPARE(QString::fromStdString(line), "Muestra 1\t" + expected);

    // The table's cells are the same texts, one each.
    std::string joined;
    for (const std::string &cell : colour::celdasResultado(coordenadas))
        joined += (joined.empty() ? "" : std::string(1, separator)) + cell;
    QCOMPARE(QString::fromStdString(joined), expected);
}

QTEST_APPLESS_MAIN(tst_FormatoCelda)
#include "tst_formatocelda.moc"
