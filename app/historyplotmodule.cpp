// The zintra-historyplot module: the Evolución and Gráfico de control
// charts through Qt Charts (see historyplot.h for why it is a module). The
// program loads it with QLibrary and calls zintraMakeHistoryPlot.

#include "app/historyplot.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

namespace {

// One object is both the chart widget and the HistoryPlot the program talks to. The view owns the
// single QChart handed to its base and keeps it for life; each show() empties that chart and fills
// it again from a new layout.
class ChartsPlot : public QChartView, public app::HistoryPlot
{
public:
    explicit ChartsPlot(QWidget *parent) : QChartView(new QChart, parent)
    {
        setRenderHint(QPainter::Antialiasing);
        chart()->legend()->setAlignment(Qt::AlignBottom);
        chart()->setMargins(QMargins(4, 4, 4, 4));
    }

    QWidget *widget() override { return this; }

    void show(const history::ChartLayout &layout) override
    {
        QChart *plot = chart();
        // The old series go first, and removeAllSeries deletes them, so no series is still
        // attached to an axis when the loop below deletes it. axes() returns a list of its own,
        // which removing axes does not disturb.
        plot->removeAllSeries();
        for (QAbstractAxis *axis : plot->axes()) {
            plot->removeAxis(axis); // the chart gives it back to us
            delete axis;
        }
        plot->setTitle(layout.title);
        plot->legend()->setVisible(layout.legend);
        auto *x = new QDateTimeAxis;
        x->setFormat(QStringLiteral("dd/MM/yy"));
        x->setTickCount(5);
        // QDateTimeAxis places points by milliseconds since the epoch. That is why every x value
        // below is a plain msecs count turned into a double, with no date conversion.
        x->setRange(QDateTime::fromMSecsSinceEpoch(layout.xMin), QDateTime::fromMSecsSinceEpoch(layout.xMax));
        auto *y = new QValueAxis;
        y->setTitleText(layout.yTitle);
        y->setRange(layout.yMin, layout.yMax);
        plot->addAxis(x, Qt::AlignBottom);
        plot->addAxis(y, Qt::AlignLeft);
        // The order inside matters: attachAxis works only for a series and an axis already in the
        // chart, and a series has legend markers only once it has been added.
        const auto attach = [&](QXYSeries *series, bool inLegend) {
            plot->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
            if (!inLegend)
                for (QLegendMarker *marker : plot->legend()->markers(series))
                    marker->setVisible(false);
        };

        for (const history::ChartLine &line : layout.lines) {
            auto *series = new QLineSeries;
            series->setName(line.name);
            // A level line needs just two points, one at each edge of the time range with the same
            // y.
            series->append(double(layout.xMin), line.y);
            series->append(double(layout.xMax), line.y);
            QPen pen(line.colour);
            pen.setWidthF(1.2);
            if (line.dashed)
                pen.setStyle(Qt::DashLine);
            series->setPen(pen);
            attach(series, false);
        }
        for (const history::ChartSeries &s : layout.series) {
            // The joining line is added before its markers, so the markers are drawn over it. It
            // alone carries the name into the legend; a series without a line gets no legend
            // entry.
            if (s.line) {
                auto *series = new QLineSeries;
                series->setName(s.name);
                QList<QPointF> points;
                points.reserve(s.points.size());
                for (const history::ChartPoint &p : s.points)
                    points.append(QPointF(double(p.msecs), p.y));
                series->append(points);
                QPen pen(s.colour);
                pen.setWidthF(1.5);
                series->setPen(pen);
                attach(series, true);
            }
            // One marker series per colour; each keeps its points' tooltips.
            QList<QColor> colours;
            QList<QList<const history::ChartPoint *>> groups;
            for (const history::ChartPoint &p : s.points) {
                // colours and groups run in parallel, in the order the colours first appear.
                // Points coloured red, blue, red give colours {red, blue} and groups {first and
                // third, second}.
                qsizetype k = colours.indexOf(p.colour);
                if (k < 0) {
                    colours.append(p.colour);
                    groups.append(QList<const history::ChartPoint *>());
                    k = colours.size() - 1;
                }
                groups[k].append(&p);
            }
            for (qsizetype k = 0; k < colours.size(); ++k) {
                auto *markers = new QScatterSeries;
                markers->setMarkerSize(7);
                markers->setColor(colours[k]);
                markers->setBorderColor(colours[k]);
                QList<QPointF> points;
                QStringList tips;
                for (const history::ChartPoint *p : groups[k]) {
                    points.append(QPointF(double(p->msecs), p->y));
                    tips.append(p->tooltip);
                }
                markers->append(points);
                // The handler holds its own copies of the points and tooltips, because it runs
                // long after show() has returned and the layout may be gone. Deleting the markers
                // ends the connection.
                connect(markers, &QScatterSeries::hovered, this,
                        [markers, points, tips](const QPointF &point, bool state) {
                            if (!state) {
                                QToolTip::hideText();
                                return;
                            }
                            const qsizetype i = points.indexOf(point);
                            if (i >= 0)
                                QToolTip::showText(QCursor::pos(), tips[i]);
                        });
                attach(markers, false);
            }
        }
    }
};

} // namespace

// The C linkage keeps the exported name unmangled, so QLibrary can find it by its plain text.
// HistoryPlot is the second base, so callers reach the QWidget through widget(), not by casting
// the pointer.
extern "C" Q_DECL_EXPORT app::HistoryPlot *zintraMakeHistoryPlot(QWidget *parent)
{
    return new ChartsPlot(parent);
}
