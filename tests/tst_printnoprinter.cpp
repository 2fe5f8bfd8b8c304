// The Print command where no printer is installed at all: the user is told
// so, and how to print to a PDF file, instead of meeting an empty dialog.

#include "app/mainwindow/u1zintra.h"
#include "fakemessages.h"

#include <QApplication>
#include <QTest>

class TestPrintNoPrinter : public QObject
{
    Q_OBJECT
private slots:
    void toldThereIsNoPrinter();
};

void TestPrintNoPrinter::toldThereIsNoPrinter()
{
    FakeMessages messages;
    messages.printAnswers.enqueue(true);
    TForm1 form(messages);

    form.Imprimir1Click();

    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().kind, FakeMessages::Shown::Message);
    QCOMPARE(messages.shown.first().text,
             QStringLiteral("No hay ninguna impresora instalada.\n\n"
                            "Para guardar el informe en un archivo PDF, instale una impresora PDF "
                            "(en Debian y Ubuntu, el paquete printer-driver-cups-pdf), elija la "
                            "impresora \u00abPDF\u00bb al imprimir y busque el archivo en la carpeta PDF de "
                            "su carpeta personal."));
    QVERIFY(form.PrintDialog1 == nullptr);

    // Clicking again tells it again: nothing was left half done.
    form.Imprimir1Click();
    QCOMPARE(messages.messages().size(), 2);
    QCOMPARE(messages.errors(), QStringList());
}

int main(int argc, char **argv)
{
    // A printing system with no scheduler behind it: no printer at all,
    // whatever this machine has installed.
    qputenv("CUPS_SERVER", "/nonexistent/zintra-no-scheduler.sock");
    QApplication app(argc, argv);
    TestPrintNoPrinter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printnoprinter.moc"
