#pragma once
// The texts of the results table: columns 0 to 9 and rows 0 to 50. A cell
// keeps its text whether or not its row is among the rows the grid shows
// (the row numbers of all 50 rows are written at set-up, and row 13 is
// written while only rows 0 to 12 are shown).

#include <QString>

#include <array>

namespace platform {

class CellTable
{
public:
    static constexpr int kColumns = 10; // 0: row number, 1: label, 2..9: X .. b*
    static constexpr int kRows = 51; // 0: headings, 1..50: samples

    const QString &cell(int column, int row) const { return m_cells.at(index(column, row)); }
    void setCell(int column, int row, const QString &text) { m_cells.at(index(column, row)) = text; }

private:
    static std::size_t index(int column, int row)
    {
        return static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
    }
    std::array<QString, kColumns * kRows> m_cells;
};

// A cell's text as the grid and the report show it, on one line: a line
// feed (typed, pasted or read from a file) or any other control character
// but the tab stands as a blank instead of breaking the text onto the row
// below or vanishing. The cell itself keeps its text.
inline QString cellTextOnOneLine(QString text)
{
    for (QChar &c : text)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

} // namespace platform
