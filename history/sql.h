#pragma once
// A database failure as the user reads it.

#include <QSqlError>
#include <QString>

namespace history {

// Raises platform::Error: what the program was doing, then the database's
// own reason; a file another program holds locked is said so in words.
[[noreturn]] void throwSqlError(const QString &what, const QSqlError &error);

} // namespace history
