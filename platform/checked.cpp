/*
 * Adds and subtracts through builtins that report overflow, because plain signed overflow is
 * undefined in C++; 2147483647 + 1 throws instead of returning a value.
 */
#include "platform/checked.h"

#include "platform/error.h"

namespace platform {

std::int32_t checkedAdd(std::int32_t a, std::int32_t b)
{
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        throw Error(errors::kIntegerOverflow);
    return sum;
}

std::int32_t checkedSub(std::int32_t a, std::int32_t b)
{
    std::int32_t difference;
    if (__builtin_sub_overflow(a, b, &difference))
        throw Error(errors::kIntegerOverflow);
    return difference;
}

} // namespace platform
