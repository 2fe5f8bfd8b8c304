#pragma once
// One line of measurements as zintra-calc reads it, and as the table's paste
// and file import read it: seven fields separated by tabs or semicolons (so
// that the comma can be the decimal separator): name, wine type, path
// length, A450, A520, A570, A630. The wine type is "tinto" or "rosado"
// (reference 2 mm) or "blanco" or "brandy" (reference 10 mm), in any letter
// case, blanks around it allowed. The other fields are kept exactly as
// written, for the Calculate command's own checks and conversions.
//
// A final CR (a file written on Windows) is ignored; an empty line, a line
// of blanks and tabs (a spreadsheet's empty row) and a line beginning with
// "#" are skipped. A line with the wrong
// number of fields or an unknown wine type is refused with a Spanish reason:
//   "hay 6 campos; se esperan 7: nombre, tipo de vino, espesor, A450, A520, A570, A630"
//   "tipo de vino «verde» desconocido; se espera tinto, rosado, blanco o brandy"

#include "colour/measurement.h"

#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

struct MeasurementLine
{
    enum class Kind { Skipped, Sample, Refused };
    Kind kind = Kind::Skipped;
    std::string_view name; // a view into the line given
    std::int32_t espesorRef = 0; // 2 or 10
    colour::MeasurementTexts texts;
    std::string problem; // why a refused line was refused
};

// `line` is one line without its line feed.
MeasurementLine parseMeasurementLine(std::string_view line);

// The lines of a pasted or imported text, whatever its line ends: CR LF,
// LF or a lone CR (old Mac files), without their ends.
QStringList measurementLines(const QString &text);

// The lines of an import that offer a sample, as indices into `lines`: all
// but the skipped ones. A refused line is offered too: the import stops at
// it when its turn comes, and past the table's last row it is only counted
// among those not added.
QList<qsizetype> offeredLines(const QStringList &lines);

// Why an import stopped at line `line` (counted from 1 among all the
// text's lines; `why` ends in its full stop), and what the lines before it
// left in the table, e.g.
//   "Importación detenida en la línea 3: tipo de vino «verde» desconocido;
//    se espera tinto, rosado, blanco o brandy. Se añadió 1 muestra de las
//    líneas anteriores."
QString importStopped(long long line, const QString &why, int kept);

} // namespace exchange
