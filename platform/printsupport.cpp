#include "platform/module.h"
#include "platform/printsupportmodule.h"

#include <QString>

#include <atomic>

namespace platform::printsupport {

const Functions &functions()
{
    static std::atomic<const Functions *> loaded {nullptr};
    if (const Functions *table = loaded.load(std::memory_order_acquire))
        return *table;
    const auto entry = reinterpret_cast<decltype(&zintraPrintSupportFunctions)>(
        moduleFunction(modulePath(QStringLiteral("zintra-print")), "zintraPrintSupportFunctions",
                       QStringLiteral("No se puede imprimir")));
    const Functions *table = entry();
    loaded.store(table, std::memory_order_release);
    return *table;
}

} // namespace platform::printsupport
