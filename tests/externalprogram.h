#pragma once
// The outside programs a test runs (LibreOffice, argyll's spec2cie, the PDF
// tools of poppler-utils, CUPS, a PostgreSQL server): found, run to their end
// with a timeout, and, when one is not installed, the test skipped with a
// message that says which program and which package, or failed with it when
// ZINTRA_REQUIRE_TOOLS is set (scripts/test.sh and so CI set it to 1), so
// that a machine lacking a tool never passes by skipping.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

// A program run to its end: its exit code (-1 when it is not installed, did
// not start, did not finish or crashed) and its merged output, or a note why
// not.
struct ToolResult
{
    int exitCode = -1;
    QString output;
};

// One of our own programs (zintra-calc) run to its end with `input` on its
// standard input: its standard output (or nothing when `outputFile` takes
// it), its standard error, and its exit code (-1 when it did not start, did
// not finish within `timeoutMs` or crashed).
struct ProgramRun
{
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};
ProgramRun runProgram(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                      const QString &outputFile = {}, int timeoutMs = 60000);

// The program's full path: looked for on PATH, then in `moreFolders` (for
// the sbin folders, which are not on every user's PATH). Empty when it is
// not installed.
QString findProgram(const QString &name, const QStringList &moreFolders = {});

// Runs `program` (a name looked for on PATH, or a path) with `arguments`,
// killing it after `timeoutMs`.
ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs = 30000);

// Writes `bytes` as the whole file (an outside program's input or
// configuration, a file to import); false when it could not.
bool writeFile(const QString &path, const QByteArray &bytes);

// ZINTRA_REQUIRE_TOOLS is set to anything but "" or "0".
bool outsideProgramsRequired();

// The skip's or the failure's text for a missing `what` (say the program and
// its Debian package).
QByteArray missingProgramMessage(const QString &what);

// In a test function: when `found` (a path from findProgram, or the folder
// of a set of programs) is empty, skips the rest of the test, or fails it
// when outside programs are required.
#define SKIP_OR_FAIL_IF_MISSING(found, what)                                                                 \
    do {                                                                                                     \
        if (QString(found).isEmpty()) {                                                                      \
            const QByteArray message_ = missingProgramMessage(what);                                         \
            if (outsideProgramsRequired())                                                                   \
                QFAIL(message_.constData());                                                                 \
            QSKIP(message_.constData());                                                                     \
        }                                                                                                    \
    } while (false)

// ZINTRA_LATER_PROGRAMS names outside programs, separated by spaces, that
// this run of the suite leaves to another: the sanitizer pass leaves
// LibreOffice (soffice), which takes seconds to start and runs none of our
// code, to the release pass (scripts/sanitizers.sh). Place the check after
// the test's own code has run, right before the program would start.
bool programLeftForLater(const QString &name);

#define SKIP_IF_LEFT_FOR_LATER(name)                                                                         \
    do {                                                                                                     \
        if (programLeftForLater(name))                                                                       \
            QSKIP(qPrintable(QString(name) + QStringLiteral(" runs in another pass of the suite")));         \
    } while (false)
