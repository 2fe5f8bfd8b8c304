#include "files/recovery.h"

#include "files/resultfile.h"
#include "platform/clock.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace files {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz");

} // namespace

QString defaultRecoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/recuperacion");
}

int recoverySampleCount(const platform::CellTable &cells, int rows)
{
    int samples = 0;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= kDataColumns; ++column) {
            if (!cells.cell(column, row).isEmpty()) {
                ++samples;
                break;
            }
        }
    }
    return samples;
}

QString recoveryFileName(const QDateTime &time, int samples)
{
    return QStringLiteral("%1_%2-muestras.vld")
        .arg(time.toString(kTimeFormat))
        .arg(samples, 2, 10, QLatin1Char('0'));
}

std::optional<RecoveryCopy> parseRecoveryFileName(const QString &fileName)
{
    // Not shared between threads: the writer's pruning lists the folder too.
    const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d\d\d)_(\d\d)-muestras\.vld$)"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(match.captured(1), kTimeFormat);
    const int samples = match.captured(2).toInt();
    if (!time.isValid() || samples > kMaxRows)
        return std::nullopt;
    return RecoveryCopy {fileName, time, samples};
}

QList<RecoveryCopy> listRecoveryCopies(const QString &folder)
{
    QList<RecoveryCopy> copies;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (std::optional<RecoveryCopy> copy = parseRecoveryFileName(name)) {
            copy->path = dir.filePath(name);
            copies.append(*copy);
        }
    }
    // Names of the same millisecond differ in their sample counts only.
    std::sort(copies.begin(), copies.end(), [](const RecoveryCopy &a, const RecoveryCopy &b) {
        return a.time != b.time ? a.time > b.time : a.path > b.path;
    });
    return copies;
}

QStringList pruneRecoveryCopies(const QString &folder, int keep, const QString &keepPath)
{
    QStringList notRemoved;
    const QList<RecoveryCopy> copies = listRecoveryCopies(folder);
    int kept = 0;
    for (const RecoveryCopy &copy : copies) {
        if (kept < keep || copy.path == keepPath) {
            ++kept;
            continue;
        }
        if (!QFile::remove(copy.path))
            notRemoved.append(copy.path);
    }
    return notRemoved;
}

QStringList recoveryFirstLabels(const QString &path, int count)
{
    QStringList labels;
    try {
        const ResultFileContents contents = readResultFile(path);
        for (int row = 1; row <= contents.rows && labels.size() < count; ++row)
            if (!contents.cell(1, row).isEmpty())
                labels.append(contents.cell(1, row));
    } catch (const platform::Error &) {
        // A damaged copy still shows its time and sample count.
    }
    return labels;
}

RecoveryWriter::RecoveryWriter(QString folder) : m_folder(std::move(folder)) { }

RecoveryWriter::~RecoveryWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void RecoveryWriter::submit(RecoveryState state)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_pending.empty() && m_pending.back().table == state.table && !m_pending.back().alreadyKept
            && !state.alreadyKept)
            m_pending.back() = std::move(state);
        else
            m_pending.push_back(std::move(state));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void RecoveryWriter::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_busy; });
}

bool RecoveryWriter::failed() const
{
    const std::lock_guard lock(m_mutex);
    return m_failed;
}

void RecoveryWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
        // What is pending is written even when stopping: it is the table's
        // latest state.
        if (m_pending.empty())
            return;
        const RecoveryState state = std::move(m_pending.front());
        m_pending.pop_front();
        m_busy = true;
        lock.unlock();
        write(state);
        lock.lock();
        m_busy = false;
        if (m_pending.empty())
            m_idle.notify_all();
    }
}

void RecoveryWriter::write(const RecoveryState &state)
{
    if (!m_tableSeen || state.table != m_table) {
        m_tableSeen = true;
        m_table = state.table;
        m_tablePath.clear();
        m_tableBytes.clear();
    }
    try {
        const QByteArray bytes = encodeResultFile(state.cells, state.rows, m_folder);
        if (state.alreadyKept) {
            m_tableBytes = bytes;
            return;
        }
        if (bytes == m_tableBytes)
            return;
        const int samples = recoverySampleCount(state.cells, state.rows);
        if (m_tablePath.isEmpty() && samples == 0)
            return; // an empty new table is nothing to recover

        if (!QDir().mkpath(m_folder))
            throw platform::Error(QStringLiteral("Cannot create folder \"%1\"")
                                      .arg(QDir::toNativeSeparators(m_folder))
                                      .toStdString());
        // A name of another table (another ZINTRA running, or the clock set
        // back) is never replaced: the next free millisecond is taken.
        QDateTime time = platform::now();
        QString path = QDir(m_folder).filePath(recoveryFileName(time, samples));
        while (path != m_tablePath && QFileInfo::exists(path)) {
            time = time.addMSecs(1);
            path = QDir(m_folder).filePath(recoveryFileName(time, samples));
        }

        // No fsync: the copy guards against a lost table, not a lost
        // machine, and the write replaces the file only once it is complete.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()
            || !file.commit())
            throw platform::Error(QStringLiteral("Cannot save file \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(path), file.errorString())
                                      .toStdString());
        if (!m_tablePath.isEmpty() && m_tablePath != path && !QFile::remove(m_tablePath)
            && QFile::exists(m_tablePath))
            report(QStringLiteral("Cannot remove file \"%1\"").arg(QDir::toNativeSeparators(m_tablePath)));
        m_tablePath = path;
        m_tableBytes = bytes;

        const QStringList notRemoved = pruneRecoveryCopies(m_folder, kRecoveryTables, m_tablePath);
        if (!notRemoved.isEmpty())
            report(QStringLiteral("Cannot remove file \"%1\"")
                       .arg(QDir::toNativeSeparators(notRemoved.first())));
    } catch (const platform::Error &error) {
        report(QString::fromStdString(error.text()));
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    }
}

void RecoveryWriter::report(const QString &text)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_failed)
            return;
        m_failed = true;
    }
    std::fprintf(stderr, "ZINTRA: a recovery copy was not written (%s); further failures are not reported\n",
                 qPrintable(text));
    std::fflush(stderr);
}

} // namespace files
