#pragma once
// Runs a piece of code in a child process whose address space may grow by
// at most `budget` bytes (RLIMIT_AS over what the child already maps) and
// for at most `seconds` (SIGALRM), so that a memory bomb or a hang that
// comes back fails the test instead of exhausting the machine or blocking
// the suite. The body's return value is the child's exit code; an
// exception escaping it is exit code 3 (std::bad_alloc) or 4.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <new>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing {

// "exit 0", "exit 3", "signal 14"...: what became of the child.
inline QString runLimited(std::size_t budget, unsigned seconds, const std::function<int()> &body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        std::size_t mapped = 0;
        if (statm.open(QIODevice::ReadOnly))
            mapped = std::size_t(statm.readAll().split(' ').value(0).toULongLong())
                * std::size_t(::getpagesize());
        const rlimit limit {mapped + budget, mapped + budget};
        ::setrlimit(RLIMIT_AS, &limit);
        ::alarm(seconds);
        int code = 4;
        try {
            code = body();
        } catch (const std::bad_alloc &) {
            code = 3;
        } catch (...) {
            code = 4;
        }
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (WIFEXITED(status))
        return QStringLiteral("exit %1").arg(WEXITSTATUS(status));
    return QStringLiteral("signal %1").arg(WTERMSIG(status));
}

} // namespace testing
