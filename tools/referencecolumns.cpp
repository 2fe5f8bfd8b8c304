/*
 * Adds two colour difference cells to result rows, measured against a reference sample that may
 * turn up anywhere in the input. The caller writes a row to its output and then calls take, which
 * lifts it off again and either completes it or holds it until the reference is known. Once the
 * reference arrives, the held rows go out first, so input order is kept. A problem stops all
 * further output and is reported by finish, which must be called after the last row.
 */
#include "tools/referencecolumns.h"

#include "tools/options.h"

#include <charconv>

namespace tools {

bool takeReferenceOption(std::span<const std::string_view> arguments, std::size_t &i,
                         ReferenceOptions &options, std::string &error)
{
    // True means that the option was recognised, even if its value was bad, so the caller has to
    // look at error as well.
    if (const TakenOption reference = takeOption(arguments, i, "--reference"); reference.matched) {
        if (!reference.value || reference.value->empty())
            error = "falta el nombre de la muestra de referencia tras «--reference»";
        else
            options.name = std::string(*reference.value);
        return true;
    }
    const TakenOption taken = takeOption(arguments, i, "--precision");
    if (!taken.matched)
        return false;
    int precision = -1;
    const std::string_view text = taken.value.value_or(std::string_view());
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), precision);
    // The whole text must be a number: "3x" stops before the end and is refused, as are "+3" and a
    // missing value, which arrives here as an empty text.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || precision < 0
        || precision > kMaxDeltaPrecision)
        error = "«--precision» espera un número entero de 0 a " + std::to_string(kMaxDeltaPrecision)
            + ", no «" + std::string(text) + "»";
    else
        options.precision = precision;
    return true;
}

std::string checkReferenceOptions(const ReferenceOptions &options)
{
    if (options.precision && !options.name)
        return "«--precision» solo se usa con «--reference»";
    return {};
}

void ReferenceColumns::complete(std::string &row, const std::optional<compare::Lab> &lab,
                                const std::string &tail) const
{
    // A row without coordinates goes out as it came, without the difference cells and without the
    // tail.
    if (!lab)
        return;
    for (const double value :
         {compare::deltaEab(*m_reference, *lab), compare::deltaE00(*m_reference, *lab)}) {
        char cell[64];
        const auto [end, ec]
            = std::to_chars(cell, cell + sizeof cell, value, std::chars_format::fixed, m_precision);
        row += '\t';
        // A value too long for the buffer leaves its cell empty; the tab is already written, so
        // the columns still line up.
        if (ec == std::errc())
            row.append(cell, end);
    }
    row += tail;
}

void ReferenceColumns::take(std::string_view name, std::optional<compare::Lab> lab, std::string &output,
                            std::size_t start, std::string tail)
{
    // The row is copied before the output is cut back to start, and loses its line feed so that
    // cells can still be added to the same line.
    std::string row = output.substr(start);
    output.resize(start);
    if (!row.empty() && row.back() == '\n')
        row.pop_back();
    if (!m_problem.empty())
        return; // nothing more is written; finish() says why
    // The first sample with this name becomes the reference; later ones with the same name are
    // compared like other rows.
    if (!m_reference && name == m_name) {
        if (!lab) {
            // The text after the first tab of the row, where a refused sample has its message,
            // becomes the reason given.
            const std::size_t tab = row.find('\t');
            m_problem = "la muestra de referencia «" + m_name + "» no tiene coordenadas: "
                + (tab == std::string::npos ? std::string() : row.substr(tab + 1));
            m_held.clear();
            return;
        }
        m_reference = lab;
        for (Held &held : m_held) {
            complete(held.row, held.lab, held.tail);
            output += held.row;
            output += '\n';
        }
        m_held.clear();
        m_held.shrink_to_fit();
        m_heldBytes = 0;
    }
    if (!m_reference) {
        // The size of Held is counted too, so that a great many very short rows also reach the
        // limit.
        m_heldBytes += row.size() + tail.size() + sizeof(Held);
        if (m_heldBytes > kMaxHeldBytes) {
            m_problem = "más de 64 MiB de resultados antes de la muestra de referencia «" + m_name
                + "»; póngala antes en la entrada";
            m_held.clear();
            return;
        }
        m_held.push_back({std::move(row), lab, std::move(tail)});
        return;
    }
    // The reference's own row comes through here as well and is compared with itself, which gives
    // differences of zero.
    complete(row, lab, tail);
    output += row;
    output += '\n';
}

std::string ReferenceColumns::finish()
{
    // An earlier problem is kept, since it also explains why no reference was found.
    if (m_problem.empty() && !m_reference)
        m_problem = "no hay ninguna muestra llamada «" + m_name + "»";
    m_held.clear();
    return m_problem;
}

} // namespace tools
