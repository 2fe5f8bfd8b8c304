// Where a record is inserted: Store::insert.

#include "history/store.h"

#include "history/chain.h"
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
    m_dialect.inWriteTransaction(db, failed, [&] {
        ChainWriter chain(db, m_dialect, failed);
        const QStringList linkColumns {QStringLiteral("chain_position"), QStringLiteral("chain_link")};
        QSqlQuery insertRecord(db);
        insertRecord.prepare(recordInsertStatement(linkColumns));
        QSqlQuery queue(db);
        queue.prepare(QStringLiteral("INSERT INTO outbox (kind, uuid) VALUES ('r', ?)"));
        QSqlQuery insertPart(db);
        insertPart.prepare(
            QStringLiteral("INSERT INTO blend_parts (record_uuid, position, wine_uuid, wine_name,"
                           " fraction, chain_position, chain_link) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const Record &r : records) {
            const QVariantList values = recordInsertValues(r, m_dialect);
            for (const QVariant &value : values + chain.linkValues(ChainTable::Records, values))
                insertRecord.addBindValue(value);
            if (!insertRecord.exec())
                throwSqlError(failed, insertRecord.lastError());
            if (insertRecord.numRowsAffected() == 0)
                continue; // there already, with its parts
            chain.written();
            ++inserted;
            for (std::size_t i = 0; i < r.blendParts.size(); ++i) {
                const BlendPart &part = r.blendParts[i];
                const QVariantList partValues {m_dialect.storedText(r.uuid), int(i),
                                               m_dialect.storedText(part.wineUuid),
                                               m_dialect.storedText(part.wineName), part.fraction};
                for (const QVariant &value :
                     partValues + chain.linkValues(ChainTable::BlendParts, partValues))
                    insertPart.addBindValue(value);
                if (!insertPart.exec())
                    throwSqlError(failed, insertPart.lastError());
                chain.written();
            }
            if (queueForServer) {
                queue.addBindValue(r.uuid);
                if (!queue.exec())
                    throwSqlError(failed, queue.lastError());
            }
        }
        chain.finish();
    });
    return inserted;
}

} // namespace history
