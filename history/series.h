#pragma once
// A wine's series: its measurements oldest first, each with L*, a*, b*, C*,
// h* and its ΔE00 (CIEDE2000, Little CMS) to the series' first measurement.
// Voided runs ("Anulada") are left out; runs measured at the same instant
// keep the order the history gave them.
//   C* = √(a*² + b*²),  h* = atan2(b*, a*) in degrees, 0 ≤ h* < 360 (0 for
//   a neutral colour).
// Example: a first run L* 50, a* 40, b* 0 has C* 40, h* 0 and ΔE00 0.

#include "history/colourrun.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace history {

double chroma(double a, double b);
double hueAngle(double a, double b);

struct SeriesPoint
{
    QDateTime instant;
    QString label;
    QString uuid;
    double L = 0, a = 0, b = 0, C = 0, h = 0;
    double dE00 = 0; // to the series' first point
};

std::vector<SeriesPoint> wineSeries(const std::vector<ColourRun> &runs);

// Whether the runs give a chart a point: one of them not voided (a wine
// recorded only with its OIV indices has no colour run at all).
bool hasColour(const std::vector<ColourRun> &runs);

// h* moved by whole turns to lie within 180° of `reference`, so that a
// wine wandering between 359° and 1° moves by 2°, not 358°.
double hueNear(double hue, double reference);

// The instant as ISO 8601 (platform::isoInstant: "2026-12-16T19:15:27.123+01:00").
inline QString isoInstant(const QDateTime &instant)
{
    return platform::isoInstant(instant);
}

} // namespace history
