#pragma once
// The history's settings, kept in the program's settings file: the analyst
// and instrument written into each record, and the shared server, if any.
// The server's password is never kept here (history/location.h).

#include "history/location.h"

#include <QString>

class QSettings;

namespace history {

struct Settings
{
    QString analyst; // empty: the login name
    QString instrument; // "Equipo", free text
    bool shared = false; // records go to the server below
    Location server; // kind Postgres
};

Settings loadSettings(QSettings &settings);
void saveSettings(QSettings &settings, const Settings &values);

} // namespace history
