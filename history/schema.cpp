#include "history/schema.h"

#include "history/chain.h"
#include "history/dialect.h"
#include "history/sql.h"
#include "platform/error.h"

#include <QSqlQuery>
#include <QStringList>

namespace history {

namespace {

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throwSqlError(QStringLiteral("No se pudo preparar el historial"), query.lastError());
}

// The statements of migration n for db's dialect. The dialects differ only
// in how a table numbers its rows; everything else is common SQL. Instants
// are milliseconds since 1970 in UTC; absent numbers are NULL.
QStringList migrationStatements(int n, const QSqlDatabase &db)
{
    const Dialect dialect = Dialect::of(db);
    const QString serial = dialect.serialKey();
    const QString real = QStringLiteral("DOUBLE PRECISION");
    switch (n) {
    case 1:
        return {
            QStringLiteral("CREATE TABLE records ("
                           " id %1,"
                           " uuid TEXT NOT NULL UNIQUE,"
                           " measured_ms BIGINT NOT NULL,"
                           " utc_offset INTEGER NOT NULL,"
                           " analyst TEXT NOT NULL,"
                           " workstation TEXT NOT NULL,"
                           " instrument TEXT NOT NULL,"
                           " program_version TEXT NOT NULL,"
                           " method TEXT NOT NULL,"
                           " wine_type TEXT NOT NULL,"
                           " path_text TEXT NOT NULL,"
                           " path_mm %2, reference_path_mm %2,"
                           " obs1_text TEXT NOT NULL, obs2_text TEXT NOT NULL,"
                           " obs3_text TEXT NOT NULL, obs4_text TEXT NOT NULL,"
                           " obs1 %2, obs2 %2, obs3 %2, obs4 %2,"
                           " label_typed TEXT NOT NULL,"
                           " label TEXT NOT NULL,"
                           " spectrum_file TEXT NOT NULL,"
                           " spectrum_sha256 TEXT NOT NULL,"
                           " spectrum TEXT NOT NULL,"
                           " x %2, y %2, z %2, l %2, c %2, h %2, a %2, b %2,"
                           " cells TEXT NOT NULL)")
                .arg(serial, real),
            // A row only for a record that was changed; NULL where that
            // field is still as measured.
            QStringLiteral("CREATE TABLE record_state ("
                           " record_id %1 PRIMARY KEY REFERENCES records(id),"
                           " label TEXT,"
                           " analyst TEXT,"
                           " wine_note TEXT NOT NULL,"
                           " voided INTEGER NOT NULL,"
                           " void_reason TEXT NOT NULL)")
                .arg(dialect.rowReference()),
            QStringLiteral("CREATE TABLE audit ("
                           " id %1,"
                           " uuid TEXT NOT NULL UNIQUE,"
                           " record_uuid TEXT NOT NULL REFERENCES records(uuid),"
                           " changed_ms BIGINT NOT NULL,"
                           " utc_offset INTEGER NOT NULL,"
                           " who TEXT NOT NULL,"
                           " workstation TEXT NOT NULL,"
                           " field TEXT NOT NULL,"
                           " old_value TEXT NOT NULL,"
                           " new_value TEXT NOT NULL,"
                           " reason TEXT NOT NULL)")
                .arg(serial),
            QStringLiteral("CREATE INDEX audit_by_record ON audit (record_uuid)"),
        };
    case 2:
        return {
            QStringLiteral("CREATE TABLE outbox ("
                           " seq %1,"
                           " kind TEXT NOT NULL,"
                           " uuid TEXT NOT NULL)")
                .arg(serial),
            QStringLiteral("CREATE INDEX records_by_time ON records (measured_ms, id)"),
            QStringLiteral("CREATE INDEX outbox_by_uuid ON outbox (uuid)"),
        };
    case 3:
        // Which reader took a spectrum's file; records of earlier versions
        // were all read as text or CGATS, which it does not tell apart.
        return {QStringLiteral("ALTER TABLE records ADD COLUMN spectrum_reader TEXT NOT NULL DEFAULT ''")};
    case 4:
        // The wines of a blend trial ("Mezcla prevista") and the measured
        // blend it was linked to.
        return {
            QStringLiteral("CREATE TABLE blend_parts ("
                           " record_uuid TEXT NOT NULL REFERENCES records(uuid),"
                           " position INTEGER NOT NULL,"
                           " wine_uuid TEXT NOT NULL,"
                           " wine_name TEXT NOT NULL,"
                           " fraction %1 NOT NULL,"
                           " PRIMARY KEY (record_uuid, position))")
                .arg(real),
            // NULL until the trial is linked to its measured blend.
            QStringLiteral("ALTER TABLE record_state ADD COLUMN measured_blend TEXT"),
        };
    case 5: {
        // The chain (history/chain.h); the rows are linked after these
        // statements, by chainExistingRows. No index on the position:
        // verifying reads every row in one sort, and the head's lock keeps
        // positions apart, so an index would only cost every record space.
        QStringList statements;
        for (const char *table : {"records", "audit", "blend_parts"})
            statements
                << QStringLiteral("ALTER TABLE %1 ADD COLUMN recorded_by TEXT").arg(QLatin1String(table))
                << QStringLiteral("ALTER TABLE %1 ADD COLUMN chain_position BIGINT").arg(QLatin1String(table))
                << QStringLiteral("ALTER TABLE %1 ADD COLUMN chain_link TEXT").arg(QLatin1String(table));
        statements << QStringLiteral(
            "CREATE TABLE chain_head (position BIGINT NOT NULL, link TEXT NOT NULL)");
        // A record's current state follows each audit row inside the
        // database, so that writing an audit row is all a change needs (on
        // a protected server the analysts may not update anything).
        statements << dialect.afterInsertTrigger(
            QStringLiteral("zintra_apply_audit"), QStringLiteral("audit"),
            QStringLiteral(
                "INSERT INTO record_state (record_id, label, analyst, wine_note, voided, void_reason)"
                " SELECT id, NULL, NULL, '', 0, '' FROM records WHERE uuid = NEW.record_uuid"
                " ON CONFLICT (record_id) DO NOTHING;"
                " UPDATE record_state SET"
                " label = CASE WHEN NEW.field = 'label' THEN NEW.new_value ELSE label END,"
                " analyst = CASE WHEN NEW.field = 'analyst' THEN NEW.new_value ELSE analyst END,"
                " wine_note = CASE WHEN NEW.field = 'wine_note' THEN NEW.new_value ELSE wine_note END,"
                " measured_blend = CASE WHEN NEW.field = 'measured_blend' THEN NEW.new_value"
                " ELSE measured_blend END,"
                " voided = CASE WHEN NEW.field <> 'voided' THEN voided WHEN NEW.new_value = '1' THEN 1 ELSE "
                "0 END,"
                " void_reason = CASE WHEN NEW.field <> 'voided' THEN void_reason"
                " WHEN NEW.new_value = '1' THEN NEW.reason ELSE '' END"
                " WHERE record_id = (SELECT id FROM records WHERE uuid = NEW.record_uuid)"));
        return statements;
    }
    default:
        return {};
    }
}

// What migration n does after its statements.
void finishMigration(int n, QSqlDatabase &db)
{
    if (n != 5)
        return;
    chainExistingRows(db);
    if (Dialect::of(db).linksRowsItself())
        for (const QString &sql : chainTriggerStatements())
            exec(db, sql);
}

} // namespace

int readSchemaVersion(QSqlDatabase &db)
{
    if (!db.tables().contains(QStringLiteral("schema_version")))
        return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT version FROM schema_version")))
        throwSqlError(QStringLiteral("No se pudo leer la versión del historial"), query.lastError());
    return query.next() ? query.value(0).toInt() : 0;
}

void refuseNewer(QSqlDatabase &db)
{
    const int version = readSchemaVersion(db);
    if (version > kSchemaVersion)
        throw platform::Error(
            QStringLiteral("El historial es de una versión más nueva del programa (esquema %1; esta "
                           "versión conoce hasta el %2): no se modifica")
                .arg(version)
                .arg(kSchemaVersion)
                .toStdString());
}

void migrate(QSqlDatabase &db, int target)
{
    // Up to date: nothing is written, so a server role that may only read
    // and insert opens the history too.
    if (readSchemaVersion(db) == target)
        return;
    const QString failed = QStringLiteral("No se pudo preparar el historial");
    Dialect::of(db).inWriteTransaction(db, failed, [&] {
        // Read inside the transaction: two programs opening a new file at
        // once migrate it one after the other.
        exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
        const int version = readSchemaVersion(db);
        if (version > kSchemaVersion)
            throw platform::Error(
                QStringLiteral(
                    "El historial es de una versión más nueva del programa (esquema %1; esta versión "
                    "conoce hasta el %2): no se modifica")
                    .arg(version)
                    .arg(kSchemaVersion)
                    .toStdString());
        for (int n = version + 1; n <= target; ++n) {
            for (const QString &sql : migrationStatements(n, db))
                exec(db, sql);
            finishMigration(n, db);
        }
        if (version < target) {
            exec(db, QStringLiteral("DELETE FROM schema_version"));
            QSqlQuery query(db);
            query.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
            query.addBindValue(target);
            if (!query.exec())
                throwSqlError(failed, query.lastError());
        }
    });
}

} // namespace history
