// What every tool window does alike, driven as a person would on each of
// them: Esc on an open list, calendar or cell editor closes that alone and
// then the window; F1 opens the Help at the window's own topic; the place
// and size come back after a restart, and a place off the screen comes back
// onto it; the first opening stands beside the main window; every window
// fits the screen, its title bar on it, and new ones cascade; no two controls
// of a window, or of a dialog it asks, share an Alt+letter, and the letter
// runs its command.

#include "app/windows/blendwindow.h"
#include "app/windows/comparisonwindow.h"
#include "app/windows/controlchartwindow.h"
#include "app/windows/evolutionwindow.h"
#include "app/windows/historysettingsdialog.h"
#include "app/windows/historywindow.h"
#include "app/windows/indiceswindow.h"
#include "app/windows/spectrawindow.h"
#include "app/windows/toolwindows.h"
#include "app/windows/u3zintra_help.h"
#include "fakeresultstable.h"
#include "history/store.h"
#include "platform/usersettings.h"
#include "windowfixture.h"
#include "winespectrum.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QUuid>

namespace {

enum Kind { Spectra, Comparison, Indices, History, Evolution, ControlChart, Blend, HistorySettings };
// The dialogs the windows' commands ask for, through platform::Messages.
enum Dialog { NoDialog, Correct, Void, Restore, Merge, RegisterTrial };

history::Record oneRecord(const QString &method, const QString &wineType)
{
    history::Record r;
    r.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A fixed instant in UTC keeps the record the same on every run and in every time zone; only
    // the uuid is new each time, so that two records never share one.
    r.instant = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    r.method = method;
    r.wineType = wineType;
    r.labelTyped = r.label = QStringLiteral("Crianza");
    r.cells = {QStringLiteral("27.711"), QStringLiteral("19.671"), QStringLiteral("8.413"),
               QStringLiteral("51.45"),  QStringLiteral("45.12"),  QStringLiteral("17.64"),
               QStringLiteral("43.00"),  QStringLiteral("13.67")};
    return r;
}

// A control's hold on an Alt+letter key of its window.
struct Mnemonic
{
    QKeySequence key;
    QString control; // "QPushButton «I&ncorporar…»"
    const QObject *receiver; // what Qt gives the key to
    bool takesKeyNow; // shown and enabled: Qt passes over hidden and disabled controls
    QList<std::pair<const QStackedWidget *, int>> pages; // the pages of stacks (tabs) it is on
};

QString describe(const QObject *object)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(object))
        return QStringLiteral("%1 «%2»").arg(QLatin1String(object->metaObject()->className()),
                                             button->text());
    return QStringLiteral("%1 %2").arg(QLatin1String(object->metaObject()->className()),
                                       object->objectName());
}

// Every Alt+letter the controls of window hold: buttons (check boxes and
// radio buttons too), labels with a buddy, group boxes, tabs, the menu bar's
// menus and shortcuts. A disabled control counts, as it is enabled when it
// applies; a hidden one does not (Qt gives it no key), unless it is on a page
// of a stack that is not shown now: it holds its key once its tab is chosen.
QList<Mnemonic> mnemonicsOf(const QWidget *window)
{
    QList<Mnemonic> found;
    const auto add = [&](const QWidget *widget, const QObject *receiver, const QKeySequence &key,
                         const QString &control, bool enabled) {
        if (key.isEmpty() || widget->window() != window)
            return;
        Mnemonic m {key, control, receiver, enabled && widget->isVisible() && widget->isEnabled(), {}};
        for (const QWidget *w = widget; w != window; w = w->parentWidget()) {
            if (const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget()))
                m.pages.append({stack, stack->indexOf(w)});
            else if (w->isHidden())
                return;
        }
        found.append(m);
    };
    const auto kind = [](const QObject *o) { return QLatin1String(o->metaObject()->className()); };
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        add(button, button, button->shortcut(), describe(button), true);
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy())
            add(label, label, QKeySequence::mnemonic(label->text()),
                QStringLiteral("%1 «%2»").arg(kind(label), label->text()), true);
    for (const QGroupBox *box : window->findChildren<QGroupBox *>())
        add(box, box, QKeySequence::mnemonic(box->title()),
            QStringLiteral("%1 «%2»").arg(kind(box), box->title()), true);
    for (const QTabBar *bar : window->findChildren<QTabBar *>())
        for (int i = 0; i < bar->count(); ++i)
            add(bar, bar, QKeySequence::mnemonic(bar->tabText(i)),
                QStringLiteral("tab «%1»").arg(bar->tabText(i)), bar->isTabEnabled(i));
    for (const QMenuBar *bar : window->findChildren<QMenuBar *>())
        for (const QAction *menu : bar->actions())
            add(bar, bar, QKeySequence::mnemonic(menu->text()), QStringLiteral("menu «%1»").arg(menu->text()),
                menu->isEnabled());
    for (const QShortcut *shortcut : window->findChildren<QShortcut *>())
        if (const auto *owner = qobject_cast<const QWidget *>(shortcut->parent());
            owner && shortcut->key()[0].keyboardModifiers() == Qt::AltModifier)
            add(owner, shortcut, shortcut->key(),
                QStringLiteral("QShortcut %1").arg(shortcut->key().toString()), shortcut->isEnabled());
    return found;
}

// Two pages of one tab widget are never shown together: their controls may
// hold the same key.
bool onOtherPages(const Mnemonic &m, const Mnemonic &other)
{
    for (const auto &[stack, page] : m.pages)
        for (const auto &[otherStack, otherPage] : other.pages)
            if (stack == otherStack && page != otherPage)
                return true;
    return false;
}

// Holds back every shortcut Qt delivers, so that no command runs, and
// records whom Qt gave it to and whether Qt found it ambiguous (then it only
// moves the focus between the controls that share it).
class ShortcutProbe : public QObject
{
public:
    struct Taken
    {
        const QObject *receiver;
        bool ambiguous;
    };
    QList<Taken> taken;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        taken.append({watched, static_cast<QShortcutEvent *>(event)->isAmbiguous()});
        return true;
    }
};

// What is wrong with the Alt+letters of the active window: the keys two
// controls share (two pages of one tab widget may share one), and, every
// Alt+letter pressed as a person presses it, what Qt did otherwise than the
// controls found say (a key that only moves the focus, a key taken by a
// control of a kind not looked for, a key held that runs nothing). Empty
// when nothing is.
QString mnemonicProblems(QWidget *window)
{
    QStringList problems;
    const QList<Mnemonic> held = mnemonicsOf(window);
    QList<QKeySequence> keys;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        keys << QKeySequence(Qt::ALT | Qt::Key(letter));
    for (const Mnemonic &m : held)
        if (!keys.contains(m.key))
            keys << m.key;
    for (const QKeySequence &key : keys) {
        QStringList sharing;
        QList<const Mnemonic *> same;
        for (const Mnemonic &m : held)
            if (m.key == key)
                same << &m;
        for (const Mnemonic *m : same)
            for (const Mnemonic *other : same)
                if (m != other && !onOtherPages(*m, *other) && !sharing.contains(m->control))
                    sharing << m->control;
        if (!sharing.isEmpty())
            problems
                << QStringLiteral("%1 shared by %2").arg(key.toString(), sharing.join(QStringLiteral(", ")));
    }
    ShortcutProbe probe;
    qApp->installEventFilter(&probe);
    for (const QKeySequence &key : keys) {
        QWidget *focus = QApplication::focusWidget();
        QWidget *target = focus && focus->window() == window ? focus : window;
        const Qt::Key code = key[0].key();
        probe.taken.clear();
        QTest::sendKeyEvent(QTest::Click, target, code, QString(QChar(code)).toLower(), Qt::AltModifier);
        QStringList now;
        for (const Mnemonic &m : held)
            if (m.key == key && m.takesKeyNow)
                now << m.control;
        for (const ShortcutProbe::Taken &taken : probe.taken) {
            const auto holder = std::find_if(held.begin(), held.end(), [&](const Mnemonic &m) {
                return m.key == key && m.receiver == taken.receiver;
            });
            if (taken.ambiguous)
                problems << QStringLiteral("%1 only moves the focus (%2)")
                                .arg(key.toString(), describe(taken.receiver));
            else if (holder == held.end())
                problems << QStringLiteral("%1 taken by %2, not looked for")
                                .arg(key.toString(), describe(taken.receiver));
        }
        if (probe.taken.isEmpty() && !now.isEmpty())
            problems
                << QStringLiteral("%1 runs nothing, though %2 holds it").arg(key.toString(), now.join(u','));
    }
    qApp->removeEventFilter(&probe);
    return problems.join(QLatin1Char('\n'));
}

} // namespace

class tst_ToolWindows : public QObject, public MainWindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void escapeClosesWhatIsOpenFirst_data();
    void escapeClosesWhatIsOpenFirst();
    void helpKeysOpenTheWindowsTopic_data();
    void helpKeysOpenTheWindowsTopic();
    void placeComesBackAfterARestart_data();
    void placeComesBackAfterARestart();
    void firstOpeningStandsBesideTheMainWindow();
    void placeFitsTheFreeArea_data();
    void placeFitsTheFreeArea();
    void everyWindowFitsTheScreen_data();
    void everyWindowFitsTheScreen();
    void newWindowsCascade();
    void headingsAreNotCut_data();
    void headingsAreNotCut();
    void mnemonicsAreNotShared_data();
    void mnemonicsAreNotShared();
    void altLetterRunsTheHistorysCommand_data();
    void altLetterRunsTheHistorysCommand();

private:
    QWidget *make(Kind kind);
    void ask(Dialog dialog, QWidget *window);
    QStringList historyState(const app::HistoryWindow &window) const;
    void windows_data();

    QTemporaryDir m_dir;
    FakeResultsTable m_table;
    history::Location m_location;
    std::unique_ptr<QWidget> m_owned; // the windows the main window does not own
};

void tst_ToolWindows::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // the windows' places stay out of the user's settings
    QVERIFY(m_dir.isValid());
    m_location.sqlitePath = m_dir.filePath(QStringLiteral("historial.sqlite"));
    history::Store store(m_location, QStringLiteral("tool-windows-filler"));
    // And a voided one, newest, for Restaurar; with a rescue file beside
    // the history for Incorporar.
    history::Record voided = oneRecord(history::kMethodFourWavelengths, QStringLiteral("Tinto, Rosado"));
    voided.instant = voided.instant.addDays(1);
    store.insert({oneRecord(history::kMethodFourWavelengths, QStringLiteral("Tinto, Rosado")),
                  oneRecord(history::kMethodOivIndices, QStringLiteral("Blanco")), voided});
    store.change(voided.uuid, history::Field::Voided, QStringLiteral("1"), QStringLiteral("cubeta rayada"),
                 QStringLiteral("María"));
    QFile rescue(m_dir.filePath(QStringLiteral("historial-rescate-2026-05-01_12-00-00-000.sqlite")));
    QVERIFY(rescue.open(QIODevice::WriteOnly));
}

void tst_ToolWindows::init()
{
    // The clearing comes before createWindow(), so that no place stored by an earlier row is there
    // to be read. Qt Test calls init() before every data row, not just once for each test.
    platform::openUserSettings()->clear();
    createWindow();
}

void tst_ToolWindows::cleanup()
{
    // These windows were built on the fixture's *m_messages, so they go before the fixture is
    // taken down.
    m_owned.reset();
    destroyWindow();
    // The shower set by the help test holds a reference to a local list of that test. Dropping it
    // here covers a test that returned early on a failed check too.
    app::setHelpShower({});
}

QWidget *tst_ToolWindows::make(Kind kind)
{
    const auto runs = [](const QString &) { return std::vector<history::ColourRun>(); };
    const auto labels = [](const QString &) { return QStringList {QStringLiteral("Crianza")}; };
    switch (kind) {
    case Spectra:
        m_form->Espectros1->trigger();
        return m_form->spectraWindow();
    case Comparison:
        m_form->Comparacion1->trigger();
        return m_form->comparisonWindow();
    case Indices:
        m_form->Indices1->trigger();
        return m_form->indicesWindow();
    case History: {
        app::HistoryWindow::Source source;
        source.location = [this] { return m_location; };
        source.local = [this] { return m_location; };
        m_owned = std::make_unique<app::HistoryWindow>(m_table, *m_messages, source, nullptr);
        break;
    }
    case Evolution:
        m_owned = std::make_unique<EvolutionWindow>(runs, labels, *m_messages);
        break;
    case ControlChart:
        m_owned = std::make_unique<ControlChartWindow>(runs, labels, *m_messages);
        break;
    case Blend:
        m_form->Mezcla1->trigger();
        return m_form->blendWindow();
    case HistorySettings: {
        history::Settings shared; // the server's fields in use, its list open to choice
        shared.shared = true;
        m_owned = std::make_unique<app::HistorySettingsDialog>(*m_messages, shared, nullptr);
        break;
    }
    }
    m_owned->show();
    return m_owned.get();
}

void tst_ToolWindows::windows_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("Espectros") << int(Spectra);
    QTest::newRow("Comparación de color") << int(Comparison);
    QTest::newRow("Intensidad y tonalidad (OIV)") << int(Indices);
    QTest::newRow("Historial de muestras") << int(History);
    QTest::newRow("Evolución") << int(Evolution);
    QTest::newRow("Gráfico de control") << int(ControlChart);
    QTest::newRow("Ensayos de mezcla") << int(Blend);
    QTest::newRow("Configuración del historial") << int(HistorySettings);
}

void tst_ToolWindows::escapeClosesWhatIsOpenFirst_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("control"); // the n-th list or calendar of the window; -1: a limit cell's editor
    QTest::addColumn<QString>("type"); // "list", "date" or "cell"
    QTest::newRow("Espectros, Valores list") << int(Spectra) << 0 << "list";
    // "none" matches neither branch of the test, so the row goes straight to the last Esc, and its
    // control number is not read.
    QTest::newRow("Comparación, nothing open") << int(Comparison) << 0 << "none";
    QTest::newRow("OIV, Tipo de vino list") << int(Indices) << 0 << "list";
    QTest::newRow("OIV, a limit's cell editor") << int(Indices) << -1 << "cell";
    QTest::newRow("Historial, Método list") << int(History) << 0 << "list";
    // The numbers follow the order in which findChildren() returns the boxes: 1 is the second
    // QComboBox of the window. A box added before it in the window shifts them.
    QTest::newRow("Historial, Tipo de vino list") << int(History) << 1 << "list";
    QTest::newRow("Historial, Desde calendar") << int(History) << 0 << "date";
    QTest::newRow("Gráfico de control, desde calendar") << int(ControlChart) << 0 << "date";
    QTest::newRow("Ensayos de mezcla, Origen list") << int(Blend) << 0 << "list";
    QTest::newRow("Ensayos de mezcla, Referencia list") << int(Blend) << 1 << "list";
    QTest::newRow("Evolución, nothing open") << int(Evolution) << 0 << "none";
    QTest::newRow("Configuración del historial, its list") << int(HistorySettings) << 0 << "list";
}

void tst_ToolWindows::escapeClosesWhatIsOpenFirst()
{
    QFETCH(int, kind);
    QFETCH(int, control);
    QFETCH(QString, type);
    QWidget *window = make(Kind(kind));
    QVERIFY(window);
    window->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, and the keys
    // below are sent to it.
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (type == QLatin1String("list") || type == QLatin1String("date")) {
        QWidget *opened = nullptr;
        if (type == QLatin1String("list")) {
            const QList<QComboBox *> lists = window->findChildren<QComboBox *>();
            // The check comes before the indexing, so a window that lost a list fails the row
            // instead of reading past the end.
            QVERIFY(control < lists.size());
            opened = lists[control];
        } else {
            const QList<QDateEdit *> dates = window->findChildren<QDateEdit *>();
            QVERIFY(control < dates.size());
            opened = dates[control];
            // A disabled edit takes neither the focus nor the click, so it is enabled whatever
            // state the window opened it in.
            opened->setEnabled(true);
        }
        opened->setFocus();
        // Alt+Down opens a combo box's list. A date edit is clicked 6 pixels from its right edge
        // at half height: one of 120 by 24 is clicked at (114, 12).
        if (type == QLatin1String("list"))
            QTest::keyClick(opened, Qt::Key_Down, Qt::AltModifier);
        else // the calendar's arrow
            QTest::mouseClick(opened, Qt::LeftButton, {}, QPoint(opened->width() - 6, opened->height() / 2));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY2(window->isVisible(), "Esc on the open popup closed the window");
        // The focus has to be back on the control, since the last Esc goes to whatever holds it.
        QCOMPARE(QApplication::focusWidget(), opened);
    } else if (type == QLatin1String("cell")) {
        auto *indices = qobject_cast<IndicesWindow *>(window);
        // F2 edits the current cell, so the click must leave the table with one.
        indices->AnadirLimite->click();
        QTest::keyClick(indices->TablaLimites, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        // An item view's editor is a child of its viewport. This tells a cell really being edited
        // from the table merely having the focus.
        QVERIFY(editor && editor->parentWidget() == indices->TablaLimites->viewport());
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY2(window->isVisible(), "Esc in the cell editor closed the window");
        QTRY_COMPARE(QApplication::focusWidget(), indices->TablaLimites);
    }
    // With nothing open, Esc closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The window is still read after closing, so closing must hide it and not delete it.
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(m_messages->errors(), QStringList());
}

void tst_ToolWindows::helpKeysOpenTheWindowsTopic_data()
{
    windows_data();
}

void tst_ToolWindows::helpKeysOpenTheWindowsTopic()
{
    QFETCH(int, kind);
    QStringList asked;
    // Set before any key is pressed: the topics are collected here instead of opening the Help.
    app::setHelpShower([&asked](const QString &topic) { asked << topic; });
    QWidget *window = make(Kind(kind));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // Ctrl+Y too, from an edit box that would keep it as redo.
    QWidget *edit = window->findChild<QLineEdit *>();
    // findChild() takes the first line edit anywhere below the window, perhaps a hidden or
    // disabled one. Such an edit cannot take the focus, so the key then goes to the widget that
    // has it.
    if (edit && edit->isEnabled() && edit->isVisible()) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    }
    // One topic for each key: a third would mean a key handled twice. The size is checked first
    // because a failure returns before asked[0] and asked[1] are read.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1], asked[0]);
    // The topic is in the Help, with lines of its own after it.
    const QStringList help = app::helpLines();
    const auto at = std::find_if(help.begin(), help.end(),
                                 [&](const QString &line) { return line.startsWith(asked[0]); });
    QVERIFY2(at != help.end(), qPrintable(asked[0]));
    QVERIFY(!(at + 1)->isEmpty());
    // And the Help window shows it at the top.
    TForm3 helpWindow;
    helpWindow.showTopic(asked[0]);
    QVERIFY(helpWindow.RichEdit1->textCursor().block().text().startsWith(asked[0]));
}

void tst_ToolWindows::placeComesBackAfterARestart_data()
{
    windows_data();
}

void tst_ToolWindows::placeComesBackAfterARestart()
{
    QFETCH(int, kind);
    QWidget *window = make(Kind(kind));
    const QRect free = window->screen()->availableGeometry();
    const QSize smallest = window->minimumSizeHint().expandedTo(QSize(700, 500));
    // Somewhere else than the first place, inside the screen where the
    // window's smallest size lets it.
    const QRect chosen(free.left() + std::clamp(free.width() - smallest.width(), 0, 37),
                       free.top() + std::clamp(free.height() - smallest.height(), 0, 41), smallest.width(),
                       smallest.height());
    window->setGeometry(chosen);
    window->close();
    // A restart: every window made anew.
    m_owned.reset();
    destroyWindow();
    createWindow();
    window = make(Kind(kind));
    QTRY_VERIFY(window->isVisible());
    const QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                         window->geometry().top() - window->frameGeometry().top(),
                         window->frameGeometry().right() - window->geometry().right(),
                         window->frameGeometry().bottom() - window->geometry().bottom());
    if (free.contains(chosen + frame))
        QCOMPARE(window->geometry(), chosen);
    else // wider or taller than this screen: as large as it lets
        QCOMPARE(window->size(), chosen.size().boundedTo(free.size().shrunkBy(frame)));

    // A place left on a screen no longer there comes back onto this one.
    window->setGeometry(free.right() + 500, free.bottom() + 300, smallest.width(), smallest.height());
    window->close();
    m_owned.reset();
    destroyWindow();
    createWindow();
    window = make(Kind(kind));
    QVERIFY2(free.contains(window->geometry()) || free.contains(window->geometry().topLeft()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(window->x())
                            .arg(window->y())
                            .arg(window->width())
                            .arg(window->height())));
}

void tst_ToolWindows::firstOpeningStandsBesideTheMainWindow()
{
    // The main window is put in the corner and shown first, so that there is room beside it.
    // init() has cleared the settings, which makes this a first opening.
    m_form->move(0, 0);
    QVERIFY(showActive());
    QWidget *window = make(Spectra);
    // Below, only the right and bottom edges get the 8 pixels of slack: 1024 by 768 is taken as
    // 1032 by 776, while left and top stay strict.
    const QRect free = window->screen()->availableGeometry();
    // The window manager's frame is not known before the first showing: a
    // few pixels of it may pass the edge.
    QVERIFY2(free.adjusted(0, 0, 8, 8).contains(window->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                            .arg(window->x())
                            .arg(window->y())
                            .arg(window->width())
                            .arg(window->height())
                            .arg(free.width())
                            .arg(free.height())
                        + QStringLiteral(" at %1,%2").arg(free.x()).arg(free.y())));
    // As far right as the screen lets it, towards the room beside the main
    // window's fixed layout, not over it at the corner.
    QVERIFY2(window->x() > free.left(), qPrintable(QString::number(window->x())));
}

void tst_ToolWindows::placeFitsTheFreeArea_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("free");
    QTest::addColumn<QList<QPoint>>("taken");
    QTest::addColumn<QRect>("place");
    const QRect screen(0, 0, 1280, 800);
    // Frame: 4 px borders, a 30 px title bar (kAssumedFrame).
    QTest::newRow("fits: as it is") << QRect(100, 50, 800, 600) << screen << QList<QPoint>()
                                    << QRect(100, 50, 800, 600);
    QTest::newRow("taller than the screen: shorter, title bar on it")
        << QRect(40, 0, 1197, 800) << screen << QList<QPoint>() << QRect(40, 0, 1197, 766);
    QTest::newRow("below a top panel")
        << QRect(0, 0, 1197, 800) << QRect(0, 24, 1280, 776) << QList<QPoint>() << QRect(0, 24, 1197, 742);
    QTest::newRow("title bar above the screen")
        << QRect(10, -40, 800, 600) << screen << QList<QPoint>() << QRect(10, 0, 800, 600);
    QTest::newRow("past the bottom-right corner")
        << QRect(900, 500, 800, 600) << screen << QList<QPoint>() << QRect(472, 166, 800, 600);
    QTest::newRow("wider than the screen")
        << QRect(300, 0, 1400, 500) << screen << QList<QPoint>() << QRect(0, 0, 1272, 500);
    QTest::newRow("on another window: a step down and right")
        << QRect(100, 50, 800, 600) << screen << QList<QPoint> {{101, 50}} << QRect(130, 80, 800, 600);
    QTest::newRow("two already there") << QRect(100, 50, 800, 600) << screen
                                       << QList<QPoint> {{100, 50}, {130, 80}} << QRect(160, 110, 800, 600);
    QTest::newRow("no room down and right: back near the top-left")
        << QRect(472, 166, 800, 600) << screen << QList<QPoint> {{472, 166}} << QRect(15, 0, 800, 600);
    QTest::newRow("no screen: left as it is")
        << QRect(-50, -50, 800, 600) << QRect() << QList<QPoint>() << QRect(-50, -50, 800, 600);
}

void tst_ToolWindows::placeFitsTheFreeArea()
{
    QFETCH(QRect, wanted);
    QFETCH(QRect, free);
    QFETCH(QList<QPoint>, taken);
    QFETCH(QRect, place);
    QCOMPARE(app::fitToolWindow(wanted, free, app::kAssumedFrame, taken), place);
}

void tst_ToolWindows::everyWindowFitsTheScreen_data()
{
    windows_data();
}

// Each window at its first opening and at a place saved too large: inside
// the free area with the frame around it, however large its contents want
// to be (the test screen is smaller than a laboratory's).
void tst_ToolWindows::everyWindowFitsTheScreen()
{
    QFETCH(int, kind);
    const auto fits = [](const QWidget *window) {
        const QRect free = window->screen()->availableGeometry();
        return free.contains(window->frameGeometry()) ? QString()
                                                      : QStringLiteral("%1,%2 %3x%4 framed in %5x%6")
                                                            .arg(window->x())
                                                            .arg(window->y())
                                                            .arg(window->width())
                                                            .arg(window->height())
                                                            .arg(free.width())
                                                            .arg(free.height());
    };
    QWidget *window = make(Kind(kind));
    QTRY_VERIFY(window->isVisible());
    QVERIFY2(fits(window).isEmpty(), qPrintable(fits(window)));
    const QRect free = window->screen()->availableGeometry();
    window->setGeometry(free.left() - 20, free.top() - 60, free.width() + 300, free.height() + 200);
    window->close();
    m_owned.reset();
    destroyWindow();
    createWindow();
    window = make(Kind(kind));
    QTRY_VERIFY(window->isVisible());
    QVERIFY2(fits(window).isEmpty(), qPrintable(fits(window)));
}

void tst_ToolWindows::newWindowsCascade()
{
    m_form->move(0, 0);
    QVERIFY(showActive());
    QWidget *spectra = make(Spectra);
    QWidget *comparison = make(Comparison);
    QWidget *indices = make(Indices);
    QTRY_VERIFY(spectra->isVisible() && comparison->isVisible() && indices->isVisible());
    const QList<QPoint> places {spectra->pos(), comparison->pos(), indices->pos()};
    QVERIFY2(places[0] != places[1] && places[1] != places[2] && places[0] != places[2],
             qPrintable(QStringLiteral("%1,%2 %3,%4 %5,%6")
                            .arg(places[0].x())
                            .arg(places[0].y())
                            .arg(places[1].x())
                            .arg(places[1].y())
                            .arg(places[2].x())
                            .arg(places[2].y())));
}

void tst_ToolWindows::headingsAreNotCut_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("Espectros") << int(Spectra);
    QTest::newRow("Intensidad y tonalidad (OIV)") << int(Indices);
    QTest::newRow("Historial de muestras") << int(History);
}

void tst_ToolWindows::headingsAreNotCut()
{
    QFETCH(int, kind);
    QWidget *window = make(Kind(kind));
    // A QTableWidget is a QTableView too, so this finds either kind, and only the first table of
    // the window is measured.
    const QTableView *table = window->findChild<QTableView *>();
    QVERIFY(table);
    // Headings are drawn in the header's font, which may differ from that of the cells.
    const QFontMetrics metrics(table->horizontalHeader()->font());
    // The column must be strictly wider than its text: a heading of 80 pixels needs at least 81.
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        const QString heading = table->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(table->columnWidth(c) > metrics.horizontalAdvance(heading),
                 qPrintable(QStringLiteral("%1: %2 px").arg(heading).arg(table->columnWidth(c))));
    }
}

// The dialog the command asks for, asked through the stand-in, which keeps
// its settings and cancels it.
void tst_ToolWindows::ask(Dialog dialog, QWidget *window)
{
    auto *history = qobject_cast<app::HistoryWindow *>(window);
    switch (dialog) {
    case NoDialog:
        break;
    case Correct:
        history->correct();
        break;
    case Void:
        history->voidRecord();
        break;
    case Restore: // on the voided record, the newest once voided ones show
        history->showVoided()->setChecked(true);
        history->search();
        history->restore();
        break;
    case Merge:
        history->mergeRecords();
        break;
    case RegisterTrial: {
        // Two wines of the Espectros list, blended half and half.
        using Candidate = app::BlendWindow::Candidate;
        app::BlendWindow::Sources sources;
        sources.spectra = [] {
            QList<Candidate> wines;
            for (const auto &wine :
                 {testwines::wine("Joven", 0.45, 0.20, 0.10), testwines::wine("Prensa", 1.10, 0.55, 0.35)}) {
                Candidate c;
                c.name = QString::fromStdString(wine.name);
                c.origin = QStringLiteral("Espectros");
                c.spectrum = wine;
                c.measuredPath = 1;
                wines << c;
            }
            return wines;
        };
        sources.recordTrial = [](const history::Record &) { return QString(); };
        auto blend = std::make_unique<app::BlendWindow>(*m_messages, sources, *m_form);
        for (int row : {0, 1}) {
            blend->Candidatos->setCurrentRow(row);
            blend->AnadirVinoClick();
        }
        for (int row : {0, 1})
            blend->Vinos->setItem(row, app::BlendWindow::Proporcion,
                                  new QTableWidgetItem(QStringLiteral("50")));
        QVERIFY(blend->prediction());
        blend->RegistrarEnsayoClick();
        break;
    }
    }
}

void tst_ToolWindows::mnemonicsAreNotShared_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("dialog");
    QTest::newRow("Espectros") << int(Spectra) << int(NoDialog);
    QTest::newRow("Comparación de color") << int(Comparison) << int(NoDialog);
    QTest::newRow("Intensidad y tonalidad (OIV)") << int(Indices) << int(NoDialog);
    QTest::newRow("Historial de muestras") << int(History) << int(NoDialog);
    QTest::newRow("Historial, Corregir el registro") << int(History) << int(Correct);
    QTest::newRow("Historial, Anular el registro") << int(History) << int(Void);
    QTest::newRow("Historial, Restaurar el registro") << int(History) << int(Restore);
    QTest::newRow("Historial, Incorporar al historial") << int(History) << int(Merge);
    QTest::newRow("Evolución") << int(Evolution) << int(NoDialog);
    QTest::newRow("Gráfico de control") << int(ControlChart) << int(NoDialog);
    QTest::newRow("Ensayos de mezcla") << int(Blend) << int(NoDialog);
    QTest::newRow("Ensayos de mezcla, Registrar ensayo") << int(Blend) << int(RegisterTrial);
    QTest::newRow("Configuración del historial") << int(HistorySettings) << int(NoDialog);
}

// Qt runs an Alt+letter only when one control of the active window holds
// it; when two do, it moves the focus between them and runs neither.
void tst_ToolWindows::mnemonicsAreNotShared()
{
    QFETCH(int, kind);
    QFETCH(int, dialog);
    QWidget *window = make(Kind(kind));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (dialog == NoDialog) {
        const QString problems = mnemonicProblems(window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        return;
    }
    // The real dialog, made from the settings the window asked with.
    ask(Dialog(dialog), window);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_messages->forms.size() + m_messages->choices.size(), 1);
    QString problems = QStringLiteral("no dialog opened");
    QTimer::singleShot(0, window, [&problems] {
        auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!shown) { // closed all the same, so that the test does not wait forever
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                    dialog->reject();
            return;
        }
        // Its window counts as active as soon as the window under it is
        // (the transient parent): wait until the dialog itself is.
        shown->activateWindow();
        problems = QTest::qWaitFor([shown] { return QApplication::activeWindow() == shown; })
            ? mnemonicProblems(shown)
            : QStringLiteral("the dialog never became active");
        shown->reject();
    });
    platform::QtMessages real;
    if (m_messages->forms.isEmpty())
        real.askChoice(window, m_messages->choices.first());
    else
        real.askForm(window, m_messages->forms.first());
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QStringList tst_ToolWindows::historyState(const app::HistoryWindow &window) const
{
    QStringList state;
    for (const FakeMessages::Shown &shown : m_messages->shown)
        state << QStringLiteral("box: ") + shown.text.section(QLatin1Char('\n'), 0, 0);
    state << QStringLiteral("samples sent: %1").arg(m_table.added.size());
    const QTabWidget *tabs = window.findChild<QTabWidget *>();
    state << QStringLiteral("tab: ") + tabs->tabText(tabs->currentIndex());
    state << (window.showVoided()->isChecked() ? QStringLiteral("Mostrar anuladas ticked")
                                               : QStringLiteral("Mostrar anuladas not ticked"));
    return state;
}

void tst_ToolWindows::altLetterRunsTheHistorysCommand_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("done");
    QTest::newRow("Alt+I, Verificar integridad") << int(Qt::Key_I) << "box: Registros: 3";
    QTest::newRow("Alt+L, Enviar a la tabla")
        << int(Qt::Key_L) << "box: No se envían a la tabla: 1 registro sin coordenadas de color.";
    QTest::newRow("Alt+N, Incorporar") << int(Qt::Key_N) << "box: Incorporar al historial";
    QTest::newRow("Alt+U, Mostrar anuladas") << int(Qt::Key_U) << "Mostrar anuladas ticked";
    QTest::newRow("Alt+P, Espectro") << int(Qt::Key_P) << "tab: Es&pectro";
    QTest::newRow("Alt+Y, Observaciones y resultados")
        << int(Qt::Key_Y) << "tab: Observaciones &y resultados";
}

// The letter pressed in the history window's search box runs its command,
// and nothing else happens.
void tst_ToolWindows::altLetterRunsTheHistorysCommand()
{
    QFETCH(int, key);
    QFETCH(QString, done);
    auto *window = qobject_cast<app::HistoryWindow *>(make(History));
    window->findChild<QTabWidget *>()->setCurrentIndex(2);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(QApplication::focusWidget(), window->labelText());
    const QStringList before = historyState(*window);
    QTest::keyClick(window->labelText(), Qt::Key(key), Qt::AltModifier);
    const auto changes = [&] {
        QStringList after = historyState(*window);
        for (const QString &item : before)
            after.removeOne(item);
        return after;
    };
    QTRY_COMPARE(changes(), QStringList {done});
}

// Widgets need a QApplication, which this main() creates. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ToolWindows)
#include "tst_toolwindows.moc"
