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
        m_axisFont = small;
        // The tooltips follow the pointer, not only the line under it.
        setMouseTracking(true);
    }

    QWidget *widget() override { return this; }

    void show(const history::ChartLayout &layout) override
    {
        QChart *plot = chart();
        plot->removeAllSeries();
        m_tips.clear();
        for (QAbstractAxis *axis : plot->axes()) {
            plot->removeAxis(axis); // the chart gives it back to us
            delete axis;
        }
        plot->setTitle(layout.title);
        plot->legend()->setVisible(layout.legend);
        auto *x = new QDateTimeAxis;
        // Days within a year or so; months beyond.
        constexpr qint64 kYear = 400LL * 24 * 3600 * 1000;
        x->setFormat(layout.xMax - layout.xMin < kYear ? QStringLiteral("dd/MM/yy")
                                                       : QStringLiteral("MM/yyyy"));
        x->setTickCount(4);
        x->setRange(QDateTime::fromMSecsSinceEpoch(layout.xMin), QDateTime::fromMSecsSinceEpoch(layout.xMax));
        x->setLabelsFont(m_axisFont);
        x->setTitleText(layout.xTitle);
        x->setTitleFont(m_axisFont);
        QValueAxis *y = nullptr;
        if (layout.angle) {
            // Labels as angles at the ticks of the unwrapped line.
            auto *angles = new QCategoryAxis;
            angles->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            const double step = (layout.yMax - layout.yMin) / std::max(1, layout.yIntervals);
            for (int i = 0; i < layout.tickLabels.size(); ++i)
                angles->append(layout.tickLabels[i], layout.yMin + i * step);
            y = angles;
        } else {
            y = new QValueAxis;
            y->setTickCount(layout.yIntervals + 1);
            y->setLabelFormat(QStringLiteral("%.%1f").arg(layout.yDecimals));
        }
        y->setLabelsFont(m_axisFont);
        y->setTitleText(layout.yTitle);
        y->setTitleFont(m_axisFont);
        y->setRange(layout.yMin, layout.yMax);
        plot->addAxis(x, Qt::AlignBottom);
        plot->addAxis(y, Qt::AlignLeft);
        const auto attach = [&](QXYSeries *series, bool inLegend) {
            plot->addSeries(series);
            series->attachAxis(x);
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
    QFont m_axisFont;
    QList<SeriesTips> m_tips;
};

} // namespace

extern "C" Q_DECL_EXPORT app::HistoryPlot *zintraMakeHistoryPlot(QWidget *parent)
{
    return new ChartsPlot(parent);
}
