#pragma once
// The zintra-sha256 module's interface: SHA-256 through OpenSSL's libcrypto
// (sha256module.cpp), loaded by platform/sha256.cpp on the first digest.

#include <cstddef>

namespace platform::sha256module {

struct Context; // the module's own (an EVP_MD_CTX)

struct Functions
{
    // false only where libcrypto refuses (no SHA-256 provider).
    bool (*digest)(const void *bytes, std::size_t size, unsigned char *out32);
    // null where libcrypto refuses; `finish` frees it, with or without a digest.
    Context *(*begin)();
    bool (*add)(Context *context, const void *bytes, std::size_t size);
    bool (*finish)(Context *context, unsigned char *out32);
};

} // namespace platform::sha256module

extern "C" const platform::sha256module::Functions *zintraSha256Functions();
