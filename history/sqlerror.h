#pragma once
// A database failure as the user reads it: what the program was doing, then
// the database's own reason.

#include <QSqlError>
#include <QString>

namespace history {

[[noreturn]] void throwSqlError(const QString &what, const QSqlError &error);

} // namespace history
