#include "history/dialect.h"

#include "history/sql.h"

#include <QSqlQuery>

namespace history {

Dialect Dialect::of(const QSqlDatabase &db)
{
    return Dialect(db.driverName() == QLatin1String("QPSQL") ? Location::Kind::Postgres
                                                             : Location::Kind::Sqlite);
}

QString Dialect::driver() const
{
    return m_kind == Location::Kind::Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

QString Dialect::storedText(const QString &text) const
{
    if (text.isNull())
        return QString::fromLatin1("", 0);
    if (m_kind != Location::Kind::Postgres || (!text.contains(QChar(0)) && !text.contains(QLatin1Char('\\'))))
        return text;
    QString stored;
    stored.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QChar(0))
            stored += QLatin1String("\\0");
        else if (c == QLatin1Char('\\'))
            stored += QLatin1String("\\\\");
        else
            stored += c;
    }
    return stored;
}

QString Dialect::readText(const QVariant &value) const
{
    QString stored = value.toString();
    if (m_kind != Location::Kind::Postgres || !stored.contains(QLatin1Char('\\')))
        return stored;
    QString text;
    text.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == QLatin1Char('\\') && i + 1 < stored.size()) {
            ++i;
            text += stored[i] == QLatin1Char('0') ? QChar(0) : stored[i];
        } else
            text += stored[i];
    }
    return text;
}

QString Dialect::containsCondition(const QString &column) const
{
    return column
        + (m_kind == Location::Kind::Postgres ? QStringLiteral(" ILIKE ? ESCAPE '!'")
                                              : QStringLiteral(" LIKE ? ESCAPE '!'"));
}

QString Dialect::containsPattern(const QString &typed) const
{
    QString pattern = storedText(typed);
    pattern.replace(QLatin1Char('!'), QLatin1String("!!"));
    pattern.replace(QLatin1Char('%'), QLatin1String("!%"));
    pattern.replace(QLatin1Char('_'), QLatin1String("!_"));
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

QString Dialect::serialKey() const
{
    return m_kind == Location::Kind::Postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                                              : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString Dialect::rowReference() const
{
    return m_kind == Location::Kind::Postgres ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
}

QString Dialect::connectOptions(const Location &location, Access access) const
{
    // A reader (the window's searches) gives up on a server that does not
    // answer sooner than a writer, whose records wait in the queue anyway.
    if (m_kind == Location::Kind::Postgres)
        return QStringLiteral("sslmode=%1;connect_timeout=%2")
            .arg(location.sslmode)
            .arg(access == Access::ReadOnly ? 3 : 5);
    // A reader waits a moment for a writer's lock, then says so: the window
    // must not freeze for seconds. A writer waits longer, for another
    // program's transaction of a batch to end.
    return access == Access::ReadOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=250;QSQLITE_OPEN_READONLY")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteWriterWaitMs);
}

QStringList Dialect::sessionSetup(Access access) const
{
    if (m_kind == Location::Kind::Postgres) {
        // Its notices ("relation … already exists, skipping") are not for
        // the user.
        QStringList setup {QStringLiteral("SET client_min_messages TO WARNING")};
        // A reader waits a moment at most for a lock (a migration's).
        if (access == Access::ReadOnly)
            setup << QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")
                  << QStringLiteral("SET lock_timeout TO 250");
        return setup;
    }
    if (access == Access::ReadOnly)
        return {QStringLiteral("PRAGMA query_only=ON")};
    // WAL lets two programs record at once; FULL syncs each commit, so a
    // record once written survives a crash of the machine too.
    return {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
            QStringLiteral("PRAGMA foreign_keys=ON")};
}

bool Dialect::linksRowsItself() const
{
    return m_kind == Location::Kind::Postgres;
}

QStringList Dialect::afterInsertTrigger(const QString &name, const QString &table,
                                        const QString &statements) const
{
    if (m_kind != Location::Kind::Postgres)
        return {QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW BEGIN %3; END")
                    .arg(name, table, statements)};
    // With its owner's rights: the protected server's analysts may insert
    // the row, not change what the trigger changes.
    return {QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER"
                           " SET search_path = public, pg_temp AS $body$ BEGIN %2; RETURN NULL; END $body$")
                .arg(name, statements),
            QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
                .arg(name, table)};
}

void Dialect::inWriteTransaction(QSqlDatabase &db, const QString &what,
                                 const std::function<void()> &work) const
{
    if (m_kind == Location::Kind::Postgres) {
        if (!db.transaction())
            throwSqlError(what, db.lastError());
    } else {
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throwSqlError(what, begin.lastError());
    }
    try {
        work();
        if (!db.commit())
            throwSqlError(what, db.lastError());
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace history
