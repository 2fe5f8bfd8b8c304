// The Print command of the main window: the results table as a one-page
// report on the printer chosen in PrintDialog1.

#include "app/u1zintra.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"
#include "print/printdialog.h"
#include "print/reportlayout.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <dlfcn.h>

#include <cstring>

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
    const QString target
        = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    return QStringLiteral("Printing on '%1' failed").arg(target).toStdString();
}

// Qt hands the finished page to CUPS and drops CUPS's answer, so a job that
// the queue refuses (not accepting jobs, gone since the dialog) would pass
// for printed. CUPS keeps the status of the last request made on this
// thread: it is read from the CUPS library that Qt's print support loaded.
// Returns CUPS's reason when that request failed, else an empty text.
QString cupsRefusal()
{
    void *cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (cups == nullptr)
        return QString();
    using StatusFunction = int (*)();
    using TextFunction = const char *(*)();
    StatusFunction lastError = nullptr;
    TextFunction lastErrorString = nullptr;
    if (void *symbol = dlsym(cups, "cupsLastError"))
        std::memcpy(&lastError, &symbol, sizeof symbol);
    if (void *symbol = dlsym(cups, "cupsLastErrorString"))
        std::memcpy(&lastErrorString, &symbol, sizeof symbol);
    QString reason;
    // 0x0000 to 0x00ff are IPP's successful statuses.
    const int status = lastError != nullptr ? lastError() : 0;
    if (status < 0 || status > 0xff) {
        const char *text = lastErrorString != nullptr ? lastErrorString() : nullptr;
        reason = text != nullptr ? QString::fromUtf8(text)
                                 : QStringLiteral("IPP status 0x%1").arg(status, 4, 16, QLatin1Char('0'));
        while (reason.endsWith(QLatin1Char('.')))
            reason.chop(1); // the error box adds its own period
    }
    dlclose(cups);
    return reason;
}

} // namespace

void TForm1::Imprimir1Click()
{
    platform::guarded(messages(), this, [&] {
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            messages().showMessage(this, kNoPrinter);
            return;
        }
        if (!PrintDialog1)
            PrintDialog1 = new print::PrintDialog(this);
        QPrinter &printer = PrintDialog1->printer();

        printer.setDocName(windowTitle());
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

        QPainter painter;
        if (!painter.begin(&printer))
            throw platform::Error(failedOn(printer));
        print::paintReport(painter, page);
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            throw platform::Error(failedOn(printer));
        if (printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()) {
            const QString reason = cupsRefusal();
            if (!reason.isEmpty())
                throw platform::Error(failedOn(printer) + ": " + reason.toStdString());
        }
    });
}
