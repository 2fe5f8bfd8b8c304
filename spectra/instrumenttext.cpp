/*
 * Decodes bytes as UTF-8, falling back to Windows-1252 on a decoding error.
 */
#include "spectra/instrumenttext.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace spectra {

std::string instrumentText(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    // Stateless makes a multibyte sequence cut off at the end count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        text = ansi(view);
    }
    return text.trimmed().toStdString();
}

} // namespace spectra
