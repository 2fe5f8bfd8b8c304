// Where an audit row is written (a correction, a void, the link from a blend
// trial to its measured blend) and applied to the record's current state, and
// where a record's trail is read.

#include "history/store.h"

#include "history/chain.h"
#include "history/sql.h"
#include "platform/error.h"

#include <QSqlQuery>

#include <iterator>

namespace history {

// Named, not anonymous: the library is built as one unity source.
namespace audit {

// One row a field, in the enum's order. The key is the field's in the audit
// table, and the record_state column the schema's trigger sets from it; the
// name is the one the window shows; current is the field's value in a
// record's state as an audit row holds it ("1" or "0" for the void).
struct FieldRow
{
    Field field;
    const char *key;
    const char *name; // UTF-8
    QString (*current)(const CurrentRecord &record);
};

// clang-format off
constexpr FieldRow kFields[] = {
    {Field::Label, "label", "Etiqueta", [](const CurrentRecord &r) { return r.label; }},
    {Field::Analyst, "analyst", "Analista", [](const CurrentRecord &r) { return r.analyst; }},
    {Field::WineNote, "wine_note", "Nota del tipo de vino", [](const CurrentRecord &r) { return r.wineNote; }},
    {Field::Voided, "voided", "Anulada", [](const CurrentRecord &r) { return r.voided ? QStringLiteral("1") : QStringLiteral("0"); }},
    {Field::MeasuredBlend, "measured_blend", "Mezcla medida", [](const CurrentRecord &r) { return r.measuredBlend; }},
};
// clang-format on

constexpr bool inEnumOrder()
{
    for (std::size_t i = 0; i < std::size(kFields); ++i)
        if (std::size_t(kFields[i].field) != i)
            return false;
    return true;
}
// The enum has no count of its own: this names its last field, so a field
// added at the enum's end is named here as well as given its row.
static_assert(inEnumOrder() && std::size(kFields) == std::size_t(Field::MeasuredBlend) + 1,
              "every Field has its row in kFields, in the enum's order");

const FieldRow &rowOf(Field field)
{
    return kFields[std::size_t(field)];
}

QString fieldKey(Field field)
{
    return QLatin1String(rowOf(field).key);
}

Field fieldFromKey(const QString &key)
{
    for (const FieldRow &row : kFields)
        if (key == QLatin1String(row.key))
            return row.field;
    return Field::Label;
}

// Writes one audit row inside the caller's transaction, linked into the
// chain; the database applies it to the record's state (a trigger of the
// schema). False when the row was there already.
bool apply(QSqlDatabase &db, const AuditEntry &entry, const Dialect &dialect, ChainWriter &chain,
           const QString &failed)
{
    const auto text = [&dialect](const QString &value) { return dialect.storedText(value); };
    // The order is that of the chained audit columns up to reason, since ChainWriter hashes the
    // list by position and knows no names. Text is converted before it goes in, so the hash covers
    // the stored form.
    const QVariantList values {
        text(entry.uuid),       text(entry.recordUuid), entry.instant.toMSecsSinceEpoch(),
        entry.utcOffsetSeconds, text(entry.who),        text(entry.workstation),
        fieldKey(entry.field),  text(entry.oldValue),   text(entry.newValue),
        text(entry.reason)};
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO audit (uuid, record_uuid, changed_ms, utc_offset, who, workstation, field, old_value,"
        " new_value, reason, chain_position, chain_link) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (uuid) DO NOTHING"));
    for (const QVariant &value : values + chain.linkValues(ChainTable::Audit, values))
        insert.addBindValue(value);
    if (!insert.exec())
        throwSqlError(failed, insert.lastError());
    // A UUID already stored affects no row. Returning before written() leaves the place in the
    // chain free for the next row.
    if (insert.numRowsAffected() == 0)
        return false;
    chain.written();
    return true;
}

} // namespace audit

QString fieldName(Field field)
{
    return QString::fromUtf8(audit::rowOf(field).name);
}

AuditEntry Store::change(const QString &recordUuid, Field field, const QString &newValue,
                         const QString &reason, const QString &who, bool queueForServer)
{
    if (reason.trimmed().isEmpty())
        throw platform::Error("Falta el motivo del cambio");
    const std::optional<CurrentRecord> current = get(recordUuid);
    if (!current)
        throw platform::Error("El registro ya no está en el historial");
    AuditEntry entry;
    Record stamp;
    stampNew(stamp);
    entry.uuid = stamp.uuid;
    entry.instant = stamp.instant;
    entry.utcOffsetSeconds = stamp.utcOffsetSeconds;
    entry.recordUuid = recordUuid;
    entry.who = who;
    entry.workstation = workstationName();
    entry.field = field;
    entry.reason = reason;
    entry.newValue = newValue;
    entry.oldValue = audit::rowOf(field).current(*current);
    if (entry.oldValue == entry.newValue)
        throw platform::Error("El valor nuevo es igual al actual: no hay nada que cambiar");

    const QString failed
        = QStringLiteral("No se pudo guardar el cambio en el historial %1").arg(m_location.describe());
    QSqlDatabase db = writableDatabase();
    m_dialect.inWriteTransaction(db, failed, [&] {
        ChainWriter chain(db, m_dialect, failed);
        audit::apply(db, entry, m_dialect, chain, failed);
        chain.finish();
        if (queueForServer) {
            QSqlQuery queue(db);
            queue.prepare(QStringLiteral("INSERT INTO outbox (kind, uuid) VALUES ('a', ?)"));
            queue.addBindValue(entry.uuid);
            if (!queue.exec())
                throwSqlError(failed, queue.lastError());
        }
    });
    return entry;
}

void Store::linkMeasuredBlend(const QString &trialUuid, const QString &measuredUuid, const QString &who)
{
    const std::optional<CurrentRecord> trial = get(trialUuid);
    if (!trial)
        throw platform::Error("El ensayo no está en el historial");
    if (trial->record.method != kMethodBlendTrial)
        throw platform::Error("«" + trial->label.toStdString() + "» no es un ensayo de mezcla");
    const std::optional<CurrentRecord> measured = get(measuredUuid);
    if (!measured)
        throw platform::Error("La medición no está en el historial");
    if (measured->record.method == kMethodBlendTrial)
        throw platform::Error("«" + measured->label.toStdString() + "» es un ensayo, no una medición");
    // Linking the same measurement again quietly does nothing; change would raise an error for an
    // equal value.
    if (trial->measuredBlend == measuredUuid)
        return;
    // The reason copies the label as it reads now, while the link itself is the UUID, so a later
    // relabelling does not affect it.
    change(trialUuid, Field::MeasuredBlend, measuredUuid,
           QStringLiteral("Mezcla real medida: «%1»").arg(measured->label), who);
}

void Store::insertAudit(const std::vector<AuditEntry> &entries)
{
    const QString failed
        = QStringLiteral("No se pudo guardar el cambio en el historial %1").arg(m_location.describe());
    QSqlDatabase db = writableDatabase();
    m_dialect.inWriteTransaction(db, failed, [&] {
        ChainWriter chain(db, m_dialect, failed);
        for (const AuditEntry &entry : entries)
            audit::apply(db, entry, m_dialect, chain, failed);
        chain.finish();
    });
}

std::vector<AuditEntry> Store::trail(const QString &recordUuid)
{
    std::vector<AuditEntry> entries;
    if (m_empty)
        return entries;
    // Ordered by the time of the change, with id breaking ties; this can differ from chain order
    // when insertAudit adds rows with earlier instants.
    QSqlQuery query
        = runRead(QStringLiteral("SELECT uuid, record_uuid, changed_ms, utc_offset, who, workstation,"
                                 " field, old_value, new_value, reason FROM audit WHERE record_uuid = ?"
                                 " ORDER BY changed_ms, id"),
                  {m_dialect.storedText(recordUuid)}, QStringLiteral("No se pudo leer el historial"));
    while (query.next()) {
        const auto text
            = [&](const char *column) { return m_dialect.readText(query.value(QLatin1String(column))); };
        AuditEntry entry;
        entry.uuid = text("uuid");
        entry.recordUuid = text("record_uuid");
        entry.instant
            = QDateTime::fromMSecsSinceEpoch(query.value(QStringLiteral("changed_ms")).toLongLong(), Qt::UTC);
        entry.utcOffsetSeconds = query.value(QStringLiteral("utc_offset")).toInt();
        entry.who = text("who");
        entry.workstation = text("workstation");
        entry.field = audit::fieldFromKey(text("field"));
        entry.oldValue = text("old_value");
        entry.newValue = text("new_value");
        entry.reason = text("reason");
        entries.push_back(entry);
    }
    // next() returns false at the end and on a failure alike; without this test a broken read
    // would pass for a shorter trail.
    if (query.lastError().isValid())
        throwSqlError(QStringLiteral("No se pudo leer el historial"), query.lastError());
    return entries;
}

} // namespace history
