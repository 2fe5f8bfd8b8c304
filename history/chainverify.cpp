// Verifying the chain (history/chain.h): every row read again, in chain
// order, its content's bytes rebuilt and its link recomputed.

#include "history/chain.h"

#include "history/sql.h"

#include <QSqlQuery>

#include <array>
#include <map>

namespace history {

// Named, not anonymous: the library is built as one unity source.
namespace chainverify {

constexpr std::array<ChainTable, 3> kTables {ChainTable::Records, ChainTable::BlendParts, ChainTable::Audit};

// Every chained row of the three tables in one query, in chain order (rows
// without a place first): one result read as it comes, which PostgreSQL's
// driver allows only one at a time. Each table's columns have their own
// places, NULL in the other tables' rows, so that no two types meet: a
// NULL of the column's own type (an empty subquery of it), as PostgreSQL
// would take a bare NULL for a text.
QString chainedSelect()
{
    QStringList branches;
    for (const ChainTable table : kTables) {
        QStringList columns {QStringLiteral("CASE WHEN chain_position IS NULL THEN 0 ELSE 1 END AS linked"),
                             QStringLiteral("chain_position"), QStringLiteral("chain_link"),
                             QStringLiteral("'%1' AS chained_table").arg(QLatin1Char(chainTableTag(table)))};
        for (const ChainTable other : kTables)
            for (const QString &column : chainedColumns(other))
                columns << (other == table ? column
                                           : QStringLiteral("(SELECT %1 FROM %2 WHERE 1 = 0)")
                                                 .arg(column, chainTableName(other)))
                        + QStringLiteral(" AS %1_%2").arg(QLatin1Char(chainTableTag(other))).arg(column);
        branches << QStringLiteral("SELECT %1 FROM %2")
                        .arg(columns.join(QStringLiteral(", ")), chainTableName(table));
    }
    return branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY linked, chain_position");
}

// One row read for verification.
struct Row
{
    ChainTable table;
    qint64 position; // 0 when NULL
    QString link;
    QString uuid;
    QByteArray content;
};

class ChainReader
{
public:
    explicit ChainReader(QSqlDatabase &db) : m_query(db)
    {
        m_query.setForwardOnly(true);
        if (!m_query.exec(chainedSelect()))
            throwSqlError(QStringLiteral("No se pudo leer el historial"), m_query.lastError());
        int place = 4;
        for (const ChainTable table : kTables) {
            m_firstColumn[std::size_t(table)] = place;
            place += int(chainedColumns(table).size());
        }
    }
    // The next row; false at the end.
    bool next(Row &row)
    {
        if (!m_query.next()) {
            if (m_query.lastError().isValid())
                throwSqlError(QStringLiteral("No se pudo leer el historial"), m_query.lastError());
            return false;
        }
        const char tag = m_query.value(3).toString().at(0).toLatin1();
        row.table = tag == 'r' ? ChainTable::Records
            : tag == 'a'       ? ChainTable::Audit
                               : ChainTable::BlendParts;
        const int first = m_firstColumn[std::size_t(row.table)];
        const int columns = int(chainedColumns(row.table).size());
        // chainContent's bytes, written straight from the row into a buffer
        // that keeps its capacity from row to row.
        row.content.resize(0);
        row.content.append(chainTableTag(row.table));
        for (int i = 0; i < columns; ++i)
            appendChainValue(row.content, m_query.value(first + i));
        row.position = m_query.value(1).isNull() ? 0 : m_query.value(1).toLongLong();
        row.link = m_query.value(2).toString();
        // records and audit rows: their own UUID; a wine: its trial's.
        row.uuid = m_query.value(first).toString();
        return true;
    }

private:
    QSqlQuery m_query;
    std::array<int, 3> m_firstColumn {};
};

qint64 countRows(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        throwSqlError(QStringLiteral("No se pudo leer el historial"), query.lastError());
    return query.value(0).toLongLong();
}

} // namespace chainverify

QString problemText(const ChainProblem &problem)
{
    QString who;
    switch (problem.table) {
    case ChainTable::Records:
        who = QStringLiteral("Registro %1").arg(problem.uuid);
        break;
    case ChainTable::Audit:
        who = QStringLiteral("Cambio %1").arg(problem.uuid);
        break;
    case ChainTable::BlendParts:
        who = QStringLiteral("Vino del ensayo %1").arg(problem.uuid);
        break;
    }
    if (problem.uuid.isEmpty())
        who = QStringLiteral("Final de la cadena");
    if (problem.position > 0)
        who += QStringLiteral(" (posición %1)").arg(problem.position);
    return who + QStringLiteral(": ") + problem.what;
}

QStringList reportLines(const ChainReport &report)
{
    if (report.intact())
        return {QStringLiteral("Registros: %1").arg(report.records),
                QStringLiteral("Cambios: %1").arg(report.auditRows),
                QStringLiteral("Vinos de ensayos: %1").arg(report.blendParts),
                QStringLiteral("Último eslabón: %1").arg(report.lastLink),
                QStringLiteral("Historial íntegro")};
    QStringList lines;
    for (const ChainProblem &problem : report.problems)
        lines << problemText(problem);
    const qsizetype n = report.problems.size();
    lines << (n == 1 ? QStringLiteral("Historial alterado: 1 problema")
                     : QStringLiteral("Historial alterado: %1 problemas").arg(n));
    return lines;
}

ChainReport verifyChain(QSqlDatabase &db, const std::function<bool(qint64, qint64)> &progress)
{
    ChainReport report;
    report.records = chainverify::countRows(db, QStringLiteral("SELECT COUNT(*) FROM records"));
    report.auditRows = chainverify::countRows(db, QStringLiteral("SELECT COUNT(*) FROM audit"));
    report.blendParts = chainverify::countRows(db, QStringLiteral("SELECT COUNT(*) FROM blend_parts"));
    const qint64 total = report.records + report.auditRows + report.blendParts;

    QSqlQuery head(db);
    if (!head.exec(QStringLiteral("SELECT position, link FROM chain_head")))
        throwSqlError(QStringLiteral("No se pudo leer el historial"), head.lastError());
    const bool hasHead = head.next();
    const qint64 headPosition = hasHead ? head.value(0).toLongLong() : 0;
    report.lastLink = hasHead ? head.value(1).toString() : QString();

    // Every row's stored link by position, to tell a row out of its place
    // from a row whose content changed; the content only of rows that fail.
    std::map<qint64, QByteArray> storedLinks;
    struct Failed
    {
        chainverify::Row row;
        qint64 previousPosition;
    };
    std::vector<Failed> failed;

    const auto add = [&report](const chainverify::Row &row, const QString &what) {
        report.problems.push_back({row.table, row.uuid, row.position, what});
    };
    qint64 previousPosition = 0, done = 0;
    QByteArray previousLink = chainStart();
    chainverify::ChainReader reader(db);
    chainverify::Row row;
    while (reader.next(row)) {
        if (progress && (++done % 2048) == 0 && !progress(done, total)) {
            report.cancelled = true;
            return report;
        }
        if (row.position <= 0) {
            add(row, QStringLiteral("no tiene eslabón: se añadió fuera del programa"));
            continue;
        }
        const QByteArray stored = QByteArray::fromHex(row.link.toLatin1());
        if (row.position == previousPosition) {
            add(row,
                QStringLiteral("ocupa la misma posición que la fila anterior: una de las dos se añadió "
                               "o se movió fuera del programa"));
            continue;
        }
        bool explained = false;
        if (row.position > previousPosition + 1) {
            add(row,
                row.position == previousPosition + 2
                    ? QStringLiteral("falta la fila anterior (posición %1): se borró")
                          .arg(previousPosition + 1)
                    : QStringLiteral("faltan las filas anteriores (posiciones %1 a %2): se borraron")
                          .arg(previousPosition + 1)
                          .arg(row.position - 1));
            explained = true;
        }
        storedLinks[row.position] = stored;
        if (chainLink(previousLink, row.content) != stored && !explained)
            failed.push_back({row, previousPosition});
        previousPosition = row.position;
        previousLink = stored; // each row is judged against its own stored predecessor
    }
    // A row whose link follows another stored link than its predecessor's
    // was moved; one whose link follows none near it was changed.
    for (const Failed &f : failed) {
        QString what = QStringLiteral("su contenido no es el que se registró (se cambió fuera del programa)");
        for (qint64 p = f.row.position - 4; p <= f.row.position + 4; ++p) {
            if (p == f.previousPosition || p == f.row.position)
                continue;
            const QByteArray candidate = p == 0 ? chainStart()
                : storedLinks.count(p)          ? storedLinks[p]
                                                : QByteArray();
            if (!candidate.isEmpty() && chainLink(candidate, f.row.content) == storedLinks[f.row.position]) {
                what = p == 0
                    ? QStringLiteral("está fuera de su orden: se escribió el primero")
                    : QStringLiteral("está fuera de su orden: se escribió detrás de la posición %1").arg(p);
                break;
            }
        }
        report.problems.push_back({f.row.table, f.row.uuid, f.row.position, what});
    }
    // The last row written moved from the end: said above, row by row.
    const auto linkIsStored = [&storedLinks](const QString &link) {
        const QByteArray bytes = QByteArray::fromHex(link.toLatin1());
        for (const auto &[position, stored] : storedLinks)
            if (stored == bytes)
                return true;
        return false;
    };
    if (!hasHead)
        report.problems.push_back(
            {ChainTable::Records, QString(), 0, QStringLiteral("falta la cabeza de la cadena")});
    else if (headPosition > previousPosition)
        report.problems.push_back(
            {ChainTable::Records, QString(), headPosition,
             headPosition == previousPosition + 1
                 ? QStringLiteral("falta la última fila (posición %1): se borró").arg(headPosition)
                 : QStringLiteral("faltan las últimas filas (posiciones %1 a %2): se borraron")
                       .arg(previousPosition + 1)
                       .arg(headPosition)});
    else if (headPosition < previousPosition
             || (QByteArray::fromHex(report.lastLink.toLatin1()) != previousLink
                 && !linkIsStored(report.lastLink)))
        report.problems.push_back({ChainTable::Records, QString(), previousPosition,
                                   QStringLiteral("la cabeza de la cadena no es la última fila escrita")});
    if (progress)
        progress(total, total);
    return report;
}

ChainSeal readChainSeal(QSqlDatabase &db)
{
    ChainSeal seal;
    // One snapshot on PostgreSQL would need a transaction; the head is read
    // first, so a record written between the two reads is counted but its
    // link is not the one shown, which verifying then tells.
    QSqlQuery head(db);
    if (!head.exec(QStringLiteral("SELECT link FROM chain_head")) || !head.next())
        throwSqlError(QStringLiteral("No se pudo leer el historial"), head.lastError());
    seal.lastLink = head.value(0).toString();
    seal.records = chainverify::countRows(db, QStringLiteral("SELECT COUNT(*) FROM records"));
    return seal;
}

} // namespace history
