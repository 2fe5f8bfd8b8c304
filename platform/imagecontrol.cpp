#include "platform/imagecontrol.h"

#include <QPainter>

namespace platform {

ImageControl::ImageControl(QWidget *parent) : QWidget(parent) {}

void ImageControl::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ImageControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

} // namespace platform
