#include "app/windows/u2zintra_about.h"

#include "app/windows/credits.h"
#include "platform/fonts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Acerca de Veladia"));
    // A dialog frame: caption bar with a close box only, no minimise or
    // maximise, and a fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFont(platform::windowFont());
    setFixedSize(352, 228);
    // An explicit position also keeps the dialog from being centred over its
    // parent when it shows.
    move(227, 200);

    // Both bevels lowered, 1 pixel each: a 2-pixel sunken edge drawn inside
    // the panel, over which the controls' positions are counted.
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(5, 5, 344, 175);

    using app::LabelColour;
    const QFont name = app::nameFont();
    const QFont registered = app::registeredFont();
    const QFont group = app::groupFont();
    const QFont institution = app::institutionFont();
    const QFont year = app::yearFont();

    Image1 = app::logoLabel(Panel1, 4, 8, 117, 58);
    Label1 = app::creditLabel(Panel1, QStringLiteral("ZINTRA"), &name, LabelColour::Purple);
    app::placeAt(Label1, 176, 18);
    Label9 = app::creditLabel(Panel1, QStringLiteral("®"), &registered, LabelColour::Purple);
    app::placeAfter(Label9, Label1, 5);
    Label4 = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditGroup), &group, LabelColour::Purple);
    app::placeCentred(Label4, 170, 65);
    Label3 = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditInstitution), &institution,
                              LabelColour::Purple);
    app::placeCentred(Label3, 172, 82);
    Label6
        = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditAuthor1), nullptr, LabelColour::WindowText);
    app::placeCentred(Label6, 170, 100);
    Label7
        = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditAuthor2), nullptr, LabelColour::WindowText);
    app::placeCentred(Label7, 170, 113);
    Label8
        = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditAuthor3), nullptr, LabelColour::WindowText);
    app::placeCentred(Label8, 170, 126);
    Label5 = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditYear), &year, LabelColour::Black);
    app::placeAt(Label5, 156, 153);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(134, 194, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::Button1Click()
{
    close();
}
