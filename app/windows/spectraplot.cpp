// Loading the plot's module (see spectraplot.h).

#include "app/windows/spectraplot.h"

#include "platform/module.h"

namespace app {

QString spectraPlotModule()
{
    return platform::modulePath(QStringLiteral("zintra-spectraplot"));
}

SpectraPlot *makeSpectraPlot(QWidget *parent, const QString &modulePath)
{
    // The cast takes its type from the entry point's declaration in the header, so module and
    // program must be built from the same signature: nothing checks it at load.
    const auto make = reinterpret_cast<decltype(&zintraMakeSpectraPlot)>(platform::moduleFunction(
        modulePath, "zintraMakeSpectraPlot", QStringLiteral("No se puede mostrar el gráfico de espectros")));
    return make(parent);
}

} // namespace app
