#pragma once
// The history's chain: every record, every audit row and every wine of a
// blend trial carries a link, so that a row changed, removed, added or moved
// by anything but the program is found later (Store::verifyChain).
//
// One chain runs through the three tables in the order their rows were
// written: each row holds its place in it (chain_position, 1, 2, 3, …, no
// gaps) and its link (chain_link, 64 lower-case hexadecimal digits):
//
//   link = SHA-256(previous link ‖ content)
//
// with the 32 bytes of the previous row's link, 32 zero bytes before the
// first row. The one-row table chain_head holds the last position and link,
// so that rows removed from the end are found too.
//
// The content is a byte form that C++ and PostgreSQL's SQL both produce
// byte for byte, so that the server computes the links itself and the
// program checks them:
//
//   content = table tag ‖ field ‖ field ‖ …   (in chainedColumns' order)
//   table tag   one byte: 'r' records, 'a' audit, 'b' blend_parts, so that
//               no row passes for a row of another table
//   field       a kind byte, a length (4 bytes, big-endian), the bytes:
//                 0x00  NULL     length 0
//                 0x01  text     its UTF-8 bytes as stored (on PostgreSQL
//                                with the dialect's escapes)
//                 0x02  integer  8 bytes, big-endian two's complement
//                                (PostgreSQL's int8send)
//                 0x03  double   8 bytes, IEEE 754 big-endian
//                                (PostgreSQL's float8send)
//
// The kind is the stored value's own: a row's text can never be read as a
// number of the same bytes, and the length keeps "ab"+"c" apart from
// "a"+"bc". The row's number (id) is not content: it only orders a history
// written before the chain (see chainExistingRows).
//
// Worked example: an audit table's row of a single NULL column would be
// 61 00 00000000; its link over the zero link is SHA-256 of 32 zero bytes
// followed by those 6 bytes.
//
// Who computes the links: on SQLite the program, inside the writing
// transaction that holds the file's write lock (ChainWriter); on PostgreSQL
// a BEFORE INSERT trigger of the database, under a lock on chain_head, so
// that writers on several workstations still make one chain
// (chainTriggerStatements), with the sha256() that PostgreSQL has built in
// since version 11 (no extension to install).

#include "history/dialect.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <vector>

namespace history {

enum class ChainTable { Records, Audit, BlendParts };

// The chained tables in the order a history written before the chain is
// chained (records with their wines, then the audit rows).
QString chainTableName(ChainTable table);
// The columns whose values are a row's content, in their order.
QStringList chainedColumns(ChainTable table);

// A row's content (see above); values in chainedColumns' order. A value's
// kind is its type: a null QVariant, a QString, an integer, a double.
QByteArray chainContent(ChainTable table, const QVariantList &values);
// The same, piece by piece, for a reader that builds it from a row: the
// table's tag, then each value appended in order.
char chainTableTag(ChainTable table);
void appendChainValue(QByteArray &content, const QVariant &value);
// SHA-256(previous ‖ content), 32 bytes.
QByteArray chainLink(const QByteArray &previous, const QByteArray &content);
// The link before the first row: 32 zero bytes.
QByteArray chainStart();

// The links a writing transaction adds on SQLite. On PostgreSQL it adds
// nothing: the database's trigger fills the same columns.
class ChainWriter
{
public:
    // Reads chain_head inside the caller's writing transaction.
    ChainWriter(QSqlDatabase &db, const Dialect &dialect, const QString &failed);
    // The values of chain_position and chain_link for the row whose other
    // values are given (NULL, NULL where the database computes them). The
    // row's place is taken only by written(): a row that was there already
    // takes none.
    QVariantList linkValues(ChainTable table, const QVariantList &values);
    void written();
    // Saves chain_head; before the caller commits.
    void finish();

private:
    QSqlDatabase m_db;
    bool m_computes;
    QString m_failed;
    qint64 m_position = 0;
    QByteArray m_link, m_pendingLink;
    bool m_changed = false;
};

// Migration: chains the rows of a history written before the chain, in
// their stored order: each record by its id with its wines by their
// position, then the audit rows by their id. Fills chain_head.
void chainExistingRows(QSqlDatabase &db);
// PostgreSQL: the functions and triggers that compute the links and set
// recorded_by to the login (session_user); run after chainExistingRows.
QStringList chainTriggerStatements();

// What the history's chain holds, and what breaks it.
struct ChainProblem
{
    ChainTable table = ChainTable::Records;
    QString uuid; // the record's, the audit row's, or the trial's of a wine
    qint64 position = 0; // 0: it has none
    QString what; // Spanish: what differs
};

struct ChainReport
{
    qint64 records = 0;
    qint64 auditRows = 0;
    qint64 blendParts = 0;
    QString lastLink; // 64 hex digits, from chain_head
    std::vector<ChainProblem> problems;
    bool cancelled = false;
    bool intact() const { return problems.empty() && !cancelled; }
};

// "Registro 6f1c… (posición 12): …" as --verify prints it.
QString problemText(const ChainProblem &problem);

// The report as zintra-calc --verify prints it and the history window
// shows it, one line each: the counts, the last link and "Historial
// íntegro"; or each problem, then "Historial alterado: N problemas".
QStringList reportLines(const ChainReport &report);

// Recomputes the chain of db (reading only). progress(done, total) is
// called now and then; returning false stops it (the report is then
// cancelled). Raises platform::Error when the history cannot be read.
ChainReport verifyChain(QSqlDatabase &db, const std::function<bool(qint64, qint64)> &progress = {});

// The history's record count and last link as they stand: the end of every
// export, so that a printed page is checked against the database later.
struct ChainSeal
{
    qint64 records = 0;
    QString lastLink;
};
ChainSeal readChainSeal(QSqlDatabase &db);
// "Historial: 1234 registros. Último eslabón (SHA-256): 9f86…"
QString sealText(const ChainSeal &seal);

} // namespace history
