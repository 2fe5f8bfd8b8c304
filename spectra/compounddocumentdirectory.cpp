#include "spectra/compounddocumentdirectory.h"

#include "platform/error.h"
#include "spectra/binaryfields.h"
#include "spectra/spectrum.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace spectra {

namespace {

// The header's fields, by their names in [MS-CFB] 2.2, as byte offsets.
namespace header {
constexpr std::size_t sectorShift = 0x1E;
constexpr std::size_t numberOfFatSectors = 0x2C;
constexpr std::size_t firstDirectorySector = 0x30;
constexpr std::size_t firstDifatSector = 0x44;
constexpr std::size_t numberOfDifatSectors = 0x48;
constexpr std::size_t difat = 0x4C; // the first 109 FAT sectors
constexpr std::size_t difatEntries = 109;
constexpr std::size_t size = 512;
} // namespace header

// A directory entry's fields ([MS-CFB] 2.6.1).
namespace entry {
constexpr std::size_t objectType = 0x42;
constexpr std::size_t leftSibling = 0x44, rightSibling = 0x48, child = 0x4C;
constexpr std::size_t size = 128;
} // namespace entry

constexpr std::uint8_t kStorage = 1, kStream = 2, kRoot = 5;

// Sector numbers of special meaning ([MS-CFB] 2.1) and the stream id that
// links to no entry.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE, kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

class Directory
{
public:
    Directory(std::string_view bytes, const std::string &file)
        : m_file(file), m_fields(bytes, false, damagedText(file, "falta la cabecera"))
    { }

    CompoundDirectory check()
    {
        m_fields.require(0, 1, header::size);
        const unsigned shift = m_fields.get<std::uint16_t>(header::sectorShift);
        // 512 bytes (version 3) and 4096 (version 4) are the format's; what
        // lies between 128 (one entry) and 64 KiB is read as well.
        if (shift < 7 || shift > 16)
            damaged("tamaño de sector no válido (2^" + std::to_string(shift) + " bytes)");
        m_sectorSize = std::size_t(1) << shift;
        // The header takes a whole sector where sectors are larger than it.
        m_firstSector = std::max(header::size, m_sectorSize);
        m_sectors = m_fields.size() > m_firstSector ? (m_fields.size() - m_firstSector) / m_sectorSize : 0;
        readFatSectors();
        readDirectoryChain();
        return walk();
    }

private:
    [[noreturn]] void damaged(const std::string &reason) const
    {
        throw platform::Error(damagedText(m_file, reason));
    }
    static std::string damagedText(const std::string &file, const std::string &reason)
    {
        return fileTag(file) + ": el documento compuesto (OLE2) está dañado (" + reason + ")";
    }

    std::size_t sectorAt(std::uint32_t sector) const
    {
        return m_firstSector + std::size_t(sector) * m_sectorSize;
    }
    bool inFile(std::uint32_t sector) const { return sector < m_sectors; }

    // The allocation table's sectors: the header's first 109, then those
    // listed by the DIFAT sectors' chain (each the last 4 bytes of one).
    // Their count is bounded by the sectors the file has, so are the steps.
    void readFatSectors()
    {
        const std::uint32_t declared = m_fields.get<std::uint32_t>(header::numberOfFatSectors);
        if (declared >= std::max<std::size_t>(m_sectors, 1))
            damaged("la tabla de asignación de sectores no cabe en el archivo");
        m_fatSectors.reserve(declared);
        for (std::size_t i = 0; i < header::difatEntries && m_fatSectors.size() < declared; ++i)
            m_fatSectors.push_back(m_fields.get<std::uint32_t>(header::difat + 4 * i));
        std::uint32_t difat = m_fields.get<std::uint32_t>(header::firstDifatSector);
        std::uint32_t difatSectors = m_fields.get<std::uint32_t>(header::numberOfDifatSectors);
        const std::size_t perDifat = m_sectorSize / 4 - 1;
        while (m_fatSectors.size() < declared && difatSectors-- > 0) {
            if (!inFile(difat))
                damaged("la tabla de asignación de sectores nombra un sector que no existe");
            const std::size_t at = sectorAt(difat);
            for (std::size_t i = 0; i < perDifat && m_fatSectors.size() < declared; ++i)
                m_fatSectors.push_back(m_fields.get<std::uint32_t>(at + 4 * i));
            difat = m_fields.get<std::uint32_t>(at + 4 * perDifat);
        }
        // libgsf would read the missing part of the table as zeros, links
        // to sector 0: what it walked would not be what is checked here.
        if (m_fatSectors.size() < declared)
            damaged("la tabla de asignación de sectores no cabe en el archivo");
    }

    // The sector after `sector` in its chain, or kEndOfChain, kFreeSector...
    std::uint32_t next(std::uint32_t sector) const
    {
        const std::size_t perFat = m_sectorSize / 4;
        const std::uint32_t fat = m_fatSectors[sector / perFat];
        if (fat == kFreeSector) // libgsf reads such a FAT sector as all free
            return kFreeSector;
        if (!inFile(fat))
            damaged("la tabla de asignación de sectores nombra un sector que no existe");
        return m_fields.get<std::uint32_t>(sectorAt(fat) + 4 * (sector % perFat));
    }

    void readDirectoryChain()
    {
        const std::uint64_t tableEntries = std::uint64_t(m_fatSectors.size()) * (m_sectorSize / 4);
        std::vector<bool> seen(m_sectors);
        std::uint32_t sector = m_fields.get<std::uint32_t>(header::firstDirectorySector);
        while (sector < tableEntries) {
            if (!inFile(sector))
                damaged("el directorio pasa del final del archivo");
            if (seen[sector])
                damaged("la cadena de sectores del directorio vuelve atrás");
            seen[sector] = true;
            m_directory.push_back(sector);
            sector = next(sector);
        }
        if (sector != kEndOfChain)
            damaged("la cadena de sectores del directorio no termina");
    }

    std::size_t entryAt(std::uint32_t id) const
    {
        const std::size_t perSector = m_sectorSize / entry::size;
        return sectorAt(m_directory[id / perSector]) + (id % perSector) * entry::size;
    }

    // Every entry reachable from the root, each once, as libgsf will walk
    // them: the left and right siblings, and the child of a storage.
    CompoundDirectory walk() const
    {
        const std::uint64_t entries = std::uint64_t(m_directory.size()) * (m_sectorSize / entry::size);
        if (entries == 0)
            damaged("el directorio pasa del final del archivo");
        struct Visit
        {
            std::uint32_t id;
            std::size_t depth;
        };
        std::vector<Visit> pending {{0, 1}};
        std::vector<bool> seen(entries);
        CompoundDirectory found;
        while (!pending.empty()) {
            const Visit visit = pending.back();
            pending.pop_back();
            if (visit.id == kNoStream)
                continue;
            if (visit.id >= entries)
                damaged("una entrada del directorio enlaza con otra que no existe");
            if (seen[visit.id])
                damaged("el directorio vuelve sobre sí mismo");
            seen[visit.id] = true;
            if (visit.depth > kMaxDirectoryDepth)
                damaged("directorio demasiado profundo");
            if (++found.entries > kMaxDirectoryEntries)
                throw platform::Error(fileTag(m_file) + ": el documento compuesto (OLE2) tiene más de "
                                      + std::to_string(kMaxDirectoryEntries) + " entradas en su directorio");
            found.depth = std::max(found.depth, visit.depth);

            const std::size_t at = entryAt(visit.id);
            const std::uint8_t type = m_fields.get<std::uint8_t>(at + entry::objectType);
            if (visit.id == 0 && type != kRoot)
                damaged("la raíz del directorio no está marcada como tal");
            if (type != kStorage && type != kStream && type != kRoot)
                damaged("una entrada del directorio es de un tipo desconocido");
            const std::uint32_t child = m_fields.get<std::uint32_t>(at + entry::child);
            if (type == kStream && child != kNoStream)
                damaged("un flujo tiene entradas dentro");
            // The root has no siblings; libgsf follows its links all the same.
            pending.push_back({m_fields.get<std::uint32_t>(at + entry::rightSibling), visit.depth + 1});
            if (type != kStream)
                pending.push_back({child, visit.depth + 1});
            pending.push_back({m_fields.get<std::uint32_t>(at + entry::leftSibling), visit.depth + 1});
        }
        return found;
    }

    const std::string &m_file;
    BinaryFields m_fields;
    std::size_t m_sectorSize = 0;
    std::size_t m_firstSector = 0;
    std::size_t m_sectors = 0; // whole sectors after the header
    std::vector<std::uint32_t> m_fatSectors;
    std::vector<std::uint32_t> m_directory; // the directory's sectors, in order
};

} // namespace

CompoundDirectory checkCompoundDirectory(std::string_view bytes, const std::string &file)
{
    return Directory(bytes, file).check();
}

} // namespace spectra
