#include "compare/comparison.h"

#include "compare/tablesamples.h"
#include "platform/celltable.h"
#include "platform/error.h"
#include "platform/numbers.h"

#include <cmath>

namespace compare {

std::optional<double> parseTolerance(const QString &text, QString *reason)
{
    const auto refuse = [&] {
        if (reason)
            *reason = QStringLiteral("La tolerancia «%1» no es un número mayor o igual que 0").arg(text);
        return std::nullopt;
    };
    try {
        const double value
            = static_cast<double>(platform::textToReal(platform::firstPointToComma(text.toStdString())));
        if (!std::isfinite(value) || value < 0)
            return refuse();
        return value;
    } catch (const platform::Error &) {
        return refuse();
    }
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
    const double shown = std::round(deltaE00 * 100.0) / 100.0;
    return shown <= tolerance + 1e-9 ? Verdict::Inside : Verdict::Outside;
}

QString formatDifference(double value)
{
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text.remove(0, 1);
    return text;
}

Comparison compareTable(const platform::CellTable &cells, std::int32_t filaActual, int referenceRow,
                        std::optional<double> tolerance)
{
    Comparison result;
    const int last = lastSampleRow(filaActual);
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

} // namespace compare
