#pragma once
// What the schema and the store share about talking to a database: a
// failure as the user reads it, and how a writing transaction begins.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace history {

// Raises platform::Error: what the program was doing, then the database's
// own reason.
[[noreturn]] void throwSqlError(const QString &what, const QSqlError &error);

// Begins a transaction that will write. On SQLite it takes the write lock at
// once (BEGIN IMMEDIATE), waiting up to the busy timeout for another
// program's: a transaction that read first and then wrote would fail
// instead of waiting. Raises with what.
void beginWrite(QSqlDatabase &db, const QString &what);

} // namespace history
