// The zintra-print module: Qt Print Support for the Print command
// (printsupportmodule.h).

#include "platform/printsupportmodule.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

bool printerInstalled()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QPrinter *makePrinter()
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    // Qt falls back to writing a PDF file when no default printer is set,
    // a choice the print dialog does not offer: take a real printer instead.
    if (printer->outputFormat() != QPrinter::NativeFormat || printer->printerName().isEmpty()) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (!names.isEmpty()) {
            printer->setOutputFormat(QPrinter::NativeFormat);
            printer->setPrinterName(names.first());
        }
    }
    printer->setPrintRange(QPrinter::PageRange);
    printer->setFromTo(1, 1);
    printer->setCollateCopies(true);
    return printer;
}

void deletePrinter(QPrinter *printer)
{
    delete printer;
}

bool askPrint(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection
                      | QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

void setDocName(QPrinter &printer, const QString &name)
{
    printer.setDocName(name);
}

QString target(const QPrinter &printer)
{
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

bool failed(const QPrinter &printer)
{
    return printer.printerState() == QPrinter::Error;
}

bool toQueue(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
}

} // namespace

extern "C" __attribute__((visibility("default"))) const platform::printsupport::Functions *
zintraPrintSupportFunctions()
{
    static const platform::printsupport::Functions functions {
        printerInstalled, makePrinter, deletePrinter, askPrint, setDocName, target, failed, toQueue};
    return &functions;
}
