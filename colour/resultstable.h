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

// The last row holding a sample: FilaActual - 1, except in a full table,
// where FilaActual stays at 50 while row 50 holds the 50th sample (after 49
// samples row 50 is still empty): then 50 when any of columns 1 to 9 of row
// 50 holds text. 0 for an empty table; never beyond row 50.
int lastSampleRow(const platform::CellTable &cells, std::int32_t filaActual);

// NumOrden after a calculation: one more, held at 50 at most. Raises
// "Integer overflow" at 2147483647.
std::int32_t nextNumOrden(std::int32_t numOrden);

} // namespace colour
