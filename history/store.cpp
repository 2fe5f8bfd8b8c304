#include "history/store.h"

#include "history/schema.h"
#include "history/sql.h"
#include "platform/error.h"
#include "platform/numbers.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>

#include <cmath>

namespace history {

namespace {

bool isPostgres(const Location &location)
{
    return location.kind == Location::Kind::Postgres;
}

// PostgreSQL's text cannot hold a NUL character, which a label may: there a
// NUL is kept as "\0" and a backslash as "\\", and read back the same way.
// SQLite keeps both as they are. A null QString binds as SQL NULL, which the
// NOT NULL text columns refuse: a text never set (the spectrum file of a
// four-wavelength record) is stored as an empty text.
QString toStored(const QString &text, bool postgres)
{
    // A null string would be bound as NULL; the columns hold "" instead.
    if (text.isNull())
        return QString::fromLatin1("", 0);
    if (!postgres || (!text.contains(QChar(0)) && !text.contains(QLatin1Char('\\'))))
        return text;
    QString stored;
    stored.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QChar(0))
            stored += QLatin1String("\\0");
        else if (c == QLatin1Char('\\'))
            stored += QLatin1String("\\\\");
        else
            stored += c;
    }
    return stored;
}

QString fromStored(const QString &stored, bool postgres)
{
    if (!postgres || !stored.contains(QLatin1Char('\\')))
        return stored;
    QString text;
    text.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == QLatin1Char('\\') && i + 1 < stored.size()) {
            ++i;
            text += stored[i] == QLatin1Char('0') ? QChar(0) : stored[i];
        } else
            text += stored[i];
    }
    return text;
}

QVariant number(double value)
{
    return std::isnan(value) ? QVariant(QMetaType(QMetaType::Double)) : QVariant(value);
}

double numberAt(const QSqlQuery &query, int column)
{
    const QVariant value = query.value(column);
    return value.isNull() ? kNoValue : value.toDouble();
}

QString shortest(double value)
{
    return QString::fromStdString(platform::shortestText(value));
}

// The spectrum as text, one "wavelength value" pair a line, each number in
// its shortest form that reads back exactly.
QString spectrumText(const Record &record)
{
    QString text;
    const std::size_t n = std::min(record.wavelengths.size(), record.spectrumValues.size());
    for (std::size_t i = 0; i < n; ++i)
        text += shortest(record.wavelengths[i]) + QLatin1Char(' ') + shortest(record.spectrumValues[i])
            + QLatin1Char('\n');
    return text;
}

void readSpectrum(const QString &text, Record &record)
{
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        const QString value = line.mid(blank + 1).toString();
        record.wavelengths.push_back(line.left(blank).toDouble());
        record.spectrumValues.push_back(value == QLatin1String("inf")        ? INFINITY
                                            : value == QLatin1String("-inf") ? -INFINITY
                                                                             : value.toDouble());
    }
}

QString fieldKey(Field field)
{
    switch (field) {
    case Field::Label:
        return QStringLiteral("label");
    case Field::Analyst:
        return QStringLiteral("analyst");
    case Field::WineNote:
        return QStringLiteral("wine_note");
    case Field::MeasuredBlend:
        return QStringLiteral("measured_blend");
    case Field::Voided:
        break;
    }
    return QStringLiteral("voided");
}

Field fieldFromKey(const QString &key)
{
    for (Field field : {Field::Label, Field::Analyst, Field::WineNote, Field::Voided, Field::MeasuredBlend})
        if (fieldKey(field) == key)
            return field;
    return Field::Label;
}

// The columns a search shows, in the order recordAt reads them; the
// spectrum itself only for get().
const QString kColumns = QStringLiteral(
    "r.id, r.uuid, r.measured_ms, r.utc_offset, r.analyst, r.workstation, r.instrument, r.program_version,"
    " r.method, r.wine_type, r.path_text, r.path_mm, r.reference_path_mm,"
    " r.obs1_text, r.obs2_text, r.obs3_text, r.obs4_text, r.obs1, r.obs2, r.obs3, r.obs4,"
    " r.label_typed, r.label, r.spectrum_file, r.spectrum_sha256,"
    " r.x, r.y, r.z, r.l, r.c, r.h, r.a, r.b, r.cells,"
    " COALESCE(s.label, r.label), COALESCE(s.analyst, r.analyst), COALESCE(s.wine_note, ''),"
    " COALESCE(s.voided, 0), COALESCE(s.void_reason, ''),"
    " EXISTS (SELECT 1 FROM outbox o WHERE o.kind = 'r' AND o.uuid = r.uuid),"
    " r.spectrum_reader, COALESCE(s.measured_blend, '')");
constexpr int kSpectrumColumn = 42; // after kColumns
// The same places, with the texts a listing does not show left empty.
const QString kListingColumns
    = QStringLiteral("r.id, r.uuid, r.measured_ms, r.utc_offset, '', '', r.instrument, '',"
                     " r.method, r.wine_type, '', r.path_mm, r.reference_path_mm,"
                     " '', '', '', '', r.obs1, r.obs2, r.obs3, r.obs4,"
                     " '', '', '', r.spectrum_sha256,"
                     " r.x, r.y, r.z, r.l, r.c, r.h, r.a, r.b, '',"
                     " COALESCE(s.label, r.label), COALESCE(s.analyst, r.analyst), '',"
                     " COALESCE(s.voided, 0), '', 0, '', ''");

CurrentRecord recordAt(const QSqlQuery &query, bool postgres)
{
    const auto text = [&](int column) { return fromStored(query.value(column).toString(), postgres); };
    CurrentRecord current;
    Record &r = current.record;
    current.rowId = query.value(0).toLongLong();
    r.uuid = text(1);
    r.instant = QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong(), Qt::UTC);
    r.utcOffsetSeconds = query.value(3).toInt();
    r.analyst = text(4);
    r.workstation = text(5);
    r.instrument = text(6);
    r.programVersion = text(7);
    r.method = text(8);
    r.wineType = text(9);
    r.pathText = text(10);
    r.pathMm = numberAt(query, 11);
    r.referencePathMm = numberAt(query, 12);
    for (int i = 0; i < 4; ++i) {
        r.absorbanceTexts[std::size_t(i)] = text(13 + i);
        r.absorbances[std::size_t(i)] = numberAt(query, 17 + i);
    }
    r.labelTyped = text(21);
    r.label = text(22);
    r.spectrumFile = text(23);
    r.spectrumSha256 = text(24);
    double *const results[] = {&r.X, &r.Y, &r.Z, &r.L, &r.C, &r.h, &r.a, &r.b};
    for (int i = 0; i < 8; ++i)
        *results[i] = numberAt(query, 25 + i);
    const QStringList cells = text(33).split(QLatin1Char('\t'));
    for (int i = 0; i < 8 && i < cells.size(); ++i)
        r.cells[std::size_t(i)] = cells[i];
    current.label = text(34);
    current.analyst = text(35);
    current.wineNote = text(36);
    current.voided = query.value(37).toInt() != 0;
    current.voidReason = text(38);
    current.sent = !query.value(39).toBool();
    r.spectrumReader = text(40);
    current.measuredBlend = text(41);
    return current;
}

// The current label contains a text, in any letter case: a LIKE pattern,
// which both databases match in their own fast code (ILIKE on PostgreSQL;
// SQLite's LIKE ignores the case of ASCII letters only, so "Ñ" finds "Ñ"
// but not "ñ"). "!" escapes the pattern's own characters in what was typed.
QString labelContains(bool postgres)
{
    return postgres ? QStringLiteral("COALESCE(s.label, r.label) ILIKE ? ESCAPE '!'")
                    : QStringLiteral("COALESCE(s.label, r.label) LIKE ? ESCAPE '!'");
}

QString containsPattern(const QString &text, bool postgres)
{
    QString pattern = toStored(text, postgres);
    pattern.replace(QLatin1Char('!'), QLatin1String("!!"));
    pattern.replace(QLatin1Char('%'), QLatin1String("!%"));
    pattern.replace(QLatin1Char('_'), QLatin1String("!_"));
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

// The WHERE clause of a search and its bound values, in order. The clause's
// text comes from fixed pieces only; what the user typed is always bound.
struct Condition
{
    QString sql;
    QVariantList values;
};

Condition conditionFor(const Filter &filter, bool postgres)
{
    Condition condition;
    QStringList parts;
    if (!filter.includeVoided)
        parts << QStringLiteral("COALESCE(s.voided, 0) = 0");
    if (!filter.labelText.isEmpty()) {
        parts << labelContains(postgres);
        condition.values << containsPattern(filter.labelText, postgres);
    }
    if (filter.from.isValid()) {
        parts << QStringLiteral("r.measured_ms >= ?");
        condition.values << filter.from.toMSecsSinceEpoch();
    }
    if (filter.to.isValid()) {
        parts << QStringLiteral("r.measured_ms <= ?");
        condition.values << filter.to.toMSecsSinceEpoch();
    }
    if (!filter.method.isEmpty()) {
        parts << QStringLiteral("r.method = ?");
        condition.values << toStored(filter.method, postgres);
    }
    if (!filter.wineType.isEmpty()) {
        parts << QStringLiteral("r.wine_type = ?");
        condition.values << toStored(filter.wineType, postgres);
    }
    condition.sql = parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QStringLiteral(" AND "));
    return condition;
}

} // namespace

QString fieldName(Field field)
{
    switch (field) {
    case Field::Label:
        return QStringLiteral("Etiqueta");
    case Field::Analyst:
        return QStringLiteral("Analista");
    case Field::WineNote:
        return QStringLiteral("Nota del tipo de vino");
    case Field::MeasuredBlend:
        return QStringLiteral("Mezcla medida");
    case Field::Voided:
        break;
    }
    return QStringLiteral("Anulada");
}

Store::Store(const Location &location, const QString &connectionName)
    : m_location(location), m_connection(connectionName)
{
    QSqlDatabase db;
    if (isPostgres(location)) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            throw platform::Error(
                "No se puede usar un historial compartido: falta el controlador de PostgreSQL "
                "de Qt (paquete libqt6sql6-psql)");
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setUserName(location.user);
        if (!location.password.isEmpty())
            db.setPassword(location.password);
        db.setConnectOptions(QStringLiteral("sslmode=%1;connect_timeout=5").arg(location.sslmode));
    } else {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw platform::Error(
                "No se puede abrir el historial: falta el controlador de SQLite de Qt (paquete "
                "libqt6sql6-sqlite)");
        const QFileInfo file(location.sqlitePath);
        QDir().mkpath(file.absolutePath());
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(location.sqlitePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    try {
        if (!db.open())
            throwSqlError(QStringLiteral("No se puede abrir el historial %1").arg(location.describe()),
                          db.lastError());
        refuseNewer(db);
        if (isPostgres(location)) {
            // Its notices ("relation … already exists, skipping") are not
            // for the user.
            QSqlQuery quiet(db);
            quiet.exec(QStringLiteral("SET client_min_messages TO WARNING"));
        } else {
            QSqlQuery pragma(db);
            // WAL lets two programs record at once; FULL syncs each commit,
            // so a record once written survives a crash of the machine too.
            for (const char *sql :
                 {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"})
                if (!pragma.exec(QString::fromLatin1(sql)))
                    throwSqlError(
                        QStringLiteral("No se puede abrir el historial %1").arg(location.describe()),
                        pragma.lastError());
        }
        migrate(db);
    } catch (...) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
}

Store::~Store()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase Store::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

int Store::schemaVersion() const
{
    QSqlDatabase db = database();
    return readSchemaVersion(db);
}

void Store::insert(const std::vector<Record> &records, bool queueForServer)
{
    if (records.empty())
        return;
    const bool pg = isPostgres(m_location);
    QSqlDatabase db = database();
    const QString failed = QStringLiteral("No se pudo guardar en el historial %1").arg(m_location.describe());
    beginWrite(db, failed);
    try {
        QSqlQuery insertRecord(db);
        insertRecord.prepare(QStringLiteral(
            "INSERT INTO records (uuid, measured_ms, utc_offset, analyst, workstation, instrument, "
            "program_version,"
            " method, wine_type, path_text, path_mm, reference_path_mm, obs1_text, obs2_text, obs3_text, "
            "obs4_text,"
            " obs1, obs2, obs3, obs4, label_typed, label, spectrum_file, spectrum_sha256, spectrum,"
            " x, y, z, l, c, h, a, b, cells, spectrum_reader)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?,"
            " ?, ?, ?) ON CONFLICT (uuid) DO NOTHING"));
        QSqlQuery queue(db);
        queue.prepare(QStringLiteral("INSERT INTO outbox (kind, uuid) VALUES ('r', ?)"));
        QSqlQuery insertPart(db);
        insertPart.prepare(
            QStringLiteral("INSERT INTO blend_parts (record_uuid, position, wine_uuid, wine_name,"
                           " fraction) VALUES (?, ?, ?, ?, ?)"));
        for (const Record &r : records) {
            const auto text = [pg](const QString &value) { return toStored(value, pg); };
            insertRecord.addBindValue(text(r.uuid));
            insertRecord.addBindValue(r.instant.toMSecsSinceEpoch());
            insertRecord.addBindValue(r.utcOffsetSeconds);
            for (const QString *value : {&r.analyst, &r.workstation, &r.instrument, &r.programVersion,
                                         &r.method, &r.wineType, &r.pathText})
                insertRecord.addBindValue(text(*value));
            insertRecord.addBindValue(number(r.pathMm));
            insertRecord.addBindValue(number(r.referencePathMm));
            for (const QString &value : r.absorbanceTexts)
                insertRecord.addBindValue(text(value));
            for (double value : r.absorbances)
                insertRecord.addBindValue(number(value));
            for (const QString *value : {&r.labelTyped, &r.label, &r.spectrumFile, &r.spectrumSha256})
                insertRecord.addBindValue(text(*value));
            insertRecord.addBindValue(text(spectrumText(r)));
            for (double value : {r.X, r.Y, r.Z, r.L, r.C, r.h, r.a, r.b})
                insertRecord.addBindValue(number(value));
            insertRecord.addBindValue(
                text(QStringList(r.cells.begin(), r.cells.end()).join(QLatin1Char('\t'))));
            insertRecord.addBindValue(text(r.spectrumReader));
            if (!insertRecord.exec())
                throwSqlError(failed, insertRecord.lastError());
            if (insertRecord.numRowsAffected() == 0)
                continue; // there already, with its parts
            for (std::size_t i = 0; i < r.blendParts.size(); ++i) {
                const BlendPart &part = r.blendParts[i];
                insertPart.addBindValue(text(r.uuid));
                insertPart.addBindValue(int(i));
                insertPart.addBindValue(text(part.wineUuid));
                insertPart.addBindValue(text(part.wineName));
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
}

namespace {

// Writes one audit row and applies it to the record's state, inside the
// caller's transaction. False when the row was there already.
bool applyAudit(QSqlDatabase &db, const AuditEntry &entry, bool postgres, const QString &failed)
{
    const auto text = [postgres](const QString &value) { return toStored(value, postgres); };
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO audit (uuid, record_uuid, changed_ms, utc_offset, who, workstation, field, old_value,"
        " new_value, reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (uuid) DO NOTHING"));
    insert.addBindValue(text(entry.uuid));
    insert.addBindValue(text(entry.recordUuid));
    insert.addBindValue(entry.instant.toMSecsSinceEpoch());
    insert.addBindValue(entry.utcOffsetSeconds);
    insert.addBindValue(text(entry.who));
    insert.addBindValue(text(entry.workstation));
    insert.addBindValue(fieldKey(entry.field));
    insert.addBindValue(text(entry.oldValue));
    insert.addBindValue(text(entry.newValue));
    insert.addBindValue(text(entry.reason));
    if (!insert.exec())
        throwSqlError(failed, insert.lastError());
    if (insert.numRowsAffected() == 0)
        return false;
    // A record's state row is made by its first change: until then it is
    // as measured.
    QSqlQuery state(db);
    state.prepare(
        QStringLiteral("INSERT INTO record_state (record_id, label, analyst, wine_note, voided, void_reason)"
                       " SELECT id, NULL, NULL, '', 0, '' FROM records WHERE uuid = ?"
                       " ON CONFLICT (record_id) DO NOTHING"));
    state.addBindValue(text(entry.recordUuid));
    if (!state.exec())
        throwSqlError(failed, state.lastError());
    QSqlQuery update(db);
    // The column's name comes from the fixed list of fields, never from input.
    if (entry.field == Field::Voided) {
        update.prepare(QStringLiteral("UPDATE record_state SET voided = ?, void_reason = ? WHERE record_id ="
                                      " (SELECT id FROM records WHERE uuid = ?)"));
        update.addBindValue(entry.newValue == QLatin1String("1") ? 1 : 0);
        update.addBindValue(text(entry.newValue == QLatin1String("1") ? entry.reason : QString()));
    } else {
        update.prepare(QStringLiteral("UPDATE record_state SET %1 = ? WHERE record_id ="
                                      " (SELECT id FROM records WHERE uuid = ?)")
                           .arg(fieldKey(entry.field)));
        update.addBindValue(text(entry.newValue));
    }
    update.addBindValue(text(entry.recordUuid));
    if (!update.exec())
        throwSqlError(failed, update.lastError());
    return true;
}

} // namespace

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
    switch (field) {
    case Field::Label:
        entry.oldValue = current->label;
        break;
    case Field::Analyst:
        entry.oldValue = current->analyst;
        break;
    case Field::WineNote:
        entry.oldValue = current->wineNote;
        break;
    case Field::Voided:
        entry.oldValue = current->voided ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case Field::MeasuredBlend:
        entry.oldValue = current->measuredBlend;
        break;
    }
    if (entry.oldValue == entry.newValue)
        throw platform::Error("El valor nuevo es igual al actual: no hay nada que cambiar");

    const QString failed
        = QStringLiteral("No se pudo guardar el cambio en el historial %1").arg(m_location.describe());
    QSqlDatabase db = database();
    beginWrite(db, failed);
    try {
        applyAudit(db, entry, isPostgres(m_location), failed);
        if (queueForServer) {
            QSqlQuery queue(db);
            queue.prepare(QStringLiteral("INSERT INTO outbox (kind, uuid) VALUES ('a', ?)"));
            queue.addBindValue(entry.uuid);
            if (!queue.exec())
                throwSqlError(failed, queue.lastError());
        }
        if (!db.commit())
            throwSqlError(failed, db.lastError());
    } catch (...) {
        db.rollback();
        throw;
    }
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
    if (trial->measuredBlend == measuredUuid)
        return;
    change(trialUuid, Field::MeasuredBlend, measuredUuid,
           QStringLiteral("Mezcla real medida: «%1»").arg(measured->label), who);
}

void Store::insertAudit(const std::vector<AuditEntry> &entries)
{
    const QString failed
        = QStringLiteral("No se pudo guardar el cambio en el historial %1").arg(m_location.describe());
    QSqlDatabase db = database();
    beginWrite(db, failed);
    try {
        for (const AuditEntry &entry : entries)
            applyAudit(db, entry, isPostgres(m_location), failed);
        if (!db.commit())
            throwSqlError(failed, db.lastError());
    } catch (...) {
        db.rollback();
        throw;
    }
}

std::vector<CurrentRecord> Store::find(const Filter &filter, int limit, const std::optional<Cursor> &after)
{
    const bool pg = isPostgres(m_location);
    Condition condition = conditionFor(filter, pg);
    if (after) {
        condition.sql += QStringLiteral(" AND (r.measured_ms < ? OR (r.measured_ms = ? AND r.id < ?))");
        condition.values << after->measuredMs << after->measuredMs << after->id;
    }
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT %1 FROM records r LEFT JOIN record_state s ON s.record_id = r.id WHERE %2"
                       " ORDER BY r.measured_ms DESC, r.id DESC LIMIT %3")
            .arg(kColumns, condition.sql)
            .arg(limit));
    for (const QVariant &value : condition.values)
        query.addBindValue(value);
    if (!query.exec())
        throwSqlError(QStringLiteral("No se pudo buscar en el historial"), query.lastError());
    std::vector<CurrentRecord> found;
    while (query.next())
        found.push_back(recordAt(query, pg));
    return found;
}

int Store::count(const Filter &filter)
{
    const Condition condition = conditionFor(filter, isPostgres(m_location));
    QSqlQuery query(database());
    query.prepare(
        QStringLiteral(
            "SELECT COUNT(*) FROM records r LEFT JOIN record_state s ON s.record_id = r.id WHERE %1")
            .arg(condition.sql));
    for (const QVariant &value : condition.values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        throwSqlError(QStringLiteral("No se pudo buscar en el historial"), query.lastError());
    return query.value(0).toInt();
}

void Store::forEachOldestFirst(const Filter &filter, const std::function<void(const CurrentRecord &)> &visit,
                               Detail detail)
{
    const bool pg = isPostgres(m_location);
    const Condition condition = conditionFor(filter, pg);
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT %1 FROM records r LEFT JOIN record_state s ON s.record_id = r.id WHERE %2"
                       " ORDER BY r.measured_ms, r.id")
            .arg(detail == Detail::Listing ? kListingColumns : kColumns, condition.sql));
    for (const QVariant &value : condition.values)
        query.addBindValue(value);
    if (!query.exec())
        throwSqlError(QStringLiteral("No se pudo leer el historial"), query.lastError());
    while (query.next())
        visit(recordAt(query, pg));
}

std::optional<CurrentRecord> Store::get(const QString &uuid)
{
    const bool pg = isPostgres(m_location);
    QSqlQuery query(database());
    query.prepare(
        QStringLiteral("SELECT %1, r.spectrum FROM records r LEFT JOIN record_state s ON s.record_id = r.id"
                       " WHERE r.uuid = ?")
            .arg(kColumns));
    query.addBindValue(toStored(uuid, pg));
    if (!query.exec())
        throwSqlError(QStringLiteral("No se pudo leer el historial"), query.lastError());
    if (!query.next())
        return std::nullopt;
    CurrentRecord current = recordAt(query, pg);
    readSpectrum(query.value(kSpectrumColumn).toString(), current.record);
    if (current.record.method == kMethodBlendTrial) {
        QSqlQuery parts(database());
        parts.prepare(QStringLiteral("SELECT wine_uuid, wine_name, fraction FROM blend_parts"
                                     " WHERE record_uuid = ? ORDER BY position"));
        parts.addBindValue(toStored(uuid, pg));
        if (!parts.exec())
            throwSqlError(QStringLiteral("No se pudo leer el historial"), parts.lastError());
        while (parts.next())
            current.record.blendParts.push_back({fromStored(parts.value(0).toString(), pg),
                                                 fromStored(parts.value(1).toString(), pg),
                                                 parts.value(2).toDouble()});
    }
    return current;
}

std::vector<AuditEntry> Store::trail(const QString &recordUuid)
{
    const bool pg = isPostgres(m_location);
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT uuid, record_uuid, changed_ms, utc_offset, who, workstation, field,"
                                 " old_value, new_value, reason FROM audit WHERE record_uuid = ?"
                                 " ORDER BY changed_ms, id"));
    query.addBindValue(toStored(recordUuid, pg));
    if (!query.exec())
        throwSqlError(QStringLiteral("No se pudo leer el historial"), query.lastError());
    std::vector<AuditEntry> entries;
    while (query.next()) {
        const auto text = [&](int column) { return fromStored(query.value(column).toString(), pg); };
        AuditEntry entry;
        entry.uuid = text(0);
        entry.recordUuid = text(1);
        entry.instant = QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong(), Qt::UTC);
        entry.utcOffsetSeconds = query.value(3).toInt();
        entry.who = text(4);
        entry.workstation = text(5);
        entry.field = fieldFromKey(text(6));
        entry.oldValue = text(7);
        entry.newValue = text(8);
        entry.reason = text(9);
        entries.push_back(entry);
    }
    return entries;
}

std::vector<CurrentRecord> Store::trialsMeasuredAs(const QString &measuredUuid)
{
    const bool pg = isPostgres(m_location);
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT %1 FROM records r JOIN record_state s ON s.record_id = r.id"
                                 " WHERE s.measured_blend = ? ORDER BY r.measured_ms, r.id")
                      .arg(kColumns));
    query.addBindValue(toStored(measuredUuid, pg));
    if (!query.exec())
        throwSqlError(QStringLiteral("No se pudo leer el historial"), query.lastError());
    std::vector<CurrentRecord> trials;
    while (query.next())
        trials.push_back(recordAt(query, pg));
    return trials;
}

QStringList Store::labels(const QString &text, int limit)
{
    const bool pg = isPostgres(m_location);
    QSqlQuery query(database());
    query.prepare(
        QStringLiteral("SELECT DISTINCT COALESCE(s.label, r.label) AS current FROM records r"
                       " LEFT JOIN record_state s ON s.record_id = r.id WHERE %1 ORDER BY current LIMIT %2")
            .arg(labelContains(pg))
            .arg(limit));
    query.addBindValue(containsPattern(text, pg));
    if (!query.exec())
        throwSqlError(QStringLiteral("No se pudo buscar en el historial"), query.lastError());
    QStringList found;
    while (query.next())
        found << fromStored(query.value(0).toString(), pg);
    return found;
}

QStringList Store::distinctValues(const QString &column)
{
    // Only the two columns the search's lists offer.
    if (column != QLatin1String("method") && column != QLatin1String("wine_type"))
        return {};
    const bool pg = isPostgres(m_location);
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT DISTINCT %1 FROM records ORDER BY %1").arg(column)))
        throwSqlError(QStringLiteral("No se pudo leer el historial"), query.lastError());
    QStringList values;
    while (query.next())
        values << fromStored(query.value(0).toString(), pg);
    return values;
}

std::vector<ColourRun> Store::colourRuns(const QString &label)
{
    const bool pg = isPostgres(m_location);
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT r.measured_ms, r.utc_offset, COALESCE(s.label, r.label), r.l, r.a, r.b,"
                       " COALESCE(s.voided, 0), r.uuid"
                       " FROM records r LEFT JOIN record_state s ON s.record_id = r.id"
                       " WHERE COALESCE(s.label, r.label) = ? AND r.l IS NOT NULL AND r.method <> ?"
                       " ORDER BY r.measured_ms, r.id"));
    query.addBindValue(toStored(label, pg));
    query.addBindValue(toStored(kMethodBlendTrial, pg));
    if (!query.exec())
        throwSqlError(QStringLiteral("No se pudo leer el historial"), query.lastError());
    std::vector<ColourRun> runs;
    while (query.next()) {
        ColourRun run;
        run.instant = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::OffsetFromUTC,
                                                     query.value(1).toInt());
        run.label = fromStored(query.value(2).toString(), pg);
        run.L = query.value(3).toDouble();
        run.a = query.value(4).toDouble();
        run.b = query.value(5).toDouble();
        run.voided = query.value(6).toInt() != 0;
        run.uuid = fromStored(query.value(7).toString(), pg);
        runs.push_back(run);
    }
    return runs;
}

std::vector<Store::Pending> Store::pending(int limit)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT seq, kind, uuid FROM outbox ORDER BY seq LIMIT %1").arg(limit));
    if (!query.exec())
        throwSqlError(QStringLiteral("No se pudo leer el historial"), query.lastError());
    std::vector<std::tuple<qint64, QString, QString>> queued;
    while (query.next())
        queued.emplace_back(query.value(0).toLongLong(), query.value(1).toString(),
                            query.value(2).toString());
    std::vector<Pending> result;
    for (const auto &[seq, kind, uuid] : queued) {
        Pending pending;
        pending.seq = seq;
        if (kind == QLatin1String("r")) {
            if (std::optional<CurrentRecord> current = get(uuid))
                pending.record = current->record;
        } else {
            QSqlQuery audit(database());
            audit.prepare(QStringLiteral("SELECT record_uuid FROM audit WHERE uuid = ?"));
            audit.addBindValue(uuid);
            if (audit.exec() && audit.next())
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

void Store::markSent(qint64 upToSeq)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM outbox WHERE seq <= ?"));
    query.addBindValue(upToSeq);
    if (!query.exec())
        throwSqlError(QStringLiteral("No se pudo actualizar el historial"), query.lastError());
}

Cursor Store::cursorAfter(const CurrentRecord &record)
{
    return {record.record.instant.toMSecsSinceEpoch(), record.rowId};
}

} // namespace history
