#include "history/rescue.h"

#include "history/store.h"
#include "platform/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace history {

// Named, not anonymous: the library is built as one unity source.
namespace rescuefiles {

const QString kPattern = QStringLiteral("historial-rescate-*.sqlite");

QStringList folders(const Location &history)
{
    QStringList result;
    if (!history.isShared())
        result << QFileInfo(history.sqlitePath).absolutePath();
    const QString data = QFileInfo(defaultSqlitePath()).absolutePath();
    if (!result.contains(data))
        result << data;
    return result;
}

void removeWithItsJournal(const QString &path)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

} // namespace rescuefiles

RescueFile::RescueFile(Location history, QString connectionName)
    : m_history(std::move(history)), m_connection(std::move(connectionName))
{ }

RescueFile::~RescueFile() = default;

bool RescueFile::keep(const std::vector<Record> &records, bool queueForServer)
{
    if (m_store) {
        try {
            m_store->insert(records, queueForServer);
            return true;
        } catch (const platform::Error &error) {
            m_store.reset();
            m_problem = QString::fromStdString(error.text());
            // A file that held earlier records stays: they are in it.
            return false;
        }
    }
    QStringList tried;
    for (const QString &folder : rescuefiles::folders(m_history)) {
        Location rescue;
        rescue.sqlitePath = QDir(folder).filePath(
            QStringLiteral("historial-rescate-%1.sqlite")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"))));
        if (QFileInfo::exists(rescue.sqlitePath))
            continue;
        try {
            auto store = std::make_unique<Store>(rescue, m_connection);
            store->insert(records, queueForServer);
            m_store = std::move(store);
            m_path = rescue.sqlitePath;
            m_problem.clear();
            return true;
        } catch (const platform::Error &error) {
            tried << QString::fromStdString(error.text());
            rescuefiles::removeWithItsJournal(rescue.sqlitePath);
        }
    }
    m_problem = tried.join(QStringLiteral("; "));
    return false;
}

QStringList rescueFilesFor(const Location &history)
{
    QStringList files;
    for (const QString &folder : rescuefiles::folders(history)) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({rescuefiles::kPattern}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

QStringList mergeCandidates(const Location &local, const Location &shown)
{
    QStringList candidates = rescueFilesFor(local);
    if (shown.isShared() && !local.isShared() && QFileInfo(local.sqlitePath).size() > 0)
        candidates.prepend(local.sqlitePath);
    return candidates;
}

MergeResult mergeRecords(const QString &sqlitePath, Store &into)
{
    // A history merged into itself would be read while it is written.
    const QFileInfo file(sqlitePath), target(into.location().sqlitePath);
    if (!into.location().isShared() && file.exists() && target.exists()
        && file.canonicalFilePath() == target.canonicalFilePath())
        throw platform::Error(QStringLiteral("El archivo elegido es el propio historial: %1")
                                  .arg(QDir::toNativeSeparators(sqlitePath))
                                  .toStdString());
    Location location;
    location.sqlitePath = sqlitePath;
    Store from(location, QStringLiteral("zintra-merge-%1").arg(reinterpret_cast<quintptr>(&into), 0, 16),
               Access::ReadOnly);
    std::vector<Record> records;
    std::vector<AuditEntry> trails;
    Filter all;
    all.includeVoided = true;
    from.forEachOldestFirst(all, [&](const CurrentRecord &current) {
        // The record as measured, with its spectrum and a trial's wines.
        if (std::optional<CurrentRecord> whole = from.get(current.record.uuid))
            records.push_back(std::move(whole->record));
        for (AuditEntry &entry : from.trail(current.record.uuid))
            trails.push_back(std::move(entry));
    });
    MergeResult result;
    result.found = int(records.size());
    result.added = into.insert(records);
    into.insertAudit(trails);
    return result;
}

QString mergedText(const MergeResult &merged, const Location &into, const QString &from)
{
    const int already = merged.found - merged.added;
    return QStringLiteral("Incorporados a %1: %2 de %3 (%4)")
        .arg(into.describe(),
             merged.added == 1 ? QStringLiteral("1 registro nuevo")
                               : QStringLiteral("%1 registros nuevos").arg(merged.added),
             QDir::toNativeSeparators(from),
             already == 1 ? QStringLiteral("1 ya estaba") : QStringLiteral("%1 ya estaban").arg(already));
}

} // namespace history
