#pragma once
// A change to a record after it was written: a correction, a void, or the
// link from a blend trial to its measured blend. Each is an audit row, kept
// for good; the record itself is never altered (Store::change writes one,
// history/audit.cpp).

#include <QDateTime>
#include <QString>

namespace history {

// What can be corrected, the void, and a blend trial's measured blend. Each
// has one row in the table of fields in history/audit.cpp.
enum class Field { Label, Analyst, WineNote, Voided, MeasuredBlend };
// "Etiqueta", "Analista", "Nota del tipo de vino", "Anulada", "Mezcla medida"
QString fieldName(Field field);

struct AuditEntry
{
    QString uuid; // its own identity, for the shared server
    QString recordUuid;
    QDateTime instant; // UTC
    int utcOffsetSeconds = 0;
    QString who;
    QString workstation;
    Field field = Field::Label;
    QString oldValue;
    QString newValue;
    QString reason;
};

} // namespace history
