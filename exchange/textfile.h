#pragma once
// Text files in and out of the exchange commands.

#include <QByteArray>
#include <QString>

namespace exchange {

// Bytes of a text as a lab's files come: UTF-8 (a byte-order mark is
// dropped) or Windows-1252. Text that is UTF-8 but for a few stray bytes
// (more valid multi-byte sequences than bytes that fit none) stays UTF-8,
// each stray byte read as U+FFFD, and badLine names the line of the first
// (1-based; 0 when every byte is valid).
struct DecodedText
{
    QString text;
    long long badLine = 0;
};
DecodedText decodeTextFile(const QByteArray &bytes);
QString decodeText(const QByteArray &bytes);

// The largest file the import reads: far more than 50 samples need.
inline constexpr qint64 kMaxImportBytes = 4 * 1024 * 1024;

// A whole text file decoded as above. Raises platform::Error
// "No se puede leer el archivo "<name>": <reason>" when it cannot be read,
// is a folder, is not a regular file (a FIFO is never waited on: see
// platform/regularfile.h) or is larger than kMaxImportBytes.
// `notice`, when given, receives a message naming the line that held stray
// bytes in a UTF-8 file ("El archivo "F" es UTF-8 salvo en la línea 3, ...").
QString readTextFile(const QString &path, QString *notice = nullptr);

// Writes the bytes in place of the file, or leaves it untouched: a new file
// is written beside it and renamed over it. Raises platform::Error
// "No se puede guardar el archivo "<name>": <reason>".
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace exchange
