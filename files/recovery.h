#pragma once
// Recovery copies: the results table written as a result file after every
// change, so that a table lost to New, Clear all, Open, Salir or a crash can
// be opened again.
//
// A copy holds exactly the bytes Save would write for the same cells and
// FilaActual. Its name carries the local time of its last write, to the
// millisecond, and the number of samples in it:
//   2026-12-16_19-15-27-123_03-muestras.vld
// Each table (what the window holds from start-up, New, Clear all or Open
// until the next of them) has one copy: a later change of the same table
// writes the new state under its new name and removes the old one. The
// folder keeps the newest kRecoveryTables copies; older ones are removed.
// Any other file in the folder is neither listed nor removed.
//
// Writing never waits on the caller's thread: RecoveryWriter encodes and
// writes on its own thread, keeping only the latest state of each table.

#include "platform/celltable.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace files {

inline constexpr int kRecoveryTables = 20;

// The folder of the copies: "recuperacion" in the user's application data
// folder (QStandardPaths::AppLocalDataLocation).
QString defaultRecoveryFolder();

// The samples of a table: rows 1 to rows (0 to 50) with any data cell
// (columns 1 to 9) not empty.
int recoverySampleCount(const platform::CellTable &cells, int rows);

// The name of a copy written at time holding samples (0 to 50).
QString recoveryFileName(const QDateTime &time, int samples);

struct RecoveryCopy
{
    QString path;
    QDateTime time; // local time of its last write
    int samples = 0;
};

// The copy a file name describes; nothing for any other name (the write's
// temporary files included) or an impossible date or sample count.
std::optional<RecoveryCopy> parseRecoveryFileName(const QString &fileName);

// The copies in folder, newest first; an absent folder has none.
QList<RecoveryCopy> listRecoveryCopies(const QString &folder);

// Each writer lists the copies it creates in a marker of its own in this
// folder (inside the copies' folder), and holds a lock (flock) on the
// marker while it lives: a copy listed by a marker whose lock is free was
// made by a ZINTRA that has ended, so it is finished.
QString recoveryMarkerFolder(const QString &folder);

// Removes all but the newest keep copies in folder, never keepPath, and only
// copies it can prove are finished and made by ZINTRA: those listed by
// ownMarker (the calling writer's own marker) and by the markers of writers
// that have ended. A running writer's copies and files no marker lists (a
// user's file that happens to follow the pattern, a copy of an older
// version) are never removed, though they count among the keep newest. An
// ended writer's marker goes with its last copy. Returns the paths it could
// not remove.
QStringList pruneRecoveryCopies(const QString &folder, int keep, const QString &keepPath = QString(),
                                const QString &ownMarker = QString());

// The labels (column 1) of the first samples of a copy's file, up to count,
// skipping empty ones; a file that cannot be read gives none.
QStringList recoveryFirstLabels(const QString &path, int count);

// One state of a table to be kept.
struct RecoveryState
{
    std::uint64_t table = 0; // which table: a new number for each new table
    platform::CellTable cells;
    int rows = 1; // FilaActual
    // The state is already kept in a file (a recovered copy): nothing is
    // written for it, and later states of the same table are written only
    // when their bytes differ from it.
    bool alreadyKept = false;
};

// Writes recovery copies into one folder on a thread of its own. submit()
// only stores the state: the latest state of a table replaces a pending one
// of the same table, so a burst of changes costs one write, while the last
// state of an earlier table is still written. A state whose bytes equal the
// table's last written ones is not written again, and a table's first copy
// waits until it holds a sample. A failure (no folder, a full disk, a cell
// the file cannot carry, an old copy that cannot be removed) is reported on
// standard error, naming the file, once for each kind of failure, and never
// stops later writes. The thread starts with the first submit(): a
// program that never changes its table, and every start-up, goes without it
// (a second thread makes each later change of the address space dearer).
// The destructor writes what is pending and then ends the thread.
class RecoveryWriter
{
public:
    explicit RecoveryWriter(QString folder);
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter &) = delete;
    RecoveryWriter &operator=(const RecoveryWriter &) = delete;

    const QString &folder() const { return m_folder; }
    void submit(RecoveryState state);
    // Waits until every state submitted so far has been handled.
    void waitUntilIdle();
    // Whether a failure has been reported.
    bool failed() const;

private:
    enum class Failure { Encode, Write, Remove };

    void run();
    void write(const RecoveryState &state);
    void markAsOurs(const QString &copyPath);
    void report(Failure kind, const QString &text);

    const QString m_folder;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<RecoveryState> m_pending;
    bool m_busy = false;
    bool m_stop = false;
    unsigned m_reported = 0; // a bit per kind of Failure reported

    // The writing thread's own state.
    std::uint64_t m_table = 0;
    bool m_tableSeen = false;
    QString m_tablePath; // the current table's copy, empty before its first
    QByteArray m_tableBytes; // what the current table's copy holds
    int m_marker = -1; // this writer's marker, locked while it lives
    QString m_markerPath;

    std::thread m_thread; // started by the first submit()
};

} // namespace files
