#pragma once
// The history's database, through Qt SQL: one connection, used on the thread
// that opened it (Qt SQL's rule). SQLite or PostgreSQL, one schema
// (history/schema.h), every value bound, never spliced into the SQL text, so
// a label with quotes, semicolons, "%" or NUL characters is kept as it is.
// What differs between the two databases is asked of the location's Dialect
// (history/dialect.h).
//
// Opening creates or upgrades the schema in one transaction; a database
// written by a newer program is refused and left alone. SQLite runs in WAL
// mode with a busy timeout, so that two running copies of the program record
// at once, and syncs every commit (a killed program loses nothing
// committed).
//
// The class's work is kept in files by responsibility:
//   store.cpp         opening and closing a connection
//   recordinsert.cpp  where a record is inserted
//   audit.cpp         where an audit row (a correction, a void, a link) is
//                     written and its trail read
//   recordsearch.cpp  the searches, listings, series and value lists
//   outbox.cpp        the queue of records and changes for the shared
//                     server, and how it is sent
// and a record's columns are named once in history/recordcolumns.h.
//
// Records are inserted, never updated or deleted; inserting a record whose
// UUID is there already does nothing, so a record sent twice is stored once.
// A correction or a void is an audit row, applied to the record's current
// state in the same transaction. So is the link from a blend trial to the
// record of the blend as measured: the trial stays as it was predicted.
// A trial's wines (Record::blendParts) are written and read with it.
//
// Every failure raises platform::Error with a Spanish text that says what
// failed and the database's reason.

#include "history/audit.h"
#include "history/chain.h"
#include "history/colourrun.h"
#include "history/dialect.h"
#include "history/location.h"
#include "history/record.h"
#include "history/recordcolumns.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace history {

// A search. Empty texts and invalid dates leave their condition out.
struct Filter
{
    QString labelText; // part of the current label, in any letter case (on SQLite, of ASCII letters)
    QDateTime from, to; // inclusive
    QString method;
    QString wineType; // one type: "Tinto" finds "Tinto" and "Tinto, Rosado"
    bool includeVoided = false;
};

// Where a page of search results ended, for the next page.
struct Cursor
{
    qint64 measuredMs = 0;
    qint64 id = 0;
};

class Store
{
public:
    // Opens the history. connectionName must be unique in the process.
    //
    // For writing (the recorder, zintra-calc --record): creates a missing
    // SQLite file and its folder and brings the schema up to date. An
    // existing file is first checked through a reader: one that is damaged
    // (SQLite's quick_check), another program's database or a newer
    // program's history is refused and not a byte of it changed.
    //
    // For reading (listings, series, control charts, the window's
    // searches): never creates, migrates or switches the journal of a file;
    // refuses a missing file, an empty one, another program's, a damaged one
    // and one of another schema version, naming it. It waits for another
    // program's lock at most a moment (a quarter of a second) and then
    // raises. A write asked of a reader (a correction in the history window)
    // opens a writer beside it for that. A server's connection lost (the
    // server restarted) is opened again at the next read.
    Store(const Location &location, const QString &connectionName, Access access = Access::ReadWrite);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    const Location &location() const { return m_location; }
    const Dialect &dialect() const { return m_dialect; }
    int schemaVersion() const;

    // Records, in one transaction; those already there are left as they are.
    // queueForServer marks them unsent (the local store of a workstation that
    // shares a server). Returns how many were new.
    int insert(const std::vector<Record> &records, bool queueForServer = false);
    // A correction (Label, Analyst, WineNote) or a void (Voided, newValue
    // "1"); reason is mandatory. Raises when the record is unknown or the
    // reason empty. Returns the audit row written.
    AuditEntry change(const QString &recordUuid, Field field, const QString &newValue, const QString &reason,
                      const QString &who, bool queueForServer = false);
    // Links a blend trial to the record of the blend as measured (an audit
    // row on the trial, Field::MeasuredBlend, signed by who). Linking it
    // again to the same record does nothing; to another one, replaces the
    // link (the trail keeps both). Raises "El ensayo no está en el
    // historial" (a trial still waiting to be sent to the server, too),
    // "«LABEL» no es un ensayo de mezcla", "La medición no está en el
    // historial", "«LABEL» es un ensayo, no una medición".
    void linkMeasuredBlend(const QString &trialUuid, const QString &measuredUuid, const QString &who);
    // Audit rows made elsewhere (the shared server's copy of a local change).
    void insertAudit(const std::vector<AuditEntry> &entries);

    // Newest first, at most limit, after cursor when given.
    std::vector<CurrentRecord> find(const Filter &filter, int limit, const std::optional<Cursor> &after = {});
    int count(const Filter &filter);
    // Oldest first, all of them, for the command line and the export. A
    // Listing reads only what zintra-calc --history prints
    // (history/recordcolumns.h); other texts stay empty.
    using Detail = Reach;
    void forEachOldestFirst(const Filter &filter, const std::function<void(const CurrentRecord &)> &visit,
                            Detail detail = Detail::Full);
    std::optional<CurrentRecord> get(const QString &uuid);
    std::vector<AuditEntry> trail(const QString &recordUuid);
    // The blend trials linked to this measured blend (usually one), oldest
    // first.
    std::vector<CurrentRecord> trialsMeasuredAs(const QString &measuredUuid);
    // The distinct current labels containing text (any case), sorted.
    QStringList labels(const QString &text, int limit = 200);
    // The distinct methods or wine types recorded, for the search's lists;
    // a group of types ("Tinto, Rosado") gives its types, one vocabulary.
    enum class ValueList { Method, WineType };
    QStringList distinctValues(ValueList list);
    // One wine's runs, in the order they were measured, voided ones included
    // (marked), for series and control charts; a blend trial's predicted
    // colour is no run, whatever its name.
    std::vector<ColourRun> colourRuns(const QString &label);

    // The queue of a workstation's local store: what the shared server has
    // not received yet, in the order it was made.
    struct Pending
    {
        qint64 seq = 0;
        std::optional<Record> record;
        std::optional<AuditEntry> audit;
    };
    std::vector<Pending> pending(int limit);
    int pendingCount();
    void markSent(qint64 upToSeq);

    // The chain of every row (history/chain.h), recomputed; progress as
    // verifyChain takes it.
    ChainReport verifyChain(const std::function<bool(qint64, qint64)> &progress = {});
    // The record count and last link now, for the end of an export.
    ChainSeal chainSeal();
    // A shared server set up by zintra-calc --setup-server
    // (history/serversetup.h), as found when it was opened.
    bool serverProtected() const { return m_serverProtected; }

    // The cursor after a record of a find().
    static Cursor cursorAfter(const CurrentRecord &record);

private:
    void openForReading(const QString &name);
    void openForWriting(const QString &name);
    QSqlDatabase database() const;
    QSqlDatabase writableDatabase();
    // Opens a server's lost connection again; false for a file, or when the
    // server does not answer.
    bool reconnect();
    // Prepares and runs a read with its bound values, once more after a
    // reconnect when the server's connection was lost. Raises with failed.
    QSqlQuery runRead(const QString &sql, const QVariantList &values, const QString &failed);
    // Runs a SELECT of records (selectedColumns(reach) over "records r LEFT
    // JOIN record_state s") with its bound values, and visits each row.
    void visitRecords(const QString &sql, const QVariantList &values, Reach reach,
                      const std::function<void(CurrentRecord &&)> &visit, const QString &failed);

    Location m_location;
    Dialect m_dialect;
    QString m_connection;
    bool m_serverProtected = false;
    Access m_access;
    bool m_empty = false; // a shared database nobody has recorded into yet (read only)
};

} // namespace history
