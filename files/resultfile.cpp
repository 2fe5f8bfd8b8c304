#include "files/resultfile.h"

#include "platform/error.h"
#include "platform/regularfile.h"
#include "platform/replacefile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>

namespace files {

namespace {

// Qt reaches this code page through ICU only; QStringConverter::encodingForName
// does not know the name.
constexpr char kCodePage[] = "windows-1252";
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfInput = '\x1A';

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

platform::Error cannot(const char *verb, const QString &path, const QString &reason)
{
    return platform::Error(QStringLiteral("Cannot %1 file \"%2\": %3")
                               .arg(QLatin1String(verb), shown(path), reason)
                               .toStdString());
}

platform::Error cannotSave(const QString &path, const QString &reason)
{
    return cannot("save", path, reason);
}

platform::Error cannotOpen(const QString &path, const QString &reason)
{
    return cannot("open", path, reason);
}

platform::Error cannotRead(const QString &path, const QString &reason)
{
    return cannot("read", path, reason);
}

// The system's reason as QFile gives it.
QString systemReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("No such file or directory");
    case EACCES:
        return QStringLiteral("Permission denied");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

void requireCodePage(bool valid)
{
    if (!valid)
        throw platform::Error("Windows-1252 text conversion is not available");
}

// The code page's converters, opened once for a whole table. Whether a text
// comes back unchanged from its bytes: the encoder flags a missing
// character, but drops a lone surrogate silently, so only the decoded bytes
// tell for sure. The encoder's error flag stays set once raised, which is
// fine: the first refusal ends the save.
class CodePage
{
public:
    CodePage() : m_encoder(kCodePage), m_decoder(kCodePage)
    {
        requireCodePage(m_encoder.isValid() && m_decoder.isValid());
    }

    bool roundTrips(const QString &text, QByteArray &bytes)
    {
        bytes = m_encoder.encode(text);
        return !m_encoder.hasError() && QString(m_decoder.decode(bytes)) == text;
    }

private:
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};

bool breaksLines(QChar c)
{
    return c == QLatin1Char(kCr) || c == QLatin1Char(kEndOfInput);
}

// "α" for a visible character, U+000D for a control or a lone surrogate.
QString describe(const QString &character)
{
    const char32_t code
        = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1]) : character[0].unicode();
    if (QChar::isPrint(code) && !QChar::isSurrogate(code))
        return QLatin1Char('"') + character + QLatin1Char('"');
    return QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
}

// The first character of a refused cell that the file cannot carry.
QString firstRefused(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1);
        QByteArray ignored;
        if (breaksLines(text[i]) || !CodePage().roundTrips(character, ignored))
            return character;
        if (pair)
            ++i;
    }
    return text; // not reached: a refused cell has such a character
}

QString lineCount(int lines)
{
    return lines == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(lines);
}

} // namespace

QByteArray encodeResultFile(const platform::CellTable &cells, int rows, const QString &fileName)
{
    CodePage codePage;
    QByteArray bytes;
    for (int column = 1; column <= kDataColumns; ++column) {
        for (int row = 1; row <= rows; ++row) {
            const QString &text = cells.cell(column, row);
            QByteArray line;
            if (!codePage.roundTrips(text, line) || text.contains(QLatin1Char(kCr))
                || text.contains(QLatin1Char(kEndOfInput))) {
                throw cannotSave(fileName,
                                 QStringLiteral("the character %1 in row %2, column %3 cannot be "
                                                "stored in a result file")
                                     .arg(describe(firstRefused(text)))
                                     .arg(row)
                                     .arg(column));
            }
            bytes += line;
            bytes += kCr;
            bytes += kLf;
            if (bytes.size() > kMaxFileBytes)
                throw cannotSave(fileName,
                                 QStringLiteral("the table's text is larger than %1 MiB, the most "
                                                "a result file may hold")
                                     .arg(kMaxFileBytes / (1024 * 1024)));
        }
    }
    return bytes;
}

ResultFileContents decodeResultFile(QByteArrayView bytes, const QString &fileName)
{
    QStringDecoder decoder(kCodePage);
    requireCodePage(decoder.isValid());

    qsizetype end = bytes.indexOf(kEndOfInput);
    if (end < 0)
        end = bytes.size();

    ResultFileContents contents;
    qsizetype at = 0;
    while (at < end) {
        if (contents.lines == kMaxLines)
            throw cannotRead(
                fileName,
                QStringLiteral("it has more than %1 lines; a result file has at most %1").arg(kMaxLines));
        qsizetype lineEnd = bytes.sliced(at, end - at).indexOf(kCr);
        lineEnd = lineEnd < 0 ? end : at + lineEnd;
        contents.buffer[static_cast<std::size_t>(contents.lines)]
            = decoder.decode(bytes.sliced(at, lineEnd - at));
        ++contents.lines;
        at = lineEnd + 1;
        if (at < end && bytes[at] == kLf)
            ++at;
    }

    contents.rows = (contents.lines + 1) / kDataColumns;
    if (contents.rows == 0)
        throw cannotRead(
            fileName,
            QStringLiteral("it has %1, too few to hold a row of the table").arg(lineCount(contents.lines)));
    return contents;
}

void writeResultFile(const QString &path, const platform::CellTable &cells, int rows)
{
    // Refusals first: nothing is written for a table the file cannot carry.
    const QByteArray bytes = encodeResultFile(cells, rows, path);

    if (const auto failure = platform::replaceFile(path, bytes)) {
        switch (failure->kind) {
        case platform::ReplaceFailure::Kind::Folder:
            throw cannotSave(path, QStringLiteral("it is a folder"));
        case platform::ReplaceFailure::Kind::NotPlainFile:
            throw cannotSave(path, QStringLiteral("it is not a plain file"));
        case platform::ReplaceFailure::Kind::System:
            break;
        }
        throw cannotSave(path, failure->reason);
    }
}

ResultFileContents readResultFile(const QString &path)
{
    // Opened without blocking and checked on the open file: a FIFO chosen
    // by mistake is refused instead of hanging the window.
    platform::FileProblem problem;
    const std::string bytes
        = platform::readRegularFile(QFile::encodeName(path).toStdString(), kMaxFileBytes, problem);
    switch (problem.kind) {
    case platform::FileProblem::Kind::None:
        break;
    case platform::FileProblem::Kind::Folder:
        throw cannotOpen(path, QStringLiteral("it is a folder"));
    case platform::FileProblem::Kind::NotRegular:
        throw cannotOpen(path, QStringLiteral("it is not a plain file"));
    case platform::FileProblem::Kind::TooLarge:
        throw cannotRead(path,
                         QStringLiteral("it is larger than %1 MiB, too large for a result file")
                             .arg(kMaxFileBytes / (1024 * 1024)));
    case platform::FileProblem::Kind::CannotOpen:
        throw cannotOpen(path, systemReason(problem.error));
    case platform::FileProblem::Kind::CannotRead:
        throw cannotRead(path, systemReason(problem.error));
    }
    return decodeResultFile(QByteArray::fromStdString(bytes), path);
}

} // namespace files
