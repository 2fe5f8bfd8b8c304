// The zintra-ole module: OLE2 compound documents through libgsf (see
// compounddocumentmodule.h). The GLib and libgsf types stay in this file.

#include "spectra/compounddocumentmodule.h"

#include <gsf/gsf.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using spectra::ole::Answer;

// libgsf reports what it finds wrong in a container (a chain that points
// back, a block past the end) through GLib's log and carries on with what it
// could read. Its reports are caught here, per thread, so that a damaged
// file is refused as damaged instead of read in part, and nothing reaches
// standard error.
thread_local bool t_damageReported = false;

void noteDamage(const gchar *, GLogLevelFlags, const gchar *, gpointer)
{
    t_damageReported = true;
}

// libgsf registers its GObject types once per process; the window may read
// files from more than one thread.
void initialiseGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        for (const char *domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain,
                              GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                              noteDamage, nullptr);
    });
}

std::vector<std::string> splitPath(std::string_view path)
{
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        parts.emplace_back(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return parts;
}

} // namespace

namespace spectra::ole {

// A GObject released with its owner.
template<typename T> struct Unref
{
    void operator()(T *object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template<typename T> using GPtr = std::unique_ptr<T, Unref<T>>;

struct Document
{
    GPtr<GsfInput> memory;
    GPtr<GsfInfile> root;
    std::size_t fileSize = 0;

    // The child at `path`, or null.
    GPtr<GsfInput> find(std::string_view path) const
    {
        const std::vector<std::string> parts = splitPath(path);
        std::vector<const char *> names;
        for (const std::string &part : parts)
            names.push_back(part.c_str());
        names.push_back(nullptr);
        return GPtr<GsfInput>(gsf_infile_child_by_aname(root.get(), names.data()));
    }
};

} // namespace spectra::ole

namespace {

using spectra::ole::GPtr;

spectra::ole::Document *open(std::string_view bytes, std::string &reason)
{
    initialiseGsf();
    auto document = std::make_unique<spectra::ole::Document>();
    document->fileSize = bytes.size();
    document->memory.reset(
        gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.data()), gsf_off_t(bytes.size()), FALSE));
    GError *error = nullptr;
    t_damageReported = false;
    document->root.reset(gsf_infile_msole_new(document->memory.get(), &error));
    if (!document->root || t_damageReported) {
        if (error && error->message)
            reason = error->message;
        if (error)
            g_error_free(error);
        return nullptr;
    }
    return document.release();
}

void close(spectra::ole::Document *document)
{
    delete document;
}

Answer find(spectra::ole::Document *document, std::string_view path)
{
    t_damageReported = false;
    const bool found = bool(document->find(path));
    if (t_damageReported)
        return Answer::Damaged;
    return found ? Answer::Found : Answer::Missing;
}

Answer read(spectra::ole::Document *document, std::string_view path, std::string &bytes)
{
    t_damageReported = false;
    const GPtr<GsfInput> child = document->find(path);
    if (t_damageReported)
        return Answer::Damaged;
    if (!child)
        return Answer::Missing;
    const gsf_off_t size = gsf_input_size(child.get());
    // A stream cannot hold more than the file that contains it.
    if (size < 0 || std::uint64_t(size) > document->fileSize)
        return Answer::Damaged;
    bytes.assign(std::size_t(size), '\0');
    if (size > 0
        && (!gsf_input_read(child.get(), std::size_t(size), reinterpret_cast<guint8 *>(bytes.data()))
            || t_damageReported))
        return Answer::Damaged;
    return Answer::Found;
}

} // namespace

extern "C" const spectra::ole::Functions *zintraCompoundDocumentFunctions()
{
    static const spectra::ole::Functions functions {open, close, find, read};
    return &functions;
}
