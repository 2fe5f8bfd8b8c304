#pragma once
// The Help window, "Ayuda de Veladia 1.1": a read-only text, one topic per
// field and command, filling a resizable window placed at (229, 150) on the
// screen, above the program's other windows. The main window shows it
// modally; closing it only hides it.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    QPlainTextEdit *RichEdit1 = nullptr;

    // Each time the window becomes the active one: the text's background
    // turns cream, red 255, green 255, blue 235.
    void FormActivate();
    // Scrolls the text so that the topic whose first line starts with
    // heading stands at the top, the caret on it; an unknown heading leaves
    // the text where it was.
    void showTopic(const QString &heading);
};

namespace app {
// The help text, line by line, the last two empty: the program's 61 lines
// of topics, then one topic for the results table and one per command of
// the Herramientas menu.
QStringList helpLines();
} // namespace app
