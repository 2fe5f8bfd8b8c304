#include "history/sql.h"

#include "platform/error.h"

namespace history {

void throwSqlError(const QString &what, const QSqlError &error)
{
    QString reason = error.text().trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("error desconocido");
    // SQLite's "busy" and "locked": another program holds the file.
    if (error.driverText().contains(QLatin1String("locked"))
        || error.databaseText().contains(QLatin1String("locked"))
        || error.nativeErrorCode() == QLatin1String("5") || error.nativeErrorCode() == QLatin1String("6"))
        reason = QStringLiteral("otro programa lo tiene bloqueado; inténtelo de nuevo en un momento (%1)")
                     .arg(reason);
    throw platform::Error((what + QStringLiteral(": ") + reason).toStdString());
}

} // namespace history
