#pragma once
// A string grid: a table of texts whose first row and first column are fixed
// (drawn as headings, never scrolled, selected or edited). It shows rowCount()
// rows of a CellTable that keeps every cell's text whether or not its row is
// shown. Cells are drawn left-aligned 2 pixels in from their left and top
// edges; every non-fixed cell can be edited in place (F2, Enter, a typed
// character or a double click start the editor; Enter or leaving the cell
// ends it, Esc drops it). Tab moves from cell to cell while the grid has the
// focus. Only a vertical scroll bar.
//
// Before the selection moves, the selectCell hook runs with the cell that is
// about to be selected; it can refuse the move by setting canSelect to false
// (a failing handler does).
//
// The selection is a range of cells between an anchor and the current cell:
// a click or a plain move sets both, a drag with the mouse, Shift+click and
// Shift with the moving keys move only the current cell, and the hook runs
// for every cell the current cell moves to. The range's other cells are
// drawn highlighted. Ctrl+C and Ctrl+V while the grid has the focus run the
// copy and paste hooks (the in-place editor keeps its own).

#include "platform/celltable.h"

#include <QAbstractScrollArea>

#include <functional>

class QLineEdit;

namespace platform {

class StringGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit StringGrid(QWidget *parent = nullptr);
    ~StringGrid() override;

    platform::CellTable &cells() { return m_cells; }
    const platform::CellTable &cells() const { return m_cells; }
    QString cell(int column, int row) const { return m_cells.cell(column, row); }
    void setCell(int column, int row, const QString &text);

    int rowCount() const { return m_rowCount; }
    void setRowCount(int rows);
    int columnCount() const { return platform::CellTable::kColumns; }

    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    void setDefaultColumnWidth(int width);
    int rowHeight() const { return m_rowHeight; }

    int currentColumn() const { return m_column; }
    int currentRow() const { return m_row; }
    // Moves the selection as a user would: the hook runs first and may refuse.
    bool selectCell(int column, int row);
    // Moves the current cell and keeps the anchor, as Shift+click does.
    bool extendSelection(int column, int row);
    // The selected range, from its top-left to its bottom-right cell (never
    // a fixed cell), and its rows from top to bottom.
    QRect selection() const;
    QList<int> selectedRows() const;

    // Scrolls so that rows first to last show (as many as fit, from first),
    // leaving the selection where it is.
    void scrollToRows(int first, int last);
    // The current cell back to row 1, column 1, with nothing else selected,
    // and the table scrolled to its top; the selectCell hook does not run.
    void resetSelection();

    // Starts the in-place editor on the selected cell, as F2 does.
    void editCurrentCell();
    QLineEdit *editor() const { return m_editor; }
    QRect cellRect(int column, int row) const; // in viewport coordinates

    std::function<void(int column, int row, bool &canSelect)> onSelectCell;
    // Runs after the in-place editor has written a changed text into a cell.
    std::function<void(int column, int row)> onCellEdited;
    // Ctrl+C and Ctrl+V on the grid itself.
    std::function<void()> onCopy;
    std::function<void()> onPaste;

signals:
    // The selected range changed (after the move, once the hook allowed it).
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A cell whose text is wider than its column shows it whole as a tooltip.
    bool viewportEvent(QEvent *event) override;

private:
    int topRow() const; // first non-fixed row shown
    int visibleRows() const;
    bool cellAt(const QPoint &point, int &column, int &row) const;
    void updateScrollBar();
    void scrollToCurrent();
    void hideEditor();
    void commitEditor();
    void cancelEditor();
    void placeEditor();
    bool moveTo(int column, int row, bool extend);
    bool isSelected(int column, int row) const;

    platform::CellTable m_cells;
    int m_rowCount = 5;
    int m_rowHeight = 24;
    int m_defaultWidth = 64;
    int m_widths[platform::CellTable::kColumns] = {};
    int m_column = 1;
    int m_row = 1;
    int m_anchorColumn = 1;
    int m_anchorRow = 1;
    bool m_dragging = false;
    QLineEdit *m_editor = nullptr;
};

} // namespace platform
