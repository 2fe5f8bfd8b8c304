#pragma once
// The one seam between the program and the boxes and dialogs that wait for a
// person: the simple message box, the error box, the file dialogs and the
// print dialog. The program always uses QtMessages, the real Qt dialogs;
// tests hand the windows a fake that answers and records instead.

#include "platform/error.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <exception>
#include <utility>

class QPrinter;
class QWidget;

namespace platform {

// What a file dialog is asked to show.
struct FileDialogSettings
{
    bool save = false; // a Save dialog (asks before replacing) or an Open dialog
    QString title; // empty: the dialog's standard title
    QString filter; // "ZINTRA files (*.vld)"
    QString fileName; // the name proposed, full or bare
    QString defaultSuffix; // added to a name typed without one
    bool multipleFiles = false;
    // When set, receives the file-type filter the user chose (one of
    // filter's ";;"-separated entries; the first is offered first).
    QString *chosenFilter = nullptr;
    // When set, the dialog opens at this size with its columns shown.
    QSize size;
    QString folder; // when set, the folder the dialog opens in (a bare fileName is proposed in it)
};

// What a folder dialog is asked to show: folders only, the one chosen.
struct FolderDialogSettings
{
    QString title;
    QString folder; // when set, the folder the dialog opens in
    QSize size; // when set, the dialog opens at this size
};

// What a choice from a list is asked to show: a table of rows, one row
// chosen. The list has the focus and its first row is selected; Enter or a
// double click accepts the row, Esc cancels.
struct ChoiceSettings
{
    QString title; // the dialog's caption
    QString label; // above the list, with its mnemonic: "&Tablas:"
    QStringList headers; // one per column
    QList<QStringList> rows; // one text per column
    QString acceptText; // the accepting button, with its mnemonic: "&Abrir"
};

// A small form of text fields, as the history window's corrections ask it:
// one line per field, its label with a mnemonic, its text proposed. OK stays
// disabled until every mandatory field holds more than blanks; Esc cancels.
struct FormField
{
    QString label; // "&Motivo:"
    QString text; // proposed
    bool mandatory = false;
};

struct FormSettings
{
    QString title;
    QString intro; // above the fields, may be empty
    QList<FormField> fields;
    QString acceptText; // the accepting button, with its mnemonic
};

class Messages
{
public:
    virtual ~Messages() = default;

    // The program's own messages: caption "ZINTRA", no icon, one OK button.
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
    // The error box: caption "ZINTRA", an error icon, one OK button and the
    // error's text followed by a period (the box adds the period).
    virtual void showError(QWidget *parent, const QString &text) = 0;
    // The files the user confirmed, in the dialog's order; empty when cancelled.
    virtual QStringList askFiles(QWidget *parent, const FileDialogSettings &settings) = 0;
    // The folder the user confirmed; empty when cancelled.
    virtual QString askFolder(QWidget *parent, const FolderDialogSettings &settings) = 0;
    // The print dialog on this printer; false when cancelled.
    virtual bool askPrint(QWidget *parent, QPrinter &printer) = 0;
    // The row chosen from a list (0 for the first); -1 when cancelled.
    virtual int askChoice(QWidget *parent, const ChoiceSettings &settings) = 0;
    // The fields' texts as accepted, one per field and in order; an empty
    // list when cancelled.
    virtual QStringList askForm(QWidget *parent, const FormSettings &settings) = 0;
};

class QtMessages : public Messages
{
public:
    void showMessage(QWidget *parent, const QString &text) override;
    void showError(QWidget *parent, const QString &text) override;
    QStringList askFiles(QWidget *parent, const FileDialogSettings &settings) override;
    QString askFolder(QWidget *parent, const FolderDialogSettings &settings) override;
    bool askPrint(QWidget *parent, QPrinter &printer) override;
    int askChoice(QWidget *parent, const ChoiceSettings &settings) override;
    QStringList askForm(QWidget *parent, const FormSettings &settings) override;
};

// The caption of every box: the application's title.
inline constexpr char kApplicationTitle[] = "ZINTRA";

// The text with the full stop an error box ends it with, unless it has one
// already (a server's or the system's own message often does): never "..".
QString withFullStop(const QString &text);

// Runs a handler's body the way the event loop runs a handler: an error that
// escapes it ends the body where it was and is shown in the error box;
// nothing done before is undone. Returns false when the body failed.
// No exception ever crosses Qt's event loop.
template<typename Body> bool guarded(Messages &messages, QWidget *parent, Body &&body)
{
    QString text;
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const Error &error) {
        text = QString::fromStdString(error.text());
    } catch (const std::bad_alloc &) {
        text = QStringLiteral("Out of memory");
    } catch (const std::exception &error) {
        text = QString::fromLocal8Bit(error.what());
    }
    messages.showError(parent, text);
    return false;
}

} // namespace platform
