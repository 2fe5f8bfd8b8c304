/*
 * Runs a private CUPS scheduler with one cups-pdf queue, so that a test can print for real and
 * find the PDF in a folder. start() checks what is installed, lays out a temporary folder, writes
 * the configuration, starts cupsd, waits until it answers and only then adds the queue. Any step
 * that fails leaves its reason through fail() and returns at once, without undoing the earlier
 * ones; stop(), which the destructor also calls, ends the scheduler and removes the one file
 * written outside the folder.
 */
#include "printerqueue.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

QString PrinterQueue::cupsd()
{
    // The system folders matter because an ordinary user's PATH often lacks them.
    return findProgram(
        QStringLiteral("cupsd"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin")});
}

// The process id keeps test processes that run side by side from sharing a queue name and its file
// in /etc/cups: prefix "test" in process 4321 gives "test4321".
PrinterQueue::PrinterQueue(const QString &prefix) : m_name(prefix + QString::number(getpid())) { }

PrinterQueue::~PrinterQueue()
{
    stop();
}

bool PrinterQueue::fail(const QString &why)
{
    // Returns false so that start() can record the reason and leave in one statement.
    m_whyNot = why;
    return false;
}

QString PrinterQueue::outputFolder() const
{
    // Empty until start() has made the folder. stop() keeps m_root, so the PDFs and the log can
    // still be read after it.
    return m_root ? m_root->path() + QStringLiteral("/out") : QString();
}

QString PrinterQueue::errorLog() const
{
    return m_root ? m_root->path() + QStringLiteral("/log/error_log") : QString();
}

bool PrinterQueue::start()
{
    const QString program = cupsd();
    if (program.isEmpty())
        return fail(QStringLiteral("cupsd is not installed: the printer-queue tests need the packages cups "
                                   "and printer-driver-cups-pdf"));
    const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");
    if (!QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")) || !QFile::exists(ppd))
        return fail(QStringLiteral("the cups-pdf backend is missing: install printer-driver-cups-pdf"));
    if (geteuid() != 0)
        return fail(QStringLiteral("the cups-pdf backend and the scheduler's own setup need root"));

    // In /tmp rather than TMPDIR: the scheduler runs the filters as the user
    // lp, and they must reach the spool and write their temporary files.
    m_root = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/zintra-cups-XXXXXX"));
    if (!m_root->isValid())
        return fail(QStringLiteral("cannot make a temporary folder: ") + m_root->errorString());
    const QString root = m_root->path();
    // The configuration below names these folders, so they must exist before cupsd starts.
    for (const char *sub : {"conf", "spool", "cache", "state", "tmp", "log", "out", "pdfspool"})
        if (!QDir(root).mkpath(QLatin1String(sub)))
            return fail(QStringLiteral("cannot make %1/%2").arg(root, QLatin1String(sub)));
    // QTemporaryDir gives the folder mode 0700, which would shut lp out. 0755 lets it pass
    // through, and 01777 lets any user create files in tmp but delete only their own.
    if (::chmod(QFile::encodeName(root).constData(), 0755) != 0
        || ::chmod(QFile::encodeName(root + QStringLiteral("/tmp")).constData(), 01777) != 0)
        return fail(QStringLiteral("cannot open %1 to the user lp").arg(root));

    const QString socket = root + QStringLiteral("/cups.sock");
    // The policy has no Require line and the authentication type is None, so lpadmin below is not
    // asked for a password.
    if (!writeFile(
            root + QStringLiteral("/conf/cupsd.conf"),
            QStringLiteral("Listen %1\n"
                           "Browsing No\n"
                           "WebInterface No\n"
                           "DefaultAuthType None\n"
                           "LogLevel warn\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                .arg(socket)
                .toUtf8())
        || !writeFile(root + QStringLiteral("/conf/cups-files.conf"),
                      QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                     "StateDir %1/state\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                                     "AccessLog %1/log/access_log\nPageLog %1/log/page_log\nFileDevice No\n")
                          .arg(root)
                          .toUtf8()))
        return fail(QStringLiteral("cannot write the scheduler's configuration in %1/conf").arg(root));

    // Every CUPS client of this process and of the tools it starts talks to
    // this scheduler.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground, so m_cupsd holds the scheduler itself and stop() can
    // signal it.
    m_cupsd.start(program,
                  {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/conf/cupsd.conf"),
                   QStringLiteral("-s"), root + QStringLiteral("/conf/cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000))
        return fail(QStringLiteral("cupsd did not start"));
    const QDeadlineTimer deadline(15000);
    // A started process may not have its socket open yet, so lpstat is asked until it gets
    // through. CUPS_SERVER has to be set by now, or lpstat would ask the system's own scheduler.
    // The deadline is looked at only between two calls, so a slow lpstat can stretch the 15 s.
    while (!runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                .output.contains(QLatin1String("scheduler is running"))) {
        if (deadline.hasExpired())
            return fail(QStringLiteral("cupsd did not answer within 15 s"));
        QTest::qWait(100);
    }

    // cups-pdf reads a queue's own settings from /etc/cups/cups-pdf-<name>.conf,
    // <name> being the path of its device address: the PDFs land in our folder.
    m_queueConfig = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(m_name);
    // m_queueConfig is set before the write, so stop() also removes a file left half written.
    if (!writeFile(m_queueConfig,
                   QStringLiteral("Out %1/out\nAnonDirName %1/out\nSpool %1/pdfspool\nLog %1/log\n")
                       .arg(root)
                       .toUtf8()))
        return fail(QStringLiteral("cannot write %1").arg(m_queueConfig));
    // Placed after -p, -E enables the queue and makes it accept jobs; before it, it would ask for
    // encryption. The device address ends in m_name, which ties the queue to the file just
    // written.
    const ToolResult added
        = runTool(QStringLiteral("lpadmin"),
                  {QStringLiteral("-p"), m_name, QStringLiteral("-E"), QStringLiteral("-v"),
                   QStringLiteral("cups-pdf:/") + m_name, QStringLiteral("-P"), ppd});
    if (added.exitCode != 0)
        return fail(added.output);
    // Jobs that name no printer go to this queue too.
    const ToolResult madeDefault = runTool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), m_name});
    if (madeDefault.exitCode != 0)
        return fail(madeDefault.output);
    return true;
}

void PrinterQueue::stop()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate(); // SIGTERM to the scheduler started here, by its id
        // The scheduler gets 10 s to end in order before it is killed. Waiting after the kill
        // ensures it is gone before m_root can be deleted under it.
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished();
        }
    }
    if (!m_queueConfig.isEmpty()) {
        QFile::remove(m_queueConfig);
        // Cleared so that a second stop(), such as the destructor's, has nothing left to remove.
        m_queueConfig.clear();
    }
}
