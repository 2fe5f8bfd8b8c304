#pragma once
// A database failure as the user reads it.

#include <QSqlError>
#include <QString>

namespace history {

// Raises platform::Error: what the program was doing, then the database's
// reason in Spanish with what to do (history/sqlerror.h).
[[noreturn]] void throwSqlError(const QString &what, const QSqlError &error);

} // namespace history
