// The colour intensity, shade and composition: hand-worked wines in every
// path, a diluted one, the 0.3–0.7 window at its ends, the undefined ratios,
// the window's checks, the advice on readings outside the window, the
// limits' bounds as typed and their verdicts at their bounds, and the
// readings taken from spectra at 2 and 5 nm steps.

#include "colour/indices.h"
#include "platform/error.h"
#include "spectra/indicesreadings.h"
#include "spectra/reader.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

class tst_Indices : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void readingWindow_data();
    void readingWindow();
    void undefinedRatios_data();
    void undefinedRatios();
    void typedFields_data();
    void typedFields();
    void refusals_data();
    void refusals();
    void advice_data();
    void advice();
    void limitBounds_data();
    void limitBounds();
    void verdicts_data();
    void verdicts();
    void spectrumReadings_data();
    void spectrumReadings();
    void spectrumNotCovering_data();
    void spectrumNotCovering();
};

namespace {

// The six figures as zintra-calc writes them, with the flags.
QString figures(const colour::ColourIndices &x)
{
    // A figure without a value comes out as a dash, so an undefined ratio can be told from a
    // computed 0.0 in the expected strings.
    const auto text = [](const colour::Figure &figure, int decimals) {
        return QString::fromStdString(colour::figureText(figure, decimals, '.', "—"));
    };
    // The intensity is a plain number, so it is wrapped in a Figure with no reason to go through
    // the same formatter. The flags come last and may be empty; the join then leaves a trailing
    // blank, which rows without flags must carry in their expected text.
    return QStringList {text(colour::Figure {x.intensity, {}}, 3),
                        text(x.shade, 3),
                        text(x.yellow, 1),
                        text(x.red, 1),
                        text(x.blue, 1),
                        text(x.brilliance, 1),
                        QString::fromStdString(colour::flagsText(x))}
        .join(QLatin1Char(' '));
}

// Turns a thrown platform::Error into its text so that success and failure compare as strings.
// Other exception types are not caught here and would reach Qt Test as unexpected.
QString errorOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const platform::Error &error) {
        return QString::fromStdString(error.text());
    }
    return QStringLiteral("(no error)");
}

} // namespace

void tst_Indices::workedExamples_data()
{
    QTest::addColumn<double>("a420");
    QTest::addColumn<double>("a520");
    QTest::addColumn<double>("a620");
    QTest::addColumn<double>("path");
    QTest::addColumn<double>("dilution");
    // Column names must match the QFETCH names in the test, and each row streams its values in
    // this order and with these exact types.
    QTest::addColumn<QString>("expected"); // IC, shade, % Y, % R, % B, dA%, flags

    // 0.35, 0.55, 0.12 × 5 = 1.75, 2.75, 0.60: IC 5.10; 1.75 / 2.75;
    // 100·(1 − 2.35 / 5.5) = 57.27.
    QTest::newRow("young red, 2 mm") << 0.35 << 0.55 << 0.12 << 2.0 << 1.0
                                     << "5.100 0.636 34.3 53.9 11.8 57.3 A620 baja";
    // In 10 mm with no dilution the factor is 1: 0.41 + 0.33 + 0.05 = 0.79, and dA% is 100·(1 −
    // 0.46 / 0.66) = 30.3. Only 0.05 lies under the window.
    QTest::newRow("rosé, 10 mm") << 0.41 << 0.33 << 0.05 << 10.0 << 1.0
                                 << "0.790 1.242 51.9 41.8 6.3 30.3 A620 baja";
    // Whites are far below the window even in 10 mm; dA% goes negative.
    QTest::newRow("white near IC 0.1, 10 mm")
        << 0.075 << 0.022 << 0.004 << 10.0 << 1.0
        << "0.101 3.409 74.3 21.8 4.0 -79.5 A420 baja, A520 baja, A620 baja";
    // × 10: 6, 7, 2.
    QTest::newRow("red, 1 mm") << 0.60 << 0.70 << 0.20 << 1.0 << 1.0
                               << "15.000 0.857 40.0 46.7 13.3 42.9 A620 baja";
    // × 5 × 2: 4, 6.2, 1.3.
    QTest::newRow("red diluted twice, 2 mm")
        << 0.40 << 0.62 << 0.13 << 2.0 << 2.0 << "11.500 0.645 34.8 53.9 11.3 57.3 A620 baja";
    // Every reading lies within 0.3–0.7, so the flags text is empty and the expected string ends
    // in a blank. dA% is 100·(1 − 0.9 / 1.2) = 25.0.
    QTest::newRow("inside the window, 10 mm")
        << 0.5 << 0.6 << 0.4 << 10.0 << 1.0 << "1.500 0.833 33.3 40.0 26.7 25.0 ";
    // 0.8 exceeds 0.7, hence the high flag. The yellow and blue readings together (1.2) exceed
    // twice the red one (1.0), which makes dA% −20.0.
    QTest::newRow("a high reading") << 0.8 << 0.5 << 0.4 << 10.0 << 1.0
                                    << "1.700 1.600 47.1 29.4 23.5 -20.0 A420 alta";
    // The ratios do not depend on the path or the dilution.
    QTest::newRow("the young red in 10 mm")
        << 1.75 << 2.75 << 0.60 << 10.0 << 1.0 << "5.100 0.636 34.3 53.9 11.8 57.3 A420 alta, A520 alta";
}

void tst_Indices::workedExamples()
{
    QFETCH(double, a420);
    QFETCH(double, a520);
    QFETCH(double, a620);
    QFETCH(double, path);
    QFETCH(double, dilution);
    QFETCH(QString, expected);

    const colour::ColourIndices x = colour::colourIndices(a420, a520, a620, path, dilution);
    // Compares rounded text, so the last bits of the floating-point results do not matter here.
    QCOMPARE(figures(x), expected);
    // The composition always adds up to 100 %.
    const double sum = *x.yellow.value + *x.red.value + *x.blue.value;
    // The parts are summed unrounded, so the tolerance covers only floating-point error.
    // Dereferencing them needs an intensity other than 0, which holds for every row of this table.
    QVERIFY2(std::abs(sum - 100) < 1e-9, qPrintable(QString::number(sum, 'g', 17)));
}

void tst_Indices::readingWindow_data()
{
    QTest::addColumn<QString>("reading"); // typed, as the window and zintra-calc read it
    // −1 for under the window, 0 for inside it, 1 for over it.
    QTest::addColumn<int>("flag");

    // Both ends of the window belong to it. They are given as text, with comma and point, so that
    // the value tested is the one the parser yields and not a double literal.
    QTest::newRow("0,3 is inside") << "0,3" << 0;
    QTest::newRow("0.3 is inside") << "0.3" << 0;
    QTest::newRow("0,7 is inside") << "0,7" << 0;
    QTest::newRow("0.7 is inside") << "0.7" << 0;
    QTest::newRow("0,2999 is low") << "0,2999" << -1;
    QTest::newRow("0,7001 is high") << "0,7001" << 1;
    QTest::newRow("0 is low") << "0" << -1;
    QTest::newRow("a negative reading is low") << "-0,01" << -1;
}

void tst_Indices::readingWindow()
{
    QFETCH(QString, reading);
    QFETCH(int, flag);

    const std::string text = reading.toStdString();
    // The reading at each wavelength in turn, the others inside.
    for (int at = 0; at < 3; ++at) {
        // Path 10 and dilution 1 give a factor of 1. The two other readings are 0,5, well inside
        // the window, so a flag on them can only be a mix-up between wavelengths.
        colour::IndicesTexts texts {"10", "1", at == 0 ? text : "0,5", at == 1 ? text : "0,5",
                                    at == 2 ? text : "0,5"};
        const colour::ColourIndices x = colour::calcularIndices(texts).indices;
        // Same order as the readings in texts, so that index i and position at mean the same
        // wavelength.
        const int flags[] = {x.flag420, x.flag520, x.flag620};
        // Checks all three flags: the one at the tested position must match the row and the others
        // must stay 0.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(flags[i] == (i == at ? flag : 0),
                     qPrintable(QStringLiteral("reading at %1: flags %2 %3 %4")
                                    .arg(at)
                                    .arg(flags[0])
                                    .arg(flags[1])
                                    .arg(flags[2])));
    }
    // The window is on the reading as measured, not as referred to 10 mm.
    QCOMPARE(colour::calcularIndices({"1", "1", text, "0,5", "0,5"}).indices.flag420, flag);
}

void tst_Indices::undefinedRatios_data()
{
    QTest::addColumn<double>("a420");
    QTest::addColumn<double>("a520");
    QTest::addColumn<double>("a620");
    QTest::addColumn<QString>("expected");
    // Five reasons separated by bars, so four bars are always present; a defined figure leaves its
    // place empty.
    QTest::addColumn<QString>("reasons"); // shade, yellow, red, blue, dA%

    // Shade and dA% divide by A520 and are lost, but the composition divides by IC = 0.7 and
    // survives: 0.5 / 0.7 = 71.4 %, 0 % and 28.6 %.
    QTest::newRow("A520 = 0") << 0.5 << 0.0 << 0.2 << "0.700 — 71.4 0.0 28.6 — A520 baja, A620 baja"
                              << "Tonalidad no definida: A520 = 0||||dA% no definido: A520 = 0";
    // 0.5 + 0 − 0.5 = 0, so an intensity of 0 does not require blank readings. With A520 also 0,
    // all five ratios are undefined, each with its own reason.
    QTest::newRow("IC = 0 with readings that cancel")
        << 0.5 << 0.0 << -0.5 << "0.000 — — — — — A520 baja, A620 baja"
        << "Tonalidad no definida: A520 = 0|Composición no definida: IC = 0|Composición no definida: IC = "
           "0|Composición no definida: IC = 0|dA% no definido: A520 = 0";
    QTest::newRow("IC = 0, all zero")
        << 0.0 << 0.0 << 0.0 << "0.000 — — — — — A420 baja, A520 baja, A620 baja"
        << "Tonalidad no definida: A520 = 0|Composición no definida: IC = "
           "0|Composición no definida: IC = 0|Composición no definida: IC = "
           "0|dA% no definido: A520 = 0";
    // A620 divides nothing: its share is simply 0.0, and dA% is 100·(1 − 0.5 / 1.0) = 50.0. Four
    // bars alone mean no reason was given.
    QTest::newRow("A620 = 0 is no problem") << 0.5 << 0.5 << 0.0 << "1.000 1.000 50.0 50.0 0.0 50.0 A620 baja"
                                            << "||||";
}

void tst_Indices::undefinedRatios()
{
    QFETCH(double, a420);
    QFETCH(double, a520);
    QFETCH(double, a620);
    QFETCH(QString, expected);
    QFETCH(QString, reasons);

    // The dilution is left to its default, which must act as 1 for the expected intensities to
    // equal the plain sums.
    const colour::ColourIndices x = colour::colourIndices(a420, a520, a620, 10);
    QCOMPARE(figures(x), expected);
    QStringList why;
    // The order has to follow that of the reasons column, since the join below is compared by
    // position.
    for (const colour::Figure *figure : {&x.shade, &x.yellow, &x.red, &x.blue, &x.brilliance}) {
        // An undefined figure passes as 0; one that has a value must not hold an infinity or NaN
        // from a division by zero.
        QVERIFY(std::isfinite(figure->value.value_or(0)));
        why.append(QString::fromStdString(figure->undefined));
    }
    QCOMPARE(why.join(QLatin1Char('|')), reasons);
}

void tst_Indices::typedFields_data()
{
    QTest::addColumn<QStringList>("fields"); // path, dilution, A420, A520, A620
    QTest::addColumn<QString>("expected");

    // The same wine as the first worked example, so typed input must lead to the same figures as
    // numbers passed directly.
    QTest::newRow("commas") << QStringList {"2", "1", "0,35", "0,55", "0,12"}
                            << "5.100 0.636 34.3 53.9 11.8 57.3 A620 baja";
    QTest::newRow("points") << QStringList {"2", "1", "0.35", "0.55", "0.12"}
                            << "5.100 0.636 34.3 53.9 11.8 57.3 A620 baja";
    // The factor is 10 / 2 × 1.5 = 7.5, giving 3, 4.5 and 2.25, hence IC 9.750. It also mixes a
    // comma and points within one set of fields.
    QTest::newRow("a decimal dilution with a comma")
        << QStringList {"2", "1,5", "0.4", "0.6", "0.3"} << "9.750 0.667 30.8 46.2 23.1 41.7 ";
    // A blank before the integer is accepted, while one after it is refused, as a row of
    // refusals_data shows.
    QTest::newRow("a leading blank in the path")
        << QStringList {" 2", "1", "0.4", "0.6", "0.3"} << "6.500 0.667 30.8 46.2 23.1 41.7 ";
}

void tst_Indices::typedFields()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);

    const colour::IndicesTexts texts {fields[0].toStdString(), fields[1].toStdString(),
                                      fields[2].toStdString(), fields[3].toStdString(),
                                      fields[4].toStdString()};
    const colour::IndicesCalculation calculation = colour::calcularIndices(texts);
    // An empty field is reported through missing and not by an exception, so this must hold before
    // indices means anything.
    QVERIFY(!calculation.missing);
    QCOMPARE(figures(calculation.indices), expected);
}

void tst_Indices::refusals_data()
{
    QTest::addColumn<QStringList>("fields"); // path, dilution, A420, A520, A620
    QTest::addColumn<QString>("expected"); // the question or the error text

    // Empty fields yield a question rather than an error, and when several are empty the first in
    // field order is the one asked.
    QTest::newRow("no path") << QStringList {"", "1", "0.4", "0.5", "0.3"} << "¿Espesor de cubeta?";
    QTest::newRow("no dilution") << QStringList {"2", "", "0.4", "0.5", "0.3"} << "¿Factor de dilución?";
    QTest::newRow("no A420") << QStringList {"2", "1", "", "0.5", "0.3"} << "¿Absorbancia a 420 nm?";
    QTest::newRow("no A520, no A620: the first is asked")
        << QStringList {"2", "1", "0.4", "", ""} << "¿Absorbancia a 520 nm?";
    QTest::newRow("no A620") << QStringList {"2", "1", "0.4", "0.5", ""} << "¿Absorbancia a 620 nm?";
    // The path "x" cannot be read, yet A420 is asked for: all fields are checked for emptiness
    // before any is parsed.
    QTest::newRow("a missing field before an unreadable one")
        << QStringList {"x", "1", "", "0.5", "0.3"} << "¿Absorbancia a 420 nm?";
    // The path is read as an integer, unlike the dilution, so a decimal is refused even with a
    // valid separator.
    QTest::newRow("a decimal path") << QStringList {"2,5", "1", "0.4", "0.5", "0.3"}
                                    << "'2,5' is not a valid integer value";
    QTest::newRow("a trailing blank in the path")
        << QStringList {"2 ", "1", "0.4", "0.5", "0.3"} << "'2 ' is not a valid integer value";
    // Zero parses as an integer, so this refusal comes from the range check and carries a
    // different text from that of an unreadable path.
    QTest::newRow("a path of 0") << QStringList {"0", "1", "0.4", "0.5", "0.3"}
                                 << "El espesor debe ser mayor que 0";
    QTest::newRow("a negative path") << QStringList {"-2", "1", "0.4", "0.5", "0.3"}
                                     << "El espesor debe ser mayor que 0";
    QTest::newRow("a dilution of 0") << QStringList {"2", "0", "0.4", "0.5", "0.3"}
                                     << "El factor de dilución debe ser mayor que 0";
    QTest::newRow("an unreadable dilution")
        << QStringList {"2", "1:2", "0.4", "0.5", "0.3"} << "'1:2' is not a valid floating point value";
    // Only the first point is turned into a comma before parsing, and the error quotes the
    // converted text, not what was typed.
    QTest::newRow("two points: the first became a comma")
        << QStringList {"2", "1", "0.4.1", "0.5", "0.3"} << "'0,4.1' is not a valid floating point value";
    // 1e39 would fit a double but exceeds the single-precision limit of about 3.4e38, so the
    // accepted range is narrower than the type used elsewhere in these tests.
    QTest::newRow("a reading beyond the real type")
        << QStringList {"2", "1", "0.4", "1e39", "0.3"} << "Floating point overflow";
}

void tst_Indices::refusals()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);

    const colour::IndicesTexts texts {fields[0].toStdString(), fields[1].toStdString(),
                                      fields[2].toStdString(), fields[3].toStdString(),
                                      fields[4].toStdString()};
    QString got;
    // Folds the three possible outcomes, a question, an error or a completed calculation, into one
    // string, so a row that unexpectedly computes fails with "(computed)" shown.
    try {
        const colour::IndicesCalculation calculation = colour::calcularIndices(texts);
        got = calculation.missing ? QString::fromStdString(colour::indicesFieldQuestion(*calculation.missing))
                                  : QStringLiteral("(computed)");
    } catch (const platform::Error &error) {
        got = QString::fromStdString(error.text());
    }
    QCOMPARE(got, expected);
}

void tst_Indices::advice_data()
{
    QTest::addColumn<double>("r420");
    QTest::addColumn<double>("r520");
    QTest::addColumn<double>("r620");
    QTest::addColumn<QString>("advice");
    QTest::newRow("all inside: none") << 0.3 << 0.7 << 0.5 << "";
    QTest::newRow("one low") << 0.35 << 0.55 << 0.12
                             << "A620 = 0,120, por debajo de 0,3: mida con una cubeta de más paso.";
    QTest::newRow("two high, one advice")
        << 0.9 << 1.2 << 0.5
        << "A420 = 0,900 y A520 = 1,200, por encima de 0,7: mida con una cubeta de menos paso o diluya la "
           "muestra.";
    QTest::newRow("high and low: the high first")
        << 0.5 << 0.0 << 0.9
        << "A620 = 0,900, por encima de 0,7, y A520 = 0,000, por debajo de 0,3. Primero mida con una cubeta "
           "de "
           "menos paso o diluya la muestra hasta que A620 quede por debajo de 0,7; después, si A520 sigue "
           "por "
           "debajo de 0,3, mídala aparte con una cubeta de más paso.";
    QTest::newRow("two high, one low")
        << 0.8 << 0.9 << 0.1
        << "A420 = 0,800 y A520 = 0,900, por encima de 0,7, y A620 = 0,100, por debajo de 0,3. Primero mida "
           "con una cubeta de menos paso o diluya la muestra hasta que A420 y A520 queden por debajo de 0,7; "
           "después, si A620 sigue por debajo de 0,3, mídala aparte con una cubeta de más paso.";
    QTest::newRow("one high, two low")
        << 0.1 << 0.9 << 0.2
        << "A520 = 0,900, por encima de 0,7, y A420 = 0,100 y A620 = 0,200, por debajo de 0,3. Primero mida "
           "con una cubeta de menos paso o diluya la muestra hasta que A520 quede por debajo de 0,7; "
           "después, "
           "si A420 y A620 siguen por debajo de 0,3, mídalas aparte con una cubeta de más paso.";
}

void tst_Indices::advice()
{
    QFETCH(double, r420);
    QFETCH(double, r520);
    QFETCH(double, r620);
    QFETCH(QString, advice);
    QCOMPARE(QString::fromStdString(colour::flagsAdvice(colour::colourIndices(r420, r520, r620, 10))),
             advice);
}

void tst_Indices::limitBounds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("minimum"); // the bound typed into
    QTest::addColumn<QString>("result"); // "min..max", or the refusal
    // The limit typed into is 3,5 .. 6.
    QTest::newRow("a comma") << "4,25" << true << "4.25..6";
    QTest::newRow("a point") << "6.5" << false << "3.5..6.5";
    QTest::newRow("blank: no bound") << "  " << true << "none..6";
    QTest::newRow("equal to the other bound") << "6" << true << "6..6";
    QTest::newRow("a minimum above the maximum") << "7" << true << "El mínimo es mayor que el máximo";
    QTest::newRow("a maximum below the minimum") << "2" << false << "El mínimo es mayor que el máximo";
    QTest::newRow("not a number") << "tres" << true << "'tres' is not a valid floating point value";
}

void tst_Indices::limitBounds()
{
    QFETCH(QString, typed);
    QFETCH(bool, minimum);
    QFETCH(QString, result);
    const colour::IndicesLimit limit {"DO", "Tinto", colour::LimitQuantity::Intensity, 3.5, 6.0};
    QString got;
    try {
        const colour::IndicesLimit changed
            = colour::withBound(limit, minimum, colour::limitBound(typed.toStdString()));
        const auto text
            = [](const std::optional<double> &v) { return v ? QString::number(*v) : QStringLiteral("none"); };
        got = text(changed.minimum) + QStringLiteral("..") + text(changed.maximum);
    } catch (const platform::Error &error) {
        got = QString::fromStdString(error.text());
    }
    QCOMPARE(got, result);

    // Read back from the settings: crossed or infinite bounds are dropped.
    QVERIFY(colour::checkedLimit(limit));
    QVERIFY(!colour::checkedLimit({"X", "Tinto", colour::LimitQuantity::Shade, 0.9, 0.5}));
    QVERIFY(!colour::checkedLimit(
        {"X", "Tinto", colour::LimitQuantity::Shade, std::nullopt, std::numeric_limits<double>::infinity()}));
}

void tst_Indices::verdicts_data()
{
    QTest::addColumn<double>("a420"); // in 10 mm, so that IC is their sum
    QTest::addColumn<double>("a520");
    QTest::addColumn<QString>("wineType");
    QTest::addColumn<QString>("expected");

    // IC = a420 + a520 + 0.5 (A620).
    QTest::newRow("IC at the minimum meets it") << 1.0 << 2.0 << "Tinto"
                                                << "Cumple";
    // 1.0 + 1.999 + 0.5 = 3.499, which is still below 3.5 at three decimals. The message gives
    // value, bound and the limit's name.
    QTest::newRow("IC a thousandth under the minimum") << 1.0 << 1.999 << "Tinto"
                                                       << "No cumple: IC 3,499 < 3,500 (DO Ejemplo tintos)";
    // 1.0 + 1.9996 + 0.5 = 3.4996 is below 3.5 but rounds to 3.500. The comparison has to use the
    // value as shown, or the message would read 3,500 < 3,500.
    QTest::newRow("IC shown as 3,500 meets a minimum of 3,5") << 1.0 << 1.9996 << "Tinto"
                                                              << "Cumple";
    QTest::newRow("IC at the maximum meets it") << 2.7 << 3.3 << "Tinto"
                                                << "Cumple";
    // IC is 4.0 + 2.501 + 0.5 = 7.001 and shade 4.0 / 2.501 = 1.599. Both failures are listed, in
    // the order of the limits.
    QTest::newRow("IC over the maximum and shade over its own")
        << 4.0 << 2.501 << "Tinto"
        << "No cumple: IC 7,001 > 6,500 (DO Ejemplo tintos); tonalidad 1,599 > 0,900 (Tonalidad tintos)";
    QTest::newRow("shade at the maximum meets it") << 1.8 << 2.0 << "Tinto"
                                                   << "Cumple";
    // IC is 3.5 and meets its minimum, so the failure comes from the shade alone: a figure that
    // cannot be computed counts against a bound.
    QTest::newRow("shade undefined does not meet a bound")
        << 3.0 << 0.0 << "Tinto"
        << "No cumple: tonalidad no definida (Tonalidad tintos)";
    // The shade, 0.4 / 0.3 = 1.333, would break the maximum of 0.9 for reds; its absence from the
    // message shows that limits are picked by wine type.
    QTest::newRow("a rosé against the rosé limit only") << 0.4 << 0.3 << "Rosado"
                                                        << "No cumple: IC 1,200 < 1,500 (DO Ejemplo rosados)";
    QTest::newRow("a rosé at its minimum") << 0.5 << 0.5 << "Rosado"
                                           << "Cumple";
    QTest::newRow("a white: no limit for it") << 0.05 << 0.02 << "Blanco"
                                              << "Sin límites";
    QTest::newRow("a limit without bounds counts as none") << 0.05 << 0.02 << "Clarete"
                                                           << "Sin límites";
}

void tst_Indices::verdicts()
{
    QFETCH(double, a420);
    QFETCH(double, a520);
    QFETCH(QString, wineType);
    QFETCH(QString, expected);

    using colour::LimitQuantity;
    // Each entry holds name, wine type, quantity, minimum and maximum, with nullopt for an absent
    // bound. The last one matches a wine type but has neither bound, so it takes no part in the
    // verdict.
    const std::vector<colour::IndicesLimit> limits = {
        {"DO Ejemplo tintos", "Tinto", LimitQuantity::Intensity, 3.5, 6.5},
        {"Tonalidad tintos", "Tinto", LimitQuantity::Shade, std::nullopt, 0.9},
        {"DO Ejemplo rosados", "Rosado", LimitQuantity::Intensity, 1.5, std::nullopt},
        {"Sin cotas", "Clarete", LimitQuantity::Intensity, std::nullopt, std::nullopt},
    };
    const colour::ColourIndices x = colour::colourIndices(a420, a520, 0.5, 10);
    const colour::LimitsVerdict verdict = colour::limitsVerdict(x, wineType.toStdString(), limits);
    QCOMPARE(QString::fromStdString(verdict.text), expected);
    // Having no applicable limits also counts as complying; only a text that begins with "No
    // cumple" goes with false.
    QCOMPARE(verdict.complies, !expected.startsWith(QStringLiteral("No cumple")));
}

void tst_Indices::spectrumReadings_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("step");

    // A = λ / 1000 throughout, so that 420, 520 and 620 nm read 0.42, 0.52
    // and 0.62 whether they are measured points or lie between two.
    QTest::newRow("2 nm, on the points") << 380 << 2;
    // The points fall on odd wavelengths, so 420 lies halfway between 419 and 421 and must be
    // interpolated: (0.419 + 0.421) / 2 = 0.420.
    QTest::newRow("2 nm, between points") << 379 << 2;
    QTest::newRow("5 nm, on the points") << 380 << 5;
    // The nearest points are 418 and 423, so the weight is 2/5: 0.418 + 0.4 × 0.005 = 0.420.
    // Taking the nearest point instead would give 0.418.
    QTest::newRow("5 nm, 2 nm past a point") << 378 << 5;
    // Here 417 and 422 surround 420, with a weight of 3/5, so the upper point is the nearer one.
    QTest::newRow("5 nm, 3 nm past a point") << 377 << 5;
}

void tst_Indices::spectrumReadings()
{
    QFETCH(int, first);
    QFETCH(int, step);

    std::string csv = "nm;Tinto\n";
    // Builds the text with semicolons between columns and decimal commas. Three decimals hold nm /
    // 1000 exactly as written, so the file adds no rounding of its own to the straight line.
    for (int nm = first; nm <= 785; nm += step)
        csv += std::to_string(nm) + ";" + QString::number(nm / 1000.0, 'f', 3).replace('.', ',').toStdString()
            + "\n";
    const std::vector<spectra::Spectrum> read = spectra::readSpectrumText(csv, "vinos.csv");
    // One sample column must give one spectrum; front() below relies on there being at least one.
    QCOMPARE(read.size(), std::size_t(1));
    const spectra::IndicesReadings readings = spectra::indicesReadings(read.front());
    // Twelve decimals hide floating-point noise from the interpolation but would still expose a
    // wrong neighbour or weight.
    QCOMPARE(QStringLiteral("%1 %2 %3")
                 .arg(readings.a420, 0, 'f', 12)
                 .arg(readings.a520, 0, 'f', 12)
                 .arg(readings.a620, 0, 'f', 12),
             QStringLiteral("0.420000000000 0.520000000000 0.620000000000"));
    // Measured in 1 mm: × 10.
    const colour::ColourIndices x = spectra::spectrumIndices(read.front(), 1);
    // 4.2 + 5.2 + 6.2 = 15.6, and dA% is 100·(1 − 1.04 / 1.04) = 0. The flags are empty because
    // the readings before the × 10 lie inside the window.
    QCOMPARE(figures(x), QStringLiteral("15.600 0.808 26.9 33.3 39.7 0.0 "));
}

void tst_Indices::spectrumNotCovering_data()
{
    QTest::addColumn<std::vector<double>>("wavelengths");
    QTest::addColumn<std::vector<double>>("absorbances");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing 620 nm")
        << std::vector<double> {420, 520, 600} << std::vector<double> {1, 0.5, 0.2}
        << "«vinos.csv»: la muestra «Blanco» no cubre 620 nm (va de 420 a 600 nm) — mida en el equipo al "
           "menos de 400 a 700 nm, mejor de 380 a 780 nm";
    QTest::newRow("missing 420 nm")
        << std::vector<double> {425, 500, 700} << std::vector<double> {1, 0.5, 0.2}
        << "«vinos.csv»: la muestra «Blanco» no cubre 420 nm (va de 425 a 700 nm) — mida en el equipo al "
           "menos de 400 a 700 nm, mejor de 380 a 780 nm";
    QTest::newRow("420 nm between points 10 nm apart")
        << std::vector<double> {380, 415, 425, 520, 620} << std::vector<double> {1, 0.5, 0.5, 0.3, 0.1}
        << "«vinos.csv»: la muestra «Blanco»: 420 nm cae en un salto de 10 nm entre 415 y 425 nm (el máximo "
           "es "
           "5 nm) — mida en el equipo con pasos de 5 nm o menos alrededor de esa longitud de onda";
    QTest::newRow("420 nm between points 5 nm apart")
        << std::vector<double> {380, 417.5, 422.5, 520, 620} << std::vector<double> {1, 0.5, 0.5, 0.3, 0.1}
        << "(no error)";
    QTest::newRow("just covering") << std::vector<double> {420, 520, 620}
                                   << std::vector<double> {0.4, 0.5, 0.1} << "(no error)";
    QTest::newRow("an opaque point at 520 nm")
        << std::vector<double> {400, 420, 520, 620, 700}
        << std::vector<double> {1, 1, std::numeric_limits<double>::infinity(), 0.2, 0.2}
        << "La absorbancia a 520 nm no es finita";
}

void tst_Indices::spectrumNotCovering()
{
    QFETCH(std::vector<double>, wavelengths);
    QFETCH(std::vector<double>, absorbances);
    QFETCH(QString, expected);

    spectra::Spectrum spectrum;
    spectrum.name = "Blanco";
    spectrum.file = "vinos.csv";
    spectrum.wavelengths = std::make_shared<const std::vector<double>>(wavelengths);
    spectrum.absorbances = absorbances;
    QCOMPARE(errorOf([&] { spectra::spectrumIndices(spectrum, 10); }), expected);
}

// Supplies a main that runs the slots without creating an application object. The .moc include is
// needed because the Q_OBJECT class is defined in this source and not in a header.
QTEST_APPLESS_MAIN(tst_Indices)
#include "tst_indices.moc"
