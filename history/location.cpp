/*
 * Turns a database address into a Location and back. parseLocation splits on the scheme: text
 * without a PostgreSQL prefix becomes a SQLite path untouched, and anything else is taken apart as
 * a URI, where query parameters override the main part. uri() writes the form parseLocation reads,
 * without the password, and describe() words it for the user.
 */
#include "history/location.h"

#include "platform/error.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace history {

QString defaultSqlitePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("historial.sqlite"));
}

Location defaultLocation()
{
    Location location;
    location.sqlitePath = defaultSqlitePath();
    return location;
}

QString Location::describe() const
{
    if (kind == Kind::Sqlite)
        return QStringLiteral("%1 (en este equipo)").arg(QDir::toNativeSeparators(sqlitePath));
    return QStringLiteral("%1:%2/%3 (compartido)")
        .arg(host.isEmpty() ? QStringLiteral("localhost") : host)
        .arg(port)
        .arg(database);
}

QString Location::uri() const
{
    if (kind == Kind::Sqlite)
        return sqlitePath;
    // Built through QUrl rather than by joining strings, so reserved characters in the user or
    // database name are encoded as a URI needs.
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    QUrlQuery query;
    // A socket folder does not fit the URI's host part: libpq takes it as
    // the host parameter.
    if (host.startsWith(QLatin1Char('/')))
        query.addQueryItem(QStringLiteral("host"), host);
    else
        url.setHost(host);
    query.addQueryItem(QStringLiteral("port"), QString::number(port));
    query.addQueryItem(QStringLiteral("sslmode"), sslmode);
    url.setQuery(query);
    return url.toString();
}

Location parseLocation(const QString &text)
{
    Location location;
    if (!text.startsWith(QLatin1String("postgresql://")) && !text.startsWith(QLatin1String("postgres://"))) {
        location.sqlitePath = text;
        return location;
    }
    const QUrl url(text);
    // Throws and so never returns: the code after each call relies on the check having passed.
    const auto refuse = [&text] {
        throw platform::Error(QStringLiteral("«%1»: dirección de base de datos no válida (se espera "
                                             "postgresql://usuario@servidor:puerto/base)")
                                  .arg(text)
                                  .toStdString());
    };
    if (!url.isValid())
        refuse();
    location.kind = Location::Kind::Postgres;
    location.host = url.host();
    location.user = url.userName();
    location.password = url.password();
    // The path begins with a slash: "/zintra" gives "zintra", and no path gives an empty name.
    location.database = url.path().mid(1);
    // QUrl answers -1 when no port is written, which leaves the default 5432 in place.
    if (url.port() > 0)
        location.port = url.port();
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host"))
            location.host = value;
        else if (key == QLatin1String("port")) {
            bool ok = false;
            location.port = value.toInt(&ok);
            if (!ok || location.port <= 0 || location.port > 65535)
                refuse();
        } else if (key == QLatin1String("sslmode"))
            location.sslmode = value;
        else if (key == QLatin1String("user"))
            location.user = value;
        else if (key == QLatin1String("dbname"))
            location.database = value;
        else
            refuse();
    }
    // Checked last because dbname may supply the name the path lacks.
    if (location.database.isEmpty())
        refuse();
    return location;
}

} // namespace history
