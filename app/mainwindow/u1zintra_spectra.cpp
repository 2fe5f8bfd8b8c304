// The main window's Espectros command and the rows that other windows add
// to the results table.

#include "app/mainwindow/u1zintra.h"

#include "app/mainwindow/historylink.h"
#include "app/windows/instrumentwatch.h"
#include "app/windows/spectrawindow.h"
#include "colour/resultstable.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>

namespace {

// After the window is shown and start-up is over.
constexpr int kWatchDelayMs = 1500;

} // namespace

SpectraWindow &TForm1::spectraWindowMade()
{
    if (!m_spectra) {
        m_spectra = new SpectraWindow(
            resultsTable(),
            [this](history::Record record) {
                if (m_history)
                    m_history->record(std::move(record));
            },
            m_messages, this);
        m_spectra->attachInstrumentWatch(instrumentWatch());
    }
    return *m_spectra;
}

void TForm1::Espectros1Click()
{
    // The window cannot be made without its plot's module: the error says so.
    platform::guarded(m_messages, this, [this] { bringForward(&spectraWindowMade()); });
}

app::InstrumentWatch &TForm1::instrumentWatch()
{
    if (!m_instrumentWatch)
        m_instrumentWatch = new app::InstrumentWatch(
            [this](const spectra::WatchedFile &file) {
                platform::guarded(m_messages, this, [&] {
                    SpectraWindow &window = spectraWindowMade();
                    const QString said = window.takeWatchedFile(file);
                    // Said here too while the Espectros window is not open.
                    if (!window.isVisible())
                        StatusBar1->showMessage(said);
                });
            },
            this);
    return *m_instrumentWatch;
}

bool TForm1::watchingInstrumentFolder() const
{
    return m_instrumentWatch && m_instrumentWatch->running();
}

void TForm1::watchInstrumentFolderSoon()
{
    QTimer::singleShot(kWatchDelayMs, this, [this] {
        // The watch starts itself when "siempre" is on; the Espectros
        // window (and its plot's module) waits for the first file.
        instrumentWatch();
    });
}

int TForm1::AnadirMuestras(const QList<QPair<QString, colour::Coordenadas>> &muestras)
{
    int written = 0;
    const int firstRow = FilaActual;
    const colour::RowsToAdd rows = colour::rowsToAdd(FilaActual, muestras.size());
    m_severalRows = true;
    const auto reportOnce = qScopeGuard([this] { m_severalRows = false; });
    platform::guarded(m_messages, this, [&] {
        for (qsizetype i = 0; i < rows.taken; ++i) {
            bool rowWritten = false;
            // Counted even when the marker or the advance raises.
            const auto count = qScopeGuard([&] { written += rowWritten ? 1 : 0; });
            AnotarMuestra(muestras[i].first, muestras[i].second, rowWritten);
        }
    });
    if (written > 0)
        emit tableChanged();
    // Those past row 50, and those an error left unwritten.
    InformarFilasAnadidas(written, firstRow, muestras.size() - written);
    return written;
}

void TForm1::InformarFilasAnadidas(int written, int firstRow, qsizetype left)
{
    if (written > 0) {
        const int lastRow = std::min(firstRow + written - 1, int(colour::kMaxSamples));
        StatusBar1->showMessage(written == 1 ? QStringLiteral("1 muestra añadida a la fila %1").arg(lastRow)
                                             : QStringLiteral("%1 muestras añadidas a las filas %2–%3")
                                                   .arg(written)
                                                   .arg(firstRow)
                                                   .arg(lastRow));
        Resultados1->scrollToRows(firstRow, lastRow);
    }
    // Full when row 50 was written now: the last row written or the one
    // overwritten.
    if (written == 0 || !colour::fillsTable(firstRow + written - 1))
        return;
    QString text = QStringLiteral("La tabla está llena (%1 muestras): ").arg(colour::kMaxSamples);
    text += written == 1 ? QStringLiteral("se añadió 1 muestra")
                         : QStringLiteral("se añadieron %1 muestras").arg(written);
    if (left == 1)
        text += QStringLiteral(" y no se añadió 1");
    else if (left > 1)
        text += QStringLiteral(" y no se añadieron %1").arg(left);
    m_messages.showMessage(this, text + QLatin1Char('.'));
}
