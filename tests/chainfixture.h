#pragma once
// A small history for the chain's tests: records, a blend trial with its two
// wines (numbers that are NULL) and a correction, in a known chain order.

#include "history/record.h"
#include "history/store.h"
#include "historyfixture.h"

#include <QStringList>

namespace chainfixture {

inline history::Record trialOf(const history::Record &a, const history::Record &b)
{
    colour::Coordenadas predicted;
    predicted.L = 48.25;
    predicted.a = 43.5;
    predicted.b = 3.125;
    history::Record trial = history::blendTrialRecord(
        QStringLiteral("Ensayo"), {{a.uuid, a.label, 0.25}, {b.uuid, b.label, 0.75}}, 2, {380, 385, 780},
        {0.75, 0.5, 0.0625}, {0.5, 0.625, 0.5, 0.25}, predicted);
    history::stampNew(trial);
    return trial;
}

// Writes, in this chain order: records A (1), B (2), C (3), the trial T (4)
// with its wines (5, 6), and the correction of B's label (7). Returns the
// UUIDs A, B, C, T and the correction's.
inline QStringList fill(history::Store &store)
{
    const history::Record a = historyfixture::fourWavelengths(QStringLiteral("Garnacha"));
    const history::Record b = historyfixture::fourWavelengths(QStringLiteral("Tempranillo"));
    const history::Record c = historyfixture::fourWavelengths(QStringLiteral("Graciano"));
    const history::Record t = trialOf(a, b);
    store.insert({a, b, c, t});
    const history::AuditEntry change
        = store.change(b.uuid, history::Field::Label, QStringLiteral("Tempranillo 2"),
                       QStringLiteral("mal escrita"), QStringLiteral("Luis"));
    return {a.uuid, b.uuid, c.uuid, t.uuid, change.uuid};
}

} // namespace chainfixture
