#pragma once
// The instrument's folder as the program watches it (spectra/folderwatch.h):
// the folder chosen and the two choices, kept in the user's settings
// (espectros/carpeta, espectros/vigilarSiempre, espectros/registrar), and the
// watcher itself, running while a folder is chosen and either "siempre" is
// on or the Espectros window is open.
//
// One object for the program, owned by the main window, which makes it
// after it is shown when "siempre" is on, or with the Espectros window; each
// file read goes to `deliver` (the main window hands it to the Espectros
// window's list). A folder that is not there (a network share not mounted
// yet) is tried again every kRetryMs; problem() says why it is not watched.
//
// What is read is kept in the program's own state file for the folder
// (spectra::stateFileFor(defaultStateFolder(), "espectros", folder)).

#include "spectra/folderwatch.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace app {

class InstrumentWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryMs = 5000;
    using Deliver = std::function<void(const spectra::WatchedFile &)>;
    // Reads the choices from the user's settings; watches nothing before
    // setWindowOpen or an "siempre" choice says so.
    InstrumentWatch(Deliver deliver, QObject *parent);
    ~InstrumentWatch() override;

    QString folder() const { return m_folder; }
    bool always() const { return m_always; }
    bool recording() const { return m_recording; }
    bool running() const { return m_watcher && m_watcher->running(); }
    // Why the chosen folder is not being watched; empty when it is or when
    // nothing asks for it.
    QString problem() const { return m_problem; }
    // Files taken as read when this folder was first watched.
    int baseline() const { return m_watcher ? m_watcher->baseline() : 0; }

    // Each remembered at once. An empty folder stops the watch.
    void setFolder(const QString &folder);
    void setAlways(bool always);
    void setRecording(bool recording);
    // The Espectros window shown or hidden.
    void setWindowOpen(bool open);

    // What the files' values are taken to be, as the window's Valores list says.
    void setKind(spectra::ValueKind kind);
    // The watcher's intervals (the tests' are short).
    void setIntervals(int settleMs, int scanMs);

signals:
    // The watch started, stopped or failed to start.
    void stateChanged();

private:
    void update();

    Deliver m_deliver;
    QString m_folder;
    bool m_always = false;
    bool m_recording = false;
    bool m_windowOpen = false;
    spectra::ValueKind m_kind = spectra::ValueKind::Detect;
    int m_settleMs = 400;
    int m_scanMs = 2000;
    QString m_problem;
    std::unique_ptr<spectra::FolderWatcher> m_watcher;
    QTimer m_retry;
};

} // namespace app
