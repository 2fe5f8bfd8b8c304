/*
 * Drives PostgreSQL's own command-line tools to keep one throwaway cluster under m_dir. The
 * constructor finds the tools, start() creates the cluster on first use, starts the server and
 * makes the database, and location() tells a client how to reach it. m_initialised and m_running
 * record how far this got, so a stopped server starts again on the same data.
 */
#include "postgresserver.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace {

constexpr int kPort = 55439; // names the socket file only: no TCP

bool isRoot()
{
    return ::geteuid() == 0;
}

} // namespace

PostgresServer::PostgresServer()
{
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    // Names sort as text in descending order: with 15 and 16 present, 16 is tried first, and a
    // folder without bin/pg_ctl is passed over.
    for (const QString &version :
         versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/pg_ctl"))) {
            m_bin = bin;
            break;
        }
    }
    // QTemporaryDir makes a folder only its owner can enter, here root; initdb and the server run
    // as postgres and must write in it.
    if (isRoot() && m_dir.isValid())
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), m_dir.path()});
}

PostgresServer::~PostgresServer()
{
    // The members are still alive here, so pg_ctl finds the data folder before m_dir removes it.
    stop();
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, QString &why) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = m_bin + QLatin1Char('/') + program;
    // The "--" ends runuser's own options, so that those in arguments reach the program.
    if (isRoot())
        process.start(
            QStringLiteral("runuser"),
            QStringList {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), path}
                + arguments);
    else
        process.start(path, arguments);
    // Two minutes at most. A program that could not be started ends here too, with no output to
    // add to why.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        why = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

bool PostgresServer::start(QString &why)
{
    if (m_running)
        return true;
    const QString data = m_dir.filePath(QStringLiteral("data"));
    if (!m_initialised) {
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-U"), QStringLiteral("zintra"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
                 why))
            return false;
        // Set only after initdb succeeded, so a later start() tries again after a failure.
        m_initialised = true;
    }
    // The -w makes pg_ctl wait until the server accepts connections, which createdb below relies
    // on. Turning fsync off gives up surviving a crash for speed, as the data is thrown away.
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-o"),
              QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off").arg(m_dir.path()).arg(kPort),
              QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")), QStringLiteral("-w"),
              QStringLiteral("start")},
             why))
        return false;
    m_running = true;
    // The database, made once; a second start finds it there.
    QProcess create;
    // Needs no runuser: with "trust" any system user may connect as zintra. The exit code is not
    // read, because createdb fails when the database exists, as it does from the second start on.
    create.start(m_bin + QStringLiteral("/createdb"),
                 {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QString::number(kPort),
                  QStringLiteral("-U"), QStringLiteral("zintra"), QStringLiteral("zintra")});
    create.waitForFinished(60000);
    return true;
}

bool PostgresServer::stop()
{
    if (!m_running)
        return true;
    QString why;
    // A failed stop leaves m_running true, so the next stop(), if only the destructor's, tries
    // again. The "fast" mode disconnects clients instead of waiting for them to leave.
    m_running = !run(QStringLiteral("pg_ctl"),
                     {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                      QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
                     why);
    return !m_running;
}

history::Location PostgresServer::location() const
{
    history::Location location;
    location.kind = history::Location::Kind::Postgres;
    // A host that begins with a slash is, to libpq, the folder of the socket, and the port
    // completes the socket file's name.
    location.host = m_dir.path();
    location.port = kPort;
    location.database = QStringLiteral("zintra");
    location.user = QStringLiteral("zintra");
    location.sslmode = QStringLiteral("disable");
    return location;
}

QString PostgresServer::uri() const
{
    return location().uri();
}
