#pragma once
// The Espectros window's plot. It draws with Qt Charts, which pulls in the
// OpenGL libraries: loading them costs every start-up a few milliseconds,
// though the plot is seen only once the Espectros window opens. So the plot
// lives in a module of its own (spectraplotmodule.cpp), installed beside the
// program's libraries and loaded the first time the window is made.

#include <QList>
#include <QPointF>
#include <QString>

class QWidget;

namespace app {

// One line of the plot: absorbance against wavelength (nm).
struct PlotCurve
{
    QString name;
    QList<QPointF> points;
};

struct PlotContent
{
    QList<PlotCurve> curves; // in the legend, in this order
    double firstWavelength = 0; // the x axis, nm
    double lastWavelength = 0;
    double top = 0; // the y axis runs from 0 to here
    QList<double> markedWavelengths; // dashed grey lines, not in the legend
};

class SpectraPlot
{
public:
    // The plot is its widget, owned by the widget's parent.
    virtual QWidget *widget() = 0;
    // Draws the content in place of what was drawn before.
    virtual void show(const PlotContent &content) = 0;

protected:
    ~SpectraPlot() = default;
};

// Where the program finds the module: in the build tree as where it is
// installed, a path relative to the program's own folder.
QString spectraPlotModule();

// A new plot as a child of parent, made by the module at modulePath. Raises
// platform::Error, in Spanish and naming the file, when the module is
// missing or cannot be loaded.
SpectraPlot *makeSpectraPlot(QWidget *parent, const QString &modulePath = spectraPlotModule());

} // namespace app

// The module's one entry point, found by this name.
extern "C" app::SpectraPlot *zintraMakeSpectraPlot(QWidget *parent);
