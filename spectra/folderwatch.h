#pragma once
// A watched instrument folder: the spectrum files an instrument's PC saves
// into one folder, each read once through spectra/reader.h as soon as it is
// whole, as if it had been imported by hand.
//
// What is "new" is decided by the SHA-256 of the file's bytes: bytes read
// once are never read again, under whatever name (a copy, a rename); a file
// rewritten with other bytes is read again. The SHA-256s, with each file's
// size and modification time, are kept in a small state file of the
// program's own, so that a restart reads only what came in meanwhile, and
// a file whose size and time are the ones kept is not even opened.
//
// The first time a folder is watched (no state file yet) the files already
// in it are taken as read without reading them as spectra: an instrument's
// folder usually holds months of old scans, and importing all of them into
// the day's list the moment the folder is chosen is never what the lab
// wants; those can still be imported by hand. Their number is baseline().
//
// A file is taken when it has settled: its size and modification time have
// not changed for settleMs, it is not empty, and it can be read; a file that
// keeps growing is waited for. The folder is looked at on every change
// notification (QFileSystemWatcher) and, whatever the notifications do, by
// a scan every scanMs (a listing and a stat per file, nothing read): network
// folders (SMB, NFS) often send no notifications at all.
//
// Ignored names (ignoredName): hidden files (".x"), office lock files
// ("~$x"), and partial downloads or copies ("*.tmp", "*.part", any case).
// Only the folder's own files are looked at, not its subfolders.
//
// Reading happens on the watcher's thread, inside the notification or the
// timer: instrument files are small, and a spectrum file is limited to
// 64 MiB by the reader anyway.
//
// The state file, UTF-8 text, one line per file read or taken as read:
//   ZINTRA carpeta vigilada 1
//   <sha256 hex>\t<size>\t<mtime, ms since 1970 UTC>\t<file name>
// Lines are appended as files are read; a later line for the same name
// replaces its size and time. A line that does not parse is skipped.

#include "spectra/reader.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QFileSystemWatcher;
class QTimer;

namespace spectra {

struct WatchSettings
{
    QString folder;
    // Where the SHA-256s are kept (stateFileFor gives the program's own);
    // empty: kept in memory only, for as long as the watcher lives.
    QString stateFile;
    ValueKind kind = ValueKind::Detect;
    int settleMs = 400;
    int scanMs = 2000;
    // False: the periodic scan alone (as on a folder whose notifications
    // never arrive).
    bool notifications = true;
};

// What one file gave.
struct WatchedFile
{
    QDateTime time; // when it was read, local time
    QString path; // the folder's path and the file's name
    std::string sha256;
    std::optional<SpectrumFile> read; // its samples, when the reader took it
    std::string refusal; // otherwise the reader's message (platform::Error's text)
};

// True for the names the watcher never looks at.
bool ignoredName(const QString &fileName);

// The state file for a folder, in `stateFolder`: "<prefix>-<the first 16
// hex digits of the SHA-256 of the folder's absolute path>.txt", so that
// each folder has its own and each program (the window, zintra-calc) too.
QString stateFileFor(const QString &stateFolder, const QString &prefix, const QString &folder);
// The program's own folder for it: AppLocalDataLocation/vigilancia
// (~/.local/share/ZINTRA/vigilancia), where the history and the recovery
// copies are.
QString defaultStateFolder();

class FolderWatcher : public QObject
{
public:
    using Report = std::function<void(const WatchedFile &)>;
    FolderWatcher(WatchSettings settings, Report report, QObject *parent = nullptr);
    ~FolderWatcher() override;

    // Loads the state, takes the first look and starts watching. Raises
    // platform::Error:
    //   «F» no es una carpeta
    //   No se puede guardar el estado de la carpeta vigilada en «S»: <reason>
    void start();
    void stop();
    bool running() const { return m_running; }
    const WatchSettings &settings() const { return m_settings; }
    // What the values of the files read from now on are taken to be.
    void setKind(ValueKind kind) { m_settings.kind = kind; }
    // The files taken as read when the folder was first watched (0 when
    // it had been watched before).
    int baseline() const { return m_baseline; }

    // One look at the folder now, as the periodic scan takes it.
    void scan();

private:
    struct Stat
    {
        qint64 size = -1;
        qint64 mtime = 0;
        bool operator==(const Stat &other) const { return size == other.size && mtime == other.mtime; }
    };
    struct Pending
    {
        Stat stat;
        qint64 changedAt = 0; // m_clock's ms when the stat was last seen changing
    };
    void loadState();
    void takeBaseline();
    void settle();
    void armSettle();
    // Reads a settled file; false when it changed meanwhile.
    bool take(const QString &name, const Stat &stat);
    void remember(const std::string &sha256, const QString &name, const Stat &stat);
    QString pathOf(const QString &name) const;

    WatchSettings m_settings;
    Report m_report;
    bool m_running = false;
    int m_baseline = 0;
    QSet<QByteArray> m_known; // SHA-256s read or taken as read
    std::map<QString, Stat> m_done; // the files whose present stat has been dealt with
    std::map<QString, Pending> m_pending;
    QFile m_state;
    QElapsedTimer m_clock;
    std::unique_ptr<QFileSystemWatcher> m_notifier;
    QTimer *m_scanTimer = nullptr;
    QTimer *m_settleTimer = nullptr;
};

// The log's "methods computed" for a file's samples: how many, then the
// first few with their results and method, e.g.
//   2 muestras: Tinto L* 51,5 a* 54,1 b* 26,6 (espectro completo); Rosado …
// with at most kSummarySamples named ("…; y 7 más"). e and r are the paths
// (mm) the colour is computed with (referenceColour); one decimal, comma.
inline constexpr int kSummarySamples = 3;
std::string computedSummary(const std::vector<Spectrum> &spectra, double e, double r);

// One sample's part of it, by the colour method its wavelengths allow
// (spectra/methods.h): "Tinto L* 51,5 a* 54,1 b* 26,6 (espectro completo)",
// "Blanco L* 98,2 a* -0,3 b* 4,1 (espectro abreviado 400–700 nm)", "Tinto:
// sin color CIELab, permite solo el método de 4 longitudes de onda", or
// "Tinto: <the computation's message>".
std::string sampleSummary(const Spectrum &spectrum, double e, double r);

} // namespace spectra
