/*
 * Builds the texts that errors carry, making NUL bytes visible and putting rejected input in
 * quotes.
 */
#include "platform/error.h"

namespace platform {

void appendShown(std::string &out, std::string_view text)
{
    // Each pass copies up to a NUL, writes the two characters and drops the part handled; the
    // rest, possibly empty, is appended after the loop.
    for (std::size_t nul; (nul = text.find('\0')) != std::string_view::npos; text.remove_prefix(nul + 1)) {
        out.append(text.substr(0, nul));
        out.append("\\0");
    }
    out.append(text);
}

std::string shownText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    appendShown(shown, text);
    return shown;
}

} // namespace platform

namespace platform::errors {

namespace {

// Leaves NUL bytes as they are; the Error constructor converts them.
std::string quoted(std::string_view text, std::string_view tail)
{
    std::string result;
    result.reserve(text.size() + tail.size() + 2);
    result.push_back('\'');
    result.append(text);
    result.push_back('\'');
    result.append(tail);
    return result;
}

} // namespace

std::string notAnInteger(std::string_view text)
{
    return quoted(text, " is not a valid integer value");
}

std::string notAFloat(std::string_view text)
{
    return quoted(text, " is not a valid floating point value");
}

} // namespace platform::errors
