#include "app/forms.h"

#include "app/u1zintra.h"
#include "app/u2zintra.h"
#include "app/u3zintra.h"
#include "app/u4zintra.h"
#include "app/u5zintra.h"

TForm1 *Form1 = nullptr;
TForm2 *Form2 = nullptr;
TForm3 *Form3 = nullptr;
TForm4 *Form4 = nullptr;
TForm5 *Form5 = nullptr;

namespace app {

void createForms(platform::Messages &messages)
{
    Form1 = new TForm1(messages);
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form5 = new TForm5;
    Form4 = new TForm4(*Form1);
    Form1->attachWindows(Form2, Form3, Form4);
    // Only the main window's closing ends the program; the others only hide.
    for (QWidget *other : std::initializer_list<QWidget *> {Form2, Form3, Form4, Form5})
        other->setAttribute(Qt::WA_QuitOnClose, false);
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
