// Times two programs from launch to exit, alternately, many times, and prints
// the median wall time of each, their ratio and each one's peak resident
// memory. Plain POSIX, no Qt: the timer must cost the same for both.
//
//   zintra-startup-timer RUNS PROGRAM BASELINE [MAX-RATIO MAX-PEAK-MB]
//
// With the two goals given, it says whether each was met and exits with 3
// when one was missed. A megabyte (MB) is 1,000,000 bytes.
//
// Each program is started with its output thrown away and must exit with 0.
// The runs alternate (program, baseline, program, ...) so that a machine
// growing busier or quieter during the measurement weighs on both alike; two
// warm-up runs each go first and are not counted (they fill the page cache
// and the font cache). A child that hangs is killed by its own alarm.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Run
{
    double seconds = 0;
    long peakKiB = 0;
};

constexpr unsigned kChildTimeoutSeconds = 60;

Run runOnce(const char *program)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // A pending alarm survives execve: a program that never quits dies.
        alarm(kChildTimeoutSeconds);
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("wait4");
        std::exit(2);
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "%s was killed by signal %d\n", program, WTERMSIG(status));
        else
            std::fprintf(stderr, "%s exited with %d\n", program, WEXITSTATUS(status));
        std::exit(1);
    }
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Summary
{
    double medianSeconds;
    long peakKiB;
};

Summary summarise(const std::vector<Run> &runs)
{
    std::vector<double> seconds;
    long peak = 0;
    for (const Run &run : runs) {
        seconds.push_back(run.seconds);
        peak = std::max(peak, run.peakKiB);
    }
    return {median(seconds), peak};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM BASELINE [MAX-RATIO MAX-PEAK-MB]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    if (runs < 1) {
        std::fprintf(stderr, "RUNS must be a positive number\n");
        return 2;
    }
    const char *program = argv[2];
    const char *baseline = argv[3];

    for (int i = 0; i < 2; ++i) {
        runOnce(program);
        runOnce(baseline);
    }
    std::vector<Run> programRuns;
    std::vector<Run> baselineRuns;
    for (int i = 0; i < runs; ++i) {
        programRuns.push_back(runOnce(program));
        baselineRuns.push_back(runOnce(baseline));
    }
    const Summary p = summarise(programRuns);
    const Summary b = summarise(baselineRuns);
    std::printf("runs             %d each\n", runs);
    const double ratio = p.medianSeconds / b.medianSeconds;
    const double programPeakMB = p.peakKiB * 1.024e-3;
    std::printf("median start-up  program %.1f ms, baseline %.1f ms, ratio %.2f\n", p.medianSeconds * 1e3,
                b.medianSeconds * 1e3, ratio);
    std::printf("peak resident    program %.1f MB, baseline %.1f MB\n", programPeakMB, b.peakKiB * 1.024e-3);
    if (argc == 4)
        return 0;
    const double maxRatio = std::atof(argv[4]);
    const double maxPeakMB = std::atof(argv[5]);
    const bool ratioMet = ratio < maxRatio;
    const bool peakMet = programPeakMB < maxPeakMB;
    std::printf("goal ratio < %.2f: %s; goal peak < %.0f MB: %s\n", maxRatio, ratioMet ? "met" : "MISSED",
                maxPeakMB, peakMet ? "met" : "MISSED");
    return ratioMet && peakMet ? 0 : 3;
}
