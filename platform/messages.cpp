#include "platform/messages.h"

#include "platform/fonts.h"
#include "platform/printsupportmodule.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace platform {

namespace {

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

QString withFullStop(const QString &text)
{
    // Only the last character counts: "Disk full" becomes "Disk full.", "Disk full." stays, and an
    // empty text becomes ".".
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

void QtMessages::showMessage(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::NoIcon, text);
}

void QtMessages::showError(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::Critical, withFullStop(text));
}

QStringList QtMessages::askFiles(QWidget *parent, const FileDialogSettings &settings)
{
    QFileDialog dialog(parent, settings.title);
    dialog.setNameFilter(settings.filter);
    dialog.setAcceptMode(settings.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving needs AnyFile because the name may not exist yet; multipleFiles matters only when
    // opening.
    dialog.setFileMode(
        settings.save ? QFileDialog::AnyFile
                      : (settings.multipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    dialog.setDefaultSuffix(settings.defaultSuffix);
    if (!settings.folder.isEmpty())
        dialog.setDirectory(settings.folder);
    // Comes after setDirectory because a bare name is looked up in the folder the dialog is in by
    // then.
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    // A default QSize is invalid, so a caller that leaves it unset keeps the dialog's own size and
    // view.
    if (settings.size.isValid()) {
        dialog.setViewMode(QFileDialog::Detail);
        dialog.resize(settings.size);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Written only on acceptance: after a cancel the caller's string is as it was.
    if (settings.chosenFilter)
        *settings.chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

QString QtMessages::askFolder(QWidget *parent, const FolderDialogSettings &settings)
{
    QFileDialog dialog(parent, settings.title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!settings.folder.isEmpty())
        dialog.setDirectory(settings.folder);
    if (settings.size.isValid())
        dialog.resize(settings.size);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool QtMessages::askPrint(QWidget *parent, QPrinter &printer)
{
    return printsupport::functions().askPrint(parent, printer);
}

int QtMessages::askChoice(QWidget *parent, const ChoiceSettings &settings)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(settings.title);
    dialog.setFont(windowFont());
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(settings.label, &dialog);
    auto *list = new QTreeWidget(&dialog);
    label->setBuddy(list);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setColumnCount(static_cast<int>(settings.headers.size()));
    list->setHeaderLabels(settings.headers);
    for (const QStringList &row : settings.rows)
        list->addTopLevelItem(new QTreeWidgetItem(row));
    // Runs once the rows are in, since widths come from the contents. The last column is left out
    // because the tree's header stretches it over the remaining space: with three columns, 0 and 1
    // are fitted.
    for (int column = 0; column + 1 < list->columnCount(); ++column)
        list->resizeColumnToContents(column);
    // With no rows topLevelItem(0) is null, which leaves no current item; OK is disabled below for
    // that case.
    list->setCurrentItem(list->topLevelItem(0));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(settings.acceptText);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!settings.rows.isEmpty());
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QTreeWidget::itemActivated, &dialog, &QDialog::accept);
    dialog.resize(560, 320);
    list->setFocus();
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return -1;
    // The item's position is also its index in settings.rows, because rows were added in that
    // order and sorting is never turned on.
    return list->indexOfTopLevelItem(list->currentItem());
}

QStringList QtMessages::askForm(QWidget *parent, const FormSettings &settings)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(settings.title);
    dialog.setFont(windowFont());
    auto *layout = new QVBoxLayout(&dialog);
    if (!settings.intro.isEmpty()) {
        auto *intro = new QLabel(settings.intro, &dialog);
        intro->setWordWrap(true);
        // Keeps markup-like characters in the intro literal; by default a label guesses whether
        // its text is rich.
        intro->setTextFormat(Qt::PlainText);
        layout->addWidget(intro);
    }
    // Has no parent yet; addLayout below hands it to the dialog's layout.
    auto *form = new QFormLayout;
    QList<QLineEdit *> edits;
    for (const FormField &field : settings.fields) {
        auto *edit = new QLineEdit(field.text, &dialog);
        edit->setMaxLength(1 << 20);
        edit->setMinimumWidth(320);
        auto *label = new QLabel(field.label, &dialog);
        label->setBuddy(edit);
        form->addRow(label, edit);
        edits.append(edit);
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(settings.acceptText);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(buttons);
    // Index i pairs an edit with its field, as both lists share one order. The captured references
    // are this function's locals, alive for as long as exec() runs.
    const auto update = [&] {
        bool complete = true;
        for (qsizetype i = 0; i < edits.size(); ++i)
            if (settings.fields[i].mandatory && edits[i]->text().trimmed().isEmpty())
                complete = false;
        ok->setEnabled(complete);
    };
    for (QLineEdit *edit : edits)
        QObject::connect(edit, &QLineEdit::textChanged, &dialog, update);
    // textChanged fires only on later edits, so the proposed texts need this first check to set
    // OK's state.
    update();
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (!edits.isEmpty())
        edits.first()->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Texts go back untrimmed: blanks are ignored only when judging whether a mandatory field is
    // filled.
    QStringList texts;
    for (QLineEdit *edit : edits)
        texts.append(edit->text());
    return texts;
}

} // namespace platform
