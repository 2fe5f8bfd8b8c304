/*
 * Builds fonts sized in pixels; the window font also carries a sans-serif hint for Qt's matching
 * when its family is missing.
 */
#include "platform/fonts.h"

#include <QGuiApplication>

namespace platform {

QFont windowFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kWindowFontPixels);
    return font;
}

QFont pixelFont(const QString &family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace platform
