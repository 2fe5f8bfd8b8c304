#include "spectra/compounddocument.h"

#include "platform/error.h"
#include "platform/module.h"
#include "spectra/compounddocumentdirectory.h"
#include "spectra/compounddocumentmodule.h"
#include "spectra/spectrum.h"

#include <atomic>

namespace spectra {

namespace {

// The zintra-ole module's functions, loaded with the first compound document
// read; a module that cannot be loaded is named in a refusal of the file.
const ole::Functions &oleFunctions(const std::string &file)
{
    static std::atomic<const ole::Functions *> loaded {nullptr};
    if (const ole::Functions *functions = loaded.load())
        return *functions;
    const auto entry = reinterpret_cast<decltype(&zintraCompoundDocumentFunctions)>(platform::moduleFunction(
        platform::modulePath(QStringLiteral("zintra-ole")), "zintraCompoundDocumentFunctions",
        QString::fromStdString(fileTag(file) + ": no se puede leer el documento compuesto (OLE2)")));
    // Threads that arrive together may each look the entry up; they store the address of the
    // module's one static table, so no lock is needed.
    loaded = entry();
    return *loaded.load();
}

} // namespace

bool isCompoundDocument(std::string_view bytes)
{
    return bytes.starts_with(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

struct CompoundDocument::Impl
{
    const ole::Functions &functions;
    ole::Document *document = nullptr;

    // Runs also for the temporary Impl in the constructor and after a failed open; document is
    // still null in both, so only an opened handle is closed.
    ~Impl()
    {
        if (document)
            functions.close(document);
    }
};

// The directory is checked before the module is loaded: libgsf would walk a
// hostile one by recursion (compounddocumentdirectory.h).
CompoundDocument::CompoundDocument(std::string_view bytes, const std::string &file)
    : m_impl((checkCompoundDirectory(bytes, file), std::make_unique<Impl>(Impl {oleFunctions(file)}))),
      m_file(file)
{
    std::string reason;
    m_impl->document = m_impl->functions.open(bytes, reason);
    if (!m_impl->document)
        throw damaged(reason);
}

// Defined here because unique_ptr must see the complete Impl to delete it.
CompoundDocument::~CompoundDocument() = default;

bool CompoundDocument::has(std::string_view path) const
{
    std::string reason;
    const ole::Answer answer = m_impl->functions.find(m_impl->document, path, reason);
    if (answer == ole::Answer::Damaged)
        throw damaged(reason);
    return answer == ole::Answer::Found;
}

platform::Error CompoundDocument::damaged(const std::string &reason) const
{
    return platform::Error(fileTag(m_file) + ": el documento compuesto (OLE2) está dañado ("
                           + (reason.empty() ? std::string("estructura interna rota") : reason) + ")");
}

std::string CompoundDocument::stream(std::string_view path) const
{
    std::string bytes, reason;
    const ole::Answer answer = m_impl->functions.read(m_impl->document, path, bytes, reason);
    if (answer == ole::Answer::Damaged)
        throw damaged(reason);
    if (answer == ole::Answer::Missing)
        throw platform::Error(fileTag(m_file) + ": al documento compuesto le falta «" + std::string(path)
                              + "»");
    return bytes;
}

} // namespace spectra
