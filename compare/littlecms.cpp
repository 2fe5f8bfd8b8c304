#include "compare/littlecmsmodule.h"

#include "platform/module.h"

#include <QString>

#include <atomic>

namespace compare {

const LittleCmsFunctions &littleCms(const char *refusal)
{
    // Two threads that both find it unloaded load it twice: the loader hands
    // both the same library, and both store the same table.
    static std::atomic<const LittleCmsFunctions *> loaded {nullptr};
    if (const LittleCmsFunctions *functions = loaded.load(std::memory_order_acquire))
        return *functions;
    const auto entry = reinterpret_cast<decltype(&zintraLittleCmsFunctions)>(
        platform::moduleFunction(platform::modulePath(QStringLiteral("zintra-lcms")),
                                 "zintraLittleCmsFunctions", QString::fromUtf8(refusal)));
    const LittleCmsFunctions *functions = entry();
    loaded.store(functions, std::memory_order_release);
    return *functions;
}

} // namespace compare
