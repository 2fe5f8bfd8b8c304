#include "platform/replacefile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace platform {

std::optional<ReplaceFailure> replaceFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isDir())
        return ReplaceFailure {ReplaceFailure::Kind::Folder, QStringLiteral("Is a directory")};
    if (info.exists() && !info.isFile())
        return ReplaceFailure {ReplaceFailure::Kind::NotPlainFile, QStringLiteral("Not a plain file")};

    // Unbuffered: Qt 6.4's QSaveFile::commit() does not notice a failure of
    // the final flush of its buffer (a full disk) and would put the cut-off
    // file in place. Written straight through, a short write shows here, and
    // the write of the rest that follows it fails with the system's reason.
    QSaveFile file(path);
    const auto failed = [&] { return ReplaceFailure {ReplaceFailure::Kind::System, file.errorString()}; };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed();
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return failed(); // the old file is untouched
        written += count;
    }
    if (!file.commit())
        return failed();
    return std::nullopt;
}

} // namespace platform
