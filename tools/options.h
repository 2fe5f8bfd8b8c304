#pragma once
// zintra-calc's options, in every mode: one rule for an option that takes a
// value, written "--name VALUE" or "--name=VALUE".

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tools {

// The name every message on standard error begins with.
inline constexpr char kProgram[] = "zintra-calc";

// A usage error on `err`: "zintra-calc: <problem>" and, on the next line,
// "Pruebe «zintra-calc --help».". Returns kUsageError, the exit code.
int usageError(std::FILE *err, std::string_view problem);

struct TakenOption
{
    bool matched = false; // arguments[i] is this option
    std::optional<std::string_view> value; // none when the value is missing
};

// Looks at arguments[i]; when it is `name` (either form), moves i past a
// separate value and gives the value.
TakenOption takeOption(std::span<const std::string_view> arguments, std::size_t &i, std::string_view name);

// A name or a message as zintra-calc writes it on one output line: a NUL
// byte as the two characters \0 (platform::shownText), a tab, CR or LF as a
// blank, so that the line's cells stay where they are.
std::string outputText(std::string_view text);
// The same appended to `out`, which allocates only when its capacity runs out.
void appendOutputText(std::string &out, std::string_view text);

} // namespace tools
