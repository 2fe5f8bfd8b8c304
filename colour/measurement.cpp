#include "colour/measurement.h"

#include "colour/formatocelda.h"

#include "platform/numbers.h"
#include "platform/real.h"

namespace colour {

namespace {

long double absorbancia(const std::string &text)
{
    return platform::storeReal(platform::textToReal(platform::firstPointToComma(text)));
}

} // namespace

std::optional<Field> firstMissingField(const MeasurementTexts &texts)
{
    if (texts.espesor.empty())
        return Field::Espesor;
    if (texts.a450.empty())
        return Field::PrimLong;
    if (texts.a520.empty())
        return Field::SegLong;
    if (texts.a570.empty())
        return Field::TercLong;
    if (texts.a630.empty())
        return Field::CuartLong;
    return std::nullopt;
}

std::string missingFieldQuestion(Field field)
{
    switch (field) {
    case Field::Espesor:
        return "¿Espesor de cubeta?";
    case Field::PrimLong:
        return "¿Absorbancia a 450 nm?";
    case Field::SegLong:
        return "¿Absorbancia a 520 nm?";
    case Field::TercLong:
        return "¿Absorbancia a 570 nm?";
    case Field::CuartLong:
        return "¿Absorbancia a 630 nm?";
    }
    return {};
}

std::int32_t espesorRefFor(bool tintoRosado)
{
    // wineTypeText compares against this result, so changing the 2 here changes the wording there
    // too.
    return tintoRosado ? 2 : 10;
}

std::string wineTypeText(std::int32_t espesorRef)
{
    return espesorRef == espesorRefFor(true) ? "Tinto, Rosado" : "Blanco, Brandy";
}

std::string referencePathLabel(std::int32_t espesorRef)
{
    // The number shown is the path passed in, even when it is not one of the two standard ones: 5
    // gives "Blanco, Brandy (5 mm)".
    return wineTypeText(espesorRef) + " (" + std::to_string(espesorRef) + " mm)";
}

Measurement convertMeasurement(const MeasurementTexts &texts)
{
    Measurement m {};
    // The statement order fixes which bad text is reported first: with both the path and a450
    // invalid, the error names the path.
    m.e = platform::textToInt(texts.espesor);
    m.a450 = absorbancia(texts.a450);
    m.a520 = absorbancia(texts.a520);
    m.a570 = absorbancia(texts.a570);
    m.a630 = absorbancia(texts.a630);
    return m;
}

Calculation calcular(const MeasurementTexts &texts, std::int32_t espesorRef)
{
    Calculation result;
    result.missing = firstMissingField(texts);
    // Callers must test `missing` before using `coordenadas`, which has not been computed on this
    // return.
    if (result.missing)
        return result;
    const Measurement m = convertMeasurement(texts);
    result.coordenadas = CalcularCoordenadas(m.a450, m.a520, m.a570, m.a630, m.e, espesorRef);
    return result;
}

std::optional<Field> appendCeldasCalculadas(std::string &out, const MeasurementTexts &texts,
                                            std::int32_t espesorRef, char separator)
{
    if (const std::optional<Field> missing = firstMissingField(texts))
        return missing;
    const Measurement m = convertMeasurement(texts);
    CoordenadasAcotadas estimacion;
    // Each absorbance is a stored real, so exactly a double.
    if (estimarCoordenadas({double(m.a450), double(m.a520), double(m.a570), double(m.a630)}, m.e, espesorRef,
                           estimacion)) {
        char buffer[kResultCellsCapacity];
        if (const std::size_t length
            = celdasResultadoAcotadasEn(buffer, estimacion.valores, estimacion.cotas, separator)) {
            out.append(buffer, length);
            return std::nullopt;
        }
    }
    appendCeldasResultado(out, CalcularCoordenadas(m.a450, m.a520, m.a570, m.a630, m.e, espesorRef),
                          separator);
    return std::nullopt;
}

} // namespace colour
