#include "history/chain.h"

#include "history/sql.h"
#include "platform/error.h"
#include "platform/sha256.h"

#include <QSqlQuery>
#include <QtEndian>

#include <array>
#include <cstring>
#include <map>

namespace history {

// Named, not anonymous: the library is built as one unity source.
namespace chain {

// The chained columns, frozen: a column added to a table later is added
// here on purpose (and with it a new way to read old rows), never by
// accident, or every older link would break.
const QStringList &recordColumns()
{
    // The order is part of the hash: swapping two columns would change the bytes of existing
    // records. uuid has to stay first, where chainExistingRows and the verifier look for it, and
    // recorded_by last, where linkValues adds it.
    static const QStringList columns {
        QStringLiteral("uuid"),
        QStringLiteral("measured_ms"),
        QStringLiteral("utc_offset"),
        QStringLiteral("analyst"),
        QStringLiteral("workstation"),
        QStringLiteral("instrument"),
        QStringLiteral("program_version"),
        QStringLiteral("method"),
        QStringLiteral("wine_type"),
        QStringLiteral("path_text"),
        QStringLiteral("path_mm"),
        QStringLiteral("reference_path_mm"),
        QStringLiteral("obs1_text"),
        QStringLiteral("obs2_text"),
        QStringLiteral("obs3_text"),
        QStringLiteral("obs4_text"),
        QStringLiteral("obs1"),
        QStringLiteral("obs2"),
        QStringLiteral("obs3"),
        QStringLiteral("obs4"),
        QStringLiteral("label_typed"),
        QStringLiteral("label"),
        QStringLiteral("spectrum_file"),
        QStringLiteral("spectrum_sha256"),
        QStringLiteral("spectrum"),
        QStringLiteral("x"),
        QStringLiteral("y"),
        QStringLiteral("z"),
        QStringLiteral("l"),
        QStringLiteral("c"),
        QStringLiteral("h"),
        QStringLiteral("a"),
        QStringLiteral("b"),
        QStringLiteral("cells"),
        QStringLiteral("spectrum_reader"),
        QStringLiteral("recorded_by"),
    };
    return columns;
}

const QStringList &auditColumns()
{
    // chain_position and chain_link are absent from all three lists: a link cannot cover itself,
    // and the order of rows is covered by hashing the previous link.
    static const QStringList columns {
        QStringLiteral("uuid"),       QStringLiteral("record_uuid"), QStringLiteral("changed_ms"),
        QStringLiteral("utc_offset"), QStringLiteral("who"),         QStringLiteral("workstation"),
        QStringLiteral("field"),      QStringLiteral("old_value"),   QStringLiteral("new_value"),
        QStringLiteral("reason"),     QStringLiteral("recorded_by"),
    };
    return columns;
}

const QStringList &blendPartColumns()
{
    // record_uuid and position lead because chainExistingRows takes them from these places to find
    // the row again.
    static const QStringList columns {
        QStringLiteral("record_uuid"), QStringLiteral("position"), QStringLiteral("wine_uuid"),
        QStringLiteral("wine_name"),   QStringLiteral("fraction"), QStringLiteral("recorded_by"),
    };
    return columns;
}

char tableTag(ChainTable table)
{
    switch (table) {
    case ChainTable::Records:
        return 'r';
    case ChainTable::Audit:
        return 'a';
    case ChainTable::BlendParts:
        break;
    }
    return 'b';
}

constexpr std::array<ChainTable, 3> kTables {ChainTable::Records, ChainTable::BlendParts, ChainTable::Audit};

void appendField(QByteArray &out, char kind, const char *bytes, quint32 size)
{
    // Five bytes of header, then the data: the text "ab" becomes 01 00000002 61 62. The length has
    // the same byte order on any machine, as with PostgreSQL's int4send.
    out.append(kind);
    char length[4];
    qToBigEndian(size, length);
    out.append(length, 4);
    out.append(bytes, qsizetype(size));
}

void appendValue(QByteArray &out, const QVariant &value)
{
    // Tested before the type, since a null made with a type still reports that type: a null text
    // would otherwise go in as 01 00000000, the form of an empty text.
    if (value.isNull()) {
        appendField(out, 0x00, nullptr, 0);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        appendField(out, 0x01, utf8.constData(), quint32(utf8.size()));
        return;
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        quint64 bits;
        // The bits are copied and not converted, so 1.0 gives 3FF0000000000000, and even 0.0 and
        // -0.0 differ.
        std::memcpy(&bits, &number, sizeof bits);
        char bytes[8];
        qToBigEndian(bits, bytes);
        appendField(out, 0x03, bytes, 8);
        return;
    }
    default: { // every integer type the drivers give
        char bytes[8];
        // Widened to 64 bits, so 5 hashes alike whether the driver gives an int or a long long: 02
        // 00000008 0000000000000005.
        qToBigEndian(qint64(value.toLongLong()), bytes);
        appendField(out, 0x02, bytes, 8);
        return;
    }
    }
}

QString hex(const QByteArray &bytes)
{
    // toHex writes lower-case digits, as PostgreSQL's encode does, so links from both sides have
    // one spelling.
    return QString::fromLatin1(bytes.toHex());
}

void execOrThrow(QSqlQuery &query, const QString &failed)
{
    if (!query.exec())
        throwSqlError(failed, query.lastError());
}

void saveHead(QSqlDatabase &db, qint64 position, const QByteArray &link, const QString &failed)
{
    QSqlQuery update(db);
    // No WHERE, as the table has one row; that row must exist already, and chainExistingRows
    // inserts it.
    update.prepare(QStringLiteral("UPDATE chain_head SET position = ?, link = ?"));
    update.addBindValue(position);
    update.addBindValue(hex(link));
    execOrThrow(update, failed);
}

// The PL/pgSQL body of the trigger that links a row of the table. It takes
// the head under a row lock held to the end of the transaction, so the
// next writer waits for this one's commit and links after it.
QString triggerFunction(ChainTable table)
{
    QStringList fields;
    for (const QString &column : chainedColumns(table))
        fields << QStringLiteral("zintra_chain_field(NEW.%1)").arg(column);
    const QString name = chainTableName(table);
    // A row whose UUID is there already is skipped, as the program's
    // ON CONFLICT DO NOTHING would: it must not take a place in the chain.
    QString duplicate;
    // PostgreSQL runs BEFORE INSERT triggers ahead of the conflict check, so without this test the
    // head would move on for a row that is then dropped, leaving a gap. The test runs after the
    // row lock, so at the default isolation level it also sees what the previous writer committed.
    if (table == ChainTable::Records)
        duplicate = QStringLiteral(
            "IF EXISTS (SELECT 1 FROM records WHERE uuid = NEW.uuid) THEN RETURN NULL; END IF;");
    else if (table == ChainTable::Audit)
        duplicate = QStringLiteral(
            "IF EXISTS (SELECT 1 FROM audit WHERE uuid = NEW.uuid) THEN RETURN NULL; END IF;");
    // The tag goes in as hex, 72 for 'r'. recorded_by is set before the link because it is part of
    // the content. SECURITY DEFINER runs the body with its owner's rights, so the login needs none
    // of its own on chain_head; current_user would then be the owner, hence session_user. One arg
    // call fills all four markers, so a percent sign inside a piece is not taken for another
    // marker.
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION zintra_chain_%1() RETURNS trigger LANGUAGE plpgsql"
               " SECURITY DEFINER SET search_path = public, pg_temp AS $body$"
               " DECLARE head_position BIGINT; head_link TEXT;"
               " BEGIN"
               "  SELECT position, link INTO head_position, head_link FROM chain_head FOR UPDATE;"
               "  %2"
               "  IF NEW.recorded_by IS NOT NULL AND NEW.recorded_by <> session_user::text THEN"
               "   RAISE EXCEPTION 'Solo se registra en nombre propio (%)', session_user"
               "    USING ERRCODE = 'insufficient_privilege';"
               "  END IF;"
               "  NEW.recorded_by := session_user::text;"
               "  NEW.chain_position := head_position + 1;"
               "  NEW.chain_link := encode(sha256(decode(head_link, 'hex') || '\\x%3'::bytea || %4), 'hex');"
               "  UPDATE chain_head SET position = NEW.chain_position, link = NEW.chain_link;"
               "  RETURN NEW;"
               " END $body$")
        .arg(name, duplicate, QString::number(int(tableTag(table)), 16), fields.join(QStringLiteral(" || ")));
}

} // namespace chain

QString chainTableName(ChainTable table)
{
    switch (table) {
    case ChainTable::Records:
        return QStringLiteral("records");
    case ChainTable::Audit:
        return QStringLiteral("audit");
    case ChainTable::BlendParts:
        break;
    }
    return QStringLiteral("blend_parts");
}

QStringList chainedColumns(ChainTable table)
{
    switch (table) {
    case ChainTable::Records:
        return chain::recordColumns();
    case ChainTable::Audit:
        return chain::auditColumns();
    case ChainTable::BlendParts:
        break;
    }
    return chain::blendPartColumns();
}

char chainTableTag(ChainTable table)
{
    return chain::tableTag(table);
}

void appendChainValue(QByteArray &content, const QVariant &value)
{
    chain::appendValue(content, value);
}

QByteArray chainContent(ChainTable table, const QVariantList &values)
{
    // The number of values is not checked: the caller gives one per chained column, recorded_by
    // included, with a null QVariant where the column is NULL.
    QByteArray content;
    content.reserve(512);
    content.append(chain::tableTag(table));
    for (const QVariant &value : values)
        chain::appendValue(content, value);
    return content;
}

QByteArray chainLink(const QByteArray &previous, const QByteArray &content)
{
    platform::Sha256 hash;
    hash.add(std::string_view(previous.constData(), std::size_t(previous.size())));
    hash.add(std::string_view(content.constData(), std::size_t(content.size())));
    const platform::Sha256Digest digest = hash.result();
    return QByteArray(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size()));
}

QByteArray chainStart()
{
    return QByteArray(32, '\0');
}

ChainWriter::ChainWriter(QSqlDatabase &db, const Dialect &dialect, const QString &failed)
    : m_db(db), m_computes(!dialect.linksRowsItself()), m_failed(failed)
{
    // In this case linkValues returns nulls, and written() and finish() do nothing, so callers run
    // the same steps on either database.
    if (!m_computes)
        return;
    QSqlQuery head(m_db);
    if (!head.exec(QStringLiteral("SELECT position, link FROM chain_head")) || !head.next())
        throwSqlError(failed, head.lastError());
    m_position = head.value(0).toLongLong();
    m_link = QByteArray::fromHex(head.value(1).toString().toLatin1());
}

QVariantList ChainWriter::linkValues(ChainTable table, const QVariantList &values)
{
    if (!m_computes)
        return {QVariant(QMetaType(QMetaType::LongLong)), QVariant(QMetaType(QMetaType::QString))};
    QVariantList row = values;
    // The INSERT leaves this column out, but the link must cover it as it will be read back: an
    // audit row's ten values become eleven.
    row << QVariant(QMetaType(QMetaType::QString)); // recorded_by: SQLite knows no logins
    // Kept aside until written() confirms the insert. With m_position at 12 the row is offered 13,
    // and a second call without written() offers 13 again, linked to the same row 12.
    m_pendingLink = chainLink(m_link, chainContent(table, row));
    return {m_position + 1, chain::hex(m_pendingLink)};
}

void ChainWriter::written()
{
    if (!m_computes)
        return;
    // Must run before the next linkValues, which overwrites the pending link.
    ++m_position;
    m_link = m_pendingLink;
    m_changed = true;
}

void ChainWriter::finish()
{
    // One save covers the rows of the whole transaction; with none written the head stays as it
    // was.
    if (m_computes && m_changed)
        chain::saveHead(m_db, m_position, m_link, m_failed);
}

void chainExistingRows(QSqlDatabase &db)
{
    const QString failed = QStringLiteral("No se pudo encadenar el historial");
    qint64 position = 0;
    QByteArray link = chainStart();
    // Read whole before writing: the updates must not disturb the reading.
    const auto readAll = [&](const QString &sql, int columns) {
        QSqlQuery query(db);
        if (!query.exec(sql))
            throwSqlError(failed, query.lastError());
        std::vector<QVariantList> rows;
        while (query.next()) {
            QVariantList values;
            for (int i = 0; i < columns; ++i)
                values << query.value(i);
            rows.push_back(values);
        }
        return rows;
    };
    // Each row is selected after its key: the id, or for a wine nothing (its
    // trial's UUID and its position are its first columns).
    const auto select = [](ChainTable table, const QString &key, const QString &order) {
        // Place 0 holds the key and the chained columns start at 1. For wines the constant 0 fills
        // that place, so row.mid(1) is the content for each table.
        return QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
            .arg(key, chainedColumns(table).join(QStringLiteral(", ")), chainTableName(table), order);
    };
    const auto width = [](ChainTable table) { return 1 + int(chainedColumns(table).size()); };
    std::map<QString, std::vector<QVariantList>> partsOf;
    for (QVariantList &part :
         readAll(select(ChainTable::BlendParts, QStringLiteral("0"), QStringLiteral("record_uuid, position")),
                 width(ChainTable::BlendParts)))
        partsOf[part[1].toString()].push_back(std::move(part));

    const auto update = [&db](ChainTable table) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE %1 SET chain_position = ?, chain_link = ? WHERE %2")
                          .arg(chainTableName(table),
                               table == ChainTable::BlendParts
                                   ? QStringLiteral("record_uuid = ? AND position = ?")
                                   : QStringLiteral("id = ?")));
        return query;
    };
    QSqlQuery updateRecord = update(ChainTable::Records), updatePart = update(ChainTable::BlendParts),
              updateAudit = update(ChainTable::Audit);
    const auto linkRow = [&](ChainTable table, QSqlQuery &query, const QVariantList &row) {
        // link and position are captured by reference and shared by the three tables, so the order
        // of calls is the chain's order. mid(1) keeps the key out of the hash.
        link = chainLink(link, chainContent(table, row.mid(1)));
        ++position;
        query.addBindValue(position);
        query.addBindValue(chain::hex(link));
        if (table == ChainTable::BlendParts) {
            query.addBindValue(row[1]);
            query.addBindValue(row[2]);
        } else
            query.addBindValue(row[0]);
        chain::execOrThrow(query, failed);
    };
    // Two records, the first a trial with two wines, and one audit row give: first record 1, its
    // wines 2 and 3, second record 4, audit row 5.
    for (const QVariantList &record :
         readAll(select(ChainTable::Records, QStringLiteral("id"), QStringLiteral("id")),
                 width(ChainTable::Records))) {
        linkRow(ChainTable::Records, updateRecord, record);
        const auto parts = partsOf.find(record[1].toString());
        if (parts != partsOf.end())
            for (const QVariantList &part : parts->second)
                linkRow(ChainTable::BlendParts, updatePart, part);
    }
    for (const QVariantList &audit : readAll(
             select(ChainTable::Audit, QStringLiteral("id"), QStringLiteral("id")), width(ChainTable::Audit)))
        linkRow(ChainTable::Audit, updateAudit, audit);
    // An INSERT, as chain_head must have no row yet. An empty history stores position 0 and
    // chainStart(), so the first row written later takes place 1.
    QSqlQuery head(db);
    head.prepare(QStringLiteral("INSERT INTO chain_head (position, link) VALUES (?, ?)"));
    head.addBindValue(position);
    head.addBindValue(chain::hex(link));
    chain::execOrThrow(head, failed);
}

QStringList chainTriggerStatements()
{
    QStringList statements;
    // One field of the content (history/chain.h), by the column's type.
    const QString field = QStringLiteral(
        "CREATE OR REPLACE FUNCTION zintra_chain_field(v %1) RETURNS bytea LANGUAGE sql IMMUTABLE"
        " AS $body$ SELECT CASE WHEN v IS NULL THEN '\\x0000000000'::bytea ELSE %2 END $body$");
    // Each overload has to give appendValue's bytes. The numeric literals hold kind and length
    // together, 02 and 00000008. Text is measured in UTF-8 bytes, not characters: "ñ" becomes 01
    // 00000002 C3 B1.
    statements << field.arg(QStringLiteral("text"),
                            QStringLiteral("'\\x01'::bytea || int4send(octet_length(convert_to(v, 'UTF8')))"
                                           " || convert_to(v, 'UTF8')"))
               << field.arg(QStringLiteral("bigint"), QStringLiteral("'\\x0200000008'::bytea || int8send(v)"))
               << field.arg(QStringLiteral("integer"),
                            QStringLiteral("'\\x0200000008'::bytea || int8send(v::bigint)"))
               << field.arg(QStringLiteral("double precision"),
                            QStringLiteral("'\\x0300000008'::bytea || float8send(v)"));
    for (const ChainTable table : chain::kTables) {
        const QString name = chainTableName(table);
        // The function comes before the trigger, since CREATE TRIGGER needs it to exist. Replacing
        // the one and dropping the other first lets the statements run again on a database that
        // has them.
        statements << chain::triggerFunction(table)
                   << QStringLiteral("DROP TRIGGER IF EXISTS %1_chain ON %1").arg(name)
                   << QStringLiteral("CREATE TRIGGER %1_chain BEFORE INSERT ON %1 FOR EACH ROW"
                                     " EXECUTE FUNCTION zintra_chain_%1()")
                          .arg(name);
    }
    return statements;
}

QString sealText(const ChainSeal &seal)
{
    // The link is given in full, so that it can be compared with chain_head digit by digit.
    return QStringLiteral("Historial: %1 registros. Último eslabón (SHA-256): %2")
        .arg(seal.records)
        .arg(seal.lastLink);
}

} // namespace history
