#pragma once
// The splash window: the credits on a raised panel, 360 x 230 pixels without
// a frame, centred on the screen and above the program's other windows. It
// shows itself as it is created, before the main window appears, and its
// timer takes it away 2500 ms later for the rest of the run.

#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

class TForm5 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr; // the product name
    QLabel *Label5 = nullptr; // "®"
    QLabel *Label4 = nullptr; // group line
    QLabel *Label6 = nullptr; // institution line
    QLabel *Label7 = nullptr; // author lines
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr; // the year
    QTimer *Timer1 = nullptr;

    // Hides the splash. Runs on the timer's first tick, which also stops the
    // timer: nothing shows the splash again.
    void Timer1Timer();
};
