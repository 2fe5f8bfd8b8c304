#pragma once
// A picture control: holds a Canvas and shows its bitmap unscaled from the
// top-left corner, clipped to the control; where the bitmap is smaller than
// the control, the parent shows through. Drawing on the canvas repaints the
// control by itself.

#include "platform/canvas.h"

#include <QWidget>

namespace platform {

class ImageControl : public QWidget
{
    Q_OBJECT
public:
    explicit ImageControl(QWidget *parent = nullptr);

    Canvas &canvas() { return m_canvas; }
    const Canvas &canvas() const { return m_canvas; }
    const QImage &image() const { return m_canvas.image(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Canvas m_canvas;
};

} // namespace platform
