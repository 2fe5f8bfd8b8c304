#pragma once
// A bitmap with the drawing state of a picture control: brush colour, pen
// colour and position, and font (name, size in points, bold, colour). The
// state set by one drawing step stays in force for the next one, until a
// new bitmap puts it back to its defaults.
//
// Every pixel drawn is exactly the brush, pen or font colour: no
// antialiasing anywhere. Coordinates are pixels of the bitmap, (0, 0) at its
// top-left pixel, y downwards; anything drawn outside the bitmap is left out,
// whatever the size of the coordinates.
//
// Font sizes are points at 96 dots per inch whatever the screen: a size
// becomes a character height of round(points * 96 / 72) pixels (7 pt -> 9 px,
// 8 pt -> 11 px, 10 pt -> 13 px). "Arial" is drawn with Liberation Sans and
// "Times" with Liberation Serif, asked for by name because a system's own
// substitution of "Times" may point elsewhere.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>

namespace platform {

class Canvas
{
public:
    // Defaults, also after every new bitmap: white brush, black pen at
    // (0, 0), and the window font: "MS Sans Serif", 8 points, regular, black.
    Canvas();

    // A new white bitmap replaces the old one and everything drawn on it.
    void newBitmap(int width, int height);
    const QImage &image() const { return m_image; }

    void setBrushColor(const QColor &color) { m_brush = color.rgb(); }
    void setPenColor(const QColor &color) { m_pen = color.rgb(); }
    void setFontName(const QString &name) { m_fontName = name; }
    void setFontSize(int points) { m_fontPoints = points; }
    void setFontBold(bool bold) { m_fontBold = bold; }
    void setFontColor(const QColor &color) { m_fontColor = color.rgb(); }
    QColor brushColor() const { return QColor(m_brush); }
    QColor penColor() const { return QColor(m_pen); }
    QString fontName() const { return m_fontName; }
    int fontSize() const { return m_fontPoints; }
    bool fontBold() const { return m_fontBold; }
    QColor fontColor() const { return QColor(m_fontColor); }

    // Border flood fill: the pixel (x, y) and every pixel joined to it by a
    // horizontal or vertical step through pixels that are not black take the
    // brush colour. Nothing happens from a black pixel or outside the bitmap.
    void floodFill(int x, int y);

    // A line in the pen colour from the pen position to (x, y), covering the
    // start pixel and stopping one pixel short of (x, y); the pen then stands
    // at (x, y). A line to the pen's own position draws nothing.
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void line(int x1, int y1, int x2, int y2);

    // The text's box, its advance width by the font's full line height, with
    // its top-left corner at (x, y): first filled with the brush colour, then
    // the characters in the font colour.
    void textOut(int x, int y, const QString &text);
    // The box textOut would fill for this text with the current font.
    QSize textExtent(const QString &text) const;

    // The font textOut draws with: the family that stands in for the name,
    // the pixel height, bold, no antialiasing.
    QFont font() const;
    static int pixelHeight(int points);

    // Called after every change of the bitmap; a control repaints itself here.
    void setChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    QImage m_image;
    QRgb m_brush;
    QRgb m_pen;
    int m_penX = 0;
    int m_penY = 0;
    QString m_fontName;
    int m_fontPoints;
    bool m_fontBold;
    QRgb m_fontColor;
    std::function<void()> m_changed;
};

} // namespace platform
