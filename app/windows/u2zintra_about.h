#pragma once
// The About window, "Acerca de Veladia": the credits on a sunken panel and an
// "OK" button that closes it. A fixed dialog with a close box only, its
// client area 352 x 228 pixels at (227, 200) on the screen, above the
// program's other windows. The main window shows it modally; closing it only
// hides it.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr; // the product name
    QLabel *Label9 = nullptr; // "®"
    QLabel *Label4 = nullptr; // group line
    QLabel *Label3 = nullptr; // institution line
    QLabel *Label6 = nullptr; // author lines
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label5 = nullptr; // the year
    QPushButton *Button1 = nullptr;

    // "OK", or Enter: closes the window, which ends its modal display.
    void Button1Click();
};
