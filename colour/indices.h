#pragma once
// The cellar's classic colour figures (method OIV-MA-AS2-07B) from the
// absorbances at 420, 520 and 620 nm, and the limits a lab sets on them.
//
// Every absorbance is first referred to a 10 mm path and to the undiluted
// wine:
//   A(λ) = reading × 10 / path (mm) × dilution factor
// then
//   IC         = A420 + A520 + A620              colour intensity
//   tonalidad  = A420 / A520                     shade
//   % amarillo = 100 · A420 / IC, % rojo = 100 · A520 / IC,
//   % azul     = 100 · A620 / IC                 composition
//   dA%        = 100 · (1 − (A420 + A620) / (2 · A520))   brilliance
// A520 = 0 leaves the shade and dA% undefined; IC = 0 leaves the
// composition undefined. An undefined figure carries its reason instead of
// a value: nothing is ever divided by zero.
//
// The method wants every reading between 0.3 and 0.7, choosing the cuvette
// (or diluting) to get there. A reading outside is computed all the same
// and flagged, with the advice to change the cuvette or dilute. The window
// is taken on the readings as measured (before any referring), inclusive at
// both ends to within 1e-9, so that 0.3 typed and stored as a 40-bit real
// is inside.
//
// No other range checks: 0 and negative readings are computed (and flagged).
// The path and the dilution must be above 0.
//
// Example, a young red in a 2 mm cuvette, undiluted: readings 0.35, 0.55,
// 0.12 give A(10 mm) 1.75, 2.75, 0.60; IC 5.100, tonalidad 0.636,
// 34.3 % yellow, 53.9 % red, 11.8 % blue, dA% 57.3; the 620 nm reading is
// flagged as low.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace colour {

inline constexpr double kReadingLow = 0.3;
inline constexpr double kReadingHigh = 0.7;

// A figure, or why it has none.
struct Figure
{
    std::optional<double> value;
    // The reason when there is no value, as a tooltip shows it:
    // "Tonalidad no definida: A520 = 0", "dA% no definido: A520 = 0",
    // "Composición no definida: IC = 0".
    std::string undefined;
};

struct ColourIndices
{
    // The readings as measured and what they were measured in.
    double reading420 = 0, reading520 = 0, reading620 = 0;
    double path = 10; // mm
    double dilution = 1;
    // The absorbances referred to 10 mm, undiluted.
    double a420 = 0, a520 = 0, a620 = 0;
    double intensity = 0; // IC, always defined
    Figure shade, yellow, red, blue, brilliance;
    // Per reading (420, 520, 620 nm): -1 below the 0.3–0.7 window, +1 above,
    // 0 inside.
    int flag420 = 0, flag520 = 0, flag620 = 0;
    bool flagged() const { return flag420 != 0 || flag520 != 0 || flag620 != 0; }
};

// The figures from three readings in a cuvette of `path` mm, diluted
// `dilution` times. Raises platform::Error "El espesor debe ser mayor que 0"
// or "El factor de dilución debe ser mayor que 0" for a value not above 0
// (or not finite), "La absorbancia a 620 nm no es finita" for a reading
// that is infinite (an opaque point of a spectrum) or not a number.
ColourIndices colourIndices(double reading420, double reading520, double reading620, double path,
                            double dilution = 1);

// The flags in a few words, or "" when there are none:
// "A420 alta, A620 baja".
std::string flagsText(const ColourIndices &indices);
// What to do about them, one advice, or "":
//   "A520 = 0,250 y A620 = 0,100, por debajo de 0,3: mida con una cubeta de
//    más paso."
//   "A420 = 0,900, por encima de 0,7: mida con una cubeta de menos paso o
//    diluya la muestra."
// With readings on both sides no one cuvette brings them all inside, and
// the high ones come first (past 0,7 a reading is the least sound, and they
// weigh most in IC):
//   "A420 = 0,900, por encima de 0,7, y A620 = 0,100, por debajo de 0,3.
//    Primero mida con una cubeta de menos paso o diluya la muestra hasta
//    que A420 quede por debajo de 0,7; después, si A620 sigue por debajo de
//    0,3, mídala aparte con una cubeta de más paso."
std::string flagsAdvice(const ColourIndices &indices);

// A figure written with `decimals` decimals and the decimal mark given
// ("5.100" or "5,100"); an undefined figure as `none`.
std::string figureText(const Figure &figure, int decimals, char decimalMark, std::string_view none);
std::string numberText(double value, int decimals, char decimalMark);

// The figures as typed in the window: the path in whole millimetres (the
// main window's integer conversion and its refusal "'<text>' is not a valid
// integer value"), the dilution and the readings each after its first "."
// became "," and stored as a 40-bit real, as the main window's absorbances
// ("'<text>' is not a valid floating point value", "Floating point
// overflow").
struct IndicesTexts
{
    std::string espesor, dilucion = "1", a420, a520, a620;
};
// The fields in the order they are checked and converted.
enum class IndicesField { Espesor, Dilucion, A420, A520, A620 };
// "¿Espesor de cubeta?", "¿Factor de dilución?", "¿Absorbancia a 420 nm?",
// "¿Absorbancia a 520 nm?", "¿Absorbancia a 620 nm?".
std::string indicesFieldQuestion(IndicesField field);

struct IndicesCalculation
{
    std::optional<IndicesField> missing; // the first empty field: nothing computed
    ColourIndices indices;
};
// The presence checks, then the conversions, then colourIndices(). A
// refusal raises platform::Error with the texts above.
IndicesCalculation calcularIndices(const IndicesTexts &texts);

// --- Limits the lab sets -------------------------------------------------

// The quantities a limit may bound.
enum class LimitQuantity { Intensity, Shade };

struct IndicesLimit
{
    std::string name; // "DO Toro, tinto"
    std::string wineType; // "Tinto", "Rosado", "Clarete", "Blanco"
    LimitQuantity quantity = LimitQuantity::Intensity;
    std::optional<double> minimum, maximum; // a limit with neither bounds nothing
};

// A bound as typed in the limits' table: none for a blank text, else a
// number with a decimal point or comma, converted as the window's readings
// are (its first "." becomes ","; the conversion's platform::Error, such as
// "'abc' is not a valid floating point value", for anything else).
std::optional<double> limitBound(std::string_view text);
// The limit with its minimum (or its maximum) set to value. Raises
// platform::Error "El mínimo es mayor que el máximo" when the two bounds
// would cross; a bound equal to the other is accepted.
IndicesLimit withBound(IndicesLimit limit, bool minimum, std::optional<double> value);
// A limit read back from the settings, kept only when its bounds are
// finite and do not cross (a hand-edited file); std::nullopt otherwise.
std::optional<IndicesLimit> checkedLimit(IndicesLimit limit);

// The wine types offered, in the window's order.
const std::vector<std::string> &indicesWineTypes();
// "IC" or "tonalidad", as the verdicts write them.
std::string quantityText(LimitQuantity quantity);

// The row's verdict against the limits of its wine type (others are
// ignored):
//   "Sin límites"           no limit with a bound for this wine type
//   "Cumple"                every bound met
//   "No cumple: IC 3,210 < 3,500 (DO Toro)"      one line per bound missed,
//   "No cumple: tonalidad 0,912 > 0,800 (X); IC ..." joined by "; "
//   "No cumple: tonalidad no definida (X)"        when A520 = 0
// The figure is compared as the window shows it, to three decimals, so
// that a row reading 3,500 meets a minimum of 3,5; a value equal to a bound
// meets it.
struct LimitsVerdict
{
    bool complies = true; // also when there are no limits
    std::string text;
};
LimitsVerdict limitsVerdict(const ColourIndices &indices, std::string_view wineType,
                            const std::vector<IndicesLimit> &limits);

} // namespace colour
