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
        // The ticks follow the plot's area once the chart has laid it out
        // (a resize of the view only asks for that layout).
        connect(chart(), &QChart::plotAreaChanged, this, [this] { fitTicksToPlot(); });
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
        m_yTicks = content.y;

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
        fitTicksToPlot();
    }

private:
    // As many ticks as their labels have room for, along the plot's width
    // for the wavelengths and its height for the absorbances: the step of
    // the layout's ticks, multiplied by 2, 5, 10… until each label fits, so
    // that none is cut to "…" in a narrow or a short plot (the history
    // window's Espectro tab).
    void fitTicksToPlot()
    {
        const QRectF area = chart()->plotArea();
        fitTicks(*m_x, m_xTicks, area.width(),
                 QFontMetrics(m_x->labelsFont()).horizontalAdvance(QStringLiteral("0000")) + 12);
        // Qt shares the axis's height among the ticks, not the intervals
        // between them, and pads each label by 8 pixels above and below (its
        // text margin and the axis's label padding).
        const double labelHeight = QFontMetrics(m_y->labelsFont()).height() + 16;
        fitTicks(*m_y, m_yTicks, area.height() - labelHeight, labelHeight);
    }

    static void fitTicks(QValueAxis &axis, const app::PlotAxis &ticks, double length, double room)
    {
        if (ticks.intervals <= 0 || length <= 0)
            return;
        const double span = ticks.last - ticks.first;
        const double step = span / ticks.intervals;
        double factor = 1;
        for (const double next : {2.0, 5.0, 10.0, 20.0, 50.0})
            if (span / (step * factor) * room > length)
                factor = next;
        axis.setTickType(QValueAxis::TicksDynamic);
        axis.setTickAnchor(ticks.first);
        axis.setTickInterval(step * factor);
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
    app::PlotAxis m_yTicks {0, 1, 0, 0};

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
