#pragma once
// Every file the program reads because a person named it (a spectrum file,
// a text of measurements, a result file, a recovery copy, zintra-calc's
// arguments) is opened here, so that none of them can hang the program or
// fill its memory: a FIFO, a device or a socket is refused before anything
// is read from it. The file is opened with O_NONBLOCK (opening a FIFO that
// has no writer would otherwise wait for one forever), checked with fstat
// on the open descriptor (so that what is checked is what is read), and
// only then switched back to blocking reads.
//
// Nothing here raises: each caller turns a FileProblem into its own message.

#include <cstdint>
#include <string>

namespace platform {

struct FileProblem
{
    enum class Kind {
        None,
        CannotOpen, // `error` holds errno
        Folder,
        NotRegular, // a FIFO, a device, a socket
        TooLarge, // more than the caller's limit
        CannotRead, // `error` holds errno
    };
    Kind kind = Kind::None;
    int error = 0;

    explicit operator bool() const { return kind != Kind::None; }
    // The reason in Spanish, lower case: "es una carpeta", "no es un archivo
    // normal", "ocupa más de 64 MiB", or errno's (platform/systemerror.h).
    std::string reason(std::int64_t maxBytes) const;
};

// A descriptor open for blocking reads on a regular file, or -1 with
// `problem` set. The caller closes it.
int openRegularFile(const std::string &path, FileProblem &problem);

// The whole file, read once: at most maxBytes bytes (a larger file is
// refused without reading more than maxBytes + 1 of them). The buffer is
// sized from the file's size, so memory stays the file's size.
std::string readRegularFile(const std::string &path, std::int64_t maxBytes, FileProblem &problem);

} // namespace platform
