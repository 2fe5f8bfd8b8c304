// Spectrum files: a day's export of 1,000 samples at 1 nm from 370 to
// 790 nm read and computed, against merely parsing the same numbers with
// std::from_chars in the same run; one 81-point spectrum computed; and the
// text reader alone on a file of many short lines (its cost per line).
//
//   build/bench/bench_spectra --benchmark_counters_tabular=true
//
// Goals: the import with its computation at most 2 times the bare parse,
// and one 81-point spectrum under 1 µs.

#include "spectra/fullspectrum.h"
#include "spectra/reader.h"
#include "spectra/textlayout.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 1000;

// Tab-separated, decimal point, a header naming every sample: the usual
// export. Each sample a wine-like curve with its own depth.
const std::string &exportFile()
{
    static const std::string bytes = [] {
        std::mt19937_64 random(1);
        std::uniform_real_distribution<double> depth(0.05, 2.5);
        std::vector<double> depths(kSamples);
        for (double &d : depths)
            d = depth(random);
        std::string text = "nm";
        for (int s = 1; s <= kSamples; ++s)
            text += "\tVino " + std::to_string(s);
        text += "\n";
        char cell[32];
        for (int nm = 370; nm <= 790; ++nm) {
            text += std::to_string(nm);
            const double shape
                = 0.9 * std::exp(-std::pow((nm - 525) / 60.0, 2)) + 1.6 * std::exp(-(nm - 380) / 70.0) + 0.02;
            for (const double d : depths) {
                std::snprintf(cell, sizeof cell, "\t%.4f", d * shape);
                text += cell;
            }
            text += "\n";
        }
        return text;
    }();
    return bytes;
}

void BM_ImportAndCompute(benchmark::State &state)
{
    const std::string &bytes = exportFile();
    for (auto _ : state) {
        double sum = 0;
        for (const spectra::Spectrum &s : spectra::readSpectrumText(bytes, "dia.txt"))
            sum += spectra::referenceColour(s, 10, 2).L;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["samples/s"]
        = benchmark::Counter(double(kSamples), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportAndCompute)->Unit(benchmark::kMillisecond);

// The floor: split the same bytes into lines and fields and convert every
// number with std::from_chars into one new array, nothing else.
void BM_FromCharsOnly(benchmark::State &state)
{
    const std::string &bytes = exportFile();
    for (auto _ : state) {
        std::vector<double> values;
        values.reserve(std::size_t(421) * (kSamples + 1));
        const char *p = bytes.data() + bytes.find('\n') + 1;
        const char *end = bytes.data() + bytes.size();
        while (p < end) {
            double value;
            const auto result = std::from_chars(p, end, value);
            values.push_back(value);
            p = result.ptr + 1; // over the tab or the line end
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_FromCharsOnly)->Unit(benchmark::kMillisecond);

// 400,000 lines of a wavelength and one value, as a fine scan of one sample
// writes them: the reader's cost per line, apart from the numbers.
void BM_ReadShortLines(benchmark::State &state)
{
    static const std::string bytes = [] {
        std::string text = "nm;Abs\n";
        char line[32];
        for (int i = 0; i < 400000; ++i) {
            std::snprintf(line, sizeof line, "%.3f;0,%03d\n", 380 + i * 0.001, i % 1000);
            text += line;
        }
        return text;
    }();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            spectra::parseSpectrumText(bytes, "fino.csv", "fino", spectra::ValueKind::Detect));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_ReadShortLines)->Unit(benchmark::kMillisecond);

void BM_OneSpectrum81(benchmark::State &state)
{
    spectra::Spectrum s;
    auto wavelengths = std::make_shared<std::vector<double>>();
    for (int nm = 380; nm <= 780; nm += 5) {
        wavelengths->push_back(nm);
        s.absorbances.push_back(0.9 * std::exp(-std::pow((nm - 525) / 60.0, 2)) + 0.02);
    }
    s.wavelengths = std::move(wavelengths);
    for (auto _ : state)
        benchmark::DoNotOptimize(spectra::referenceColour(s, 1, 2));
}
BENCHMARK(BM_OneSpectrum81)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
