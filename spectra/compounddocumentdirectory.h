#pragma once
// The directory of an OLE2 compound document, checked in place before the
// bytes go to libgsf (compounddocument.h). The layout is Microsoft's
// published [MS-CFB] Compound File Binary File Format: a 512-byte header
// (sector size, the first 109 sectors of the allocation table and the chain
// of the rest, the directory's first sector), sectors numbered from the end
// of the header, the allocation table linking each sector to the next of
// its chain, and a directory of 128-byte entries whose left, right and
// child links make each storage's entries a tree.
//
// libgsf (1.14.50, Debian 12) walks that tree by recursion, one call per
// link from the root, and inserts each entry in a sorted list of its
// storage: a chain of 50,000 nested storages or siblings overflows the
// stack, and 100,000 entries take time quadratic in their number. So the
// walk is made here first, with an explicit stack, in time linear in the
// file's size: the header, the allocation table's sectors, the directory's
// chain (each sector once) and every entry reachable from the root (each
// once), and the file is refused when the tree is deeper than libgsf can
// walk safely or holds more entries than it can sort quickly. The same
// faults libgsf would find in what is read here (a chain that loops or does
// not end, an entry reached twice, a link to no entry, an entry of unknown
// type) are refused here, with the reason in Spanish. Refusals, as
// platform::Error:
//   «F»: el documento compuesto (OLE2) está dañado (directorio demasiado profundo)
//   «F»: el documento compuesto (OLE2) tiene más de 10000 entradas en su directorio
//   «F»: el documento compuesto (OLE2) está dañado (<reason>), the reason one of
//        falta la cabecera
//        tamaño de sector no válido (2^N bytes)
//        la tabla de asignación de sectores no cabe en el archivo
//        la tabla de asignación de sectores nombra un sector que no existe
//        la cadena de sectores del directorio vuelve atrás
//        la cadena de sectores del directorio no termina
//        el directorio pasa del final del archivo
//        la raíz del directorio no está marcada como tal
//        una entrada del directorio enlaza con otra que no existe
//        el directorio vuelve sobre sí mismo
//        una entrada del directorio es de un tipo desconocido
//        un flujo tiene entradas dentro

#include <cstddef>
#include <string>
#include <string_view>

namespace spectra {

// Links followed from the root to reach an entry: the root is at depth 1.
// A balanced tree of the whole entry limit is some 30 deep; the limit lets a
// writer chain a storage's entries one after another up to this length.
constexpr std::size_t kMaxDirectoryDepth = 256;
constexpr std::size_t kMaxDirectoryEntries = 10000;

// What the walk found, for the tests and the benchmark.
struct CompoundDirectory
{
    std::size_t entries = 0; // reachable from the root, the root counted
    std::size_t depth = 0;
};

// The bytes begin with the OLE2 signature (isCompoundDocument); raises as
// above.
CompoundDirectory checkCompoundDirectory(std::string_view bytes, const std::string &file);

} // namespace spectra
