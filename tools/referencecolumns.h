#pragma once
// zintra-calc --reference NAME: two more cells on every computed output row,
// ΔE*ab and ΔE00 from the sample called NAME to that row's sample, computed
// from the unrounded L*, a*, b* (not from the rounded cells) and written
// with a decimal point and `precision` decimals (2 unless --precision says
// otherwise). The reference is the first sample whose name is NAME exactly;
// its own row shows 0.00 and 0.00. A refused sample's row (a question or an
// error text) gets no cells.
//
// Output streams, but a row can only be finished once the reference's
// colour is known: rows before the reference are held in memory (at most
// kMaxHeldBytes of them) and written, in order, as soon as it arrives; rows
// after it stream as before. Put the reference first and memory stays the
// same however long the input. Errors, in Spanish, for the exit code 2:
//   "no hay ninguna muestra llamada «NAME»"
//   "la muestra de referencia «NAME» no tiene coordenadas: <its message>"
//   "más de 64 MiB de resultados antes de la muestra de referencia «NAME»;
//    póngala antes en la entrada"

#include "compare/colourdifference.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

inline constexpr std::size_t kMaxHeldBytes = 64u << 20;
inline constexpr int kDefaultDeltaPrecision = 2;
inline constexpr int kMaxDeltaPrecision = 10;

// The options: "--reference NAME" or "--reference=NAME", "--precision N" or
// "--precision=N" (N a whole number from 0 to kMaxDeltaPrecision; it sets the
// decimals of the ΔE cells, so it needs --reference).
struct ReferenceOptions
{
    std::optional<std::string> name;
    std::optional<int> precision;
};
// Takes the option at arguments[i], moving i past a separate value; false
// when it is not one of these. A missing or wrong value sets error:
//   "falta el nombre de la muestra de referencia tras «--reference»"
//   "«--precision» espera un número entero de 0 a 10, no «x»"
bool takeReferenceOption(std::span<const std::string_view> arguments, std::size_t &i,
                         ReferenceOptions &options, std::string &error);
// After every argument: "«--precision» solo se usa con «--reference»" or "".
std::string checkReferenceOptions(const ReferenceOptions &options);

class ReferenceColumns
{
public:
    ReferenceColumns(std::string_view name, int precision) : m_name(name), m_precision(precision) { }

    // The row just appended to `output` from `start` on (its line end
    // included), for the sample called `name`, with its colour or none (a
    // refused sample). Completes the row in place, or moves it out of
    // `output` to be held until the reference arrives (then the held rows go
    // back into `output` first, completed). Once the input has made the
    // rows impossible to complete, rows are dropped. `tail` (cells that
    // begin with a tab) goes after the ΔE cells.
    void take(std::string_view name, std::optional<compare::Lab> lab, std::string &output, std::size_t start,
              std::string tail = {});

    // Nothing more to come: the error text when the rows cannot be completed
    // (the held rows are dropped then), or an empty text.
    std::string finish();

private:
    void complete(std::string &row, const std::optional<compare::Lab> &lab, const std::string &tail) const;

    struct Held
    {
        std::string row; // without its line end
        std::optional<compare::Lab> lab;
        std::string tail;
    };

    std::string m_name;
    int m_precision;
    std::optional<compare::Lab> m_reference;
    std::string m_problem; // the reference found unusable, or too much held
    std::vector<Held> m_held;
    std::size_t m_heldBytes = 0;
};

} // namespace tools
