#pragma once
// The program's own pictures (the logo, the icon), read from its resources.
//
// Each is a PNG and is read as one, never left to QImageReader to guess:
// guessing, and even naming the format while letting it guess, makes Qt load
// every image plugin installed (gif, ico, jpeg...) to ask each whether it
// reads the file, at every start-up.

#include <QPixmap>
#include <QString>

namespace app {

// The PNG picture at `path` (":/zintra/logo.png"); a null pixmap when it
// cannot be read, as QPixmap(path) gives.
QPixmap pngPicture(const QString &path);

} // namespace app
