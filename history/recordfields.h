#pragma once
// A record's fields in one list: the history window's details tab shows them
// and the history's exports write them as their columns (history/export.h),
// so that a field added here is in both. Each field has the export's column
// heading, the name the details tab gives it (the readings named after the
// method: "A450 escrita" for the four wavelengths, "A420 escrita" for the
// OIV figures) and its text, the same in both: numbers unrounded
// (history::numberText), the instant in the offset it was measured in.
//
// Order: when, the labels, who and where, the method and the observations as
// typed, the spectrum's file, the results, the state and the UUID.

#include "history/record.h"
#include "history/store.h"

#include <QString>

#include <vector>

namespace history {

struct RecordField
{
    QString heading; // the CSV export's column
    QString name; // the details tab's row
    QString text; // numbers with a decimal point, as the export writes them
    bool number = false; // shown with a decimal comma in the window
};

std::vector<RecordField> recordFields(const CurrentRecord &current);

// A value of the audit trail as a person reads it: "no" and "sí" for
// Anulada's "0" and "1"; any other value as stored.
QString trailValueText(Field field, const QString &value);

} // namespace history
