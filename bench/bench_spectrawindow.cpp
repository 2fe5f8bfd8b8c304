// The Espectros window with many spectra, handler end to end on the real
// window (not shown): importing a file of 1,000 and of 10,000 samples at
// 1 nm (reading, computing, the table and the plot), and removing 300
// selected spectra; beside them what the command line does with the same
// file (read and compute only), the floor the window's import is held to.
//
//   build/bench/bench_spectrawindow --benchmark_counters_tabular=true
//
// Memory: "MiB_kept" is how much more the process holds once the step is
// done (resident set, after the step less before), "MiB_peak" the
// process's peak resident set so far.
//
// Goals: the window's import within a small constant of the command line's;
// removing 300 spectra well under a second, giving its memory back.

#include "app/mainwindow/u1zintra.h"
#include "app/mainwindow/u4zintra_numbering.h"
#include "app/windows/spectrawindow.h"
#include "bench/nomessages.h"
#include "spectra/fullspectrum.h"
#include "spectra/reader.h"

#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Answers the file dialog with one file; every other box as NoMessages.
class OneFile : public NoMessages
{
public:
    QString file;
    QStringList askFiles(QWidget *, const platform::FileDialogSettings &) override { return {file}; }
};

double residentMiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A tab-separated export at 1 nm from 370 to 790 nm with `samples` wines,
// written once per size into a folder that lasts the run.
QString exportFile(int samples)
{
    static QTemporaryDir folder;
    static std::map<int, QString> made;
    if (auto found = made.find(samples); found != made.end())
        return found->second;
    std::string text = "nm";
    for (int s = 1; s <= samples; ++s)
        text += "\tVino " + std::to_string(s);
    text += "\n";
    char cell[32];
    for (int nm = 370; nm <= 790; ++nm) {
        text += std::to_string(nm);
        const double shape
            = 0.9 * std::exp(-std::pow((nm - 525) / 60.0, 2)) + 1.6 * std::exp(-(nm - 380) / 70.0) + 0.02;
        for (int s = 1; s <= samples; ++s) {
            std::snprintf(cell, sizeof cell, "\t%.4f", (0.05 + 2.4 * (s % 97) / 97.0) * shape);
            text += cell;
        }
        text += "\n";
    }
    const QString path = folder.filePath(QStringLiteral("dia-%1.txt").arg(samples));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        qFatal("cannot write %s", qPrintable(path));
    made[samples] = path;
    return path;
}

struct Window
{
    OneFile messages;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm4> numbering;
    SpectraWindow *spectra = nullptr;

    explicit Window(const QString &file)
    {
        messages.file = file;
        form = std::make_unique<TForm1>(messages);
        numbering = std::make_unique<TForm4>(*form);
        form->attachWindows(nullptr, nullptr, numbering.get());
        spectra = new SpectraWindow(form->resultsTable(), {}, messages, form.get());
    }
};

void BM_CommandLine(benchmark::State &state)
{
    const std::string file = exportFile(int(state.range(0))).toStdString();
    for (auto _ : state) {
        double sum = 0;
        for (const spectra::Spectrum &s : spectra::readSpectrumFile(file))
            sum += spectra::referenceColour(s, 10, 2).L;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["MiB_peak"] = peakMiB();
}

void BM_WindowImport(benchmark::State &state)
{
    const QString file = exportFile(int(state.range(0)));
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>(file);
        const double before = residentMiB();
        state.ResumeTiming();
        window->spectra->ImportarClick();
        state.PauseTiming();
        if (window->spectra->rows().size() != std::size_t(state.range(0)))
            state.SkipWithError("not every spectrum came in");
        kept = residentMiB() - before;
        window.reset();
        state.ResumeTiming();
    }
    state.counters["MiB_kept"] = kept;
    state.counters["MiB_peak"] = peakMiB();
}

void BM_WindowRemove300(benchmark::State &state)
{
    const QString file = exportFile(300);
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>(file);
        const double before = residentMiB();
        window->spectra->ImportarClick(); // all 300 come in selected
        window->spectra->Tabla->selectAll();
        state.ResumeTiming();
        window->spectra->QuitarClick();
        state.PauseTiming();
        if (!window->spectra->rows().empty())
            state.SkipWithError("spectra left after Quitar");
        kept = residentMiB() - before;
        window.reset();
        state.ResumeTiming();
    }
    state.counters["MiB_kept"] = kept;
    state.counters["MiB_peak"] = peakMiB();
}

} // namespace

BENCHMARK(BM_CommandLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowRemove300)->Unit(benchmark::kMillisecond)->Iterations(3);
