#pragma once
// The charts of the Evolución and Gráfico de control windows. Like the
// Espectros plot (spectraplot.h) they draw with Qt Charts, which the
// program does not link: the drawing lives in a module of its own
// (historyplotmodule.cpp), loaded the first time one of these windows is
// made, so that start-up does not grow.
//
// The windows get the history's data through two callbacks, so that the
// history window hands them its store's queries and tests a vector.

#include "history/chartlayout.h"
#include "history/colourrun.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace app {

// The runs of one wine (its label as the history shows it), in recording
// order, voided ones included (they are left out here). May raise
// platform::Error (a store that cannot be read); the window shows it.
using RunsOfWine = std::function<std::vector<history::ColourRun>(const QString &label)>;
// The labels matching a search text (as the history window's search
// matches them; "" matches every label), in the order to list them.
using LabelsMatching = std::function<QStringList(const QString &text)>;

// The labels matching text that have a colour to chart (history::hasColour),
// in the same order: the charts' lists offer no wine they would draw empty.
QStringList chartableLabels(const LabelsMatching &labels, const RunsOfWine &runs, const QString &text);

class HistoryPlot
{
public:
    // The plot is its widget, owned by the widget's parent.
    virtual QWidget *widget() = 0;
    // Draws the chart in place of what was drawn before: its series (points
    // in their own colours, with their tooltips on hover), its horizontal
    // lines, the axes over the layout's ranges, and a legend when asked.
    virtual void show(const history::ChartLayout &chart) = 0;

protected:
    ~HistoryPlot() = default;
};

// Where the program finds the module (see spectraPlotModule()).
QString historyPlotModule();

// A new plot as a child of parent. Raises platform::Error, in Spanish and
// naming the file, when the module is missing or cannot be loaded.
HistoryPlot *makeHistoryPlot(QWidget *parent, const QString &modulePath = historyPlotModule());

// What a chart window exports: its title, its charts as drawn, and a table
// printed whole under them (every row, not only those its list shows).
struct ChartExport
{
    QString title;
    QWidget *charts = nullptr;
    QStringList tableHeader; // none: no table
    QList<QStringList> tableRows;
};

// As a PNG image (the title, the charts, the table below at the charts'
// width or wider) or a PDF (A4 landscape: the title and the charts scaled to
// fit the first page, then the table on as many pages as it needs, its
// header on each). The file is replaced only once complete. Raises
// platform::Error "No se puede guardar el archivo "<name>": <reason>".
void exportPng(const ChartExport &what, const QString &path);
void exportPdf(const ChartExport &what, const QString &path);

} // namespace app

// The module's one entry point, found by this name.
extern "C" app::HistoryPlot *zintraMakeHistoryPlot(QWidget *parent);
