#pragma once
// A CUPS scheduler of a test's own, so that Qt's print support finds a
// printer: its own configuration and folders in a temporary folder, listening
// on a local socket only, with one cups-pdf queue as the default printer.
// The queue writes its PDFs into a folder of ours. Starting it needs root
// (the scheduler's setup and the cups-pdf backend) and the packages cups and
// printer-driver-cups-pdf.

#include "externalprogram.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class PrinterQueue
{
public:
    // The scheduler's program; empty when it is not installed.
    static QString cupsd();

    // `prefix` names the queue, made unique by the process id: tests that run
    // at the same time each get their own queue settings file.
    explicit PrinterQueue(const QString &prefix);
    ~PrinterQueue();
    PrinterQueue(const PrinterQueue &) = delete;
    PrinterQueue &operator=(const PrinterQueue &) = delete;

    // Starts the scheduler and adds the queue as the default printer. Sets
    // CUPS_SERVER for this process and the tools it starts, so it must run
    // before Qt's print support first asks for printers. False, with
    // whyNot() saying why, when anything failed.
    bool start();
    // Stops the scheduler by its process id and removes the queue's settings
    // file; the destructor does it too.
    void stop();

    QString whyNot() const { return m_whyNot; }
    QString name() const { return m_name; }
    QString outputFolder() const; // where the queue's PDFs land
    QString errorLog() const; // the scheduler's log, for a failure report

private:
    bool fail(const QString &why);

    QString m_name;
    std::unique_ptr<QTemporaryDir> m_root;
    QProcess m_cupsd;
    QString m_queueConfig;
    QString m_whyNot;
};
