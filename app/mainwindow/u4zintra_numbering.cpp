#include "app/mainwindow/u4zintra_numbering.h"

#include "app/mainwindow/u1zintra.h"
#include "platform/fonts.h"
#include "platform/messages.h"
#include "platform/numbers.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TForm4::TForm4(TForm1 &main, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint),
      m_main(main)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Número de la muestra"));
    setFont(platform::windowFont());
    setFixedSize(298, 157);
    move(200, 108);

    GroupBox1 = new QGroupBox(QStringLiteral("Añadir número de orden a la muestra"), this);
    GroupBox1->setGeometry(17, 23, 189, 68);
    RadioButton1 = new QRadioButton(QStringLiteral("Sí"), GroupBox1);
    RadioButton1->setGeometry(70, 19, 50, 17);
    RadioButton2 = new QRadioButton(QStringLiteral("No"), GroupBox1);
    RadioButton2->setGeometry(70, 41, 43, 17);
    RadioButton2->setChecked(true);

    Label1 = new QLabel(QStringLiteral("Comenzar por..."), this);
    Label1->move(215, 36);
    Label1->adjustSize(); // the whole caption, in any font
    Label1->setEnabled(false);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(226, 53, 39, 21);
    Edit1->setEnabled(false);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(104, 110, 75, 25);
    Button1->setAutoDefault(false); // Enter in the box does not close the dialog

    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, Button1);
    setTabOrder(Button1, Edit1);
    // Of the two choices only the selected one is a Tab stop; the arrow
    // keys move between them.
    tabStopOnSelectedChoice();
    connect(RadioButton1, &QRadioButton::toggled, this, &TForm4::tabStopOnSelectedChoice);
    RadioButton1->installEventFilter(this);
    RadioButton2->installEventFilter(this);

    // A radio button's click handler runs when it becomes selected, by the
    // user or by the program.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton1Click();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton2Click();
    });
    connect(Edit1, &QLineEdit::textChanged, this, &TForm4::Edit1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
}

void TForm4::tabStopOnSelectedChoice()
{
    RadioButton1->setFocusPolicy(RadioButton1->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    RadioButton2->setFocusPolicy(RadioButton2->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void TForm4::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    (RadioButton1->isChecked() ? RadioButton1 : RadioButton2)->setFocus(Qt::TabFocusReason);
    // Its focus frame shows, as after a Tab: the keys act on that choice.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

bool TForm4::eventFilter(QObject *watched, QEvent *event)
{
    // Qt's own arrow handling would give the focus back to the button after
    // "Sí" has passed it on to the start-number box, so the keys are taken
    // here: Up chooses "Sí", Down chooses "No".
    if (event->type() == QEvent::KeyPress && (watched == RadioButton1 || watched == RadioButton2)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            QRadioButton *choice = nullptr;
            if (key->key() == Qt::Key_Up)
                choice = RadioButton1;
            else if (key->key() == Qt::Key_Down)
                choice = RadioButton2;
            if (choice != nullptr) {
                if (!choice->isChecked()) {
                    choice->setFocus(Qt::TabFocusReason);
                    choice->setChecked(true); // runs its handler
                }
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm4::RadioButton1Click()
{
    Edit1->setEnabled(true);
    Edit1->setFocus();
    Label1->setEnabled(true);
}

void TForm4::RadioButton2Click()
{
    Edit1->setText(QString());
    Edit1->setEnabled(false);
    Label1->setEnabled(false);
}

void TForm4::Edit1Change()
{
    // Runs at every keystroke: "1" then "2" sets the number to 1, then 12. A
    // refused text (a lone "-", the box emptied) keeps the last number.
    if (!RadioButton1->isChecked())
        return;
    platform::guarded(m_main.messages(), this,
                      [this] { m_main.setNumOrden(platform::textToInt(Edit1->text().toStdString())); });
}

void TForm4::Button1Click()
{
    if (RadioButton1->isChecked() && Edit1->text().isEmpty()) {
        m_main.messages().showMessage(this, QStringLiteral("¿Número de orden de la muestra?"));
        Edit1->setFocus();
        return;
    }
    close();
}
