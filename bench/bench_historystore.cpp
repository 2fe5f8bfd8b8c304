// The measurement history at the size of years of a lab's work: 100,000
// four-wavelength records in a SQLite file. What it costs the window's
// thread to record one sample, the first page of a search (newest first,
// and with a label text that only some records hold), zintra-calc --history
// printing them all, zintra-calc --verify recomputing the chain of every
// record, and the file's size (counter "MB").

#include "history/recorder.h"
#include "history/settings.h"
#include "history/store.h"
#include "tests/historyfixture.h"
#include "tools/historycommand.h"
#include "tools/integritycommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRecords = 100'000;

history::Record sample(int i)
{
    return historyfixture::numbered(i, kRecords);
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

// What the promise "a printed sample is in the history" costs zintra-calc
// --record: 1,100 records (the lines of one 64 KB block of output) committed
// one by one with every commit synced (synchronous=FULL, the store's
// setting), one by one with a write-ahead log synced only at checkpoints
// (synchronous=NORMAL: a killed program loses nothing, a machine that loses
// power may), and all in one transaction, as --record commits them before
// printing their block.
void commitRecords(benchmark::State &state)
{
    const int perCommit = int(state.range(0));
    const bool normal = state.range(1) != 0;
    constexpr int kBlock = 1100;
    std::vector<history::Record> records;
    for (int i = 0; i < kBlock; ++i)
        records.push_back(sample(i));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        history::Location location;
        location.sqlitePath = dir.filePath(QStringLiteral("h.sqlite"));
        auto store = std::make_unique<history::Store>(location, QStringLiteral("commit"));
        if (normal)
            QSqlQuery(QSqlDatabase::database(QStringLiteral("commit")))
                .exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        for (history::Record &r : records)
            history::stampNew(r);
        state.ResumeTiming();
        for (int i = 0; i < kBlock; i += perCommit)
            store->insert(std::vector<history::Record>(records.begin() + i,
                                                       records.begin() + std::min(kBlock, i + perCommit)));
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = kBlock;
}
BENCHMARK(commitRecords)
    ->ArgNames({"perCommit", "normalSync"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1100, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// SQLite's quick_check, which every opening of a history file runs, on the
// 100,000-record file: what a reader and a writer pay to find damage.
void openWithQuickCheck(benchmark::State &state)
{
    const history::Location location = filled().location;
    for (auto _ : state) {
        history::Store store(location, QStringLiteral("open"), history::Access::ReadOnly);
        benchmark::DoNotOptimize(store.schemaVersion());
    }
    state.counters["MB"] = double(QFileInfo(location.sqlitePath).size()) / 1e6;
}
BENCHMARK(openWithQuickCheck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
