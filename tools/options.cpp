#include "tools/options.h"

#include "platform/error.h"

namespace tools {

TakenOption takeOption(std::span<const std::string_view> arguments, std::size_t &i, std::string_view name)
{
    const std::string_view argument = arguments[i];
    TakenOption taken;
    if (argument == name) {
        taken.matched = true;
        if (i + 1 < arguments.size())
            taken.value = arguments[++i];
    } else if (argument.starts_with(name) && argument.substr(name.size()).starts_with('=')) {
        taken.matched = true;
        taken.value = argument.substr(name.size() + 1);
    }
    return taken;
}

std::string outputText(std::string_view text)
{
    std::string shown = platform::shownText(text);
    for (char &c : shown)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return shown;
}

} // namespace tools
