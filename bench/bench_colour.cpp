// The colour computation and the cell formats, alone and together, and
// zintra-calc end to end on a million lines.
//
//   build/bench/bench_colour --benchmark_counters_tabular=true
//
// Goals on one core: at least 1.5 million rows computed and formatted per
// second, and zintra-calc at least 0.8 million lines per second and within
// 1.15 times the bare loop's time on the same lines. zintra-calc's rows take
// the quick cells (BM_CeldasAcotadasEnBuffer) unless --reference or
// --record needs the exact coordinates.

#include "colour/coordinates.h"
#include "colour/formatocelda.h"
#include "colour/measurement.h"
#include "exchange/measurementline.h"
#include "platform/error.h"
#include "platform/real.h"
#include "tools/batchcalculator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample
{
    long double a450, a520, a570, a630;
    int e;
    int espesorRef;
};

// Absorbances as labs measure them: red wines in 1 or 2 mm, rosés in 10 mm
// referred to 2 mm, whites and brandies in 10 mm.
std::vector<Sample> realisticSamples(std::size_t count)
{
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Sample> samples;
    samples.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double strength = 0.05 + unit(random);
        switch (i % 3) {
        case 0: // red
            samples.push_back(
                {0.35L * strength, 0.5L * strength, 0.4L * strength, 0.12L * strength, 1 + int(i % 2), 2});
            break;
        case 1: // rosé
            samples.push_back({0.4L * strength, 0.6L * strength, 0.45L * strength, 0.12L * strength, 10, 2});
            break;
        default: // white or brandy
            samples.push_back({0.3L * strength, 0.1L * strength, 0.06L * strength, 0.03L * strength, 10, 10});
        }
    }
    return samples;
}

// Stored in the 40-bit type, as the entries' conversion gives them.
const std::vector<Sample> &samples()
{
    static const std::vector<Sample> table = [] {
        std::vector<Sample> stored = realisticSamples(4096);
        for (Sample &s : stored)
            for (long double *a : {&s.a450, &s.a520, &s.a570, &s.a630})
                *a = platform::storeReal(*a);
        return stored;
    }();
    return table;
}

colour::Coordenadas compute(const Sample &s)
{
    return colour::CalcularCoordenadas(s.a450, s.a520, s.a570, s.a630, s.e, s.espesorRef);
}

void BM_CalcularCoordenadas(benchmark::State &state)
{
    const auto &table = samples();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(compute(table[i]));
        i = (i + 1) % table.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcularCoordenadas);

// What the window does for a row: the coordinates and the eight cell texts.
void BM_CoordenadasYCeldas(benchmark::State &state)
{
    const auto &table = samples();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(colour::celdasResultado(compute(table[i])));
        i = (i + 1) % table.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CoordenadasYCeldas);

// The same into a buffer, as zintra-calc writes its lines.
void BM_CoordenadasYCeldasEnBuffer(benchmark::State &state)
{
    const auto &table = samples();
    std::size_t i = 0;
    char cells[colour::kResultCellsCapacity];
    for (auto _ : state) {
        benchmark::DoNotOptimize(colour::celdasResultadoEn(cells, compute(table[i]), '\t'));
        i = (i + 1) % table.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CoordenadasYCeldasEnBuffer);

// What zintra-calc does for a row when it needs only the cells: the
// estimate with its bounds and the cells from it, the exact computation
// where a cell is not settled (exact_per_million: how many rows in a
// million took it).
void BM_CeldasAcotadasEnBuffer(benchmark::State &state)
{
    const auto &table = samples();
    std::size_t i = 0;
    std::size_t exact = 0;
    char cells[colour::kResultCellsCapacity];
    colour::CoordenadasAcotadas estimacion;
    for (auto _ : state) {
        const Sample &s = table[i];
        std::size_t length = 0;
        if (colour::estimarCoordenadas({double(s.a450), double(s.a520), double(s.a570), double(s.a630)}, s.e,
                                       s.espesorRef, estimacion))
            length = colour::celdasResultadoAcotadasEn(cells, estimacion.valores, estimacion.cotas, '\t');
        if (length == 0) {
            ++exact;
            length = colour::celdasResultadoEn(cells, compute(s), '\t');
        }
        benchmark::DoNotOptimize(length);
        i = (i + 1) % table.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["exact_per_million"] = 1e6 * double(exact) / double(state.iterations());
}
BENCHMARK(BM_CeldasAcotadasEnBuffer);

void BM_FormatoCelda(benchmark::State &state)
{
    const auto &table = samples();
    std::vector<colour::Coordenadas> coordinates;
    for (const Sample &s : table)
        coordinates.push_back(compute(s));
    std::size_t i = 0;
    char cell[colour::kCellTextCapacity];
    for (auto _ : state) {
        benchmark::DoNotOptimize(colour::formatoCeldaEn(cell, coordinates[i].X, 5, 3));
        i = (i + 1) % coordinates.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatoCelda);

// A million sample lines as a lab writes them: semicolons or tabs, commas
// or full stops, three decimals; one line in a hundred refused.
std::filesystem::path millionLines()
{
    const auto path
        = std::filesystem::temp_directory_path() / ("zintra-calc-bench-" + std::to_string(getpid()) + ".txt");
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return {};
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(0.05, 1.05);
    const char *const types[] = {"tinto", "rosado", "blanco", "Brandy"};
    for (int i = 0; i < 1000000; ++i) {
        const double s = unit(random);
        const char separator = i % 2 ? ';' : '\t';
        char line[160];
        int length
            = std::snprintf(line, sizeof line, "Muestra %d%c%s%c%d%c%.3f%c%.3f%c%.3f%c%.3f\n", i, separator,
                            types[i % 4], separator, i % 100 == 99 ? 0 : 1 + 9 * (i % 4 / 2), separator,
                            0.35 * s, separator, 0.5 * s, separator, 0.4 * s, separator, 0.12 * s);
        if (i % 3) // most labs write decimal commas
            for (int k = 0; k < length; ++k)
                line[k] = line[k] == '.' ? ',' : line[k];
        std::fwrite(line, 1, std::size_t(length), file);
    }
    std::fclose(file);
    return path;
}

// How many of a file's computed samples in a million the estimate leaves
// to the exact computation (the lines with a path of 0, refused, not
// counted).
double exactPerMillion(const std::filesystem::path &input)
{
    std::FILE *file = std::fopen(input.c_str(), "rb");
    if (!file)
        return -1;
    std::size_t computed = 0;
    std::size_t exact = 0;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        std::string_view text(line);
        if (text.ends_with('\n'))
            text.remove_suffix(1);
        const exchange::MeasurementLine parsed = exchange::parseMeasurementLine(text);
        if (parsed.kind != exchange::MeasurementLine::Kind::Sample)
            continue;
        try {
            const colour::Measurement m = colour::convertMeasurement(parsed.texts);
            if (m.e == 0)
                continue;
            colour::CoordenadasAcotadas estimacion;
            char cells[colour::kResultCellsCapacity];
            ++computed;
            if (!colour::estimarCoordenadas({double(m.a450), double(m.a520), double(m.a570), double(m.a630)},
                                            m.e, parsed.espesorRef, estimacion)
                || colour::celdasResultadoAcotadasEn(cells, estimacion.valores, estimacion.cotas, '\t') == 0)
                ++exact;
        } catch (const platform::Error &) { }
    }
    std::fclose(file);
    return computed ? 1e6 * double(exact) / double(computed) : 0;
}

void BM_ZintraCalcMillionLines(benchmark::State &state)
{
    const std::filesystem::path input = millionLines(); // written before the clock starts
    std::FILE *out = std::fopen("/dev/null", "wb");
    std::FILE *err = std::fopen("/dev/null", "wb");
    if (input.empty() || !out || !err) {
        state.SkipWithError("cannot create the input or open /dev/null");
        return;
    }
    const std::string inputName = input.string();
    const std::string_view arguments[] = {inputName};
    for (auto _ : state)
        benchmark::DoNotOptimize(tools::runZintraCalc(arguments, stdin, out, err));
    std::fclose(out);
    std::fclose(err);
    state.counters["exact_per_million"] = exactPerMillion(input);
    std::filesystem::remove(input);
    state.SetItemsProcessed(state.iterations() * 1000000);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_RSS_MiB"] = double(usage.ru_maxrss) / 1024.0; // the whole benchmark process
}
BENCHMARK(BM_ZintraCalcMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What zintra-calc's work costs at the least, on the same million lines: a
// bare loop that splits each line, reads the path with from_chars and the
// four absorbances with from_chars (a comma taken as the point), computes,
// and prints, none of the window's checks or cell rules. Two of them: one
// computing in the program's 40-bit type and printing with snprintf (the
// figure the batch path was first measured against), and the barest a
// programmer would write, in double and printed with to_chars, fixed.
enum class Bare { RealAndPrintf, DoubleAndToChars };

template<Bare kind> void bareLine(std::string_view line, std::string &output)
{
    std::string_view fields[7];
    std::size_t count = 0;
    for (std::size_t start = 0, i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '\t' || line[i] == ';') {
            if (count < 7)
                fields[count] = line.substr(start, i - start);
            ++count;
            start = i + 1;
        }
    }
    if (count != 7)
        return;
    int e = 0;
    std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), e);
    double a[4] = {};
    for (int k = 0; k < 4; ++k) {
        char number[32];
        const std::size_t size = std::min(fields[3 + k].size(), sizeof number);
        for (std::size_t c = 0; c < size; ++c)
            number[c] = fields[3 + k][c] == ',' ? '.' : fields[3 + k][c];
        std::from_chars(number, number + size, a[k]);
    }
    char text[512];
    int length = 0;
    const int ref = fields[1][0] == 't' || fields[1][0] == 'r' ? 2 : 10;
    if constexpr (kind == Bare::DoubleAndToChars) {
        colour::CoordenadasAcotadas c;
        if (!colour::estimarCoordenadas({a[0], a[1], a[2], a[3]}, e, ref, c)) {
            output.append(fields[0]).append("\t?\n");
            return;
        }
        static constexpr int kDecimals[8] = {3, 3, 3, 1, 2, 2, 2, 2};
        output.append(fields[0]);
        for (int v = 0; v < 8; ++v) {
            output.push_back('\t');
            const auto end = std::to_chars(text, text + sizeof text, c.valores[std::size_t(v)],
                                           std::chars_format::fixed, kDecimals[v]);
            output.append(text, end.ptr);
        }
        output.push_back('\n');
        return;
    }
    try {
        const colour::Coordenadas c = colour::CalcularCoordenadas(a[0], a[1], a[2], a[3], e, ref);
        length
            = std::snprintf(text, sizeof text, "%.*s\t%.3f\t%.3f\t%.3f\t%.1f\t%.2f\t%.2f\t%.2f\t%.2f\n",
                            int(fields[0].size()), fields[0].data(), c.X, c.Y, c.Z, c.L, c.C, c.h, c.a, c.b);
    } catch (const std::exception &error) {
        length = std::snprintf(text, sizeof text, "%.*s\t%s.\n", int(fields[0].size()), fields[0].data(),
                               error.what());
    }
    output.append(text, std::size_t(std::clamp(length, 0, int(sizeof text) - 1)));
}

template<Bare kind> void bareLoop(std::FILE *in, std::FILE *out)
{
    constexpr std::size_t kBlock = 65536;
    std::vector<char> block(kBlock);
    std::string carried, output;
    output.reserve(2 * kBlock);
    for (std::size_t size; (size = std::fread(block.data(), 1, kBlock, in)) > 0;) {
        std::string_view rest(block.data(), size);
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
             rest.remove_prefix(end + 1)) {
            if (carried.empty()) {
                bareLine<kind>(rest.substr(0, end), output);
            } else {
                carried.append(rest.substr(0, end));
                bareLine<kind>(carried, output);
                carried.clear();
            }
        }
        carried.append(rest);
        if (output.size() >= kBlock) {
            std::fwrite(output.data(), 1, output.size(), out);
            output.clear();
        }
    }
    std::fwrite(output.data(), 1, output.size(), out);
}

template<Bare kind> void BM_BareLoopMillionLines(benchmark::State &state)
{
    const std::filesystem::path input = millionLines();
    std::FILE *out = std::fopen("/dev/null", "wb");
    if (input.empty() || !out) {
        state.SkipWithError("cannot create the input or open /dev/null");
        return;
    }
    for (auto _ : state) {
        std::FILE *in = std::fopen(input.c_str(), "rb");
        bareLoop<kind>(in, out);
        std::fclose(in);
    }
    std::fclose(out);
    std::filesystem::remove(input);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_BareLoopMillionLines<Bare::RealAndPrintf>)
    ->Name("BM_BareLoopMillionLines")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_BareLoopMillionLines<Bare::DoubleAndToChars>)
    ->Name("BM_BareDoubleLoopMillionLines")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
