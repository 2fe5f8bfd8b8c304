#pragma once
// The samples of the results table as its cells show them: the table is the
// only store, so a row read from a result file compares like a calculated
// one. Column 1 is the label and columns 2 to 9 are X, Y, Z, L*, C*, h*,
// a*, b*.
//
// A cell reads as a number with either decimal separator: "51.5" (as a
// calculation writes it) and "51,5" (after a click on the row turned its
// first point into a comma) are both 51.5; blanks around it are allowed.
// Nothing is raised: a cell that is not a number leaves its row unread, with
// the reason in Spanish for the window to show, e.g.
//   "L* (columna 5): «abc» no es un número"
//   "a* (columna 8) está vacía"

#include "compare/colourdifference.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace platform {
class CellTable;
}

namespace compare {

// One cell's number, or nothing with the reason in *reason.
std::optional<double> readCellNumber(const platform::CellTable &cells, int column, int row, QString *reason);

struct RowLab
{
    std::optional<Lab> lab; // empty when a cell could not be read
    QString reason;
};
// L* (column 5), a* (column 8) and b* (column 9) of a row; the first cell
// that cannot be read, in that order, gives the reason.
RowLab readRowLab(const platform::CellTable &cells, int row);

struct RowValues
{
    std::optional<std::array<double, 8>> values; // X, Y, Z, L*, C*, h*, a*, b*
    QString reason;
};
// The eight values of columns 2 to 9; the first unreadable one gives the reason.
RowValues readRowValues(const platform::CellTable &cells, int row);

} // namespace compare
