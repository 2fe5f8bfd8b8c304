#pragma once
// "Ensayos de mezcla": which blend of some wines gives a target colour, and
// what colour a blend of given proportions will have (blend/mixture.h,
// blend/solver.h).
//
// The wines (2 to 6) come from the Espectros list, from the history
// (records with a spectrum or with the four absorbances) or from the
// results table (rows serve as targets only: the table keeps coordinates,
// not absorbances). Per wine a minimum and a maximum in % and the volume at
// hand in L; for the blend a reference path (the wine type), a total volume
// (empty: none) and the target, typed as L*, a*, b* or taken from a
// candidate with "Usar como objetivo". "Calcular mezcla" (or Enter) finds
// the proportions closest to the target and writes them into the wines'
// "Proporción %" and "Litros" cells; typing a proportion predicts that
// blend at once (once the proportions add up to 100 %; past a wine's
// limits it is predicted all the same, the status line names the limit and
// the blend cannot be registered). Below: the
// predicted L*, a*, b*, C*, h*, IC and shade, ΔE00 to the target with the
// comparison window's verdict against the tolerance, and the two swatches
// side by side (and the measured blend's once compared); the status line says how close an unreachable target
// comes and which limit holds it back. "Registrar ensayo" records the blend shown in the history (method
// "Mezcla prevista": its wines' record UUIDs, names and fractions, the mixed absorbances and the predicted
// colour), under a name the user confirms. Once the real blend is measured, "Comparar con la medición" on its
// record (or row, or spectrum) shows the measured colour against the prediction: ΔE00 and ΔL*, Δa*, Δb*,
// measured minus predicted, so the lab sees how far its wines depart from the rule; when the prediction is a
// registered trial and the measurement a history record, the history links the two (an audit row on the
// trial). A trial recorded earlier is reopened from the history with "Abrir ensayo": its recorded prediction
// becomes the one compared (and linked), the wines table stays as it is.
//
// The window reaches the rest of the program only through Sources. Esc or
// Cerrar closes it; every box goes through platform::Messages.

#include "blend/limits.h"
#include "blend/mixture.h"
#include "compare/colourdifference.h"
#include "history/record.h"
#include "spectra/spectrum.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace platform {
class Messages;
}

namespace app {

class BlendWindow : public QWidget
{
    Q_OBJECT
public:
    // A wine or a colour the window may use.
    struct Candidate
    {
        QString name;
        QString origin; // shown beside the name: "Espectros", "Historial, 17/12/2026 10:03", "Tabla, fila 3"
        std::optional<spectra::Spectrum> spectrum;
        std::optional<std::array<double, 4>> absorbances; // A450 … A630, when there is no spectrum
        double measuredPath = 10; // mm, of the spectrum or the absorbances
        std::optional<compare::Lab> lab; // its colour, to be taken as the target
        QString uuid; // the history record's
        // A blend trial's wines: the candidate is a trial, never a wine.
        std::vector<history::BlendPart> blendParts;
        bool isWine() const { return spectrum || absorbances; }
        bool isTrial() const { return !blendParts.empty(); }
    };
    // What the window reads from the rest of the program.
    struct Sources
    {
        std::function<QList<Candidate>()> spectra; // the Espectros list
        std::function<QList<Candidate>(const QString &labelText)> history; // newest first
        std::function<QList<Candidate>()> table; // the results table's rows
        // Records a trial in the history (stamped and queued there);
        // returns its UUID.
        std::function<QString(history::Record)> recordTrial;
        // Links a registered trial to the record of its measured blend.
        std::function<void(const QString &trialUuid, const QString &measuredUuid)> linkMeasurement;
    };

    // The wines table's columns.
    enum Column { NombreVino, OrigenVino, Minimo, Maximo, Disponible, Proporcion, Litros, ColumnCount };
    static constexpr int kMaxWines = 6;

    BlendWindow(platform::Messages &messages, Sources sources, QWidget &main, QWidget *parent = nullptr);

    // The commands, as the buttons and keys run them.
    void ListarCandidatos();
    void AnadirVinoClick();
    void QuitarVinoClick();
    void UsarComoObjetivoClick();
    void CalcularMezclaClick();
    void CompararMedicionClick();
    void RegistrarEnsayoClick();
    void AbrirEnsayoClick();

    QComboBox *Origen = nullptr; // Espectros, Historial, Tabla de resultados
    QLineEdit *Buscar = nullptr; // part of a history label
    QListWidget *Candidatos = nullptr;
    QPushButton *AnadirVino = nullptr;
    QPushButton *UsarComoObjetivo = nullptr;
    QPushButton *CompararMedicion = nullptr; // the chosen candidate as the blend measured
    QPushButton *AbrirEnsayo = nullptr; // the chosen trial's recorded prediction
    QTableWidget *Vinos = nullptr;
    QPushButton *QuitarVino = nullptr;
    QComboBox *Referencia = nullptr; // 2 or 10 mm
    QLineEdit *VolumenTotal = nullptr;
    QLineEdit *ObjetivoL = nullptr;
    QLineEdit *ObjetivoA = nullptr;
    QLineEdit *ObjetivoB = nullptr;
    QLineEdit *Tolerancia = nullptr;
    QPushButton *CalcularMezcla = nullptr;
    QPushButton *RegistrarEnsayo = nullptr;
    QLabel *Prediccion = nullptr; // L*, a*, b*, C*, h*, IC, tonalidad
    QLabel *DeltaE = nullptr; // ΔE00 to the target
    QLabel *Veredicto = nullptr; // Dentro / Fuera
    QLabel *MuestraObjetivo = nullptr; // the target's swatch
    QLabel *MuestraMezcla = nullptr; // the blend's swatch
    QLabel *MuestraMedida = nullptr; // the measured blend's, once compared
    QLabel *Comparacion = nullptr; // predicted against measured
    QLabel *Estado = nullptr;
    QPushButton *Cerrar = nullptr;

    // The wines chosen, in the table's order, and the last prediction.
    const std::vector<Candidate> &wines() const { return m_wines; }
    const std::optional<blend::Prediction> &prediction() const { return m_prediction; }
    // The registered trial the prediction is, empty when it is none.
    const QString &trialUuid() const { return m_trial.uuid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void addWineRow(const Candidate &candidate);
    void proportionEdited(int row, int column);
    blend::Mixer mixer() const;
    // What the status line says when a wine of four absorbances makes a
    // blend of spectra go by the four wavelengths; empty otherwise.
    QString methodNote() const;
    // What the wines table and the total volume hold; a figure that cannot
    // be read raises platform::Error naming it.
    std::optional<double> totalVolume() const;
    std::vector<std::string> wineNames() const;
    std::vector<blend::WineLimits> typedLimits() const;
    double referencePath() const;
    std::optional<compare::Lab> target(bool ask);
    void showPrediction(const blend::Prediction &prediction, std::vector<double> fractions);
    void clearPrediction();
    QString cellText(int row, int column) const;
    void setCell(int row, int column, const QString &text, bool editable);

    platform::Messages &m_messages;
    Sources m_sources;
    QWidget &m_main;
    QList<Candidate> m_candidates; // what Candidatos lists
    std::vector<Candidate> m_wines; // the rows of Vinos
    std::optional<blend::Prediction> m_prediction;
    std::vector<double> m_fractions; // of the prediction, one per wine (none for an opened trial)
    struct Trial
    {
        QString uuid;
        QString label;
    } m_trial; // the trial the prediction was recorded as
    bool m_filling = false; // the window writes Vinos: no prediction per cell
};

} // namespace app
