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
    }

    QWidget *widget() override { return this; }

    void show(const app::PlotContent &content) override
    {
        QChart *plot = chart();
        plot->setTitle(content.title);
        plot->removeAllSeries();
        for (QAbstractAxis *axis : plot->axes()) {
            plot->removeAxis(axis); // the chart gives it back to us
            delete axis;
        }
        auto *x = axis(content.x, QStringLiteral("Longitud de onda (nm)"));
        m_x = x;
        m_xTicks = content.x;
        auto *y = axis(content.y, QStringLiteral("Absorbancia"));
        plot->addAxis(x, Qt::AlignBottom);
        plot->addAxis(y, Qt::AlignLeft);

        for (const app::PlotCurve &curve : content.curves) {
            auto *series = new QLineSeries;
            series->setName(history::legendName(curve.name));
            series->append(curve.points);
            QPen pen(curve.colour, 1.5);
            pen.setStyle(curve.line);
            series->setPen(pen);
            add(series, x, y, curve.inLegend);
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
            add(rest, x, y, true);
        }
        for (const double nm : content.markedWavelengths) {
            auto *marker = new QLineSeries;
            marker->append(nm, content.y.first);
            marker->append(nm, content.y.last);
            QPen pen(Qt::gray);
            pen.setStyle(Qt::DashLine);
            marker->setPen(pen);
            add(marker, x, y, false);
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
            add(label, x, y, false);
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
        if (!m_x || m_xTicks.intervals <= 0)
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

    static QValueAxis *axis(const app::PlotAxis &ticks, const QString &title)
    {
        auto *axis = new QValueAxis;
        axis->setRange(ticks.first, ticks.last);
        axis->setTickCount(ticks.intervals + 1);
        axis->setLabelFormat(QStringLiteral("%.%1f").arg(ticks.decimals));
        axis->setTitleText(title);
        return axis;
    }

    QValueAxis *m_x = nullptr;
    app::PlotAxis m_xTicks;

    void add(QAbstractSeries *series, QAbstractAxis *x, QAbstractAxis *y, bool inLegend)
    {
        chart()->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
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
