// Text to number with the program's own grammar: the integer conversion of
// the path length, the real conversion of the absorbances (comma as the
// decimal separator on every machine) and the full stop made a comma.

#include "platform/error.h"
#include "platform/numbers.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

// Turns either outcome into text, the converted value or the message of the platform::Error, so
// that accepted and refused inputs can share one result column. Another kind of exception is not
// caught here and fails the test.
template<typename Convert> QString resultOf(Convert convert)
{
    try {
        return convert();
    } catch (const platform::Error &error) {
        return QString::fromStdString(error.text());
    }
}

QString readInt(const QString &text)
{
    // Printing the number back in decimal shows the value and not the spelling: "$1A" gives "26",
    // "+10" gives "10".
    return resultOf([&] { return QString::number(platform::textToInt(text.toStdString())); });
}

QString readReal(const QString &text)
{
    // 21 significant digits are enough to tell neighbouring 80-bit reals apart, so a conversion
    // that passed through double would show. The buffer has room to spare: sign, point, 21 digits
    // and an exponent such as e-4950 take fewer than 30 characters.
    return resultOf([&] {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.21Lg", platform::textToReal(text.toStdString()));
        return QString::fromLatin1(digits);
    });
}

} // namespace

class tst_Numbers : public QObject
{
    Q_OBJECT

private slots:
    void textToInt_data();
    void textToInt();
    void textToReal_data();
    void textToReal();
    void readsAsTheCLibraryReads();
    void firstPointToComma_data();
    void firstPointToComma();
    void readDecimal_data();
    void readDecimal();
    void shortestText_data();
    void shortestText();
    void shortestWithComma_data();
    void shortestWithComma();
    void messageNumber_data();
    void messageNumber();
};

void tst_Numbers::textToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("digits") << "2"
                            << "2";
    QTest::newRow("leading blanks") << "   2"
                                    << "2";
    QTest::newRow("plus sign") << "+10"
                               << "10";
    QTest::newRow("minus sign after blanks") << "  -7"
                                             << "-7";
    // Sixteen characters for the value 12: the limit is on the value, not on the number of digits.
    QTest::newRow("leading zeros") << "0000000000000012"
                                   << "12";
    // This row and the next are the two ends of a signed 32-bit integer; the values one step
    // further out are among the refused ones.
    QTest::newRow("largest") << "2147483647"
                             << "2147483647";
    QTest::newRow("smallest") << "-2147483648"
                              << "-2147483648";
    QTest::newRow("hexadecimal") << "$1A"
                                 << "26";
    QTest::newRow("hexadecimal lower case") << "$ff"
                                            << "255";
    // Eight hexadecimal digits are taken as the bits of the integer, so all bits set is -1 and
    // $80000000 is the smallest value, although decimal 2147483648 is refused.
    QTest::newRow("hexadecimal is a 32-bit pattern") << "$FFFFFFFF"
                                                     << "-1";
    QTest::newRow("hexadecimal smallest") << "$80000000"
                                          << "-2147483648";
    // The sign stands before the dollar and negates the value read after it: $10 is 16, so the
    // result is -16.
    QTest::newRow("negative hexadecimal") << "-$10"
                                          << "-16";

    // The message quotes the text exactly as it was typed, blanks and sign included, so each
    // refused row gives its input twice.
    const auto refused = [](const char *text) {
        return QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text));
    };
    // Blanks are skipped only in front; one behind the digits is refused, unlike in textToReal,
    // which accepts blanks on both sides.
    QTest::newRow("trailing blank") << "2 " << refused("2 ");
    QTest::newRow("decimal comma") << "2,5" << refused("2,5");
    QTest::newRow("decimal point") << "1.5" << refused("1.5");
    QTest::newRow("empty") << "" << refused("");
    QTest::newRow("blanks only") << "   " << refused("   ");
    QTest::newRow("sign only") << "-" << refused("-");
    QTest::newRow("blank after the sign") << "- 2" << refused("- 2");
    QTest::newRow("two signs") << "+-2" << refused("+-2");
    QTest::newRow("exponent") << "1e3" << refused("1e3");
    // Only the space counts as a leading blank; a tab makes the text invalid.
    QTest::newRow("leading tab") << "\t2" << refused("\t2");
    QTest::newRow("one beyond 32 bits") << "2147483648" << refused("2147483648");
    QTest::newRow("one below 32 bits") << "-2147483649" << refused("-2147483649");
    // Too long even for a 64-bit accumulator, so the range has to be checked while the digits are
    // read or a wrapped value could look valid.
    QTest::newRow("far beyond 64 bits") << "99999999999999999999999" << refused("99999999999999999999999");
    // Nine hexadecimal digits, 2 to the power 32: cut to 32 bits it would read as 0, so it must be
    // refused instead.
    QTest::newRow("hexadecimal beyond 32 bits") << "$100000000" << refused("$100000000");
    QTest::newRow("dollar alone") << "$" << refused("$");
    QTest::newRow("hexadecimal digit without dollar") << "1A" << refused("1A");
    // A digit in Unicode, but several bytes in the UTF-8 that textToInt receives; only 0 to 9
    // count as decimal digits.
    QTest::newRow("non-ASCII digit") << "٣" << refused("٣");
}

void tst_Numbers::textToInt()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(readInt(text), result);
}

void tst_Numbers::textToReal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    // 0,51 has no exact binary form; the digits expected are those of the nearest 80-bit real, so
    // these rows depend on a long double of that size.
    QTest::newRow("decimal comma") << "0,51"
                                   << "0.509999999999999999991";
    QTest::newRow("integer") << "2"
                             << "2";
    QTest::newRow("blanks around") << " 0,3 "
                                   << "0.300000000000000000011";
    QTest::newRow("signs") << "-1,5"
                           << "-1.5";
    QTest::newRow("plus sign") << "+1,5"
                               << "1.5";
    QTest::newRow("comma first") << ",5"
                                 << "0.5";
    QTest::newRow("comma last") << "5,"
                                << "5";
    QTest::newRow("exponent") << "1E3"
                              << "1000";
    QTest::newRow("exponent with sign") << "25e-1"
                                        << "2.5";
    QTest::newRow("decimals and exponent") << "1,5E+2"
                                           << "150";
    QTest::newRow("beyond the 40-bit range is still read") << "1e39"
                                                           << "9.99999999999999999993e+38";
    // Too small is not an error: the value becomes 0, whereas a value too large is refused further
    // down.
    QTest::newRow("too small for long double reads 0") << "1e-5000"
                                                       << "0";
    // The limit applies to the whole value, not to the written exponent: 0,00001e-4950 is 1e-4955,
    // below the smallest long double, which is about 4e-4951.
    QTest::newRow("many zeros then too small") << "0,00001e-4950"
                                               << "0";
    // The sign survives the underflow, so the result is minus zero, printed as "-0".
    QTest::newRow("negative and too small") << "-1e-5000"
                                            << "-0";

    const auto refused = [](const char *text) {
        return QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromUtf8(text));
    };
    // A full stop is no decimal mark for textToReal; firstPointToComma is the function that turns
    // one into a comma.
    QTest::newRow("decimal point") << "0.51" << refused("0.51");
    QTest::newRow("two commas") << "1,2,3" << refused("1,2,3");
    QTest::newRow("point after the comma") << "1,2.3" << refused("1,2.3");
    QTest::newRow("empty") << "" << refused("");
    QTest::newRow("blanks only") << "   " << refused("   ");
    QTest::newRow("comma only") << "," << refused(",");
    QTest::newRow("exponent without digits") << "1e" << refused("1e");
    QTest::newRow("exponent without mantissa") << "e5" << refused("e5");
    QTest::newRow("blank inside") << "1 5" << refused("1 5");
    QTest::newRow("letters") << "abc" << refused("abc");
    // strtold would accept INF, nan and 0x1p3, so these three rows check that the program's own
    // grammar decides before any library conversion does.
    QTest::newRow("infinity") << "INF" << refused("INF");
    QTest::newRow("not a number") << "nan" << refused("nan");
    QTest::newRow("hexadecimal") << "0x1p3" << refused("0x1p3");
    QTest::newRow("too large for long double") << "1e5000" << refused("1e5000");
    // A leading zero does not keep the value in range: 0,5e5000 is 5e4999, past the largest long
    // double of about 1.2e4932.
    QTest::newRow("too large though it starts with zero") << "0,5e5000" << refused("0,5e5000");
    // The exponent has twenty digits and does not fit in 64 bits; were it to wrap while being
    // read, the text could pass as a modest number.
    QTest::newRow("too large with a huge exponent")
        << "1e99999999999999999999" << refused("1e99999999999999999999");
}

void tst_Numbers::textToReal()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(readReal(text), result);
}

// Short decimals take an exact shortcut, long ones the library: both must
// give the correctly rounded value that strtold gives.
void tst_Numbers::readsAsTheCLibraryReads()
{
    // A fixed seed: the generator's sequence is laid down by the C++ standard, so a failing text
    // comes back on the next run.
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        std::string digits;
        // From 1 to 22 digits. A long double with a 64-bit mantissa holds any whole number of up
        // to 19 digits exactly, so the lengths fall on both sides of that limit.
        const int count = 1 + int(random() % 22);
        for (int k = 0; k < count; ++k)
            digits += char('0' + random() % 10);
        // The position runs from 0 to the number of digits, both included, so texts such as ",123"
        // and "123," come up as well.
        const std::size_t point = random() % (digits.size() + 1);
        std::string text(digits, 0, point);
        text += ',';
        text.append(digits, point);
        // About a third of the texts get an exponent, from -40 to 39.
        if (random() % 3 == 0) {
            text += 'e';
            text += std::to_string(int(random() % 80) - 40);
        }
        if (random() % 2)
            text.insert(text.begin(), '-');
        std::string plain = text;
        // strtold in the C locale wants a full stop. The search always succeeds, because one comma
        // was put into every text above.
        plain[plain.find(',')] = '.';
        const long double expected = std::strtold(plain.c_str(), nullptr);
        const long double actual = platform::textToReal(text);
        // An exact comparison without tolerance, so a result off by the last bit fails. Minus zero
        // and zero compare equal here; the sign of a zero is checked by the "negative and too
        // small" row instead. The message prints both values in hexadecimal, where a one-bit
        // difference is visible.
        if (actual != expected)
            QFAIL(qPrintable(QString::asprintf("%s read as %La, not %La", text.c_str(), actual, expected)));
    }
}

void tst_Numbers::firstPointToComma_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("point") << "0.25"
                           << "0,25";
    // One replacement only: the second full stop stays, and textToReal refuses the resulting
    // "1,2.3".
    QTest::newRow("only the first point") << "1.2.3"
                                          << "1,2.3";
    QTest::newRow("comma stays") << "0,25"
                                 << "0,25";
    // A comma already present does not stop the replacement. The result "1,2,3" has two decimal
    // marks, which textToReal refuses.
    QTest::newRow("point after a comma") << "1,2.3"
                                         << "1,2,3";
    QTest::newRow("no point") << "12"
                              << "12";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("point alone") << "."
                                 << ",";
}

void tst_Numbers::firstPointToComma()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(QString::fromStdString(platform::firstPointToComma(text.toStdString())), result);
}

void tst_Numbers::readDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result"); // the value with %.17g, or why there is none

    QTest::newRow("full stop as a calculation writes it") << "0.25"
                                                          << "0.25";
    QTest::newRow("comma as a click leaves it") << "0,25"
                                                << "0.25";
    QTest::newRow("blanks around, sign and exponent") << "  -1.5E3 "
                                                      << "-1500";
    // 17 significant digits identify a double uniquely, so 0.1 shows as the double nearest to it.
    QTest::newRow("rounded to the nearest double") << "0.1"
                                                   << "0.10000000000000001";
    // 1E-400 still fits the 80-bit real but lies below the smallest double, about 4.9e-324; it
    // counts as the number 0, not as out of range.
    QTest::newRow("below a double reads as 0") << "1E-400"
                                               << "0";
    QTest::newRow("only the first full stop is a mark") << "1.2.3"
                                                        << "not a number";
    QTest::newRow("a full stop after a comma") << "1,2.3"
                                               << "not a number";
    QTest::newRow("empty") << ""
                           << "not a number";
    QTest::newRow("letters") << "abc"
                             << "not a number";
    // Compare with the next row: 1E5000 is already too large for the long double reading and so is
    // no number at all, while 1E400 can be read but not held in a double, which is out of range.
    QTest::newRow("beyond the 80-bit real is refused") << "1E5000"
                                                       << "not a number";
    QTest::newRow("beyond a double") << "1E400"
                                     << "out of range";
    // Only just too large: the largest double is about 1.7977e308, and the limit holds for
    // negative values too.
    QTest::newRow("beyond a double, negative") << "-1,8e308"
                                               << "out of range";
}

void tst_Numbers::readDecimal()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    const platform::DecimalReading reading = platform::readDecimal(text.toStdString());
    QString shown;
    // Checks kind and value together: Number has to carry a value, and the other two kinds must
    // carry none. A wrong pairing gives "no value" or "a value", texts that no row expects.
    switch (reading.kind) {
    case platform::DecimalReading::Kind::Number:
        shown = reading.value ? QString::asprintf("%.17g", *reading.value) : QStringLiteral("no value");
        break;
    case platform::DecimalReading::Kind::NotANumber:
        shown = reading.value ? QStringLiteral("a value") : QStringLiteral("not a number");
        break;
    case platform::DecimalReading::Kind::OutOfRange:
        shown = reading.value ? QStringLiteral("a value") : QStringLiteral("out of range");
        break;
    }
    QCOMPARE(shown, result);
}

void tst_Numbers::shortestText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // A typed 0,35 reads back as the same double, never as 0.34999999999999998.
    QTest::newRow("a typed absorbance") << 0.35 << "0.35";
    QTest::newRow("a whole number has no point") << 12.0 << "12";
    // The exponent has at least two digits, as printf writes it, hence 1e-07 and not 1e-7.
    QTest::newRow("small values in exponent form") << 1e-7 << "1e-07";
    // 24 characters: sign, 17 digits with their point, and a three-digit exponent with its sign. A
    // buffer shorter than that could not hold this text.
    QTest::newRow("the longest double fits") << -2.2250738585072014e-308 << "-2.2250738585072014e-308";
    // Minus zero equals zero in a comparison, so only the text can show that the sign was kept.
    QTest::newRow("minus zero is kept") << -0.0 << "-0";
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << "-inf";
}

void tst_Numbers::shortestText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(platform::shortestText(value)), text);
    // The string starts with a character of its own to show that appendShortest adds to it and
    // does not overwrite it: 0.35 gives "x0.35".
    std::string appended = "x";
    platform::appendShortest(appended, value);
    QCOMPARE(QString::fromStdString(appended), QStringLiteral("x") + text);
}

void tst_Numbers::shortestWithComma_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("a typed reading") << 0.35 << "0,35";
    QTest::newRow("a whole number has no mark") << 2.0 << "2";
    // The text 1e-07 has no decimal mark, so there is nothing to change into a comma.
    QTest::newRow("a small one keeps its exponent") << 1e-7 << "1e-07";
    QTest::newRow("negative") << -12.5 << "-12,5";
}

void tst_Numbers::shortestWithComma()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(platform::shortestWithComma(value)), text);
}

void tst_Numbers::messageNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("baseline noise: four digits, no exponent") << -6.387772737070918e-05 << "-0,00006388";
    QTest::newRow("a half nanometre") << 392.5 << "392,5";
    QTest::newRow("the fifth digit rounds") << 0.123456 << "0,1235";
    QTest::newRow("rounding up to a whole number") << 0.99996 << "1";
    QTest::newRow("a wavelength stays whole") << 780.0 << "780";
    QTest::newRow("thousands lose their decimals") << 1234.56 << "1235";
    QTest::newRow("large whole numbers as they are") << 123456.0 << "123456";
    QTest::newRow("minus zero") << -0.0 << "0";
    QTest::newRow("rounded to zero is no minus") << -0.00000001 << "-0,00000001";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "nan";
}

void tst_Numbers::messageNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(platform::messageNumber(value)), text);
}

// Runs without an application object; the conversions need neither an event loop nor a window.
QTEST_APPLESS_MAIN(tst_Numbers)
#include "tst_numbers.moc"
