#pragma once
// The history a window reads: the one the settings name, or, when that is a
// shared server that does not answer, this workstation's own history (its
// records not yet sent say "Pendiente de envío"), with the reason the server
// is not shown.

#include "history/location.h"
#include "history/store.h"

#include <QString>

#include <memory>
#include <optional>

namespace history {

struct ShownHistory
{
    std::unique_ptr<Store> store; // null when neither history can be opened
    // Why the wanted history is not the one shown, as the window's notice
    // says it ("No se puede abrir el historial …: …. Se muestran los
    // registros de este equipo; …"); empty when it is.
    QString problem;
    bool isLocal = false; // the workstation's history stands in for the server
};

// Opens wanted read-only on the calling thread's connection connectionName;
// its stand-in, when wanted is shared and local is given, on
// connectionName + "-local".
ShownHistory openShownHistory(const Location &wanted, const std::optional<Location> &local,
                              const QString &connectionName);

} // namespace history
