#pragma once
// A stand-in for the person in front of the screen: answers every box and
// dialog from queued answers and records what was shown, in order.

#include "platform/messages.h"

#include <QList>
#include <QPrinter>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

class FakeMessages : public platform::Messages
{
public:
    struct Shown
    {
        enum Kind { Message, Error, FileDialog, FolderDialog, PrintDialog, Choice, Form } kind;
        QString text; // the message, the error's text (without the period) or the dialog's title
    };

    void showMessage(QWidget *, const QString &text) override { shown.append({Shown::Message, text}); }
    void showError(QWidget *, const QString &text) override
    {
        shown.append({Shown::Error, text});
        if (onError)
            onError();
    }

    QStringList askFiles(QWidget *, const platform::FileDialogSettings &settings) override
    {
        shown.append({Shown::FileDialog, settings.title});
        fileDialogs.append(settings);
        if (settings.chosenFilter)
            *settings.chosenFilter = filterAnswers.isEmpty()
                ? settings.filter.section(QStringLiteral(";;"), 0, 0)
                : filterAnswers.dequeue();
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.dequeue();
    }

    QString askFolder(QWidget *, const platform::FolderDialogSettings &settings) override
    {
        shown.append({Shown::FolderDialog, settings.title});
        return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
    }

    bool askPrint(QWidget *, QPrinter &printer) override
    {
        shown.append({Shown::PrintDialog, QString()});
        if (onPrintDialog)
            onPrintDialog(printer);
        return printAnswers.isEmpty() ? false : printAnswers.dequeue();
    }

    int askChoice(QWidget *, const platform::ChoiceSettings &settings) override
    {
        shown.append({Shown::Choice, settings.title});
        choices.append(settings);
        return choiceAnswers.isEmpty() ? -1 : choiceAnswers.dequeue();
    }

    // A form's answer: the texts given, or for a field not given its
    // proposed text; an empty list cancels. A mandatory field left blank
    // cannot be accepted (the OK button is disabled), so it cancels too.
    QStringList askForm(QWidget *, const platform::FormSettings &settings) override
    {
        shown.append({Shown::Form, settings.title});
        forms.append(settings);
        if (formAnswers.isEmpty())
            return {};
        QStringList texts = formAnswers.dequeue();
        if (texts.isEmpty())
            return {};
        for (qsizetype i = texts.size(); i < settings.fields.size(); ++i)
            texts.append(settings.fields[i].text);
        for (qsizetype i = 0; i < settings.fields.size(); ++i)
            if (settings.fields[i].mandatory && texts[i].trimmed().isEmpty())
                return {};
        return texts.mid(0, settings.fields.size());
    }

    QStringList messages() const { return texts(Shown::Message); }
    QStringList errors() const { return texts(Shown::Error); }
    void clear()
    {
        shown.clear();
        fileDialogs.clear();
        choices.clear();
        forms.clear();
    }

    QList<Shown> shown;
    QList<platform::FileDialogSettings> fileDialogs;
    QQueue<QStringList> fileAnswers; // one list per dialog; empty list = cancel
    QQueue<QString> filterAnswers; // the file type chosen where asked; none left = the first
    QQueue<QString> folderAnswers; // the folder chosen; empty = cancel
    QQueue<bool> printAnswers; // true = print, false = cancel
    QList<platform::ChoiceSettings> choices;
    QQueue<int> choiceAnswers; // the row chosen; -1 = cancel
    QList<platform::FormSettings> forms;
    QQueue<QStringList> formAnswers; // one list per form; empty list = cancel
    std::function<void()> onError; // what happens while the error box is open
    std::function<void(QPrinter &)> onPrintDialog; // what the "person" changes in the print dialog

private:
    QStringList texts(Shown::Kind kind) const
    {
        QStringList result;
        for (const auto &s : shown)
            if (s.kind == kind)
                result.append(s.text);
        return result;
    }
};
