#pragma once
// The main window's print dialog, PrintDialog1, and the printer it prints
// with. The printer is made on the first Print and kept for the whole run:
// the printer chosen and the settings made in the dialog stay for the next
// Print, as do the portrait orientation and the job title the report leaves.
//
// The dialog offers the page-range and selection choices and not printing
// to a file; the page range (page 1) is chosen at the start and collation is
// ticked. The report reads none of these choices: they go to the printer.
//
// Qt Print Support is loaded with the first dialog (platform/printsupportmodule.h):
// making one raises platform::Error("No se puede imprimir: falta el módulo
// <path>") where it cannot be.

#include <QObject>

#include <memory>

class QPrinter;
class QWidget;

namespace platform {
class Messages;
}

namespace print {

class PrintDialog : public QObject
{
    Q_OBJECT
public:
    // The printer is the system's default one; where there is none but
    // other printers are installed, the first of them.
    explicit PrintDialog(QObject *parent = nullptr);
    ~PrintDialog() override;

    QPrinter &printer() { return *m_printer; }

    // Shows the dialog on the printer; false when the user cancels.
    bool execute(platform::Messages &messages, QWidget *parent);

private:
    struct PrinterDeleter
    {
        void operator()(QPrinter *printer) const;
    };
    std::unique_ptr<QPrinter, PrinterDeleter> m_printer;
};

} // namespace print
