// The zintra-spectraplot module: the Espectros window's plot through Qt
// Charts (see spectraplot.h for why it is a module). The program loads it
// with QLibrary and calls zintraMakeSpectraPlot.

#include "app/windows/spectraplot.h"
#include "history/chartlayout.h"

#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>

namespace {

class ChartsPlot : public QChartView, public app::SpectraPlot
{
public:
    explicit ChartsPlot(QWidget *parent) : QChartView(new QChart, parent)
    {
        chart()->legend()->setAlignment(Qt::AlignRight);
        // Numbers with a decimal comma, as every window shows them.
        chart()->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
        chart()->setLocalizeNumbers(true);
        setRenderHint(QPainter::Antialiasing);
        // The same two axes for the plot's life, each drawing giving them
        // their range and ticks. A chart's removed axis hides only itself:
        // its labels, title and grid stay drawn until Qt deletes it on
        // return to the event loop, so a dialog opened by the click that
        // redrew the plot (Importar… just after renaming a sample) showed
        // the old axes' labels over the new ones.
        m_x->setTitleText(QStringLiteral("Longitud de onda (nm)"));
        m_y->setTitleText(QStringLiteral("Absorbancia"));
        chart()->addAxis(m_x, Qt::AlignBottom);
        chart()->addAxis(m_y, Qt::AlignLeft);
    }

    QWidget *widget() override { return this; }

    void show(const app::PlotContent &content) override
    {
        QChart *plot = chart();
        plot->setTitle(content.title);
        plot->removeAllSeries();
        setTicks(*m_x, content.x);
        setTicks(*m_y, content.y);
        m_xTicks = content.x;

        for (const app::PlotCurve &curve : content.curves) {
            auto *series = new QLineSeries;
            series->setName(history::legendName(curve.name));
            series->append(curve.points);
            QPen pen(curve.colour, 1.5);
            pen.setStyle(curve.line);
            series->setPen(pen);
            add(series, curve.inLegend);
            // The whole name over a legend entry that shows it cut.
            for (QLegendMarker *marker : plot->legend()->markers(series))
                connect(marker, &QLegendMarker::hovered, this, [this, name = curve.name](bool over) {
                    if (over)
                        QToolTip::showText(QCursor::pos(), name, this);
                    else
                        QToolTip::hideText();
                });
        }
        if (!content.legendRest.isEmpty()) {
            // An empty series whose only trace is its legend entry.
            auto *rest = new QLineSeries;
            rest->setName(content.legendRest);
            // Transparent rather than no pen: the legend takes its marker's
            // colour from the series' pen, and paints "no pen" black.
            rest->setPen(QPen(Qt::transparent));
            rest->setColor(Qt::transparent);
            add(rest, true);
        }
        for (const double nm : content.markedWavelengths) {
            auto *marker = new QLineSeries;
            marker->append(nm, content.y.first);
            marker->append(nm, content.y.last);
            QPen pen(Qt::gray);
            pen.setStyle(Qt::DashLine);
            marker->setPen(pen);
            add(marker, false);
            // The label at the top of the line, on a point drawn without a mark.
            auto *label = new QScatterSeries;
            label->append(nm, content.y.last);
            label->setMarkerSize(0);
            label->setPen(Qt::NoPen);
            label->setBrush(Qt::NoBrush);
            label->setPointLabelsFormat(QStringLiteral("@xPoint nm"));
            label->setPointLabelsColor(Qt::darkGray);
            label->setPointLabelsClipping(false);
            label->setPointLabelsVisible(true);
            add(label, false);
        }
        fitWavelengthTicks();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QChartView::resizeEvent(event);
        fitWavelengthTicks();
    }

private:
    // As many wavelength ticks as their labels have room for: the step of
    // the layout's ticks, doubled (1, 2, 5, 10 times…) until each label
    // fits, so that none is cut to "…" in a narrow window.
    void fitWavelengthTicks()
    {
        if (m_xTicks.intervals <= 0)
            return;
        const double width = chart()->plotArea().width();
        if (width <= 0)
            return;
        const QFontMetrics metrics(m_x->labelsFont());
        const double room = metrics.horizontalAdvance(QStringLiteral("0000")) + 12;
        const double span = m_xTicks.last - m_xTicks.first;
        const double step = span / m_xTicks.intervals;
        double factor = 1;
        for (const double next : {2.0, 5.0, 10.0, 20.0, 50.0})
            if (span / (step * factor) * room > width)
                factor = next;
        m_x->setTickType(QValueAxis::TicksDynamic);
        m_x->setTickAnchor(m_xTicks.first);
        m_x->setTickInterval(step * factor);
    }

    static void setTicks(QValueAxis &axis, const app::PlotAxis &ticks)
    {
        axis.setTickType(QValueAxis::TicksFixed);
        axis.setRange(ticks.first, ticks.last);
        axis.setTickCount(ticks.intervals + 1);
        axis.setLabelFormat(QStringLiteral("%.%1f").arg(ticks.decimals));
    }

    // Owned by the chart once added.
    QValueAxis *m_x = new QValueAxis;
    QValueAxis *m_y = new QValueAxis;
    app::PlotAxis m_xTicks {0, 1, 0, 0}; // none drawn yet

    void add(QAbstractSeries *series, bool inLegend)
    {
        chart()->addSeries(series);
        series->attachAxis(m_x);
        series->attachAxis(m_y);
        if (!inLegend)
            for (QLegendMarker *legend : chart()->legend()->markers(series))
                legend->setVisible(false);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT app::SpectraPlot *zintraMakeSpectraPlot(QWidget *parent)
{
    return new ChartsPlot(parent);
}
