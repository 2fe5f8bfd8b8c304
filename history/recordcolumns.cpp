/*
 * Maps a record to and from its database row through one table, kColumns, which drives both
 * reading and writing. For reading, selectedColumns lists the columns a Reach asks for,
 * RecordReader finds their places in the result, and read() hands each value to its column's put
 * function. For writing, recordInsertStatement and recordInsertValues walk the same table and use
 * the columns that have a take function. Because both sides follow the table's order, a new column
 * needs one new row there and its place in the database.
 */
#include "history/recordcolumns.h"

#include "platform/numbers.h"

#include <QSqlRecord>
#include <QStringList>

#include <cmath>

namespace history {

// Named, not anonymous: the library is built as one unity source.
namespace recordcolumns {

using Put = void (*)(CurrentRecord &, const QVariant &, const Dialect &);
using Take = QVariant (*)(const Record &, const Dialect &);

// One row of the table: how a column is named, selected, read and written.
struct Column
{
    // Serves as the column's name in an INSERT and as its alias in a SELECT, so it must be unique
    // in the table.
    const char *name;
    const char *expression; // nullptr: the records table's own column of that name
    // The smallest Reach at which a query includes the column.
    Reach reach;
    // Stores the value read into the record; every row has one.
    Put put;
    Take take; // nullptr: not written (the row number, the current state)
};

double readNumber(const QVariant &value)
{
    return value.isNull() ? kNoValue : value.toDouble();
}

QVariant storedNumber(double value)
{
    // NaN is stored as a NULL that still has the type double, the counterpart of readNumber.
    // Infinities go through as numbers.
    return std::isnan(value) ? QVariant(QMetaType(QMetaType::Double)) : QVariant(value);
}

QString shortest(double value)
{
    return QString::fromStdString(platform::shortestText(value));
}

// The field is a template argument, so each one gets a plain function that fits the Put pointer in
// the table. The helpers below work the same way, by member or by array index.
template<QString Record::*field>
void putText(CurrentRecord &current, const QVariant &value, const Dialect &dialect)
{
    current.record.*field = dialect.readText(value);
}
template<QString Record::*field> QVariant takeText(const Record &record, const Dialect &dialect)
{
    return dialect.storedText(record.*field);
}
template<double Record::*field> void putNumber(CurrentRecord &current, const QVariant &value, const Dialect &)
{
    current.record.*field = readNumber(value);
}
template<double Record::*field> QVariant takeNumber(const Record &record, const Dialect &)
{
    return storedNumber(record.*field);
}
template<std::size_t i>
void putObservationText(CurrentRecord &current, const QVariant &value, const Dialect &dialect)
{
    current.record.absorbanceTexts[i] = dialect.readText(value);
}
template<std::size_t i> QVariant takeObservationText(const Record &record, const Dialect &dialect)
{
    return dialect.storedText(record.absorbanceTexts[i]);
}
template<std::size_t i> void putObservation(CurrentRecord &current, const QVariant &value, const Dialect &)
{
    current.record.absorbances[i] = readNumber(value);
}
template<std::size_t i> QVariant takeObservation(const Record &record, const Dialect &)
{
    return storedNumber(record.absorbances[i]);
}
// Writes to the CurrentRecord itself, not to the record inside it: the label as measured and the
// label as corrected stay apart.
template<QString CurrentRecord::*field>
void putCurrentText(CurrentRecord &current, const QVariant &value, const Dialect &dialect)
{
    current.*field = dialect.readText(value);
}

void putRowId(CurrentRecord &current, const QVariant &value, const Dialect &)
{
    current.rowId = value.toLongLong();
}
void putInstant(CurrentRecord &current, const QVariant &value, const Dialect &)
{
    // Stored as milliseconds since 1970; read back explicitly as UTC so that the workstation's
    // zone does not enter. The zone of the measurement is kept by utc_offset.
    current.record.instant = QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}
QVariant takeInstant(const Record &record, const Dialect &)
{
    return record.instant.toMSecsSinceEpoch();
}
void putOffset(CurrentRecord &current, const QVariant &value, const Dialect &)
{
    current.record.utcOffsetSeconds = value.toInt();
}
QVariant takeOffset(const Record &record, const Dialect &)
{
    return record.utcOffsetSeconds;
}

// The spectrum as text, one "wavelength value" pair a line, each number in
// its shortest form that reads back exactly.
void putSpectrum(CurrentRecord &current, const QVariant &value, const Dialect &dialect)
{
    Record &record = current.record;
    const QString text = dialect.readText(value);
    // Values are appended, so the record must come in with empty lists, as read() provides. "450
    // 0.812" adds 450 to the wavelengths and 0.812 to the values.
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        // A line without a blank is skipped whole, which keeps the two lists the same length.
        if (blank < 0)
            continue;
        const QStringView number = line.mid(blank + 1);
        record.wavelengths.push_back(line.left(blank).toDouble());
        // Infinite absorbances are written as words and matched here before the ordinary
        // conversion.
        record.spectrumValues.push_back(number == QLatin1String("inf")        ? INFINITY
                                            : number == QLatin1String("-inf") ? -INFINITY
                                                                              : number.toDouble());
    }
}
QVariant takeSpectrum(const Record &record, const Dialect &dialect)
{
    QString text;
    // Only complete pairs are written; with either list empty the text is empty, and reads back as
    // no spectrum.
    const std::size_t n = std::min(record.wavelengths.size(), record.spectrumValues.size());
    for (std::size_t i = 0; i < n; ++i)
        text += shortest(record.wavelengths[i]) + QLatin1Char(' ') + shortest(record.spectrumValues[i])
            + QLatin1Char('\n');
    return dialect.storedText(text);
}

// The eight cells as the table showed them, tab-separated.
void putCells(CurrentRecord &current, const QVariant &value, const Dialect &dialect)
{
    const QStringList cells = dialect.readText(value).split(QLatin1Char('\t'));
    // Missing cells stay empty and any beyond the eighth are ignored, so a text of another length
    // cannot write outside the array.
    for (int i = 0; i < 8 && i < cells.size(); ++i)
        current.record.cells[std::size_t(i)] = cells[i];
}
QVariant takeCells(const Record &record, const Dialect &dialect)
{
    // Empty cells are joined too, giving seven tabs each time, so every cell keeps its position
    // when split again.
    return dialect.storedText(QStringList(record.cells.begin(), record.cells.end()).join(QLatin1Char('\t')));
}

void putVoided(CurrentRecord &current, const QVariant &value, const Dialect &)
{
    // The select gives 0 for a record without a row of current state, so such a record reads as
    // not voided.
    current.voided = value.toInt() != 0;
}
void putUnsent(CurrentRecord &current, const QVariant &value, const Dialect &)
{
    // Inverted: the column says the record is still in the outbox, the field says it has left it.
    current.sent = !value.toBool();
}

// clang-format off
const Column kColumns[] = {
    {"id", nullptr, Reach::Listing, putRowId, nullptr},
    {"uuid", nullptr, Reach::Listing, putText<&Record::uuid>, takeText<&Record::uuid>},
    {"measured_ms", nullptr, Reach::Listing, putInstant, takeInstant},
    {"utc_offset", nullptr, Reach::Listing, putOffset, takeOffset},
    {"analyst", nullptr, Reach::Full, putText<&Record::analyst>, takeText<&Record::analyst>},
    {"workstation", nullptr, Reach::Full, putText<&Record::workstation>, takeText<&Record::workstation>},
    {"instrument", nullptr, Reach::Listing, putText<&Record::instrument>, takeText<&Record::instrument>},
    {"program_version", nullptr, Reach::Full, putText<&Record::programVersion>, takeText<&Record::programVersion>},
    {"method", nullptr, Reach::Listing, putText<&Record::method>, takeText<&Record::method>},
    {"wine_type", nullptr, Reach::Listing, putText<&Record::wineType>, takeText<&Record::wineType>},
    {"path_text", nullptr, Reach::Listing, putText<&Record::pathText>, takeText<&Record::pathText>},
    {"path_mm", nullptr, Reach::Listing, putNumber<&Record::pathMm>, takeNumber<&Record::pathMm>},
    {"reference_path_mm", nullptr, Reach::Listing, putNumber<&Record::referencePathMm>, takeNumber<&Record::referencePathMm>},
    {"obs1_text", nullptr, Reach::Listing, putObservationText<0>, takeObservationText<0>},
    {"obs2_text", nullptr, Reach::Listing, putObservationText<1>, takeObservationText<1>},
    {"obs3_text", nullptr, Reach::Listing, putObservationText<2>, takeObservationText<2>},
    {"obs4_text", nullptr, Reach::Listing, putObservationText<3>, takeObservationText<3>},
    {"obs1", nullptr, Reach::Listing, putObservation<0>, takeObservation<0>},
    {"obs2", nullptr, Reach::Listing, putObservation<1>, takeObservation<1>},
    {"obs3", nullptr, Reach::Listing, putObservation<2>, takeObservation<2>},
    {"obs4", nullptr, Reach::Listing, putObservation<3>, takeObservation<3>},
    {"label_typed", nullptr, Reach::Full, putText<&Record::labelTyped>, takeText<&Record::labelTyped>},
    {"label", nullptr, Reach::Full, putText<&Record::label>, takeText<&Record::label>},
    {"spectrum_file", nullptr, Reach::Full, putText<&Record::spectrumFile>, takeText<&Record::spectrumFile>},
    {"spectrum_sha256", nullptr, Reach::Listing, putText<&Record::spectrumSha256>, takeText<&Record::spectrumSha256>},
    {"spectrum", nullptr, Reach::Spectrum, putSpectrum, takeSpectrum},
    {"x", nullptr, Reach::Listing, putNumber<&Record::X>, takeNumber<&Record::X>},
    {"y", nullptr, Reach::Listing, putNumber<&Record::Y>, takeNumber<&Record::Y>},
    {"z", nullptr, Reach::Listing, putNumber<&Record::Z>, takeNumber<&Record::Z>},
    {"l", nullptr, Reach::Listing, putNumber<&Record::L>, takeNumber<&Record::L>},
    {"c", nullptr, Reach::Listing, putNumber<&Record::C>, takeNumber<&Record::C>},
    {"h", nullptr, Reach::Listing, putNumber<&Record::h>, takeNumber<&Record::h>},
    {"a", nullptr, Reach::Listing, putNumber<&Record::a>, takeNumber<&Record::a>},
    {"b", nullptr, Reach::Listing, putNumber<&Record::b>, takeNumber<&Record::b>},
    {"cells", nullptr, Reach::Full, putCells, takeCells},
    {"spectrum_reader", nullptr, Reach::Full, putText<&Record::spectrumReader>, takeText<&Record::spectrumReader>},
    // The record as it stands now, from its audit trail and the queue.
    {"current_label", "COALESCE(s.label, r.label)", Reach::Listing, putCurrentText<&CurrentRecord::label>, nullptr},
    {"current_analyst", "COALESCE(s.analyst, r.analyst)", Reach::Listing, putCurrentText<&CurrentRecord::analyst>, nullptr},
    {"login", "COALESCE(r.recorded_by, '')", Reach::Listing, putCurrentText<&CurrentRecord::login>, nullptr},
    {"wine_note", "COALESCE(s.wine_note, '')", Reach::Full, putCurrentText<&CurrentRecord::wineNote>, nullptr},
    {"voided", "COALESCE(s.voided, 0)", Reach::Listing, putVoided, nullptr},
    {"void_reason", "COALESCE(s.void_reason, '')", Reach::Full, putCurrentText<&CurrentRecord::voidReason>, nullptr},
    {"unsent", "EXISTS (SELECT 1 FROM outbox o WHERE o.kind = 'r' AND o.uuid = r.uuid)", Reach::Full, putUnsent, nullptr},
    {"measured_blend", "COALESCE(s.measured_blend, '')", Reach::Full, putCurrentText<&CurrentRecord::measuredBlend>, nullptr},
};
// clang-format on

bool reaches(const Column &column, Reach reach)
{
    return int(column.reach) <= int(reach);
}

} // namespace recordcolumns

// Gives the list for a SELECT whose FROM must name the records table r and the current state s. A
// plain column comes out as "r.uuid AS uuid", a computed one as "COALESCE(s.label, r.label) AS
// current_label". At Listing the record's own label and analyst are not among them; the current
// ones are.
QString selectedColumns(Reach reach)
{
    QStringList selected;
    for (const recordcolumns::Column &column : recordcolumns::kColumns) {
        if (!recordcolumns::reaches(column, reach))
            continue;
        const QString name = QLatin1String(column.name);
        selected << (column.expression ? QLatin1String(column.expression) : QStringLiteral("r.") + name)
                + QStringLiteral(" AS ") + name;
    }
    return selected.join(QStringLiteral(", "));
}

// Looks the positions up by name once, so that reading many rows repeats no search. The query must
// have been made with selectedColumns at the same reach: a column it lacks would get position -1
// and no value.
RecordReader::RecordReader(const QSqlQuery &query, Reach reach, const Dialect &dialect) : m_dialect(dialect)
{
    const QSqlRecord row = query.record();
    for (const recordcolumns::Column &column : recordcolumns::kColumns)
        if (recordcolumns::reaches(column, reach))
            m_places.push_back({row.indexOf(QLatin1String(column.name)), column.put});
}

// Reads the row the query stands on, so next() must have succeeded first. Each call starts from a
// new CurrentRecord, and fields outside the reach keep their defaults.
CurrentRecord RecordReader::read(const QSqlQuery &query) const
{
    CurrentRecord current;
    for (const Place &place : m_places)
        place.put(current, query.value(place.index), m_dialect);
    return current;
}

// The extra columns come last, after the table's own, and the caller must bind their values in
// that same order.
QString recordInsertStatement(const QStringList &extraColumns)
{
    QStringList names, marks;
    for (const recordcolumns::Column &column : recordcolumns::kColumns)
        if (column.take) {
            names << QLatin1String(column.name);
            marks << QStringLiteral("?");
        }
    for (const QString &name : extraColumns) {
        names << name;
        marks << QStringLiteral("?");
    }
    // A record whose UUID is already stored is passed over without an error and the stored row
    // stays as it was, so the same insert can be repeated.
    return QStringLiteral("INSERT INTO records (%1) VALUES (%2) ON CONFLICT (uuid) DO NOTHING")
        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// Same table and same test as recordInsertStatement, so the nth value belongs to the nth mark.
// Values for extra columns are not included: the caller adds them after these.
QVariantList recordInsertValues(const Record &record, const Dialect &dialect)
{
    QVariantList values;
    for (const recordcolumns::Column &column : recordcolumns::kColumns)
        if (column.take)
            values << column.take(record, dialect);
    return values;
}

} // namespace history
