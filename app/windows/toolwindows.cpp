#include "app/windows/toolwindows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace app {

namespace {

// The program's settings file is ~/.config/ZINTRA/<application>.conf.
QSettings settings()
{
    return QSettings(QSettings::UserScope, QStringLiteral("ZINTRA"), QCoreApplication::applicationName());
}

QString geometryKey(const QWidget &window)
{
    return QStringLiteral("ventanas/") + window.objectName();
}

// A key that no child took comes up to the window. A closed list takes
// every key with a text for its search, Esc too, so it is watched as well.
class EscapeCloses : public QObject
{
public:
    explicit EscapeCloses(QWidget &window) : QObject(&window), m_window(window) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        if (const auto *list = qobject_cast<QComboBox *>(watched); list && list->view()->isVisible())
            return false;
        m_window.close();
        return true;
    }

private:
    QWidget &m_window;
};

} // namespace

void closeOnEscape(QWidget &window)
{
    auto *filter = new EscapeCloses(window);
    window.installEventFilter(filter);
    for (QComboBox *list : window.findChildren<QComboBox *>())
        if (!list->isEditable())
            list->installEventFilter(filter);
}

void placeToolWindow(QWidget &window, const QWidget &main)
{
    const QByteArray saved = settings().value(geometryKey(window)).toByteArray();
    if (!saved.isEmpty() && window.restoreGeometry(saved))
        return;
    // The main window's fixed layout sits at the top-left of its scroll area.
    QPoint besideContent = main.mapToGlobal(QPoint(main.width(), 0));
    if (const auto *scroll = main.findChild<QScrollArea *>(); scroll && scroll->widget()) {
        const QWidget *content = scroll->widget();
        besideContent = content->mapToGlobal(QPoint(content->width() + 8, 0));
    }
    const QScreen *screen = main.screen() ? main.screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(besideContent, window.size());
    // As wide as the room beside the content allows, but never so narrow
    // that its tables scroll sideways: then it stands as far right as it can.
    QSize size = window.size().boundedTo(free.size());
    const int room = free.right() + 1 - besideContent.x();
    constexpr int kNarrowest = 600; // a table of figures still readable
    const int narrowest = std::max(kNarrowest, window.minimumSizeHint().width());
    size.setWidth(std::min(std::max(std::min(size.width(), room), narrowest), free.width()));
    QPoint at = besideContent;
    at.setX(std::clamp(at.x(), free.left(), free.right() + 1 - size.width()));
    at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - size.height())));
    window.resize(size);
    window.move(at);
    // Kept above the main window by the window manager, as a dialog is.
    if (window.windowHandle() && main.windowHandle())
        window.windowHandle()->setTransientParent(main.windowHandle());
}

void rememberToolWindow(const QWidget &window)
{
    settings().setValue(geometryKey(window), window.saveGeometry());
}

QString lastFolder(const QString &command)
{
    const QString folder = settings().value(QStringLiteral("carpetas/") + command).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void rememberFolder(const QString &command, const QString &chosenFile)
{
    settings().setValue(QStringLiteral("carpetas/") + command, QFileInfo(chosenFile).absolutePath());
}

} // namespace app
