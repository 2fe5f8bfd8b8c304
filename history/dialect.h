#pragma once
// How the history talks to each kind of database. Everything in the store,
// the migrations and the queue that differs between SQLite and PostgreSQL is
// asked of one Dialect, made from the history's location; nothing else tests
// which database it is.
//
//   texts     PostgreSQL's text cannot hold a NUL character, which a label
//             may: there a NUL is kept as "\0" and a backslash as "\\", and
//             read back the same way. SQLite keeps both as they are. A null
//             QString is stored as "" (the text columns are NOT NULL).
//   search    "contains, in any letter case" as a LIKE pattern both match in
//             their own fast code: ILIKE on PostgreSQL; SQLite's LIKE ignores
//             the case of ASCII letters only ("Ñ" finds "Ñ", not "ñ").
//   keys      a table's row number: BIGSERIAL or INTEGER PRIMARY KEY
//             AUTOINCREMENT, and the type of a column that refers to one.
//   session   what a connection sets when it opens (SQLite's pragmas,
//             PostgreSQL's quiet notices), for writing or for reading only.
//   chain     who links a new row into the history's chain
//             (history/chain.h): PostgreSQL's own trigger, or on SQLite the
//             program; and how a trigger that runs after an insert is
//             written (SQLite's CREATE TRIGGER … BEGIN … END, or a
//             PostgreSQL function that runs with its owner's rights).
//   writing   a writing transaction; on SQLite it takes the write lock at
//             once (BEGIN IMMEDIATE), waiting up to the busy timeout for
//             another program's: one that read first and then wrote would
//             fail instead of waiting.

#include "history/location.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace history {

// Whether a connection may change the history. A reader never creates,
// migrates or switches the journal of a file, and waits for a lock only a
// moment.
enum class Access { ReadWrite, ReadOnly };

// How long a writer waits for another program's lock on a SQLite file
// before it says the history is locked.
inline constexpr int kSqliteWriterWaitMs = 10000;

class Dialect
{
public:
    explicit Dialect(Location::Kind kind) : m_kind(kind) { }
    // The dialect of an open connection (the migrations, given only that).
    static Dialect of(const QSqlDatabase &db);

    // The Qt SQL driver's name.
    QString driver() const;

    // A text as stored and as read back.
    QString storedText(const QString &text) const;
    QString readText(const QVariant &stored) const;

    // A condition "column contains the bound pattern, in any letter case",
    // and the pattern for what was typed ("!" escapes LIKE's own characters).
    QString containsCondition(const QString &column) const;
    QString containsPattern(const QString &typed) const;

    // "id <serialKey>" numbers a table's rows; a column referring to such a
    // row has the type rowReference.
    QString serialKey() const;
    QString rowReference() const;

    // Connection options Qt SQL passes to the driver before it opens.
    QString connectOptions(const Location &location, Access access) const;
    // Statements run once a connection is open and known to hold no newer
    // schema. Each must succeed.
    QStringList sessionSetup(Access access) const;

    // Whether the database links each new row itself (history/chain.h).
    bool linksRowsItself() const;
    // The statements that make a trigger run statements (";"-separated,
    // NEW naming the row) after each insert into table.
    QStringList afterInsertTrigger(const QString &name, const QString &table,
                                   const QString &statements) const;

    // Runs work inside one writing transaction, then commits it. When the
    // transaction cannot begin or commit, raises platform::Error with what
    // (history/sql.h). Whatever work raises, and a failed commit, rolls the
    // transaction back and is raised again as it was.
    void inWriteTransaction(QSqlDatabase &db, const QString &what, const std::function<void()> &work) const;

private:
    Location::Kind m_kind;
};

} // namespace history
