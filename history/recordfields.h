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

// A correction as the Corregir dialog returns it: the label, analyst and
// wine note the person left, compared with the record's. The fields that
// differ, in that order, with their new text; none when nothing changed.
struct FieldChange
{
    Field field = Field::Label;
    QString value;
};
std::vector<FieldChange> correctionChanges(const CurrentRecord &current, const QString &label,
                                           const QString &analyst, const QString &wineNote);

// What a finished change says in the window's status line, naming the record
// by its label and the time it was measured: "Corregido «Crianza 2024» (01/05/2026
// 12:00:00): etiqueta y nota del tipo de vino", "Sin cambios en «Crianza»
// (…)", "Anulado «Lote B» (…)", "Restaurado «Lote B» (…)".
QString correctedText(const CurrentRecord &corrected, const std::vector<FieldChange> &changes);
QString voidedText(const CurrentRecord &record, bool voided);

} // namespace history
