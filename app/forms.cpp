#include "app/forms.h"

#include "app/mainwindow/u1zintra.h"
#include "app/mainwindow/u4zintra_numbering.h"
#include "app/windows/u2zintra_about.h"
#include "app/windows/u3zintra_help.h"
#include "app/windows/u5zintra_splash.h"
#include "platform/fonts.h"

#include <QApplication>

TForm1 *Form1 = nullptr;
TForm2 *Form2 = nullptr;
TForm3 *Form3 = nullptr;
TForm4 *Form4 = nullptr;
TForm5 *Form5 = nullptr;

namespace app {

void createForms(platform::Messages &messages)
{
    // Only the main window's closing ends the program; the others only hide.
    const auto onlyHides = [](auto *window) {
        window->setAttribute(Qt::WA_QuitOnClose, false);
        return window;
    };
    // Every window sets the window font, but a line edit first lays out its
    // empty text in the application's font: made under the window font, the
    // windows load no font the start-up does not show. The desktop's font
    // comes back for the message boxes and dialogs made later.
    const QFont desktopFont = QApplication::font();
    QApplication::setFont(platform::windowFont());
    Form1 = new TForm1(messages);
    Form5 = onlyHides(new TForm5);
    QApplication::setFont(desktopFont);
    // About, Help and the numbering dialog are made when first shown: nobody
    // sees them at start-up.
    Form1->attachWindowMakers(
        [onlyHides] { return Form2 ? Form2 : (Form2 = onlyHides(new TForm2)); },
        [onlyHides] { return Form3 ? Form3 : (Form3 = onlyHides(new TForm3)); },
        [onlyHides] { return Form4 ? Form4 : (Form4 = onlyHides(new TForm4(*Form1))); });
}

void destroyForms()
{
    delete Form4;
    delete Form5;
    delete Form3;
    delete Form2;
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
}

} // namespace app
