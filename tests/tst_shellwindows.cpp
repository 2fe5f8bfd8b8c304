// The splash, About and Help windows: the splash goes away by itself, the
// credits stand where they belong, About and Help are modal over the main
// window, Enter closes About, and the help text is the program's, whole and
// read-only.

#include "app/mainwindow/u1zintra.h"
#include "app/mainwindow/u4zintra_numbering.h"
#include "app/windows/u2zintra_about.h"
#include "app/windows/u3zintra_help.h"
#include "app/windows/u5zintra_splash.h"
#include "fakemessages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const QColor kPurple(128, 0, 128);
const QColor kCream(255, 255, 235);

// A label's own geometry() is relative to its panel. Mapping to the window adds the panel's
// offset: in About, whose panel starts at (5, 5), a label 18 pixels down the panel has its top at
// 23.
QRect inWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Runs a modal window's exec() while `during` acts on it from the event loop.
// A watchdog closes the window if `during` did not, so a failure cannot hang
// the test; `closedByWatchdog` tells which happened.
void execWhile(QDialog &dialog, const std::function<void()> &during, bool *closedByWatchdog = nullptr)
{
    bool watchdog = false;
    // Queued before exec(), which blocks, so it first runs inside the dialog's own event loop.
    // With the dialog as context, neither timer fires once the dialog is destroyed.
    QTimer::singleShot(0, &dialog, during);
    QTimer::singleShot(5000, &dialog, [&] {
        watchdog = true;
        dialog.done(QDialog::Rejected);
    });
    dialog.exec();
    // The caller needs this flag because the watchdog also leaves the window hidden, so visibility
    // alone cannot tell a real close from a forced one.
    if (closedByWatchdog)
        *closedByWatchdog = watchdog;
}

} // namespace

// Tests of layout share m_splash and m_about, which they only read. Tests that show, time or close
// a window build their own, so the shared pair keeps its initial state whatever runs before.
class TestShellWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void splashHidesItselfOnceAfterItsInterval();
    void splashCoversTheScreenCentreWithoutFrame();
    void creditLabels_data();
    void creditLabels();
    void logoAndIconArePalettePictures();

    void aboutWindowFrameAndButton();
    void aboutCloses_data();
    void aboutCloses();

    void helpWindowFrame();
    void helpTextLineByLine();
    void helpTextEndsWithTheLastTopic();
    void helpTextCannotBeEdited_data();
    void helpTextCannotBeEdited();
    void helpSelectionStaysVisibleWithoutFocus();
    void helpBackgroundTurnsCreamWhenActive();

    void mainWindowBlockedWhileShown_data();
    void mainWindowBlockedWhileShown();
    void aboutAndHelpMadeWhenFirstShown();
    void numberingDialogMadeWhenFirstShown();

private:
    // Built once: their layout never changes.
    std::unique_ptr<TForm5> m_splash;
    std::unique_ptr<TForm2> m_about;
};

// Runs before every data function, which matters because creditLabels_data() stores pointers to
// the labels of these two windows in its rows.
void TestShellWindows::initTestCase()
{
    m_splash = std::make_unique<TForm5>();
    // This one is for looking at, not for timing, and out of the way.
    m_splash->Timer1->stop();
    m_splash->hide();
    m_about = std::make_unique<TForm2>();
}

void TestShellWindows::splashHidesItselfOnceAfterItsInterval()
{
    // Started before the splash is built, so the time measured cannot be shorter than the time the
    // timer ran.
    QElapsedTimer clock;
    clock.start();
    TForm5 splash;
    QVERIFY2(splash.isVisible(), "visible from its creation, before any event loop ran");
    QVERIFY(splash.Timer1->isActive());
    // The interval is checked exactly here, while the elapsed time below only has to reach 2000
    // ms: a coarse Qt timer may fire a little early, and a busy machine may make it late.
    QCOMPARE(splash.Timer1->interval(), 2500);

    // No user action: the event loop alone takes it away.
    QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 10000);
    QVERIFY2(clock.elapsed() >= 2000, qPrintable(QStringLiteral("hidden after %1 ms").arg(clock.elapsed())));
    // Nothing is left that could show it again.
    QVERIFY(!splash.Timer1->isActive());
}

void TestShellWindows::splashCoversTheScreenCentreWithoutFrame()
{
    // Without a frame the window's geometry is just its client area, so the size and the centre
    // checked below need no allowance for borders.
    const Qt::WindowFlags flags = m_splash->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(m_splash->size(), QSize(360, 230));
    QCOMPARE(m_splash->Panel1->geometry(), QRect(0, 0, 360, 230));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(m_splash->geometry().center(), screen.center());
}

// One row per label of both windows. The meaning of x depends on the row: the left edge by
// default, the middle when centred is true, and the gap in pixels when another label is given in
// "after". The coordinates are those inWindow() returns.
void TestShellWindows::creditLabels_data()
{
    QTest::addColumn<QLabel *>("label");
    QTest::addColumn<QLabel *>("after"); // placed right of this one, or null
    QTest::addColumn<int>("x"); // left; centre when centred; gap when after
    QTest::addColumn<bool>("centred");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("text"); // empty where the text is ours to word
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour"); // invalid: the window-text colour

    // Window coordinates: the splash's panel has a 1-pixel border around its
    // client area; the About panel lies at (5, 5).
    const TForm5 &s = *m_splash;
    // Left invalid on purpose; creditLabels() takes an invalid colour to mean the palette's
    // window-text colour.
    const QColor text;
    // A typed null, because the type of each value streamed into a row must match its column and a
    // bare nullptr is not a QLabel pointer.
    QLabel *const none = nullptr;
    QTest::newRow("splash name") << s.Label1 << none << 194 << false << 36 << "ZINTRA" << 27 << true
                                 << kPurple;
    // Here 4 is the gap after the name and not a position, so the row holds whatever width the
    // font gives the name.
    QTest::newRow("splash ® 4 px after the name")
        << s.Label5 << s.Label1 << 4 << false << 36 << "®" << 13 << true << kPurple;
    // A centred row: 181 is the middle of the text. Its wording is left open by the empty string,
    // which only demands that the label is not blank.
    QTest::newRow("splash group line")
        << s.Label4 << none << 181 << true << 100 << "" << 16 << true << kPurple;
    QTest::newRow("splash institution line")
        << s.Label6 << none << 177 << true << 124 << "" << 13 << true << kPurple;
    QTest::newRow("splash author 1") << s.Label7 << none << 171 << true << 142 << "" << 11 << false << text;
    QTest::newRow("splash author 2") << s.Label8 << none << 171 << true << 155 << "" << 11 << false << text;
    QTest::newRow("splash author 3") << s.Label9 << none << 171 << true << 168 << "" << 11 << false << text;
    QTest::newRow("splash year") << s.Label10 << none << 161 << false << 196 << "2001" << 11 << false
                                 << QColor(Qt::black);

    // About repeats the same lines at its own coordinates, with a gap of 5 pixels before the ®
    // where the splash has 4.
    const TForm2 &a = *m_about;
    QTest::newRow("about name") << a.Label1 << none << 181 << false << 23 << "ZINTRA" << 27 << true
                                << kPurple;
    QTest::newRow("about ® 5 px after the name")
        << a.Label9 << a.Label1 << 5 << false << 23 << "®" << 13 << true << kPurple;
    QTest::newRow("about group line") << a.Label4 << none << 175 << true << 70 << "" << 16 << true << kPurple;
    QTest::newRow("about institution line")
        << a.Label3 << none << 177 << true << 87 << "" << 13 << true << kPurple;
    QTest::newRow("about author 1") << a.Label6 << none << 175 << true << 105 << "" << 11 << false << text;
    QTest::newRow("about author 2") << a.Label7 << none << 175 << true << 118 << "" << 11 << false << text;
    QTest::newRow("about author 3") << a.Label8 << none << 175 << true << 131 << "" << 11 << false << text;
    QTest::newRow("about year") << a.Label5 << none << 161 << false << 158 << "2001" << 11 << false
                                << QColor(Qt::black);
}

// Checks one row in turn for wording, place, size, font and colour. Position comes before size
// because a centred label is judged by its middle, whatever its width.
void TestShellWindows::creditLabels()
{
    QFETCH(QLabel *, label);
    QFETCH(QLabel *, after);
    QFETCH(int, x);
    QFETCH(bool, centred);
    QFETCH(int, top);
    QFETCH(QString, text);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);

    if (!text.isEmpty())
        QCOMPARE(label->text(), text);
    else
        QVERIFY(!label->text().isEmpty());

    const QRect place = inWindow(label);
    QCOMPARE(place.top(), top);
    // QRect::right() is the last pixel inside, so 1 is added to reach the first free one: a name
    // 100 wide at 194 ends at 293, and with a gap of 4 the next label starts at 298. Centred
    // labels may be half a pixel off, since an odd width has no whole middle: 101 pixels from 131
    // are centred on 181.5, which passes for 181.
    if (after)
        QCOMPARE(place.left(), inWindow(after).right() + 1 + x);
    else if (centred)
        QVERIFY2(
            qAbs(place.left() + place.width() / 2.0 - x) <= 0.5,
            qPrintable(
                QStringLiteral("spans %1 to %2, centre %3").arg(place.left()).arg(place.right()).arg(x)));
    else
        QCOMPARE(place.left(), x);
    // Sized to its text, and all of it inside the panel's bevels.
    QCOMPARE(label->size(), label->sizeHint());
    // The limits are the label's own panel less 5 pixels on each side. For About's panel, 344 by
    // 175 at (5, 5), the text must stay within x 10 to 343 and y 10 to 174.
    const QWidget *panel = label->parentWidget();
    QVERIFY2(inWindow(panel).adjusted(5, 5, -5, -5).contains(place),
             qPrintable(QStringLiteral("label at %1,%2 %3x%4")
                            .arg(place.x())
                            .arg(place.y())
                            .arg(place.width())
                            .arg(place.height())));

    // pixelSize() gives -1 for a font set in points, so this also requires the size to be fixed in
    // pixels.
    QCOMPARE(label->font().pixelSize(), pixels);
    QCOMPARE(label->font().bold(), bold);
    const QColor expected = colour.isValid() ? colour : qApp->palette().color(QPalette::WindowText);
    QCOMPARE(label->palette().color(QPalette::WindowText), expected);
}

void TestShellWindows::logoAndIconArePalettePictures()
{
    // Read from the program's resources. A wrong path would give a null image, which fails the
    // size check.
    const QImage logo(QStringLiteral(":/zintra/logo.png"));
    QCOMPARE(logo.size(), QSize(120, 60));
    QCOMPARE(logo.format(), QImage::Format_Indexed8);
    QVERIFY(logo.colorCount() <= 256);

    // Qt has no 16-colour image format and loads such a picture as Indexed8 too, so the limit
    // shows only in the colour count. For an indexed image, hasAlphaChannel() is true when some
    // entry of its colour table is not opaque.
    const QImage icon(QStringLiteral(":/zintra/icon.png"));
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.format(), QImage::Format_Indexed8);
    QVERIFY2(icon.colorCount() <= 16, qPrintable(QString::number(icon.colorCount())));
    QVERIFY2(icon.hasAlphaChannel(), "the icon's corners are transparent");

    // Both windows show the logo unscaled, clipped to 117 x 58.
    const QRect splashPlace(22, 21, 117, 58);
    const QRect aboutPlace(9, 13, 117, 58);
    // The same checks for both windows, each with the place its logo has in window coordinates.
    for (const auto &[image, place] :
         {std::pair {m_splash->Image1, splashPlace}, {m_about->Image1, aboutPlace}}) {
        QCOMPARE(inWindow(image), place);
        // The whole 120 x 60 picture is kept in a label of 117 x 58, so the last 3 columns and 2
        // rows are cut off. Comparing the first visible pixel, (0, 0), and the last, (116, 57),
        // with the same pixels of the file shows that it is neither scaled nor shifted.
        QCOMPARE(image->pixmap().size(), QSize(120, 60));
        QVERIFY(!image->hasScaledContents());
        QCOMPARE(image->grab().toImage().pixelColor(0, 0), logo.pixelColor(0, 0));
        QCOMPARE(image->grab().toImage().pixelColor(116, 57), logo.pixelColor(116, 57));
    }
}

void TestShellWindows::aboutWindowFrameAndButton()
{
    TForm2 &about = *m_about;
    QCOMPARE(about.windowTitle(), QStringLiteral("Acerca de Veladia"));
    QCOMPARE(about.size(), QSize(352, 228));
    // Equal minimum and maximum sizes are what stops the user from resizing the window.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QCOMPARE(about.pos(), QPoint(227, 200));
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(about.Panel1->geometry(), QRect(5, 5, 344, 175));
    QCOMPARE(about.Button1->text(), QStringLiteral("OK"));
    QCOMPARE(about.Button1->geometry(), QRect(134, 194, 75, 25));
}

// The numbers are the cases of the switch in aboutCloses(); a new way to close the window needs a
// row here and a case there.
void TestShellWindows::aboutCloses_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("Enter") << 0;
    QTest::newRow("keypad Enter") << 1;
    QTest::newRow("OK clicked") << 2;
    QTest::newRow("close box") << 3;
}

void TestShellWindows::aboutCloses()
{
    QFETCH(int, action);
    // A window of its own, since this test opens and closes it and the shared one must stay as
    // built.
    TForm2 about;
    bool watchdog = false;
    execWhile(
        about,
        [&] {
            QVERIFY(about.isVisible());
            // No widget has the focus when the window isn't active. The key then goes to the
            // dialog itself, which must react to it just the same.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &about;
            switch (action) {
            case 0:
                QTest::keyClick(target, Qt::Key_Return);
                break;
            case 1:
                // The keypad's key has its own code, Key_Enter, while the main keyboard's sends
                // Key_Return, so each needs its row.
                QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case 2:
                QTest::mouseClick(about.Button1, Qt::LeftButton);
                break;
            case 3:
                about.close();
                break;
            }
        },
        &watchdog);
    // Checked before the visibility, because the watchdog's done() hides the window as well.
    QVERIFY2(!watchdog, "the window stayed open");
    QVERIFY(!about.isVisible());
    // Closed, not destroyed: it can be shown again.
    execWhile(
        about, [&] { about.Button1->click(); }, &watchdog);
    // The second execWhile() has overwritten the flag, so this speaks of the second showing only.
    QVERIFY(!watchdog);
}

void TestShellWindows::helpWindowFrame()
{
    TForm3 help;
    QCOMPARE(help.windowTitle(), QStringLiteral("Ayuda de Veladia 1.1"));
    QCOMPARE(help.pos(), QPoint(229, 150));
    // 489 x 331 outside, less a 4-pixel border each side and a 19-pixel caption.
    QCOMPARE(help.size(), QSize(481, 304));
    // Unlike About, this window can be resized, so its text box has to follow.
    QVERIFY(help.minimumSize() != help.maximumSize());
    QVERIFY(help.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    // The starting size and a larger one. The text box must fill the window at both, and the check
    // retries because a layout may be applied only when events are processed.
    for (const QSize size : {QSize(481, 304), QSize(700, 500)}) {
        help.resize(size);
        QTRY_COMPARE(help.RichEdit1->geometry(), help.rect());
    }
    QVERIFY(help.RichEdit1->isReadOnly());
    QCOMPARE(help.RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // A child widget counts as visible only while its window is shown, so this has to come after
    // show().
    QVERIFY(help.RichEdit1->verticalScrollBar()->isVisible());
    QCOMPARE(help.RichEdit1->font().pixelSize(), 11);
}

// Checks the text in two parts. The first 62 lines must match word for word; in the rest only the
// headings, a few phrases and the ending are fixed, and the headings wanted are taken largely from
// the real menu.
void TestShellWindows::helpTextLineByLine()
{
    const QStringList expected = {
        QStringLiteral("\"ZINTRA®\""),
        QString(),
        QStringLiteral("'Tipo de vino':"),
        QStringLiteral("Seleccionar un tipo de vino:'Tinto, Rosado' o 'Blanco, Brandy'"),
        QString(),
        QStringLiteral("'Nombre de la muestra':"),
        QStringLiteral("Escribir el nombre de la muestra. En 'Opciones|Número de muestra' puede activarse"),
        QStringLiteral(
            "la opción de añadir un número de orden al nombre de la muestra. Si esta opción es 'Sí'"),
        QStringLiteral("y el nombre no se modifica, el número de orden se incrementa en una unidad"),
        QStringLiteral("cada vez que se ejecuta el cálculo."),
        QString(),
        QStringLiteral("'Espesor de cubeta':"),
        QStringLiteral("Escribir el espesor, en mm, de la cubeta usada durante el proceso de medida de"),
        QStringLiteral("la absorbancia."),
        QString(),
        QStringLiteral("'Valores de absorbancia':"),
        QStringLiteral("Hay que escribir los valores de la absorbancia a las longitudes de onda indicadas."),
        QStringLiteral("Los decimales pueden ir separados por puntos o por comas."),
        QString(),
        QStringLiteral("Hacer click en 'Calcular' o presionar 'Enter' para iniciar el cálculo."),
        QString(),
        QStringLiteral("En el menú principal se encuentran las siguientes opciones:"),
        QString(),
        QStringLiteral("'Archivo|Nuevo':"),
        QStringLiteral("Prepara la cuadrícula y la gráfica para la introducción de nuevos datos."),
        QString(),
        QStringLiteral("'Archivo|Abrir':"),
        QStringLiteral("Se abre un archivo con la extensión 'vld' y se muestran sus datos en la cuadrícula."),
        QString(),
        QStringLiteral("'Archivo|Guardar':"),
        QStringLiteral("Se guardan los datos actuales en un archivo con la extensión 'vld'."),
        QString(),
        QStringLiteral("'Archivo|Imprimir':"),
        QStringLiteral("Se imprimen los datos actuales."),
        QString(),
        QStringLiteral("'Archivo|Salir':"),
        QStringLiteral("Se cierra ZINTRA."),
        QString(),
        QStringLiteral("'Edición|Borrar todo':"),
        QStringLiteral("Se borran los datos actuales."),
        QString(),
        QStringLiteral("'Opciones|Número de muestra':"),
        QStringLiteral("Se puede activar la opción de añadir un número de orden al nombre de la muestra."),
        QStringLiteral("Si esta opción es 'Sí' y el nombre no se modifica, el número de orden se"),
        QStringLiteral("incrementa en una unidad cada vez que se ejecuta el cálculo."),
        QString(),
        QStringLiteral("'Ayuda|Acerca de ZINTRA':"),
        QStringLiteral("Información sobre ZINTRA."),
        QString(),
        QStringLiteral("Menú desplegable:"),
        QStringLiteral("Pulsando el botón derecho del ratón se despliega un menú con las opciones"),
        QStringLiteral("más importantes del menú principal."),
        QString(),
        QStringLiteral("Espacio CIELAB:"),
        QStringLiteral("A medida que se calculan las coordenadas de color, se representan las posiciones"),
        QStringLiteral("de las muestras sobre el plano a*-b* y el eje L*. El número que aparece es el"),
        QStringLiteral("que corresponde a la fila, en la cuadrícula, de la muestra considerada. Si alguna"),
        QStringLiteral(
            "de estas muestras se ve ocultada por otra calculada más tarde, puede hacerse visible"),
        QStringLiteral("pulsando sobre cualquier celda de la fila correspondiente."),
        QStringLiteral("Esto último se puede usar para visualizar muestras calculadas previamente y"),
        QStringLiteral("recuperadas de un archivo 'vld'."),
        QString(),
    };
    // The length of this list is also where the tools' part begins, so a line added or lost here
    // would shift everything below. Its last entry is the empty line that closes the topic before
    // the tools.
    QCOMPARE(expected.size(), 62);

    TForm3 help;
    // A block is one line of the text as written, even if the window wraps it, so the result
    // doesn't depend on the window's width.
    const QTextDocument *document = help.RichEdit1->document();
    QStringList shown;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        shown.append(block.text());
    // qMin keeps at() within both lists. A text cut short passes this loop and fails below, where
    // the headings are missing.
    for (int i = 0; i < qMin(shown.size(), expected.size()); ++i)
        QVERIFY2(shown.at(i) == expected.at(i),
                 qPrintable(QStringLiteral("line %1: \"%2\", expected \"%3\"")
                                .arg(i + 1)
                                .arg(shown.at(i), expected.at(i))));

    // Then the tools: one topic per Herramientas command, named as in the
    // menu (with the three commands that are not in it yet), each a heading
    // line, its text and an empty line.
    const QStringList tools = shown.mid(expected.size());
    // A heading is a line with text that follows an empty one, or the very first line. "A:",
    // "text", "", "B:" gives A: and B:. An empty line inside a topic would therefore make its next
    // line count as a heading and upset the total.
    QStringList headings;
    for (qsizetype i = 0; i < tools.size(); ++i)
        if (i == 0 || (tools[i - 1].isEmpty() && !tools[i].isEmpty()))
            headings.append(tools[i]);
    QStringList wanted {QStringLiteral("Cuadrícula de resultados:")};
    FakeMessages messages;
    // A real main window, so a command added to the Herramientas menu fails this test until the
    // help has its topic.
    TForm1 main(messages);
    for (QAction *command : main.Herramientas1->actions()) {
        if (command->isSeparator())
            continue;
        // The menu's text without the mnemonic's & and the ellipsis: "&Ejemplo…" would be looked
        // up as "Ejemplo".
        QString name = command->text().remove(QLatin1Char('&')).remove(QStringLiteral("…"));
        QString heading = QStringLiteral("'Herramientas|%1'").arg(name);
        // toString() gives the portable, English form, so only Shift needs translating:
        // Ctrl+Shift+E would be wanted as Ctrl+Mayúsculas+E. A command with no shortcut gets no
        // brackets.
        if (!command->shortcut().isEmpty())
            heading += QStringLiteral(" (%1)").arg(command->shortcut().toString().replace(
                QStringLiteral("Shift"), QStringLiteral("Mayúsculas")));
        wanted.append(heading + QLatin1Char(':'));
    }
    // Added only if the menu hasn't supplied the heading already. Once a command is in the menu it
    // is wanted once, not twice, and the count below still agrees.
    for (const QString &future : {QStringLiteral("'Herramientas|Exportar a Excel (.xlsx)':"),
                                  QStringLiteral("'Herramientas|Intensidad y tonalidad (OIV)' (Ctrl+T):"),
                                  QStringLiteral("'Herramientas|Historial de muestras' (Ctrl+H):")})
        if (!wanted.contains(future))
            wanted.append(future);
    // And the two charts opened from the history's window.
    wanted << QStringLiteral("'Historial|Evolución':") << QStringLiteral("'Historial|Gráfico de control':");
    for (const QString &heading : wanted)
        QVERIFY2(
            headings.contains(heading),
            qPrintable(heading + QStringLiteral(" missing from: ") + headings.join(QStringLiteral(" | "))));
    // With each wanted heading found above, an equal count means the help has no topic beyond
    // them.
    QCOMPARE(headings.size(), wanted.size());
    // The lines are joined with spaces, so a phrase is found even where it runs over the end of a
    // line.
    QVERIFY2(tools.join(QLatin1Char(' ')).contains(QStringLiteral("F6 lleva el foco a la cuadrícula")),
             "the table's topic names F6");
    QVERIFY2(tools.join(QLatin1Char(' ')).contains(QStringLiteral("Garnacha;tinto;1;0,35;0,50;0,40;0,12")),
             "the import's topic shows a line");
    // One empty line closes the last topic and one more ends the text. The scrolling test relies
    // on both.
    QCOMPARE(shown.mid(shown.size() - 2), QStringList({QString(), QString()}));
}

void TestShellWindows::helpTextEndsWithTheLastTopic()
{
    TForm3 help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QScrollBar *bar = help.RichEdit1->verticalScrollBar();
    // With a maximum of 0 the text would fit whole, and scrolling to the end would prove nothing.
    QVERIFY2(bar->maximum() > 0, "the text is longer than the window");
    bar->setValue(bar->maximum());

    // At the end, the last line shown is the second empty line after the
    // last topic.
    const QRect viewport = help.RichEdit1->viewport()->rect();
    // Three pixels up from the bottom edge, so that the point falls within the last line shown and
    // not on its border.
    const QTextCursor last = help.RichEdit1->cursorForPosition(viewport.bottomLeft() - QPoint(0, 3));
    // Block numbers start at 0, so the last one is the count less 1.
    QCOMPARE(last.blockNumber(), help.RichEdit1->document()->blockCount() - 1);
    QVERIFY(last.block().text().isEmpty());
    QVERIFY(last.block().previous().text().isEmpty());
    // The phrase stands for the last topic. find() returns a null cursor when the text isn't
    // there, which is checked before the cursor's place on screen is used.
    const QTextCursor topic
        = help.RichEdit1->document()->find(QStringLiteral("10-x: diez seguidas del mismo lado de la media"));
    QVERIFY(!topic.isNull());
    QVERIFY2(viewport.contains(help.RichEdit1->cursorRect(topic)), "the topic is on screen");
}

void TestShellWindows::helpTextCannotBeEdited_data()
{
    // Each row types "typed" first and then presses "keys"; either may be empty. The undo row
    // needs its "x" first, so that there would be something to undo if typing got through.
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("typed");
    QTest::newRow("typing") << QKeySequence() << "abc";
    QTest::newRow("Enter") << QKeySequence(Qt::Key_Return) << "";
    QTest::newRow("Backspace") << QKeySequence(Qt::Key_Backspace) << "";
    QTest::newRow("Delete") << QKeySequence(Qt::Key_Delete) << "";
    QTest::newRow("paste") << QKeySequence(QKeySequence::Paste) << "";
    QTest::newRow("cut") << QKeySequence(QKeySequence::Cut) << "";
    QTest::newRow("undo after typing") << QKeySequence(QKeySequence::Undo) << "x";
}

void TestShellWindows::helpTextCannotBeEdited()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, typed);
    // Something must be on the clipboard, or the paste row would pass without trying anything.
    QApplication::clipboard()->setText(QStringLiteral("pegado"));

    TForm3 help;
    help.show();
    help.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    QPlainTextEdit *text = help.RichEdit1;
    text->setFocus();
    // Taken before any key is sent, and compared whole at the end, so a change anywhere in the
    // text is noticed.
    const QString before = text->toPlainText();
    // A selection within the first lines, for the keys that act on one.
    QTextCursor cursor = text->textCursor();
    // The first line has 9 characters and the second none, so the third starts at position 11. The
    // selection from 3 to 20 thus spans three lines, and a cut or a Delete that worked would
    // visibly join them.
    cursor.setPosition(3);
    cursor.setPosition(20, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);

    // Typing over a selection would replace it, so these characters test that case too.
    if (!typed.isEmpty())
        QTest::keyClicks(text, typed);
    if (!keys.isEmpty())
        QTest::keySequence(text, keys);
    QCOMPARE(text->toPlainText(), before);
}

void TestShellWindows::helpSelectionStaysVisibleWithoutFocus()
{
    // A desktop whose inactive selections are pale, as many are.
    const QPalette desktop = QApplication::palette();
    QPalette pale = desktop;
    // Only the inactive colour changes. The help's selection must go on using the active one, so
    // the two have to differ clearly for the pixel count below to mean anything.
    pale.setColor(QPalette::Inactive, QPalette::Highlight, QColor(230, 230, 230));
    QApplication::setPalette(pale);
    // The palette belongs to the whole application. The guard puts it back even when a failed
    // check returns early, so later tests see the desktop's own colours.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(desktop); });

    // Made after the palette is set, so that it starts with the pale colours.
    TForm3 help;
    help.show();
    help.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    QPlainTextEdit *text = help.RichEdit1;
    QTextCursor cursor = text->textCursor();
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor); // the first line
    text->setTextCursor(cursor);
    // The colour to look for is the active group's, although the window will be inactive when its
    // picture is taken.
    const QColor highlight = text->palette().color(QPalette::Active, QPalette::Highlight);

    // Another window takes the activation and the focus.
    QLineEdit other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!text->hasFocus());

    // A new cursor on the document stands at its start, so this gives the height at which the
    // selected first line is drawn.
    const QRect line = text->cursorRect(QTextCursor(text->document()));
    const QImage shot = text->viewport()->grab().toImage();
    int highlighted = 0;
    // Counts along one row of pixels through the middle of the line. The letters cover part of the
    // highlight, so the test asks for more than 10 matching pixels and not for an unbroken run.
    for (int x = 0; x < shot.width() / 2; ++x)
        if (shot.pixelColor(x, line.center().y()) == highlight)
            ++highlighted;
    QVERIFY2(
        highlighted > 10,
        qPrintable(
            QStringLiteral("%1 pixels of %2 in the selected line").arg(highlighted).arg(highlight.name())));
}

void TestShellWindows::helpBackgroundTurnsCreamWhenActive()
{
    TForm3 help;
    // Checked before the window is shown; otherwise a background that was cream from the start
    // would pass as one that turns cream.
    QVERIFY(help.RichEdit1->palette().color(QPalette::Base) != kCream);
    help.show();
    help.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    // The change follows the window's activation and may need another round of events, hence the
    // retry.
    QTRY_COMPARE(help.RichEdit1->palette().color(QPalette::Base), kCream);
    const QImage shot = help.RichEdit1->viewport()->grab().toImage();
    // The palette alone doesn't prove what is painted. This pixel lies by the right edge near the
    // top, where the short first line has no letters.
    QCOMPARE(shot.pixelColor(shot.width() - 2, 2), kCream);
}

void TestShellWindows::mainWindowBlockedWhileShown_data()
{
    // The strings are matched in mainWindowBlockedWhileShown(), and a command not recognised there
    // falls through to About, so a new row needs its own branch.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("help"); // which window shows: Help, else About
    QTest::newRow("A&yuda") << "menu Ayuda" << true;
    QTest::newRow("Ctrl+Y") << "Ctrl+Y" << true;
    QTest::newRow("pop-up Ayuda") << "popup Ayuda" << true;
    QTest::newRow("Acerca de ZINTRA") << "menu Acerca" << false;
}

void TestShellWindows::mainWindowBlockedWhileShown()
{
    QFETCH(QString, command);
    QFETCH(bool, help);

    FakeMessages messages;
    TForm1 form(messages);
    // Both have the main window as parent and are declared after it, so they are destroyed first
    // and the parent never tries to delete an object on the stack.
    TForm2 about(&form);
    TForm3 helpWindow(&form);
    form.attachWindows(&about, &helpWindow, nullptr);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Puts the focus where a stray X would leave a trace: the box must still be empty after the
    // window closes, and must take the same key afterwards.
    form.NomMuestra->setFocus();
    QDialog &expected = help ? static_cast<QDialog &>(helpWindow) : about;

    // Acts once the window shows, whenever the command's own event handling
    // lets the event loop run; closes it in any case after a while, so that
    // a failure cannot hang the test.
    bool shown = false;
    QElapsedTimer clock;
    clock.start();
    // The command below doesn't return until its window closes, so whatever acts on that window
    // must be started beforehand and run from the event loop.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &form, [&] {
        if (expected.isVisible()) {
            // Stopped first, because the key and the close below may process events and the poll
            // must act only once.
            poll.stop();
            shown = QApplication::activeModalWidget() == &expected;
            // Typing at the main window reaches nothing while the window shows.
            QTest::keyClick(form.windowHandle(), Qt::Key_X);
            // Closing it ends the modal loop, and only then does the command that opened it
            // return.
            expected.close();
        } else if (clock.elapsed() > 10000) {
            // If the window hasn't appeared in 10 seconds the polling ends with "shown" still
            // false, which the check after the command reports.
            poll.stop();
        }
    });
    poll.start();

    // Four ways in: the menu's action, its shortcut typed at the main window, the pop-up's copy
    // and About's action. The pop-up's entry is taken by position, index 7 with separators
    // counted, so inserting one above it means changing that number.
    if (command == QLatin1String("menu Ayuda"))
        form.Ayuda->trigger();
    else if (command == QLatin1String("Ctrl+Y"))
        QTest::keyClick(form.windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    else if (command == QLatin1String("popup Ayuda"))
        form.PopupMenu1->actions().at(7)->trigger();
    else
        form.Acercade1->trigger();

    QVERIFY2(shown, "shown modally over the main window");
    QVERIFY(!expected.isVisible());
    // The X sent while the window was up did not reach the name box, although the box had the
    // focus before.
    QCOMPARE(form.NomMuestra->text(), QString());
    // Once it is closed the main window takes typing again.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.windowHandle(), Qt::Key_X);
    QCOMPARE(form.NomMuestra->text(), QStringLiteral("x"));
}

// Start-up leaves About and Help to be made by the first command that
// shows them; each is made once and shown every time.
void TestShellWindows::aboutAndHelpMadeWhenFirstShown()
{
    FakeMessages messages;
    TForm1 form(messages);
    // The test owns the windows and the makers return plain pointers. Declared after the main
    // window, they are destroyed before it, as its children must be here.
    std::unique_ptr<TForm2> about;
    std::unique_ptr<TForm3> help;
    int made = 0;
    form.attachWindowMakers(
        [&] {
            ++made;
            about = std::make_unique<TForm2>(&form);
            return about.get();
        },
        [&] {
            ++made;
            help = std::make_unique<TForm3>(&form);
            return help.get();
        });
    // Handing over the makers must not call them.
    QCOMPARE(made, 0);
    int shown = 0;
    // Each command blocks until its window closes, so this repeating timer closes whichever modal
    // window is up and counts it. It must be running before the first trigger.
    QTimer closer;
    connect(&closer, &QTimer::timeout, &form, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ++shown;
            modal->close();
        }
    });
    closer.start(20);
    form.Acercade1->trigger();
    form.Acercade1->trigger();
    form.Ayuda->trigger();
    // Three commands but two windows: the second About uses the one already made, so 2 are made
    // and 3 shown.
    QCOMPARE(made, 2);
    QCOMPARE(shown, 3);
    QVERIFY(about && help);
}

// The numbering dialog too; until it is made, the sample labels carry no
// number, as the dialog starts with numbering off.
void TestShellWindows::numberingDialogMadeWhenFirstShown()
{
    FakeMessages messages;
    TForm1 form(messages);
    std::unique_ptr<TForm4> numbering; // goes before the window it refers to
    int made = 0;
    // The first two makers are left empty because this test never asks for About or Help.
    form.attachWindowMakers({}, {}, [&] {
        ++made;
        numbering = std::make_unique<TForm4>(form);
        return numbering.get();
    });
    // Set while no dialog exists. The number has to be kept by the main window, since the label at
    // the end still uses 7.
    form.setNumOrden(7);
    form.ReiniciarNumeracion();
    QCOMPARE(form.EtiquetaMuestra(QStringLiteral("Tinto")), QStringLiteral("Tinto"));
    // Asking for a label, or restarting the numbering, must not create the dialog either.
    QCOMPARE(made, 0);
    // Triggered twice with nothing closing the dialog in between, so the command has to return
    // while it is open, unlike About's and Help's.
    form.Nmerodemuestra1->trigger();
    form.Nmerodemuestra1->trigger();
    QCOMPARE(made, 1);
    QVERIFY(numbering->isVisible());
    // The second button is the "off" choice, which agrees with the plain label obtained before the
    // dialog existed.
    QVERIFY(numbering->RadioButton2->isChecked());
    numbering->RadioButton1->setChecked(true);
    // Once numbering is on, the number follows the name with no space: Tinto and 7 give Tinto7.
    QCOMPARE(form.EtiquetaMuestra(QStringLiteral("Tinto")), QStringLiteral("Tinto7"));
}

// Supplies a main() with a QApplication, which widgets need, and runs the slots in the order
// declared. The .moc is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestShellWindows)
#include "tst_shellwindows.moc"
