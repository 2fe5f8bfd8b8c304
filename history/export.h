#pragma once
// Records of the history on their way out, as the rows of a table: the
// history window shows them and exports them as CSV or a workbook
// (exchange/tableformats.h turns the rows into the file's bytes).
//
// The export's columns are the record's fields (history/recordfields.h, the
// details tab's list): everything a record keeps except the spectrum's
// values: when (the local time, its offset from UTC), the current label, the
// label as typed and as numbered, who (the display name and, on a protected
// server, the login), where, the instrument and the program's version, the
// method and the observations exactly as entered (the path and the four
// absorbance texts), the spectrum's file and SHA-256, the results unrounded
// (the shortest text that reads back to the same double, never in exponent
// form, so a spreadsheet reads it as a number; an empty cell where there is
// no value), the state and the UUID.

#include "exchange/tableformats.h"
#include "history/chain.h"
#include "history/record.h"

#include <QString>

#include <vector>

namespace history {

// "17/12/2026 05:31:02": the record's instant in the offset it was measured in.
QString localTimeText(const Record &record);
// "UTC+01:00", "UTC-03:30", "UTC+00:00".
QString offsetText(int utcOffsetSeconds);
// The shortest fixed-point text of a value ("0.00001", "27.7105"); empty for NaN.
QString numberText(double value);
// "Anulada", "Pendiente de envío" or empty.
QString stateText(const CurrentRecord &record);

// The export's heading row, then one row per record, in the order given.
exchange::Rows exportRows(const std::vector<CurrentRecord> &records);

// The end of every export of the history: an empty row, then the history's
// record count and last link at the time (history/chain.h), so that a
// printed or saved copy is checked against the database later.
void appendSeal(exchange::Rows &rows, const ChainSeal &seal);

} // namespace history
