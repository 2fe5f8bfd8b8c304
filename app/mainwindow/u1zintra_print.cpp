// The Print command of the main window: the results table as a one-page
// report on the printer chosen in PrintDialog1. The printer is painted on
// here as any paint device; what only Qt Print Support knows of it comes
// from its module (platform/printsupportmodule.h).

#include "app/mainwindow/u1zintra.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/printjob.h"
#include "platform/printsupportmodule.h"
#include "platform/stringgrid.h"
#include "print/printdialog.h"
#include "print/reportlayout.h"

#include <QPainter>
#include <QPrinter>

namespace {

// Without any printer the dialog would offer nothing to print on; the user
// is told so, and how to get a PDF file instead.
const QString kNoPrinter
    = QStringLiteral("No hay ninguna impresora instalada.\n\n"
                     "Para guardar el informe en un archivo PDF, instale una impresora PDF "
                     "(en Debian y Ubuntu, el paquete printer-driver-cups-pdf), elija la "
                     "impresora \u00abPDF\u00bb al imprimir y busque el archivo en la carpeta PDF de "
                     "su carpeta personal.");

std::string failedOn(const QPrinter &printer)
{
    const QString target = platform::printsupport::functions().target(printer);
    return QStringLiteral("Printing on '%1' failed").arg(target).toStdString();
}

// One job of one page. A job that Qt or the print system refuses raises the
// error that names the printer (or file) and, when the queue gave one, its
// reason.
void printPage(QPrinter &printer, const print::ReportLayout &page)
{
    const platform::printsupport::Functions &printSupport = platform::printsupport::functions();
    QPainter painter;
    if (!painter.begin(&printer))
        throw platform::Error(failedOn(printer));
    print::paintReport(painter, page);
    if (!painter.end() || printSupport.failed(printer))
        throw platform::Error(failedOn(printer));
    if (printSupport.toQueue(printer)) {
        const QString reason = platform::lastPrintJobRefusal();
        if (!reason.isEmpty())
            throw platform::Error(failedOn(printer) + ": " + reason.toStdString());
    }
}

} // namespace

void TForm1::Imprimir1Click()
{
    platform::guarded(messages(), this, [&] {
        if (!platform::printsupport::functions().printerInstalled()) {
            messages().showMessage(this, kNoPrinter);
            return;
        }
        if (!PrintDialog1)
            PrintDialog1 = new print::PrintDialog(this);
        QPrinter &printer = PrintDialog1->printer();

        platform::printsupport::functions().setDocName(printer, windowTitle());
        // The page is measured before the dialog: the report is laid out
        // for the printer selected when the command starts.
        const int width = printer.width();
        const int height = printer.height();
        const int n = filaActual();

        if (!PrintDialog1->execute(messages(), this))
            return;
        printer.setPageOrientation(QPageLayout::Portrait);

        // The page is laid out before the job begins, so that a page that
        // cannot be laid out starts no job: Qt cannot take back a job it
        // has begun on a CUPS printer.
        const QString heading = print::reportHeading(windowTitle(), platform::dateTimeText(platform::now()));
        const print::ReportLayout page = print::layOutReport(width, height, n, heading, Resultados1->cells());

        printPage(printer, page);
    });
}
