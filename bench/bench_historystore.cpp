// The measurement history at the size of years of a lab's work: 100,000
// four-wavelength records in a SQLite file. What it costs the window's
// thread to record one sample, the first page of a search (newest first,
// and with a label text that only some records hold), zintra-calc --history
// printing them all, zintra-calc --verify recomputing the chain of every
// record, what one committed record costs the writing thread (its link and
// the chain's head included), and the file's size (counter "MB").

#include "history/recorder.h"
#include "history/settings.h"
#include "history/store.h"
#include "tools/historycommand.h"
#include "tools/integritycommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRecords = 100'000;

history::Record sample(int i)
{
    history::Record r;
    history::Settings settings;
    settings.instrument = QStringLiteral("Espectrofotómetro 2");
    history::stampWithProvenance(r, settings);
    r.instant = r.instant.addSecs(i - kRecords); // one a second, up to now
    r.method = history::kMethodFourWavelengths;
    r.wineType = i % 3 ? QStringLiteral("Tinto, Rosado") : QStringLiteral("Blanco, Brandy");
    r.pathText = QStringLiteral("1");
    r.pathMm = 1;
    r.referencePathMm = 2;
    r.absorbanceTexts
        = {QStringLiteral("0,35"), QStringLiteral("0,50"), QStringLiteral("0,40"), QStringLiteral("0,12")};
    r.absorbances = {0.35, 0.5, 0.4, 0.12};
    r.labelTyped = QStringLiteral("Garnacha lote %1").arg(i % 500);
    r.label = r.labelTyped + QString::number(i % 50 + 1);
    r.X = 27.71027238291572;
    r.Y = 19.72419106020243;
    r.Z = 20.877706725965254;
    r.L = 51.52753183717141;
    r.C = 40.752068096073344;
    r.h = 0.7825696994523241;
    r.a = 40.74826695752563;
    r.b = 0.5565914696489926;
    r.cells = {QStringLiteral("27.710"), QStringLiteral("19.724"), QStringLiteral("20.878"),
               QStringLiteral("51.5"),   QStringLiteral("40.75"),  QStringLiteral("0.78"),
               QStringLiteral("40.75"),  QStringLiteral("0.56")};
    return r;
}

// The filled file, made once for all the benchmarks.
struct Filled
{
    QTemporaryDir dir;
    history::Location location;
    Filled()
    {
        location.sqlitePath = dir.filePath(QStringLiteral("historial.sqlite"));
        history::Store store(location, QStringLiteral("fill"));
        std::vector<history::Record> batch;
        for (int i = 0; i < kRecords; ++i) {
            batch.push_back(sample(i));
            if (batch.size() == 5000) {
                store.insert(batch);
                batch.clear();
            }
        }
    }
};

Filled &filled()
{
    static Filled instance;
    return instance;
}

void recordOneSample(benchmark::State &state)
{
    QTemporaryDir dir;
    history::Location location;
    location.sqlitePath = dir.filePath(QStringLiteral("h.sqlite"));
    history::Recorder recorder(location, std::nullopt);
    const history::Record r = sample(0);
    history::Settings settings;
    for (auto _ : state) {
        history::Record copy = r;
        history::stampWithProvenance(copy, settings);
        recorder.record(std::move(copy));
    }
    recorder.flush();
}
BENCHMARK(recordOneSample)->Unit(benchmark::kMicrosecond);

void searchFirstPage(benchmark::State &state, const QString &label)
{
    history::Store store(filled().location, QStringLiteral("search"));
    history::Filter filter;
    filter.labelText = label;
    std::size_t found = 0;
    for (auto _ : state)
        found = store.find(filter, 200).size();
    state.counters["found"] = double(found);
    state.counters["MB"] = double(QFileInfo(filled().location.sqlitePath).size()) / 1e6;
}
BENCHMARK_CAPTURE(searchFirstPage, newest, QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchFirstPage, oneLotOf500, QStringLiteral("lote 123"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchFirstPage, noMatch, QStringLiteral("tempranillo"))->Unit(benchmark::kMillisecond);

void historyCommandPrintsAll(benchmark::State &state)
{
    const std::string database = filled().location.sqlitePath.toStdString();
    const std::string_view arguments[] = {"--history", "--database", database};
    std::FILE *const out = std::fopen("/dev/null", "w");
    for (auto _ : state)
        if (tools::runHistoryCommand(arguments, out, stderr) != 0)
            state.SkipWithError("--history failed");
    std::fclose(out);
    state.counters["records"] = kRecords;
}
BENCHMARK(historyCommandPrintsAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void verifyCommandChecksAll(benchmark::State &state)
{
    const std::string database = filled().location.sqlitePath.toStdString();
    const std::string_view arguments[] = {"--verify", "--database", database};
    std::FILE *const out = std::fopen("/dev/null", "w");
    for (auto _ : state)
        if (tools::runIntegrityCommand(arguments, out, stderr) != tools::kVerifyIntact)
            state.SkipWithError("--verify failed");
    std::fclose(out);
    state.counters["records"] = kRecords;
}
BENCHMARK(verifyCommandChecksAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// One record in its own transaction, as the recorder's thread writes each
// sample: the link computed and the head moved inside it.
void insertOneCommitted(benchmark::State &state)
{
    QTemporaryDir dir;
    history::Location location;
    location.sqlitePath = dir.filePath(QStringLiteral("h.sqlite"));
    history::Store store(location, QStringLiteral("one"));
    int i = 0;
    for (auto _ : state) {
        history::Record r = sample(i++);
        history::stampNew(r);
        store.insert({r});
    }
}
BENCHMARK(insertOneCommitted)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
