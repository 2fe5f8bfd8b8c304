#include "history/export.h"

#include "history/recordfields.h"

#include <QLocale>

#include <cmath>

namespace history {

QString localTimeText(const Record &record)
{
    return record.instant.toOffsetFromUtc(record.utcOffsetSeconds)
        .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString offsetText(int utcOffsetSeconds)
{
    const int minutes = std::abs(utcOffsetSeconds) / 60;
    // "UTC" first: a cell beginning with "+" or "-" would be taken for a
    // formula by a spreadsheet (and the CSV export guards it with a quote).
    return QStringLiteral("UTC%1%2:%3")
        .arg(utcOffsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString numberText(double value)
{
    if (std::isnan(value))
        return {};
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString stateText(const CurrentRecord &record)
{
    if (record.voided)
        return QStringLiteral("Anulada");
    if (!record.sent)
        return QStringLiteral("Pendiente de envío");
    return {};
}

exchange::Rows exportRows(const std::vector<CurrentRecord> &records)
{
    exchange::Rows rows;
    // The heading comes from the field list itself, so a record with no
    // rows to export still gets its columns.
    QStringList heading;
    for (const RecordField &field : recordFields(CurrentRecord()))
        heading.append(field.heading);
    rows.append(heading);
    for (const CurrentRecord &current : records) {
        QStringList row;
        for (const RecordField &field : recordFields(current))
            row.append(field.text);
        rows.append(row);
    }
    return rows;
}

void appendSeal(exchange::Rows &rows, const ChainSeal &seal)
{
    rows.append(QStringList {QString()});
    rows.append(QStringList {sealText(seal)});
}

} // namespace history
