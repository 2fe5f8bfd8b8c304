/*
 * Shows the program's help as one read-only text box that fills a dialog. The text is a fixed
 * table of lines in Spanish; helpLines turns it into strings and the constructor joins them, so
 * nothing is loaded from disk. The constructor also fixes the window's buttons, place, size and
 * colours. After that the window reacts to one event from outside: when it becomes the
 * application's focus window, FormActivate gives the text its pale background.
 */
#include "app/u3zintra.h"

#include "platform/fonts.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The window's outer size is 489 x 331 pixels; a window manager's frame is
// not known before the window is shown, so the client area is the outer size
// less a classic sizeable frame: 4-pixel borders and a 19-pixel caption.
constexpr int kFrameWidth = 489;
constexpr int kFrameHeight = 331;
// Left and right borders together: the client width is 489 - 8 = 481 pixels.
constexpr int kBorders = 2 * 4;
// The caption plus the top and bottom borders, 27 pixels in all, which leaves a client height of
// 331 - 27 = 304.
constexpr int kCaptionAndBorders = 19 + 2 * 4;

// One entry for each line of the text, in display order; an empty entry gives a blank line. The
// accented letters and signs are stored as UTF-8, so the table has to be read with fromUtf8.
const char *const kHelpLines[] = {
    "\"ZINTRA®\"",
    "",
    "'Tipo de vino':",
    "Seleccionar un tipo de vino:'Tinto, Rosado' o 'Blanco, Brandy'",
    "",
    "'Nombre de la muestra':",
    "Escribir el nombre de la muestra. En 'Opciones|Número de muestra' puede activarse",
    "la opción de añadir un número de orden al nombre de la muestra. Si esta opción es 'Sí'",
    "y el nombre no se modifica, el número de orden se incrementa en una unidad",
    "cada vez que se ejecuta el cálculo.",
    "",
    "'Espesor de cubeta':",
    "Escribir el espesor, en mm, de la cubeta usada durante el proceso de medida de",
    "la absorbancia.",
    "",
    "'Valores de absorbancia':",
    "Hay que escribir los valores de la absorbancia a las longitudes de onda indicadas.",
    "Los decimales pueden ir separados por puntos o por comas.",
    "",
    "Hacer click en 'Calcular' o presionar 'Enter' para iniciar el cálculo.",
    "",
    "En el menú principal se encuentran las siguientes opciones:",
    "",
    "'Archivo|Nuevo':",
    "Prepara la cuadrícula y la gráfica para la introducción de nuevos datos.",
    "",
    "'Archivo|Abrir':",
    "Se abre un archivo con la extensión 'vld' y se muestran sus datos en la cuadrícula.",
    "",
    "'Archivo|Guardar':",
    "Se guardan los datos actuales en un archivo con la extensión 'vld'.",
    "",
    "'Archivo|Imprimir':",
    "Se imprimen los datos actuales.",
    "",
    "'Archivo|Salir':",
    "Se cierra ZINTRA.",
    "",
    "'Edición|Borrar todo':",
    "Se borran los datos actuales.",
    "",
    "'Opciones|Número de muestra':",
    "Se puede activar la opción de añadir un número de orden al nombre de la muestra.",
    "Si esta opción es 'Sí' y el nombre no se modifica, el número de orden se",
    "incrementa en una unidad cada vez que se ejecuta el cálculo.",
    "",
    "'Ayuda|Acerca de ZINTRA':",
    "Información sobre ZINTRA.",
    "",
    "Menú desplegable:",
    "Pulsando el botón derecho del ratón se despliega un menú con las opciones",
    "más importantes del menú principal.",
    "",
    "Espacio CIELAB:",
    "A medida que se calculan las coordenadas de color, se representan las posiciones",
    "de las muestras sobre el plano a*-b* y el eje L*. El número que aparece es el",
    "que corresponde a la fila, en la cuadrícula, de la muestra considerada. Si alguna",
    "de estas muestras se ve ocultada por otra calculada más tarde, puede hacerse visible",
    "pulsando sobre cualquier celda de la fila correspondiente.",
    "Esto último se puede usar para visualizar muestras calculadas previamente y",
    "recuperadas de un archivo 'vld'.",
    "",
    "",
};

} // namespace

namespace app {

// Builds a new list on each call and keeps the empty entries, since they are the spacing between
// the topics once the lines are joined.
QStringList helpLines()
{
    QStringList lines;
    for (const char *line : kHelpLines)
        lines.append(QString::fromUtf8(line));
    return lines;
}

} // namespace app

TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Ayuda de Veladia 1.1"));
    // CustomizeWindowHint drops the default title bar controls, so each wanted one has to be named
    // here. No minimize button is asked for, and the help stays above the other windows while the
    // user works in them.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(false);
    setFont(platform::windowFont());
    move(229, 150);
    resize(kFrameWidth - kBorders, kFrameHeight - kCaptionAndBorders);
    // The window's own colour is the tooltip background; the text hides it.
    QPalette window = palette();
    // The tooltip colour is taken from the current palette, so it follows the desktop's theme
    // rather than a fixed value.
    window.setColor(QPalette::Window, window.color(QPalette::ToolTipBase));
    setPalette(window);
    setAutoFillBackground(true);

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setPlainText(app::helpLines().join(QLatin1Char('\n')));
    RichEdit1->setReadOnly(true);
    // Read-only, but the caret and keyboard selection still work.
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setUndoRedoEnabled(false);
    // With the vertical bar permanently shown the text keeps the same width, and with the
    // horizontal one off a long line has to wrap inside the box.
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A selection stays visible when the text loses the focus: the colours
    // of an inactive selection are those of an active one.
    QPalette text = RichEdit1->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        text.setColor(QPalette::Inactive, role, text.color(QPalette::Active, role));
    RichEdit1->setPalette(text);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);

    // The signal is sent for the whole application, hence the comparison with this window's own
    // handle. Both pointers can be null: the active one when no window of the application has the
    // focus, the handle before the window is first created. Testing the active one first keeps two
    // nulls from passing for a match. Giving this dialog as the context ends the connection when
    // it is destroyed.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *active) {
        if (active && active == windowHandle())
            FormActivate();
    });
}

// Starts from the text box's present palette and changes one colour, so the selection colours set
// in the constructor are kept. Running it again at each activation gives the same result.
void TForm3::FormActivate()
{
    QPalette text = RichEdit1->palette();
    text.setColor(QPalette::Base, QColor(255, 255, 235));
    RichEdit1->setPalette(text);
}
