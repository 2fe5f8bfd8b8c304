/*
 * Hands the caller its own QSettings, so QCoreApplication's application name must be set before
 * the call.
 */
#include "platform/usersettings.h"

#include <QCoreApplication>

namespace platform {

std::unique_ptr<QSettings> openUserSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("ZINTRA"),
                                       QCoreApplication::applicationName());
}

} // namespace platform
