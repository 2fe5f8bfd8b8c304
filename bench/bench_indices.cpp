// zintra-calc --indices end to end on a million lines, and the figures of
// one sample alone.
//
//   build/bench/bench_indices --benchmark_counters_tabular=true
//
// Goal on one core: --indices at least 1 million lines per second.

#include "colour/indices.h"
#include "tools/batchcalculator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// A million lines as a lab writes them: semicolons or tabs, commas or full
// stops, three decimals, a dilution on one line in four; one line in a
// hundred has a path of 0 and is refused.
std::filesystem::path millionLines()
{
    const auto path = std::filesystem::temp_directory_path()
        / ("zintra-calc-indices-bench-" + std::to_string(getpid()) + ".txt");
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return {};
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0.6, 1.4);
    for (int i = 0; i < 1000000; ++i) {
        const double s = unit(random);
        const char separator = i % 2 ? ';' : '\t';
        char line[160];
        int length = std::snprintf(line, sizeof line, "Muestra %d%c%d%c%.3f%c%.3f%c%.3f", i, separator,
                                   i % 100 == 99 ? 0 : 1 + 9 * (i % 3 / 2), separator, 0.35 * s, separator,
                                   0.55 * s, separator, 0.12 * s);
        if (i % 4 == 0)
            length += std::snprintf(line + length, sizeof line - std::size_t(length), "%c2", separator);
        line[length++] = '\n';
        if (i % 3) // most labs write decimal commas
            for (int k = 0; k < length; ++k)
                line[k] = line[k] == '.' ? ',' : line[k];
        std::fwrite(line, 1, std::size_t(length), file);
    }
    std::fclose(file);
    return path;
}

void BM_ZintraCalcIndicesMillionLines(benchmark::State &state)
{
    const std::filesystem::path input = millionLines(); // written before the clock starts
    std::FILE *out = std::fopen("/dev/null", "wb");
    std::FILE *err = std::fopen("/dev/null", "wb");
    if (input.empty() || !out || !err) {
        state.SkipWithError("cannot create the input or open /dev/null");
        return;
    }
    const std::string inputName = input.string();
    const std::string_view arguments[] = {"--indices", inputName};
    for (auto _ : state)
        benchmark::DoNotOptimize(tools::runZintraCalc(arguments, stdin, out, err));
    std::fclose(out);
    std::fclose(err);
    std::filesystem::remove(input);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
// Lines per second of processor time (reading, computing and writing all
// run on one core); the wall time beside it shows how busy the machine was.
BENCHMARK(BM_ZintraCalcIndicesMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CalcularIndices(benchmark::State &state)
{
    const colour::IndicesTexts texts {"2", "1", "0,352", "0.551", "0,118"};
    for (auto _ : state)
        benchmark::DoNotOptimize(colour::calcularIndices(texts));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcularIndices);

} // namespace

BENCHMARK_MAIN();
