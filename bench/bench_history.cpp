// A wine's evolution and a control wine's charts: 1,000 records laid out
// and drawn into the charts (the layout, the plot module's chart build,
// and with a first paint), the Gráfico de control window showing 200,000
// runs with the noise of a real control (its charts painted, its list of
// violations filled; the process's peak memory as "peak_MB": run it
// alone, --benchmark_filter=BM_ControlWindow), and zintra-calc --control's
// work over 10,000 runs (statistics, rules and the text written).

#include "app/windows/controlchartwindow.h"
#include "app/windows/historyplot.h"
#include "bench/nomessages.h"
#include "history/chartlayout.h"
#include "history/controlchart.h"
#include "history/series.h"
#include "tools/controlcommand.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

std::vector<history::ColourRun> runs(int n)
{
    std::vector<history::ColourRun> result;
    result.reserve(static_cast<std::size_t>(n));
    const QDateTime start(QDate(2020, 1, 1), QTime(9, 0), Qt::OffsetFromUTC, 3600);
    for (int k = 0; k < n; ++k)
        result.push_back({start.addSecs(3600LL * 8 * k), QStringLiteral("Control"), 50 + std::sin(k * 0.7),
                          10 + 0.5 * std::cos(k * 1.3), 20 + 0.8 * std::sin(k * 0.37), k % 97 == 5,
                          QStringLiteral("id%1").arg(k)});
    return result;
}

struct Plots
{
    explicit Plots(int count)
    {
        for (int i = 0; i < count; ++i) {
            plots.push_back(app::makeHistoryPlot(&parent));
            plots.back()->widget()->resize(500, 320);
        }
    }
    QWidget parent;
    std::vector<app::HistoryPlot *> plots;
};

void BM_EvolutionCharted(benchmark::State &state)
{
    const auto input = runs(static_cast<int>(state.range(0)));
    Plots plots(4);
    for (auto _ : state) {
        const auto charts = history::layOutEvolution({history::wineSeries(input)});
        for (int i = 0; i < 4; ++i)
            plots.plots[static_cast<std::size_t>(i)]->show(charts[i]);
        if (state.range(1))
            for (app::HistoryPlot *plot : plots.plots)
                benchmark::DoNotOptimize(plot->widget()->grab());
    }
}
BENCHMARK(BM_EvolutionCharted)
    ->ArgNames({"records", "painted"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ControlCharted(benchmark::State &state)
{
    const auto input = runs(static_cast<int>(state.range(0)));
    Plots plots(history::kQuantityCount);
    for (auto _ : state) {
        const auto layout = history::layOutControlCharts(history::controlChart(input));
        for (int i = 0; i < history::kQuantityCount; ++i)
            plots.plots[static_cast<std::size_t>(i)]->show(layout.charts[i]);
        if (state.range(1))
            for (app::HistoryPlot *plot : plots.plots)
                benchmark::DoNotOptimize(plot->widget()->grab());
    }
}
BENCHMARK(BM_ControlCharted)
    ->ArgNames({"records", "painted"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// A control wine measured every hour: normal noise around its colour, so
// that the rules fire about as often as in a laboratory's daily controls.
std::vector<history::ColourRun> noisyRuns(int n)
{
    std::vector<history::ColourRun> result;
    result.reserve(static_cast<std::size_t>(n));
    std::mt19937 generator(29);
    std::normal_distribution<double> noise(0, 0.3);
    const QDateTime start(QDate(2000, 1, 1), QTime(9, 0), Qt::OffsetFromUTC, 3600);
    for (int k = 0; k < n; ++k)
        result.push_back({start.addSecs(3600LL * k), QStringLiteral("Control"), 50 + noise(generator),
                          10 + noise(generator), 20 + noise(generator), false,
                          QStringLiteral("id%1").arg(k)});
    return result;
}

// The process's peak resident memory so far, in MB (VmHWM).
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB"))
                                          .match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024 : 0;
}

void BM_ControlWindow(benchmark::State &state)
{
    const auto input = noisyRuns(static_cast<int>(state.range(0)));
    NoMessages messages;
    ControlChartWindow window([&](const QString &) { return input; },
                              [](const QString &) { return QStringList {QStringLiteral("Control")}; },
                              messages);
    window.resize(1240, 800);
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        window.showWine(QStringLiteral("Control"));
        state.counters["shown_ms"] = double(clock.restart());
        for (QWidget *plot : window.plots())
            benchmark::DoNotOptimize(plot->grab());
        state.counters["painted_ms"] = double(clock.elapsed());
    }
    state.counters["violation_runs"] = double(window.violations()->topLevelItemCount());
    state.counters["drawn_points"] = double(window.layout().charts.front().series.front().points.size());
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ControlWindow)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ControlCommand(benchmark::State &state)
{
    const auto input = runs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string out, error;
        benchmark::DoNotOptimize(tools::printControl("Control", input, 20, out, error));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ControlCommand)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
