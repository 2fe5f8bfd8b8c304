#include "history/recorder.h"

#include "history/outbox.h"
#include "history/store.h"
#include "platform/error.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace history {

Recorder::Recorder(Location local, std::optional<Location> server, Report report,
                   std::chrono::milliseconds retry)
    : m_local(std::move(local)), m_server(std::move(server)), m_report(std::move(report)), m_retry(retry),
      m_connectionPrefix(QStringLiteral("zintra-recorder-%1-").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
    m_status.destination = m_server ? m_server->describe() : m_local.describe();
    m_thread = std::thread([this] { run(); });
}

Recorder::~Recorder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Recorder::record(Record record)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(record));
        ++m_queued;
        ++m_status.waiting;
    }
    m_wake.notify_one();
}

void Recorder::flush()
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_queued;
    m_wake.notify_one();
    m_done.wait(lock, [&] { return m_tried >= target; });
}

Recorder::Status Recorder::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

QString Recorder::rescuePath() const
{
    std::lock_guard lock(m_mutex);
    return m_rescuePath;
}

void Recorder::problem(const QString &text)
{
    bool isNew = false;
    {
        std::lock_guard lock(m_mutex);
        m_status.problem = text;
        isNew = !m_reported.contains(text);
        if (isNew)
            m_reported << text;
    }
    if (isNew && m_report)
        m_report(text);
}

void Recorder::writeLocal(std::vector<Record> &unwritten)
{
    try {
        if (!m_localStore)
            m_localStore = std::make_unique<Store>(m_local, m_connectionPrefix + QStringLiteral("local"));
        m_localStore->insert(unwritten, m_server.has_value());
        unwritten.clear();
    } catch (const platform::Error &error) {
        // Opened again at the next try: the file may have been mended.
        m_localStore.reset();
        problem(QString::fromStdString(error.text()));
    }
}

void Recorder::sendToServer()
{
    if (!m_server || !m_localStore)
        return;
    try {
        if (!m_serverStore)
            m_serverStore = std::make_unique<Store>(*m_server, m_connectionPrefix + QStringLiteral("server"));
        sendQueue(*m_localStore, *m_serverStore);
        std::lock_guard lock(m_mutex);
        m_status.problem.clear();
    } catch (const platform::Error &error) {
        m_serverStore.reset();
        problem(QString::fromStdString(error.text()));
    }
}

void Recorder::rescue(const std::vector<Record> &unwritten)
{
    const QFileInfo broken(m_local.sqlitePath);
    Location rescueLocation;
    rescueLocation.sqlitePath = broken.absoluteDir().filePath(
        QStringLiteral("historial-rescate-%1.sqlite")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"))));
    try {
        Store store(rescueLocation, m_connectionPrefix + QStringLiteral("rescue"));
        store.insert(unwritten, m_server.has_value());
        std::lock_guard lock(m_mutex);
        m_rescuePath = rescueLocation.sqlitePath;
        std::fprintf(stderr, "ZINTRA: %d registros del historial guardados en %s\n", int(unwritten.size()),
                     qPrintable(rescueLocation.sqlitePath));
    } catch (const platform::Error &error) {
        std::fprintf(stderr, "ZINTRA: %d registros del historial no se pudieron guardar: %s\n",
                     int(unwritten.size()), error.what());
    }
}

void Recorder::run()
{
    std::vector<Record> unwritten; // taken from the queue, not yet in the local store
    bool serverPending = m_server.has_value(); // the outbox may hold records from an earlier run
    for (;;) {
        std::uint64_t taken = 0;
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            const bool retrying = !unwritten.empty() || serverPending;
            const auto ready = [&] { return m_stop || !m_queue.empty(); };
            if (retrying)
                m_wake.wait_for(lock, m_retry, ready);
            else
                m_wake.wait(lock, ready);
            while (!m_queue.empty()) {
                unwritten.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
                ++taken;
            }
            stopping = m_stop;
        }
        if (!unwritten.empty())
            writeLocal(unwritten);
        if (m_server && m_localStore) {
            sendToServer();
            serverPending = m_serverStore == nullptr || m_localStore->pendingCount() > 0;
        }
        int waiting = int(unwritten.size());
        if (m_server && m_localStore) {
            try {
                waiting += m_localStore->pendingCount();
            } catch (const platform::Error &) { }
        }
        {
            std::lock_guard lock(m_mutex);
            m_tried += taken;
            m_status.waiting = waiting + int(m_queue.size());
            if (unwritten.empty() && !m_server)
                m_status.problem.clear();
        }
        m_done.notify_all();
        if (stopping) {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                break;
        }
    }
    if (!unwritten.empty())
        rescue(unwritten);
    m_serverStore.reset();
    m_localStore.reset();
}

} // namespace history
