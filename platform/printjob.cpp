#include "platform/printjob.h"

#include <dlfcn.h>

#include <cstring>

namespace platform {

QString lastPrintJobRefusal()
{
    // RTLD_NOLOAD: only a library that is already there; the program does
    // not need CUPS to run.
    void *cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (cups == nullptr)
        return QString();
    using StatusFunction = int (*)();
    using TextFunction = const char *(*)();
    StatusFunction lastError = nullptr;
    TextFunction lastErrorString = nullptr;
    if (void *symbol = dlsym(cups, "cupsLastError"))
        std::memcpy(&lastError, &symbol, sizeof symbol);
    if (void *symbol = dlsym(cups, "cupsLastErrorString"))
        std::memcpy(&lastErrorString, &symbol, sizeof symbol);
    QString reason;
    // 0x0000 to 0x00ff are IPP's successful statuses.
    const int status = lastError != nullptr ? lastError() : 0;
    if (status < 0 || status > 0xff) {
        const char *text = lastErrorString != nullptr ? lastErrorString() : nullptr;
        reason = text != nullptr ? QString::fromUtf8(text)
                                 : QStringLiteral("IPP status 0x%1").arg(status, 4, 16, QLatin1Char('0'));
        while (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
    }
    dlclose(cups);
    return reason;
}

} // namespace platform
