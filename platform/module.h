#pragma once
// Parts of the program kept off its start-up: shared modules that a command
// loads the first time it needs them (the Qt Charts plots, the .xlsx
// writer), so that starting the program does not map their libraries.
//
// Modules lie in one folder whose path from the program's folder is the same
// in the build tree as in the installed tree (LIBDIR/zintra/modules from
// BINDIR; every program and test sits one folder below the build tree's top,
// as BINDIR does). A module is loaded once and stays loaded: what it made
// runs its code until the program ends.

#include <QString>

namespace platform {

// The full path of the module `name` (its file name without ".so"), from the
// folder of the running program (/proc/self/exe, so it needs no
// QCoreApplication).
QString modulePath(const QString &name);

// The address of `symbol` in the module at `path`. Raises
// platform::Error("<refusal>: falta el módulo <path>") when the file is not
// there, and "<refusal>: el módulo <path> no se puede cargar (<reason>)" when
// it cannot be loaded or lacks the symbol; `refusal` says what cannot be done
// ("No se puede mostrar el gráfico de espectros").
void *moduleFunction(const QString &path, const char *symbol, const QString &refusal);

} // namespace platform
