#include "history/sql.h"

#include "platform/error.h"

namespace history {

void throwSqlError(const QString &what, const QSqlError &error)
{
    QString reason = error.text().trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("error desconocido");
    throw platform::Error((what + QStringLiteral(": ") + reason).toStdString());
}

} // namespace history
