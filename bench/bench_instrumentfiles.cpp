// An instrument's own file: a GRAMS SPC multifile of 1,000 subfiles × 401
// points (380 to 780 nm every nm, 32-bit float Y, the usual layout of a
// UV-Vis instrument's export), read from disk and checked as the window
// reads it, against a bare read of the same bytes in the same run.
//
//   build/bench/bench_instrumentfiles --benchmark_counters_tabular=true
//
// Goal: the read at most 2 times the bare read. Not met. Measured on the
// shared 2-core build machine (Release, CPU time): 0.51 ms against 0.10 ms
// (5×) when the allocator keeps its pages between runs
// (GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:
// glibc.malloc.mmap_threshold=33554432), and 22 ms against 0.07 ms with
// glibc's defaults, where every run faults in the 3.2 MB of doubles the
// samples take afresh (about 1,200 page faults of some 15 µs each on this
// virtual machine) while the bare read reuses one buffer. The floor is the
// samples themselves: 401,000 absorbances as doubles are twice the file's
// bytes, written once and checked once, against a bare read that copies
// the bytes from the page cache at memory speed.

#include "platform/regularfile.h"
#include "spectra/reader.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kSubfiles = 1000, kPoints = 401;

template<typename T> void append(std::string &bytes, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// The file, written once into a temporary folder; its path.
const std::string &gramsFile()
{
    static QTemporaryDir folder;
    static const std::string path = [] {
        std::string bytes(512, '\0');
        bytes[0] = 0x04; // multifile
        bytes[1] = 0x4B; // new format, little-endian
        bytes[3] = char(-128); // float Y
        const std::int32_t points = kPoints, subfiles = kSubfiles;
        const double first = 380, last = 780;
        std::memcpy(&bytes[4], &points, 4);
        std::memcpy(&bytes[8], &first, 8);
        std::memcpy(&bytes[16], &last, 8);
        std::memcpy(&bytes[24], &subfiles, 4);
        bytes[28] = 3; // nm
        bytes[29] = 2; // absorbance
        for (int s = 0; s < kSubfiles; ++s) {
            std::string subheader(32, '\0');
            subheader[1] = char(-128);
            bytes += subheader;
            const double depth = 0.05 + 2.45 * s / kSubfiles;
            for (int i = 0; i < kPoints; ++i) {
                const double nm = 380 + i;
                append(bytes, float(depth * (0.9 * std::exp(-std::pow((nm - 525) / 60.0, 2)) + 0.02)));
            }
        }
        const std::string file = folder.filePath(QStringLiteral("dia.spc")).toStdString();
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }();
    return path;
}

void BM_ReadGramsFile(benchmark::State &state)
{
    const std::string &file = gramsFile();
    for (auto _ : state) {
        const std::vector<spectra::Spectrum> spectra = spectra::readSpectrumFile(file);
        benchmark::DoNotOptimize(spectra.back().absorbances.back());
    }
    state.counters["subfiles/s"]
        = benchmark::Counter(double(kSubfiles), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadGramsFile)->Unit(benchmark::kMillisecond);

// The floor: the same file's bytes read into memory, nothing else.
void BM_BareRead(benchmark::State &state)
{
    const std::string &file = gramsFile();
    for (auto _ : state) {
        platform::FileProblem problem;
        const std::string bytes = platform::readRegularFile(file, std::int64_t(1) << 30, problem);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
