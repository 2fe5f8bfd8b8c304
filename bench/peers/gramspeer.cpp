// The floor for `zintra-calc --read-spectrum FILE` on a GRAMS SPC multifile
// whose subfiles share one evenly spaced X axis and hold 32-bit float Y
// values (the usual export of a UV-Vis instrument, as
// bench_instrumentfiles.cpp writes it): the file read, the header's point
// count, first and last X and subfile count taken, each subfile's values
// read past its 32-byte subheader, and the table printed byte for byte as
// zintra-calc prints it (names "base", "base 2", …; the shortest text of
// each number). Nothing else: no check of the header's other fields, no
// other layout. Used by bench/time_spectrumcommands.py.
//
//   grams-peer FILE

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

template<typename T> T field(const std::string &bytes, std::size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

void appendShortest(std::string &out, double value)
{
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value).ptr);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("uso: grams-peer ARCHIVO\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 512 || bytes[0] != 0x04 || bytes[1] != 0x4B || bytes[3] != char(-128)) {
        std::fputs("grams-peer: no es un multiarchivo GRAMS de Y en coma flotante\n", stderr);
        return 1;
    }
    const auto points = std::size_t(field<std::int32_t>(bytes, 4));
    const double first = field<double>(bytes, 8), last = field<double>(bytes, 16);
    const auto subfiles = std::size_t(field<std::int32_t>(bytes, 24));
    if (points < 2 || bytes.size() < 512 + subfiles * (32 + 4 * points)) {
        std::fputs("grams-peer: el archivo está incompleto\n", stderr);
        return 1;
    }
    // Values as doubles, by subfile: the table's rows run across them.
    std::vector<double> values(subfiles * points);
    for (std::size_t s = 0; s < subfiles; ++s) {
        const char *at = bytes.data() + 512 + s * (32 + 4 * points) + 32;
        for (std::size_t i = 0; i < points; ++i, at += 4) {
            float value;
            std::memcpy(&value, at, 4);
            values[s * points + i] = value;
        }
    }
    std::string base = argv[1];
    base.erase(0, base.find_last_of('/') + 1);
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0)
        base.erase(dot);
    std::string out = "nm";
    for (std::size_t s = 0; s < subfiles; ++s)
        out += '\t' + (s == 0 ? base : base + ' ' + std::to_string(s + 1));
    out += '\n';
    const double step = (last - first) / double(points - 1);
    for (std::size_t i = 0; i < points; ++i) {
        appendShortest(out, i + 1 == points ? last : first + step * double(i));
        for (std::size_t s = 0; s < subfiles; ++s) {
            out.push_back('\t');
            appendShortest(out, values[s * points + i]);
        }
        out.push_back('\n');
        if (out.size() >= 1 << 16) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
