/*
 * Splits pasted or imported text into lines and turns one line at a time into a sample, a skip or
 * a refusal with its reason. measurementLines cuts the text, offeredLines keeps the indices of
 * lines worth importing, and parseMeasurementLine decides what each line is. The indices refer to
 * the uncut list, where empty lines keep their place, so line numbers in messages match the text.
 * Refusals are returned as values, not thrown.
 */
#include "exchange/measurementline.h"

#include <array>

namespace exchange {

namespace {

constexpr std::size_t kFields = 7;

// Blanks and tabs only: a spreadsheet's empty row comes out as tabs.
bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view trimmedBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The reference path for a wine type, or 0 for an unknown one.
std::int32_t espesorRefForType(std::string_view type)
{
    type = trimmedBlanks(type);
    char lower[8];
    // Known words have five or six letters. This test must precede the loop, since it also keeps
    // the writes inside the eight characters of the buffer.
    if (type.size() != 5 && type.size() != 6)
        return 0;
    for (std::size_t i = 0; i < type.size(); ++i)
        lower[i] = (type[i] >= 'A' && type[i] <= 'Z') ? char(type[i] - 'A' + 'a') : type[i];
    const std::string_view word(lower, type.size());
    if (word == "tinto" || word == "rosado")
        return colour::espesorRefFor(true);
    if (word == "blanco" || word == "brandy")
        return colour::espesorRefFor(false);
    return 0;
}

MeasurementLine refused(std::string problem)
{
    MeasurementLine result;
    result.kind = MeasurementLine::Kind::Refused;
    result.problem = std::move(problem);
    return result;
}

} // namespace

MeasurementLine parseMeasurementLine(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // This comes before the split: a row of six tabs would otherwise count as seven empty fields
    // and be refused for its wine type. The "#" must be the very first character.
    if (line.starts_with('#') || isBlank(line))
        return {};

    std::array<std::string_view, kFields> fields;
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        // The end of the line closes the last field just as a separator does. Empty fields count,
        // so a separator after the seventh field makes eight.
        if (i == line.size() || line[i] == '\t' || line[i] == ';') {
            if (count < kFields)
                fields[count] = line.substr(start, i - start);
            // Counting goes on past the array's end, so that the refusal can give the true number
            // of fields.
            ++count;
            start = i + 1;
        }
    }
    if (count != kFields)
        return refused("hay " + std::to_string(count) + (count == 1 ? " campo" : " campos")
                       + "; se esperan 7: nombre, tipo de vino, espesor, A450, A520, A570, A630");
    const std::int32_t espesorRef = espesorRefForType(fields[1]);
    if (espesorRef == 0)
        return refused("tipo de vino «" + std::string(fields[1])
                       + "» desconocido; se espera tinto, rosado, blanco o brandy");

    MeasurementLine result;
    result.kind = MeasurementLine::Kind::Sample;
    // No copy is made here: the name is valid only while the caller's text lives, whereas the five
    // texts below are copies.
    result.name = fields[0];
    result.espesorRef = espesorRef;
    result.texts = {std::string(fields[2]), std::string(fields[3]), std::string(fields[4]),
                    std::string(fields[5]), std::string(fields[6])};
    return result;
}

QStringList measurementLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF is one line end; without this step it would add an empty line and shift every
        // later number.
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

QList<qsizetype> offeredLines(const QStringList &lines)
{
    QList<qsizetype> offered;
    for (qsizetype index = 0; index < lines.size(); ++index)
        if (parseMeasurementLine(lines[index].toStdString()).kind != MeasurementLine::Kind::Skipped)
            offered.append(index);
    return offered;
}

QString importStopped(long long line, const QString &why, int kept)
{
    // The reason goes in last because it can quote the user's text: a "%1" inside it stays as
    // written.
    QString text = QStringLiteral("Importación detenida en la línea %1: %2").arg(line).arg(why);
    if (kept == 0)
        return text + QStringLiteral(" No se añadió ninguna muestra.");
    if (kept == 1)
        return text + QStringLiteral(" Se añadió 1 muestra de las líneas anteriores.");
    return text + QStringLiteral(" Se añadieron %1 muestras de las líneas anteriores.").arg(kept);
}

} // namespace exchange
