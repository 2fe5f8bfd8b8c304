#pragma once
// The main window's link to the measurement history: it fills in who, where
// and with what each sample was measured, hands the record to a
// history::Recorder (which writes it on its own thread), and says where
// records go and how many wait. The history window reads through it too.
//
// A problem with the history is shown once, in one box, the first time one
// happens in a run; later samples go to a rescue file without a word
// (history/recorder.h). Samples that are in no history at all (no rescue
// file could be written either) get a box of their own, naming how many.

#include "app/windows/historywindow.h"
#include "history/recorder.h"
#include "history/settings.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

namespace platform {
class Messages;
}

namespace app {

class HistoryLink : public QObject
{
    Q_OBJECT
public:
    // local: the SQLite file; settingsFile: where the analyst, the
    // instrument and the server are kept (empty: the program's settings).
    HistoryLink(platform::Messages &messages, QWidget *window, history::Location local,
                const QString &settingsFile = QString());
    ~HistoryLink() override;

    // A new record of a sample: stamps it (UUID, instant), fills analyst,
    // workstation, instrument and version, and queues it. Costs the caller
    // only the copy. Returns the record's new UUID.
    QString record(history::Record record);

    const history::Settings &settings() const { return m_settings; }
    // Keeps the settings and, when the destination changed, sends the next
    // records there (the old recorder writes what it holds first).
    void setSettings(const history::Settings &settings);
    // The password for the server, for this run only.
    void setServerPassword(const QString &password);

    const history::Location &localLocation() const { return m_local; }
    // Where the history window reads: the server when one is set, else the
    // local file.
    history::Location viewLocation() const;
    history::Recorder::Status status() const;
    // Started on first use, if the start-up's timer has not started it yet.
    history::Recorder &recorder() const;

signals:
    // A new problem, on the window's thread.
    void problemFound(const QString &text);

private:
    void startRecorder() const;

    platform::Messages &m_messages;
    QWidget *m_window;
    const history::Location m_local;
    const QString m_settingsFile;
    history::Settings m_settings;
    QString m_password;
    bool m_problemShown = false;
    bool m_lostShown = false;
    mutable std::unique_ptr<history::Recorder> m_recorder;
};

// What the history window reads, and whom it tells, through the link.
HistoryWindow::Source historySource(HistoryLink &link);

} // namespace app
