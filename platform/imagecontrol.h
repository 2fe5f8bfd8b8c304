#pragma once
// A picture control: shows a bitmap unscaled from its top-left corner,
// clipped to the control; what lies outside the bitmap shows the parent.

#include <QImage>
#include <QWidget>

namespace platform {

class ImageControl : public QWidget
{
    Q_OBJECT
public:
    explicit ImageControl(QWidget *parent = nullptr);
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

} // namespace platform
