#include "print/printdialog.h"

#include "platform/messages.h"

#include <QPrinterInfo>

namespace print {

PrintDialog::PrintDialog(QObject *parent) : QObject(parent), m_printer(QPrinter::HighResolution)
{
    // Qt falls back to writing a PDF file when no default printer is set,
    // a choice this dialog does not offer: take a real printer instead.
    if (m_printer.outputFormat() != QPrinter::NativeFormat || m_printer.printerName().isEmpty()) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (!names.isEmpty()) {
            m_printer.setOutputFormat(QPrinter::NativeFormat);
            m_printer.setPrinterName(names.first());
        }
    }
    m_printer.setPrintRange(QPrinter::PageRange);
    m_printer.setFromTo(1, 1);
    m_printer.setCollateCopies(true);
}

bool PrintDialog::execute(platform::Messages &messages, QWidget *parent)
{
    return messages.askPrint(parent, m_printer);
}

} // namespace print
