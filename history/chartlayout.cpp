#include "history/chartlayout.h"

#include "diagram/plotaxis.h"
#include "history/decimation.h"
#include "history/export.h"
#include "platform/numbers.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace history {

namespace {

constexpr std::array<QRgb, 10> kWinePalette {0x1f77b4, 0xd62728, 0x2ca02c, 0x9467bd, 0xff7f0e,
                                             0x8c564b, 0xe377c2, 0x17becf, 0xbcbd22, 0x7f7f7f};

// Gives a decimal point whatever the system's locale. Text meant to show a comma goes through
// withDecimalComma afterwards; controlTable keeps the point.
QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// A number a person reads on the chart: with a decimal comma.
QString shown(double value, int decimals)
{
    return platform::withDecimalComma(number(value, decimals));
}

// A control limit as drawn and written: ΔE00 is a distance, never below 0,
// so its lower limits stop at 0.
double controlLimit(Quantity quantity, double value)
{
    return quantity == Quantity::dE00 ? std::max(0.0, value) : value;
}

// The ranges: every point and line inside, 5 % spare on each side, the
// value axis then widened to round ticks (at most 5 steps); a single
// instant or value gets a range around it.
void fitRanges(ChartLayout &chart)
{
    // The bounds start inverted, so the first point sets both ends, and bounds still inverted
    // after the loops mean that nothing was found.
    qint64 xMin = std::numeric_limits<qint64>::max(), xMax = std::numeric_limits<qint64>::min();
    double yMin = std::numeric_limits<double>::infinity(), yMax = -yMin;
    for (const ChartSeries &s : chart.series)
        for (const ChartPoint &p : s.points) {
            xMin = std::min(xMin, p.msecs);
            xMax = std::max(xMax, p.msecs);
            // A NaN or infinite value stays out of the y bounds, but its instant still widens the
            // x axis.
            if (std::isfinite(p.y)) {
                yMin = std::min(yMin, p.y);
                yMax = std::max(yMax, p.y);
            }
        }
    for (const ChartLine &l : chart.lines) {
        yMin = std::min(yMin, l.y);
        yMax = std::max(yMax, l.y);
    }
    if (xMin > xMax)
        xMin = xMax = 0;
    // Without a finite value the range starts from 0, and the spare of 1 below makes it −1 to 1
    // before rounding, or 0 to 1 on a non-negative chart.
    if (!(yMin <= yMax))
        yMin = yMax = 0;
    constexpr qint64 kHour = 3600 * 1000;
    // Ten days get 12 hours on each side; a single instant gets an axis of two hours instead of
    // one without width.
    const qint64 xSpare = std::max<qint64>((xMax - xMin) / 20, kHour);
    // Equal values have no span to take 5 % of, so the value's own size serves, with 1 as the
    // least: a lone 60 gets ±3, a lone 5 gets ±1.
    const double ySpare = yMax > yMin ? (yMax - yMin) / 20 : std::max(1.0, std::abs(yMax) / 20);
    chart.xMin = xMin - xSpare;
    chart.xMax = xMax + xSpare;
    // On a non-negative chart the spare must not open a strip below zero: values 0 to 4 have a
    // spare of 0.2, and low goes from −0.2 to 0. The upper bound is then held at low or above, so
    // the range cannot turn over.
    double low = yMin - ySpare;
    if (chart.nonNegative)
        low = std::max(0.0, low);
    // Few ticks: the charts are small, and short labels are never cut.
    const diagram::AxisTicks ticks = diagram::roundTicks(low, std::max(low, yMax + ySpare), 5);
    // The axis ends on the outer ticks, not on the bounds asked for. These four values describe
    // one division of the axis and have to be set together.
    chart.yMin = ticks.first;
    chart.yMax = ticks.last;
    chart.yIntervals = ticks.intervals;
    chart.yDecimals = ticks.decimals;
    chart.tickLabels.clear();
    if (chart.angle)
        for (int i = 0; i <= ticks.intervals; ++i)
            chart.tickLabels << angleText(ticks.first + i * ticks.step, ticks.decimals);
}

} // namespace

QString angleText(double degrees, int decimals)
{
    // fmod keeps the sign, so −20 stays −20 and needs the added 360 to become 340, while 370 gives
    // 10 at once.
    double turned = std::fmod(degrees, 360.0);
    if (turned < 0)
        turned += 360;
    // 359.99… written with no decimals is 360: an angle reads 0 there.
    QString text = QString::number(turned, 'f', decimals);
    if (text.toDouble() >= 360)
        text = QString::number(0.0, 'f', decimals);
    return platform::withDecimalComma(text);
}

QString ruleMeaning(const QString &rule)
{
    // Built on the first call and reused after it; a rule not listed gives an empty string.
    static const QHash<QString, QString> meanings {
        {QStringLiteral("1-2s"),
         QStringLiteral("Una medición más allá de 2 s: un aviso; revise las siguientes.")},
        {QStringLiteral("1-3s"),
         QStringLiteral("Una medición más allá de 3 s: error aleatorio o sistemático grande.")},
        {QStringLiteral("2-2s"),
         QStringLiteral("Dos mediciones seguidas más allá de 2 s del mismo lado: error sistemático.")},
        {QStringLiteral("R-4s"),
         QStringLiteral("Dos mediciones seguidas, una más allá de +2 s y otra de −2 s: error aleatorio.")},
        {QStringLiteral("4-1s"),
         QStringLiteral("Cuatro mediciones seguidas más allá de 1 s del mismo lado: deriva sistemática.")},
        {QStringLiteral("10-x"),
         QStringLiteral("Diez mediciones seguidas del mismo lado de la media: desplazamiento sistemático.")},
    };
    return meanings.value(rule);
}

QColor wineColour(int k)
{
    // The remainder keeps the index inside the palette: wine 10 takes colour 0 again, wine 13
    // colour 3.
    return QColor::fromRgb(kWinePalette[static_cast<std::size_t>(k) % kWinePalette.size()]);
}

QString shownInstant(const QDateTime &instant)
{
    return instant.toOffsetFromUtc(instant.offsetFromUtc()).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QList<ChartLayout> layOutEvolution(const std::vector<std::vector<SeriesPoint>> &wines)
{
    QList<ChartLayout> charts(4);
    charts[0].title = QStringLiteral("L*");
    charts[1].title = QStringLiteral("C*");
    charts[2].title = QStringLiteral("h*");
    charts[3].title = QStringLiteral("ΔE00 a la primera medición");
    const QStringList yTitles {QStringLiteral("L*"), QStringLiteral("C*"), QStringLiteral("h* (°)"),
                               QStringLiteral("ΔE00")};
    for (int c = 0; c < 4; ++c)
        charts[c].yTitle = yTitles[c];
    charts[2].angle = true;
    charts[3].nonNegative = true;
    for (std::size_t w = 0; w < wines.size(); ++w) {
        const std::vector<SeriesPoint> &wine = wines[w];
        if (wine.empty())
            continue;
        const QColor colour = wineColour(static_cast<int>(w));
        ChartSeries base {wine.front().label, colour, true, {}};
        base.points.reserve(static_cast<qsizetype>(wine.size()));
        std::array<ChartSeries, 4> series {base, base, base, base};
        const double firstHue = wine.front().h;
        for (const SeriesPoint &p : wine) {
            const QString tooltip = QStringLiteral("%1\n%2\nL* %3   C* %4   h* %5°\nΔE00 a la primera %6")
                                        .arg(shownInstant(p.instant), p.label, shown(p.L, 2), shown(p.C, 2),
                                             shown(p.h, 2), shown(p.dE00, 2));
            const qint64 x = p.instant.toMSecsSinceEpoch();
            const std::array<double, 4> y {p.L, p.C, hueNear(p.h, firstHue), p.dE00};
            for (std::size_t c = 0; c < 4; ++c)
                series[c].points.append({x, y[c], colour, tooltip});
        }
        for (int c = 0; c < 4; ++c)
            charts[c].series.append(std::move(series[static_cast<std::size_t>(c)]));
    }
    for (ChartLayout &chart : charts)
        fitRanges(chart);
    return charts;
}

QList<LegendEntry> evolutionLegend(const QList<ChartLayout> &charts)
{
    QList<LegendEntry> entries;
    if (!charts.isEmpty())
        for (const ChartSeries &s : charts.first().series)
            entries.append({s.name, s.colour});
    return entries;
}

QString legendHtml(const QList<LegendEntry> &entries)
{
    QStringList parts;
    for (const LegendEntry &e : entries) {
        // Non-breaking within an entry; the spaces between entries break.
        const QString name = e.name.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        parts << QStringLiteral("<span style=\"color:%1\">●</span>&nbsp;%2").arg(e.colour.name(), name);
    }
    return parts.join(QStringLiteral(" &nbsp; "));
}

ControlLayout layOutControlCharts(const ControlChart &chart)
{
    ControlLayout layout;
    const std::size_t n = chart.runs.size();
    // Each run's state on each chart: 0 plain, 1 warning, 2 action.
    std::vector<std::array<int, kQuantityCount>> state(n, std::array<int, kQuantityCount> {});
    for (const Violation &v : chart.violations) {
        const auto q = static_cast<std::size_t>(v.quantity);
        if (isActionRule(v.rule)) {
            for (int r = v.firstRun; r <= v.run; ++r)
                state[static_cast<std::size_t>(r)][q] = 2;
        } else {
            auto &s = state[static_cast<std::size_t>(v.run)][q];
            s = std::max(s, 1);
        }
    }
    // A tooltip's first lines, made only for the runs that are drawn.
    std::vector<QString> heads(n);
    const auto head = [&](std::size_t r) -> const QString & {
        if (heads[r].isEmpty()) {
            const ControlRun &run = chart.runs[r];
            heads[r] = shownInstant(run.instant) + QLatin1Char('\n') + run.label
                + (run.baseline ? QStringLiteral("\nLínea de base") : QString());
        }
        return heads[r];
    };
    for (Quantity quantity : kQuantities) {
        const auto q = static_cast<std::size_t>(quantity);
        const QString caption = quantityCaption(quantity);
        ChartLayout c;
        c.title = caption;
        // ΔE00 is to the baseline's mean colour (the Help says so).
        c.yTitle = quantity == Quantity::h ? QStringLiteral("h* (°)") : caption;
        c.angle = quantity == Quantity::h;
        c.nonNegative = quantity == Quantity::dE00;
        const double mean = chart.mean[q], sd = chart.sd[q];
        // The limits' values in the title (a legend of five lines leaves a
        // small chart no room); the window's key says what the lines are.
        c.title += QStringLiteral(" · media %1 · s %2").arg(shown(mean, 2), shown(sd, 2));
        const auto named = [](const QString &name, double value) {
            return name + QStringLiteral(" = ") + shown(value, 2);
        };
        const double low2 = controlLimit(quantity, mean - 2 * sd),
                     low3 = controlLimit(quantity, mean - 3 * sd);
        c.lines = {
            {named(QStringLiteral("Media"), mean), mean, kCentreLine, false},
            {named(QStringLiteral("+2 s"), mean + 2 * sd), mean + 2 * sd, kWarningLine, true},
            {named(QStringLiteral("−2 s"), low2), low2, kWarningLine, true},
            {named(QStringLiteral("+3 s"), mean + 3 * sd), mean + 3 * sd, kActionLine, true},
            {named(QStringLiteral("−3 s"), low3), low3, kActionLine, true},
        };
        // Every run counts in the ranges and the list; a long series draws
        // only what its width shows, every run that breaks a rule among it.
        std::vector<PlotSample> samples(n);
        for (std::size_t r = 0; r < n; ++r)
            samples[r] = {chart.runs[r].instant.toMSecsSinceEpoch(), chart.charted(chart.runs[r], quantity),
                          state[r][q]};
        const std::vector<std::size_t> drawn = pointsToDraw(samples);
        ChartSeries series {QStringLiteral("Mediciones"), kNormalPoint, true, {}};
        series.points.reserve(static_cast<qsizetype>(drawn.size()));
        for (std::size_t r : drawn) {
            const ControlRun &run = chart.runs[r];
            const int s = state[r][q];
            const QColor colour = s == 2 ? kActionPoint
                : s == 1                 ? kWarningPoint
                : run.baseline           ? kBaselinePoint
                                         : kNormalPoint;
            QString tooltip = head(r)
                + QStringLiteral("\n%1 %2 (z %3)").arg(caption, shown(run.value[q], 2), shown(run.z[q], 2));
            const QString rules = completedRules(chart, static_cast<int>(r), QStringLiteral(", "));
            if (!rules.isEmpty())
                tooltip += QStringLiteral("\nReglas: ") + rules;
            series.points.append({samples[r].x, samples[r].y, colour, tooltip});
        }
        c.series.append(std::move(series));
        fitRanges(c);
        layout.charts.append(std::move(c));
    }
    const auto comma = [](double value) { return shown(value, 2); };
    // A run's date written once for all its rows (a long series has a
    // hundred thousand of them).
    layout.violations.reserve(static_cast<qsizetype>(chart.violations.size()));
    int lastRun = -1;
    QString date;
    for (const Violation &v : chart.violations) {
        const ControlRun &run = chart.runs[static_cast<std::size_t>(v.run)];
        const auto q = static_cast<std::size_t>(v.quantity);
        if (v.run != lastRun) {
            lastRun = v.run;
            date = shownInstant(run.instant);
        }
        layout.violations.append({v.run, date, quantityCaption(v.quantity),
                                  QString::fromLatin1(ruleName(v.rule)), comma(run.value[q]),
                                  comma(run.z[q])});
    }
    // One entry per run, its rules grouped by quantity (the violations come
    // ordered by run).
    std::vector<std::pair<int, QList<qsizetype>>> byRun;
    for (qsizetype i = 0; i < layout.violations.size(); ++i) {
        if (byRun.empty() || byRun.back().first != layout.violations[i].run)
            byRun.push_back({layout.violations[i].run, {}});
        byRun.back().second.append(i);
    }
    layout.violationRuns.reserve(static_cast<qsizetype>(byRun.size()));
    for (const auto &[run, rows] : byRun) {
        ViolationRun entry {run, layout.violations[rows.first()].date, {}, false, rows};
        QStringList parts;
        QString quantity;
        QStringList rules;
        const auto close = [&] {
            if (!quantity.isEmpty())
                parts << quantity + QStringLiteral(": ") + rules.join(QStringLiteral(", "));
        };
        for (qsizetype i : rows) {
            const ViolationRow &v = layout.violations[i];
            if (v.quantity != quantity) {
                close();
                quantity = v.quantity;
                rules.clear();
            }
            if (!rules.contains(v.rule))
                rules << v.rule;
            entry.action = entry.action || v.rule != QLatin1String("1-2s");
        }
        close();
        entry.summary = parts.join(QStringLiteral(" · "));
        layout.violationRuns.append(std::move(entry));
    }
    return layout;
}

QStringList wrappedTitle(const QString &title, int width,
                         const std::function<int(const QString &)> &textWidth)
{
    QStringList lines;
    QString rest = title.trimmed();
    while (!rest.isEmpty()) {
        if (textWidth(rest) <= width) {
            lines << rest;
            break;
        }
        // The longest start that fits, ending before a separator: " · " or
        // ", " first, a plain space else.
        qsizetype cut = -1;
        for (const QString &separator : {QStringLiteral(" · "), QStringLiteral(", "), QStringLiteral(" ")}) {
            for (qsizetype at = rest.indexOf(separator); at > 0; at = rest.indexOf(separator, at + 1)) {
                const qsizetype end = separator == QLatin1String(", ") ? at + 1 : at;
                if (textWidth(rest.left(end)) > width)
                    break;
                cut = end;
            }
            if (cut > 0)
                break;
        }
        if (cut <= 0) // one word wider than the line
            cut = rest.indexOf(QLatin1Char(' ')) > 0 ? rest.indexOf(QLatin1Char(' ')) : rest.size();
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
        if (rest.startsWith(QStringLiteral("· ")))
            rest = rest.mid(2);
    }
    return lines;
}

namespace {

constexpr int kTitleMargin = 8; // left and right of the title

} // namespace

ExportLayout layOutPicture(const QString &title, QSize charts, int atLeast, int lineHeight,
                           const std::function<int(const QString &)> &textWidth)
{
    ExportLayout layout;
    const int width = std::max(charts.width(), atLeast);
    layout.titleLines = wrappedTitle(title, width - 2 * kTitleMargin, textWidth);
    // Half a line above and below the title.
    const int titleHeight = lineHeight * int(layout.titleLines.size() + 1);
    layout.title = QRect(kTitleMargin, lineHeight / 2, width - 2 * kTitleMargin,
                         lineHeight * int(layout.titleLines.size()));
    layout.charts = QRect(QPoint(0, titleHeight), charts);
    layout.render = charts;
    return layout;
}

ExportLayout layOutPage(const QString &title, QSize charts, QSize page, int lineHeight,
                        const std::function<int(const QString &)> &textWidth)
{
    ExportLayout layout;
    layout.titleLines = wrappedTitle(title, page.width(), textWidth);
    const int titleHeight = lineHeight * int(layout.titleLines.size()) + lineHeight / 2;
    layout.title = QRect(0, 0, page.width(), lineHeight * int(layout.titleLines.size()));
    const QSize room(page.width(), std::max(1, page.height() - titleHeight));
    // Stretched to the room's shape: taller when the room is taller than
    // the charts are, wider when it is wider.
    QSize render = charts;
    if (charts.width() > 0 && charts.height() > 0) {
        const double roomShape = double(room.height()) / room.width();
        const double shape = double(charts.height()) / charts.width();
        if (roomShape > shape)
            render.setHeight(int(std::lround(charts.width() * roomShape)));
        else
            render.setWidth(int(std::lround(charts.height() / roomShape)));
    }
    layout.render = render;
    layout.charts = QRect(QPoint(0, titleHeight), room);
    return layout;
}

QList<QStringList> controlTable(const ControlChart &chart)
{
    QList<QStringList> rows;
    rows.append({QStringLiteral("Magnitud"), QStringLiteral("n"), QStringLiteral("Media"),
                 QStringLiteral("Desv. típica"), QStringLiteral("Media − 3 s"), QStringLiteral("Media − 2 s"),
                 QStringLiteral("Media + 2 s"), QStringLiteral("Media + 3 s")});
    for (Quantity quantity : kQuantities) {
        const auto q = static_cast<std::size_t>(quantity);
        const double m = chart.mean[q], s = chart.sd[q];
        rows.append({quantityCaption(quantity), QString::number(chart.baselineRuns), number(m, 6),
                     number(s, 6), number(controlLimit(quantity, m - 3 * s), 6),
                     number(controlLimit(quantity, m - 2 * s), 6), number(m + 2 * s, 6),
                     number(m + 3 * s, 6)});
    }
    rows.append(QStringList());
    // The instant as the history's export writes it, which a spreadsheet
    // reads as a date, and its offset apart.
    QStringList heading {QStringLiteral("Fecha"), QStringLiteral("Desfase UTC"), QStringLiteral("Etiqueta"),
                         QStringLiteral("Línea de base")};
    for (Quantity quantity : kQuantities)
        heading << quantityCaption(quantity) << QStringLiteral("z ") + quantityCaption(quantity);
    heading << QStringLiteral("Reglas");
    rows.append(heading);
    for (std::size_t r = 0; r < chart.runs.size(); ++r) {
        const ControlRun &run = chart.runs[r];
        QStringList row {run.instant.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                         offsetText(run.instant.offsetFromUtc()), run.label,
                         run.baseline ? QStringLiteral("sí") : QStringLiteral("no")};
        for (std::size_t q = 0; q < kQuantityCount; ++q)
            row << number(run.value[q], 6) << number(run.z[q], 4);
        row << completedRules(chart, static_cast<int>(r), QStringLiteral(", "));
        rows.append(row);
    }
    return rows;
}

} // namespace history
