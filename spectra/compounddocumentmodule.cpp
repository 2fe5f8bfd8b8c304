// The zintra-ole module: OLE2 compound documents through libgsf (see
// compounddocumentmodule.h). The GLib and libgsf types stay in this file.

#include "spectra/compounddocumentmodule.h"

#include <gsf/gsf.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using spectra::ole::Answer;

// libgsf reports what it finds wrong in a container (a chain that points
// back, a block past the end, a stream with fewer sectors than its size)
// through GLib's log, in English, and carries on with what it could read.
// While one of our calls into libgsf runs on a thread, whatever is logged on
// that thread (libgsf's domains, GLib's, and the default domain that
// gsf-infile.c logs in) is caught here: the call's file is refused as
// damaged, with the first report's reason in Spanish, and nothing reaches
// standard error. What other code logs, outside those calls, goes on to
// GLib's usual handler.
thread_local bool t_reading = false;
thread_local bool t_damageReported = false;
thread_local std::string t_reason;

// libgsf's reports, by a part of their English text, in Spanish.
std::string spanishReason(std::string_view message)
{
    static constexpr std::pair<std::string_view, std::string_view> kReasons[] = {
        {"insufficient blocks", "un flujo ocupa menos sectores de los que dice su tamaño"},
        {"failure reading block", "un sector de un flujo no se puede leer"},
        {"Failed to access child", "un flujo no se puede abrir"},
        {"Unknown stream type", "una entrada del directorio es de un tipo desconocido"},
        {"Root directory is not marked", "la raíz del directorio no está marcada como tal"},
        {"non directory stream with children", "un flujo tiene entradas dentro"},
        {"instead of a terminator", "una cadena de sectores no termina"},
        {"Invalid metabat item", "la tabla de asignación de sectores nombra un sector que no existe"},
        {"small block allocation table", "la tabla de sectores pequeños no es coherente"},
        {"No OLE2 signature", "falta la firma OLE2"},
        {"Unreasonable block sizes", "tamaño de sector no válido"},
        {"Insufficient memory", "no hay memoria suficiente"},
        {"block allocation table", "la tabla de asignación de sectores no es coherente"},
        {"Problems reading directory", "el directorio no se puede leer"},
    };
    for (const auto &[english, spanish] : kReasons)
        if (message.find(english) != std::string_view::npos)
            return std::string(spanish);
    return "estructura interna rota"; // a failed check inside libgsf ("assertion ... failed")
}

GLogFunc g_previousHandler = nullptr;
gpointer g_previousData = nullptr;

void noteLog(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer)
{
    if (!t_reading) {
        (g_previousHandler ? g_previousHandler : g_log_default_handler)(domain, level, message,
                                                                        g_previousData);
        return;
    }
    if (!t_damageReported)
        t_reason = spanishReason(message ? message : "");
    t_damageReported = true;
}

// One of our calls into libgsf: its reports are caught from here to the
// end of the scope.
struct Reading
{
    Reading()
    {
        t_reading = true;
        t_damageReported = false;
        t_reason.clear();
    }
    ~Reading() { t_reading = false; }
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;
};

// libgsf registers its GObject types once per process; the window may read
// files from more than one thread.
void initialiseGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        g_previousHandler = g_log_set_default_handler(noteLog, nullptr);
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        for (const char *domain : {"libgsf", "libgsf:msole", "GLib", "GLib-GObject", "GLib-GIO"})
            g_log_set_handler(domain, levels, noteLog, nullptr);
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
    const Reading reading;
    document->root.reset(gsf_infile_msole_new(document->memory.get(), &error));
    const bool failed = !document->root || t_damageReported;
    if (failed)
        reason = t_damageReported ? t_reason : spanishReason(error && error->message ? error->message : "");
    if (error)
        g_error_free(error);
    return failed ? nullptr : document.release();
}

void close(spectra::ole::Document *document)
{
    delete document;
}

Answer find(spectra::ole::Document *document, std::string_view path, std::string &reason)
{
    const Reading reading;
    const bool found = bool(document->find(path));
    if (t_damageReported) {
        reason = t_reason;
        return Answer::Damaged;
    }
    return found ? Answer::Found : Answer::Missing;
}

Answer read(spectra::ole::Document *document, std::string_view path, std::string &bytes, std::string &reason)
{
    const Reading reading;
    const GPtr<GsfInput> child = document->find(path);
    if (t_damageReported) {
        reason = t_reason;
        return Answer::Damaged;
    }
    if (!child)
        return Answer::Missing;
    const gsf_off_t size = gsf_input_size(child.get());
    // A stream cannot hold more than the file that contains it.
    if (size < 0 || std::uint64_t(size) > document->fileSize) {
        reason = "un flujo dice ocupar más que el archivo";
        return Answer::Damaged;
    }
    bytes.assign(std::size_t(size), '\0');
    if (size > 0
        && (!gsf_input_read(child.get(), std::size_t(size), reinterpret_cast<guint8 *>(bytes.data()))
            || t_damageReported)) {
        reason = t_damageReported ? t_reason : "un sector de un flujo no se puede leer";
        return Answer::Damaged;
    }
    return Answer::Found;
}

} // namespace

extern "C" const spectra::ole::Functions *zintraCompoundDocumentFunctions()
{
    static const spectra::ole::Functions functions {open, close, find, read};
    return &functions;
}
