#pragma once
// Where a history lives: a SQLite file (the default, one per user) or a
// PostgreSQL database shared by a lab's workstations.
//
// A location is written as the command line's --database takes it: a file
// path, or a libpq URI
//   postgresql://[user@][host][:port]/database[?host=/socket/dir&port=…&sslmode=…]
// The password is never part of a location the program keeps: libpq reads
// ~/.pgpass (or PGPASSFILE), or the window asks once per run and keeps it in
// memory only.

#include <QString>

namespace history {

struct Location
{
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    QString sqlitePath;
    QString host; // a name, an address, or a Unix-socket folder (begins with "/")
    int port = 5432;
    QString database;
    QString user;
    QString sslmode = QStringLiteral("prefer");
    QString password; // memory only; empty to let libpq find it

    bool isShared() const { return kind == Kind::Postgres; }
    // For the user: "historial.sqlite (en este equipo)" or
    // "servidor.lab:5432/zintra (compartido)".
    QString describe() const;
    // The URI form (no password), as --database takes it.
    QString uri() const;
};

// A SQLite file in the user's application data folder.
QString defaultSqlitePath();
Location defaultLocation();

// A file path or a postgresql:// (or postgres://) URI. Raises
// platform::Error for a URI it cannot read, naming it.
Location parseLocation(const QString &text);

} // namespace history
