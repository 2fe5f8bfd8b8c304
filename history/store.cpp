#include "history/store.h"

#include "history/schema.h"
#include "history/serversetup.h"
#include "history/sql.h"
#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace history {

Store::Store(const Location &location, const QString &connectionName)
    : m_location(location), m_dialect(location.kind), m_connection(connectionName)
{
    if (!QSqlDatabase::isDriverAvailable(m_dialect.driver()))
        throw platform::Error(location.isShared()
                                  ? "No se puede usar un historial compartido: falta el controlador de "
                                    "PostgreSQL de Qt (paquete libqt6sql6-psql)"
                                  : "No se puede abrir el historial: falta el controlador de SQLite de Qt "
                                    "(paquete libqt6sql6-sqlite)");
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driver(), connectionName);
    if (location.isShared()) {
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setUserName(location.user);
        if (!location.password.isEmpty())
            db.setPassword(location.password);
    } else {
        QDir().mkpath(QFileInfo(location.sqlitePath).absolutePath());
        db.setDatabaseName(location.sqlitePath);
    }
    db.setConnectOptions(m_dialect.connectOptions(location, Access::ReadWrite));
    const QString failed = QStringLiteral("No se puede abrir el historial %1").arg(location.describe());
    try {
        if (!db.open())
            throwSqlError(failed, db.lastError());
        refuseNewer(db);
        QSqlQuery setup(db);
        for (const QString &sql : m_dialect.sessionSetup(Access::ReadWrite))
            if (!setup.exec(sql))
                throwSqlError(failed, setup.lastError());
        migrate(db);
        m_serverProtected = isProtectedServer(db);
    } catch (...) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
}

Store::~Store()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase Store::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

ChainReport Store::verifyChain(const std::function<bool(qint64, qint64)> &progress)
{
    QSqlDatabase db = database();
    return history::verifyChain(db, progress);
}

ChainSeal Store::chainSeal()
{
    QSqlDatabase db = database();
    return readChainSeal(db);
}

int Store::schemaVersion() const
{
    QSqlDatabase db = database();
    return readSchemaVersion(db);
}

} // namespace history
