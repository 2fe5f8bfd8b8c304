#pragma once
// The comparison of every sample in the results table with a reference row:
// the colour differences of each sample to the reference and a verdict
// against a tolerance in ΔE00, the figures a technician checks a day's wines
// with. Rows are read as tablesamples.h says; nothing is raised.
//
// The verdict compares ΔE00 as shown, rounded to two decimals, with the
// tolerance: "Dentro" when it is not above it, "Fuera" when it is, so that
// the shown figure and its verdict never disagree (1.004 shows 1.00 and is
// "Dentro" a tolerance of 1.0). A row that cannot be read, or any row when
// the reference cannot be read or the tolerance is not valid, has no verdict.

#include "compare/colourdifference.h"
#include "compare/replicates.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {
class CellTable;
}

namespace compare {

inline constexpr double kDefaultTolerance = 1.0;

// The tolerance as typed: a number with a decimal point or comma, 0 or more.
// Nothing (and the reason in *reason) for anything else.
std::optional<double> parseTolerance(const QString &text, QString *reason);

enum class Verdict { None, Inside, Outside };
// "Dentro", "Fuera", or "" for no verdict.
QString verdictText(Verdict verdict);
// No verdict for a ΔE00 that is not a finite number (it shows "—").
Verdict verdictFor(double deltaE00, double tolerance);

// A difference as the window shows it: two decimals, a point, and no "-0.00".
QString formatDifference(double value);

struct ComparedRow
{
    int row = 0;
    QString label;
    std::optional<Lab> lab; // empty when the row cannot be read
    QString reason; // why, when it cannot
    std::optional<Differences> differences; // to the reference, when both can be read
    Verdict verdict = Verdict::None;
};

struct Comparison
{
    int referenceRow = 0; // 0: no reference (an empty table)
    std::optional<Lab> reference;
    QString referenceReason;
    std::vector<ComparedRow> rows; // every sample row in table order, the reference's too
};

// Rows 1 to filaActual − 1 against referenceRow (one of them), with a
// tolerance or none (no verdicts).
Comparison compareTable(const platform::CellTable &cells, std::int32_t filaActual, int referenceRow,
                        std::optional<double> tolerance);

// The replicate statistics of some sample rows (the rows selected in the
// main table); rows that cannot be read are left out and listed, each with
// its reason ("Fila 4: L* (columna 5) está vacía").
struct RowsStatistics
{
    ReplicateStatistics statistics;
    QStringList leftOut;
};
RowsStatistics statisticsOfRows(const platform::CellTable &cells, std::span<const int> rows);

// A statistic as the window shows it, "—" when undefined (NaN) or too large
// for a double (±inf).
QString formatStatistic(double value, int decimals);

} // namespace compare
