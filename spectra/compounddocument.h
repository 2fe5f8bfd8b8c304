#pragma once
// An OLE2 compound document (the container of Shimadzu UVProbe .spc and
// JASCO .jws files) read from bytes already in memory, through libgsf in
// the zintra-ole module, loaded with the first such file
// (compounddocumentmodule.h): the GLib and libgsf types stay there.
//
// libgsf checks the container's own structure (sector chains that point
// back, directory loops, a block past the end of the file); where it
// reports a fault and carries on with part of the file, the file is refused
// all the same. A stream is read only up to the file's size, so a size in
// the directory that the bytes do not back sizes nothing. Refusals, as
// platform::Error:
//   «F»: el documento compuesto (OLE2) está dañado (<libgsf's reason>)
//   «F»: el documento compuesto (OLE2) está dañado (estructura interna rota)
//   «F»: al documento compuesto le falta «Ruta/Del/Flujo»
//   «F»: no se puede leer el documento compuesto (OLE2): falta el módulo M
//   «F»: no se puede leer el documento compuesto (OLE2): el módulo M no se
//        puede cargar (<reason>)

#include "platform/error.h"

#include <memory>
#include <string>
#include <string_view>

namespace spectra {

// The first eight bytes of every OLE2 compound document.
bool isCompoundDocument(std::string_view bytes);

class CompoundDocument
{
public:
    // `bytes` must outlive the document: it is read in place.
    CompoundDocument(std::string_view bytes, const std::string &file);
    ~CompoundDocument();
    CompoundDocument(const CompoundDocument &) = delete;
    CompoundDocument &operator=(const CompoundDocument &) = delete;

    // Whether a stream or storage is at `path` ("DataInfo",
    // "DataStorage1/DataSetGroup/DataSet1/...").
    bool has(std::string_view path) const;
    // The stream's bytes; raises when it is missing or cannot be read.
    std::string stream(std::string_view path) const;

private:
    platform::Error damaged(const std::string &reason) const;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    const std::string &m_file;
};

} // namespace spectra
