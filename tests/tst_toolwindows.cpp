// What every tool window does alike, driven as a person would on each of
// them: Esc on an open list, calendar or cell editor closes that alone and
// then the window; F1 opens the Help at the window's own topic; the place
// and size come back after a restart, and a place off the screen comes back
// onto it; the first opening stands beside the main window.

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

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QUuid>

namespace {

// Kinds travel through the data tables as int, because the "kind" column is an int, and are cast
// back for make(). A new window needs an enumerator, a case in make() and a row in windows_data().
// Without the case, make() would run on to m_owned, which cleanup() has left null.
enum Kind { Spectra, Comparison, Indices, History, Evolution, ControlChart, Blend, HistorySettings };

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

} // namespace

// Each data row gets a fresh main window: init() clears the settings and builds it, make() opens
// the tool window under test, and cleanup() takes both down. The history file alone is made once,
// in initTestCase(), and shared by all rows.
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
    void headingsAreNotCut_data();
    void headingsAreNotCut();

private:
    // The pointer returned is borrowed. It dies with m_owned.reset() or with destroyWindow(),
    // depending on the kind, so after a restart it must be fetched again.
    QWidget *make(Kind kind);
    // Not a slot, so Qt Test does not see it; the _data() slots call it to share one list of
    // windows.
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
    // The store lives only for this function, but its rows stay in the file that m_location names,
    // where the history window finds them later. There is one record for each of the two methods.
    history::Store store(m_location, QStringLiteral("tool-windows-filler"));
    store.insert({oneRecord(history::kMethodFourWavelengths, QStringLiteral("Tinto, Rosado")),
                  oneRecord(history::kMethodOivIndices, QStringLiteral("Blanco"))});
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

// Windows of the main window are opened through its own actions, as a user would, and returned at
// once. The others are built here, break out of the switch and are shown at the end, with m_owned
// keeping them alive.
QWidget *tst_ToolWindows::make(Kind kind)
{
    // No runs at all: the evolution and control chart windows must open and behave with nothing to
    // draw.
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
        // The location is looked up through this when the window asks for it, so the test object
        // must outlive the window.
        source.location = [this] { return m_location; };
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
    // The larger of each dimension counts: a hint of 820 by 400 gives 820 by 500. With 700 by 500
    // on a free area of 1024 by 768 at (0, 0), the place below is (37, 41). On one 710 wide, x is
    // only 10; on one 640 wide the difference is negative, x is 0 and the window sticks out.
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
    // The fixture's functions are called directly, so init() and its clearing of the settings do
    // not run and the stored place survives. The old window pointer is invalid from here until
    // make() returns a new one.
    destroyWindow();
    createWindow();
    window = make(Kind(kind));
    QTRY_VERIFY(window->isVisible());
    if (free.contains(chosen))
        QCOMPARE(window->geometry(), chosen);
    else // wider or taller than this screen: its size at least
        QCOMPARE(window->size(), chosen.size());

    // A place left on a screen no longer there comes back onto this one.
    window->setGeometry(free.right() + 500, free.bottom() + 300, smallest.width(), smallest.height());
    // On a free area of 1024 by 768 at (0, 0) the window now stands at (1523, 1067), wholly
    // outside.
    window->close();
    m_owned.reset();
    destroyWindow();
    createWindow();
    window = make(Kind(kind));
    // The top left corner on the screen is enough, so a window larger than the screen can still
    // pass.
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

// Widgets need a QApplication, which this main() creates. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ToolWindows)
#include "tst_toolwindows.moc"
