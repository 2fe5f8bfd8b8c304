#pragma once
// Records measurements in the history on a thread of its own, so that the
// caller (the main window's Calculate) never waits for a disk or a server:
// record() only queues the record.
//
// Records always go first to the local SQLite store. With a shared server,
// each is queued there as unsent and sent in order when the server answers;
// while it does not, they wait (and survive a restart, since the queue is in
// the local store). Each record carries its UUID, so one sent twice is
// stored once.
//
// When the local store cannot be written (not a database, corrupted,
// read-only, a full disk, locked by a program that never lets go) the
// records of this run stay in memory and each later record tries again;
// report() is told each new kind of problem once, on the recorder's thread.
// When the program ends with records still unwritten, they go to a fresh
// file beside the broken one ("historial-rescate-….sqlite"), never over it.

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

class Store;

class Recorder
{
public:
    struct Status
    {
        QString destination; // where records go, for the user
        int waiting = 0; // records not yet in the local store, and those not yet on the server
        QString problem; // the latest failure, empty when all is well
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
    // The rescue file written at the end, if any (tests).
    QString rescuePath() const;

private:
    void run();
    void writeLocal(std::vector<Record> &unwritten);
    void sendToServer();
    void problem(const QString &text);
    void rescue(const std::vector<Record> &unwritten);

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

    // The writer thread's own.
    std::unique_ptr<Store> m_localStore;
    std::unique_ptr<Store> m_serverStore;
    std::thread m_thread;
};

} // namespace history
