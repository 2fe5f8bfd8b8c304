#pragma once
// The zintra-ole module's interface: OLE2 compound documents read through
// libgsf (compounddocumentmodule.cpp). libgsf brings GLib's object system,
// GIO and libxml2, which a program that starts and never opens an
// instrument's file has no use for, so the program loads the module when it
// first reads such a file (compounddocument.cpp, platform/module.h).

#include <string>
#include <string_view>

namespace spectra::ole {

struct Document; // the module's own

enum class Answer { Found, Missing, Damaged };

struct Functions
{
    // A document read in place from `bytes` (which must outlive it), or
    // null when the container is damaged. Where the container is damaged,
    // `reason` says why in Spanish ("un flujo ocupa menos sectores de los
    // que dice su tamaño"; "estructura interna rota" where libgsf gave no
    // reason we know); nothing is written to standard error.
    Document *(*open)(std::string_view bytes, std::string &reason);
    void (*close)(Document *document);
    // Whether a stream or storage is at `path` ("DataInfo", "A/B/C").
    Answer (*find)(Document *document, std::string_view path, std::string &reason);
    // The stream's bytes; Damaged also for a stream larger than the file.
    Answer (*read)(Document *document, std::string_view path, std::string &bytes, std::string &reason);
};

} // namespace spectra::ole

extern "C" const spectra::ole::Functions *zintraCompoundDocumentFunctions();
