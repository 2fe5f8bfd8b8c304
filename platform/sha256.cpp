#include "platform/sha256.h"

#include "platform/error.h"
#include "platform/module.h"
#include "platform/sha256module.h"

#include <QCryptographicHash>

#include <cstring>
#include <optional>

namespace platform {

namespace {

// The module's functions, or null where it cannot be loaded; looked up once.
const sha256module::Functions *accelerated()
{
    static const sha256module::Functions *const functions = []() -> const sha256module::Functions * {
        try {
            const auto entry = reinterpret_cast<decltype(&zintraSha256Functions)>(
                moduleFunction(modulePath(QStringLiteral("zintra-sha256")), "zintraSha256Functions",
                               QStringLiteral("SHA-256")));
            return entry();
        } catch (const Error &) {
            return nullptr; // Qt's digest below
        }
    }();
    return functions;
}

QByteArrayView viewOf(std::string_view bytes)
{
    return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
}

Sha256Digest digestOf(const QByteArray &result)
{
    Sha256Digest digest {};
    std::memcpy(digest.data(), result.constData(), digest.size());
    return digest;
}

} // namespace

Sha256Digest sha256(std::string_view bytes)
{
    Sha256Digest digest;
    if (const sha256module::Functions *functions = accelerated();
        functions && functions->digest(bytes.data(), bytes.size(), digest.data()))
        return digest;
    return digestOf(QCryptographicHash::hash(viewOf(bytes), QCryptographicHash::Sha256));
}

std::string hexOf(const Sha256Digest &digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(2 * digest.size(), '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return hex;
}

std::string sha256Hex(std::string_view bytes)
{
    return hexOf(sha256(bytes));
}

bool sha256Accelerated()
{
    return accelerated() != nullptr;
}

struct Sha256::State
{
    sha256module::Context *context = nullptr; // libcrypto's, or else:
    std::optional<QCryptographicHash> qt;
    bool finished = false;
};

Sha256::Sha256() : m_state(std::make_unique<State>())
{
    if (const sha256module::Functions *functions = accelerated())
        m_state->context = functions->begin();
    if (!m_state->context)
        m_state->qt.emplace(QCryptographicHash::Sha256);
}

Sha256::~Sha256()
{
    if (m_state->context)
        accelerated()->finish(m_state->context, nullptr);
}

void Sha256::add(std::string_view bytes)
{
    if (m_state->context) {
        if (accelerated()->add(m_state->context, bytes.data(), bytes.size()))
            return;
        // libcrypto does not fail on memory it was given; were it to, the
        // digest cannot be saved halfway, so it is refused below.
        accelerated()->finish(m_state->context, nullptr);
        m_state->context = nullptr;
        m_state->finished = true;
        return;
    }
    if (m_state->qt)
        m_state->qt->addData(viewOf(bytes));
}

Sha256Digest Sha256::result()
{
    if (m_state->context) {
        Sha256Digest digest;
        const bool done = accelerated()->finish(m_state->context, digest.data());
        m_state->context = nullptr;
        m_state->finished = true;
        if (done)
            return digest;
    } else if (m_state->qt && !m_state->finished) {
        m_state->finished = true;
        return digestOf(m_state->qt->result());
    }
    throw Error("No se puede calcular la huella SHA-256");
}

} // namespace platform
