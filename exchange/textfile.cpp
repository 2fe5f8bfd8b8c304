#include "exchange/textfile.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace exchange {

namespace {

platform::Error cannot(const char *verb, const QString &path, const QString &reason)
{
    return platform::Error(QStringLiteral("No se puede %1 el archivo \"%2\": %3")
                               .arg(QLatin1String(verb), QDir::toNativeSeparators(path), reason)
                               .toStdString());
}

} // namespace

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder cp1252("windows-1252");
        if (!cp1252.isValid())
            throw platform::Error("Windows-1252 text conversion is not available");
        text = cp1252.decode(bytes);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString readTextFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw cannot("leer", path, QStringLiteral("es una carpeta"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannot("leer", path, file.errorString());
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw cannot("leer", path, file.errorString());
    if (bytes.size() > kMaxImportBytes)
        throw cannot("leer", path,
                     QStringLiteral("ocupa más de %1 MiB").arg(kMaxImportBytes / (1024 * 1024)));
    return decodeText(bytes);
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw cannot("guardar", path, QStringLiteral("es una carpeta"));
    // Replacing a device or a pipe with a plain file would break the system.
    if (info.exists() && !info.isFile())
        throw cannot("guardar", path, QStringLiteral("no es un archivo normal"));
    // Unbuffered, so that a short write (a full disk) shows at the write and
    // the old file stays in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw cannot("guardar", path, file.errorString());
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            throw cannot("guardar", path, file.errorString());
        written += count;
    }
    if (!file.commit())
        throw cannot("guardar", path, file.errorString());
}

} // namespace exchange
