#pragma once
// The on-screen colour of a sample: its CIELAB colour (white D65) in sRGB,
// converted by Little CMS from a Lab profile with the D65 white to its
// built-in sRGB profile, relative colorimetric. A colour that sRGB cannot
// show is brought to the nearest displayable one channel by channel and
// flagged, so that a swatch can say so (a neutral grey, a* = b* = 0, always
// gives R = G = B). Where Little CMS's module cannot be loaded, swatchFor
// raises platform::Error("No se puede mostrar el color de la muestra: falta
// el módulo <path>") (compare/littlecmsmodule.h).

#include "compare/colourdifference.h"

#include <QColor>

namespace compare {

struct Swatch
{
    QColor colour; // 8 bits a channel, opaque
    bool outOfGamut = false;
};

Swatch swatchFor(const Lab &lab);

// The tooltip for an out-of-gamut swatch.
inline constexpr char kOutOfGamutTip[] = "Color fuera de la gama sRGB: la muestra se ve aproximada";

} // namespace compare
