/*
 * Ties the canvas's change notice to update(), which only queues a repaint, so bursts of drawing
 * share one paint.
 */
#include "platform/imagecontrol.h"

#include <QPainter>

namespace platform {

ImageControl::ImageControl(QWidget *parent) : QWidget(parent)
{
    m_canvas.setChangedHandler([this] { update(); });
}

void ImageControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_canvas.image());
}

} // namespace platform
