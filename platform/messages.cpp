#include "platform/messages.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void QtMessages::showMessage(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::NoIcon, text);
}

void QtMessages::showError(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::Critical, text + QLatin1Char('.'));
}

QStringList QtMessages::askFiles(QWidget *parent, const FileDialogSettings &settings)
{
    QFileDialog dialog(parent, settings.title);
    dialog.setNameFilter(settings.filter);
    dialog.setAcceptMode(settings.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(
        settings.save ? QFileDialog::AnyFile
                      : (settings.multipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    dialog.setDefaultSuffix(settings.defaultSuffix);
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (settings.chosenFilter)
        *settings.chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

bool QtMessages::askPrint(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection
                      | QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace platform
