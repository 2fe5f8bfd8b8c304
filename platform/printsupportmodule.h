#pragma once
// The zintra-print module's interface: what the Print command needs of Qt
// Print Support (the printer, the print dialog, the installed printers),
// reached through the module so that Qt Print Support is not mapped by every
// start-up of a program that prints nothing. The program holds the printer
// by pointer and paints on it as on any paint device (QPainter, the page's
// size and orientation are Qt GUI's); whatever is QPrinter's own is here.

class QPrinter;
class QString;
class QWidget;

namespace platform::printsupport {

struct Functions
{
    // Whether any printer is installed.
    bool (*printerInstalled)();
    // A high-resolution printer on the system's default printer; where
    // there is none but other printers are installed, on the first of them.
    // Its page range is page 1 and it collates copies. `deletePrinter` frees it.
    QPrinter *(*makePrinter)();
    void (*deletePrinter)(QPrinter *printer);
    // The print dialog on `printer`, offering the page range, the selection
    // and collation; true when the user accepts it.
    bool (*askPrint)(QWidget *parent, QPrinter &printer);
    void (*setDocName)(QPrinter &printer, const QString &name);
    // What a failed job names: the output file, else the printer.
    QString (*target)(const QPrinter &printer);
    // Whether Qt reports the job as failed.
    bool (*failed)(const QPrinter &printer);
    // Whether the job went to a print queue rather than to a file.
    bool (*toQueue)(const QPrinter &printer);
};

// Qt Print Support, from its module, loaded by the first call of the run.
// Raises platform::Error("No se puede imprimir: falta el módulo <path>") or
// "No se puede imprimir: el módulo <path> no se puede cargar (<reason>)"
// (platform/module.h) where the module cannot be had.
const Functions &functions();

} // namespace platform::printsupport

extern "C" const platform::printsupport::Functions *zintraPrintSupportFunctions();
