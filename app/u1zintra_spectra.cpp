// The main window's Espectros command and the rows the Espectros window
// adds to the results table.

#include "app/spectrawindow.h"
#include "app/u1zintra.h"
#include "colour/resultstable.h"
#include "platform/messages.h"

#include <QScopeGuard>

void TForm1::Espectros1Click()
{
    // The window cannot be made without its plot's module: the error says so.
    platform::guarded(m_messages, this, [this] {
        if (!m_spectra)
            m_spectra = new SpectraWindow(*this, m_messages, this);
        bringForward(m_spectra);
    });
}

int TForm1::AnadirMuestrasEspectro(const QList<QPair<QString, colour::Coordenadas>> &muestras)
{
    int written = 0;
    bool full = false;
    platform::guarded(m_messages, this, [&] {
        for (const auto &[nombre, coordenadas] : muestras) {
            full = FilaActual == colour::kMaxSamples;
            bool rowWritten = false;
            // Counted even when the marker or the advance raises.
            const auto count = qScopeGuard([&] { written += rowWritten ? 1 : 0; });
            AnotarMuestra(nombre, coordenadas, rowWritten);
            if (full)
                break;
        }
    });
    if (written > 0)
        emit tableChanged();
    const qsizetype left = muestras.size() - written;
    if (full && left > 0)
        m_messages.showMessage(
            this,
            left == 1 ? QStringLiteral("La tabla está llena: no se añadió 1 muestra")
                      : QStringLiteral("La tabla está llena: no se añadieron %1 muestras").arg(left));
    return written;
}
