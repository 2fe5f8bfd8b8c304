// The store's reads of records: the window's searches and pages, the
// listings of the command line and the export, one record with its spectrum,
// the search's value lists, and a wine's runs for series and control charts.
// A read that fails part way raises: a short list is never presented as
// complete.

#include "history/store.h"

#include "history/sql.h"

#include <QSqlQuery>

namespace history {

// Named, not anonymous: the library is built as one unity source.
namespace recordsearch {

// The left join keeps records that have no state row. Their state columns are NULL, hence the
// COALESCE calls around label and voided in the queries below.
const QString kFromRecords = QStringLiteral(" FROM records r LEFT JOIN record_state s ON s.record_id = r.id");

QString readFailed()
{
    return QStringLiteral("No se pudo leer el historial");
}

// The WHERE clause of a search and its bound values, in order. The clause's
// text comes from fixed pieces only; what the user typed is always bound.
struct Condition
{
    // Never empty, so callers can put it after WHERE and append further terms with AND.
    QString sql;
    QVariantList values;
};

// Adds a term for each filter field that is set; an empty text or invalid date sets no limit. Each
// term's values are appended together with it, because the placeholders are matched by position
// alone.
Condition conditionFor(const Filter &filter, const Dialect &dialect)
{
    Condition condition;
    QStringList parts;
    if (!filter.includeVoided)
        parts << QStringLiteral("COALESCE(s.voided, 0) = 0");
    if (!filter.labelText.isEmpty()) {
        parts << dialect.containsCondition(QStringLiteral("COALESCE(s.label, r.label)"));
        condition.values << dialect.containsPattern(filter.labelText);
    }
    // Both ends of the period are included.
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
        condition.values << dialect.storedText(filter.method);
    }
    if (!filter.wineType.isEmpty()) {
        // One type of a group ("Tinto" of "Tinto, Rosado") finds the group's
        // records too: the quick method records the group its reference path
        // stands for, the OIV window the type chosen.
        parts << QStringLiteral(
            "(r.wine_type = ? OR r.wine_type LIKE ? ESCAPE '!' OR r.wine_type LIKE ? ESCAPE '!'"
            " OR r.wine_type LIKE ? ESCAPE '!')");
        QString word = dialect.storedText(filter.wineType);
        // The equality takes the text before escaping; the three LIKE patterns need it escaped.
        condition.values << word;
        // The escape sign itself must be doubled first. Done last, it would also double the signs
        // put before % and _. In this order \"a_b!\" becomes \"a!_b!!\".
        word.replace(QLatin1Char('!'), QLatin1String("!!"));
        word.replace(QLatin1Char('%'), QLatin1String("!%"));
        word.replace(QLatin1Char('_'), QLatin1String("!_"));
        // The type at the start, end or middle of a group. The separator is part of each pattern,
        // so \"Tinto\" finds \"Rosado, Tinto\" but not \"Tinto joven\".
        condition.values << word + QStringLiteral(", %") << QStringLiteral("%, ") + word
                         << QStringLiteral("%, ") + word + QStringLiteral(", %");
    }
    condition.sql = parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QStringLiteral(" AND "));
    return condition;
}

// Raises when the rows stopped for an error rather than at their end.
void checkFinished(const QSqlQuery &query, const QString &failed)
{
    if (query.lastError().isValid())
        throwSqlError(failed, query.lastError());
}

} // namespace recordsearch

// Tries at most twice: when the first execution fails and reconnect() succeeds, the second runs on
// a query made anew from database(). The retry happens before any row is handed out, so a caller
// never sees a row twice.
QSqlQuery Store::runRead(const QString &sql, const QVariantList &values, const QString &failed)
{
    for (bool again = true;; again = false) {
        QSqlQuery query(database());
        // Must be set before exec(). Rows can then be read only once and in order, which lets the
        // driver avoid keeping the whole result in memory.
        query.setForwardOnly(true);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec())
            return query;
        if (!again || !reconnect())
            throwSqlError(failed, query.lastError());
    }
}

// The common path for reading whole records; sql is what follows the joined tables, with its
// leading space. Rows are passed on one by one, so visit may already have received some when a
// later failure raises.
void Store::visitRecords(const QString &sql, const QVariantList &values, Reach reach,
                         const std::function<void(CurrentRecord &&)> &visit, const QString &failed)
{
    if (m_empty)
        return;
    QSqlQuery query
        = runRead(QStringLiteral("SELECT ") + selectedColumns(reach) + recordsearch::kFromRecords + sql,
                  values, failed);
    // Built once for each query, after it has run, and then used for all its rows.
    const RecordReader reader(query, reach, m_dialect);
    while (query.next())
        visit(reader.read(query));
    // next() returns false both at the end and on an error, so the two are told apart here.
    recordsearch::checkFinished(query, failed);
}

// Returns a page of matches, newest first. Continuing from a row's key rather than from an offset
// keeps records added meanwhile from shifting the pages.
std::vector<CurrentRecord> Store::find(const Filter &filter, int limit, const std::optional<Cursor> &after)
{
    recordsearch::Condition condition = recordsearch::conditionFor(filter, m_dialect);
    if (after) {
        // Follows the descending order below, with the id settling equal instants. After a cursor
        // at 1000 ms and id 7 come (1000, 6) and (999, 50), but not (1000, 8).
        condition.sql += QStringLiteral(" AND (r.measured_ms < ? OR (r.measured_ms = ? AND r.id < ?))");
        condition.values << after->measuredMs << after->measuredMs << after->id;
    }
    std::vector<CurrentRecord> found;
    // Chained arg() calls also look for markers in text already inserted. What the user typed is
    // bound, so a \"%1\" in a label cannot be taken for one.
    visitRecords(
        QStringLiteral(" WHERE %1 ORDER BY r.measured_ms DESC, r.id DESC LIMIT %2")
            .arg(condition.sql)
            .arg(limit),
        condition.values, Reach::Full, [&](CurrentRecord &&record) { found.push_back(std::move(record)); },
        QStringLiteral("No se pudo buscar en el historial"));
    return found;
}

// Counts all the matches of the filter, not just those of one page. It tests m_empty itself
// because it does not go through visitRecords().
int Store::count(const Filter &filter)
{
    if (m_empty)
        return 0;
    const recordsearch::Condition condition = recordsearch::conditionFor(filter, m_dialect);
    const QString failed = QStringLiteral("No se pudo buscar en el historial");
    QSqlQuery query = runRead(QStringLiteral("SELECT COUNT(*)") + recordsearch::kFromRecords
                                  + QStringLiteral(" WHERE ") + condition.sql,
                              condition.values, failed);
    // COUNT(*) gives one row even when nothing matches, so having no row at all means a failure.
    if (!query.next())
        throwSqlError(failed, query.lastError());
    return query.value(0).toInt();
}

void Store::forEachOldestFirst(const Filter &filter, const std::function<void(const CurrentRecord &)> &visit,
                               Detail detail)
{
    const recordsearch::Condition condition = recordsearch::conditionFor(filter, m_dialect);
    visitRecords(
        QStringLiteral(" WHERE %1 ORDER BY r.measured_ms, r.id").arg(condition.sql), condition.values, detail,
        [&](CurrentRecord &&record) { visit(record); }, recordsearch::readFailed());
}

// Gives nothing for an unknown UUID. Only a blend trial costs a second query, which fills in its
// parts.
std::optional<CurrentRecord> Store::get(const QString &uuid)
{
    std::optional<CurrentRecord> found;
    visitRecords(
        QStringLiteral(" WHERE r.uuid = ?"), {m_dialect.storedText(uuid)}, Reach::Spectrum,
        [&](CurrentRecord &&record) { found = std::move(record); }, recordsearch::readFailed());
    if (!found || found->record.method != kMethodBlendTrial)
        return found;
    // The position is the index that insert() stored, so the parts come back in their original
    // order.
    QSqlQuery parts = runRead(QStringLiteral("SELECT wine_uuid, wine_name, fraction FROM blend_parts"
                                             " WHERE record_uuid = ? ORDER BY position"),
                              {m_dialect.storedText(uuid)}, recordsearch::readFailed());
    while (parts.next())
        found->record.blendParts.push_back({m_dialect.readText(parts.value(0)),
                                            m_dialect.readText(parts.value(1)), parts.value(2).toDouble()});
    recordsearch::checkFinished(parts, recordsearch::readFailed());
    return found;
}

std::vector<CurrentRecord> Store::trialsMeasuredAs(const QString &measuredUuid)
{
    std::vector<CurrentRecord> trials;
    visitRecords(
        QStringLiteral(" WHERE s.measured_blend = ? ORDER BY r.measured_ms, r.id"),
        {m_dialect.storedText(measuredUuid)}, Reach::Full,
        [&](CurrentRecord &&record) { trials.push_back(std::move(record)); }, recordsearch::readFailed());
    return trials;
}

// Works on the label in force, so a relabelled record is offered under its new label only. The
// limit counts distinct labels, not records.
QStringList Store::labels(const QString &text, int limit)
{
    QStringList found;
    if (m_empty)
        return found;
    QSqlQuery query = runRead(
        QStringLiteral("SELECT DISTINCT COALESCE(s.label, r.label) AS current") + recordsearch::kFromRecords
            + QStringLiteral(" WHERE %1 ORDER BY current LIMIT %2")
                  .arg(m_dialect.containsCondition(QStringLiteral("COALESCE(s.label, r.label)")))
                  .arg(limit),
        {m_dialect.containsPattern(text)}, QStringLiteral("No se pudo buscar en el historial"));
    while (query.next())
        found << m_dialect.readText(query.value(0));
    recordsearch::checkFinished(query, QStringLiteral("No se pudo buscar en el historial"));
    return found;
}

QStringList Store::distinctValues(ValueList list)
{
    // The column's name comes from this fixed choice, never from input.
    const QString column = list == ValueList::Method ? QStringLiteral("method") : QStringLiteral("wine_type");
    QStringList values;
    if (m_empty)
        return values;
    // DISTINCT compares whole stored texts, so \"Tinto\" and \"Tinto, Rosado\" both come back, and
    // splitting them yields \"Tinto\" twice.
    QSqlQuery query = runRead(QStringLiteral("SELECT DISTINCT %1 FROM records ORDER BY %1").arg(column), {},
                              recordsearch::readFailed());
    while (query.next()) {
        const QString value = m_dialect.readText(query.value(0));
        // A group of wine types is offered as its types, each once.
        if (list == ValueList::WineType)
            values << value.split(QStringLiteral(", "), Qt::SkipEmptyParts);
        else
            values << value;
    }
    recordsearch::checkFinished(query, recordsearch::readFailed());
    // Removes the repeats left by the splitting, which also breaks the query's order; hence the
    // sort afterwards.
    values.removeDuplicates();
    values.sort();
    return values;
}

// Takes the label in force, compared whole and not as a fragment. Blend trials and records without
// an L value are left out; voided ones stay in, marked, for the caller to decide.
std::vector<ColourRun> Store::colourRuns(const QString &label)
{
    std::vector<ColourRun> runs;
    if (m_empty)
        return runs;
    QSqlQuery query = runRead(
        QStringLiteral("SELECT r.measured_ms, r.utc_offset, COALESCE(s.label, r.label), r.l, r.a, r.b,"
                       " COALESCE(s.voided, 0), r.uuid")
            + recordsearch::kFromRecords
            + QStringLiteral(" WHERE COALESCE(s.label, r.label) = ? AND r.l IS NOT NULL AND r.method <> ?"
                             " ORDER BY r.measured_ms, r.id"),
        {m_dialect.storedText(label), m_dialect.storedText(kMethodBlendTrial)}, recordsearch::readFailed());
    while (query.next()) {
        ColourRun run;
        // Rebuilds the clock time of the place of measurement: 0 ms with an offset of 7200 s reads
        // as 02:00. The columns are read by number here, so these indices must follow the SELECT
        // list.
        run.instant = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::OffsetFromUTC,
                                                     query.value(1).toInt());
        run.label = m_dialect.readText(query.value(2));
        run.L = query.value(3).toDouble();
        run.a = query.value(4).toDouble();
        run.b = query.value(5).toDouble();
        run.voided = query.value(6).toInt() != 0;
        run.uuid = m_dialect.readText(query.value(7));
        runs.push_back(run);
    }
    recordsearch::checkFinished(query, recordsearch::readFailed());
    return runs;
}

// Given the last record of a page, makes the key from which find() continues. It needs both parts:
// the instant alone would skip or repeat records measured in the same millisecond.
Cursor Store::cursorAfter(const CurrentRecord &record)
{
    return {record.record.instant.toMSecsSinceEpoch(), record.rowId};
}

} // namespace history
