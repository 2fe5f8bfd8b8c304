#pragma once
// A real PostgreSQL server for a test, started and stopped by the test
// itself: a fresh cluster in a temporary folder, listening on a Unix socket
// there and on no TCP port. As root the server runs as the "postgres"
// system user (it refuses to run as root).
//
// When the server's programs are missing the test is skipped with a visible
// message, unless ZINTRA_REQUIRE_TOOLS is set (as scripts/test.sh and so CI
// set it): then it fails (tests/externalprogram.h).

#include "externalprogram.h"
#include "history/location.h"

#include <QString>
#include <QTemporaryDir>

class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();

    // The folder of the server's programs (initdb, pg_ctl, createdb); empty
    // when they are not installed.
    QString programFolder() const { return m_bin; }
    // initdb (once) and start; false with the reason in why.
    bool start(QString &why);
    bool stop();

    history::Location location() const;
    QString uri() const;

private:
    bool run(const QString &program, const QStringList &arguments, QString &why) const;

    QTemporaryDir m_dir;
    QString m_bin;
    bool m_initialised = false;
    bool m_running = false;
};

// In a test slot: a server started, or the skip (or failure) said above.
#define START_POSTGRES(server)                                                                               \
    do {                                                                                                     \
        SKIP_OR_FAIL_IF_MISSING((server).programFolder(),                                                    \
                                "The PostgreSQL server's programs (Debian package postgresql)");             \
        QString why_;                                                                                        \
        QVERIFY2((server).start(why_), qPrintable(why_));                                                    \
    } while (false)
