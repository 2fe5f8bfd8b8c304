#pragma once
// The sample-numbering dialog: switches the order number of the sample
// labels on ("Sí") or off ("No") and sets the number to start from. It does
// not block the main window; closing it only hides it.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TForm1;

class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(TForm1 &main, QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // "Sí"
    QRadioButton *RadioButton2 = nullptr; // "No"
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;

    void RadioButton1Click();
    void RadioButton2Click();
    void Edit1Change();
    void Button1Click();

protected:
    // Every time the dialog shows, the focus starts on the selected choice.
    void showEvent(QShowEvent *event) override;
    // Up and Down on a choice select the other one, running its handler.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tabStopOnSelectedChoice();

    TForm1 &m_main;
};
