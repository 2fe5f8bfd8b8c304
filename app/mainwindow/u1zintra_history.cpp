// The main window and the measurement history: each sample that enters the
// table through Calcular or the import is recorded with what was typed
// (historylink.h); the Espectros and intensity windows record their
// own samples. The history window is made on first use.

#include "app/mainwindow/historylink.h"
#include "app/mainwindow/resultstableadapter.h"
#include "app/mainwindow/u1zintra.h"
#include "app/windows/historywindow.h"
#include "colour/formatocelda.h"
#include "colour/measurement.h"
#include "platform/error.h"
#include "platform/messages.h"

void TForm1::keepHistory(const history::Location &local, const QString &settingsFile)
{
    delete m_history;
    m_history = new app::HistoryLink(m_messages, this, local, settingsFile);
}

app::ResultsTable &TForm1::resultsTable()
{
    if (!m_resultsTable)
        m_resultsTable = new app::MainResultsTable(*this);
    return *m_resultsTable;
}

void TForm1::Historial1Click()
{
    platform::guarded(m_messages, this, [this] {
        if (!m_history)
            throw platform::Error("El historial de muestras no está activo en esta ventana");
        if (!m_historyWindow)
            m_historyWindow
                = new app::HistoryWindow(resultsTable(), m_messages, app::historySource(*m_history), this);
        bringForward(m_historyWindow);
    });
}

void TForm1::RegistrarMuestra(const QString &nombre, const QString &etiqueta,
                              const colour::MeasurementTexts &texts, std::int32_t espesorRef,
                              const colour::Coordenadas &coordenadas)
{
    if (!m_history)
        return;
    // Called while the table's row is already written: nothing here may end
    // the command, so a failure only leaves the sample unrecorded.
    try {
        m_history->record(history::fourWavelengthRecord(nombre, etiqueta, texts, espesorRef, coordenadas));
    } catch (const std::exception &error) {
        qWarning("ZINTRA: la muestra no se pudo registrar en el historial: %s", error.what());
    }
}
