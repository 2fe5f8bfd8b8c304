// The main window's blend-trials command: the window, made on first use and
// kept beside the main one, with what it reads of the rest of the program
// (the Espectros list, the history, the results table).

#include "app/mainwindow/historylink.h"
#include "app/mainwindow/u1zintra.h"
#include "app/windows/blendwindow.h"
#include "app/windows/spectrawindow.h"
#include "compare/tablesamples.h"
#include "history/store.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

#include <atomic>
#include <cmath>

namespace {

// The records a history search offers: at most this many, newest first.
constexpr int kHistoryCandidates = 200;

// Turns one history record into a candidate for the blend window, or into nothing when the record
// cannot be used there. A trial needs its parts and a finite colour. Any other record needs either
// usable absorption data with a known path, or at least a finite L, a and b.
std::optional<app::BlendWindow::Candidate> historyCandidate(const history::CurrentRecord &current)
{
    const history::Record &r = current.record;
    app::BlendWindow::Candidate candidate;
    candidate.name = current.label;
    candidate.uuid = r.uuid;
    // The instant is shown at the offset stored with the record, not in this computer's zone:
    // 10:00 UTC with an offset of 7200 seconds reads 12:00.
    candidate.origin = QStringLiteral("Historial, ")
        + r.instant.toOffsetFromUtc(r.utcOffsetSeconds).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    candidate.measuredPath = r.pathMm;
    if (r.method == history::kMethodBlendTrial) {
        // A trial is compared and linked, never blended again.
        candidate.blendParts = r.blendParts;
        // isTrial() is asked after blendParts has been filled in above, so keep that order. A
        // trial that fails the test, or has a NaN or infinite coordinate, gets no lab and is
        // dropped just below.
        if (std::isfinite(r.L) && std::isfinite(r.a) && std::isfinite(r.b) && candidate.isTrial())
            candidate.lab = compare::Lab {r.L, r.a, r.b};
        if (!candidate.lab)
            return std::nullopt;
        // Returning here keeps a trial away from the branches below, so it never carries a
        // spectrum or absorbances.
        return candidate;
    }
    // A path of zero, a negative one, NaN or infinity counts as unknown. Both absorption branches
    // are then skipped, and the record can still be offered for its colour alone.
    const bool pathKnown = std::isfinite(r.pathMm) && r.pathMm > 0;
    // Wavelengths and values are paired by position, so lists of different lengths are not used as
    // a spectrum. Such a record still gets its four absorbances if its method is the
    // four-wavelength one.
    if (pathKnown && !r.wavelengths.empty() && r.wavelengths.size() == r.spectrumValues.size()) {
        spectra::Spectrum spectrum;
        spectrum.name = current.label.toStdString();
        spectrum.wavelengths = std::make_shared<const std::vector<double>>(r.wavelengths);
        spectrum.absorbances = r.spectrumValues;
        candidate.spectrum = std::move(spectrum);
    } else if (pathKnown && r.method == history::kMethodFourWavelengths) {
        std::array<double, 4> a = r.absorbances;
        // One negative or non-finite reading rejects all four, while zero is accepted: {0.2, 0,
        // 0.1, 0.3} passes and {0.2, -0.01, 0.1, 0.3} does not.
        if (std::all_of(a.begin(), a.end(), [](double v) { return std::isfinite(v) && v >= 0; }))
            candidate.absorbances = a;
    }
    // The colour is attached independently of the absorption data, so a candidate may have both.
    if (std::isfinite(r.L) && std::isfinite(r.a) && std::isfinite(r.b))
        candidate.lab = compare::Lab {r.L, r.a, r.b};
    if (!candidate.isWine() && !candidate.lab)
        return std::nullopt;
    return candidate;
}

} // namespace

void TForm1::Mezcla1Click()
{
    platform::guarded(m_messages, this, [this] {
        if (!m_blend) {
            app::BlendWindow::Sources sources;
            sources.spectra = [this] {
                QList<app::BlendWindow::Candidate> list;
                if (!m_spectra)
                    return list;
                for (const SpectraWindow::Row &row : m_spectra->rows()) {
                    app::BlendWindow::Candidate c;
                    c.name = QString::fromStdString(row.spectrum.name);
                    c.origin = QStringLiteral("Espectros, ") + QString::fromStdString(row.spectrum.file);
                    c.spectrum = row.spectrum;
                    c.measuredPath = row.path;
                    if (row.methods.hasColour())
                        c.lab = compare::Lab {row.reference.L, row.reference.a, row.reference.b};
                    list.append(std::move(c));
                }
                return list;
            };
            sources.history = [this](const QString &labelText) {
                QList<app::BlendWindow::Candidate> list;
                if (!m_history)
                    return list;
                static std::atomic<int> next {0};
                history::Store store(m_history->viewLocation(), QStringLiteral("zintra-blend-%1").arg(next++),
                                     history::Access::ReadOnly);
                history::Filter filter;
                filter.labelText = labelText;
                for (history::CurrentRecord record : store.find(filter, kHistoryCandidates)) {
                    // A search leaves the spectrum and a trial's wines out; those
                    // records are read whole.
                    if (history::isSpectrumMethod(record.record.method)
                        || record.record.method == history::kMethodBlendTrial)
                        if (auto whole = store.get(record.record.uuid))
                            record = std::move(*whole);
                    if (auto candidate = historyCandidate(record))
                        list.append(std::move(*candidate));
                }
                return list;
            };
            sources.table = [this] {
                QList<app::BlendWindow::Candidate> list;
                for (int row = 1; row < FilaActual; ++row) {
                    app::BlendWindow::Candidate c;
                    c.name = Resultados1->cells().cell(1, row);
                    c.origin = QStringLiteral("Tabla, fila %1").arg(row);
                    if (const compare::RowLab read = compare::readRowLab(Resultados1->cells(), row); read.lab)
                        c.lab = read.lab;
                    list.append(std::move(c));
                }
                return list;
            };
            sources.recordTrial = [this](history::Record trial) {
                if (!m_history)
                    throw platform::Error("El historial no está disponible");
                return m_history->record(std::move(trial));
            };
            sources.linkMeasurement = [this](const QString &trialUuid, const QString &measuredUuid) {
                if (!m_history)
                    throw platform::Error("El historial no está disponible");
                // A trial registered a moment ago may still be on its way.
                m_history->recorder().flush();
                static std::atomic<int> next {0};
                history::Store store(m_history->viewLocation(),
                                     QStringLiteral("zintra-blend-link-%1").arg(next++));
                const QString analyst = m_history->settings().analyst.trimmed();
                store.linkMeasuredBlend(trialUuid, measuredUuid,
                                        analyst.isEmpty() ? history::loginName() : analyst);
            };
            m_blend = new app::BlendWindow(m_messages, std::move(sources), *this, this);
        }
        bringForward(m_blend);
    });
}
