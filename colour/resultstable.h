#pragma once
// The rules of the results table that need no window: its headings and row
// numbers, its capacity, the rows a multi-row add writes, and the advance
// of the order number.

#include "platform/celltable.h"

#include <QtGlobal>

#include <cstdint>

namespace colour {

// The one limit of the table: rows 1 to 50 hold samples. Every row-50 stop
// (Calculate, the import, the Espectros and history adds, the result file)
// follows it.
inline constexpr int kMaxSamples = 50;
inline constexpr int kStartRowCount = 13; // the heading row and rows 1 to 12
static_assert(platform::CellTable::kRows == kMaxSamples + 1,
              "the cell store holds the heading row and the sample rows");

// The ten headings into row 0 (with their leading blanks) and the row
// numbers 1 to 50 into column 0. Columns 1 to 9 are left alone.
void writeHeadings(platform::CellTable &cells);

// The last row holding a sample: FilaActual - 1, except in a full table,
// where FilaActual stays at 50 while row 50 holds the 50th sample (after 49
// samples row 50 is still empty): then 50 when any of columns 1 to 9 of row
// 50 holds text. 0 for an empty table; never beyond row 50.
int lastSampleRow(const platform::CellTable &cells, std::int32_t filaActual);

// Whether writing row `row` fills the table: row 50, or beyond it (never
// reached: FilaActual is held at 50, so a full table writes row 50 again).
// After it a multi-row add stops, and its report says the table is full.
bool fillsTable(std::int32_t row);

// The rows a multi-row add (the import, Espectros, the history's "Enviar a
// la tabla") writes into a table whose next row is filaActual (1 to 50):
// the first `taken` of the `offered` samples, one row each from row
// filaActual on, up to and including row 50; the other `left` are not
// added (rather than each overwriting row 50). A full table (FilaActual
// held at 50) still takes one, into row 50, as Calculate would.
// Example: after 48 samples (filaActual 49), 5 offered: 2 taken, 3 left.
struct RowsToAdd
{
    qsizetype taken = 0;
    qsizetype left = 0;

    bool operator==(const RowsToAdd &) const = default;
};
RowsToAdd rowsToAdd(std::int32_t filaActual, qsizetype offered);

// NumOrden after a calculation: one more, held at 50 at most. Raises
// "Integer overflow" at 2147483647.
std::int32_t nextNumOrden(std::int32_t numOrden);

} // namespace colour
