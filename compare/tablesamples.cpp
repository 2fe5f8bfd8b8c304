/*
 * Reads numbers out of the results table's cells and explains in Spanish why one cannot be read.
 * readRowLab and readRowValues both go through readCellNumber cell by cell and stop at the first
 * failure. Their result holds either a complete set of numbers or none, with the reason beside it.
 */
#include "compare/tablesamples.h"

#include "platform/celltable.h"
#include "platform/numbers.h"

#include <algorithm>

namespace compare {

namespace {

// Indexed by the table's own column number; the first two entries are blank because the row
// readers start at column 2.
constexpr const char *kColumnNames[10] = {"", "", "X", "Y", "Z", "L*", "C*", "h*", "a*", "b*"};

QString columnName(int column)
{
    const char *name = column >= 0 && column < 10 ? kColumnNames[column] : "";
    return QStringLiteral("%1 (columna %2)").arg(QString::fromUtf8(name)).arg(column);
}

} // namespace

std::optional<double> readCellNumber(const platform::CellTable &cells, int column, int row, QString *reason)
{
    const QString &text = cells.cell(column, row);
    // Blank cells are caught before parsing so that they are reported as empty and not as a bad
    // number.
    if (text.trimmed().isEmpty()) {
        if (reason)
            *reason = columnName(column) + QStringLiteral(" está vacía");
        return std::nullopt;
    }
    const platform::DecimalReading reading = platform::readDecimal(text.toStdString());
    if (reason && reading.kind == platform::DecimalReading::Kind::OutOfRange)
        *reason = columnName(column) + QStringLiteral(": «%1» está fuera de rango").arg(text);
    else if (reason && reading.kind == platform::DecimalReading::Kind::NotANumber)
        *reason = columnName(column) + QStringLiteral(": «%1» no es un número").arg(text);
    // On success *reason is left untouched, which lets a row reader pass the same string for each
    // of its cells.
    return reading.value;
}

RowLab readRowLab(const platform::CellTable &cells, int row)
{
    RowLab result;
    const auto L = readCellNumber(cells, 5, row, &result.reason);
    if (!L)
        return result;
    const auto a = readCellNumber(cells, 8, row, &result.reason);
    if (!a)
        return result;
    const auto b = readCellNumber(cells, 9, row, &result.reason);
    if (!b)
        return result;
    result.lab = Lab {*L, *a, *b};
    return result;
}

RowValues readRowValues(const platform::CellTable &cells, int row)
{
    RowValues result;
    std::array<double, 8> values {};
    for (int column = 2; column <= 9; ++column) {
        const auto value = readCellNumber(cells, column, row, &result.reason);
        if (!value)
            return result;
        // Column 5 lands at index 3, the place where replicateStatistics expects L*.
        values[static_cast<std::size_t>(column - 2)] = *value;
    }
    result.values = values;
    return result;
}

} // namespace compare
