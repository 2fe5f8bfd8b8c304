#include "history/recorder.h"

#include "history/outbox.h"
#include "history/rescue.h"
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
    // Set without the lock, which is sound only because the thread does not exist yet. Starting it
    // must stay the last step, since run() uses the members at once.
    m_status.destination = m_server ? m_server->describe() : m_local.describe();
    m_thread = std::thread([this] { run(); });
}

Recorder::~Recorder()
{
    {
        // Set under the mutex, so that the worker cannot test its wait condition, miss the change
        // and then sleep through the notification.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined with the mutex free: run() needs it to drain the queue before it ends.
    m_thread.join();
}

void Recorder::record(Record record)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(record));
        // A running total that never goes down; flush() compares it with m_tried. The waiting
        // count is only raised here for the moment, as run() works it out afresh each turn.
        ++m_queued;
        ++m_status.waiting;
    }
    m_wake.notify_one();
}

void Recorder::flush()
{
    std::unique_lock lock(m_mutex);
    // The target is fixed on entry, so records queued later do not prolong the wait: with 5 queued
    // and 3 tried it returns once m_tried reaches 5. Tried does not mean saved. It must not be
    // called from report(), which runs on the thread that advances m_tried.
    const std::uint64_t target = m_queued;
    m_wake.notify_one();
    m_done.wait(lock, [&] { return m_tried >= target; });
}

Recorder::Status Recorder::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

QString savedElsewhereText(const QString &refused, const QString &server, const QString &rescueFile)
{
    if (!server.isEmpty())
        return QStringLiteral("%1; las muestras se guardaron en el historial %2").arg(refused, server);
    return QStringLiteral("%1; las muestras quedan en espera en el archivo de rescate %2 («Incorporar…» las "
                          "pasa al historial)")
        .arg(refused, QDir::toNativeSeparators(rescueFile));
}

QString Recorder::rescuePath() const
{
    std::lock_guard lock(m_mutex);
    return m_rescuePath;
}

// Keeps the latest text in the status every time, but reports a given text once in the recorder's
// life. The callback runs after the lock is released, so it may call status().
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

bool Recorder::openLocal()
{
    if (m_localStore)
        return true;
    // After a failure, the local store is tried again only after the retry
    // interval: a full disk or a lock is not waited for once per record.
    if (m_localFailed && std::chrono::steady_clock::now() - m_localFailedAt < m_retry)
        return false;
    try {
        m_localStore = std::make_unique<Store>(m_local, m_connectionPrefix + QStringLiteral("local"));
        m_localFailed = false;
        return true;
    } catch (const platform::Error &error) {
        m_localFailed = true;
        m_localFailedAt = std::chrono::steady_clock::now();
        m_localProblem = QString::fromStdString(error.text());
        problem(m_localProblem);
        return false;
    }
}

void Recorder::write(std::vector<Record> &records)
{
    // A refused insert is said together with where the samples went: "No se
    // pudo guardar" alone reads as samples lost when they wait in a rescue
    // file or reached the server.
    QString refused;
    if (openLocal()) {
        try {
            m_localStore->insert(records, m_server.has_value());
            records.clear();
            return;
        } catch (const platform::Error &error) {
            // Opened again after the retry interval: the file may be mended.
            m_localStore.reset();
            m_localFailed = true;
            m_localFailedAt = std::chrono::steady_clock::now();
            m_localProblem = QString::fromStdString(error.text());
            refused = m_localProblem;
        }
    }
    if (m_server && writeToServer(records)) {
        records.clear();
        if (!refused.isEmpty())
            problem(savedElsewhereText(refused, m_server->describe(), QString()));
        return;
    }
    const bool kept = rescue(records, m_localProblem);
    // Samples in no history at all are said by rescue(), with the reason.
    if (kept && !refused.isEmpty())
        problem(savedElsewhereText(refused, QString(), rescuePath()));
}

bool Recorder::writeToServer(const std::vector<Record> &records)
{
    try {
        if (!m_serverStore)
            m_serverStore = std::make_unique<Store>(*m_server, m_connectionPrefix + QStringLiteral("server"));
        m_serverStore->insert(records);
        return true;
    } catch (const platform::Error &error) {
        // Dropped so that the next attempt opens a new connection instead of reusing the failed
        // one.
        m_serverStore.reset();
        problem(QString::fromStdString(error.text()));
        return false;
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
        // Locked only after sending, so status() never waits for the server. A success here does
        // not wipe out a local store's failure.
        std::lock_guard lock(m_mutex);
        if (!m_localFailed)
            m_status.problem.clear();
    } catch (const platform::Error &error) {
        m_serverStore.reset();
        problem(QString::fromStdString(error.text()));
    }
}

bool Recorder::rescue(std::vector<Record> &records, const QString &why)
{
    if (!m_rescue)
        m_rescue = std::make_unique<RescueFile>(m_local, m_connectionPrefix + QStringLiteral("rescue"));
    const int n = int(records.size());
    if (m_rescue->keep(records, m_server.has_value())) {
        records.clear();
        std::lock_guard lock(m_mutex);
        m_inRescue += n;
        m_rescuePath = m_rescue->path();
        std::fprintf(stderr, "ZINTRA: %d registros del historial guardados en %s\n", n,
                     qPrintable(m_rescuePath));
        return true;
    }
    records.clear();
    {
        std::lock_guard lock(m_mutex);
        m_lost += n;
    }
    std::fprintf(stderr, "ZINTRA: %d registros del historial no se pudieron guardar: %s\n", n,
                 qPrintable(m_rescue->problem()));
    // Said once: each later sample tries a rescue file of a new name.
    const QString text
        = QStringLiteral("las muestras no quedan en ningún historial: %1%2tampoco se pudo escribir "
                         "un archivo de rescate (%3)")
              .arg(why, why.isEmpty() ? QString() : QStringLiteral("; "), m_rescue->problem());
    if (m_lostReported) {
        std::lock_guard lock(m_mutex);
        m_status.problem = text;
        return false;
    }
    m_lostReported = true;
    problem(text);
    return false;
}

void Recorder::run()
{
    std::vector<Record> unwritten; // taken from the queue, not yet written anywhere
    bool serverPending = m_server.has_value(); // the outbox may hold records from an earlier run
    // The local history is made (or checked) at once, so that the history
    // window finds it before the first sample; and the queue of an earlier
    // run goes as soon as the server answers, not when the next sample is
    // measured.
    if (openLocal())
        sendToServer();
    for (;;) {
        std::uint64_t taken = 0;
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            const auto ready = [&] { return m_stop || !m_queue.empty(); };
            // With records still unsent the wait ends after m_retry even if nothing new is queued,
            // which is what retries the server while no one is measuring.
            if (serverPending)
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
            write(unwritten);
        if (m_server && openLocal()) {
            sendToServer();
            try {
                // A null server store means that the send just failed; otherwise the outbox itself
                // tells whether anything is left.
                serverPending = m_serverStore == nullptr || m_localStore->pendingCount() > 0;
            } catch (const platform::Error &) {
                serverPending = true;
            }
        }
        int waiting = 0;
        if (m_server && m_localStore) {
            try {
                waiting += m_localStore->pendingCount();
            } catch (const platform::Error &) { }
        }
        {
            std::lock_guard lock(m_mutex);
            m_tried += taken;
            // Replaces the increments made by record(): 2 in the outbox, 3 in the rescue file and
            // 1 queued during this turn give 6.
            m_status.waiting = waiting + m_inRescue + int(m_queue.size());
            m_status.lost = m_lost;
            m_status.rescueFile = m_rescuePath;
            if (!m_localFailed && !m_server && m_lost == 0)
                m_status.problem.clear();
        }
        m_done.notify_all();
        if (stopping) {
            // Looks again, as a record may have arrived after the batch was taken; the loop ends
            // only with an empty queue.
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                break;
        }
    }
    // Closed here and not in the destructor, since a Qt database connection may be used only by
    // the thread that created it.
    m_serverStore.reset();
    m_localStore.reset();
    m_rescue.reset();
}

QString statusText(const Recorder::Status &status, bool serverProtected)
{
    QString text = QStringLiteral("Los registros van a %1. En espera: %2.")
                       .arg(status.destination)
                       .arg(status.waiting);
    if (!status.problem.isEmpty())
        text += QStringLiteral(" Problema: %1.").arg(status.problem);
    if (!status.rescueFile.isEmpty())
        text += QStringLiteral(" Archivo de rescate: %1 («Incorporar…» lo pasa al historial).")
                    .arg(QDir::toNativeSeparators(status.rescueFile));
    if (status.lost == 1)
        text += QStringLiteral(
            " 1 muestra no está en ningún historial: sigue en la tabla de resultados y en su "
            "copia de recuperación.");
    else if (status.lost > 1)
        text += QStringLiteral(
                    " %1 muestras no están en ningún historial: siguen en la tabla de resultados y en "
                    "su copia de recuperación.")
                    .arg(status.lost);
    if (serverProtected)
        text += QStringLiteral(" Servidor protegido.");
    return text;
}

} // namespace history
