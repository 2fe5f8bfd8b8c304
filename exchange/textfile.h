#pragma once
// Text files in and out of the exchange commands.

#include <QByteArray>
#include <QString>

namespace exchange {

// Bytes of a text as a lab's files come: UTF-8 (a byte-order mark is
// dropped) or, when the bytes are not valid UTF-8, Windows-1252.
QString decodeText(const QByteArray &bytes);

// The largest file the import reads: far more than 50 samples need.
inline constexpr qint64 kMaxImportBytes = 4 * 1024 * 1024;

// A whole text file decoded as above. Raises platform::Error
// "No se puede leer el archivo "<name>": <reason>" when it cannot be read,
// is a folder or is larger than kMaxImportBytes.
QString readTextFile(const QString &path);

// Writes the bytes in place of the file, or leaves it untouched: a new file
// is written beside it and renamed over it. Raises platform::Error
// "No se puede guardar el archivo "<name>": <reason>".
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace exchange
