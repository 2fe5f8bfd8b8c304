#pragma once
// Writing a whole file in place of another, or leaving it as it was: the
// bytes go to a new file beside the target (QSaveFile), which is renamed
// over it only once every byte is written. A reader never sees a cut-off
// file, and a failure (a full disk, a folder that cannot be written, a path
// through a file) leaves the old one untouched. A folder, a device or a pipe
// at the path is refused before anything is written: replacing one with a
// plain file would break the system.
//
// No fsync: these files guard against a lost window or a mistaken click, not
// against a lost machine.
//
// Nothing here raises: each caller says the failure in its own words.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

struct ReplaceFailure
{
    enum class Kind {
        Folder, // the path names a folder
        NotPlainFile, // a device, a pipe, a socket
        System, // the system refused the write: `reason`
    };
    Kind kind;
    // The reason in the system's words, as Qt gives it: "Is a directory",
    // "Not a plain file", "No space left on device", "Permission denied".
    QString reason;
};

// Writes `bytes` in place of `path` (creating it when it does not exist).
// Returns nothing when the file holds them.
std::optional<ReplaceFailure> replaceFile(const QString &path, const QByteArray &bytes);

} // namespace platform
