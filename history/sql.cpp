/*
 * Puts the caller's context before sqlErrorText's explanation and throws both as UTF-8.
 */
#include "history/sql.h"

#include "history/sqlerror.h"

#include "platform/error.h"

namespace history {

void throwSqlError(const QString &what, const QSqlError &error)
{
    throw platform::Error((what + QStringLiteral(": ") + sqlErrorText(error)).toStdString());
}

} // namespace history
