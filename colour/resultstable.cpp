/*
 * Fills in the fixed texts of the results table and does the row arithmetic for adding samples to
 * it. The functions keep no position of their own: the caller passes in the next row or order
 * number and stores what comes back.
 */
#include "colour/resultstable.h"

#include <algorithm>

#include "platform/checked.h"

namespace colour {

void writeHeadings(platform::CellTable &cells)
{
    static const QString headings[platform::CellTable::kColumns] = {
        QStringLiteral("nº"),     QStringLiteral("   Muestra"), QStringLiteral("     X"),
        QStringLiteral("     Y"), QStringLiteral("     Z"),     QStringLiteral("    L*"),
        QStringLiteral("    C*"), QStringLiteral("    h*"),     QStringLiteral("    a*"),
        QStringLiteral("    b*"),
    };
    for (int column = 0; column < platform::CellTable::kColumns; ++column)
        cells.setCell(column, 0, headings[column]);
    for (int row = 1; row <= kMaxSamples; ++row)
        cells.setCell(0, row, QString::number(row));
}

int lastSampleRow(const platform::CellTable &cells, std::int32_t filaActual)
{
    if (filaActual == kMaxSamples) {
        // Starts at column 1 because writeHeadings puts a number in column 0 of every sample row,
        // filled or not.
        for (int column = 1; column < platform::CellTable::kColumns; ++column)
            if (!cells.cell(column, kMaxSamples).isEmpty())
                return kMaxSamples;
    }
    return std::clamp<std::int32_t>(filaActual - 1, 0, kMaxSamples);
}

bool fillsTable(std::int32_t row)
{
    return row >= kMaxSamples;
}

RowsToAdd rowsToAdd(std::int32_t filaActual, qsizetype offered)
{
    // Row 50 itself counts as room, hence the + 1: from row 45 there are 6 places, so 10 offered
    // give 6 taken and 4 left.
    const qsizetype room = kMaxSamples + 1 - std::clamp<std::int32_t>(filaActual, 1, kMaxSamples);
    const qsizetype taken = std::clamp<qsizetype>(offered, 0, room);
    return {taken, std::max<qsizetype>(offered, 0) - taken};
}

std::int32_t nextNumOrden(std::int32_t numOrden)
{
    // The addition is checked before the cap is applied, so the largest 32-bit value raises an
    // error instead of wrapping; 49 and 50 both give 50.
    const std::int32_t next = platform::checkedAdd(numOrden, 1);
    return next > kMaxSamples ? kMaxSamples : next;
}

} // namespace colour
