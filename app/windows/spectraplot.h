#pragma once
// The Espectros window's plot. It draws with Qt Charts, which pulls in the
// OpenGL libraries: loading them costs every start-up a few milliseconds,
// though the plot is seen only once the Espectros window opens. So the plot
// lives in a module of its own (spectraplotmodule.cpp), installed beside the
// program's libraries and loaded the first time the window is made.

#include <QColor>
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
    QColor colour;
    Qt::PenStyle line = Qt::SolidLine;
    bool inLegend = true;
};

// An axis from first to last with intervals + 1 round ticks, labelled with
// `decimals` decimals (diagram/plotaxis.h decides them).
struct PlotAxis
{
    double first = 0;
    double last = 1;
    int intervals = 1;
    int decimals = 0;
};

struct PlotContent
{
    QString title;
    QList<PlotCurve> curves; // in the legend, in this order
    QString legendRest; // the legend's last entry when it leaves curves out: "y 12 más"
    PlotAxis x; // nm
    PlotAxis y; // absorbance
    QList<double> markedWavelengths; // dashed grey lines labelled "450 nm", not in the legend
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
