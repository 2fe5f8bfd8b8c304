// Opening and closing the store's connection, for writing or for reading
// only, and checking on the way that the file is a sound ZINTRA history.

#include "history/store.h"

#include "history/schema.h"
#include "history/serversetup.h"
#include "history/sql.h"
#include "platform/error.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace history {

// Named, not anonymous: the library is built as one unity source.
namespace storeopen {

QString cannotOpen(const Location &location)
{
    return QStringLiteral("No se puede abrir el historial %1").arg(location.describe());
}

[[noreturn]] void refuse(const QString &text)
{
    throw platform::Error(text.toStdString());
}

// A SQLite file in a folder nobody may write to cannot have a writer, so it
// is read as it stands (SQLite's "immutable"): a read-only connection would
// otherwise need to make its shared-memory file beside it.
bool inReadOnlyFolder(const QString &path)
{
    return !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

QSqlDatabase addConnection(const Location &location, const Dialect &dialect, const QString &name,
                           Access access)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driver(), name);
    QString options = dialect.connectOptions(location, access);
    if (location.isShared()) {
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setUserName(location.user);
        if (!location.password.isEmpty())
            db.setPassword(location.password);
    } else if (access == Access::ReadOnly && inReadOnlyFolder(location.sqlitePath)) {
        QUrl uri = QUrl::fromLocalFile(QFileInfo(location.sqlitePath).absoluteFilePath());
        uri.setScheme(QStringLiteral("file"));
        uri.setQuery(QStringLiteral("immutable=1"));
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        options += QStringLiteral(";QSQLITE_OPEN_URI");
    } else {
        db.setDatabaseName(location.sqlitePath);
    }
    db.setConnectOptions(options);
    return db;
}

// SQLite's codes for a file another connection holds locked.
bool lockedByAnother(const QSqlError &error)
{
    return error.nativeErrorCode() == QLatin1String("5") || error.nativeErrorCode() == QLatin1String("6");
}

// Switching a file to write-ahead logging needs it alone for a moment, and
// SQLite refuses the switch at once, without waiting, while another program
// holds a write lock on it: two programs that open one new history at the
// same moment. A statement refused so is tried again, for as long as a
// writer waits for a lock.
void runSetup(QSqlDatabase &db, const QStringList &statements, const QString &failed)
{
    QSqlQuery setup(db);
    const QDeadlineTimer patience(kSqliteWriterWaitMs);
    for (const QString &sql : statements)
        while (!setup.exec(sql)) {
            if (!lockedByAnother(setup.lastError()) || patience.hasExpired())
                throwSqlError(failed, setup.lastError());
            QThread::msleep(5);
        }
}

// SQLite's own check of every page's structure (not of each index against
// its table): a damaged file is reported before anything is read from it or
// written into it.
void checkIntact(QSqlDatabase &db, const Location &location)
{
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
        const QSqlError error = check.lastError();
        if (error.nativeErrorCode() == QLatin1String("5") || error.nativeErrorCode() == QLatin1String("6"))
            throwSqlError(cannotOpen(location), error);
        refuse(cannotOpen(location)
               + QStringLiteral(": no es una base de datos o está dañado (%1)").arg(error.text().trimmed()));
    }
    QStringList problems;
    while (check.next())
        problems << check.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    problems.removeAll(QStringLiteral("*** in database main ***"));
    if (problems != QStringList {QStringLiteral("ok")})
        refuse(cannotOpen(location)
               + QStringLiteral(": está dañado (%1); no se lee ni se escribe en él, para no perder más")
                     .arg(problems.mid(0, 2).join(QStringLiteral("; "))));
}

// What an open connection holds: a ZINTRA history of this version, an
// empty database, or something else (refused, naming it).
enum class Content { Empty, Current, Older };

Content contentOf(QSqlDatabase &db, const Location &location)
{
    const QStringList tables = db.tables();
    if (tables.isEmpty() && db.lastError().isValid())
        throwSqlError(cannotOpen(location), db.lastError());
    if (!tables.contains(QStringLiteral("schema_version"))) {
        if (tables.isEmpty())
            return Content::Empty;
        refuse(cannotOpen(location)
               + QStringLiteral(": es otra base de datos, no un historial de ZINTRA; no se modifica"));
    }
    refuseNewer(db);
    return readSchemaVersion(db) < kSchemaVersion ? Content::Older : Content::Current;
}

} // namespace storeopen

Store::Store(const Location &location, const QString &connectionName, Access access)
    : m_location(location), m_dialect(location.kind), m_connection(connectionName), m_access(access)
{
    if (!QSqlDatabase::isDriverAvailable(m_dialect.driver()))
        throw platform::Error(location.isShared()
                                  ? "No se puede usar un historial compartido: falta el controlador de "
                                    "PostgreSQL de Qt (paquete libqt6sql6-psql)"
                                  : "No se puede abrir el historial: falta el controlador de SQLite de Qt "
                                    "(paquete libqt6sql6-sqlite)");
    if (access == Access::ReadOnly)
        openForReading(m_connection);
    else
        openForWriting(m_connection);
}

void Store::openForReading(const QString &name)
{
    using namespace storeopen;
    if (!m_location.isShared()) {
        const QFileInfo file(m_location.sqlitePath);
        if (!file.exists())
            refuse(cannotOpen(m_location) + QStringLiteral(": el archivo no existe"));
        if (!file.isFile())
            refuse(cannotOpen(m_location) + QStringLiteral(": no es un archivo"));
    }
    QSqlDatabase db = addConnection(m_location, m_dialect, name, Access::ReadOnly);
    try {
        if (!db.open())
            throwSqlError(cannotOpen(m_location), db.lastError());
        runSetup(db, m_dialect.sessionSetup(Access::ReadOnly), cannotOpen(m_location));
        if (!m_location.isShared())
            checkIntact(db, m_location);
        switch (contentOf(db, m_location)) {
        case Content::Empty:
            if (!m_location.isShared())
                refuse(cannotOpen(m_location) + QStringLiteral(": está vacío, no es un historial de ZINTRA"));
            // A shared database nobody has recorded into yet.
            m_empty = true;
            break;
        case Content::Older:
            refuse(cannotOpen(m_location)
                   + QStringLiteral(": es de una versión anterior del programa (esquema %1); se actualiza la "
                                    "próxima vez que ZINTRA registre en él")
                         .arg(readSchemaVersion(db)));
        case Content::Current:
            break;
        }
        m_serverProtected = isProtectedServer(db);
    } catch (...) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
}

void Store::openForWriting(const QString &name)
{
    using namespace storeopen;
    // An existing file is looked at through a reader first: one that is
    // damaged, another program's or a newer program's is refused before a
    // writer's connection could change a byte of it (closing a writer folds
    // the file's write-ahead log into it).
    const QFileInfo file(m_location.sqlitePath);
    if (!m_location.isShared() && file.exists() && file.size() > 0) {
        const QString probe = name + QStringLiteral("-probe");
        {
            QSqlDatabase db = addConnection(m_location, m_dialect, probe, Access::ReadOnly);
            try {
                if (!db.open())
                    throwSqlError(cannotOpen(m_location), db.lastError());
                checkIntact(db, m_location);
                contentOf(db, m_location);
            } catch (...) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(probe);
                throw;
            }
        }
        QSqlDatabase::removeDatabase(probe);
    }
    if (!m_location.isShared())
        QDir().mkpath(file.absolutePath());
    QSqlDatabase db = addConnection(m_location, m_dialect, name, Access::ReadWrite);
    try {
        if (!db.open())
            throwSqlError(cannotOpen(m_location), db.lastError());
        refuseNewer(db);
        runSetup(db, m_dialect.sessionSetup(Access::ReadWrite), cannotOpen(m_location));
        migrate(db);
        m_serverProtected = isProtectedServer(db);
    } catch (...) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
}

Store::~Store()
{
    for (const QString &name : {m_connection, m_connection + QStringLiteral("-write")}) {
        if (!QSqlDatabase::contains(name))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase Store::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

ChainReport Store::verifyChain(const std::function<bool(qint64, qint64)> &progress)
{
    if (m_empty) // a shared database nobody has recorded into yet
        return {0, 0, 0, QString::fromLatin1(chainStart().toHex()), {}, false};
    QSqlDatabase db = database();
    return history::verifyChain(db, progress);
}

ChainSeal Store::chainSeal()
{
    if (m_empty)
        return {0, QString::fromLatin1(chainStart().toHex())};
    QSqlDatabase db = database();
    return readChainSeal(db);
}

QSqlDatabase Store::writableDatabase()
{
    if (m_access == Access::ReadWrite)
        return database();
    // A reader that is asked to write (a correction from the history window)
    // opens a writer beside it, once.
    const QString name = m_connection + QStringLiteral("-write");
    if (!QSqlDatabase::contains(name))
        openForWriting(name);
    m_empty = false;
    return QSqlDatabase::database(name, false);
}

bool Store::reconnect()
{
    // Only a server's connection is lost and found again (a server stopped
    // and started); a file's is not.
    if (!m_location.isShared())
        return false;
    QSqlDatabase db = database();
    db.close();
    if (!db.open())
        return false;
    QSqlQuery setup(db);
    for (const QString &sql : m_dialect.sessionSetup(m_access))
        if (!setup.exec(sql))
            return false;
    return true;
}

int Store::schemaVersion() const
{
    QSqlDatabase db = database();
    return readSchemaVersion(db);
}

} // namespace history
