// Where a record is inserted: Store::insert.

#include "history/store.h"

#include "history/sql.h"

#include <QSqlQuery>

namespace history {

int Store::insert(const std::vector<Record> &records, bool queueForServer)
{
    if (records.empty())
        return 0;
    int inserted = 0;
    QSqlDatabase db = writableDatabase();
    const QString failed = QStringLiteral("No se pudo guardar en el historial %1").arg(m_location.describe());
    m_dialect.beginWrite(db, failed);
    try {
        QSqlQuery insertRecord(db);
        insertRecord.prepare(recordInsertStatement());
        QSqlQuery queue(db);
        queue.prepare(QStringLiteral("INSERT INTO outbox (kind, uuid) VALUES ('r', ?)"));
        QSqlQuery insertPart(db);
        insertPart.prepare(
            QStringLiteral("INSERT INTO blend_parts (record_uuid, position, wine_uuid, wine_name,"
                           " fraction) VALUES (?, ?, ?, ?, ?)"));
        for (const Record &r : records) {
            for (const QVariant &value : recordInsertValues(r, m_dialect))
                insertRecord.addBindValue(value);
            if (!insertRecord.exec())
                throwSqlError(failed, insertRecord.lastError());
            if (insertRecord.numRowsAffected() == 0)
                continue; // there already, with its parts
            ++inserted;
            for (std::size_t i = 0; i < r.blendParts.size(); ++i) {
                const BlendPart &part = r.blendParts[i];
                insertPart.addBindValue(m_dialect.storedText(r.uuid));
                insertPart.addBindValue(int(i));
                insertPart.addBindValue(m_dialect.storedText(part.wineUuid));
                insertPart.addBindValue(m_dialect.storedText(part.wineName));
                insertPart.addBindValue(part.fraction);
                if (!insertPart.exec())
                    throwSqlError(failed, insertPart.lastError());
            }
            if (queueForServer) {
                queue.addBindValue(r.uuid);
                if (!queue.exec())
                    throwSqlError(failed, queue.lastError());
            }
        }
        if (!db.commit())
            throwSqlError(failed, db.lastError());
    } catch (...) {
        db.rollback();
        throw;
    }
    return inserted;
}

} // namespace history
