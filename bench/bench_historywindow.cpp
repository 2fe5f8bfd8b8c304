// The "Historial de muestras" window's search over 100,000 four-wavelength
// records in a SQLite history: from the search to the table model holding
// its first page, for
// the whole history, a label text that picks a few records out of it, and a
// month's range. The history is built once, through Store::insert in
// batches of 1,000, in a temporary folder. The count of what was found, which
// the window shows once the first page is there, and the lists, read when
// the window opens, are measured apart, on the store.

#include "app/mainwindow/u1zintra.h"
#include "app/windows/historywindow.h"
#include "bench/nomessages.h"
#include "history/store.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRecords = 100000;

struct History
{
    QTemporaryDir dir;
    history::Location location;
};

// 100,000 records, one every 5 minutes from 1 January 2026 (about a year),
// 40 wines, red and white.
History &history100k()
{
    static std::unique_ptr<History> made = [] {
        auto h = std::make_unique<History>();
        h->location.sqlitePath = h->dir.filePath(QStringLiteral("historial.sqlite"));
        history::Store store(h->location, QStringLiteral("bench-filler"));
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        std::vector<history::Record> batch;
        for (int i = 0; i < kRecords; ++i) {
            history::Record r;
            r.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            r.instant = start.addSecs(300LL * i);
            r.utcOffsetSeconds = 3600;
            r.analyst = QStringLiteral("ana");
            r.workstation = QStringLiteral("lab-1");
            r.instrument = QStringLiteral("Cary 60");
            r.programVersion = QStringLiteral("2.1.0");
            r.method = history::kMethodFourWavelengths;
            r.wineType = i % 3 ? QStringLiteral("Tinto, Rosado") : QStringLiteral("Blanco, Brandy");
            r.pathText = QStringLiteral("2");
            r.pathMm = 2;
            r.referencePathMm = 2;
            r.absorbanceTexts = {QStringLiteral("0,512"), QStringLiteral("0,745"), QStringLiteral("0,5"),
                                 QStringLiteral("0,2")};
            r.absorbances = {0.512, 0.745, 0.5, 0.2};
            r.labelTyped = QStringLiteral("Vino %1").arg(i % 40);
            r.label = QStringLiteral("Vino %1 lote %2").arg(i % 40).arg(i);
            r.X = 27.7105 + i * 1e-6;
            r.Y = 19.6712;
            r.Z = 8.4125;
            r.L = 51.4532;
            r.C = 45.1199;
            r.h = 17.6421;
            r.a = 43.0016;
            r.b = 13.6718;
            r.cells = {QStringLiteral("27.711"), QStringLiteral("19.671"), QStringLiteral("8.413"),
                       QStringLiteral("51.45"),  QStringLiteral("45.12"),  QStringLiteral("17.64"),
                       QStringLiteral("43.00"),  QStringLiteral("13.67")};
            batch.push_back(std::move(r));
            if (batch.size() == 1000) {
                store.insert(batch);
                batch.clear();
            }
        }
        return h;
    }();
    return *made;
}

enum Search { Everything, LabelText, OneMonth };

void firstPage(benchmark::State &state)
{
    History &h = history100k();
    NoMessages messages;
    TForm1 form(messages);
    app::HistoryWindow::Source source;
    source.location = [&h] { return h.location; };
    app::HistoryWindow window(form.resultsTable(), messages, source, nullptr);
    switch (Search(state.range(0))) {
    case Everything:
        break;
    case LabelText:
        window.labelText()->setText(QStringLiteral("lote 4242")); // 4242 and 42420 … 42429
        break;
    case OneMonth:
        window.fromEnabled()->setChecked(true);
        window.from()->setDate(QDate(2026, 6, 1));
        window.toEnabled()->setChecked(true);
        window.to()->setDate(QDate(2026, 6, 30));
        break;
    }
    window.search(); // opens the store
    for (auto _ : state) {
        window.search();
        benchmark::DoNotOptimize(window.model()->rowCount());
    }
    const int expected = Search(state.range(0)) == LabelText ? 11 : app::HistoryModel::kPage;
    if (window.model()->rowCount() != expected)
        state.SkipWithError("the first page is not what the search should find");
}
BENCHMARK(firstPage)->Arg(Everything)->Arg(LabelText)->Arg(OneMonth)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The store's parts of a search over the whole history, alone.
enum Part { FindPage, Count, Lists };

void storePart(benchmark::State &state)
{
    History &h = history100k();
    history::Store store(h.location, QStringLiteral("bench-parts"));
    const history::Filter everything;
    for (auto _ : state) {
        switch (Part(state.range(0))) {
        case FindPage:
            benchmark::DoNotOptimize(store.find(everything, app::HistoryModel::kPage).size());
            break;
        case Count:
            benchmark::DoNotOptimize(store.count(everything));
            break;
        case Lists:
            benchmark::DoNotOptimize(store.distinctValues(history::Store::ValueList::Method).size());
            benchmark::DoNotOptimize(store.distinctValues(history::Store::ValueList::WineType).size());
            break;
        }
    }
}
BENCHMARK(storePart)->Arg(FindPage)->Arg(Count)->Arg(Lists)->Unit(benchmark::kMillisecond);

} // namespace
