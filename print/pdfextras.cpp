/*
 * Places two enlarged pictures and then rows of three swatches below a printed table, going on to
 * a new page where the height runs out.
 */
#include "print/pdfextras.h"

#include <algorithm>

namespace print {

PdfExtras layOutPdfExtras(int height, const QRect &table, const QRect &plane, const QRect &scale,
                          int swatchCount, int ascent, int descent)
{
    PdfExtras extras;
    const int gap = height / 55; // one table row
    const int left = table.left();

    const QPoint planeAt = plane.topLeft() * kPictureScale;
    const QPoint scaleAt = scale.topLeft() * kPictureScale;
    // Plane and scale keep their offsets from a shared origin, so the height runs from there to
    // the lower of their two bottoms.
    const int picturesHeight = std::max(planeAt.y() + plane.height() * kPictureScale,
                                        scaleAt.y() + scale.height() * kPictureScale);
    int page = 0;
    int top = table.bottom() + gap;
    if (top + picturesHeight > height) {
        page = 1;
        top = 0;
    }
    extras.picturesPage = page;
    extras.plane = QRect(QPoint(left, top) + planeAt, plane.size() * kPictureScale);
    extras.scale = QRect(QPoint(left, top) + scaleAt, scale.size() * kPictureScale);
    top += picturesHeight + gap;

    const int rowPitch = gap;
    const int box = rowPitch * 3 / 4;
    const int columnWidth = (table.right() - left) / 3;
    for (int slot = 0; slot < swatchCount; ++slot) {
        if (slot % 3 == 0 && slot > 0)
            top += rowPitch;
        // Tested only at the start of a row, so its swatches stay on one page.
        if (slot % 3 == 0 && top + rowPitch > height) {
            ++page;
            top = 0;
        }
        const int x = left + (slot % 3) * columnWidth;
        // Centres the text on the box: with box 75, ascent 40 and descent 10, the baseline lies 52
        // below the top.
        extras.swatches.append(
            {page, QRect(x, top, box, box), QPoint(x + box + box / 2, top + (box + ascent - descent) / 2)});
    }
    return extras;
}

} // namespace print
