// The local store's queue for the shared server (Store::pending, markSent)
// and how it is sent.

#include "history/outbox.h"

#include "history/sql.h"
#include "history/store.h"

#include <QSqlQuery>

#include <tuple>

namespace history {

// Returns the oldest entries first, at most limit of them. The queue rows are read out in full
// before get() and trail() run their own queries for each one. An entry whose record or change is
// not found is still returned, with its seq alone, so that markSent can pass over it.
std::vector<Store::Pending> Store::pending(int limit)
{
    const QString failed = QStringLiteral("No se pudo leer el historial");
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT seq, kind, uuid FROM outbox ORDER BY seq LIMIT %1").arg(limit));
    if (!query.exec())
        throwSqlError(failed, query.lastError());
    std::vector<std::tuple<qint64, QString, QString>> queued;
    while (query.next())
        queued.emplace_back(query.value(0).toLongLong(), query.value(1).toString(),
                            query.value(2).toString());
    // next() returns false both at the end and on a failure; only lastError() tells a short queue
    // from a broken read.
    if (query.lastError().isValid())
        throwSqlError(failed, query.lastError());
    std::vector<Pending> result;
    for (const auto &[seq, kind, uuid] : queued) {
        Pending pending;
        pending.seq = seq;
        if (kind == QLatin1String("r")) {
            if (std::optional<CurrentRecord> current = get(uuid))
                pending.record = current->record;
        } else {
            // The queue holds only the change's own UUID: this finds the record it belongs to,
            // whose trail then yields the full entry.
            QSqlQuery audit(database());
            audit.prepare(QStringLiteral("SELECT record_uuid FROM audit WHERE uuid = ?"));
            audit.addBindValue(uuid);
            if (!audit.exec())
                throwSqlError(failed, audit.lastError());
            if (audit.next())
                for (const AuditEntry &entry : trail(audit.value(0).toString()))
                    if (entry.uuid == uuid)
                        pending.audit = entry;
        }
        result.push_back(std::move(pending));
    }
    return result;
}

int Store::pendingCount()
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM outbox")) || !query.next())
        throwSqlError(QStringLiteral("No se pudo leer el historial"), query.lastError());
    return query.value(0).toInt();
}

// Clears by position, so the caller must have dealt with every entry up to upToSeq, not just that
// one.
void Store::markSent(qint64 upToSeq)
{
    QSqlQuery query(writableDatabase());
    query.prepare(QStringLiteral("DELETE FROM outbox WHERE seq <= ?"));
    query.addBindValue(upToSeq);
    if (!query.exec())
        throwSqlError(QStringLiteral("No se pudo actualizar el historial"), query.lastError());
}

void sendQueue(Store &local, Store &server)
{
    for (;;) {
        const std::vector<Store::Pending> batch = local.pending(200);
        if (batch.empty())
            return;
        std::vector<Record> records;
        for (const Store::Pending &item : batch) {
            if (item.record)
                records.push_back(*item.record);
            // Records gathered so far go first, so the change finds its record on the server. A
            // batch r1, r2, a3, r4 becomes insert(r1, r2), insertAudit(a3), insert(r4),
            // markSent(4).
            if (item.audit) {
                server.insert(records);
                records.clear();
                server.insertAudit({*item.audit});
            }
        }
        server.insert(records);
        // Only after the server took the whole batch: an exception above leaves it queued for the
        // next run. Clearing it is also what brings the loop to an end.
        local.markSent(batch.back().seq);
    }
}

} // namespace history
