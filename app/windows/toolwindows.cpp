#include "app/windows/toolwindows.h"

#include "app/windows/menushortcuts.h"
#include "platform/usersettings.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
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

QRect fitToolWindow(const QRect &wanted, const QRect &free, const QMargins &frame, const QList<QPoint> &taken)
{
    if (!free.isValid())
        return wanted;
    const int frameWidth = frame.left() + frame.right(), frameHeight = frame.top() + frame.bottom();
    const QSize size = wanted.size().boundedTo(
        QSize(std::max(1, free.width() - frameWidth), std::max(1, free.height() - frameHeight)));
    // The frame's top-left may go from the free area's top-left to where
    // the frame's far side touches its far edge.
    const QPoint last(std::max(free.left(), free.right() + 1 - size.width() - frameWidth),
                      std::max(free.top(), free.bottom() + 1 - size.height() - frameHeight));
    const auto inside = [&](QPoint at) {
        return QPoint(std::clamp(at.x(), free.left(), last.x()), std::clamp(at.y(), free.top(), last.y()));
    };
    QPoint at = inside(wanted.topLeft());
    const int step = std::max(frame.top(), 20);
    const auto isTaken = [&](QPoint p) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](QPoint t) { return (t - p).manhattanLength() < step / 2; });
    };
    // Each step down and right; past the room, from the top-left again,
    // a little further right each round, so that no place comes twice.
    for (int round = 0, tries = 0; isTaken(at) && tries < 200; ++tries) {
        QPoint next = at + QPoint(step, step);
        if (next.x() > last.x() || next.y() > last.y()) {
            ++round;
            next = inside(free.topLeft() + QPoint(round * step / 2, 0));
            if (next.x() >= last.x() && round > 1)
                break; // no free place: stand on the last one tried
        }
        at = next;
    }
    return QRect(at, size);
}

namespace {

QMargins frameOf(const QWidget &window)
{
    const QRect inner = window.geometry(), outer = window.frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // Not yet framed by the window manager: what it is likely to add.
    return frame.isNull() ? kAssumedFrame : frame;
}

// The frames' top-left of the other tool windows on show.
QList<QPoint> otherToolWindows(const QWidget &window)
{
    QList<QPoint> places;
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && other->property("zintraToolWindow").toBool())
            places << other->frameGeometry().topLeft();
    return places;
}

// Sets the window at the place (its frame's top-left, its inside's size),
// smaller than its layout would have it if the free area is smaller than
// that. The inside is placed, below and right of the frame's top-left by
// the frame: a window not yet mapped has no frame for move() to reckon
// with, and under a window manager such as openbox move() then puts the
// inside where the frame should be, and the title bar above the screen.
void standAt(QWidget &window, const QRect &place, const QMargins &frame)
{
    const QSize smallest = window.minimumSize().expandedTo(window.minimumSizeHint());
    if (smallest.width() > place.width() || smallest.height() > place.height())
        window.setMinimumSize(smallest.boundedTo(place.size()));
    window.setGeometry(QRect(place.topLeft() + QPoint(frame.left(), frame.top()), place.size()));
}

} // namespace

void placeToolWindow(QWidget &window, const QWidget *main)
{
    const QScreen *screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    window.setProperty("zintraToolWindow", true);
    const QByteArray saved = platform::openUserSettings()->value(geometryKey(window)).toByteArray();
    if (!saved.isEmpty() && window.restoreGeometry(saved)) {
        // A place on a screen no longer there, or larger than this one,
        // comes back inside the free area.
        const QMargins frame = frameOf(window);
        standAt(window, fitToolWindow(QRect(window.pos(), window.size()), free, frame), frame);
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
    const QMargins frame = frameOf(window);
    // As wide as the room beside the content allows, but never so narrow
    // that its tables scroll sideways: then it stands as far right as it can.
    QSize size = window.size();
    const int widthBeside = room.right() + 1 - besideContent.x() - frame.left() - frame.right();
    constexpr int kNarrowest = 600; // a table of figures still readable
    const int narrowest = std::max(kNarrowest, window.minimumSizeHint().width());
    size.setWidth(std::max(std::min(size.width(), widthBeside), narrowest));
    standAt(window, fitToolWindow(QRect(besideContent, size), free, frame, otherToolWindows(window)), frame);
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
