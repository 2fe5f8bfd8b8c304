#pragma once
// The user's settings, one file for the whole program: the windows' places,
// the folders last chosen, the OIV limits and the history's settings, which
// zintra-calc reads too. QSettings, organisation "ZINTRA", named after the
// application ("ZINTRA" for the program and zintra-calc, so
// ~/.config/ZINTRA/ZINTRA.conf; a test program gets a file of its own).

#include <QSettings>

#include <memory>

namespace platform {

std::unique_ptr<QSettings> openUserSettings();

} // namespace platform
