#include "history/serversetup.h"

#include "history/dialect.h"
#include "history/sql.h"
#include "history/store.h"
#include "platform/error.h"

#include <QSqlQuery>
#include <QStringList>

namespace history {

namespace serversetup {

// The tables the analysts only read, and those they also insert into.
const char *const kReadOnlyTables[] = {"record_state", "chain_head", "schema_version", "outbox"};
const char *const kWrittenTables[] = {"records", "audit", "blend_parts"};

QStringList statements()
{
    QStringList sql;
    sql << QStringLiteral("DO $do$ BEGIN"
                          " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zintra_propietario') THEN"
                          "  CREATE ROLE zintra_propietario NOLOGIN; END IF;"
                          " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zintra_analistas') THEN"
                          "  CREATE ROLE zintra_analistas NOLOGIN; END IF;"
                          " END $do$");
    QStringList tables;
    for (const char *table : kReadOnlyTables)
        tables << QLatin1String(table);
    for (const char *table : kWrittenTables)
        tables << QLatin1String(table);
    for (const QString &table : tables)
        sql << QStringLiteral("ALTER TABLE %1 OWNER TO zintra_propietario").arg(table)
            << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC, zintra_analistas").arg(table)
            << QStringLiteral("GRANT SELECT ON %1 TO zintra_analistas").arg(table);
    sql << QStringLiteral("GRANT INSERT ON records, audit, blend_parts TO zintra_analistas")
        << QStringLiteral("GRANT USAGE ON SEQUENCE records_id_seq, audit_id_seq TO zintra_analistas");
    for (const QString &function :
         {QStringLiteral("zintra_chain_records()"), QStringLiteral("zintra_chain_audit()"),
          QStringLiteral("zintra_chain_blend_parts()"), QStringLiteral("zintra_apply_audit()"),
          QStringLiteral("zintra_chain_field(text)"), QStringLiteral("zintra_chain_field(bigint)"),
          QStringLiteral("zintra_chain_field(integer)"),
          QStringLiteral("zintra_chain_field(double precision)")})
        sql << QStringLiteral("ALTER FUNCTION %1 OWNER TO zintra_propietario").arg(function);
    // Fires for the owner too; only a superuser who switches triggers off
    // gets past it, and the chain tells.
    sql << QStringLiteral(
        "CREATE OR REPLACE FUNCTION zintra_refuse_change() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN"
        " RAISE EXCEPTION 'El historial no admite % en %: lo registrado se conserva tal como se escribió',"
        " TG_OP, TG_TABLE_NAME USING ERRCODE = 'insufficient_privilege'; END $body$");
    sql << QStringLiteral("ALTER FUNCTION zintra_refuse_change() OWNER TO zintra_propietario");
    for (const char *written : kWrittenTables) {
        const QString table = QLatin1String(written);
        sql << QStringLiteral("DROP TRIGGER IF EXISTS %1_refuse_change ON %1").arg(table)
            << QStringLiteral("CREATE TRIGGER %1_refuse_change BEFORE UPDATE OR DELETE ON %1"
                              " FOR EACH ROW EXECUTE FUNCTION zintra_refuse_change()")
                   .arg(table)
            << QStringLiteral("DROP TRIGGER IF EXISTS %1_refuse_truncate ON %1").arg(table)
            << QStringLiteral("CREATE TRIGGER %1_refuse_truncate BEFORE TRUNCATE ON %1"
                              " FOR EACH STATEMENT EXECUTE FUNCTION zintra_refuse_change()")
                   .arg(table)
            << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table)
            << QStringLiteral("DROP POLICY IF EXISTS zintra_lectura ON %1").arg(table)
            << QStringLiteral("CREATE POLICY zintra_lectura ON %1 FOR SELECT USING (true)").arg(table)
            << QStringLiteral("DROP POLICY IF EXISTS zintra_en_nombre_propio ON %1").arg(table)
            << QStringLiteral("CREATE POLICY zintra_en_nombre_propio ON %1 FOR INSERT"
                              " WITH CHECK (recorded_by = session_user::text)")
                   .arg(table);
    }
    return sql;
}

} // namespace serversetup

void setUpServer(const Location &location)
{
    if (!location.isShared())
        throw platform::Error("--setup-server es para un historial compartido (postgresql://…), no para "
                              + location.describe().toStdString());
    // Opening creates or upgrades the schema and chains existing rows.
    Store store(location, QStringLiteral("zintra-setup-server"));
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("zintra-setup-server"), false);
    const QString failed = QStringLiteral("No se pudo proteger el historial %1").arg(location.describe());
    Dialect(location.kind).inWriteTransaction(db, failed, [&] {
        QSqlQuery query(db);
        for (const QString &sql : serversetup::statements())
            if (!query.exec(sql))
                throwSqlError(failed, query.lastError());
    });
}

bool isProtectedServer(QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return false;
    QSqlQuery query(db);
    return query.exec(
               QStringLiteral("SELECT c.relrowsecurity AND pg_get_userbyid(c.relowner) = 'zintra_propietario'"
                              " AND EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid"
                              " AND t.tgname = 'records_refuse_change')"
                              " FROM pg_class c WHERE c.oid = to_regclass('records')"))
        && query.next() && query.value(0).toBool();
}

} // namespace history
