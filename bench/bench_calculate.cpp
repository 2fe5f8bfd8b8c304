// One calculation through the main window's Calculate handler, end to end:
// checks, conversions, computation, label, row, markers, advance. The window
// is never shown, so nothing is repainted; the table is cleared every 40
// samples so that every measured calculation writes a new row. The second
// benchmark keeps the recovery copies too, as the program does; the third
// records each sample in the history as well.

#include "app/mainwindow/u1zintra.h"
#include "app/mainwindow/u4zintra_numbering.h"
#include "bench/nomessages.h"
#include "history/location.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void calculate(benchmark::State &state, bool recovery, bool history = false)
{
    QTemporaryDir folder; // outlives the window, whose writer finishes its last copy
    NoMessages messages;
    TForm1 form(messages);
    TForm4 numbering(form);
    form.attachWindows(nullptr, nullptr, &numbering);
    if (recovery)
        form.keepRecoveryCopies(folder.path());
    if (history) {
        history::Location location;
        location.sqlitePath = folder.filePath(QStringLiteral("historial.sqlite"));
        form.keepHistory(location, folder.filePath(QStringLiteral("zintra.ini")));
    }
    const auto typeSample = [&form] {
        form.NomMuestra->setText(QStringLiteral("Tinto"));
        form.Espesor->setText(QStringLiteral("1"));
        form.PrimLong->setText(QStringLiteral("0.35"));
        form.SegLong->setText(QStringLiteral("0,50"));
        form.TercLong->setText(QStringLiteral("0.40"));
        form.CuartLong->setText(QStringLiteral("0,12"));
    };
    typeSample();
    for (auto _ : state) {
        if (form.filaActual() > 40) {
            state.PauseTiming();
            form.Borrartodo1Click(); // New empties the entries too
            typeSample();
            state.ResumeTiming();
        }
        form.CalcularClick();
    }
    if (form.Resultados1->cell(2, 1) != QStringLiteral("27.710"))
        state.SkipWithError("the calculation wrote nothing");
}

void calcularClick(benchmark::State &state)
{
    calculate(state, false);
}
BENCHMARK(calcularClick)->Unit(benchmark::kMicrosecond);

// The same with the recovery copies kept, as the program runs: the handler
// hands each state to the writer thread and does not wait for the disk.
void calcularClickKeepingRecoveryCopies(benchmark::State &state)
{
    calculate(state, true);
}
BENCHMARK(calcularClickKeepingRecoveryCopies)->Unit(benchmark::kMicrosecond);

// And with every sample recorded in the history, as the program runs: the
// handler only queues the record for the history's thread.
void calcularClickRecordingHistory(benchmark::State &state)
{
    calculate(state, true, true);
}
BENCHMARK(calcularClickRecordingHistory)->Unit(benchmark::kMicrosecond);

} // namespace
