/*
 * Both helpers decide which widget a key reaches: the filter answers Qt's ShortcutOverride query
 * ahead of the watched widget, and the F6 shortcut picks its target from where the focus is when
 * pressed.
 */
#include "app/windows/menushortcuts.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace app {

bool MenuShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        if (m_shortcuts.contains(pressed)) {
            // Not claimed by the edit box: the shortcut map runs the menu item.
            event->ignore();
            // True stops the event here; passed on, the edit box could accept it and keep the key.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void addTableFocusKey(QWidget &window, QWidget &table, QWidget &tableEditor, QWidget &nameBox)
{
    auto *key = new QShortcut(QKeySequence(Qt::Key_F6), &window);
    key->setContext(Qt::WindowShortcut);
    // The captures are references, so these widgets must last as long as the window's connection.
    QObject::connect(key, &QShortcut::activated, &window, [&table, &tableEditor, &nameBox] {
        if (table.hasFocus() || tableEditor.hasFocus())
            nameBox.setFocus(Qt::ShortcutFocusReason);
        else
            table.setFocus(Qt::ShortcutFocusReason);
    });
}

} // namespace app
