#pragma once
// The PDF report of history records: a readable table (the columns a person
// checks on paper, from the record's field list), the search that found
// them, and at the end the history's seal (history/chain.h), so that a
// printed page is checked against the database later. Numbers are shown with
// two decimals and a decimal comma; the CSV and .xlsx exports keep every
// digit.

#include "history/chain.h"
#include "history/record.h"
#include "history/store.h"
#include "print/tablereport.h"

#include <QString>

#include <vector>

namespace history {

// "Búsqueda: etiqueta «Crianza», desde 01/12/2026 00:00, método 4 longitudes
// de onda" or "Búsqueda: todos los registros"; voided records named when
// included.
QString filterText(const Filter &filter);

// title: the report's first line; scope: the line under it (the search, or
// the rows the person chose); printedAt: the date and time of printing.
print::TableReportInput recordsReport(const std::vector<CurrentRecord> &records, const QString &scope,
                                      const QString &printedAt, const ChainSeal &seal);

} // namespace history
