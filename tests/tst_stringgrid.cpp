// The string grid as the results table uses it: fixed first row and column,
// a cell store that outlives the rows shown, selection with a hook that runs
// first and may refuse, in-place editing and Tab from cell to cell.

#include "platform/stringgrid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

// Drives one real, shown grid per test and checks it from outside: through its public calls,
// through key and mouse events sent to it, and by reading pixels of its painted viewport. Before
// each test function and each of its data rows, init builds a fresh grid whose selection hook
// notes the cell asked for and the cell current at that moment, and cleanup deletes it. The tests
// then compare those notes with the cell or range that ends up selected. Keys go to the grid
// itself until its editor is open, and from then on to the editor.
class TestStringGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cellsOutliveTheRowsShown();
    void rowCountStaysBetweenTwoAnd51();
    void linesAndBackgroundArePainted_data();
    void linesAndBackgroundArePainted();
    void textStandsTwoPixelsIn();
    void lineBreaksStayOnTheCellsLine_data();
    void lineBreaksStayOnTheCellsLine();
    void clickRunsTheHookBeforeTheSelectionMoves();
    void refusedSelectionStaysWhereItWas();
    void fixedCellsCannotBeSelected();
    void typingEditsTheCellWithoutAnyTest();
    void escapeDropsTheEdit();
    void tabMovesFromCellToCell();
    void onlyAVerticalScrollBarThatTracksTheThumb();
    void rangeSelectionRunsTheHookForEveryCellReached_data();
    void rangeSelectionRunsTheHookForEveryCellReached();
    void selectedRangeIsDrawnHighlighted();
    void copyAndPasteKeysReachTheHooksOnlyFromTheGrid();
    void cellWiderThanItsColumnShowsItsTextAsTooltip_data();
    void cellWiderThanItsColumnShowsItsTextAsTooltip();
    void scrollToRowsLeavesTheSelection();

private:
    // Has no parent, so the test owns it: init creates it and cleanup deletes it.
    platform::StringGrid *m_grid = nullptr;
    QList<QPoint> m_hookCalls; // (column, row) as the hook saw them
    // The current cell at the last hook call, as (column, row); init does not reset it, so it
    // means something only after a hook call in the same test.
    QPoint m_selectionDuringHook;
    // Set by a test to make the hook turn down every later selection until the next init.
    bool m_refuse = false;
};

// The sizes matter to the pixel tests: a height of 304 leaves 300 pixels inside the frame, which
// is 12 rows of 24 pixels with their lines, one fewer than the 13 rows set here.
void TestStringGrid::init()
{
    m_grid = new platform::StringGrid;
    m_grid->setGeometry(0, 0, 443, 304);
    m_grid->setDefaultColumnWidth(41);
    m_grid->setColumnWidth(0, 20);
    m_grid->setColumnWidth(1, 65);
    m_grid->setRowCount(13);
    // One test object serves all the tests, so what the previous one left in these fields has to
    // go before the new grid gets its hook.
    m_hookCalls.clear();
    m_refuse = false;
    // The hook leaves canSelect alone unless it refuses, so the grid's own default stands for the
    // normal case.
    m_grid->onSelectCell = [this](int column, int row, bool &canSelect) {
        m_hookCalls.append({column, row});
        m_selectionDuringHook = {m_grid->currentColumn(), m_grid->currentRow()};
        if (m_refuse)
            canSelect = false;
    };
    m_grid->show();
    m_grid->activateWindow();
    // Focus and key tests depend on the window being active, and activation is only asked for
    // above; the window system grants it later.
    QVERIFY(QTest::qWaitForWindowActive(m_grid));
}

void TestStringGrid::cleanup()
{
    delete m_grid;
    m_grid = nullptr;
}

// Row 40 lies beyond the 13 rows set in init, yet it can be written and read at once. Growing to
// 41 rows brings it in as the last row, and shrinking again must not clear it.
void TestStringGrid::cellsOutliveTheRowsShown()
{
    m_grid->setCell(3, 40, QStringLiteral("hidden"));
    QCOMPARE(m_grid->cell(3, 40), QStringLiteral("hidden"));
    m_grid->setRowCount(41);
    m_grid->setRowCount(13);
    QCOMPARE(m_grid->cell(3, 40), QStringLiteral("hidden"));
}

// Counts out of range are clamped, not refused: 60 becomes 51 and 0 becomes 2, which is the fixed
// row and one row below it.
void TestStringGrid::rowCountStaysBetweenTwoAnd51()
{
    m_grid->setRowCount(60);
    QCOMPARE(m_grid->rowCount(), 51);
    m_grid->setRowCount(0);
    QCOMPARE(m_grid->rowCount(), 2);
}

// Positions follow from adding up widths and lines: column 0 fills x 0 to 19 with its line at 20,
// and column 1 fills 21 to 85 with its line at 86. Eight columns of 41 and a line each then put
// the last line at 86 + 8 * 42 = 422. Downwards, row 0 ends at 23, its line is at 24 and the next
// line at 49.
void TestStringGrid::linesAndBackgroundArePainted_data()
{
    QTest::addColumn<QPoint>("pixel"); // in the viewport
    QTest::addColumn<QColor>("colour");

    // Columns 20, 65, 41, … wide and rows 24 high, each followed by a line.
    QTest::newRow("line after the fixed column is black") << QPoint(20, 30) << QColor(Qt::black);
    QTest::newRow("line below the fixed row is black") << QPoint(50, 24) << QColor(Qt::black);
    QTest::newRow("line after column 1 is silver") << QPoint(86, 30) << QColor(192, 192, 192);
    QTest::newRow("line below row 1 is silver") << QPoint(50, 49) << QColor(192, 192, 192);
    QTest::newRow("line after column 9 is silver") << QPoint(422, 60) << QColor(192, 192, 192);
    QTest::newRow("a normal cell is white") << QPoint(150, 70) << QColor(Qt::white);
}

void TestStringGrid::linesAndBackgroundArePainted()
{
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    m_grid->clearFocus();
    // Row 12 is reached by scrolling down one row. The lines stay at the same pixels, because the
    // rows are all 25 pixels apart and the fixed row does not move.
    m_grid->selectCell(9, 12); // keep the highlighted cell out of the way
    const QImage picture = m_grid->viewport()->grab().toImage();
    QCOMPARE(picture.pixelColor(pixel), colour);
}

// Searches the painted cell column by column from the left for the first dark pixel, so the result
// does not hang on the exact shape of the font's glyphs.
void TestStringGrid::textStandsTwoPixelsIn()
{
    m_grid->setCell(1, 1, QStringLiteral("|||"));
    const QImage picture = m_grid->viewport()->grab().toImage();
    const QRect cell = m_grid->cellRect(1, 1);
    // Left is 20 + 1 and top is 24 + 1: the rectangle leaves out the lines around the cell.
    QCOMPARE(cell, QRect(21, 25, 65, 24));
    // The leftmost inked column of the text lies 2 pixels (plus the glyph's
    // own side bearing, at most 2 more) right of the cell's edge.
    int firstInk = -1;
    // The break leaves only the inner loop; the test of firstInk in this condition ends the outer
    // one.
    for (int x = cell.left(); x <= cell.right() && firstInk < 0; ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (qGray(picture.pixel(x, y)) < 128) {
                firstInk = x;
                break;
            }
    // With the left edge at 21, ink has to start at 23, 24 or 25. If nothing was painted, firstInk
    // is still -1 and fails here too.
    QVERIFY2(firstInk >= cell.left() + 2 && firstInk <= cell.left() + 4,
             qPrintable(QString::number(firstInk)));
}

// Each break becomes one space on screen, neither dropped nor merged with its neighbour, so two
// line feeds give two spaces and a final one leaves a space at the end.
void TestStringGrid::lineBreaksStayOnTheCellsLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed"); // through the in-place editor, else set as a file's read sets it
    QTest::addColumn<QString>("shownAs");

    QTest::newRow("line feed read from a file") << "Tinto\nreserva" << false << "Tinto reserva";
    QTest::newRow("line feed pasted into the editor") << "Tinto\nreserva" << true << "Tinto reserva";
    QTest::newRow("line feed ending the text") << "Tinto\n" << false << "Tinto ";
    QTest::newRow("two line feeds") << "A\n\nB" << false << "A  B";
    QTest::newRow("Unicode line and paragraph separators") << "A\u2028B\u2029C" << false << "A B C";
}

// Checks three things for each text: the stored cell is unchanged, no ink spills into the next
// row, and the picture equals that of the same cell holding the one-line text.
void TestStringGrid::lineBreaksStayOnTheCellsLine()
{
    QFETCH(QString, text);
    QFETCH(bool, typed);
    QFETCH(QString, shownAs);

    if (typed) {
        m_grid->setFocus();
        m_grid->selectCell(1, 2);
        m_grid->editCurrentCell();
        m_grid->editor()->clear();
        // Inserting the whole string at once stands for a paste; a line feed sent as a key would
        // not arrive as text.
        m_grid->editor()->insert(text);
        QTest::keyClick(m_grid->editor(), Qt::Key_Return);
    } else {
        m_grid->setCell(1, 2, text);
    }
    m_grid->selectCell(9, 12); // keep the highlighted cell out of the way
    QCOMPARE(m_grid->cell(1, 2), text); // the cell keeps what it was given
    m_grid->clearFocus();
    const QImage picture = m_grid->viewport()->grab().toImage();

    // Nothing of the text reaches the row below...
    const QRect below = m_grid->cellRect(1, 3);
    // Selecting row 12 has scrolled the grid, and cellRect follows the scrolling, so this is where
    // row 3 is painted now. The cell is empty, so a pixel that is not white comes from the row
    // above.
    for (int y = below.top(); y < below.bottom(); ++y)
        for (int x = below.left(); x < below.right(); ++x)
            QVERIFY2(picture.pixel(x, y) == qRgb(255, 255, 255),
                     qPrintable(QStringLiteral("ink at (%1, %2) in row 3").arg(x).arg(y)));
    // ...and the cell looks as the text on one line does.
    m_grid->setCell(1, 2, shownAs);
    // Both pictures are taken with the same scrolling, selection and focus, which leaves the text
    // of this one cell as the only thing that could differ.
    QCOMPARE(picture, m_grid->viewport()->grab().toImage());
}

// A new grid starts at (1, 1), the first cell outside the fixed row and column. The click must
// call the hook once while that is still the current cell, and an arrow key must take the same way
// through the hook.
void TestStringGrid::clickRunsTheHookBeforeTheSelectionMoves()
{
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), QPoint(1, 1));
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->cellRect(4, 3).center());
    QCOMPARE(m_hookCalls, QList<QPoint> {QPoint(4, 3)});
    QCOMPARE(m_selectionDuringHook, QPoint(1, 1));
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), QPoint(4, 3));

    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_hookCalls.last(), QPoint(4, 4));
    QCOMPARE(m_grid->currentRow(), 4);
}

// The hook is still asked once, but its refusal leaves the current cell at (1, 1).
void TestStringGrid::refusedSelectionStaysWhereItWas()
{
    m_refuse = true;
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->cellRect(5, 5).center());
    QCOMPARE(m_hookCalls.size(), 1);
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), QPoint(1, 1));
}

// Clicks in the fixed column and the fixed row are dropped before the hook, so the hook never has
// to cope with column 0 or row 0 here.
void TestStringGrid::fixedCellsCannotBeSelected()
{
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->cellRect(0, 3).center());
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->cellRect(3, 0).center());
    QVERIFY(m_hookCalls.isEmpty());
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), QPoint(1, 1));
}

// The key that opens the editor must not be lost: "n" goes to the grid, the rest to the editor,
// and together they give "no es un numero!". Return stores the text, hides the editor and hands
// the focus back without leaving the cell.
void TestStringGrid::typingEditsTheCellWithoutAnyTest()
{
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->cellRect(5, 2).center());
    // The first key starts the editor, which then takes the keys.
    QTest::keyClick(m_grid, Qt::Key_N);
    QVERIFY(m_grid->editor()->isVisible());
    QCOMPARE(QApplication::focusWidget(), m_grid->editor());
    QTest::keyClicks(m_grid->editor(), QStringLiteral("o es un numero!"));
    QTest::keyClick(m_grid->editor(), Qt::Key_Return);
    QVERIFY(!m_grid->editor()->isVisible());
    QCOMPARE(m_grid->cell(5, 2), QStringLiteral("no es un numero!"));
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), QPoint(5, 2));
    QCOMPARE(QApplication::focusWidget(), m_grid);

    // F2 opens the editor on the cell's own text.
    QTest::keyClick(m_grid, Qt::Key_F2);
    QCOMPARE(m_grid->editor()->text(), QStringLiteral("no es un numero!"));
}

// The typed "x" opened the editor in place of the old text, but the cell itself is not written
// until the edit is accepted, so Escape leaves "27.700".
void TestStringGrid::escapeDropsTheEdit()
{
    m_grid->setCell(2, 1, QStringLiteral("27.700"));
    m_grid->selectCell(2, 1);
    QTest::keyClicks(m_grid, QStringLiteral("x"));
    QTest::keyClick(m_grid->editor(), Qt::Key_Escape);
    QCOMPARE(m_grid->cell(2, 1), QStringLiteral("27.700"));
}

// Tab runs through columns 1 to 9 and then on to column 1 of the next row, so (9, 2) leads to (1,
// 3) and Backtab leads back. The grid has to keep these keys from Qt's own focus handling, which
// would otherwise move to another widget.
void TestStringGrid::tabMovesFromCellToCell()
{
    m_grid->setFocus();
    m_grid->selectCell(8, 2);
    QTest::keyClick(m_grid, Qt::Key_Tab);
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), QPoint(9, 2));
    QTest::keyClick(m_grid, Qt::Key_Tab);
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), QPoint(1, 3));
    QTest::keyClick(m_grid, Qt::Key_Backtab);
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), QPoint(9, 2));
    QCOMPARE(QApplication::focusWidget(), m_grid);
    // From the last cell Tab wraps to the first.
    m_grid->selectCell(9, 12);
    QTest::keyClick(m_grid, Qt::Key_Tab);
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), QPoint(1, 1));
}

// The bar counts rows, not pixels. With 13 rows and space for 12 its range is 0 to 1, and
// selecting row 12 must scroll by itself to make that row visible.
void TestStringGrid::onlyAVerticalScrollBarThatTracksTheThumb()
{
    QCOMPARE(m_grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(m_grid->verticalScrollBar()->hasTracking());
    // 300 pixels inside the frame show rows 0 to 11; row 12 needs the bar.
    QCOMPARE(m_grid->verticalScrollBar()->maximum(), 1);
    m_grid->selectCell(1, 12);
    QCOMPARE(m_grid->verticalScrollBar()->value(), 1);
    // Scrolled by one, row 12 stands in the twelfth place, 11 steps of 25 pixels down, while the
    // fixed row keeps the first.
    QCOMPARE(m_grid->cellRect(1, 12).top(), 11 * 25);
}

// The rectangles hold columns across and rows down, with both corners included. The hook gets the
// cell reached, not the cells between: Shift+click from (3, 2) to (2, 1) asks for (2, 1) alone,
// though four cells end up selected.
void TestStringGrid::rangeSelectionRunsTheHookForEveryCellReached_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QList<QPoint>>("hookCalls");
    QTest::addColumn<QRect>("selection");

    QTest::newRow("Shift+Down twice and Shift+Right extend from the anchor")
        << "shift-keys" << QList<QPoint> {{3, 2}, {3, 3}, {3, 4}, {4, 4}}
        << QRect(QPoint(3, 2), QPoint(4, 4));
    QTest::newRow("Shift+click reaches back above and left of the anchor")
        << "shift-click" << QList<QPoint> {{3, 2}, {2, 1}} << QRect(QPoint(2, 1), QPoint(3, 2));
    QTest::newRow("a drag passes the hook every cell it enters")
        << "drag" << QList<QPoint> {{3, 2}, {4, 2}, {4, 3}} << QRect(QPoint(3, 2), QPoint(4, 3));
    QTest::newRow("a drag into the headings stops at row 1")
        << "drag-up" << QList<QPoint> {{3, 2}, {3, 1}} << QRect(QPoint(3, 1), QPoint(3, 2));
    QTest::newRow("a plain arrow after a range collapses it")
        << "collapse" << QList<QPoint> {{3, 2}, {3, 3}, {3, 4}} << QRect(QPoint(3, 4), QPoint(3, 4));
}

// Every gesture begins with a plain click on (3, 2), which sets the anchor and accounts for the
// first hook call in each list.
void TestStringGrid::rangeSelectionRunsTheHookForEveryCellReached()
{
    QFETCH(QString, gesture);
    QFETCH(QList<QPoint>, hookCalls);
    QFETCH(QRect, selection);

    QWidget *view = m_grid->viewport();
    QTest::mouseClick(view, Qt::LeftButton, {}, m_grid->cellRect(3, 2).center());
    if (gesture == "shift-keys") {
        QTest::keyClick(m_grid, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(m_grid, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(m_grid, Qt::Key_Right, Qt::ShiftModifier);
    } else if (gesture == "shift-click") {
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, m_grid->cellRect(2, 1).center());
    } else if (gesture.startsWith("drag")) {
        QTest::mousePress(view, Qt::LeftButton, {}, m_grid->cellRect(3, 2).center());
        // The first point of the drag is still inside (3, 2) and must not call the hook again. The
        // path for the headings aims at row 0, which the grid turns into row 1.
        const QList<QPoint> path = gesture == "drag"
            ? QList<QPoint> {m_grid->cellRect(3, 2).center() + QPoint(5, 0), m_grid->cellRect(4, 2).center(),
                             m_grid->cellRect(4, 3).center()}
            : QList<QPoint> {m_grid->cellRect(3, 0).center()};
        for (const QPoint &point : path) {
            // The event is built by hand so that it reports the left button as held down, which is
            // what makes a move a drag; the move itself changes no button, hence NoButton.
            QMouseEvent move(QEvent::MouseMove, point, view->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, path.last());
        hookCalls.prepend({3, 2}); // the press selects its cell again
    } else {
        QTest::keyClick(m_grid, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(m_grid, Qt::Key_Down);
    }
    QCOMPARE(m_hookCalls, hookCalls);
    QCOMPARE(m_grid->selection(), selection);
    // The current cell is the end of the range that moved, not its top left corner; after
    // Shift+click it is (2, 1) and the anchor is (3, 2).
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), hookCalls.last());
    QList<int> rows;
    for (int row = selection.top(); row <= selection.bottom(); ++row)
        rows.append(row);
    QCOMPARE(m_grid->selectedRows(), rows);
}

// Builds the range (2, 1) to (3, 2), then reads the middle pixel of cells inside and just outside
// it. The cells hold no text, so that pixel shows the background.
void TestStringGrid::selectedRangeIsDrawnHighlighted()
{
    m_grid->setFocus();
    m_grid->selectCell(2, 1);
    m_grid->extendSelection(3, 2);
    // Has to come after the range is made, since extending runs the same hook.
    m_refuse = true; // a refused extension keeps the range
    QVERIFY(!m_grid->extendSelection(5, 5));
    QCOMPARE(m_grid->selection(), QRect(QPoint(2, 1), QPoint(3, 2)));

    const QImage picture = m_grid->viewport()->grab().toImage();
    const QColor highlight = m_grid->palette().color(QPalette::Highlight);
    const auto inside
        = [&](int column, int row) { return picture.pixelColor(m_grid->cellRect(column, row).center()); };
    QCOMPARE(inside(2, 1), highlight); // the anchor
    QCOMPARE(inside(3, 1), highlight);
    QCOMPARE(inside(2, 2), highlight);
    // The current cell keeps its focus frame, as without a range.
    QVERIFY2(inside(3, 2) != highlight, qPrintable(inside(3, 2).name()));
    QCOMPARE(inside(4, 2), QColor(Qt::white));
    QCOMPARE(inside(2, 3), QColor(Qt::white));
}

void TestStringGrid::copyAndPasteKeysReachTheHooksOnlyFromTheGrid()
{
    QStringList calls;
    // Both hooks hold a reference to the local list, so they may run only while this function
    // does; cleanup deletes the grid without sending it a key.
    m_grid->onCopy = [&] { calls.append("copy"); };
    m_grid->onPaste = [&] { calls.append("paste"); };
    m_grid->setFocus();
    QTest::keyClick(m_grid, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(m_grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(calls, (QStringList {"copy", "paste"}));
    QVERIFY(!m_grid->editor()->isVisible()); // neither key starts the editor

    // In the cell's editor the keys are the editor's own.
    m_grid->editCurrentCell();
    QTest::keyClick(m_grid->editor(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(m_grid->editor(), Qt::Key_V, Qt::ControlModifier);
    // Still the two calls made from the grid: the editor's own copy and paste did not pass through
    // the hooks.
    QCOMPARE(calls.size(), 2);
}

// Column 2 is 41 pixels wide, which holds "27.7" but not the long label.
void TestStringGrid::cellWiderThanItsColumnShowsItsTextAsTooltip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tip");
    QTest::newRow("a short number fits") << "27.7" << false;
    QTest::newRow("a long label does not") << "Garnacha de viñas viejas" << true;
    QTest::newRow("an empty cell has none") << "" << false;
}

void TestStringGrid::cellWiderThanItsColumnShowsItsTextAsTooltip()
{
    QFETCH(QString, text);
    QFETCH(bool, tip);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    m_grid->setCell(2, 3, text);
    const QPoint at = m_grid->cellRect(2, 3).center();
    // Sent directly, the event spares the test the wait for the pointer to rest on the cell.
    QHelpEvent help(QEvent::ToolTip, at, m_grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_grid->viewport(), &help);
    if (tip)
        QTRY_COMPARE(QToolTip::text(), text);
    else
        QVERIFY(!QToolTip::isVisible() || QToolTip::text() != text);
    // The tooltip belongs to the whole application, not to this grid, so one left showing could be
    // taken for the next row's.
    QToolTip::hideText();
}

// Scrolling to a block of rows is for viewing only: neither the current cell nor the hook may
// notice it.
void TestStringGrid::scrollToRowsLeavesTheSelection()
{
    m_grid->setRowCount(51);
    QVERIFY(m_grid->selectCell(2, 3));
    // The selection just made ran the hook, and its call must not count against the scrolling.
    m_hookCalls.clear();
    m_grid->scrollToRows(40, 45);
    // The bar's value is the number of rows scrolled away below the fixed row, so at 0 the first
    // row shown there is row 1.
    const int top = m_grid->verticalScrollBar()->value() + 1;
    // Eleven rows fit below the fixed one, so any first row from 35 to 40 shows rows 40 to 45
    // whole; the test does not insist on one of them.
    QVERIFY2(top <= 40 && m_grid->cellRect(1, 45).bottom() <= m_grid->viewport()->height(),
             qPrintable(QString::number(top)));
    QCOMPARE(QPoint(m_grid->currentColumn(), m_grid->currentRow()), QPoint(2, 3));
    QVERIFY(m_hookCalls.isEmpty());
}

// The widgets need an application object, which this macro creates before it runs the tests.
QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
