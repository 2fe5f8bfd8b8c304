#include "spectra/compounddocument.h"

#include "platform/error.h"
#include "spectra/spectrum.h"

#include <gsf/gsf.h>

#include <mutex>
#include <vector>

namespace spectra {

namespace {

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

template<typename T> struct Unref
{
    void operator()(T *object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template<typename T> using GPtr = std::unique_ptr<T, Unref<T>>;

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

bool isCompoundDocument(std::string_view bytes)
{
    return bytes.starts_with(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

struct CompoundDocument::Impl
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

CompoundDocument::CompoundDocument(std::string_view bytes, const std::string &file)
    : m_impl(std::make_unique<Impl>()), m_file(file)
{
    initialiseGsf();
    m_impl->fileSize = bytes.size();
    m_impl->memory.reset(
        gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.data()), gsf_off_t(bytes.size()), FALSE));
    GError *error = nullptr;
    t_damageReported = false;
    m_impl->root.reset(gsf_infile_msole_new(m_impl->memory.get(), &error));
    if (!m_impl->root || t_damageReported) {
        const std::string reason = error && error->message ? error->message : "estructura interna rota";
        if (error)
            g_error_free(error);
        throw platform::Error(fileTag(file) + ": el documento compuesto (OLE2) está dañado (" + reason + ")");
    }
}

CompoundDocument::~CompoundDocument() = default;

bool CompoundDocument::has(std::string_view path) const
{
    t_damageReported = false;
    const bool found = bool(m_impl->find(path));
    if (t_damageReported)
        throw damaged();
    return found;
}

platform::Error CompoundDocument::damaged() const
{
    return platform::Error(fileTag(m_file)
                           + ": el documento compuesto (OLE2) está dañado (estructura interna rota)");
}

std::string CompoundDocument::stream(std::string_view path) const
{
    t_damageReported = false;
    const GPtr<GsfInput> child = m_impl->find(path);
    if (t_damageReported)
        throw damaged();
    if (!child)
        throw platform::Error(fileTag(m_file) + ": al documento compuesto le falta «" + std::string(path)
                              + "»");
    const gsf_off_t size = gsf_input_size(child.get());
    // A stream cannot hold more than the file that contains it.
    if (size < 0 || std::uint64_t(size) > m_impl->fileSize)
        throw damaged();
    std::string bytes(std::size_t(size), '\0');
    if (size > 0
        && (!gsf_input_read(child.get(), std::size_t(size), reinterpret_cast<guint8 *>(bytes.data()))
            || t_damageReported))
        throw damaged();
    return bytes;
}

} // namespace spectra
