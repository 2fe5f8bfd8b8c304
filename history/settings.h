#pragma once
// The history's settings, kept in the program's settings file: the analyst
// and instrument written into each record, and the shared server, if any.
// The server's password is never kept here (history/location.h).

#include "history/location.h"
#include "history/record.h"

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
// The program's own settings file, as the window and zintra-calc share it.
Settings loadProgramSettings();
void saveSettings(QSettings &settings, const Settings &values);

// A new record's identity and provenance: stamps it (history/record.h) and
// fills in the analyst (the login name unless one is set), the workstation,
// the instrument and the program's version.
void stampWithProvenance(Record &record, const Settings &settings);

} // namespace history
