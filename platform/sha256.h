#pragma once
// SHA-256 (FIPS 180-4), the one implementation every fingerprint in the
// program goes through: a spectrum file's bytes, the watched folder's
// copies, the history's chain links and the attached files. The digest is
// the standard one whoever computes it; what changes is the speed. OpenSSL's
// libcrypto uses the processor's SHA instructions where it has them (some
// 2 GB/s against Qt's software 0.3 GB/s), and it lives in the zintra-sha256
// module (sha256module.h), loaded on the first digest, so that a program
// that starts and never hashes does not map it. Where the module cannot be
// loaded (a build without it, a damaged installation) Qt's own
// implementation gives the same digest: a fingerprint never fails.
// Thread-safe.

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

using Sha256Digest = std::array<unsigned char, 32>;

Sha256Digest sha256(std::string_view bytes);
// "ba7816bf…15ad" for "abc": 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);
std::string hexOf(const Sha256Digest &digest);

// Whether the digests come from libcrypto (false: Qt's fallback).
bool sha256Accelerated();

// A digest of bytes given a piece at a time (a file read in blocks, a link
// over two fields); the same digest as sha256() of the pieces joined.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(std::string_view bytes);
    // Once: the object takes no more bytes after it. Raises
    // platform::Error("No se puede calcular la huella SHA-256") when called
    // twice, or where libcrypto failed on a piece (which it does not do on
    // memory it is given).
    Sha256Digest result();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
