#pragma once
// One measurement of a wine's colour as the history hands it to what is
// worked out over time (a wine's series, control charts): when it was
// measured and its CIELAB coordinates, unrounded.

#include <QDateTime>
#include <QString>

namespace history {

struct ColourRun
{
    QDateTime instant; // when measured, with the workstation's UTC offset
    QString label; // the label as it stands now (after any correction)
    double L = 0, a = 0, b = 0; // unrounded
    bool voided = false; // "Anulada": left out of series and charts
    QString uuid; // the record's identity, made when it was measured
};

} // namespace history
