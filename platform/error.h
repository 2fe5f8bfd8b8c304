#pragma once
// Every error the program raises is a platform::Error carrying the exact text
// the user reads; the error box adds the final period. The texts below are the
// program's own and are shown word for word.

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A text as a message shows it: every NUL byte written as the two characters
// \0, so that nothing after it is cut off where the text meets a C string
// (what(), a printf, a message box). Every other byte is kept as it is.
std::string shownText(std::string_view text);
void appendShown(std::string &out, std::string_view text);

class Error : public std::runtime_error
{
public:
    // The text is kept whole, its NUL bytes shown as \0 (see shownText).
    explicit Error(const std::string &text) : std::runtime_error(shownText(text)) { }
    std::string text() const { return what(); }
};

namespace errors {
inline constexpr char kDivisionByZero[] = "Floating point division by zero";
inline constexpr char kInvalidOperation[] = "Invalid floating point operation";
inline constexpr char kOverflow[] = "Floating point overflow";
inline constexpr char kIntegerOverflow[] = "Integer overflow";

// "'<text>' is not a valid integer value"
std::string notAnInteger(std::string_view text);
// "'<text>' is not a valid floating point value"
std::string notAFloat(std::string_view text);
} // namespace errors

} // namespace platform
