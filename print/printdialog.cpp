#include "print/printdialog.h"

#include "platform/messages.h"
#include "platform/printsupportmodule.h"

namespace print {

void PrintDialog::PrinterDeleter::operator()(QPrinter *printer) const
{
    platform::printsupport::functions().deletePrinter(printer);
}

PrintDialog::PrintDialog(QObject *parent)
    : QObject(parent), m_printer(platform::printsupport::functions().makePrinter())
{ }

PrintDialog::~PrintDialog() = default;

bool PrintDialog::execute(platform::Messages &messages, QWidget *parent)
{
    return messages.askPrint(parent, *m_printer);
}

} // namespace print
