#include "colour/indices.h"

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/real.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace colour {

namespace {

// The window's ends are compared with this much room, so that a reading
// typed as 0.3 or 0.7 (stored as a 40-bit real, or read as a double) counts
// as inside.
constexpr double kWindowSlack = 1e-9;

int flagFor(double reading)
{
    // The slack widens the window at both ends: 0.6999 and 0.7000000001 give 0, while 0.701 gives
    // 1.
    if (reading < kReadingLow - kWindowSlack)
        return -1;
    if (reading > kReadingHigh + kWindowSlack)
        return 1;
    return 0;
}

Figure undefinedBecause(std::string reason)
{
    return Figure {std::nullopt, std::move(reason)};
}

long double realFrom(const std::string &text)
{
    // The text is narrowed by storeReal before any arithmetic, so the figures come from the stored
    // real and not from the wider converted value.
    return platform::storeReal(platform::textToReal(platform::firstPointToComma(text)));
}

// The value as the window shows it to three decimals, read back.
double shownValue(double value)
{
    // The largest double has 309 integer digits, so sign, point and three decimals fit easily.
    // Reading the text back gives the double nearest to what is displayed: 3.4996 becomes "3.500"
    // and then 3.5, which meets a minimum of 3.5.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    double shown = value;
    std::from_chars(text, written.ptr, shown);
    return shown;
}

} // namespace

ColourIndices colourIndices(double reading420, double reading520, double reading620, double path,
                            double dilution)
{
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused along with 0 and negative values.
    if (!(path > 0) || !std::isfinite(path))
        throw platform::Error("El espesor debe ser mayor que 0");
    if (!(dilution > 0) || !std::isfinite(dilution))
        throw platform::Error("El factor de dilución debe ser mayor que 0");
    const struct
    {
        double reading;
        const char *nm;
    } readings[] = {{reading420, "420"}, {reading520, "520"}, {reading620, "620"}};
    for (const auto &reading : readings)
        if (!std::isfinite(reading.reading))
            throw platform::Error(std::string("La absorbancia a ") + reading.nm + " nm no es finita");
    ColourIndices r;
    r.reading420 = reading420;
    r.reading520 = reading520;
    r.reading620 = reading620;
    r.path = path;
    r.dilution = dilution;
    // A 2 mm cuvette with dilution 1 gives 5, so a reading of 0.35 becomes 1.75; 5 mm with
    // dilution 2 gives 4.
    const double factor = 10.0 / path * dilution;
    r.a420 = reading420 * factor;
    r.a520 = reading520 * factor;
    r.a620 = reading620 * factor;
    r.intensity = r.a420 + r.a520 + r.a620;
    if (r.a520 == 0) {
        r.shade = undefinedBecause("Tonalidad no definida: A520 = 0");
        r.brilliance = undefinedBecause("dA% no definido: A520 = 0");
    } else {
        r.shade.value = r.a420 / r.a520;
        r.brilliance.value = 100.0 * (1.0 - (r.a420 + r.a620) / (2.0 * r.a520));
    }
    // Tested apart from A520 because negative readings can cancel out: 0.5, -0.5 and 0 at 10 mm
    // give an intensity of 0 while the shade is still defined, as -1.
    if (r.intensity == 0) {
        r.yellow = r.red = r.blue = undefinedBecause("Composición no definida: IC = 0");
    } else {
        r.yellow.value = 100.0 * r.a420 / r.intensity;
        r.red.value = 100.0 * r.a520 / r.intensity;
        r.blue.value = 100.0 * r.a620 / r.intensity;
    }
    // The flags take the readings before the factor is applied; 0.35 in a 2 mm cuvette is inside
    // the window although its referred value, 1.75, is far above it.
    r.flag420 = flagFor(reading420);
    r.flag520 = flagFor(reading520);
    r.flag620 = flagFor(reading620);
    return r;
}

std::string flagsText(const ColourIndices &indices)
{
    std::string text;
    const struct
    {
        const char *name;
        int flag;
    } readings[] = {{"A420", indices.flag420}, {"A520", indices.flag520}, {"A620", indices.flag620}};
    for (const auto &reading : readings) {
        if (reading.flag == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += reading.name;
        text += reading.flag < 0 ? " baja" : " alta";
    }
    return text;
}

namespace {

// "A", "A y B", "A, B y C".
std::string listed(const std::vector<std::string> &items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " y " : ", ";
        text += items[i];
    }
    return text;
}

} // namespace

std::string flagsAdvice(const ColourIndices &indices)
{
    const std::pair<const char *, std::pair<int, double>> readings[] = {
        {"A420", {indices.flag420, indices.reading420}},
        {"A520", {indices.flag520, indices.reading520}},
        {"A620", {indices.flag620, indices.reading620}},
    };
    std::vector<std::string> low, high, lowNames, highNames;
    for (const auto &[name, reading] : readings) {
        const auto [flag, value] = reading;
        if (flag == 0)
            continue;
        (flag < 0 ? low : high).push_back(std::string(name) + " = " + numberText(value, 3, ','));
        (flag < 0 ? lowNames : highNames).push_back(name);
    }
    constexpr std::string_view shorter = "mida con una cubeta de menos paso o diluya la muestra";
    if (low.empty() && high.empty())
        return {};
    if (low.empty())
        return listed(high) + ", por encima de 0,7: " + std::string(shorter) + '.';
    if (high.empty())
        return listed(low) + ", por debajo de 0,3: mida con una cubeta de más paso.";
    const bool severalHigh = high.size() > 1, severalLow = low.size() > 1;
    return listed(high) + ", por encima de 0,7, y " + listed(low) + ", por debajo de 0,3. Primero "
        + std::string(shorter) + " hasta que " + listed(highNames) + (severalHigh ? " queden" : " quede")
        + " por debajo de 0,7; después, si " + listed(lowNames) + (severalLow ? " siguen" : " sigue")
        + " por debajo de 0,3, " + (severalLow ? "mídalas" : "mídala")
        + " aparte con una cubeta de más paso.";
}

std::string numberText(double value, int decimals, char decimalMark)
{
    // Room for the longest double, 309 integer digits, with its sign, the point and up to 89
    // decimals; `decimals` must not go beyond that.
    char text[400];
    // Adding 0.0 turns a negative zero into plain zero, so it prints as "0.000" and not "-0.000".
    // A small negative value such as -0.0001 still keeps its sign.
    const auto written
        = std::to_chars(text, text + sizeof text, value + 0.0, std::chars_format::fixed, decimals);
    std::string result(text, written.ptr);
    // to_chars writes a full stop whatever the locale, and none at all with 0 decimals, hence the
    // check for npos.
    if (decimalMark != '.')
        if (const auto point = result.find('.'); point != std::string::npos)
            result[point] = decimalMark;
    return result;
}

std::string figureText(const Figure &figure, int decimals, char decimalMark, std::string_view none)
{
    return figure.value ? numberText(*figure.value, decimals, decimalMark) : std::string(none);
}

std::string indicesFieldQuestion(IndicesField field)
{
    switch (field) {
    case IndicesField::Espesor:
        return "¿Espesor de cubeta?";
    case IndicesField::Dilucion:
        return "¿Factor de dilución?";
    case IndicesField::A420:
        return "¿Absorbancia a 420 nm?";
    case IndicesField::A520:
        return "¿Absorbancia a 520 nm?";
    case IndicesField::A620:
        return "¿Absorbancia a 620 nm?";
    }
    return {};
}

IndicesCalculation calcularIndices(const IndicesTexts &texts)
{
    IndicesCalculation result;
    // The order must match the enumerators of IndicesField, because the index is cast to one
    // below: an empty texts.a420 is found at index 2, which is IndicesField::A420.
    const std::string *const fields[]
        = {&texts.espesor, &texts.dilucion, &texts.a420, &texts.a520, &texts.a620};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        if (fields[i]->empty()) {
            result.missing = IndicesField(i);
            return result;
        }
    // The conversion order decides which refusal is raised when several texts are bad. A path of
    // "0" converts here and is refused later by colourIndices.
    const std::int32_t path = platform::textToInt(texts.espesor);
    const long double dilution = realFrom(texts.dilucion);
    const long double a420 = realFrom(texts.a420);
    const long double a520 = realFrom(texts.a520);
    const long double a620 = realFrom(texts.a620);
    result.indices = colourIndices(double(a420), double(a520), double(a620), double(path), double(dilution));
    return result;
}

const std::vector<std::string> &indicesWineTypes()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<std::string> types = {"Tinto", "Rosado", "Clarete", "Blanco"};
    return types;
}

std::string quantityText(LimitQuantity quantity)
{
    return quantity == LimitQuantity::Intensity ? "IC" : "tonalidad";
}

std::optional<double> limitBound(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (std::all_of(text.begin(), text.end(), blank))
        return std::nullopt;
    return double(platform::textToReal(platform::firstPointToComma(text)));
}

IndicesLimit withBound(IndicesLimit limit, bool minimum, std::optional<double> value)
{
    (minimum ? limit.minimum : limit.maximum) = value;
    if (limit.minimum && limit.maximum && *limit.minimum > *limit.maximum)
        throw platform::Error("El mínimo es mayor que el máximo");
    return limit;
}

std::optional<IndicesLimit> checkedLimit(IndicesLimit limit)
{
    for (const std::optional<double> &bound : {limit.minimum, limit.maximum})
        if (bound && !std::isfinite(*bound))
            return std::nullopt;
    if (limit.minimum && limit.maximum && *limit.minimum > *limit.maximum)
        return std::nullopt;
    return limit;
}

LimitsVerdict limitsVerdict(const ColourIndices &indices, std::string_view wineType,
                            const std::vector<IndicesLimit> &limits)
{
    LimitsVerdict verdict;
    bool any = false;
    std::string missed;
    const auto miss = [&](const std::string &what, const IndicesLimit &limit) {
        if (!missed.empty())
            missed += "; ";
        missed += what + " (" + limit.name + ")";
    };
    for (const IndicesLimit &limit : limits) {
        // The wine type must match exactly, capitals included. A limit without bounds is passed
        // over before `any` is set, so on its own it still yields "Sin límites".
        if (limit.wineType != wineType || (!limit.minimum && !limit.maximum))
            continue;
        any = true;
        const std::string name = quantityText(limit.quantity);
        const std::optional<double> value = limit.quantity == LimitQuantity::Intensity
            ? std::optional(indices.intensity)
            : indices.shade.value;
        // An undefined shade fails every bounded shade limit for this wine, whether it has a
        // minimum, a maximum or both.
        if (!value) {
            miss(name + " no definida", limit);
            continue;
        }
        // The rounded figure is used both for the comparison and in the message. The else below
        // means that one limit adds at most one entry to `missed`.
        const double shown = shownValue(*value);
        if (limit.minimum && shown < *limit.minimum)
            miss(name + " " + numberText(shown, 3, ',') + " < " + numberText(*limit.minimum, 3, ','), limit);
        else if (limit.maximum && shown > *limit.maximum)
            miss(name + " " + numberText(shown, 3, ',') + " > " + numberText(*limit.maximum, 3, ','), limit);
    }
    if (!any) {
        verdict.text = "Sin límites";
    } else if (missed.empty()) {
        verdict.text = "Cumple";
    } else {
        verdict.complies = false;
        verdict.text = "No cumple: " + missed;
    }
    return verdict;
}

} // namespace colour
