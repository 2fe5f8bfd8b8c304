#pragma once
// Numbers at fixed offsets of a binary file, in either byte order, never
// read past the end: every read checks that its bytes are there and, when
// they are not, throws the reader's own refusal of an incomplete file
// (platform::Error with the text given at construction), so that a
// truncated file or an offset from a header that the bytes do not back is
// refused at the read that would overrun, whatever the caller checked.
//
// holds() stays for the checks a reader makes before it sizes anything from
// a declared count (a count is refused before memory is reserved for it).

#include "platform/error.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace spectra {

class BinaryFields
{
public:
    // `incomplete` is the whole refusal text, "«F»: archivo X incompleto".
    BinaryFields(std::string_view bytes, bool bigEndian, std::string incomplete)
        : m_bytes(bytes), m_bigEndian(bigEndian), m_incomplete(std::move(incomplete))
    { }
    // For the readers that check holds() before each read: an overrun they
    // miss is still refused, with a text that names no file.
    BinaryFields(std::string_view bytes, bool bigEndian)
        : BinaryFields(bytes, bigEndian, "archivo incompleto")
    { }

    std::size_t size() const { return m_bytes.size(); }
    // Whether `count` items of `width` bytes fit from `offset`, without
    // overflow for any count a header may declare.
    bool holds(std::uint64_t offset, std::uint64_t count, std::uint64_t width) const
    {
        return offset <= m_bytes.size() && count <= (m_bytes.size() - offset) / width;
    }
    // Throws the refusal unless holds(offset, count, width).
    void require(std::uint64_t offset, std::uint64_t count, std::uint64_t width) const
    {
        if (!holds(offset, count, width))
            throw platform::Error(m_incomplete);
    }

    template<typename T> T get(std::uint64_t offset) const
    {
        require(offset, 1, sizeof(T));
        return getUnchecked<T>(std::size_t(offset));
    }

    // `count` numbers of type T from `offset`, each times `scale`, into
    // `out`; the whole range is checked first. One loop without branches
    // where the byte order is the machine's, so that a file's values
    // convert at memory speed.
    template<typename T>
    void getScaled(std::uint64_t offset, std::uint64_t count, double scale, double *out) const
    {
        require(offset, count, sizeof(T));
        const char *from = m_bytes.data() + offset;
        if (m_bigEndian == (std::endian::native == std::endian::big)) {
            for (std::size_t i = 0; i < count; ++i) {
                T value;
                std::memcpy(&value, from + i * sizeof(T), sizeof(T));
                out[i] = double(value) * scale;
            }
        } else {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = double(getUnchecked<T>(std::size_t(offset) + i * sizeof(T))) * scale;
        }
    }

    // A fixed-length text field, up to its first NUL.
    std::string_view text(std::uint64_t offset, std::uint64_t length) const
    {
        require(offset, length, 1);
        std::string_view field = m_bytes.substr(std::size_t(offset), std::size_t(length));
        return field.substr(0, field.find('\0'));
    }

private:
    template<typename T> T getUnchecked(std::size_t offset) const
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

    template<typename U> static U byteSwap(U value)
    {
        U swapped = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i)
            swapped = U((swapped << 8) | ((value >> (8 * i)) & 0xFF));
        return swapped;
    }

    std::string_view m_bytes;
    bool m_bigEndian;
    std::string m_incomplete;
};

} // namespace spectra
