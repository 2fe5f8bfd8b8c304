#pragma once
// A record's columns, named once: how each is written into the records
// table, how it is selected and how its value is read back into a
// CurrentRecord. The store builds its INSERT and every SELECT of records from
// this one list, and reads a row's values by the columns' names, never by
// their places.
//
// Three reaches, each including the one before:
//   Listing   what zintra-calc --history prints: the instant, current
//             analyst and label, instrument, method, wine type, path, the
//             observations as typed and as read, results, SHA-256, void and
//             UUID (other texts stay empty)
//   Full      every field but the spectrum's values (the searches, exports)
//   Spectrum  everything, the spectrum's wavelengths and values too (get())

#include "history/dialect.h"
#include "history/record.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <vector>

namespace history {

enum class Reach { Listing, Full, Spectrum };

// "r.uuid AS uuid, …, COALESCE(s.label, r.label) AS current_label, …" for a
// query over "records r LEFT JOIN record_state s ON s.record_id = r.id".
QString selectedColumns(Reach reach);

// Reads the rows of a query whose SELECT list is selectedColumns(reach).
class RecordReader
{
public:
    RecordReader(const QSqlQuery &query, Reach reach, const Dialect &dialect);
    CurrentRecord read(const QSqlQuery &query) const;

private:
    struct Place
    {
        int index; // in the query's row
        void (*put)(CurrentRecord &, const QVariant &, const Dialect &);
    };
    std::vector<Place> m_places;
    Dialect m_dialect;
};

// The INSERT of a record's columns into records (doing nothing for a UUID
// that is there already) and the values to bind to it, in its order;
// extraColumns' values are bound after them.
QString recordInsertStatement(const QStringList &extraColumns = {});
QVariantList recordInsertValues(const Record &record, const Dialect &dialect);

} // namespace history
