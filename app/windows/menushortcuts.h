#pragma once
// Lets the window's menu shortcuts win over an edit box that would keep the
// same key for itself (a QLineEdit takes Ctrl+A as select-all and, on X11,
// Ctrl+Y as redo). Installed on the edit boxes: for a key that is one of the
// listed shortcuts it refuses the edit box's claim on the key, so the menu
// command runs; every other key (Ctrl+C, Ctrl+V, …) stays with the edit box.

#include <QKeySequence>
#include <QList>
#include <QObject>

class QWidget;

namespace app {

class MenuShortcuts : public QObject
{
    Q_OBJECT
public:
    explicit MenuShortcuts(QObject *parent) : QObject(parent) { }
    void add(const QKeySequence &shortcut) { m_shortcuts.append(shortcut); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QKeySequence> m_shortcuts;
};

// F6 moves the focus from anywhere in the window into the results table, on
// its current cell, and from the table (or its cell editor) back to the name
// box. The table stays out of the Tab order; this is the keyboard's way in.
void addTableFocusKey(QWidget &window, QWidget &table, QWidget &tableEditor, QWidget &nameBox);

} // namespace app
