#include "platform/error.h"

namespace platform::errors {

namespace {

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
