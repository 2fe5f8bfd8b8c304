// Loading the plot's module (see spectraplot.h).

#include "app/windows/spectraplot.h"

#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace app {

QString spectraPlotModule()
{
    // ZINTRA_SPECTRAPLOT_MODULE is the module's path from the program's
    // folder, the same in the build tree as in the installed tree.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                           + QStringLiteral(ZINTRA_SPECTRAPLOT_MODULE));
}

SpectraPlot *makeSpectraPlot(QWidget *parent, const QString &modulePath)
{
    const QString shown = QDir::toNativeSeparators(modulePath);
    if (!QFileInfo(modulePath).isFile())
        throw platform::Error(
            QStringLiteral("No se puede mostrar el gráfico de espectros: falta el módulo %1")
                .arg(shown)
                .toStdString());
    // QLibrary leaves the module loaded when it goes: the plots it made run
    // its code until the program ends, and the next window finds it loaded.
    QLibrary library(modulePath);
    const auto make
        = reinterpret_cast<decltype(&zintraMakeSpectraPlot)>(library.resolve("zintraMakeSpectraPlot"));
    if (!make)
        throw platform::Error(
            QStringLiteral("No se puede mostrar el gráfico de espectros: el módulo %1 no se puede "
                           "cargar (%2)")
                .arg(shown, library.errorString())
                .toStdString());
    return make(parent);
}

} // namespace app
