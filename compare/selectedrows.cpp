/*
 * Chooses the rows the statistics cover and words the label that names them. The list from
 * statisticsRows is sorted because rowRanges finds runs by comparing each row with the next, and
 * statisticsLabel builds on those runs.
 */
#include "compare/selectedrows.h"

#include <QStringList>

#include <algorithm>

namespace compare {

QList<int> statisticsRows(const QList<int> &chosen, int lastSampleRow)
{
    QList<int> rows;
    // The size is tested before filtering: rows 0 and 3 chosen with 3 samples give row 3 alone,
    // not every row.
    if (chosen.size() > 1) {
        for (int row : chosen)
            if (row >= 1 && row <= lastSampleRow)
                rows.append(row);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    for (int row = 1; row <= lastSampleRow; ++row)
        rows.append(row);
    return rows;
}

QString rowRanges(const QList<int> &rows)
{
    QStringList parts;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        // A run needs three rows to become a range: 1, 2, 3, 5, 6 gives "1 a 3", "5" and "6",
        // joined as "1 a 3, 5 y 6".
        if (j - i >= 2)
            parts << QStringLiteral("%1 a %2").arg(rows[i]).arg(rows[j]);
        else
            for (qsizetype k = i; k <= j; ++k)
                parts << QString::number(rows[k]);
        i = j + 1;
    }
    // An empty list must leave here, since last() below needs an element; a single part needs no "
    // y ".
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") + parts.last();
}

QString statisticsLabel(const QList<int> &rows)
{
    if (rows.isEmpty())
        return QStringLiteral("&Estadística de las filas:");
    if (rows.size() == 1)
        return QStringLiteral("&Estadística de la fila %1:").arg(rows.first());
    return QStringLiteral("&Estadística de las filas %1:").arg(rowRanges(rows));
}

} // namespace compare
