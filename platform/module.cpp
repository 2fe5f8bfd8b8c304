/*
 * Locates a module relative to the running executable, then loads it and resolves one function,
 * turning a failure into an Error that opens with the caller's refusal text.
 */
#include "platform/module.h"

#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace platform {

QString modulePath(const QString &name)
{
    // ZINTRA_MODULE_DIR_FROM_PROGRAM is the modules' folder from the
    // program's folder, set by the build.
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // programFolder holds the executable's full path, so path() drops the file name; cleanPath
    // then folds any ".." parts.
    return QDir::cleanPath(QFileInfo(programFolder).path() + QLatin1Char('/')
                           + QStringLiteral(ZINTRA_MODULE_DIR_FROM_PROGRAM) + QLatin1Char('/') + name
                           + QStringLiteral(".so"));
}

void *moduleFunction(const QString &path, const char *symbol, const QString &refusal)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("%1: falta el módulo %2").arg(refusal, shown).toStdString());
    // resolve() loads the library on demand, and QLibrary's destructor does not unload it, so the
    // returned address outlives this local.
    QLibrary library(path);
    void *const function = reinterpret_cast<void *>(library.resolve(symbol));
    if (!function)
        throw Error(QStringLiteral("%1: el módulo %2 no se puede cargar (%3)")
                        .arg(refusal, shown, library.errorString())
                        .toStdString());
    return function;
}

} // namespace platform
