#include "app/windows/u5zintra_splash.h"

#include "app/windows/credits.h"
#include "platform/fonts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 230;
constexpr int kTimerInterval = 2500;
constexpr int kBorder = 1;

} // namespace

TForm5::TForm5(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form5"));
    // A splash-screen window has no frame and asks the window manager to keep
    // it above the program's other windows.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFont(platform::windowFont());
    setFixedSize(kWidth, kHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }

    // The panel's single-line border and raised bevel are drawn by two
    // frames behind the controls (the border as a frame of its own, so that
    // its black does not pass to the labels); the panel's client area, where
    // the bevel and the controls lie, starts kBorder pixels inside it.
    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, kWidth, kHeight);
    auto *border = new QFrame(Panel1);
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setLineWidth(kBorder);
    border->setGeometry(0, 0, kWidth, kHeight);
    QPalette black = border->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    border->setPalette(black);
    auto *bevel = new QFrame(Panel1);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setLineWidth(5);
    bevel->setGeometry(kBorder, kBorder, kWidth - 2 * kBorder, kHeight - 2 * kBorder);

    using app::LabelColour;
    const QFont name = app::nameFont();
    const QFont registered = app::registeredFont();
    const QFont group = app::groupFont();
    const QFont institution = app::institutionFont();
    const QFont year = app::yearFont();

    Image1 = app::logoLabel(Panel1, kBorder + 21, kBorder + 20, 117, 58);
    Label1 = app::creditLabel(Panel1, QStringLiteral("ZINTRA"), &name, LabelColour::Purple);
    app::placeAt(Label1, kBorder + 193, kBorder + 35);
    Label5 = app::creditLabel(Panel1, QStringLiteral("®"), &registered, LabelColour::Purple);
    app::placeAfter(Label5, Label1, 4);
    Label4 = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditGroup), &group, LabelColour::Purple);
    app::placeCentred(Label4, kBorder + 180, kBorder + 99);
    Label6 = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditInstitution), &institution,
                              LabelColour::Purple);
    app::placeCentred(Label6, kBorder + 176, kBorder + 123);
    Label7
        = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditAuthor1), nullptr, LabelColour::WindowText);
    app::placeCentred(Label7, kBorder + 170, kBorder + 141);
    Label8
        = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditAuthor2), nullptr, LabelColour::WindowText);
    app::placeCentred(Label8, kBorder + 170, kBorder + 154);
    Label9
        = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditAuthor3), nullptr, LabelColour::WindowText);
    app::placeCentred(Label9, kBorder + 170, kBorder + 167);
    Label10 = app::creditLabel(Panel1, QString::fromUtf8(app::kCreditYear), &year, LabelColour::Black);
    app::placeAt(Label10, kBorder + 160, kBorder + 195);

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimerInterval);
    connect(Timer1, &QTimer::timeout, this, &TForm5::Timer1Timer);

    // Visible from creation: the splash is on the screen before the event
    // loop runs and before the main window shows.
    show();
    Timer1->start();
}

void TForm5::Timer1Timer()
{
    Timer1->stop();
    hide();
}
