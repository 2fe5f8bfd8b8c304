#pragma once
// The history's schema and its migrations. The schema's version is the
// number of migrations applied, kept in the table schema_version; opening a
// store applies the missing ones in order, all in one transaction, so a
// database is never left half upgraded. A database whose version is above
// kSchemaVersion comes from a newer program: it is refused, never altered.
//
//   1  records (written once), record_state (the current label, analyst,
//      wine note and void of each record that was changed, kept by the
//      audit rows), audit
//   2  outbox (what a workstation's local store has not sent to the shared
//      server yet) and the index that orders searches by time
//   3  blend_parts (a blend trial's wines and fractions, written with its
//      record) and record_state.measured_blend (the measured blend a trial
//      was linked to, kept by its audit row)
//   5  the chain (history/chain.h): chain_position and chain_link on
//      records, audit and blend_parts, the head in chain_head, the login
//      that wrote a row (recorded_by; PostgreSQL sets it, SQLite has no
//      logins), an existing history chained in its stored order; and
//      record_state kept by the database itself from each audit row

#include <QSqlDatabase>

namespace history {

inline constexpr int kSchemaVersion = 5;

// The version of db's schema: 0 for an empty database. Raises
// platform::Error when the database cannot be read.
int readSchemaVersion(QSqlDatabase &db);

// Raises platform::Error when db comes from a newer program; changes
// nothing. Opening checks this before setting anything on the file.
void refuseNewer(QSqlDatabase &db);

// Brings db up to version target (kSchemaVersion unless a test asks for an
// older one). Raises platform::Error, with nothing changed, for a newer
// database or a failing migration.
void migrate(QSqlDatabase &db, int target = kSchemaVersion);

} // namespace history
