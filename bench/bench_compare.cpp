// The colour-comparison window's recomputation for a full table of 50
// samples: the core alone (the cells read, every colour difference and both
// swatches of every row) and the window's whole refresh (the reference list,
// the model and the statistics), on the real main window (shown offscreen,
// since a hidden comparison window waits until it is shown).

#include "app/mainwindow/u1zintra.h"
#include "app/mainwindow/u4zintra_numbering.h"
#include "app/windows/comparisonwindow.h"
#include "bench/nomessages.h"
#include "colour/formatocelda.h"
#include "compare/comparisonmodel.h"
#include "files/resultfile.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// 50 different wines' rows as a calculation writes them.
platform::CellTable fullTable()
{
    platform::CellTable cells;
    for (int row = 1; row <= 50; ++row) {
        const double step = row * 0.004;
        const colour::Coordenadas c = colour::CalcularCoordenadas(0.30L + step, 0.45L + step,
                                                                  0.38L - step / 2, 0.10L + step / 4, 1, 2);
        cells.setCell(1, row, QStringLiteral("Tinto %1").arg(row));
        const auto texts = colour::celdasResultado(c);
        for (int i = 0; i < 8; ++i)
            cells.setCell(i + 2, row, QString::fromStdString(texts[static_cast<std::size_t>(i)]));
    }
    return cells;
}

void recomputeCore(benchmark::State &state)
{
    const platform::CellTable cells = fullTable();
    compare::ComparisonModel model;
    for (auto _ : state) {
        model.recompute(cells, 50, 1, 1.0);
        benchmark::DoNotOptimize(model.comparison().rows.data());
    }
    if (model.rowCount() != 50 || !model.comparison().rows[49].differences)
        state.SkipWithError("the comparison did not read 50 rows");
}
BENCHMARK(recomputeCore)->Unit(benchmark::kMicrosecond);

void refreshWindow(benchmark::State &state)
{
    NoMessages messages;
    TForm1 form(messages);
    TForm4 numbering(form);
    form.attachWindows(nullptr, nullptr, &numbering);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabla.vld"));
    files::writeResultFile(path, fullTable(), 50); // a full table keeps filaActual at 50
    form.LeerArchivo(path);
    form.show();
    form.Comparacion1Click();
    auto *window = form.findChild<ComparisonWindow *>();
    for (auto _ : state)
        window->refresh();
    if (window->model()->rowCount() != 50)
        state.SkipWithError("the window did not show 50 rows");
}
BENCHMARK(refreshWindow)->Unit(benchmark::kMicrosecond);

} // namespace
