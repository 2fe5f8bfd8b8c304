#include "app/mainwindow/u1zintra.h"

#include "app/windows/menushortcuts.h"
#include "app/windows/pictures.h"
#include "app/windows/toolwindows.h"
#include "platform/fonts.h"
#include "platform/imagecontrol.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>

namespace {

// The window's controls stand at fixed pixel positions; the content spans
// 799 × 547 pixels with the status bar, and scroll bars appear when the
// window is smaller.
constexpr int kContentWidth = 799;
constexpr int kStatusBarHeight = 26;
// 547 - 26 = 521 pixels, which is where the table and the diagram panel end: top 217 plus height
// 304.
constexpr int kContentHeight = 547 - kStatusBarHeight;

// Hands back the same pointer with its own type, so a control can be created, positioned and
// stored in its member in one expression. The position is relative to the widget's parent.
template<typename Widget> Widget *place(Widget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

// Labels size themselves to their text.
QLabel *label(QWidget *parent, const QString &text, int left, int top)
{
    auto *result = new QLabel(text, parent);
    result->move(left, top);
    result->adjustSize();
    return result;
}

// The bold font is set before adjustSize, which measures with the current font; the other way
// round the label would be sized for the thinner text and cut it off.
QLabel *boldLabel(QWidget *parent, const QString &text, int left, int top)
{
    auto *result = new QLabel(text, parent);
    QFont bold = result->font();
    bold.setBold(true);
    result->setFont(bold);
    result->move(left, top);
    result->adjustSize();
    return result;
}

QFrame *panel(QWidget *parent, QFrame::Shadow shadow, int lineWidth)
{
    auto *result = new QFrame(parent);
    result->setFrameStyle(QFrame::Panel | shadow);
    result->setLineWidth(lineWidth);
    return result;
}

} // namespace

TForm1::TForm1(platform::Messages &messages, QWidget *parent) : QMainWindow(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ZINTRA - Coordenadas"));
    setFont(platform::windowFont());
    // Restored bounds; start-up shows the window maximised.
    setGeometry(209, 120, 519, 404);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // not a stop of the Tab order
    // Made as the window's child at once: the controls are measured in the
    // window font from the start, never first in the desktop's default font.
    auto *content = new QWidget(this);
    // A scroll area leaves its widget's size alone by default. The fixed size therefore keeps the
    // pixel positions valid, and a smaller window scrolls instead of squeezing the controls.
    content->setFixedSize(kContentWidth, kContentHeight);
    buildControls(content);
    // From here the scroll area owns the content, and it becomes its parent in place of the
    // window.
    m_scroll->setWidget(content);
    setCentralWidget(m_scroll);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);

    buildMenus();
    buildPopupMenu();

    FormCreate();
    // F1 in a tool window opens the Help at that window's topic.
    app::setHelpShower([this](const QString &topic) { showHelpTopic(topic); });
    // The window opens with the focus in the first stop of its Tab order, as
    // New and Clear all leave it: a name typed at once lands in its box.
    NomMuestra->setFocus(Qt::OtherFocusReason);
}

// The help shower is kept outside this object and captures this, so it is cleared here; otherwise
// F1 in a tool window could call into a destroyed main window.
TForm1::~TForm1()
{
    app::setHelpShower({});
}

// Takes windows that already exist, whereas attachWindowMakers takes functions that create them on
// demand. Both only store what they are given.
void TForm1::attachWindows(TForm2 *about, TForm3 *help, TForm4 *numbering)
{
    m_about = about;
    m_help = help;
    m_numbering = numbering;
}

// The makers that app::createForms passes return the existing window when there is one, so calling
// them again never makes a second About, Help or numbering dialog.
void TForm1::attachWindowMakers(std::function<TForm2 *()> about, std::function<TForm3 *()> help,
                                std::function<TForm4 *()> numbering)
{
    m_makeAbout = std::move(about);
    m_makeHelp = std::move(help);
    m_makeNumbering = std::move(numbering);
}

void TForm1::buildControls(QWidget *content)
{
    Panel1 = place(panel(content, QFrame::Sunken, 1), 2, -1, 797, 3);

    GroupBox1 = place(new QGroupBox(QStringLiteral("Tipo de vino"), content), 11, 15, 216, 41);
    RadioButton1 = place(new QRadioButton(QStringLiteral("Tinto, Rosado"), GroupBox1), 12, 14, 113, 17);
    RadioButton2 = place(new QRadioButton(QStringLiteral("Blanco, Brandy"), GroupBox1), 110, 14, 99, 17);
    RadioButton1->setChecked(true);

    Label6 = label(content, QStringLiteral("Nombre de la muestra"), 20, 72);
    NomMuestra = place(new QLineEdit(content), 24, 89, 93, 21);
    Label4 = label(content, QStringLiteral("Espesor de cubeta"), 137, 72);
    Espesor = place(new QLineEdit(content), 158, 89, 41, 21);
    Label5 = label(content, QStringLiteral("mm"), 203, 93);

    GroupBox2 = place(new QGroupBox(QStringLiteral("Valores de absorbancia"), content), 269, 15, 374, 96);
    Label1 = label(GroupBox2, QStringLiteral("450 nm"), 36, 24);
    Label3 = label(GroupBox2, QStringLiteral("520 nm"), 128, 24);
    Label2 = label(GroupBox2, QStringLiteral("570 nm"), 218, 24);
    Label12 = label(GroupBox2, QStringLiteral("630 nm"), 304, 24);
    PrimLong = place(new QLineEdit(GroupBox2), 19, 42, 68, 21);
    SegLong = place(new QLineEdit(GroupBox2), 109, 42, 68, 21);
    TercLong = place(new QLineEdit(GroupBox2), 199, 42, 67, 21);
    CuartLong = place(new QLineEdit(GroupBox2), 287, 42, 68, 21);

    Image1 = place(new QLabel(content), 662, 38, 120, 61);
    Image1->setPixmap(app::pngPicture(QStringLiteral(":/zintra/logo.png")));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label10 = boldLabel(
        content, QStringLiteral("Las coordenadas obtenidas están referidas a cubeta de 2 mm para"), 23, 122);
    Label11 = boldLabel(
        content, QStringLiteral("tintos y rosados y a cubeta de 10 mm para blancos y brandies"), 24, 139);
    for (QLabel *white : {Label10, Label11}) {
        QPalette colours = white->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        white->setPalette(colours);
    }

    Calcular = place(new QPushButton(QStringLiteral("Calcular"), content), 514, 125, 75, 25);
    Calcular->setDefault(true);
    Calcular->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    Guardar = place(new QPushButton(QStringLiteral("Guardar"), content), 647, 125, 75, 25);

    Panel3 = place(panel(content, QFrame::Raised, 1), 8, 164, 442, 41);
    Label7 = boldLabel(Panel3, QStringLiteral("Coordenadas con iluminante D65 y observador 10°"), 76, 13);
    Panel4 = place(panel(content, QFrame::Raised, 1), 454, 164, 340, 41);
    Label8 = boldLabel(Panel4, QStringLiteral("Posición de la muestra en el espacio CIELAB"), 43, 13);

    Resultados1 = place(new platform::StringGrid(content), 8, 217, 443, 304);
    Resultados1->setDefaultColumnWidth(41);
    Resultados1->setRowCount(13);

    Panel2 = place(panel(content, QFrame::Sunken, 2), 454, 217, 341, 304);
    Imagen = place(new platform::ImageControl(Panel2), 1, 2, 301, 301);
    Image2 = place(new platform::ImageControl(Panel2), 304, 2, 38, 300);
    Panel5 = place(panel(content, QFrame::Raised, 1), 754, 218, 4, 303);
    Panel5->raise();

    // Tab visits the entries, then Guardar, then the selected wine type.
    setTabOrder(NomMuestra, Espesor);
    setTabOrder(Espesor, PrimLong);
    setTabOrder(PrimLong, SegLong);
    setTabOrder(SegLong, TercLong);
    setTabOrder(TercLong, CuartLong);
    setTabOrder(CuartLong, Guardar);
    setTabOrder(Guardar, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, NomMuestra);
    // Of the two wine types only the selected one is a Tab stop.
    const auto tabStopOnSelectedType = [this] {
        RadioButton1->setFocusPolicy(RadioButton1->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        RadioButton2->setFocusPolicy(RadioButton2->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    tabStopOnSelectedType();
    connect(RadioButton1, &QRadioButton::toggled, this, tabStopOnSelectedType);

    // Enter in any entry runs the calculation, as the default button would.
    for (QLineEdit *entry : {NomMuestra, Espesor, PrimLong, SegLong, TercLong, CuartLong})
        connect(entry, &QLineEdit::returnPressed, this, &TForm1::CalcularClick);
    connect(Calcular, &QPushButton::clicked, this, &TForm1::CalcularClick);
    connect(Guardar, &QPushButton::clicked, this, &TForm1::GuardarClick);
    Resultados1->onSelectCell
        = [this](int column, int row, bool &canSelect) { Resultados1SelectCell(column, row, canSelect); };
    Resultados1->onCellEdited = [this](int, int) { emit tableChanged(); };
    Resultados1->onCopy = [this] { CopiarSeleccion(); };
    Resultados1->onPaste = [this] { PegarMediciones(); };

    content->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(content, &QWidget::customContextMenuRequested, this,
            [this, content](const QPoint &point) { PopupMenu1->popup(content->mapToGlobal(point)); });
}

// The order of the items is part of the program's logic, because the pop-up menu and the Guardar
// button find their actions by position. Putting an item or a separator ahead of others means
// changing the numbers passed to menuItem.
void TForm1::buildMenus()
{
    Principal = menuBar();
    // An empty key sequence leaves the item without a shortcut, so items with and without one are
    // made the same way.
    const auto item = [this](QMenu *menu, const QString &caption, const QKeySequence &shortcut,
                             void (TForm1::*handler)()) {
        QAction *action = menu->addAction(caption);
        action->setShortcut(shortcut);
        // The shortcuts work wherever the focus is in this window.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    Archivo = Principal->addMenu(QStringLiteral("&Archivo"));
    Nuevo1 = item(Archivo, QStringLiteral("&Nuevo"), QKeySequence(Qt::CTRL | Qt::Key_N),
                  &TForm1::Borrartodo1Click);
    Abrir1
        = item(Archivo, QStringLiteral("&Abrir"), QKeySequence(Qt::CTRL | Qt::Key_A), &TForm1::Abrir1Click);
    Guardar1 = item(Archivo, QStringLiteral("&Guardar"), QKeySequence(Qt::CTRL | Qt::Key_G),
                    &TForm1::Guardar1Click);
    Archivo->addSeparator();
    Imprimir1 = item(Archivo, QStringLiteral("&Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_I),
                     &TForm1::Imprimir1Click);
    Archivo->addSeparator();
    Salir1
        = item(Archivo, QStringLiteral("&Salir"), QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::Salir1Click);

    Edicin1 = Principal->addMenu(QStringLiteral("&Edición"));
    Borrartodo1 = item(Edicin1, QStringLiteral("&Borrar todo"), QKeySequence(), &TForm1::Borrartodo1Click);

    Opciones1 = Principal->addMenu(QStringLiteral("&Opciones"));
    Nmerodemuestra1 = item(Opciones1, QStringLiteral("Número de &muestra"), QKeySequence(),
                           &TForm1::Nmerodemuestra1Click);

    // The lab's colour workflow beyond the Calculate command.
    Herramientas1 = Principal->addMenu(QStringLiteral("&Herramientas"));
    Recuperar1 = item(Herramientas1, QStringLiteral("&Recuperar una tabla anterior…"),
                      QKeySequence(Qt::CTRL | Qt::Key_R), &TForm1::Recuperar1Click);
    Herramientas1->addSeparator();
    Espectros1 = item(Herramientas1, QStringLiteral("&Espectros…"), QKeySequence(Qt::CTRL | Qt::Key_E),
                      &TForm1::Espectros1Click);
    Herramientas1->addSeparator();
    Comparacion1 = item(Herramientas1, QStringLiteral("&Comparación de color…"),
                        QKeySequence(Qt::CTRL | Qt::Key_D), &TForm1::Comparacion1Click);
    Mostrartodas1 = item(Herramientas1, QStringLiteral("&Mostrar todas las muestras"),
                         QKeySequence(Qt::CTRL | Qt::Key_M), &TForm1::Mostrartodas1Click);
    Herramientas1->addSeparator();
    Copiartabla1 = item(Herramientas1, QStringLiteral("Co&piar tabla"),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &TForm1::Copiartabla1Click);
    Importarmediciones1 = item(Herramientas1, QStringLiteral("&Importar mediciones…"), QKeySequence(),
                               &TForm1::Importarmediciones1Click);
    ExportarCSV1
        = item(Herramientas1, QStringLiteral("E&xportar a CSV…"), QKeySequence(), &TForm1::ExportarCSV1Click);
    ExportarExcel1 = item(Herramientas1, QStringLiteral("Exportar a Exce&l (.xlsx)…"), QKeySequence(),
                          &TForm1::ExportarExcel1Click);
    ExportarPDF1 = item(Herramientas1, QStringLiteral("Exportar informe P&DF…"), QKeySequence(),
                        &TForm1::ExportarPDF1Click);
    Herramientas1->addSeparator();
    Indices1 = item(Herramientas1, QStringLiteral("Intensidad y &tonalidad (OIV)…"),
                    QKeySequence(Qt::CTRL | Qt::Key_T), &TForm1::Indices1Click);
    Historial1 = item(Herramientas1, QStringLiteral("&Historial de muestras…"),
                      QKeySequence(Qt::CTRL | Qt::Key_H), &TForm1::Historial1Click);
    Mezcla1 = item(Herramientas1, QStringLiteral("Ensayos de me&zcla…"), QKeySequence(Qt::CTRL | Qt::Key_B),
                   &TForm1::Mezcla1Click);

    Ayuda1 = Principal->addMenu(QStringLiteral("A&yuda"));
    Ayuda = item(Ayuda1, QStringLiteral("A&yuda"), QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm1::AyudaClick);
    Ayuda1->addSeparator();
    Acercade1 = item(Ayuda1, QStringLiteral("Acerca de ZINTRA"), QKeySequence(), &TForm1::Acercade1Click);

    // An edit box would keep Ctrl+A (select all) and Ctrl+Y (redo) for
    // itself; the window's own shortcuts win over it.
    auto *priority = new app::MenuShortcuts(this);
    // The list names every action that was given a shortcut above, and it reads the keys from the
    // actions, so it must come after they are made. A new item with a shortcut belongs here too,
    // or an entry box may keep its key.
    for (QAction *action : {Nuevo1, Abrir1, Guardar1, Imprimir1, Salir1, Ayuda, Recuperar1, Espectros1,
                            Comparacion1, Mostrartodas1, Copiartabla1, Indices1, Historial1, Mezcla1})
        priority->add(action->shortcut());
    // An event filter sees only the objects it is installed on, so each entry box needs it, and so
    // does the editor the table uses for its cells.
    for (QLineEdit *entry : {NomMuestra, Espesor, PrimLong, SegLong, TercLong, CuartLong})
        entry->installEventFilter(priority);
    Resultados1->editor()->installEventFilter(priority);
    app::addTableFocusKey(*this, *Resultados1, *Resultados1->editor(), *NomMuestra);
}

// These items show no shortcuts: the keys stay with the main menu's actions, since the same key on
// two actions of one window would be ambiguous.
void TForm1::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    const auto item = [this](const QString &caption, void (TForm1::*handler)()) {
        connect(PopupMenu1->addAction(caption), &QAction::triggered, this, handler);
    };
    item(QStringLiteral("Nuevo"), &TForm1::Nuevo2Click);
    item(QStringLiteral("Abrir"), &TForm1::Abrir2Click);
    item(QStringLiteral("Guardar"), &TForm1::Guardar2Click);
    item(QStringLiteral("Borrar todo"), &TForm1::Borrartodo2Click);
    PopupMenu1->addSeparator();
    item(QStringLiteral("Imprimir"), &TForm1::Imprimir2Click);
    PopupMenu1->addSeparator();
    item(QStringLiteral("Ayuda"), &TForm1::Ayuda2Click);
    PopupMenu1->addSeparator();
    item(QStringLiteral("Número de muestra"), &TForm1::Nmerodemuestra2Click);
    PopupMenu1->addSeparator();
    item(QStringLiteral("Salir"), &TForm1::Salir2Click);
}

// Positions count from zero and include separators. In Archivo, Nuevo is 0, Abrir 1, Guardar 2, a
// separator 3, Imprimir 4, a separator 5 and Salir 6. The position must exist, because at() does
// not accept one outside the list.
QAction *TForm1::menuItem(QMenu *menu, int position) const
{
    return menu->actions().at(position);
}

// Called once, at the end of construction, when the table and both image controls are in place.
// The window makers are attached only later, so nothing run from here may count on them.
void TForm1::FormCreate()
{
    PrepararTabla();
    DibujarPlanoAB();
    DibujarEscalaL();
}

void TForm1::Salir1Click()
{
    // Goes through the ordinary closing of the window, as its close button does. The other forms
    // do not count for quitting, so closing this one lets the event loop end.
    close();
}

// The pop-up items and the Guardar button have no logic of their own: each
// runs the main-menu item found at its menu and position.
void TForm1::GuardarClick()
{
    // Triggering the action, rather than calling its handler, means that disabling the menu item
    // also stops this button.
    menuItem(Archivo, 2)->trigger();
}

void TForm1::Nuevo2Click()
{
    menuItem(Archivo, 0)->trigger();
}

void TForm1::Abrir2Click()
{
    menuItem(Archivo, 1)->trigger();
}

void TForm1::Guardar2Click()
{
    menuItem(Archivo, 2)->trigger();
}

void TForm1::Borrartodo2Click()
{
    menuItem(Edicin1, 0)->trigger();
}

void TForm1::Imprimir2Click()
{
    // 4 and not 3, because the separator after Guardar takes a position of its own.
    menuItem(Archivo, 4)->trigger();
}

void TForm1::Ayuda2Click()
{
    menuItem(Ayuda1, 0)->trigger();
}

void TForm1::Nmerodemuestra2Click()
{
    menuItem(Opciones1, 0)->trigger();
}

void TForm1::Salir2Click()
{
    // Two separators, at 3 and 5, come before Salir, the last entry of Archivo.
    menuItem(Archivo, 6)->trigger();
}
