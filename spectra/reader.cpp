#include "spectra/reader.h"

#include "platform/error.h"
#include "platform/regularfile.h"
#include "spectra/cgats.h"
#include "spectra/textlayout.h"

#include <cstring>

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

std::vector<Spectrum> readCgatsBytes(std::string_view bytes, const std::string &file, ValueKind kind)
{
    return finishSpectra(readCgats(bytes, file, baseNameOf(file), kind), file);
}

std::vector<Spectrum> readSpectrumFile(const std::string &file, ValueKind kind)
{
    // Read once, here: the CGATS parser gets these same bytes, so that the
    // size limit and the regular-file check cover what it parses too.
    platform::FileProblem problem;
    const std::string bytes = platform::readRegularFile(file, kMaxFileBytes, problem);
    switch (problem.kind) {
    case platform::FileProblem::Kind::None:
        break;
    case platform::FileProblem::Kind::Folder:
        throw platform::Error(fileTag(file) + " es una carpeta");
    case platform::FileProblem::Kind::NotRegular:
        throw platform::Error(fileTag(file) + ": no es un archivo normal");
    case platform::FileProblem::Kind::TooLarge:
        throw platform::Error(fileTag(file) + ": el archivo pasa de 64 MiB");
    case platform::FileProblem::Kind::CannotOpen:
    case platform::FileProblem::Kind::CannotRead:
        cannotOpen(file, problem.error);
    }
    if (bytes.empty() || bytes == "\xEF\xBB\xBF")
        throw platform::Error(fileTag(file) + ": el archivo está vacío");

    if (isCgatsName(file))
        return readCgatsBytes(bytes, file, kind);
    return readSpectrumText(bytes, file, kind);
}

} // namespace spectra
