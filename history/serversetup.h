#pragma once
// A shared PostgreSQL history that the database itself protects, set up
// once by the lab's administrator (zintra-calc --setup-server):
//
//   roles     zintra_propietario (cannot log in) owns the tables and the
//             trigger functions; zintra_analistas, the group of the
//             analysts' logins, may read everything and insert records,
//             their wines and audit rows: no UPDATE, DELETE or TRUNCATE,
//             nothing else
//   triggers  refuse UPDATE, DELETE and TRUNCATE of records, audit rows and
//             wines for every role, the owner included; the chain's
//             triggers (history/chain.h) set each row's login (recorded_by,
//             session_user) and refuse a row in another login's name; the
//             record's current state follows its audit rows inside the
//             database (history/schema.h, version 5)
//   rows      row-level security lets a login insert only rows in its own
//             name
//
// Run by a PostgreSQL superuser (it creates roles and gives the tables
// away). It is idempotent, and upgrades a history made before in place
// (migrations, the chain of its existing rows). A server history that was
// never set up keeps working as before, unprotected.
//
// What stays possible: a superuser can switch triggers off
// (session_replication_role) and change rows; the chain then no longer
// matches (zintra-calc --verify), and a hash printed before tells a
// rewritten chain too.

#include "history/location.h"

#include <QSqlDatabase>

namespace history {

// Sets the server at location up as above, in one transaction. Raises
// platform::Error, with nothing changed, for a SQLite location or when the
// server refuses.
void setUpServer(const Location &location);

// Whether db is a server history set up so.
bool isProtectedServer(QSqlDatabase &db);

} // namespace history
