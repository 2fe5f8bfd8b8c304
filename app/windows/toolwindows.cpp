#include "app/windows/toolwindows.h"

#include "app/windows/menushortcuts.h"
#include "platform/usersettings.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace app {

namespace {

HelpShower &helpShower()
{
    static HelpShower shower;
    return shower;
}

QString geometryKey(const QWidget &window)
{
    return QStringLiteral("ventanas/") + window.objectName();
}

bool popupOpen(const QObject *watched)
{
    if (const auto *list = qobject_cast<const QComboBox *>(watched))
        return list->view()->isVisible()
            || (list->completer() && list->completer()->popup() && list->completer()->popup()->isVisible());
    if (const auto *edit = qobject_cast<const QLineEdit *>(watched))
        return edit->completer() && edit->completer()->popup() && edit->completer()->popup()->isVisible();
    return false;
}

// A key that no child took comes up to the window. A closed list takes
// every key with a text for its search, Esc too, so the lists are watched as
// well; a list or completion with its popup open keeps Esc for the popup.
class EscapeCloses : public QObject
{
public:
    explicit EscapeCloses(QWidget &window) : QObject(&window), m_window(window) { }

    void watchLists()
    {
        for (QComboBox *list : m_window.findChildren<QComboBox *>())
            if (!list->property("zintraEscapeWatched").toBool()) {
                list->setProperty("zintraEscapeWatched", true);
                list->installEventFilter(this);
            }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        if (popupOpen(watched))
            return false;
        // An editable list's line edit passes Esc up to its list: let it
        // reach the window through the list's own filter.
        if (watched != &m_window && !qobject_cast<QComboBox *>(watched))
            return false;
        m_window.close();
        return true;
    }

private:
    QWidget &m_window;
};

// Places the window at its first showing, keeps its place whenever it is
// hidden or closed (and when the program ends with it open), and watches
// lists made after the constructor.
class WindowKeeper : public QObject
{
public:
    WindowKeeper(QWidget &window, const QWidget *beside, EscapeCloses *escape)
        : QObject(&window), m_window(window), m_beside(beside), m_escape(escape)
    {
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_placed && m_window.isVisible())
                rememberToolWindow(m_window);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!m_placed) {
                m_placed = true;
                const QWidget *beside = m_beside;
                if (!beside && m_window.parentWidget())
                    beside = m_window.parentWidget()->window();
                placeToolWindow(m_window, beside);
            }
            m_escape->watchLists();
            break;
        case QEvent::Close:
            if (m_placed)
                rememberToolWindow(m_window);
            break;
        case QEvent::Hide:
            if (m_placed && !event->spontaneous())
                rememberToolWindow(m_window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget &m_window;
    QPointer<const QWidget> m_beside;
    EscapeCloses *m_escape;
    bool m_placed = false;
};

// The Help keys, and the edit boxes' Ctrl+Y (redo) left to the Help as in
// the main window.
void addHelpKeys(QWidget &window, const QString &topic)
{
    auto *editKeys = new MenuShortcuts(&window);
    for (const QKeySequence &key : {QKeySequence(Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        auto *shortcut = new QShortcut(key, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window, [topic] { showHelpTopic(topic); });
        editKeys->add(key);
    }
    for (QWidget *child : window.findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(child) || qobject_cast<QAbstractSpinBox *>(child))
            child->installEventFilter(editKeys);
}

} // namespace

void setUpToolWindow(QWidget &window, const QString &helpTopic, const QWidget *beside)
{
    auto *escape = new EscapeCloses(window);
    window.installEventFilter(escape);
    escape->watchLists();
    window.installEventFilter(new WindowKeeper(window, beside, escape));
    addHelpKeys(window, helpTopic);
}

void widenToHeadings(QTableView &table)
{
    const QHeaderView *header = table.horizontalHeader();
    const QFontMetrics metrics(header->font());
    // The section's own margins and a sort arrow's room.
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    for (int c = 0; c < header->count(); ++c) {
        const QString heading = table.model()->headerData(c, Qt::Horizontal).toString();
        int widest = 0;
        for (const QString &line : heading.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (table.columnWidth(c) < widest + margins)
            table.setColumnWidth(c, widest + margins);
    }
}

void widenToTexts(QTableView &table, int column, const QStringList &texts)
{
    const QFontMetrics metrics(table.font());
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    table.setColumnWidth(column, std::max(table.columnWidth(column), widest + 12));
}

void setHelpShower(HelpShower shower)
{
    helpShower() = std::move(shower);
}

void showHelpTopic(const QString &topic)
{
    if (helpShower())
        helpShower()(topic);
}

void closeOnEscape(QWidget &window)
{
    auto *escape = new EscapeCloses(window);
    window.installEventFilter(escape);
    escape->watchLists();
}

void placeToolWindow(QWidget &window, const QWidget *main)
{
    const QScreen *screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    const QByteArray saved = platform::openUserSettings()->value(geometryKey(window)).toByteArray();
    if (!saved.isEmpty() && window.restoreGeometry(saved)) {
        // A place on a screen no longer there, or larger than this one,
        // comes back inside the free area.
        if (free.isValid() && !free.contains(window.geometry())) {
            const QSize size = window.size().boundedTo(free.size());
            window.resize(size);
            window.move(std::clamp(window.x(), free.left(), free.right() + 1 - size.width()),
                        std::clamp(window.y(), free.top(), free.bottom() + 1 - size.height()));
        }
        return;
    }
    QPoint besideContent = free.topLeft();
    if (main) {
        besideContent = main->mapToGlobal(QPoint(main->width(), 0));
        // The main window's fixed layout sits at the top-left of its scroll area.
        if (const auto *scroll = main->findChild<QScrollArea *>(); scroll && scroll->widget()) {
            const QWidget *content = scroll->widget();
            besideContent = content->mapToGlobal(QPoint(content->width() + 8, 0));
        }
    }
    const QRect room = free.isValid() ? free : QRect(besideContent, window.size());
    // As wide as the room beside the content allows, but never so narrow
    // that its tables scroll sideways: then it stands as far right as it can.
    QSize size = window.size().boundedTo(room.size());
    const int widthBeside = room.right() + 1 - besideContent.x();
    constexpr int kNarrowest = 600; // a table of figures still readable
    const int narrowest = std::max(kNarrowest, window.minimumSizeHint().width());
    size.setWidth(std::min(std::max(std::min(size.width(), widthBeside), narrowest), room.width()));
    QPoint at = besideContent;
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    window.resize(size);
    window.move(at);
    // Kept above the main window by the window manager, as a dialog is.
    if (main && window.windowHandle() && main->windowHandle())
        window.windowHandle()->setTransientParent(main->windowHandle());
}

void rememberToolWindow(const QWidget &window)
{
    platform::openUserSettings()->setValue(geometryKey(window), window.saveGeometry());
}

QString lastFolder(const QString &command)
{
    const QString folder
        = platform::openUserSettings()->value(QStringLiteral("carpetas/") + command).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void rememberFolder(const QString &command, const QString &chosenFile)
{
    platform::openUserSettings()->setValue(QStringLiteral("carpetas/") + command,
                                           QFileInfo(chosenFile).absolutePath());
}

} // namespace app
