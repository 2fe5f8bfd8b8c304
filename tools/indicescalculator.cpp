/*
 * Turns one text line into the fields of a sample, and a sample's computed indices into six output
 * cells; the computation between the two steps belongs to the caller. parseIndicesLine only splits
 * and counts: the numbers stay as text, so a bad figure still comes out as a Sample. The name in
 * its result points into the line it was given, so that line must outlive the result. On the way
 * out, appendIndicesCells chooses the decimals and appendFigure writes each cell.
 */
#include "tools/indicescalculator.h"

#include <array>
#include <charconv>

namespace tools {

const char kIndicesHelp[] = R"help(
Uso: zintra-calc --indices [--precision N] [ARCHIVO]...
Calcula la intensidad colorante y la tonalidad (método OIV-MA-AS2-07B) con
las absorbancias a 420, 520 y 620 nm, referidas a 10 mm y a la muestra sin
diluir (absorbancia × 10 / espesor × dilución), igual que la ventana
"Intensidad y tonalidad (OIV)". Una muestra por línea, cinco o seis campos
separados por tabuladores o por punto y coma:

  nombre; espesor de cubeta (mm); A420; A520; A620[; factor de dilución]

El espesor es un número entero; las absorbancias y la dilución llevan coma
o punto decimal. Sin dilución (o con el campo vacío) la muestra no está
diluida. Por cada muestra escribe el nombre y seis celdas separadas por
tabuladores: IC, tonalidad (con tres decimales), % amarillo, % rojo, % azul
y dA% (con uno), o N decimales en todas con --precision N (de 0 a 10). Una
tonalidad o un dA% sin definir (A520 = 0) o una composición sin definir
(IC = 0) quedan como celda vacía. Las muestras rechazadas y los códigos de
salida son los de las líneas de absorbancias.

Con --spectra ARCHIVO... --indices cada muestra lleva estas seis celdas
tras sus coordenadas (tras ΔE*ab y ΔE00 si se da --reference), con las
absorbancias del espectro a 420, 520 y 620 nm en el espesor de --path.

Ejemplo:
  $ printf 'Tinto joven;2;0,35;0,55;0,12\nRosado;10;0,41;0,33;0,05;1\n' | zintra-calc --indices
  Tinto joven	5.100	0.636	34.3	53.9	11.8	57.3
  Rosado	0.790	1.242	51.9	41.8	6.3	30.3
)help";

namespace {

constexpr std::size_t kMaxFields = 6;

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

IndicesLine refused(std::string problem)
{
    IndicesLine result;
    result.kind = IndicesLine::Kind::Refused;
    result.problem = std::move(problem);
    return result;
}

// The tab goes out before the value is looked at, so an undefined figure still takes up its column
// and the cells after it keep their places.
void appendFigure(std::string &out, const colour::Figure &figure, int decimals)
{
    out += '\t';
    if (!figure.value)
        return;
    // The largest double has 309 digits before the point. With a sign and the point that makes 311
    // characters, which leaves room for 89 decimals; a larger count would need a larger buffer.
    char cell[400];
    // + 0.0 writes a negative zero as 0.
    const auto written
        = std::to_chars(cell, cell + sizeof cell, *figure.value + 0.0, std::chars_format::fixed, decimals);
    out.append(cell, written.ptr);
}

} // namespace

bool wantsIndices(std::span<const std::string_view> arguments)
{
    // What follows "--" is not an option, so a file named --indices after it does not select this
    // mode.
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--indices")
            return true;
    }
    return false;
}

IndicesLine parseIndicesLine(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // The default result has kind Skipped. Blank means empty or spaces only: a line with a single
    // tab counts as two empty fields and is refused. A # counts only as the very first character.
    if (line.starts_with('#') || isBlank(line))
        return {};

    std::array<std::string_view, kMaxFields> fields;
    std::size_t count = 0;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the end of the line closes the last
    // field. "a;b;" therefore gives three fields, the third one empty.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '\t' || line[i] == ';') {
            // Fields past the sixth are counted but not stored, which keeps the array in bounds
            // and lets the message give the real number.
            if (count < kMaxFields)
                fields[count] = line.substr(start, i - start);
            ++count;
            start = i + 1;
        }
    }
    if (count != 5 && count != 6)
        return refused("hay " + std::to_string(count) + (count == 1 ? " campo" : " campos")
                       + "; se esperan 5 o 6: nombre, espesor, A420, A520, A620 y, si la hay, la dilución");

    IndicesLine result;
    result.kind = IndicesLine::Kind::Sample;
    result.name = fields[0];
    result.texts.espesor = fields[1];
    result.texts.a420 = fields[2];
    result.texts.a520 = fields[3];
    result.texts.a620 = fields[4];
    // An empty sixth field is treated like an absent one: dilucion keeps its default.
    if (count == 6 && !fields[5].empty())
        result.texts.dilucion = fields[5];
    return result;
}

void appendIndicesCells(std::string &out, const colour::ColourIndices &indices, int precision)
{
    // A negative precision selects the usual 3 and 1 decimals; a precision of 2 gives two in all
    // six cells.
    const int ratios = precision < 0 ? 3 : precision;
    const int percentages = precision < 0 ? 1 : precision;
    appendFigure(out, colour::Figure {indices.intensity, {}}, ratios);
    appendFigure(out, indices.shade, ratios);
    appendFigure(out, indices.yellow, percentages);
    appendFigure(out, indices.red, percentages);
    appendFigure(out, indices.blue, percentages);
    appendFigure(out, indices.brilliance, percentages);
}

} // namespace tools
