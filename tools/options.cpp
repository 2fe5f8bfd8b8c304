/*
 * Holds the option parsing and the text output shared by the modes: takeOption reads one option
 * and its value, and the output functions keep a text on one line without stray tabs.
 */
#include "tools/options.h"

#include "platform/error.h"
#include "tools/batchcalculator.h"

#include <algorithm>

namespace tools {

int usageError(std::FILE *err, std::string_view problem)
{
    std::fprintf(err, "%s: %.*s\nPruebe «%s --help».\n", kProgram, int(problem.size()), problem.data(),
                 kProgram);
    return kUsageError;
}

TakenOption takeOption(std::span<const std::string_view> arguments, std::size_t &i, std::string_view name)
{
    const std::string_view argument = arguments[i];
    TakenOption taken;
    if (argument == name) {
        taken.matched = true;
        // The next argument is taken whatever it looks like, even if it starts with dashes. When
        // there is none, i stays put and value stays empty.
        if (i + 1 < arguments.size())
            taken.value = arguments[++i];
    } else if (argument.starts_with(name) && argument.substr(name.size()).starts_with('=')) {
        // "--name=" gives an empty value, which callers can tell from a missing one. "--names"
        // does not match, since an equals sign must follow the name.
        taken.matched = true;
        taken.value = argument.substr(name.size() + 1);
    }
    return taken;
}

std::string outputText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    appendOutputText(shown, text);
    return shown;
}

void appendOutputText(std::string &out, std::string_view text)
{
    const auto plain = [](char c) { return c != '\0' && c != '\t' && c != '\n' && c != '\r'; };
    if (std::all_of(text.begin(), text.end(), plain)) { // every name of a usual file
        out.append(text);
        return;
    }
    // Only the part appended from here on is rewritten, so the tabs that already separate cells in
    // out survive.
    const std::size_t start = out.size();
    platform::appendShown(out, text);
    for (std::size_t i = start; i < out.size(); ++i)
        if (out[i] == '\t' || out[i] == '\n' || out[i] == '\r')
            out[i] = ' ';
}

} // namespace tools
