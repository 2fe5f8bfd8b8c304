/*
 * Runs outside programs to their end while the caller waits, and reports a failed start, a timeout
 * or a crash in the returned value. runTool looks a bare name up through findProgram first and
 * merges the two output streams; runProgram feeds standard input and keeps the streams apart. Two
 * environment variables, read afresh on each call, decide whether a missing program fails its test
 * and which programs this run leaves out.
 */
#include "externalprogram.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

QString findProgram(const QString &name, const QStringList &moreFolders)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    // Without the second test an empty moreFolders would make findExecutable search PATH once
    // more.
    if (!onPath.isEmpty() || moreFolders.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable(name, moreFolders);
}

ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ToolResult result;
    // A program given with a slash skips the lookup; if it does not exist, waitForStarted below
    // reports it.
    if (!program.contains(QLatin1Char('/')) && findProgram(program).isEmpty()) {
        result.output = program + QStringLiteral(" is not installed (not found on PATH)");
        return result;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The start and the run each get the whole timeoutMs, so a call can last about twice that.
    if (!process.waitForStarted(timeoutMs)) {
        result.output = program + QStringLiteral(" did not start: ") + process.errorString();
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.output = program + QStringLiteral(" did not finish within %1 s").arg(timeoutMs / 1000);
        return result;
    }
    // After a crash exitCode() means nothing, so -1 takes its place.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

ProgramRun runProgram(const QString &program, const QStringList &arguments, const QByteArray &input,
                      const QString &outputFile, int timeoutMs)
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // A program that reads its input to the end would otherwise wait for more until the timeout.
    process.closeWriteChannel();
    // On a timeout the output so far is still returned, with -1; the QProcess destructor then
    // kills the program.
    const bool finished = process.waitForFinished(timeoutMs);
    ProgramRun run;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool outsideProgramsRequired()
{
    const QByteArray value = qgetenv("ZINTRA_REQUIRE_TOOLS");
    return !value.isEmpty() && value != "0";
}

bool programLeftForLater(const QString &name)
{
    // Whole names are compared: "soffice pdfinfo" matches "soffice" but not "office".
    return QString::fromLocal8Bit(qgetenv("ZINTRA_LATER_PROGRAMS")).split(QLatin1Char(' ')).contains(name);
}

QByteArray missingProgramMessage(const QString &what)
{
    if (outsideProgramsRequired())
        return (what
                + QStringLiteral(" is not installed, and ZINTRA_REQUIRE_TOOLS requires every outside "
                                 "program a test uses (scripts/install-deps.sh installs them)"))
            .toUtf8();
    return (what + QStringLiteral(" is not installed: skipped (with ZINTRA_REQUIRE_TOOLS=1 this fails)"))
        .toUtf8();
}
