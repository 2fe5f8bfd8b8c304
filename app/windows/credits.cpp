#include "app/windows/credits.h"

#include "app/windows/pictures.h"
#include "platform/fonts.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

namespace app {

namespace {

const QString kNameFamily = QStringLiteral("DejaVu Sans");
const QString kLineFamily = QStringLiteral("Liberation Sans");

} // namespace

QFont nameFont()
{
    return platform::pixelFont(kNameFamily, 27, true);
}

QFont registeredFont()
{
    return platform::pixelFont(kNameFamily, 13, true);
}

QFont groupFont()
{
    return platform::pixelFont(kLineFamily, 16, true);
}

QFont institutionFont()
{
    return platform::pixelFont(kLineFamily, 13, true);
}

QFont yearFont()
{
    // Liberation Sans of 11 pixels is the window font: the year shares its
    // font engine with the window's other texts rather than loading another.
    return platform::windowFont();
}

QLabel *creditLabel(QWidget *parent, const QString &text, const QFont *font, LabelColour colour)
{
    auto *label = new QLabel(text, parent);
    if (font)
        label->setFont(*font);
    if (colour != LabelColour::WindowText) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText,
                         colour == LabelColour::Purple ? QColor(128, 0, 128) : QColor(Qt::black));
        label->setPalette(palette);
    }
    label->adjustSize();
    return label;
}

void placeAt(QLabel *label, int left, int top)
{
    label->adjustSize();
    label->move(left, top);
}

void placeCentred(QLabel *label, int centreX, int top)
{
    label->adjustSize();
    // The width is right only after adjustSize(). The division drops the half pixel: a label 101
    // pixels wide centred on 200 starts at 200 - 50 = 150.
    label->move(centreX - label->width() / 2, top);
}

void placeAfter(QLabel *label, const QLabel *before, int gap)
{
    label->adjustSize();
    // Reads the other label's present place and width, so that label has to be placed first.
    label->move(before->x() + before->width() + gap, before->y());
}

QLabel *logoLabel(QWidget *parent, int left, int top, int width, int height)
{
    auto *label = new QLabel(parent);
    label->setPixmap(pngPicture(QStringLiteral(":/zintra/logo.png")));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(left, top, width, height);
    return label;
}

} // namespace app
