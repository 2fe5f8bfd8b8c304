#pragma once
// 32-bit counter arithmetic that refuses to wrap: FilaActual, NumOrden and the
// pixel coordinates of the markers are signed 32-bit integers, and a result
// outside that range raises "Integer overflow" instead of wrapping.

#include <cstdint>

namespace platform {

std::int32_t checkedAdd(std::int32_t a, std::int32_t b);
std::int32_t checkedSub(std::int32_t a, std::int32_t b);

} // namespace platform
