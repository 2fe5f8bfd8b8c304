#pragma once
// What every tool window (Espectros, Comparación de color, Intensidad y
// tonalidad, Historial de muestras, Evolución, Gráfico de control, Ensayos
// de mezcla) does alike, set up by one call so that a behaviour a user
// relies on is written once:
// - Esc closes what is open inside the window (a drop-down list, a cell
//   editor, a popup) alone; with nothing open it closes the window.
// - The window opens where it was last left, in the user's settings; the
//   first time beside the main window's content, a step down and right of
//   another tool window already there (they cascade); always inside the
//   screen's free area (QScreen::availableGeometry), frame and title bar
//   included, a window larger than the screen made smaller.
// - F1, and Ctrl+Y as in the main window, open the Help at its topic.
// The status line (statusline.h) and the export dialogs (exportfile.h) are
// the other shared pieces.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QTableView;
class QWidget;

namespace app {

// Call at the end of the window's constructor. helpTopic is the topic's
// first line as the Help text writes it. beside is the window it first opens
// beside (the main window); null: its parent's window, else the screen's
// free area.
void setUpToolWindow(QWidget &window, const QString &helpTopic, const QWidget *beside = nullptr);

// Who shows the Help at a topic: the main window sets it when made (and
// clears it when gone). Without one, F1 does nothing.
using HelpShower = std::function<void(const QString &topic)>;
void setHelpShower(HelpShower shower);
void showHelpTopic(const QString &topic);

// The parts, for a window that wants only one of them.
// Shows a tool window where it was last left (size and place), or, the
// first time, beside main's content (right of its fixed layout, top
// aligned); either way kept inside the screen's free area.
void placeToolWindow(QWidget &window, const QWidget *main);
// The place rule, as plain geometry. `wanted` is where the window would
// stand: its top-left that of its frame (as QWidget::move takes it), its
// size that of its contents (as QWidget::resize takes it); `frame` the
// window manager's borders and title bar around the contents. The result
// keeps the size where the free area holds it with the frame, else is as
// large as the free area; it is moved the least that keeps the frame
// inside, so the title bar can always be reached. A top-left in `taken`
// (another tool window's, within a few pixels) moves down and right by a
// title bar's height until it is free, back to the free area's top-left
// when the steps run out of room. A free area that is not valid leaves
// `wanted` as it is.
QRect fitToolWindow(const QRect &wanted, const QRect &free, const QMargins &frame,
                    const QList<QPoint> &taken = {});
// The frame assumed before the window manager has framed the window (its
// first showing): openbox's and most others' title bar and borders, or less.
inline constexpr QMargins kAssumedFrame {4, 30, 4, 4};

// Keeps the window's size and place for the next run.
void rememberToolWindow(const QWidget &window);
// Esc closes the window as it closes a dialog, but only once nothing inside
// took it: an open list or cell editor closes first, alone.
void closeOnEscape(QWidget &window);

// Widens each column of the table whose heading would be cut ("Tonalidad",
// "% amarillo") to show its heading whole; wider columns stay as they are.
void widenToHeadings(QTableView &table);
// Widens a column to show the longest of texts whole.
void widenToTexts(QTableView &table, int column, const QStringList &texts);

// The folder a command's file dialog last chose a file in (the user's
// home folder the first time).
QString lastFolder(const QString &command);
void rememberFolder(const QString &command, const QString &chosenFile);

// The size the file dialogs of these commands open at: wide enough for the
// name, size, type and date columns.
inline constexpr QSize kFileDialogSize {900, 520};

} // namespace app
