#include "spectra/reader.h"

#include "platform/error.h"
#include "spectra/cgats.h"
#include "spectra/textlayout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace spectra {

namespace {

[[noreturn]] void cannotOpen(const std::string &file, int error)
{
    throw platform::Error("No se puede abrir " + fileTag(file) + ": " + std::strerror(error));
}

} // namespace

std::string baseNameOf(const std::string &file)
{
    std::string name = file.substr(file.find_last_of('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::vector<Spectrum> readSpectrumText(std::string_view bytes, const std::string &file, ValueKind kind)
{
    return finishSpectra(parseSpectrumText(bytes, file, baseNameOf(file), kind), file);
}

std::vector<Spectrum> readSpectrumFile(const std::string &file, ValueKind kind)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error)
        cannotOpen(file, error.value());
    if (std::filesystem::is_directory(status))
        throw platform::Error(fileTag(file) + " es una carpeta");

    struct Closer
    {
        void operator()(std::FILE *stream) const { std::fclose(stream); }
    };
    const std::unique_ptr<std::FILE, Closer> stream(std::fopen(file.c_str(), "rb"));
    if (!stream)
        cannotOpen(file, errno);
    // Read at most one byte past the limit: a special file has no size to ask.
    std::string bytes;
    char block[65536];
    for (;;) {
        const std::size_t size = std::fread(block, 1, sizeof block, stream.get());
        bytes.append(block, size);
        if (std::int64_t(bytes.size()) > kMaxFileBytes)
            throw platform::Error(fileTag(file) + ": el archivo pasa de 64 MiB");
        if (size < sizeof block)
            break;
    }
    if (std::ferror(stream.get()))
        cannotOpen(file, errno);
    if (bytes.empty() || bytes == "\xEF\xBB\xBF")
        throw platform::Error(fileTag(file) + ": el archivo está vacío");

    if (isCgatsName(file))
        return finishSpectra(readCgats(file, file, baseNameOf(file), kind), file);
    return readSpectrumText(bytes, file, kind);
}

} // namespace spectra
