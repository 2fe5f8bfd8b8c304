/*
 * Reads text files of uncertain encoding and writes files by replacement, reporting failures as
 * platform::Error with a Spanish message. On reading, the bytes are fetched up to a size limit,
 * then decodeTextFile weighs UTF-8 against Windows-1252 by means of utf8Sequence. Bad bytes in a
 * text judged to be UTF-8 do not stop the reading; they lead to a notice naming the first line
 * affected. Writing passes the bytes on unchanged and only translates the kind of failure.
 */
#include "exchange/textfile.h"

#include "platform/error.h"
#include "platform/regularfile.h"
#include "platform/replacefile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace exchange {

namespace {

platform::Error cannot(const char *verb, const QString &path, const QString &reason)
{
    // All three values are filled in by one call, so a "%3" in the path is not mistaken for a
    // placeholder.
    return platform::Error(QStringLiteral("No se puede %1 el archivo \"%2\": %3")
                               .arg(QLatin1String(verb), QDir::toNativeSeparators(path), reason)
                               .toStdString());
}

} // namespace

namespace {

// The length of the valid UTF-8 sequence at bytes[i] (1 for ASCII), or 0.
int utf8Sequence(const QByteArray &bytes, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned min = 0;
    unsigned code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data is invalid; the test also keeps the loop below
    // from reading past it.
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 B1 starts as 3 and becomes 3 * 64 + 49 = 241,
        // the letter ñ.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses codes written longer than necessary (C0 80 gives 0, below the minimum 0x80),
    // surrogate halves and values beyond Unicode's last code.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

DecodedText decodeTextFile(const QByteArray &bytes)
{
    // Valid multi-byte sequences against bytes that fit none: a text that
    // has more of the first is UTF-8 with a few stray bytes; Windows-1252
    // text almost never forms a valid sequence.
    qsizetype multiByte = 0, invalid = 0, firstInvalid = -1;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8Sequence(bytes, i);
        if (length == 0) {
            if (firstInvalid < 0)
                firstInvalid = i;
            ++invalid;
            // Only one byte is passed over, so a valid sequence right after a bad byte is still
            // found.
            ++i;
            continue;
        }
        // ASCII reads the same in both encodings, so it does not count for either side.
        multiByte += length > 1 ? 1 : 0;
        i += length;
    }
    DecodedText decoded;
    // A tie goes to Windows-1252. For "año" with the single byte F1, there is one invalid byte
    // against no sequence, and the ñ is kept.
    if (invalid > 0 && multiByte <= invalid) {
        QStringDecoder cp1252("windows-1252");
        // Qt offers this encoding by name only in some builds, so the decoder is checked before
        // use.
        if (!cp1252.isValid())
            throw platform::Error("Windows-1252 text conversion is not available");
        decoded.text = cp1252.decode(bytes);
    } else {
        decoded.text = QString::fromUtf8(bytes); // each stray byte becomes U+FFFD
        if (invalid > 0) {
            // Its line, counting line ends as the import does (CR LF, LF, CR).
            decoded.badLine = 1;
            for (qsizetype i = 0; i < firstInvalid; ++i)
                if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
                    ++decoded.badLine;
        }
    }
    if (decoded.text.startsWith(QChar(0xFEFF)))
        decoded.text.remove(0, 1);
    return decoded;
}

QString decodeText(const QByteArray &bytes)
{
    return decodeTextFile(bytes).text;
}

QString readTextFile(const QString &path, QString *notice)
{
    platform::FileProblem problem;
    const std::string bytes
        = platform::readRegularFile(QFile::encodeName(path).toStdString(), kMaxImportBytes, problem);
    if (problem)
        throw cannot("leer", path, QString::fromStdString(problem.reason(kMaxImportBytes)));
    const DecodedText decoded = decodeTextFile(QByteArray::fromStdString(bytes));
    // The notice is written only when there is something to report; otherwise the caller's string
    // keeps its earlier content.
    if (notice && decoded.badLine > 0)
        *notice
            = QStringLiteral("El archivo \"%1\" es UTF-8 salvo en la línea %2, que tiene bytes no válidos: "
                             "se leen como \uFFFD.")
                  .arg(QDir::toNativeSeparators(path))
                  .arg(decoded.badLine);
    return decoded.text;
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    if (const auto failure = platform::replaceFile(path, bytes)) {
        switch (failure->kind) {
        case platform::ReplaceFailure::Kind::Folder:
            throw cannot("guardar", path, QStringLiteral("es una carpeta"));
        case platform::ReplaceFailure::Kind::NotPlainFile:
            throw cannot("guardar", path, QStringLiteral("no es un archivo normal"));
        case platform::ReplaceFailure::Kind::System:
            // Only this kind uses the reason supplied with the failure; the two above have fixed
            // texts.
            break;
        }
        throw cannot("guardar", path, failure->reason);
    }
}

} // namespace exchange
