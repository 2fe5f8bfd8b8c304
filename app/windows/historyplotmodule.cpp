// The zintra-historyplot module: the Evolución and Gráfico de control
// charts through Qt Charts (see historyplot.h for why it is a module). The
// program loads it with QLibrary and calls zintraMakeHistoryPlot.

#include "app/windows/historyplot.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

class ChartsPlot : public QChartView, public app::HistoryPlot
{
public:
    explicit ChartsPlot(QWidget *parent) : QChartView(new QChart, parent)
    {
        setRenderHint(QPainter::Antialiasing);
        chart()->legend()->setAlignment(Qt::AlignBottom);
        // Numbers with a decimal comma, as every window shows them.
        chart()->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
        chart()->setLocalizeNumbers(true);
        chart()->setMargins(QMargins(4, 4, 4, 4));
        QFont small = chart()->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        for (QAbstractAxis *axis : std::initializer_list<QAbstractAxis *> {m_x, m_values, m_angles}) {
            axis->setLabelsFont(small);
            axis->setTitleFont(small);
        }
        m_angles->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // The tooltips follow the pointer, not only the line under it.
        setMouseTracking(true);
    }

    QWidget *widget() override { return this; }

    void show(const history::ChartLayout &layout) override
    {
        QChart *plot = chart();
        plot->removeAllSeries();
        m_tips.clear();
        plot->setTitle(layout.title);
        plot->legend()->setVisible(layout.legend);
        // Days within a year or so; months beyond.
        constexpr qint64 kYear = 400LL * 24 * 3600 * 1000;
        m_x->setFormat(layout.xMax - layout.xMin < kYear ? QStringLiteral("dd/MM/yy")
                                                         : QStringLiteral("MM/yyyy"));
        m_x->setTickCount(4);
        m_x->setRange(QDateTime::fromMSecsSinceEpoch(layout.xMin),
                      QDateTime::fromMSecsSinceEpoch(layout.xMax));
        m_x->setTitleText(layout.xTitle);
        QValueAxis *y = m_values;
        QValueAxis *unused = m_angles;
        if (layout.angle) {
            // Labels as angles at the ticks of the unwrapped line.
            std::swap(y, unused);
            for (const QString &label : m_angles->categoriesLabels())
                m_angles->remove(label);
            const double step = (layout.yMax - layout.yMin) / std::max(1, layout.yIntervals);
            for (int i = 0; i < layout.tickLabels.size(); ++i)
                m_angles->append(layout.tickLabels[i], layout.yMin + i * step);
        } else {
            m_values->setTickCount(layout.yIntervals + 1);
            m_values->setLabelFormat(QStringLiteral("%.%1f").arg(layout.yDecimals));
        }
        y->setTitleText(layout.yTitle);
        y->setRange(layout.yMin, layout.yMax);
        // The same axes for the plot's life, joining the chart when first
        // drawn on. A chart's removed axis hides only itself: its labels,
        // title and grid stay drawn until Qt deletes it on return to the
        // event loop, so a dialog opened before then (a click on Exportar…
        // handled with the Enter that redrew the charts) showed the old
        // labels over the new ones. The y axis of the other kind is hidden,
        // which takes it out of the layout too.
        const QList<QAbstractAxis *> added = plot->axes();
        if (!added.contains(m_x))
            plot->addAxis(m_x, Qt::AlignBottom);
        if (!added.contains(y))
            plot->addAxis(y, Qt::AlignLeft);
        y->setVisible(true);
        unused->setVisible(false);
        const auto attach = [&](QXYSeries *series, bool inLegend) {
            plot->addSeries(series);
            series->attachAxis(m_x);
            series->attachAxis(y);
            if (!inLegend)
                for (QLegendMarker *marker : plot->legend()->markers(series))
                    marker->setVisible(false);
        };

        for (const history::ChartLine &line : layout.lines) {
            if (line.y < layout.yMin || line.y > layout.yMax)
                continue; // below ΔE00's 0, say
            auto *series = new QLineSeries;
            series->setName(line.name);
            series->append(double(layout.xMin), line.y);
            series->append(double(layout.xMax), line.y);
            QPen pen(line.colour);
            pen.setWidthF(1.2);
            if (line.dashed)
                pen.setStyle(Qt::DashLine);
            series->setPen(pen);
            attach(series, layout.legend); // the key, with the limits' values
        }
        // Each series is one line series, and its points are drawn by one
        // line series without a line per colour (a scatter series makes a
        // graphics item per point, which costs a 1,000-record chart ten
        // times more to draw; configuring the points' colours one by one
        // makes Qt Charts walk every point for each on each paint, which
        // costs seconds with ten thousand red runs).
        for (const history::ChartSeries &s : layout.series) {
            auto *series = new QLineSeries;
            series->setName(history::legendName(s.name));
            QList<QPointF> points;
            QStringList tips;
            points.reserve(s.points.size());
            tips.reserve(s.points.size());
            QList<QColor> markColours;
            QList<QList<QPointF>> marks;
            for (const history::ChartPoint &p : s.points) {
                points.append(QPointF(double(p.msecs), p.y));
                tips.append(p.tooltip);
                qsizetype k = markColours.indexOf(p.colour);
                if (k < 0) {
                    k = markColours.size();
                    markColours.append(p.colour);
                    marks.append(QList<QPointF>());
                }
                marks[k].append(points.last());
            }
            series->append(points);
            QPen pen(s.colour);
            pen.setWidthF(1.5);
            if (!s.line)
                pen.setStyle(Qt::NoPen);
            series->setPen(pen);
            series->setColor(s.colour);
            attach(series, layout.legend);
            nameInTooltip(series, s.name);
            m_tips.append({series, points, tips});
            for (qsizetype k = 0; k < marks.size(); ++k) {
                auto *marked = new QLineSeries;
                marked->append(marks[k]);
                marked->setPen(Qt::NoPen);
                marked->setColor(markColours[k]);
                marked->setPointsVisible(true);
                marked->setMarkerSize(6);
                attach(marked, false);
            }
        }
        // Points of the former scale are not left on the screen.
        scene()->invalidate(scene()->sceneRect());
        viewport()->update();
    }

private:
    // The whole name over a legend entry that shows it cut.
    void nameInTooltip(QXYSeries *series, const QString &name)
    {
        for (QLegendMarker *marker : chart()->legend()->markers(series))
            connect(marker, &QLegendMarker::hovered, this, [this, name](bool over) {
                if (over)
                    QToolTip::showText(QCursor::pos(), name, this);
                else
                    QToolTip::hideText();
            });
    }

protected:
    // The tooltip of the point nearest the pointer, within a few pixels.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        QChartView::mouseMoveEvent(event);
        constexpr double kReach = 8; // pixels
        double best = kReach * kReach;
        QString tip;
        const QPointF at = mapToScene(event->position().toPoint());
        for (const SeriesTips &s : std::as_const(m_tips))
            for (qsizetype i = 0; i < s.points.size(); ++i) {
                const QPointF p = chart()->mapToPosition(s.points[i], s.series) + chart()->pos();
                const double d = QPointF::dotProduct(p - at, p - at);
                if (d <= best) {
                    best = d;
                    tip = s.tips[i];
                }
            }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPosition().toPoint(), tip, this);
    }

private:
    struct SeriesTips
    {
        QXYSeries *series;
        QList<QPointF> points;
        QStringList tips;
    };
    // Made once for the plot's life; the chart owns those it holds.
    QDateTimeAxis *m_x = new QDateTimeAxis(this);
    QValueAxis *m_values = new QValueAxis(this);
    QCategoryAxis *m_angles = new QCategoryAxis(this);
    QList<SeriesTips> m_tips;
};

} // namespace

extern "C" Q_DECL_EXPORT app::HistoryPlot *zintraMakeHistoryPlot(QWidget *parent)
{
    return new ChartsPlot(parent);
}
