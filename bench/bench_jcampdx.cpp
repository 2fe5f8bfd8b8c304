// A JCAMP-DX LINK file of 1,000 spectra × 401 points (380 to 780 nm every
// nm, as the writer makes it: DIFDUP, YFACTOR 1E-9), read by the reader,
// against a bare parse of its numbers in the same run: std::from_chars over
// the same 401,000 values written as plain integers in YFACTOR units, one
// line per spectrum, into one reserved vector. That parse does less than
// the read (no division by 10^9); "decimal_ms" is the same loop over the
// values written as decimals ("0.220546453"), which gives the read's very
// doubles, for comparison (slower, so not the baseline).
//
//   build/bench/bench_jcampdx
//
// Goal: the read at most 1.5 times the bare parse. Each iteration times
// both; "ratio" is the read's time over the bare parse's.

#include "spectra/jcampdx.h"
#include "spectra/jcampwriter.h"
#include "spectra/reader.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSpectra = 1000, kPoints = 401;

std::vector<spectra::Spectrum> wines()
{
    const auto nm = std::make_shared<std::vector<double>>();
    for (int i = 0; i < kPoints; ++i)
        nm->push_back(380 + i);
    std::vector<spectra::Spectrum> out(kSpectra);
    for (int k = 0; k < kSpectra; ++k) {
        spectra::Spectrum &s = out[std::size_t(k)];
        s.name = "Vino " + std::to_string(k + 1);
        s.wavelengths = nm;
        const double red = 0.3 + 0.001 * k, yellow = 0.2 + 0.0005 * k;
        for (const double x : *nm)
            s.absorbances.push_back(red * std::exp(-std::pow((x - 520) / 55, 2))
                                    + yellow * std::exp(-(x - 380) / 70) + 0.0001 * std::sin(x * 0.7 + k)
                                    + 0.02);
    }
    return out;
}

struct Files
{
    std::string jcamp;
    std::string numbers; // the same values as plain integers
    std::string decimals; // and as decimals
};

const Files &files()
{
    static const Files f = [] {
        const std::vector<spectra::Spectrum> spectra = wines();
        Files out;
        out.jcamp = spectra::jcampDxText(spectra, "lote");
        for (const spectra::Spectrum &s : spectra) {
            for (const double a : s.absorbances) {
                const long long written = std::llround(a * 1e9);
                out.numbers += std::to_string(written);
                out.numbers.push_back(' ');
                char decimal[32];
                std::snprintf(decimal, sizeof decimal, "%s%lld.%09lld ", written < 0 ? "-" : "",
                              std::llabs(written) / 1000000000, std::llabs(written) % 1000000000);
                out.decimals += decimal;
            }
            out.numbers.push_back('\n');
            out.decimals.push_back('\n');
        }
        return out;
    }();
    return f;
}

double bareParse(const std::string &text, std::vector<double> &values)
{
    values.clear();
    const char *p = text.data(), *end = p + text.size();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\n'))
            ++p;
        if (p == end)
            break;
        double value = 0;
        p = std::from_chars(p, end, value).ptr;
        values.push_back(value);
    }
    return values.back();
}

void BM_ReadLinkFile(benchmark::State &state)
{
    const Files &f = files();
    std::vector<double> values, decimals;
    values.reserve(std::size_t(kSpectra) * kPoints);
    decimals.reserve(values.capacity());
    {
        // The read, the integers over 10^9 and the decimals agree to the bit.
        const spectra::ReadFile read
            = spectra::readRawSpectrumBytes(f.jcamp, "lote.jdx", spectra::ValueKind::Detect);
        bareParse(f.numbers, values);
        bareParse(f.decimals, decimals);
        std::size_t i = 0;
        for (const spectra::RawSpectrum &s : read.samples)
            for (const double value : s.values) {
                if (i >= values.size() || value != values[i] / 1e9 || value != decimals[i]) {
                    state.SkipWithError("the read's values are not the numbers'");
                    return;
                }
                ++i;
            }
    }
    double readSeconds = 0, bareSeconds = 0, decimalSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        spectra::ReadFile read
            = spectra::readRawSpectrumBytes(f.jcamp, "lote.jdx", spectra::ValueKind::Detect);
        benchmark::DoNotOptimize(read.samples.data());
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bareParse(f.numbers, values));
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bareParse(f.decimals, decimals));
        decimalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - end).count();
        if (read.samples.size() != std::size_t(kSpectra) || values.size() != std::size_t(kSpectra) * kPoints)
            state.SkipWithError("wrong count");
        const double readTime = std::chrono::duration<double>(middle - start).count();
        readSeconds += readTime;
        bareSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(readTime);
    }
    state.counters["read_ms"] = 1e3 * readSeconds / double(state.iterations());
    state.counters["bare_ms"] = 1e3 * bareSeconds / double(state.iterations());
    state.counters["decimal_ms"] = 1e3 * decimalSeconds / double(state.iterations());
    state.counters["ratio"] = readSeconds / bareSeconds;
    state.counters["file_MB"] = double(f.jcamp.size()) / 1e6;
    state.counters["numbers_MB"] = double(f.numbers.size()) / 1e6;
}
BENCHMARK(BM_ReadLinkFile)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
