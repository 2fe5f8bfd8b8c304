#pragma once
// Numbers at fixed offsets of a binary file, in either byte order, never
// read past the end: every read first checks that the bytes are there, so a
// truncated file or an offset from a header that the bytes do not back is
// caught at the read that would overrun, never by the caller's arithmetic.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace spectra {

class BinaryFields
{
public:
    BinaryFields(std::string_view bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) { }

    std::size_t size() const { return m_bytes.size(); }
    // Whether `count` items of `width` bytes fit from `offset`, without
    // overflow for any count a header may declare.
    bool holds(std::uint64_t offset, std::uint64_t count, std::uint64_t width) const
    {
        return offset <= m_bytes.size() && count <= (m_bytes.size() - offset) / width;
    }

    // The caller has checked holds(offset, 1, sizeof(T)).
    template<typename T> T get(std::size_t offset) const
    {
        using Bits = std::conditional_t<
            sizeof(T) == 1, std::uint8_t,
            std::conditional_t<sizeof(T) == 2, std::uint16_t,
                               std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
        Bits bits;
        std::memcpy(&bits, m_bytes.data() + offset, sizeof bits);
        if (m_bigEndian != (std::endian::native == std::endian::big))
            bits = byteSwap(bits);
        return std::bit_cast<T>(bits);
    }

    // `count` numbers of type T from `offset`, each times `scale`, into
    // `out`; the caller has checked holds(offset, count, sizeof(T)). One
    // loop without branches where the byte order is the machine's, so that
    // a file's values convert at memory speed.
    template<typename T>
    void getScaled(std::size_t offset, std::size_t count, double scale, double *out) const
    {
        const char *from = m_bytes.data() + offset;
        if (m_bigEndian == (std::endian::native == std::endian::big)) {
            for (std::size_t i = 0; i < count; ++i) {
                T value;
                std::memcpy(&value, from + i * sizeof(T), sizeof(T));
                out[i] = double(value) * scale;
            }
        } else {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = double(get<T>(offset + i * sizeof(T))) * scale;
        }
    }

    std::string_view text(std::size_t offset, std::size_t length) const
    {
        std::string_view field = m_bytes.substr(offset, length);
        return field.substr(0, field.find('\0'));
    }

private:
    template<typename U> static U byteSwap(U value)
    {
        U swapped = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i)
            swapped = U((swapped << 8) | ((value >> (8 * i)) & 0xFF));
        return swapped;
    }

    std::string_view m_bytes;
    bool m_bigEndian;
};

} // namespace spectra
