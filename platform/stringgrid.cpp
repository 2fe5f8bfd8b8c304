/*
 * Draws a table of texts, moves a selected range over it and edits one cell at a time through a
 * single QLineEdit. Mouse, keys and Tab go through moveTo, which limits the target, stores what is
 * being typed, asks onSelectCell and only then changes the current cell, and the anchor too unless
 * the range is being extended. The scroll bar's value is the only record of the scroll position;
 * topRow, cellRect and cellAt derive from it. An edit belongs to the cell at m_column and m_row,
 * so it must end before these change.
 */
#include "platform/stringgrid.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>

namespace platform {

namespace {

constexpr int kFixedColumns = 1;
constexpr int kFixedRows = 1;
constexpr int kLineWidth = 1; // a grid line after every cell, right and below
constexpr int kTextInset = 2; // texts stand 2 pixels in from the cell's left and top
constexpr int kScrollBarWidth = 16;

const QColor kNormalLine(192, 192, 192);
const QColor kFixedLine(0, 0, 0);

} // namespace

StringGrid::StringGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    std::fill(std::begin(m_widths), std::end(m_widths), m_defaultWidth);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setFixedWidth(kScrollBarWidth);
    verticalScrollBar()->setTracking(true); // the rows follow the thumb while it is dragged
    verticalScrollBar()->setSingleStep(1);
    setFocusPolicy(Qt::ClickFocus); // never reached with Tab from the window
    viewport()->setAutoFillBackground(true);
    QPalette colours = viewport()->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(colours);

    m_editor = new QLineEdit(viewport());
    m_editor->setFrame(false);
    m_editor->setTextMargins(kTextInset - 1, 0, 0, 0);
    m_editor->hide();
    // editingFinished also comes with Enter while the editor keeps the focus; this handler acts
    // only on a lost focus and leaves Enter to eventFilter.
    connect(m_editor, &QLineEdit::editingFinished, this, [this] {
        if (m_editor->isVisible() && !m_editor->hasFocus())
            commitEditor();
    });
    m_editor->installEventFilter(this);
    updateScrollBar();
}

StringGrid::~StringGrid()
{
    // The editor outlives this part of the grid while QWidget deletes its
    // children; its focus-out must not reach a half-destroyed grid.
    disconnect(m_editor, nullptr, this, nullptr);
    m_editor->removeEventFilter(this);
}

void StringGrid::setCell(int column, int row, const QString &text)
{
    m_cells.setCell(column, row, text);
    viewport()->update();
}

void StringGrid::setRowCount(int rows)
{
    // One row below the heading always stays, so the selection has a cell to stand on: a request
    // for 0 rows gives 2.
    rows = std::clamp(rows, kFixedRows + 1, platform::CellTable::kRows);
    if (rows == m_rowCount)
        return;
    m_rowCount = rows;
    // The edited row is going away, so its edit is dropped while m_row still names it.
    if (m_row >= m_rowCount) {
        cancelEditor();
        m_row = m_rowCount - 1;
    }
    m_anchorRow = std::min(m_anchorRow, m_rowCount - 1);
    updateScrollBar();
    viewport()->update();
}

int StringGrid::columnWidth(int column) const
{
    return m_widths[column];
}

void StringGrid::setColumnWidth(int column, int width)
{
    m_widths[column] = width;
    placeEditor();
    viewport()->update();
}

void StringGrid::setDefaultColumnWidth(int width)
{
    m_defaultWidth = width;
    std::fill(std::begin(m_widths), std::end(m_widths), width);
    placeEditor();
    viewport()->update();
}

int StringGrid::topRow() const
{
    // The scroll bar counts in rows, not pixels: value 0 puts row 1 under the heading.
    return kFixedRows + verticalScrollBar()->value();
}

// Counts whole rows only: with a pitch of 25, a viewport 130 high leaves 105 below the heading, so
// 4 rows. The minimum of 1 keeps page moves going in a tiny viewport.
int StringGrid::visibleRows() const
{
    const int available = viewport()->height() - kFixedRows * (m_rowHeight + kLineWidth);
    return std::max(1, available / (m_rowHeight + kLineWidth));
}

void StringGrid::updateScrollBar()
{
    const int scrollable = m_rowCount - kFixedRows;
    const int maximum = std::max(0, scrollable - visibleRows());
    verticalScrollBar()->setRange(0, maximum);
    verticalScrollBar()->setPageStep(visibleRows());
}

// The rectangle leaves out the grid lines to the right and below. With rows 24 high and topRow()
// 2, row 3 starts at y 50.
QRect StringGrid::cellRect(int column, int row) const
{
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += m_widths[c] + kLineWidth;
    int y = 0;
    if (row < kFixedRows) {
        y = row * (m_rowHeight + kLineWidth);
    } else {
        y = kFixedRows * (m_rowHeight + kLineWidth) + (row - topRow()) * (m_rowHeight + kLineWidth);
    }
    return QRect(x, y, m_widths[column], m_rowHeight);
}

// The line after a cell counts as part of that cell, so there are no gaps between cells. On false,
// column may be -1 and row may not have been written, so neither may be used.
bool StringGrid::cellAt(const QPoint &point, int &column, int &row) const
{
    int x = 0;
    column = -1;
    for (int c = 0; c < columnCount(); ++c) {
        const int right = x + m_widths[c] + kLineWidth;
        if (point.x() >= x && point.x() < right) {
            column = c;
            break;
        }
        x = right;
    }
    const int pitch = m_rowHeight + kLineWidth;
    const int fixedHeight = kFixedRows * pitch;
    if (point.y() < 0 || column < 0)
        return false;
    if (point.y() < fixedHeight)
        row = point.y() / pitch;
    else
        row = topRow() + (point.y() - fixedHeight) / pitch;
    return row < m_rowCount;
}

void StringGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette colours = palette();
    const bool focused = hasFocus() || m_editor->hasFocus();

    const auto paintCell = [&](int column, int row) {
        const QRect rect = cellRect(column, row);
        const bool fixed = column < kFixedColumns || row < kFixedRows;
        // The current cell is highlighted only while the grid lacks the focus; with the focus it
        // stays white and gets a focus frame, which sets it apart from the rest of the range.
        const bool current = column == m_column && row == m_row;
        QColor textColour = colours.color(QPalette::WindowText);
        if (fixed) {
            painter.fillRect(rect, colours.color(QPalette::Button));
            // A raised edge inside the fixed cell.
            painter.setPen(Qt::white);
            painter.drawLine(rect.topLeft(), rect.topRight());
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
            painter.setPen(colours.color(QPalette::Dark));
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            painter.drawLine(rect.topRight(), rect.bottomRight());
        } else if ((current && !focused) || (!current && isSelected(column, row))) {
            painter.fillRect(rect, colours.color(QPalette::Highlight));
            textColour = colours.color(QPalette::HighlightedText);
        } else {
            painter.fillRect(rect, Qt::white);
        }
        painter.setPen(textColour);
        painter.drawText(rect.adjusted(kTextInset, kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         cellTextOnOneLine(m_cells.cell(column, row)));
        if (current && focused && !fixed) {
            QStyleOptionFocusRect option;
            option.rect = rect;
            option.palette = colours;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
        // The lines after the cell: black for fixed cells, silver between normal ones.
        painter.setPen(fixed ? kFixedLine : kNormalLine);
        // QRect::right() and bottom() are the last pixels inside, so adding 1 draws on the pixel
        // that kLineWidth reserves between cells.
        painter.drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
        painter.drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
    };

    // One row more than fits whole, so that a partly visible row at the bottom is painted too.
    const int lastRow = std::min(m_rowCount - 1, topRow() + visibleRows());
    for (int column = 0; column < columnCount(); ++column) {
        for (int row = 0; row < kFixedRows; ++row)
            paintCell(column, row);
        for (int row = topRow(); row <= lastRow; ++row)
            paintCell(column, row);
    }
}

bool StringGrid::selectCell(int column, int row)
{
    return moveTo(column, row, false);
}

bool StringGrid::extendSelection(int column, int row)
{
    return moveTo(column, row, true);
}

// When the hook refuses, the selection stays as it was, but a pending edit has already been
// stored. Asking for the current cell again still runs the hook and, without extend, collapses the
// range to it.
bool StringGrid::moveTo(int column, int row, bool extend)
{
    // Callers may pass targets off the table: Up from row 1 asks for row 0 and gets row 1.
    column = std::clamp(column, kFixedColumns, columnCount() - 1);
    row = std::clamp(row, kFixedRows, m_rowCount - 1);
    // What is being typed belongs to the cell before anyone reads the table.
    if (column != m_column || row != m_row)
        commitEditor();
    bool canSelect = true;
    if (onSelectCell)
        onSelectCell(column, row, canSelect);
    if (!canSelect)
        return false;
    const QRect before = selection();
    m_column = column;
    m_row = row;
    if (!extend) {
        m_anchorColumn = column;
        m_anchorRow = row;
    }
    scrollToCurrent();
    viewport()->update();
    if (selection() != before)
        emit selectionChanged();
    return true;
}

// Both corners are inside the range: anchor (2, 5) and current cell (1, 3) give the corners (1, 3)
// and (2, 5), with width 2 and height 3.
QRect StringGrid::selection() const
{
    return QRect(QPoint(std::min(m_column, m_anchorColumn), std::min(m_row, m_anchorRow)),
                 QPoint(std::max(m_column, m_anchorColumn), std::max(m_row, m_anchorRow)));
}

QList<int> StringGrid::selectedRows() const
{
    QList<int> rows;
    const QRect range = selection();
    for (int row = range.top(); row <= range.bottom(); ++row)
        rows.append(row);
    return rows;
}

bool StringGrid::isSelected(int column, int row) const
{
    return selection().contains(column, row);
}

// Scrolls no further than needed: with 4 visible rows, reaching row 9 from above sets the value to
// 5, so rows 6 to 9 show.
void StringGrid::scrollToCurrent()
{
    if (m_row < topRow())
        verticalScrollBar()->setValue(m_row - kFixedRows);
    else if (m_row >= topRow() + visibleRows())
        verticalScrollBar()->setValue(m_row - kFixedRows - visibleRows() + 1);
    placeEditor();
}

// Rows already in full view cause no scrolling. Going down with 4 visible rows, 10 to 12 puts row
// 9 on top, while 10 to 20 does not fit and puts row 10 on top.
void StringGrid::scrollToRows(int first, int last)
{
    first = std::clamp(first, kFixedRows, std::max(kFixedRows, m_rowCount - 1));
    last = std::clamp(last, first, std::max(first, m_rowCount - 1));
    if (first < topRow())
        verticalScrollBar()->setValue(first - kFixedRows);
    else if (last >= topRow() + visibleRows())
        verticalScrollBar()->setValue(std::min(first, last - visibleRows() + 1) - kFixedRows);
}

void StringGrid::resetSelection()
{
    // The editor goes first, while m_column and m_row still name its cell, because losing the
    // focus can store its text there.
    hideEditor();
    m_column = m_anchorColumn = kFixedColumns;
    m_row = m_anchorRow = kFixedRows;
    verticalScrollBar()->setValue(0);
    viewport()->update();
    // Sent even when the selection was already at the first cell.
    emit selectionChanged();
}

bool StringGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        int column = 0;
        int row = 0;
        const QString text
            = cellAt(help->pos(), column, row) ? cellTextOnOneLine(m_cells.cell(column, row)) : QString();
        const QRect rect = text.isEmpty() ? QRect() : cellRect(column, row);
        // The text starts kTextInset in, so in a column 64 wide a text of 62 pixels fits and one
        // of 63 gets a tooltip. The rectangle passed along lets Qt drop the tooltip once the
        // pointer leaves the cell.
        if (!text.isEmpty() && kTextInset + fontMetrics().horizontalAdvance(text) > rect.width())
            QToolTip::showText(help->globalPos(), text, viewport(), rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void StringGrid::editCurrentCell()
{
    if (m_row < kFixedRows || m_column < kFixedColumns)
        return;
    m_editor->setFont(font());
    m_editor->setText(m_cells.cell(m_column, m_row));
    placeEditor();
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
}

void StringGrid::placeEditor()
{
    if (!m_editor || !m_editor->isVisible())
        return;
    const bool shown = m_row >= topRow() && m_row < topRow() + visibleRows() + 1;
    m_editor->setVisible(shown);
    m_editor->setGeometry(cellRect(m_column, m_row));
}

// Stores nothing itself, but giving up the focus can make the editor send editingFinished while it
// is still visible, and that runs commitEditor. Callers therefore need m_column, m_row and the
// editor's text to be right before the call.
void StringGrid::hideEditor()
{
    // Hiding a focused widget hands the focus on with focusNextPrevChild(),
    // which here would move the selection: the grid takes the focus first.
    if (m_editor->hasFocus())
        setFocus();
    m_editor->hide();
}

void StringGrid::commitEditor()
{
    if (!m_editor->isVisible())
        return;
    hideEditor();
    // Compared only after hideEditor, which may have run a nested commitEditor through the lost
    // focus. With the text already stored by that inner call, the outer one finds no difference
    // and onCellEdited does not run twice.
    const bool changed = m_cells.cell(m_column, m_row) != m_editor->text();
    m_cells.setCell(m_column, m_row, m_editor->text());
    viewport()->update();
    if (changed && onCellEdited)
        onCellEdited(m_column, m_row);
}

void StringGrid::cancelEditor()
{
    if (!m_editor->isVisible())
        return;
    // Losing the focus commits an edit: put the cell's own text back first.
    m_editor->setText(m_cells.cell(m_column, m_row));
    // A commit set off by this compares equal, so onCellEdited does not run.
    hideEditor();
    viewport()->update();
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    int column = 0;
    int row = 0;
    if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), column, row))
        return QAbstractScrollArea::mousePressEvent(event);
    // Taking the focus ends an open edit, so a click on a heading stores the typed text too,
    // though it selects nothing.
    setFocus();
    if (column >= kFixedColumns && row >= kFixedRows) {
        moveTo(column, row, event->modifiers() & Qt::ShiftModifier);
        m_dragging = true;
    }
}

void StringGrid::mouseMoveEvent(QMouseEvent *event)
{
    // The button state is checked as well, so a drag ends here if its release never arrived.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        m_dragging = false;
        return QAbstractScrollArea::mouseMoveEvent(event);
    }
    // Past the table's edges the drag reaches the edge cell; above or below
    // the rows shown it reaches the next row, which scrolls into view.
    const QPoint point = event->position().toPoint();
    // Starts at the last column, which a pointer right of the table keeps; one left of the table
    // stops at column 0 and is raised to kFixedColumns below.
    int column = columnCount() - 1;
    int right = 0;
    for (int c = 0; c < columnCount(); ++c) {
        right += m_widths[c] + kLineWidth;
        if (point.x() < right) {
            column = c;
            break;
        }
    }
    const int pitch = m_rowHeight + kLineWidth;
    const int fixedHeight = kFixedRows * pitch;
    // Over or above the heading the target is the row before the first one shown: with topRow() 3
    // it is row 2, and moveTo scrolls it into view.
    int row = point.y() < fixedHeight ? topRow() - 1 : topRow() + (point.y() - fixedHeight) / pitch;
    column = std::max(column, kFixedColumns);
    row = std::clamp(row, kFixedRows, m_rowCount - 1);
    if (column != m_column || row != m_row)
        moveTo(column, row, true);
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    event->accept();
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    int column = 0;
    int row = 0;
    // The first press has already tried to select the cell, so one that the hook refused is not
    // edited. A heading never matches, since the current cell is never fixed.
    if (cellAt(event->position().toPoint(), column, row) && column == m_column && row == m_row)
        editCurrentCell();
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (onCopy)
            onCopy();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        if (onPaste)
            onPaste();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        moveTo(m_column, m_row - 1, extend);
        return;
    case Qt::Key_Down:
        moveTo(m_column, m_row + 1, extend);
        return;
    case Qt::Key_Left:
        moveTo(m_column - 1, m_row, extend);
        return;
    case Qt::Key_Right:
        moveTo(m_column + 1, m_row, extend);
        return;
    case Qt::Key_Home:
        moveTo(kFixedColumns, event->modifiers() & Qt::ControlModifier ? kFixedRows : m_row, extend);
        return;
    case Qt::Key_End:
        moveTo(columnCount() - 1, event->modifiers() & Qt::ControlModifier ? m_rowCount - 1 : m_row, extend);
        return;
    case Qt::Key_PageUp:
        moveTo(m_column, m_row - visibleRows(), extend);
        return;
    case Qt::Key_PageDown:
        moveTo(m_column, m_row + visibleRows(), extend);
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        editCurrentCell();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        // Typing into a selected cell starts the editor with what was typed.
        editCurrentCell();
        // Replaces the text that editCurrentCell loaded and leaves the cursor at the end, so
        // further typing goes on from there.
        m_editor->setText(typed);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// A Tab pressed in the editor arrives here too, because QWidget passes the request up to the
// parent.
bool StringGrid::focusNextPrevChild(bool next)
{
    // While the grid (or its editor) has the focus, Tab moves from cell to
    // cell, wrapping from the last cell to the first and back.
    if (!hasFocus() && !m_editor->hasFocus())
        return QAbstractScrollArea::focusNextPrevChild(next);
    int column = m_column;
    int row = m_row;
    if (next) {
        if (++column >= columnCount()) {
            column = kFixedColumns;
            if (++row >= m_rowCount)
                row = kFixedRows;
        }
    } else {
        if (--column < kFixedColumns) {
            column = columnCount() - 1;
            if (--row < kFixedRows)
                row = m_rowCount - 1;
        }
    }
    const bool editorHadFocus = m_editor->hasFocus();
    commitEditor();
    if (editorHadFocus)
        setFocus();
    selectCell(column, row);
    // True even when the hook refused the target, so that the focus stays in the grid.
    return true;
}

void StringGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

// Qt calls this when the scroll bar's value changes. The whole viewport is repainted instead of
// shifted, because the heading row must stay in place.
void StringGrid::scrollContentsBy(int, int)
{
    placeEditor();
    viewport()->update();
}

// Sees the editor's keys first; returning true keeps a key from it. Left and Right are not taken,
// so they move the text cursor.
bool StringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            cancelEditor();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter ends the edit; it must not reach the grid, where it would
            // start a new one.
            commitEditor();
            setFocus();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            commitEditor();
            setFocus();
            selectCell(m_column, m_row + (key->key() == Qt::Key_Up ? -1 : 1));
            return true;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace platform
