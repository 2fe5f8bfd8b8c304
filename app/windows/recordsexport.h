#pragma once
// The history's records written to the file the export dialog chose: CSV
// (either style) or an Excel workbook with every field, or the PDF report
// (history/recordsreport.h) on as many A4 pages as it needs. Each ends with
// the history's seal. Raises platform::Error when the file cannot be
// written; the file is replaced only once whole.

#include "app/windows/exportfile.h"
#include "history/chain.h"
#include "history/record.h"

#include <QList>
#include <QString>

#include <vector>

namespace app {

// scope: the report's line saying which records these are (the search, or
// the rows chosen). Returns, for a workbook, the rows (1 = the first record)
// whose too long texts were cut to a cell's limit.
QList<int> writeRecords(const ExportTarget &target, const std::vector<history::CurrentRecord> &records,
                        const QString &scope, const history::ChainSeal &seal);

} // namespace app
