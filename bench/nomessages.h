#pragma once
// The benchmarks' stand-in person: answers every box and dialog at once
// (cancelling every question) and reports errors on the log, so that a
// measured handler never waits.

#include "platform/messages.h"

#include <QString>

class NoMessages : public platform::Messages
{
public:
    void showMessage(QWidget *, const QString &) override { }
    void showError(QWidget *, const QString &text) override { qWarning("%s", qPrintable(text)); }
    QStringList askFiles(QWidget *, const platform::FileDialogSettings &) override { return {}; }
    QString askFolder(QWidget *, const platform::FolderDialogSettings &) override { return {}; }
    bool askPrint(QWidget *, QPrinter &) override { return false; }
    int askChoice(QWidget *, const platform::ChoiceSettings &) override { return -1; }
    QStringList askForm(QWidget *, const platform::FormSettings &) override { return {}; }
};
