#include "app/windows/pictures.h"

#include <QImage>
#include <QImageReader>

namespace app {

QPixmap pngPicture(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false); // the built-in PNG reader, no plugin asked
    return QPixmap::fromImage(reader.read());
}

} // namespace app
