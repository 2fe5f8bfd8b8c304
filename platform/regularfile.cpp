#include "platform/regularfile.h"

#include "platform/systemerror.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string FileProblem::reason(std::int64_t maxBytes) const
{
    switch (kind) {
    case Kind::None:
        break;
    case Kind::CannotOpen:
    case Kind::CannotRead:
        return systemErrorText(error);
    case Kind::Folder:
        return "es una carpeta";
    case Kind::NotRegular:
        return "no es un archivo normal";
    case Kind::TooLarge:
        return "ocupa más de " + std::to_string(maxBytes >> 20) + " MiB";
    }
    return {};
}

int openRegularFile(const std::string &path, FileProblem &problem)
{
    problem = {};
    // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem = {FileProblem::Kind::CannotOpen, errno};
        return -1;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        problem = {FileProblem::Kind::CannotOpen, errno};
    } else if (S_ISDIR(info.st_mode)) {
        problem = {FileProblem::Kind::Folder, 0};
    } else if (!S_ISREG(info.st_mode)) {
        problem = {FileProblem::Kind::NotRegular, 0};
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            problem = {FileProblem::Kind::CannotOpen, errno};
    }
    // errno is already stored in problem, because close may overwrite it.
    if (problem) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string readRegularFile(const std::string &path, std::int64_t maxBytes, FileProblem &problem)
{
    std::string bytes;
    const int fd = openRegularFile(path, problem);
    if (fd < 0)
        return bytes;
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && info.st_size > maxBytes) {
        ::close(fd);
        problem = {FileProblem::Kind::TooLarge, 0};
        return bytes;
    }
    // The size is a hint only (the file may grow while it is read): the
    // limit is kept on what is actually read.
    bytes.resize(std::size_t(info.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (std::int64_t(used) > maxBytes)
                break;
            // Leaves at least one free byte, since a zero-length read would look like the end of
            // the file. A full buffer of 101 bytes grows to 4298, or to maxBytes + 1 if that is
            // less.
            bytes.resize(std::size_t(std::min<std::int64_t>(maxBytes + 1, std::int64_t(used) * 2 + 4096)));
        }
        const ssize_t count = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            problem = {FileProblem::Kind::CannotRead, errno};
            break;
        }
        if (count == 0)
            break;
        used += std::size_t(count);
    }
    ::close(fd);
    if (!problem && std::int64_t(used) > maxBytes)
        problem = {FileProblem::Kind::TooLarge, 0};
    bytes.resize(problem ? 0 : used);
    if (problem)
        bytes.shrink_to_fit();
    return bytes;
}

} // namespace platform
