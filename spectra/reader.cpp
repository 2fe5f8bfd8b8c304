#include "spectra/reader.h"

#include "platform/error.h"
#include "platform/regularfile.h"
#include "platform/sha256.h"
#include "platform/systemerror.h"
#include "spectra/cgats.h"
#include "spectra/compounddocument.h"
#include "spectra/gramsspc.h"
#include "spectra/jascojws.h"
#include "spectra/jcampdx.h"
#include "spectra/shimadzuspc.h"
#include "spectra/textlayout.h"

namespace spectra {

namespace {

[[noreturn]] void cannotOpen(const std::string &file, int error)
{
    throw platform::Error("No se puede abrir " + fileTag(file) + ": " + platform::systemErrorText(error));
}

// The file's bytes, read once: every reader gets these same bytes, so that
// the size limit and the regular-file check cover what it parses too.
std::string readBytes(const std::string &file)
{
    platform::FileProblem problem;
    std::string bytes = platform::readRegularFile(file, kMaxFileBytes, problem);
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
    // A file holding nothing but a UTF-8 byte order mark counts as empty too.
    if (bytes.empty() || bytes == "\xEF\xBB\xBF")
        throw platform::Error(fileTag(file) + ": el archivo está vacío");
    return bytes;
}

} // namespace

std::string baseNameOf(const std::string &file)
{
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    std::string name = file.substr(file.find_last_of('/') + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place is part of the name: ".perfil" stays as it is instead of becoming
    // empty.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string readerName(FileReader reader)
{
    switch (reader) {
    case FileReader::Text:
        return "texto";
    case FileReader::Cgats:
        return "CGATS";
    case FileReader::Grams:
        return "GRAMS SPC";
    case FileReader::Shimadzu:
        return "Shimadzu UVProbe";
    case FileReader::Jasco:
        return "JASCO Spectra Manager";
    case FileReader::Jcamp:
        return "JCAMP-DX";
    }
    return {};
}

std::vector<Spectrum> readSpectrumText(std::string_view bytes, const std::string &file, ValueKind kind)
{
    return finishSpectra(parseSpectrumText(bytes, file, baseNameOf(file), kind), file);
}

std::vector<Spectrum> readCgatsBytes(std::string_view bytes, const std::string &file, ValueKind kind)
{
    return finishSpectra(readCgats(bytes, file, baseNameOf(file), kind), file);
}

ReadFile readRawSpectrumBytes(std::string_view bytes, const std::string &file, ValueKind kind)
{
    const std::string baseName = baseNameOf(file);
    if (isGramsSpc(bytes))
        return {readGramsSpc(bytes, file, baseName, kind), FileReader::Grams, {}};
    if (isJascoJws(bytes))
        return {readJascoJws(bytes, file, baseName, kind), FileReader::Jasco, {}};
    if (isCompoundDocument(bytes)) {
        const CompoundDocument document(bytes, file);
        if (isShimadzuSpc(document))
            return {readShimadzuSpc(document, file, baseName, kind), FileReader::Shimadzu, {}};
        if (isJascoJws(document))
            return {readJascoJws(document, file, baseName, kind), FileReader::Jasco, {}};
        throw platform::Error(fileTag(file)
                              + ": documento compuesto (OLE2) que no es de Shimadzu ni de JASCO");
    }
    if (isJcampDx(bytes))
        return {readJcampDx(bytes, file, baseName, kind), FileReader::Jcamp, {}};
    if (isCgatsName(file))
        return {readCgats(bytes, file, baseName, kind), FileReader::Cgats, {}};
    return {parseSpectrumText(bytes, file, baseName, kind), FileReader::Text, {}};
}

ReadFile readRawSpectrumFile(const std::string &file, ValueKind kind, Fingerprint fingerprint)
{
    const std::string bytes = readBytes(file);
    ReadFile read = readRawSpectrumBytes(bytes, file, kind);
    if (fingerprint == Fingerprint::Take)
        read.sha256 = platform::sha256Hex(bytes);
    return read;
}

namespace {

std::vector<Spectrum> finishFile(ReadFile &read, const std::string &file)
{
    // This empties read.samples, but read.reader stays valid for the loop below.
    std::vector<Spectrum> spectra = finishSpectra(std::move(read.samples), file);
    for (Spectrum &spectrum : spectra)
        spectrum.reader = read.reader;
    return spectra;
}

} // namespace

SpectrumFile readSpectrumFileWithSource(const std::string &file, ValueKind kind)
{
    ReadFile read = readRawSpectrumFile(file, kind);
    // Braced initialisers are evaluated from left to right: finishFile() uses up the samples
    // first, and the reader and the hash are still intact when they are taken.
    return {finishFile(read, file), read.reader, std::move(read.sha256)};
}

std::vector<Spectrum> readSpectrumFile(const std::string &file, ValueKind kind)
{
    // Repeats the steps of readRawSpectrumFile() except the SHA-256, which this result has no
    // place for.
    const std::string bytes = readBytes(file);
    ReadFile read = readRawSpectrumBytes(bytes, file, kind);
    return finishFile(read, file);
}

} // namespace spectra
