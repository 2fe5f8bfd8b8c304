/*
 * Turns the table's cells into colour differences, verdicts and replicate statistics. compareTable
 * reads the reference first, then each sample row, and passes both colours to differences() and
 * the resulting ΔE00 to verdictFor. statisticsOfRows takes its own path and hands the rows it
 * could read to replicateStatistics. A cell that cannot be read travels as an empty optional with
 * its reason, so one bad row does not stop the others.
 */
#include "compare/comparison.h"

#include "colour/resultstable.h"
#include "compare/tablesamples.h"
#include "platform/celltable.h"
#include "platform/numbers.h"

#include <cmath>
#include <vector>

namespace compare {

std::optional<double> parseTolerance(const QString &text, QString *reason)
{
    const auto refuse = [&] {
        if (reason)
            *reason = QStringLiteral("La tolerancia «%1» no es un número mayor o igual que 0").arg(text);
        return std::nullopt;
    };
    const std::optional<double> value = platform::readDecimal(text.toStdString()).value;
    if (!value || *value < 0)
        return refuse();
    return value;
}

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Inside:
        return QStringLiteral("Dentro");
    case Verdict::Outside:
        return QStringLiteral("Fuera");
    case Verdict::None:
        break;
    }
    return {};
}

Verdict verdictFor(double deltaE00, double tolerance)
{
    // 1.006 · 100 rounds to 101 and gives 1.01, which is outside a tolerance of 1.0 although the
    // excess is under a hundredth.
    const double shown = std::round(deltaE00 * 100.0) / 100.0;
    if (!std::isfinite(shown))
        return Verdict::None; // ΔE00 shows "—": no figure, no verdict
    // The 1e-9 absorbs binary rounding, so a figure equal to the tolerance counts as inside; it is
    // far below the 0.01 step of the rounded ΔE00.
    return shown <= tolerance + 1e-9 ? Verdict::Inside : Verdict::Outside;
}

QString formatDifference(double value)
{
    return formatStatistic(value, 2);
}

Comparison compareTable(const platform::CellTable &cells, std::int32_t filaActual, int referenceRow,
                        std::optional<double> tolerance)
{
    Comparison result;
    const int last = colour::lastSampleRow(cells, filaActual);
    // A row outside 1..last leaves referenceRow at 0, while a row in range that cannot be read
    // keeps its number and a reason; ComparisonModel::rowReason relies on the difference.
    if (referenceRow >= 1 && referenceRow <= last) {
        result.referenceRow = referenceRow;
        RowLab reference = readRowLab(cells, referenceRow);
        result.reference = reference.lab;
        result.referenceReason = reference.reason;
    }
    result.rows.reserve(static_cast<std::size_t>(last));
    for (int row = 1; row <= last; ++row) {
        ComparedRow compared;
        compared.row = row;
        compared.label = cells.cell(1, row);
        RowLab sample = readRowLab(cells, row);
        compared.lab = sample.lab;
        compared.reason = sample.reason;
        if (compared.lab && result.reference) {
            compared.differences = differences(*result.reference, *compared.lab);
            if (tolerance)
                compared.verdict = verdictFor(compared.differences->dE00, *tolerance);
        }
        result.rows.push_back(std::move(compared));
    }
    return result;
}

RowsStatistics statisticsOfRows(const platform::CellTable &cells, std::span<const int> rows)
{
    RowsStatistics result;
    std::vector<std::array<double, 8>> values;
    values.reserve(rows.size());
    for (const int row : rows) {
        const RowValues read = readRowValues(cells, row);
        if (read.values)
            values.push_back(*read.values);
        else
            result.leftOut << QStringLiteral("Fila %1: %2").arg(row).arg(read.reason);
    }
    result.statistics = replicateStatistics(values);
    return result;
}

QString formatStatistic(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    QString text = QString::number(value, 'f', decimals);
    // −0.004 prints as "-0.00" with two decimals: five characters, three of them zeros, which is
    // size − 2, so the sign goes. "-0.10" has only two zeros and keeps it.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 2)
        text.remove(0, 1);
    return text;
}

} // namespace compare
