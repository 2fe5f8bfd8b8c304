#pragma once
// The sample rows the comparison window's statistics cover, and the label
// that names them. Rows are the results table's: 1 to lastSampleRow hold
// samples (colour::lastSampleRow), row 0 is the heading row.

#include <QList>
#include <QString>

namespace compare {

// The chosen rows that hold samples, ascending, when two or more rows are
// chosen (a range selected in the main table, or rows of the comparison's
// own table); else every sample row, 1 to lastSampleRow. The main table
// always has a current cell, so one chosen row is no choice of rows. The
// heading row and rows past the last sample are left out, so a choice of
// the heading row and one sample gives that sample alone.
// Example: rows 0 to 4 chosen with 3 samples give 1, 2 and 3.
QList<int> statisticsRows(const QList<int> &chosen, int lastSampleRow);

// Rows (ascending) as the statistics' label names them: "2 a 4",
// "1, 3 y 5", "1 a 3, 5 y 7 a 9"; two neighbours are named, not a range.
QString rowRanges(const QList<int> &rows);

// The statistics' label, with its mnemonic: "&Estadística de las filas 2 a
// 4:", "&Estadística de la fila 7:", and "&Estadística de las filas:" for
// no rows.
QString statisticsLabel(const QList<int> &rows);

} // namespace compare
