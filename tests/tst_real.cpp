// The 40-bit real type: rounding of a store, the ends of the range, the
// floating-point errors, and R(v).

#include "platform/error.h"
#include "platform/real.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// 2^n as a long double.
long double p2(int n)
{
    // Only the exponent is set, so the power is exact even at p2(-170), and the rows below can be
    // built by adding such powers without any rounding of their own.
    return std::ldexp(1.0L, n);
}

// The store is a parameter so that the same check runs on storeReal and on storeRealPortable. Only
// the error's text is of interest, so the stored value is dropped; a store that does not throw
// gives "(no error)", which then fails the comparison with a readable text.
template<typename Store> QString errorOf(Store store, long double value)
{
    try {
        store(value);
    } catch (const platform::Error &error) {
        return QString::fromStdString(error.text());
    }
    return QStringLiteral("(no error)");
}

// The %La part shows the exact bits, so two values that differ only in their last bit still look
// different in a failure message.
QString show(long double value)
{
    return QString::asprintf("%.21Lg (%La)", value, value);
}

} // namespace

class tst_Real : public QObject
{
    Q_OBJECT

private slots:
    void store_data();
    void store();
    void storeErrors_data();
    void storeErrors();
    void fastStoreMatchesPortableStore();
    void clearOfRoundingTie_data();
    void clearOfRoundingTie();
    void roundToInt32_data();
    void roundToInt32();
};

void tst_Real::store_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<long double>("stored");

    const long double one = 1;
    // With the leading bit worth 2^0, the 40th bit is worth 2^-39. Half of it, 2^-40, is therefore
    // the distance from a kept value to a tie.
    const long double ulp = p2(-39); // last of the 40 bits at 1
    QTest::newRow("40 bits are kept") << one + ulp << one + ulp;
    QTest::newRow("tie goes down to even") << one + ulp / 2 << one;
    // 1 + 3 * 2^-40 lies midway between 1 + ulp, whose last bit is odd, and 1 + 2 * ulp, whose
    // last bit is even, so this tie goes up where the one before went down.
    QTest::newRow("tie goes up to even") << one + 3 * ulp / 2 << one + 2 * ulp;
    QTest::newRow("just above a tie goes up") << one + ulp / 2 + p2(-63) << one + ulp;
    QTest::newRow("just below a tie goes down") << one + ulp / 2 - p2(-63) << one;
    // The nearest double of these is the tie itself: only the long double
    // tells which way they go.
    QTest::newRow("above a tie the double hides") << one + ulp / 2 + p2(-60) << one + ulp;
    // A double's last bit at 1 is worth 2^-52, so an offset of 2^-60 is lost in it. A store that
    // rounded to double first would see a plain tie in these rows.
    QTest::newRow("below a tie the double hides") << one + ulp / 2 - p2(-60) << one;
    QTest::newRow("negative above a tie the double hides") << -(one + ulp / 2 + p2(-60)) << -(one + ulp);
    // The 40-bit neighbours here are 2 - 2^-39 and 2. The value is only 2^-41 short of 2, so all
    // the one bits carry and the exponent grows.
    QTest::newRow("carry into the exponent") << 2 - p2(-41) << 2.0L;
    QTest::newRow("0.1 to 40 bits") << 0.1L << static_cast<long double>(0x1.999999999ap-4);
    QTest::newRow("zero") << 0.0L << 0.0L;
    // == takes both zeros as equal, so the value alone cannot fail here; the signbit check in
    // store() is what this row relies on.
    QTest::newRow("negative zero becomes zero") << -0.0L << 0.0L;
    QTest::newRow("smallest magnitude kept") << p2(-128) << p2(-128);
    QTest::newRow("smallest negative kept") << -p2(-128) << -p2(-128);
    // Just under 2^-128 the last bit is worth 2^-168. 2^-170 is a quarter of it, so rounding
    // reaches 2^-128 and the value is kept: the lower limit applies after rounding. In the next
    // row the value already has 40 bits, stays below the limit and becomes 0.
    QTest::newRow("rounds up to the smallest") << p2(-128) - p2(-170) << p2(-128);
    QTest::newRow("just below the smallest becomes 0") << p2(-128) - p2(-168) << 0.0L;
    QTest::newRow("far below the range becomes 0") << 1e-300L << 0.0L;
    QTest::newRow("below double range becomes 0") << 1e-4000L << 0.0L;
    QTest::newRow("largest magnitude kept") << (2 - p2(-39)) * p2(126) << (2 - p2(-39)) * p2(126);
    QTest::newRow("rounds down to the largest")
        << (2 - p2(-39) + p2(-42)) * p2(126) << (2 - p2(-39)) * p2(126);
}

void tst_Real::store()
{
    QFETCH(long double, value);
    QFETCH(long double, stored);
    // The store returns a double. Its 53 bits hold any 40-bit value, so widening the result again
    // for the comparison loses nothing.
    const double result = platform::storeReal(value);
    QVERIFY2(static_cast<long double>(result) == stored, qPrintable(show(result) + " != " + show(stored)));
    QVERIFY2(!std::signbit(result) || stored < 0, "a stored zero has no sign");
}

void tst_Real::storeErrors_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("error");

    const QString overflow = QStringLiteral("Floating point overflow");
    // This is a tie between the largest value, whose last bit is odd, and 2^127. It goes up to
    // even and so leaves the range, although the value itself is below 2^127.
    QTest::newRow("largest plus half its last bit") << (2 - p2(-40)) * p2(126) << overflow;
    QTest::newRow("2^127") << p2(127) << overflow;
    QTest::newRow("negative beyond the range") << -1e39L << overflow;
    QTest::newRow("beyond double range") << 1e4000L << overflow;
    QTest::newRow("infinity") << std::numeric_limits<long double>::infinity() << overflow;
    QTest::newRow("not a number") << std::numeric_limits<long double>::quiet_NaN()
                                  << QStringLiteral("Invalid floating point operation");
}

void tst_Real::storeErrors()
{
    QFETCH(long double, value);
    QFETCH(QString, error);
    QCOMPARE(errorOf(platform::storeReal, value), error);
    QCOMPARE(errorOf(platform::detail::storeRealPortable, value), error);
}

// The store through the double must give exactly what frexp/nearbyint/ldexp
// give, ties of every kind included.
void tst_Real::fastStoreMatchesPortableStore()
{
    // The seed is fixed, so each run tries the same values and a failure can be repeated.
    std::mt19937_64 random(40);
    for (int i = 0; i < 300000; ++i) {
        // Setting the top bit makes all 64 bits significant, which puts the 40-bit cut at the same
        // place for each value: the low 24 bits are what a store rounds away.
        std::uint64_t significand = random() | (std::uint64_t(1) << 63);
        if (i % 3 == 1) // an exact tie of the 40 bits
            significand = (significand & ~std::uint64_t(0xFFFFFF)) | 0x800000;
        // 64 - 53 leaves 11 low bits, and 0x400 is half of their range. These values catch a
        // conversion to double that itself has to round a tie.
        if (i % 3 == 2) // a tie of the double's 53 bits
            significand = (significand & ~std::uint64_t(0x7FF)) | 0x400;
        // The magnitudes run from 2^-140 to just under 2^140, past both ends of the range, so
        // underflow to 0 and overflow are compared as well as ordinary rounding.
        const int exponent = int(random() % 280) - 140 - 63;
        long double value = std::ldexp(static_cast<long double>(significand), exponent);
        if (random() & 1)
            value = -value;
        // Both start at 0, so when both stores throw the values still agree and only the error
        // texts decide.
        double fast = 0;
        double portable = 0;
        QString fastError, portableError;
        try {
            fast = platform::storeReal(value);
        } catch (const platform::Error &error) {
            fastError = QString::fromStdString(error.text());
        }
        try {
            portable = platform::detail::storeRealPortable(value);
        } catch (const platform::Error &error) {
            portableError = QString::fromStdString(error.text());
        }
        // Comparing bytes instead of values also tells 0 from -0.
        if (fastError != portableError || std::memcmp(&fast, &portable, sizeof fast) != 0)
            QFAIL(qPrintable(show(value) + ": " + show(fast) + fastError + " against " + show(portable)
                             + portableError));
    }
}

void tst_Real::clearOfRoundingTie_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<bool>("clear");

    const long double ulp = p2(-39);
    QTest::newRow("a 40-bit value") << 1 + ulp << true;
    QTest::newRow("a quarter from a tie") << 1 + ulp / 4 << true;
    QTest::newRow("on a tie") << 1 + ulp / 2 << false;
    // The same offset is refused on both sides of the tie, while 2^-45 is accepted: the margin
    // lies between the two.
    QTest::newRow("2^-48 above a tie") << 1 + ulp / 2 + p2(-48) << false;
    QTest::newRow("2^-45 above a tie") << 1 + ulp / 2 + p2(-45) << true;
    QTest::newRow("2^-48 below a tie") << 1 + ulp / 2 - p2(-48) << false;
    // An exact power of two is far from a tie, yet the answer is false here and at 2^-121: towards
    // the ends of the range, being clear of ties is not enough.
    QTest::newRow("near the top of the range") << p2(121) << false;
    QTest::newRow("near the bottom of the range") << p2(-121) << false;
}

void tst_Real::clearOfRoundingTie()
{
    QFETCH(long double, value);
    QFETCH(bool, clear);
    QCOMPARE(platform::clearOfRoundingTie(value), clear);
    QCOMPARE(platform::clearOfRoundingTie(-value), clear);
}

void tst_Real::roundToInt32_data()
{
    // The result is text so that one column can hold either the rounded number or the error
    // message.
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("result");

    QTest::newRow("half to even, down") << 2.5L << "2";
    QTest::newRow("half to even, up") << 3.5L << "4";
    QTest::newRow("negative half to even") << -2.5L << "-2";
    QTest::newRow("nearest") << 2.6L << "3";
    QTest::newRow("largest") << 2147483647.4L << "2147483647";
    // The two neighbours are -2147483648 and -2147483649. The even one is the smallest 32-bit
    // value, so the tie stays in range; 2147483647.5 in the next row goes to the even 2147483648
    // and does not.
    QTest::newRow("smallest, by a half to even") << -2147483648.5L << "-2147483648";
    QTest::newRow("rounds beyond 32 bits") << 2147483647.5L << "Invalid floating point operation";
    QTest::newRow("below 32 bits") << -2147483649.0L << "Invalid floating point operation";
    QTest::newRow("not a number") << std::numeric_limits<long double>::quiet_NaN()
                                  << "Invalid floating point operation";
}

void tst_Real::roundToInt32()
{
    QFETCH(long double, value);
    QFETCH(QString, result);
    QString actual;
    try {
        actual = QString::number(platform::roundToInt32(value));
    } catch (const platform::Error &error) {
        actual = QString::fromStdString(error.text());
    }
    QCOMPARE(actual, result);
}

QTEST_APPLESS_MAIN(tst_Real)
#include "tst_real.moc"
