// The zintra-spectraplot module: the Espectros window's plot through Qt
// Charts (see spectraplot.h for why it is a module). The program loads it
// with QLibrary and calls zintraMakeSpectraPlot.

#include "app/spectraplot.h"

#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

namespace {

// The QWidget side hands the object to its parent, which deletes it. SpectraPlot's protected,
// non-virtual destructor keeps callers from deleting it through the interface pointer.
class ChartsPlot : public QChartView, public app::SpectraPlot
{
public:
    explicit ChartsPlot(QWidget *parent) : QChartView(new QChart, parent)
    {
        chart()->setTitle(QStringLiteral("Espectros seleccionados"));
        chart()->legend()->setAlignment(Qt::AlignRight);
        setRenderHint(QPainter::Antialiasing);
    }

    QWidget *widget() override { return this; }

    // Hides QWidget::show() in this class. Each call rebuilds the chart: removeAllSeries() deletes
    // the old curves and markers, then the old axes go.
    void show(const app::PlotContent &content) override
    {
        QChart *plot = chart();
        plot->removeAllSeries();
        for (QAbstractAxis *axis : plot->axes()) {
            plot->removeAxis(axis); // the chart gives it back to us
            delete axis;
        }
        auto *x = new QValueAxis;
        x->setRange(content.firstWavelength, content.lastWavelength);
        // Nine ticks count both ends, so they cut the axis into eight equal steps: a 400 nm range
        // is labelled every 50 nm.
        x->setTickCount(9);
        x->setLabelFormat(QStringLiteral("%d"));
        x->setTitleText(QStringLiteral("Longitud de onda (nm)"));
        auto *y = new QValueAxis;
        y->setTitleText(QStringLiteral("Absorbancia"));
        plot->addAxis(x, Qt::AlignBottom);
        plot->addAxis(y, Qt::AlignLeft);

        for (const app::PlotCurve &curve : content.curves) {
            auto *series = new QLineSeries;
            series->setName(curve.name);
            series->append(curve.points);
            // The series must be in the chart before attachAxis(), which fails for a series that
            // has no chart.
            plot->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        }
        y->setRange(0, content.top);
        for (const double nm : content.markedWavelengths) {
            auto *marker = new QLineSeries;
            marker->setName(QStringLiteral("%1 nm").arg(nm));
            // Two points, at 0 and at the top of the y axis, make a vertical line over the full
            // height.
            marker->append(nm, 0);
            marker->append(nm, content.top);
            QPen pen(Qt::gray);
            pen.setStyle(Qt::DashLine);
            marker->setPen(pen);
            plot->addSeries(marker);
            marker->attachAxis(x);
            marker->attachAxis(y);
            // The legend entry exists once addSeries() has run, so it can be hidden only from here
            // on.
            for (QLegendMarker *legend : plot->legend()->markers(marker))
                legend->setVisible(false);
        }
    }
};

} // namespace

extern "C" Q_DECL_EXPORT app::SpectraPlot *zintraMakeSpectraPlot(QWidget *parent)
{
    return new ChartsPlot(parent);
}
