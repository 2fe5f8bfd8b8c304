#pragma once
// The Calculate command's checks and conversions, without the window: which
// entry is missing, what the program asks for it, and the entries' texts
// converted to numbers in the command's order. The window and the batch
// calculator both go through here.

#include "colour/coordinates.h"

#include <cstdint>
#include <optional>
#include <string>

namespace colour {

// The entry texts exactly as typed (UTF-8).
struct MeasurementTexts
{
    std::string espesor, a450, a520, a570, a630;
};

// The entry fields in the order they are checked and converted.
enum class Field { Espesor, PrimLong, SegLong, TercLong, CuartLong };

// The first field whose text is empty (no characters at all: blanks count as
// present and fail at the conversion), or nothing when all are filled.
std::optional<Field> firstMissingField(const MeasurementTexts &texts);

// The question the program asks for a missing field: "¿Espesor de cubeta?",
// "¿Absorbancia a 450 nm?", ... "¿Absorbancia a 630 nm?".
std::string missingFieldQuestion(Field field);

// The reference path in mm: 2 for red and rosé wines, 10 for white wines and
// brandies. The one place that ties the wine types to their paths.
std::int32_t espesorRefFor(bool tintoRosado);
// The wine type a reference path stands for, worded as the main window's
// choice: "Tinto, Rosado" for espesorRefFor(true), "Blanco, Brandy" for any
// other path.
std::string wineTypeText(std::int32_t espesorRef);
// The same with the path, as the lists of reference paths offer it:
// "Tinto, Rosado (2 mm)", "Blanco, Brandy (10 mm)".
std::string referencePathLabel(std::int32_t espesorRef);

struct Measurement
{
    std::int32_t e;
    long double a450, a520, a570, a630; // each a stored 40-bit real
};

// The path length first, by the integer conversion ("2,5" and "2 " are
// refused), then the absorbances at 450, 520, 570 and 630 nm, each after
// its first "." became "," and stored in the 40-bit real type as soon as it
// is read. The first refusal ends the conversion and raises platform::Error:
// "'<text>' is not a valid integer value" for the path, "'<text>' is not a
// valid floating point value" for an absorbance (quoting the text after the
// "." became ","), or "Floating point overflow" for an absorbance beyond the
// real type's range. No range checks: 0 and negative values are read.
Measurement convertMeasurement(const MeasurementTexts &texts);

// The Calculate command's whole sequence, the one path that the window and
// zintra-calc share: the presence checks, then the conversions, then the
// computation. A missing field is returned (ask missingFieldQuestion(field)
// and compute nothing); a refused conversion or a computing fault raises
// platform::Error with the text above or CalcularCoordenadas's.
struct Calculation
{
    std::optional<Field> missing;
    Coordenadas coordenadas;
};
Calculation calcular(const MeasurementTexts &texts, std::int32_t espesorRef);

// calcular's result as cells only, for the batch calculator's lines that
// need nothing else: appends to `out` exactly what appendCeldasResultado
// writes for calcular(texts, espesorRef).coordenadas, and returns the
// missing field (nothing appended) or raises platform::Error just as
// calcular does. Each sample is estimated in double precision with error
// bounds (estimarCoordenadas) and computed in the 40-bit type only when a
// cell is not settled by its estimate (celdasResultadoAcotadasEn), or
// rarer still, when the bounds do not apply.
std::optional<Field> appendCeldasCalculadas(std::string &out, const MeasurementTexts &texts,
                                            std::int32_t espesorRef, char separator = '\t');

} // namespace colour
