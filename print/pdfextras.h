#pragma once
// What the PDF report adds below the printed table, as plain data: the a*-b*
// plane and the L* scale placed as the main window shows them side by side,
// then each computed sample's colour swatch with its label, three to a line.
// Positions are device pixels of a page `height` pixels high (at 1200 dpi,
// A4 with Qt's default margins is 9583 x 13699 px); each item carries the page
// it stands on, 0 being the report's own page.
//
// One table row's height (height / 55, whole pixels) separates the table from
// the pictures and the pictures from the swatches, and is the swatch lines'
// pitch. The pictures go to the top of a new page when they do not fit under
// the table; a line of swatches that would cross the page's bottom starts a
// new page at its top. A swatch is 3/4 of the pitch square, and its label's
// baseline centres the text's ascent and descent on it, half a swatch to its
// right. Example: on A4, a table whose box ends at y 1016 starts the
// pictures' area at y 1265 (1016 + 249), and the window's plane at (1, 2)
// lands 12 and 24 device pixels into it: each screen pixel is a square of
// 12 device pixels.

#include <QList>
#include <QPoint>
#include <QRect>

namespace print {

// Each screen pixel of the window's pictures is drawn as a square of this
// many device pixels: at 1200 dpi the plane is 77 mm wide.
inline constexpr int kPictureScale = 12;

struct PdfSwatchPlace
{
    int page = 0;
    QRect box; // filled with the colour and framed
    QPoint labelBaseline;

    bool operator==(const PdfSwatchPlace &) const = default;
};

struct PdfExtras
{
    int picturesPage = 0;
    QRect plane; // where each picture is drawn
    QRect scale;
    QList<PdfSwatchPlace> swatches;
};

// `table` is the report's table box (print::ReportLayout::table); `plane`
// and `scale` are the pictures' geometries in the window, in screen pixels;
// ascent and descent are the report font's on the page's device.
PdfExtras layOutPdfExtras(int height, const QRect &table, const QRect &plane, const QRect &scale,
                          int swatchCount, int ascent, int descent);

} // namespace print
