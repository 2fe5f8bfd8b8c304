#include "history/sql.h"

#include "platform/error.h"

#include <QSqlQuery>

namespace history {

void throwSqlError(const QString &what, const QSqlError &error)
{
    QString reason = error.text().trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("error desconocido");
    throw platform::Error((what + QStringLiteral(": ") + reason).toStdString());
}

void beginWrite(QSqlDatabase &db, const QString &what)
{
    if (db.driverName() != QLatin1String("QSQLITE")) {
        if (!db.transaction())
            throwSqlError(what, db.lastError());
        return;
    }
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throwSqlError(what, begin.lastError());
}

} // namespace history
