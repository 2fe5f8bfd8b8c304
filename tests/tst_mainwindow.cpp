// The main window as a user meets it: where every control stands, the menus
// and the pop-up menu, the forwarding of the pop-up items and the Guardar
// button, the shortcuts, Enter, the Tab order and the error box.

#include "app/forms.h"
#include "app/windows/u2zintra_about.h"
#include "app/windows/u5zintra_splash.h"
#include "platform/imagecontrol.h"
#include "platform/stringgrid.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

#include <cmath>

// Drives the main window through Qt Test and compares what it shows and does with tables of
// expected values. The fixture builds a window before a test row and destroys it after, and tests
// reach it through m_form and read the reported texts from m_messages. Tests that depend on focus
// or shortcuts call showActive() first, and those that check only the wiring of menu items
// disconnect the handlers before triggering anything. Two tests build the program's whole set of
// forms with app::createForms and a message sink of their own, and the last one runs the built
// program as a separate process.
class TestMainWindow : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test pairs a function with its rows by name: `x_data` feeds `x`. Renaming one half alone
    // leaves the other without rows or without a test.
    void controlsStandAtTheirPlaces_data();
    void controlsStandAtTheirPlaces();
    void captionsAndStartState();
    void contentScrollsWhenTheWindowIsSmall();

    void mainMenu_data();
    void mainMenu();
    void popupMenu_data();
    void popupMenu();
    void popupItemsAndGuardarRunTheMainMenuItem_data();
    void popupItemsAndGuardarRunTheMainMenuItem();

    void shortcutsReachTheMenuFromEveryEditBox_data();
    void shortcutsReachTheMenuFromEveryEditBox();
    void editBoxesKeepTheirOwnKeys();
    void enterInEveryEditBoxCalculates_data();
    void enterInEveryEditBoxCalculates();
    void tabVisitsTheEntriesThenGuardarThenTheWineType();
    void f6MovesIntoTheTableAndBack();
    void newTableStartsAtRowOneWithNoSelection();
    void programStartsWithTheFocusInNomMuestra();
    void noLabelOfAnyWindowClipsItsText();
    void toolWindowsCloseWithEscape_data();
    void toolWindowsCloseWithEscape();
    void errorBoxShowsTheErrorText();
    void salirClosesTheWindow();
    void programStartsAndEndsWithExitCodeZero();

private:
    QWidget *control(const QString &name) const;
};

// Qt Test calls this before a test function and again for each of its data rows, so text, focus or
// disconnected handlers from one row never reach the next.
void TestMainWindow::init()
{
    // Set before the window is built, so that a standard path looked up during construction is
    // already the test one.
    QStandardPaths::setTestModeEnabled(true); // the tool windows' places stay out of the user's settings
    createWindow();
}

// Runs after a failed row as well: a failing QVERIFY or QCOMPARE only returns from the test
// function.
void TestMainWindow::cleanup()
{
    destroyWindow();
}

// Finds a control by the name a data row carries. Rows hold names and not pointers because Qt Test
// runs the `_data` functions before init(), when the row's window does not exist yet.
QWidget *TestMainWindow::control(const QString &name) const
{
    TForm1 &f = *m_form;
    // Built anew on each call from the current m_form, so no pointer to a destroyed window is kept
    // between rows. A control that a new row names must be added here too.
    const std::pair<const char *, QWidget *> controls[] = {
        {"Panel1", f.Panel1},
        {"GroupBox1", f.GroupBox1},
        {"RadioButton1", f.RadioButton1},
        {"RadioButton2", f.RadioButton2},
        {"Label6", f.Label6},
        {"NomMuestra", f.NomMuestra},
        {"Label4", f.Label4},
        {"Espesor", f.Espesor},
        {"Label5", f.Label5},
        {"GroupBox2", f.GroupBox2},
        {"Label1", f.Label1},
        {"Label3", f.Label3},
        {"Label2", f.Label2},
        {"Label12", f.Label12},
        {"PrimLong", f.PrimLong},
        {"SegLong", f.SegLong},
        {"TercLong", f.TercLong},
        {"CuartLong", f.CuartLong},
        {"Image1", f.Image1},
        {"Label10", f.Label10},
        {"Label11", f.Label11},
        {"Calcular", f.Calcular},
        {"Guardar", f.Guardar},
        {"Panel3", f.Panel3},
        {"Label7", f.Label7},
        {"Panel4", f.Panel4},
        {"Label8", f.Label8},
        {"Resultados1", f.Resultados1},
        {"Panel2", f.Panel2},
        {"Imagen", f.Imagen},
        {"Image2", f.Image2},
        {"Panel5", f.Panel5},
    };
    for (const auto &[controlName, widget] : controls)
        if (name == QLatin1String(controlName))
            return widget;
    // An unknown name gives null, which controlsStandAtTheirPlaces reports as a failure with that
    // name. "window" is not in the table and must be handled by the caller.
    return nullptr;
}

// Positions are relative to the parent given in the row, not to the window: PrimLong at 19,42
// inside GroupBox2 at 269,15 stands at 288,57 of the content.
void TestMainWindow::controlsStandAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent"); // "window" is the scrolled content
    QTest::addColumn<QRect>("geometry"); // width and height -1: a label sized by its text
    QTest::addColumn<QString>("text");

    // The control's name doubles as the row's tag, so a failure report says which control is out
    // of place.
    const auto row = [](const char *name, const char *parent, QRect geometry, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << geometry << text;
    };
    // With y at -1 and a height of 3, the panel's first pixel row lies above the content and two
    // rows remain in view.
    row("Panel1", "window", {2, -1, 797, 3}, {});
    row("GroupBox1", "window", {11, 15, 216, 41}, QStringLiteral("Tipo de vino"));
    row("RadioButton1", "GroupBox1", {12, 14, 113, 17}, QStringLiteral("Tinto, Rosado"));
    row("RadioButton2", "GroupBox1", {110, 14, 99, 17}, QStringLiteral("Blanco, Brandy"));
    row("Label6", "window", {20, 72, -1, -1}, QStringLiteral("Nombre de la muestra"));
    row("NomMuestra", "window", {24, 89, 93, 21}, {});
    row("Label4", "window", {137, 72, -1, -1}, QStringLiteral("Espesor de cubeta"));
    row("Espesor", "window", {158, 89, 41, 21}, {});
    row("Label5", "window", {203, 93, -1, -1}, QStringLiteral("mm"));
    row("GroupBox2", "window", {269, 15, 374, 96}, QStringLiteral("Valores de absorbancia"));
    row("Label1", "GroupBox2", {36, 24, -1, -1}, QStringLiteral("450 nm"));
    row("Label3", "GroupBox2", {128, 24, -1, -1}, QStringLiteral("520 nm"));
    row("Label2", "GroupBox2", {218, 24, -1, -1}, QStringLiteral("570 nm"));
    row("Label12", "GroupBox2", {304, 24, -1, -1}, QStringLiteral("630 nm"));
    row("PrimLong", "GroupBox2", {19, 42, 68, 21}, {});
    row("SegLong", "GroupBox2", {109, 42, 68, 21}, {});
    row("TercLong", "GroupBox2", {199, 42, 67, 21}, {});
    row("CuartLong", "GroupBox2", {287, 42, 68, 21}, {});
    row("Image1", "window", {662, 38, 120, 61}, {});
    row("Label10", "window", {23, 122, -1, -1},
        QStringLiteral("Las coordenadas obtenidas están referidas a cubeta de 2 mm para"));
    row("Label11", "window", {24, 139, -1, -1},
        QStringLiteral("tintos y rosados y a cubeta de 10 mm para blancos y brandies"));
    row("Calcular", "window", {514, 125, 75, 25}, QStringLiteral("Calcular"));
    row("Guardar", "window", {647, 125, 75, 25}, QStringLiteral("Guardar"));
    row("Panel3", "window", {8, 164, 442, 41}, {});
    row("Label7", "Panel3", {76, 13, -1, -1},
        QStringLiteral("Coordenadas con iluminante D65 y observador 10°"));
    row("Panel4", "window", {454, 164, 340, 41}, {});
    row("Label8", "Panel4", {43, 13, -1, -1}, QStringLiteral("Posición de la muestra en el espacio CIELAB"));
    row("Resultados1", "window", {8, 217, 443, 304}, {});
    row("Panel2", "window", {454, 217, 341, 304}, {});
    row("Imagen", "Panel2", {1, 2, 301, 301}, {});
    row("Image2", "Panel2", {304, 2, 38, 300}, {});
    // A child of the content although it stands over Panel2. It ends at 754 + 4 = 758, which is
    // where Image2 begins: 454 + 304.
    row("Panel5", "window", {754, 218, 4, 303}, {});
}

void TestMainWindow::controlsStandAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    QWidget *widget = control(name);
    QVERIFY2(widget, qPrintable(name));
    // The scrolled content has no entry in control(), so it is reached as the parent of Panel1.
    // The parent is compared before the geometry because the same numbers under another parent
    // would be another place in the window.
    QWidget *expectedParent
        = parent == QLatin1String("window") ? m_form->Panel1->parentWidget() : control(parent);
    QCOMPARE(widget->parentWidget(), expectedParent);
    // A negative width marks a label whose size follows from its font and text, so just its top
    // left corner is compared.
    if (geometry.width() < 0)
        QCOMPARE(widget->pos(), geometry.topLeft());
    else
        QCOMPARE(widget->geometry(), geometry);

    // A widget of none of the four kinds below, such as a panel or the table, leaves this empty
    // and so matches the rows whose text is {}. QString compares null and empty as equal, so an
    // empty edit box matches too.
    QString shown;
    if (auto *labelWidget = qobject_cast<QLabel *>(widget))
        shown = labelWidget->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        shown = group->title();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        shown = edit->text();
    QCOMPARE(shown, text);
}

// Checks the window as built: nothing is typed or clicked first, so a value here is one that the
// construction itself must set.
void TestMainWindow::captionsAndStartState()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - Coordenadas"));
    QVERIFY(m_form->RadioButton1->isChecked());
    QVERIFY(!m_form->RadioButton2->isChecked());
    QVERIFY(m_form->Calcular->isDefault());
    // Click focus leaves Calcular and the table out of the Tab order, which the Tab and F6 tests
    // rely on. Calcular is still reached by keyboard, through Enter in an edit box.
    QCOMPARE(m_form->Calcular->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(m_form->Resultados1->focusPolicy(), Qt::ClickFocus);
    // The same 26 pixels are taken off the content's height in contentScrollsWhenTheWindowIsSmall,
    // so the two numbers change together.
    QCOMPARE(m_form->StatusBar1->height(), 26);
    QVERIFY(m_form->StatusBar1->currentMessage().isEmpty());
    // errorBoxShowsTheErrorText expects this same value after a failed calculation, as proof that
    // the row did not advance.
    QCOMPARE(m_form->filaActual(), 1);
    QCOMPARE(m_form->numOrden(), 0);
    QCOMPARE(m_form->font().pixelSize(), 11);
    QVERIFY(m_form->Label10->font().bold());
    QCOMPARE(m_form->Label10->palette().color(QPalette::WindowText), QColor(Qt::white));
    QVERIFY(m_form->Label7->font().bold());
    QCOMPARE(m_form->Panel2->lineWidth(), 2);
    QCOMPARE(m_form->Panel2->frameShadow(), QFrame::Sunken);
    QCOMPARE(m_form->Panel3->frameShadow(), QFrame::Raised);
    QCOMPARE(m_form->Panel5->frameShadow(), QFrame::Raised);
    // normalGeometry() gives the size outside the maximised state, so the check does not depend on
    // how the window is currently shown.
    QCOMPARE(m_form->normalGeometry().size(), QSize(519, 404));
}

// The window is made smaller than its content both ways, 519 by 404 against 799 by 521, so both
// scroll bars must have a range.
void TestMainWindow::contentScrollsWhenTheWindowIsSmall()
{
    m_form->resize(519, 404);
    m_form->show();
    // The scroll area works out its ranges when it is laid out, so the test waits until the window
    // is really on screen before reading them.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    auto *scroll = qobject_cast<QScrollArea *>(m_form->centralWidget());
    QVERIFY(scroll);
    // The content keeps its full size whatever the window's size; shrinking it to fit would move
    // or cut the controls placed at fixed positions.
    QCOMPARE(scroll->widget()->size(), QSize(799, 547 - 26));
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
}

// Positions count the separators, because QMenu::actions() lists them as well. Inserting an item
// therefore shifts the later rows, and also the positions used by the popup and shortcut tables
// further down.
void TestMainWindow::mainMenu_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption"); // empty: a separator
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("Archivo 0 Nuevo") << 0 << 0 << "&Nuevo" << QKeySequence(QStringLiteral("Ctrl+N"));
    QTest::newRow("Archivo 1 Abrir") << 0 << 1 << "&Abrir" << QKeySequence(QStringLiteral("Ctrl+A"));
    QTest::newRow("Archivo 2 Guardar") << 0 << 2 << "&Guardar" << QKeySequence(QStringLiteral("Ctrl+G"));
    QTest::newRow("Archivo 3 separator") << 0 << 3 << "" << QKeySequence();
    QTest::newRow("Archivo 4 Imprimir") << 0 << 4 << "&Imprimir" << QKeySequence(QStringLiteral("Ctrl+I"));
    QTest::newRow("Archivo 5 separator") << 0 << 5 << "" << QKeySequence();
    QTest::newRow("Archivo 6 Salir") << 0 << 6 << "&Salir" << QKeySequence(QStringLiteral("Ctrl+S"));
    QTest::newRow("Edicion 0 Borrar todo") << 1 << 0 << "&Borrar todo" << QKeySequence();
    QTest::newRow("Opciones 0 Numero de muestra") << 2 << 0 << "Número de &muestra" << QKeySequence();
    QTest::newRow("Herramientas 0 Recuperar")
        << 3 << 0 << "&Recuperar una tabla anterior…" << QKeySequence(QStringLiteral("Ctrl+R"));
    QTest::newRow("Herramientas 1 separator") << 3 << 1 << "" << QKeySequence();
    QTest::newRow("Herramientas 2 Espectros")
        << 3 << 2 << "&Espectros…" << QKeySequence(QStringLiteral("Ctrl+E"));
    QTest::newRow("Herramientas 3 separator") << 3 << 3 << "" << QKeySequence();
    QTest::newRow("Herramientas 4 Comparacion")
        << 3 << 4 << "&Comparación de color…" << QKeySequence(QStringLiteral("Ctrl+D"));
    QTest::newRow("Herramientas 5 Mostrar todas")
        << 3 << 5 << "&Mostrar todas las muestras" << QKeySequence(QStringLiteral("Ctrl+M"));
    QTest::newRow("Herramientas 6 separator") << 3 << 6 << "" << QKeySequence();
    QTest::newRow("Herramientas 7 Copiar tabla")
        << 3 << 7 << "Co&piar tabla" << QKeySequence(QStringLiteral("Ctrl+Shift+C"));
    QTest::newRow("Herramientas 8 Importar") << 3 << 8 << "&Importar mediciones…" << QKeySequence();
    QTest::newRow("Herramientas 9 CSV") << 3 << 9 << "E&xportar a CSV…" << QKeySequence();
    // The letters after "&" are distinct within this menu: E and x already belong to Espectros and
    // the CSV item, so this one answers to l. A new item needs a letter that is still free.
    QTest::newRow("Herramientas 10 Excel") << 3 << 10 << "Exportar a Exce&l (.xlsx)…" << QKeySequence();
    QTest::newRow("Herramientas 11 PDF") << 3 << 11 << "Exportar informe P&DF…" << QKeySequence();
    QTest::newRow("Herramientas 12 separator") << 3 << 12 << "" << QKeySequence();
    QTest::newRow("Herramientas 13 Intensidad y tonalidad")
        << 3 << 13 << "Intensidad y &tonalidad (OIV)…" << QKeySequence(QStringLiteral("Ctrl+T"));
    QTest::newRow("Herramientas 14 Historial")
        << 3 << 14 << "&Historial de muestras…" << QKeySequence(QStringLiteral("Ctrl+H"));
    QTest::newRow("Herramientas 15 Ensayos de mezcla")
        << 3 << 15 << "Ensayos de me&zcla…" << QKeySequence(Qt::CTRL | Qt::Key_B);
    QTest::newRow("Ayuda 0 Ayuda") << 4 << 0 << "A&yuda" << QKeySequence(QStringLiteral("Ctrl+Y"));
    QTest::newRow("Ayuda 1 separator") << 4 << 1 << "" << QKeySequence();
    QTest::newRow("Ayuda 2 Acerca de") << 4 << 2 << "Acerca de ZINTRA" << QKeySequence();
}

// Each row checks one item, but also the number of menus and the length of its own menu, so an
// item added without a row makes the existing rows of that menu fail.
void TestMainWindow::mainMenu()
{
    QFETCH(int, menu);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);

    const QList<QAction *> menus = m_form->Principal->actions();
    QCOMPARE(menus.size(), 5);
    const QStringList titles
        = {QStringLiteral("&Archivo"), QStringLiteral("&Edición"), QStringLiteral("&Opciones"),
           QStringLiteral("&Herramientas"), QStringLiteral("A&yuda")};
    QCOMPARE(menus.at(menu)->text(), titles.at(menu));
    const QList<QAction *> items = menus.at(menu)->menu()->actions();
    // Item counts per menu, separators included, in the order of the titles. Comparing them first
    // also keeps the at() below within the list.
    const int sizes[] = {7, 1, 1, 16, 3};
    QCOMPARE(items.size(), sizes[menu]);
    QAction *item = items.at(position);
    QCOMPARE(item->isSeparator(), caption.isEmpty());
    if (!caption.isEmpty())
        QCOMPARE(item->text(), caption);
    // Runs for separators and items without a key too, where both sides must be an empty sequence.
    QCOMPARE(item->shortcut(), shortcut);
}

void TestMainWindow::popupMenu_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption"); // empty: a separator

    // The captions carry no "&", unlike their main menu counterparts. The array holds 12 entries,
    // the number that the loop below and popupMenu() both repeat.
    const char *captions[] = {"Nuevo", "Abrir", "Guardar", "Borrar todo",       "", "Imprimir",
                              "",      "Ayuda", "",        "Número de muestra", "", "Salir"};
    for (int i = 0; i < 12; ++i)
        QTest::addRow("position %d", i) << i << QString::fromUtf8(captions[i]);
}

void TestMainWindow::popupMenu()
{
    QFETCH(int, position);
    QFETCH(QString, caption);

    const QList<QAction *> items = m_form->PopupMenu1->actions();
    QCOMPARE(items.size(), 12);
    QAction *item = items.at(position);
    QCOMPARE(item->isSeparator(), caption.isEmpty());
    QCOMPARE(item->text(), caption);
    // The keys belong to the main menu alone. Qt treats a key bound to two active actions as
    // ambiguous and triggers neither.
    QVERIFY(item->shortcut().isEmpty());
}

// Gives each popup entry the main menu item it must run, by menu and position there. The popup
// positions left out, 4, 6, 8 and 10, are its separators.
void TestMainWindow::popupItemsAndGuardarRunTheMainMenuItem_data()
{
    QTest::addColumn<int>("popupPosition"); // -1: the Guardar button
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("position");

    QTest::newRow("Nuevo") << 0 << 0 << 0;
    QTest::newRow("Abrir") << 1 << 0 << 1;
    QTest::newRow("Guardar") << 2 << 0 << 2;
    QTest::newRow("Borrar todo") << 3 << 1 << 0;
    QTest::newRow("Imprimir") << 5 << 0 << 4;
    QTest::newRow("Ayuda") << 7 << 4 << 0;
    QTest::newRow("Numero de muestra") << 9 << 2 << 0;
    QTest::newRow("Salir") << 11 << 0 << 6;
    QTest::newRow("Guardar button") << -1 << 0 << 2;
}

void TestMainWindow::popupItemsAndGuardarRunTheMainMenuItem()
{
    QFETCH(int, popupPosition);
    QFETCH(int, menu);
    QFETCH(int, position);

    // Every main-menu item is cut from its handler, so that only the
    // forwarding itself is seen.
    QList<std::pair<QAction *, QSignalSpy *>> spies;
    // Spies go on the items of all the menus, not just the expected one, so that a popup entry
    // wired to the wrong item, or to two of them, is noticed.
    for (QAction *menuAction : m_form->Principal->actions())
        for (QAction *item : menuAction->menu()->actions()) {
            // A null slot removes all connections from this signal to the window. The popup items
            // and the button are other senders, so the forwarding under test stays connected.
            disconnect(item, &QAction::triggered, m_form.get(), nullptr);
            spies.append({item, new QSignalSpy(item, &QAction::triggered)});
        }
    // Taken by position, the same numbering as in mainMenu_data(): menu 0, position 2 is Guardar.
    QAction *target = m_form->menuItem(m_form->Principal->actions().at(menu)->menu(), position);

    if (popupPosition < 0)
        QTest::mouseClick(m_form->Guardar, Qt::LeftButton);
    else
        m_form->PopupMenu1->actions().at(popupPosition)->trigger();

    // The target must have fired exactly once and the others not at all; a count of 2 would mean
    // the forwarding is connected twice.
    for (const auto &[item, spy] : std::as_const(spies))
        QCOMPARE(spy->count(), item == target ? 1 : 0);
    for (const auto &entry : std::as_const(spies))
        delete entry.second;
}

// Crosses six boxes with twelve keys, 72 rows in all. Ctrl+A is among them although a line edit
// normally takes it as "select all". Ctrl+Shift+C and Ctrl+B have no row; the test sends Ctrl
// alone as the modifier, so the first could not be expressed here.
void TestMainWindow::shortcutsReachTheMenuFromEveryEditBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("position");

    const char *boxes[] = {"NomMuestra", "Espesor", "PrimLong", "SegLong", "TercLong", "CuartLong"};
    const struct
    {
        const char *name;
        int key;
        int menu;
        int position;
    } shortcuts[] = {{"Ctrl+N", Qt::Key_N, 0, 0}, {"Ctrl+A", Qt::Key_A, 0, 1},  {"Ctrl+G", Qt::Key_G, 0, 2},
                     {"Ctrl+I", Qt::Key_I, 0, 4}, {"Ctrl+S", Qt::Key_S, 0, 6},  {"Ctrl+Y", Qt::Key_Y, 4, 0},
                     {"Ctrl+R", Qt::Key_R, 3, 0}, {"Ctrl+E", Qt::Key_E, 3, 2},  {"Ctrl+D", Qt::Key_D, 3, 4},
                     {"Ctrl+M", Qt::Key_M, 3, 5}, {"Ctrl+T", Qt::Key_T, 3, 13}, {"Ctrl+H", Qt::Key_H, 3, 14}};
    for (const char *box : boxes)
        for (const auto &shortcut : shortcuts)
            QTest::addRow("%s in %s", shortcut.name, box)
                << QString::fromLatin1(box) << shortcut.key << shortcut.menu << shortcut.position;
}

void TestMainWindow::shortcutsReachTheMenuFromEveryEditBox()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, menu);
    QFETCH(int, position);

    QAction *target = m_form->menuItem(m_form->Principal->actions().at(menu)->menu(), position);
    // Without this the real command would run, and Ctrl+S would close the window under test.
    disconnect(target, &QAction::triggered, m_form.get(), nullptr);
    QSignalSpy spy(target, &QAction::triggered);

    // Qt matches shortcuts against the active window, so a window that is merely built would not
    // react.
    QVERIFY(showActive());
    auto *edit = qobject_cast<QLineEdit *>(control(box));
    edit->setFocus();
    // Some text must be in the box for the last check to mean anything: it shows that the key
    // neither typed into the box nor changed what was there.
    edit->setText(QStringLiteral("0,5"));
    QTest::keyClick(edit, static_cast<Qt::Key>(key), Qt::ControlModifier);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(edit->text(), QStringLiteral("0,5"));
}

// The counterpart of the shortcut test: Ctrl+C and Ctrl+V must stay with the edit box, which is
// why copying the table needs Shift as well.
void TestMainWindow::editBoxesKeepTheirOwnKeys()
{
    QVERIFY(showActive());
    m_form->PrimLong->setFocus();
    m_form->PrimLong->setText(QStringLiteral("0,25"));
    // Copying without a selection would leave the clipboard as it was, and the paste below would
    // then prove nothing.
    m_form->PrimLong->selectAll();
    QTest::keyClick(m_form->PrimLong, Qt::Key_C, Qt::ControlModifier);
    m_form->SegLong->setFocus();
    QTest::keyClick(m_form->SegLong, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_form->SegLong->text(), QStringLiteral("0,25"));
}

void TestMainWindow::enterInEveryEditBoxCalculates_data()
{
    QTest::addColumn<QString>("box");
    for (const char *box : {"NomMuestra", "Espesor", "PrimLong", "SegLong", "TercLong", "CuartLong"})
        QTest::newRow(box) << QString::fromLatin1(box);
}

// The boxes are still empty, so a calculation stops at once and asks for the cell's thickness.
// That question proves Enter started it, and comparing the whole list proves it started once and
// not twice.
void TestMainWindow::enterInEveryEditBoxCalculates()
{
    QFETCH(QString, box);
    QTest::keyClick(control(box), Qt::Key_Return);
    QCOMPARE(m_messages->messages(), QStringList {QStringLiteral("¿Espesor de cubeta?")});
}

void TestMainWindow::tabVisitsTheEntriesThenGuardarThenTheWineType()
{
    QVERIFY(showActive());
    // Eight stops beginning after NomMuestra and ending on it again, so the loop checks the full
    // circle. Calcular and the table are absent because they take focus by click only.
    const QList<QWidget *> expected
        = {m_form->Espesor,   m_form->PrimLong, m_form->SegLong,      m_form->TercLong,
           m_form->CuartLong, m_form->Guardar,  m_form->RadioButton1, m_form->NomMuestra};
    m_form->NomMuestra->setFocus();
    for (QWidget *next : expected) {
        // The key goes to whichever widget has the focus now, as a user's would, so one wrong stop
        // shows up at that step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // With the other wine type selected, Tab stops at that one instead.
    m_form->RadioButton2->setChecked(true);
    // Guardar is the stop just before the wine type, so a single Tab is enough to see which radio
    // button receives the focus.
    m_form->Guardar->setFocus();
    QTest::keyClick(m_form->Guardar, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_form->RadioButton2);
}

void TestMainWindow::f6MovesIntoTheTableAndBack()
{
    QVERIFY(showActive());
    platform::StringGrid *grid = m_form->Resultados1;
    // The column comes first: column 3, row 2. The QPoint and QRect values below use the same
    // order.
    QVERIFY(grid->selectCell(3, 2));
    // From any box, F6 goes to the table on its current cell, where the
    // table's own keys work; F6 again goes back to the name box.
    for (QWidget *from :
         {static_cast<QWidget *>(m_form->PrimLong), static_cast<QWidget *>(m_form->Guardar)}) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), QPoint(3, 2));
        // Shift+Down extends the selection only if the table itself handles the key. The expected
        // QRect is given by its two corners, both inclusive: one column, rows 2 to 3.
        QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(grid->selection(), QRect(QPoint(3, 2), QPoint(3, 3)));
        QTest::keyClick(grid, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), m_form->NomMuestra);
        // Undoes the extended selection, so the second round starts from the same single cell.
        QVERIFY(grid->selectCell(3, 2));
    }
    // From the cell's editor too, and the grid stays out of the Tab order.
    grid->setFocus();
    // F2 opens the cell's editor, a separate widget that takes the focus, so F6 has to work from
    // there as well as from the table.
    QTest::keyClick(grid, Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), grid->editor());
    QTest::keyClick(grid->editor(), Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), m_form->NomMuestra);
    // Ten presses are more than the eight stops of the Tab circle, so the whole circle is covered
    // at least once.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != grid);
    }
}

void TestMainWindow::newTableStartsAtRowOneWithNoSelection()
{
    QVERIFY(showActive());
    platform::StringGrid *grid = m_form->Resultados1;
    // Enough rows to scroll. The selection is then put far down, and the check that the scroll bar
    // has moved makes the later comparison with 0 meaningful.
    grid->setRowCount(40);
    QVERIFY(grid->selectCell(2, 30));
    QVERIFY(grid->extendSelection(4, 35));
    QVERIFY(grid->verticalScrollBar()->value() > 0);
    // Drops what the preparation may have reported, so the last check sees only the messages of
    // Nuevo.
    m_messages->clear();
    m_form->Nuevo1->trigger();
    // One cell is a rectangle with equal corners, so this says both that the table is back at
    // column 1, row 1 and that the earlier range is gone.
    QCOMPARE(grid->selection(), QRect(QPoint(1, 1), QPoint(1, 1)));
    QCOMPARE(grid->verticalScrollBar()->value(), 0);
    QCOMPARE(m_form->Resultados1->cell(1, 1), QString()); // no hook ran: no commas written
    QVERIFY(m_messages->shown.isEmpty());
}

void TestMainWindow::programStartsWithTheFocusInNomMuestra()
{
    // As main() starts the program: every window, the splash showing, then
    // the main window maximised.
    FakeMessages messages;
    app::createForms(messages);
    // A failing check returns early, and the guard still destroys the forms then. It is declared
    // after `messages`, so the forms go while the sink they were given still exists.
    const auto forms = qScopeGuard([] { app::destroyForms(); });
    Form1->showMaximized();
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QCOMPARE(QApplication::focusWidget(), Form1->NomMuestra);
    // Typed into whatever has the focus, not into a named box. The two comparisons below then show
    // that the text reached the name box and none of it the thickness box.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tinto"));
    QCOMPARE(Form1->NomMuestra->text(), QStringLiteral("Tinto"));
    QCOMPARE(Form1->Espesor->text(), QString());
}

namespace {

// Why a label does not show its whole text, or an empty text when it does.
// Plain text is measured line by line; rich text as a document in the
// label's font; a word-wrapped label needs the height its lines take. The
// text must also lie inside the label's parent, which would clip it.
QString clipping(const QLabel *label)
{
    // Requires a label with a parent, which holds for the caller because it finds labels as
    // descendants of a window. The checks run in order, width, height, then position in the
    // parent, and the first that fails supplies the text returned.
    const int margin = label->margin();
    const QRect area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QString text = label->text();
    int width = 0;
    int height = 0;
    if (label->wordWrap()) {
        // A wrapped label leaves `width` at 0, so the width check below cannot fail for it; too
        // little room shows as too many lines, that is, as height.
        height = label->heightForWidth(label->width());
    } else if (label->textFormat() == Qt::RichText
               || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        // QTextDocument adds a margin of 4 pixels on each side by default, which would make the
        // text seem 8 pixels wider and higher than the label draws it.
        document.setDocumentMargin(0);
        document.setHtml(text);
        // The document measures in fractions, so sizes are rounded up: 100.2 needs 101 pixels, and
        // 100 would cut the last one.
        width = int(std::ceil(document.idealWidth()));
        height = int(std::ceil(document.size().height()));
    } else {
        const QFontMetrics metrics = label->fontMetrics();
        QString shown = text;
        if (label->buddy() != nullptr) // "&x" is a mnemonic, "&&" an ampersand
            shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        const QStringList lines = shown.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        // The first line takes the font's height and each further one a line spacing: three lines
        // with a height of 13 and a spacing of 15 need 13 + 2 × 15 = 43 pixels.
        height = metrics.height() + int(lines.size() - 1) * metrics.lineSpacing();
    }
    const QString name
        = QStringLiteral("%1 \"%2\" of %3").arg(label->objectName(), text, label->window()->objectName());
    if (width > area.width())
        return QStringLiteral("%1 is %2 px wide for a text of %3 px").arg(name).arg(area.width()).arg(width);
    if (height > area.height())
        return QStringLiteral("%1 is %2 px high for a text of %3 px")
            .arg(name)
            .arg(area.height())
            .arg(height);
    // Where the text stands in the label, as its alignment puts it, and so
    // in its parent.
    const QRect shown = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                            QSize(label->wordWrap() ? area.width() : width, height), area)
                            .translated(label->pos());
    // `shown` has been moved by the label's position, so it is in the same coordinates as the
    // parent's rect(). A text of 30 pixels at x 200 in a parent 220 wide ends at 230 and is
    // reported, even if it fits its label.
    if (!label->parentWidget()->rect().contains(shown))
        return QStringLiteral("%1 reaches out of its parent: text at %2,%3 %4x%5 in %6x%7")
            .arg(name)
            .arg(shown.x())
            .arg(shown.y())
            .arg(shown.width())
            .arg(shown.height())
            .arg(label->parentWidget()->width())
            .arg(label->parentWidget()->height());
    return QString();
}

} // namespace

void TestMainWindow::noLabelOfAnyWindowClipsItsText()
{
    FakeMessages messages;
    app::createForms(messages);
    const auto forms = qScopeGuard([] { app::destroyForms(); });
    // About is made when first shown (Help holds no label); the numbering
    // dialog and the tools windows open as their commands open them.
    TForm2 about;
    Form1->Nmerodemuestra1Click();
    Form1->Espectros1Click();
    Form1->Comparacion1Click();
    QSet<const QWidget *> measured;
    // Each tab of a window in front in turn (the Espectros window's second
    // tab holds the instrument's folder).
    for (int tab = 0; tab < 2; ++tab) {
        for (QTabWidget *tabs : Form1->findChildren<QTabWidget *>())
            tabs->setCurrentIndex(std::min(tab, tabs->count() - 1));
        QApplication::processEvents(); // the layouts' pending requests, as the event loop runs them
        for (QWidget *window : QApplication::topLevelWidgets()) {
            for (const QLabel *label : window->findChildren<QLabel *>()) {
                // A picture, or not shown (hidden, or on a tab not in front).
                if (label->text().isEmpty() || !label->isVisibleTo(window))
                    continue;
                measured.insert(window);
                const QString why = clipping(label);
                QVERIFY2(why.isEmpty(), qPrintable(why));
            }
        }
    }
    const QList<const QWidget *> windows {Form1, &about, Form4, Form5};
    for (const QWidget *window : windows)
        QVERIFY2(measured.contains(window), qPrintable(window->objectName()));
    QStringList toolWindows;
    for (const QWidget *window : std::as_const(measured))
        if (window->parentWidget() == Form1)
            toolWindows << window->windowTitle();
    toolWindows.sort();
    QCOMPARE(toolWindows.join(QLatin1Char('|')), QStringLiteral("Comparación de color|Espectros"));
}

void TestMainWindow::toolWindowsCloseWithEscape_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("Ctrl+E Espectros") << int(Qt::Key_E) << QStringLiteral("Espectros");
    QTest::newRow("Ctrl+D Comparación de color") << int(Qt::Key_D) << QStringLiteral("Comparación de color");
}

// Here the menu handlers stay connected, so the shortcut opens the real window.
void TestMainWindow::toolWindowsCloseWithEscape()
{
    QFETCH(int, key);
    QFETCH(QString, title);
    QVERIFY(showActive());
    QTest::keyClick(m_form->NomMuestra, static_cast<Qt::Key>(key), Qt::ControlModifier);
    // Activation arrives through the event loop, so the condition is polled until another window
    // is active instead of being checked once.
    QTRY_VERIFY(QApplication::activeWindow() && QApplication::activeWindow() != m_form.get());
    QWidget *window = QApplication::activeWindow();
    QCOMPARE(window->windowTitle(), title);
    // Escape goes to the focused widget, as from a keyboard, so a widget that swallowed the key
    // would be found. If nothing in the window has the focus, the window itself gets it.
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

// Two boxes hold bad input, "1.5" where an integer is needed and "x" in PrimLong. Just the first
// is reported, so the thickness is converted before the absorbances and the calculation stops
// there.
void TestMainWindow::errorBoxShowsTheErrorText()
{
    m_form->Espesor->setText(QStringLiteral("1.5"));
    m_form->PrimLong->setText(QStringLiteral("x"));
    m_form->SegLong->setText(QStringLiteral("0"));
    m_form->TercLong->setText(QStringLiteral("0"));
    m_form->CuartLong->setText(QStringLiteral("0"));
    QTest::mouseClick(m_form->Calcular, Qt::LeftButton);
    QCOMPARE(m_messages->errors(), QStringList {QStringLiteral("'1.5' is not a valid integer value")});
    QVERIFY(m_messages->messages().isEmpty());
    // The failed calculation must not use up a table row: the next valid one still goes to row 1.
    QCOMPARE(m_form->filaActual(), 1);
}

void TestMainWindow::salirClosesTheWindow()
{
    m_form->show();
    // Makes sure the window was up first; otherwise the final check would pass without Salir doing
    // anything.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->Salir1->trigger();
    QVERIFY(!m_form->isVisible());
}

void TestMainWindow::programStartsAndEndsWithExitCodeZero()
{
    QProcess program;
    // setProcessEnvironment() replaces the whole environment, so the two variables are added to a
    // copy of the current one. With them alone the program would lose such settings as its library
    // paths.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Nothing here closes the program, so it has to end by itself while this variable is set;
    // otherwise the wait below runs out.
    environment.insert(QStringLiteral("ZINTRA_QUIT_WHEN_IDLE"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZINTRA_BINARY), {});
    // False after 30 seconds without an end, and also when the program could not be started.
    QVERIFY(program.waitForFinished(30000));
    // Checked before the exit code, which is meaningful only after a normal end and not after a
    // crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// Supplies a main() with a QApplication, which widgets need. The class is declared in a .cpp file,
// so its generated meta-object code has to be included below.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
