// The zintra-sha256 module: SHA-256 through OpenSSL's libcrypto (see
// sha256module.h). OpenSSL picks the processor's SHA extensions (or AVX2)
// itself at its first call.

#include "platform/sha256module.h"

#include <openssl/evp.h>

namespace {

using platform::sha256module::Context;

EVP_MD_CTX *contextOf(Context *context)
{
    return reinterpret_cast<EVP_MD_CTX *>(context);
}

bool digest(const void *bytes, std::size_t size, unsigned char *out32)
{
    unsigned int length = 0;
    return EVP_Digest(bytes, size, out32, &length, EVP_sha256(), nullptr) == 1 && length == 32;
}

Context *begin()
{
    EVP_MD_CTX *const context = EVP_MD_CTX_new();
    if (context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return nullptr;
    }
    return reinterpret_cast<Context *>(context);
}

bool add(Context *context, const void *bytes, std::size_t size)
{
    return EVP_DigestUpdate(contextOf(context), bytes, size) == 1;
}

bool finish(Context *context, unsigned char *out32)
{
    unsigned int length = 0;
    const bool done = out32 && EVP_DigestFinal_ex(contextOf(context), out32, &length) == 1 && length == 32;
    EVP_MD_CTX_free(contextOf(context));
    return done;
}

} // namespace

extern "C" const platform::sha256module::Functions *zintraSha256Functions()
{
    static const platform::sha256module::Functions functions {digest, begin, add, finish};
    return &functions;
}
