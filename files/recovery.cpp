#include "files/recovery.h"

#include "files/resultfile.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

namespace {

// An instance's marker, locked (flock) for as long as its writer lives: the
// kernel drops the lock when the process ends, however it ends.
int lockMarker(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The copy names a marker lists, one a line.
QStringList markedNames(int fd)
{
    QByteArray bytes;
    char block[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t count; (count = ::read(fd, block, sizeof block)) > 0;)
        bytes.append(block, count);
    QStringList names;
    for (const QByteArray &line : bytes.split('\n'))
        if (!line.isEmpty())
            names.append(QFile::decodeName(line));
    return names;
}

} // namespace

QString recoveryMarkerFolder(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".instancias"));
}

QStringList pruneRecoveryCopies(const QString &folder, int keep, const QString &keepPath,
                                const QString &ownMarker)
{
    // The copies that may go: those listed by this writer's own marker and
    // by the markers of writers that have ended (their lock is free). A
    // running writer's copies, and every file no marker lists, stay.
    const QDir markers(recoveryMarkerFolder(folder));
    QSet<QString> finished;
    struct Ended
    {
        QString path;
        int fd;
        QStringList names;
    };
    QList<Ended> ended;
    for (const QString &name : markers.entryList(QDir::Files | QDir::Hidden)) {
        const QString path = markers.filePath(name);
        QStringList names;
        if (path == ownMarker) {
            QFile own(path);
            if (own.open(QIODevice::ReadOnly))
                for (const QByteArray &line : own.readAll().split('\n'))
                    if (!line.isEmpty())
                        names.append(QFile::decodeName(line));
        } else {
            const int fd = lockMarker(path, O_RDWR);
            if (fd < 0)
                continue; // its writer is running
            names = markedNames(fd);
            ended.append({path, fd, names});
        }
        for (const QString &copy : std::as_const(names))
            finished.insert(copy);
    }

    QStringList notRemoved;
    const QList<RecoveryCopy> copies = listRecoveryCopies(folder);
    int kept = 0;
    for (const RecoveryCopy &copy : copies) {
        if (kept < keep || copy.path == keepPath) {
            ++kept;
            continue;
        }
        if (!finished.contains(QFileInfo(copy.path).fileName()))
            continue;
        if (!QFile::remove(copy.path) && QFile::exists(copy.path))
            notRemoved.append(copy.path);
    }
    // An ended writer's marker goes once none of its copies is left.
    const QDir dir(folder);
    for (const Ended &marker : std::as_const(ended)) {
        const bool anyLeft = std::any_of(marker.names.begin(), marker.names.end(),
                                         [&](const QString &name) { return dir.exists(name); });
        if (!anyLeft)
            QFile::remove(marker.path);
        ::close(marker.fd);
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
    // Every copy this writer made is finished now: the free lock says so.
    if (m_marker >= 0)
        ::close(m_marker);
}

void RecoveryWriter::markAsOurs(const QString &copyPath)
{
    if (m_marker < 0) {
        const QString markers = recoveryMarkerFolder(m_folder);
        if (!QDir().mkpath(markers))
            throw platform::Error(QStringLiteral("Cannot create folder \"%1\"")
                                      .arg(QDir::toNativeSeparators(markers))
                                      .toStdString());
        const QString stem = QStringLiteral("%1-%2").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch());
        for (int attempt = 0; m_marker < 0 && attempt < 100; ++attempt) {
            m_markerPath = QDir(markers).filePath(stem + QStringLiteral("-%1").arg(attempt));
            m_marker = lockMarker(m_markerPath, O_RDWR | O_CREAT | O_EXCL);
        }
        if (m_marker < 0)
            throw platform::Error(
                QStringLiteral("Cannot create file \"%1\": %2")
                    .arg(QDir::toNativeSeparators(m_markerPath), QString::fromLocal8Bit(std::strerror(errno)))
                    .toStdString());
    }
    // Listed before it exists: a copy is never left without its marker.
    const QByteArray line = QFile::encodeName(QFileInfo(copyPath).fileName()) + '\n';
    if (::write(m_marker, line.constData(), std::size_t(line.size())) != line.size())
        throw platform::Error(
            QStringLiteral("Cannot save file \"%1\": %2")
                .arg(QDir::toNativeSeparators(m_markerPath), QString::fromLocal8Bit(std::strerror(errno)))
                .toStdString());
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
    return m_reported != 0;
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
    Failure kind = Failure::Encode;
    try {
        const int samples = recoverySampleCount(state.cells, state.rows);
        QByteArray bytes;
        try {
            bytes = encodeResultFile(state.cells, state.rows, m_folder);
        } catch (const platform::Error &) {
            // Said again with the name of the copy it would have been (a
            // label with a CR or a character Windows-1252 lacks).
            encodeResultFile(state.cells, state.rows,
                             QDir(m_folder).filePath(recoveryFileName(platform::now(), samples)));
            throw;
        }
        if (state.alreadyKept) {
            m_tableBytes = bytes;
            return;
        }
        if (bytes == m_tableBytes)
            return;
        if (m_tablePath.isEmpty() && samples == 0)
            return; // an empty new table is nothing to recover

        kind = Failure::Write;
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

        if (path != m_tablePath)
            markAsOurs(path);
        // No fsync: the copy guards against a lost table, not a lost
        // machine, and the write replaces the file only once it is complete.
        if (const auto failure = platform::replaceFile(path, bytes))
            throw platform::Error(QStringLiteral("Cannot save file \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(path), failure->reason)
                                      .toStdString());
        if (!m_tablePath.isEmpty() && m_tablePath != path && !QFile::remove(m_tablePath)
            && QFile::exists(m_tablePath))
            report(Failure::Remove,
                   QStringLiteral("Cannot remove file \"%1\"").arg(QDir::toNativeSeparators(m_tablePath)));
        m_tablePath = path;
        m_tableBytes = bytes;

        const QStringList notRemoved
            = pruneRecoveryCopies(m_folder, kRecoveryTables, m_tablePath, m_markerPath);
        if (!notRemoved.isEmpty())
            report(Failure::Remove,
                   QStringLiteral("Cannot remove file \"%1\"")
                       .arg(QDir::toNativeSeparators(notRemoved.first())));
    } catch (const platform::Error &error) {
        report(kind, QString::fromStdString(error.text()));
    } catch (const std::exception &error) {
        report(kind, QString::fromLocal8Bit(error.what()));
    }
}

void RecoveryWriter::report(Failure kind, const QString &text)
{
    {
        const std::lock_guard lock(m_mutex);
        const unsigned bit = 1u << unsigned(kind);
        if (m_reported & bit)
            return;
        m_reported |= bit;
    }
    const char *const what = kind == Failure::Remove ? "an old recovery copy was not removed"
                                                     : "a recovery copy was not written";
    std::fprintf(stderr, "ZINTRA: %s (%s); further failures of this kind are not reported\n", what,
                 qUtf8Printable(text));
    std::fflush(stderr);
}

} // namespace files
