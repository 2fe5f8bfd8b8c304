#pragma once
// The samples' markers: the row number of a sample, in red "Times" of
// 8 points, bold (the bold is left over from the captions of the empty
// pictures), drawn as text over a box in the picture's brush colour, so that
// it hides whatever lies under it. Markers are only ever added.
//
// Positions are the top-left corners of the marker's box, with R() rounding
// halves to the even neighbour (products computed in long double):
//   a*-b* plane: x = R(3.5 a*) + 43 for rows 1 to 9, + 40 from row 10 on;
//                y = 250 - R(3.5 b*);
//   L* scale:    x = 20 for rows 1 to 9, 17 from row 10 on;
//                y = 291 - R(2.8 L* + 9).
// So the red wine of a* 40.75, b* 0.56, L* 51.5 in row 1 stands at (186, 248)
// on the plane and (20, 138) on the scale.
//
// Nothing is clipped or tested: a marker outside a bitmap leaves no trace.
// A product that does not round into a signed 32-bit integer raises
// "Invalid floating point operation"; an offset that takes it out of that
// range raises "Integer overflow".

#include "platform/celltable.h"

#include <QPoint>

#include <cstdint>
#include <vector>

namespace platform {
class Canvas;
}

namespace diagram {

QPoint planeMarkerPosition(int n, long double a, long double b);
QPoint scaleMarkerPosition(int n, long double L);

// Name "Times", size 8, colour red, in that order; the style stays.
void setMarkerFont(platform::Canvas &canvas);

// The marker of row n: the font on both canvases, then the number on the
// plane at (a*, b*), then on the scale at L*. An error in the scale's
// position comes after the plane's marker has been drawn.
void drawMarker(platform::Canvas &plane, platform::Canvas &scale, int n, long double a, long double b,
                long double L);

// The redraw of a selected row from the texts of its cells:
// 1. the marker font on both canvases;
// 2. in columns 5 to 9 of the row the first full stop becomes a comma, and
//    the table keeps the new text (for every row, with or without a sample);
// 3. only when row < filaActual: b* (column 9) and a* (column 8) are read
//    and the plane's marker drawn, then L* (column 5) is read and the
//    scale's marker drawn.
// A cell that is not a number (an empty one too) raises "'<text>' is not a
// valid floating point value"; the commas and whatever was drawn before the
// failing read stay.
void redrawMarker(platform::CellTable &cells, int row, std::int32_t filaActual, platform::Canvas &plane,
                  platform::Canvas &scale);

// Every sample's marker at once, rows 1 to filaActual − 1 (at most 50) in
// row order, each as redrawMarker draws it when its row is selected, but
// without changing any cell: a cell is read as the text the click would have
// left in it (its first full stop a comma). A row whose L*, a* or b* cell
// is not a number, or whose marker position raises (a value too large for
// the picture's integers), is skipped whole, nothing of it drawn, where a
// click would show an error box; the rows skipped are returned, in order.
// The marker font is set on both canvases first. Nothing is raised.
std::vector<int> drawAllMarkers(const platform::CellTable &cells, std::int32_t filaActual,
                                platform::Canvas &plane, platform::Canvas &scale);

} // namespace diagram
