#pragma once
// The rules of the results table that need no window: its headings and row
// numbers, its capacity, and the advance of the order number.

#include "platform/celltable.h"

#include <cstdint>

namespace colour {

inline constexpr int kMaxSamples = 50; // rows 1 to 50
inline constexpr int kStartRowCount = 13; // the heading row and rows 1 to 12

// The ten headings into row 0 (with their leading blanks) and the row
// numbers 1 to 50 into column 0. Columns 1 to 9 are left alone.
void writeHeadings(platform::CellTable &cells);

// NumOrden after a calculation: one more, held at 50 at most. Raises
// "Integer overflow" at 2147483647.
std::int32_t nextNumOrden(std::int32_t numOrden);

} // namespace colour
