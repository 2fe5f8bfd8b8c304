#include "app/windows/u3zintra_help.h"

#include "platform/fonts.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The window's outer size is 489 x 331 pixels; a window manager's frame is
// not known before the window is shown, so the client area is the outer size
// less a classic sizeable frame: 4-pixel borders and a 19-pixel caption.
constexpr int kFrameWidth = 489;
constexpr int kFrameHeight = 331;
// The left and right borders together. The height below counts the top and bottom ones as well as
// the caption, 27 pixels in all.
constexpr int kBorders = 2 * 4;
constexpr int kCaptionAndBorders = 19 + 2 * 4;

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
    // The tools, after the original topics.
    "Cuadrícula de resultados:",
    "F6 lleva el foco a la cuadrícula, a su celda actual, y F6 de nuevo lo devuelve al",
    "nombre de la muestra. En la cuadrícula, F2 edita la celda, Mayúsculas con las",
    "flechas selecciona varias celdas, Ctrl+C las copia y Ctrl+V pega mediciones.",
    "",
    "'Herramientas|Recuperar una tabla anterior' (Ctrl+R):",
    "Tras cada cambio, ZINTRA guarda una copia de la tabla. Este comando muestra las",
    "copias de las últimas 20 tablas, la más reciente primero, y abre la elegida como",
    "lo haría 'Archivo|Abrir'.",
    "",
    "'Herramientas|Espectros' (Ctrl+E):",
    "Importa archivos de espectros (de 380 a 780 nm) y calcula el color por el método",
    "de referencia, junto al método de las cuatro longitudes de onda y la diferencia",
    "ΔE00 entre ambos. La referencia (2 o 10 mm) se cambia para todas las filas",
    "seleccionadas. 'Añadir a la tabla' pasa las muestras seleccionadas a la cuadrícula.",
    "",
    "'Herramientas|Comparación de color' (Ctrl+D):",
    "Compara cada muestra de la cuadrícula con una muestra de referencia (ΔL*, Δa*, Δb*,",
    "ΔC*, ΔH*, ΔE*ab y ΔE00) y dice si está dentro de la tolerancia. Debajo, la",
    "estadística de las filas seleccionadas en cualquiera de las dos tablas.",
    "",
    "'Herramientas|Mostrar todas las muestras' (Ctrl+M):",
    "Dibuja las marcas de todas las filas sobre el plano a*-b* y el eje L*, sin cambiar",
    "ninguna celda.",
    "",
    "'Herramientas|Copiar tabla' (Ctrl+Mayúsculas+C):",
    "Copia la cabecera y las filas con datos al portapapeles, para pegarlas en una hoja",
    "de cálculo o un documento.",
    "",
    "'Herramientas|Importar mediciones':",
    "Lee un archivo de texto con una muestra por línea y la calcula como 'Calcular'.",
    "Ctrl+V en la cuadrícula hace lo mismo con el texto del portapapeles. Cada línea",
    "tiene siete campos separados por tabuladores o por punto y coma: nombre, tipo de",
    "vino (tinto, rosado, blanco o brandy), espesor, A450, A520, A570 y A630. Por",
    "ejemplo: Garnacha;tinto;1;0,35;0,50;0,40;0,12",
    "",
    "'Herramientas|Exportar a CSV':",
    "Guarda la cabecera y las filas con datos en un archivo CSV, con punto y coma y",
    "coma decimal, o con comas y punto decimal.",
    "",
    "'Herramientas|Exportar a Excel (.xlsx)':",
    "Guarda la tabla como libro de Excel: los nombres como texto y los valores como",
    "números.",
    "",
    "'Herramientas|Exportar informe PDF':",
    "Guarda el informe impreso en un archivo PDF, con las dos gráficas del espacio",
    "CIELAB y el color de cada muestra.",
    "",
    "'Herramientas|Intensidad y tonalidad (OIV)' (Ctrl+T):",
    "Calcula la intensidad colorante, la tonalidad y la composición del color a partir",
    "de A420, A520 y A620, con los límites del laboratorio.",
    "",
    "'Herramientas|Historial de muestras' (Ctrl+H):",
    "Cada muestra que entra en la tabla queda registrada, con sus datos de medida, en",
    "una base de datos de historial: la de este equipo o un servidor PostgreSQL",
    "compartido ('Configuración…'). Se busca por etiqueta, fechas, método y tipo de",
    "vino; al elegir un registro se ven sus observaciones y resultados, su espectro y",
    "su trazabilidad. Si el servidor no responde, la muestra se guarda en este equipo",
    "como «Pendiente de envío» y se envía cuando vuelve; la ventana muestra entonces",
    "los registros de este equipo.",
    "Lo medido no se cambia nunca. 'Corregir…' cambia la etiqueta, el analista o la",
    "nota del tipo de vino del registro elegido; 'Anular…' lo marca como anulado (sigue",
    "en el historial, en gris, y no se envía a la tabla) y 'Restaurar…' lo deshace.",
    "Cada cambio pide un motivo y queda en la trazabilidad con quién y cuándo.",
    "El sello: cada registro y cada cambio se encadena con el anterior mediante una",
    "huella SHA-256. Las exportaciones (CSV, Excel y PDF) terminan con el número de",
    "registros y el último eslabón de la cadena, para comprobar más tarde una copia o",
    "un papel con la base de datos.",
    "'Verificar integridad' recalcula toda la cadena y dice si algún registro o cambio",
    "se alteró o se borró fuera del programa, y dónde.",
    "'Incorporar…' añade al historial un archivo de rescate (donde se guardan las",
    "muestras cuando el historial no se puede escribir) o, con un servidor, los",
    "registros de este equipo; se reconocen por su identificador y ninguno entra dos",
    "veces.",
    "",
    "'Herramientas|Ensayos de mezcla' (Ctrl+B):",
    "Predice el color de una mezcla de 2 a 6 vinos a partir de sus espectros o de sus",
    "cuatro absorbancias, y busca las proporciones que más se acercan a un color",
    "objetivo dentro de los límites y volúmenes de cada vino. 'Registrar ensayo' guarda",
    "la mezcla prevista en el historial (método Mezcla prevista, con sus vinos y",
    "proporciones); cuando se mide la mezcla real, 'Comparar con la medición' la",
    "compara con lo previsto y deja ambos registros vinculados. 'Abrir ensayo' recupera",
    "un ensayo registrado otro día.",
    "",
    "'Historial|Evolución':",
    "Dibuja L*, C*, h* y ΔE00 de los vinos elegidos a lo largo del tiempo, un color",
    "por vino. El eje horizontal es la fecha de la medición; ΔE00 es la diferencia",
    "con la primera medición de cada vino. h* se lee en grados (0 a 360): la línea no",
    "salta al pasar por 0. Al pasar el ratón sobre un punto se ve su fecha y su valor.",
    "",
    "'Historial|Gráfico de control':",
    "Compara cada medición de un vino de control con su línea de base: las primeras",
    "mediciones (20 por omisión) o las de un intervalo de fechas. La línea continua es",
    "la media de la línea de base; las discontinuas, la media ± 2 s y ± 3 s (s es la",
    "desviación típica). z es la distancia a la media en desviaciones típicas. Los",
    "puntos grises son la línea de base; los azules no incumplen ninguna regla; los",
    "naranjas, solo 1-2s (aviso); los rojos, una regla de acción. Las reglas:",
    "1-2s: una medición más allá de 2 s; es un aviso, revise las siguientes.",
    "1-3s: una medición más allá de 3 s: error aleatorio o sistemático grande.",
    "2-2s: dos mediciones seguidas más allá de 2 s del mismo lado: error sistemático.",
    "R-4s: dos seguidas, una más allá de +2 s y otra de -2 s: error aleatorio.",
    "4-1s: cuatro seguidas más allá de 1 s del mismo lado: deriva sistemática.",
    "10-x: diez seguidas del mismo lado de la media: desplazamiento sistemático.",
    "Ante una regla de acción, revise el equipo y la cubeta y repita la medición",
    "antes de dar resultados. Las infracciones se exportan en PNG, PDF y CSV.",
    "",
    "",
};

} // namespace

namespace app {

// Converts the table anew at each call and keeps its order and its blank lines, which the topic
// search needs to turn an index into a block number.
QStringList helpLines()
{
    QStringList lines;
    // The entries are read as UTF-8, since they hold accents, ® and Δ; the source must be compiled
    // with that encoding for its strings.
    for (const char *line : kHelpLines)
        lines.append(QString::fromUtf8(line));
    return lines;
}

} // namespace app

// Builds the window with the whole text already loaded, so that a topic can be looked up before
// the first showing. The edit box is made before the focus handler is connected, because that
// handler uses it.
TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Ayuda de Veladia 1.1"));
    // With the customise hint the window gets just the buttons named here: maximise and close, but
    // no minimise. It also stays above other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // This takes away the corner grip alone; no fixed size is set.
    setSizeGripEnabled(false);
    setFont(platform::windowFont());
    move(229, 150);
    // 489 - 8 gives a client width of 481 pixels, and 331 - 27 a height of 304.
    resize(kFrameWidth - kBorders, kFrameHeight - kCaptionAndBorders);
    // The window's own colour is the tooltip background; the text hides it.
    QPalette window = palette();
    // The palette is a copy, so the new colour counts only once it is set on the window below.
    window.setColor(QPalette::Window, window.color(QPalette::ToolTipBase));
    setPalette(window);
    setAutoFillBackground(true);

    RichEdit1 = new QPlainTextEdit(this);
    // The separator goes between lines and not after the last, so n entries make exactly n blocks
    // and entry i is block i.
    RichEdit1->setPlainText(app::helpLines().join(QLatin1Char('\n')));
    // This call resets the interaction flags to mouse selection alone, so it must come before the
    // one that adds the keyboard.
    RichEdit1->setReadOnly(true);
    // Read-only, but the caret and keyboard selection still work.
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setUndoRedoEnabled(false);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Nothing is lost without a horizontal bar: the edit box wraps at its own width by default.
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A selection stays visible when the text loses the focus: the colours
    // of an inactive selection are those of an active one.
    QPalette text = RichEdit1->palette();
    // Fill and text colour are copied as a pair; changing one alone could leave selected text hard
    // to read against its background.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        text.setColor(QPalette::Inactive, role, text.color(QPalette::Active, role));
    RichEdit1->setPalette(text);

    auto *layout = new QVBoxLayout(this);
    // Without margins the edit box covers the whole client area, which is what hides the window's
    // own colour.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);

    // The signal reports focus changes among all the application's windows, and a null window when
    // none of them has the focus. The null test matters because this dialog's own handle is null
    // until its native window exists, and two nulls would compare equal. Having the dialog as
    // context ends the connection when it is destroyed.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *active) {
        if (active && active == windowHandle())
            FormActivate();
    });
}

// Starts from the edit box's current palette, so the selection colours set in the constructor
// survive. Repeated calls give the same result, and nothing turns the background back when the
// focus leaves.
void TForm3::FormActivate()
{
    QPalette text = RichEdit1->palette();
    // Given no colour group, this sets the background for the active, inactive and disabled states
    // alike.
    text.setColor(QPalette::Base, QColor(255, 255, 235));
    RichEdit1->setPalette(text);
}

// Moves the caret to the first line that begins with the heading, matching case. For example,
// "'Tipo de vino'" is found at index 2, after the title and a blank line, so the caret goes to
// block 2. A shortened heading stops at the earliest candidate: "'Herramientas|Exportar" finds the
// CSV topic, not the Excel or PDF one. It neither shows nor raises the window. With no match,
// caret and scroll position stay as they were.
void TForm3::showTopic(const QString &heading)
{
    // A fresh list serves as well as the document itself, since the text is read-only and came
    // from the same table.
    const QStringList lines = app::helpLines();
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(heading))
            continue;
        // A cursor made from a block stands at its start with nothing selected, so setting it also
        // drops an earlier selection.
        QTextCursor cursor(RichEdit1->document()->findBlockByNumber(i));
        // Setting the caret can scroll the view by itself to make it visible, so the scroll bar is
        // set after it and not before. The bar limits the value to its own range, which matters
        // for topics near the end.
        RichEdit1->setTextCursor(cursor);
        // A plain text's vertical scroll bar counts lines.
        RichEdit1->verticalScrollBar()->setValue(i);
        // Stops at the first match; going on would let a later line with the same beginning take
        // over.
        return;
    }
}
