#pragma once
// Records measurements in the history on a thread of its own, so that the
// caller (the main window's Calculate) never waits for a disk or a server:
// record() only queues the record.
//
// Records always go first to the local SQLite store. With a shared server,
// each is queued there as unsent and sent in order when the server answers;
// while it does not, they wait (and survive a restart, since the queue is in
// the local store). The queue left by an earlier run is sent as soon as the
// recorder starts and the server answers. Each record carries its UUID, so
// one sent twice is stored once.
//
// When the local store cannot be written (not a database, damaged,
// read-only, a full disk, locked by a program that never lets go), the
// records go straight to the shared server when there is one (a broken local
// file never blocks it), and otherwise, or when the server fails too, at
// once into the run's rescue file (history/rescue.h) beside the broken one,
// never over it. The local store is tried again for later records only
// after the retry interval, never once per record. Where no rescue file can
// be written either, the records are counted as lost: Status says how many,
// so the window can say plainly that they are in no history (they stay in
// the results table and its recovery copy). report() is told each new kind
// of problem once, on the recorder's thread.

#include "history/location.h"
#include "history/record.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace history {

class RescueFile;
class Store;

// What the recorder says when the local history refused samples that went
// elsewhere: "<refused>; las muestras se guardaron en el historial <server>",
// or "<refused>; las muestras quedan en espera en el archivo de rescate
// <file> («Incorporar…» las pasa al historial)" (server empty).
QString savedElsewhereText(const QString &refused, const QString &server, const QString &rescueFile);

class Recorder
{
public:
    struct Status
    {
        QString destination; // where records go, for the user
        // Records not yet in the history: those not yet in the local store or
        // on the server, and those in a rescue file.
        int waiting = 0;
        QString problem; // the latest failure, empty when all is well
        int lost = 0; // records in no history at all, not even a rescue file
        QString rescueFile = {}; // where records went when the history failed
    };
    using Report = std::function<void(const QString &problem)>;

    Recorder(Location local, std::optional<Location> server, Report report = {},
             std::chrono::milliseconds retry = std::chrono::seconds(5));
    // Writes what is queued (and sends it, when the server answers at once);
    // what cannot be written goes to a rescue file.
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    void record(Record record);
    // Waits until every record queued so far has been tried (tests, exit).
    void flush();
    Status status() const;
    // The run's rescue file, if records went to one.
    QString rescuePath() const;

private:
    void run();
    bool openLocal();
    void write(std::vector<Record> &records);
    bool writeToServer(const std::vector<Record> &records);
    void sendToServer();
    void problem(const QString &text);
    // False when the samples could not be kept even there (said, with why).
    bool rescue(std::vector<Record> &records, const QString &why);

    const Location m_local;
    const std::optional<Location> m_server;
    const Report m_report;
    const std::chrono::milliseconds m_retry;
    const QString m_connectionPrefix;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Record> m_queue;
    std::uint64_t m_queued = 0, m_tried = 0;
    bool m_stop = false;
    Status m_status;
    QStringList m_reported;
    QString m_rescuePath;
    int m_inRescue = 0;
    int m_lost = 0;

    // The writer thread's own.
    std::unique_ptr<Store> m_localStore;
    std::unique_ptr<Store> m_serverStore;
    std::unique_ptr<RescueFile> m_rescue;
    std::chrono::steady_clock::time_point m_localFailedAt;
    bool m_localFailed = false;
    QString m_localProblem; // why the local store last failed
    bool m_lostReported = false;
    std::thread m_thread;
};

// The history window's line on where records go: "Los registros van a
// historial.sqlite (en este equipo). En espera: 3.", then the problem, the
// rescue file Incorporar takes, the samples in no history ("1 muestra no
// está…", "2 muestras no están…") and " Servidor protegido." when it is.
QString statusText(const Recorder::Status &status, bool serverProtected);

} // namespace history
