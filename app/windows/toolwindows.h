#pragma once
// What the tool windows (Espectros, Comparación de color) and the file
// dialogs of the Herramientas commands remember between runs, in the
// user's settings (QSettings, organisation "ZINTRA").

#include <QSize>
#include <QString>

class QWidget;

namespace app {

// Shows a tool window where it was last left (size and place), or, the
// first time, beside the main window's content (right of its fixed layout,
// top aligned), kept inside the screen.
void placeToolWindow(QWidget &window, const QWidget &main);
// Keeps the window's size and place for the next run.
void rememberToolWindow(const QWidget &window);

// Esc closes the window as it closes a dialog, but only once nothing inside
// took it: an open list or cell editor closes first, alone.
void closeOnEscape(QWidget &window);

// The folder a command's file dialog last chose a file in (the user's
// home folder the first time).
QString lastFolder(const QString &command);
void rememberFolder(const QString &command, const QString &chosenFile);

// The size the file dialogs of these commands open at: wide enough for the
// name, size, type and date columns.
inline constexpr QSize kFileDialogSize {900, 520};

} // namespace app
