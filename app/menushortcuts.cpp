#include "app/menushortcuts.h"

#include <QKeyEvent>

namespace app {

bool MenuShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        if (m_shortcuts.contains(pressed)) {
            // Not claimed by the edit box: the shortcut map runs the menu item.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace app
