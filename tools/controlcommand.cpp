/*
 * Turns the measurement runs of one wine into tab-separated text: a control chart with z-scores
 * and rules, or a plain series with the colour difference to the first run. takeChartOption fills
 * a ChartOptions one argument at a time, and checkChartOptions then judges what depends on the
 * whole command line. The caller reads the runs and hands them to printControl or printSeries,
 * which append to the caller's strings and return an exit code without touching a stream. The
 * statistics and the rules come from the history library; here they are laid out as cells.
 */
#include "tools/controlcommand.h"

#include "history/chartlayout.h"
#include "history/controlchart.h"
#include "history/series.h"
#include "platform/error.h"
#include "platform/numbers.h"

#include <charconv>
#include <optional>

namespace tools {

namespace {

// Serves both the range check and the text of its message, so the two stay in step.
constexpr int kMaxBaseline = 1000000;

// A text as one cell: its line breaks and tabs escaped, NUL shown as \0.
void appendCell(std::string &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::string cell;
    cell.reserve(static_cast<std::size_t>(bytes.size()));
    for (const char c : bytes) {
        switch (c) {
        case '\t':
            cell += "\\t";
            break;
        case '\n':
            cell += "\\n";
            break;
        case '\r':
            cell += "\\r";
            break;
        // A NUL goes through unchanged here and is left to appendShown below.
        default:
            cell += c;
        }
    }
    platform::appendShown(out, cell);
}

std::string quoted(std::string_view label)
{
    return "«" + platform::shownText(label) + "»";
}

} // namespace

const char kChartHelp[] = R"(
Uso: zintra-calc --control ETIQUETA [--baseline N] [--database URI]
     zintra-calc --series ETIQUETA [--database URI]
Con --control, el gráfico de control del vino de control ETIQUETA según el
historial de mediciones: la línea de base son sus N primeras mediciones
válidas (20 por omisión; las anuladas no cuentan), que dan la media y la
desviación típica (n − 1) de L*, a*, b*, C*, h* y dE00 (ΔE00 al color medio
de la línea de base). Por cada medición posterior escribe una línea: el
instante (ISO 8601 con su desfase), la etiqueta, el valor y la puntuación z
de L*, a*, b*, C*, h* y dE00 sin redondear, y las reglas de Westgard que
completa (1-2s, 1-3s, 2-2s, R-4s, 4-1s, 10-x) como "L*:1-2s,L*:1-3s".
Código de salida: 0 si ninguna regla de acción (todas salvo 1-2s) se
incumple, 3 si alguna se incumple, 1 si la etiqueta no tiene mediciones o
la línea de base no sirve (menos de 2 mediciones, menos de N, o una
desviación típica nula), 2 por un error de uso.

Con --series, las mediciones válidas del vino ETIQUETA de la más antigua a
la más reciente: instante, etiqueta, L*, a*, b*, C*, h*, ΔE00 a la primera
y el identificador (UUID) de cada registro.
)";

// Both refusals come before the first append, so a refused chart leaves `out` untouched and only
// `error` set.
int printControl(std::string_view label, const std::vector<history::ColourRun> &runs, int baseline,
                 std::string &out, std::string &error)
{
    if (runs.empty()) {
        error = "no hay ninguna medición de " + quoted(label);
        return kChartRefused;
    }
    history::BaselineChoice choice;
    choice.runs = baseline;
    // Optional because the chart is made inside the try block and used after it.
    std::optional<history::ControlChart> made;
    try {
        made = history::controlChart(runs, choice);
    } catch (const platform::Error &refused) {
        error = refused.text() + " (" + quoted(label) + ")";
        return kChartRefused;
    }
    const history::ControlChart &chart = *made;
    out += "instante\tetiqueta";
    // Two columns per quantity, "L*" then "z_L*", in the order of kQuantities; the value loop
    // below has to keep that order.
    for (history::Quantity q : history::kQuantities) {
        const std::string name = history::quantityName(q);
        out += '\t' + name + "\tz_" + name;
    }
    out += "\treglas\n";
    // r counts all runs of the chart, the skipped ones too, because completedRules takes the
    // position in chart.runs and not the number of the printed line.
    for (std::size_t r = 0; r < chart.runs.size(); ++r) {
        const history::ControlRun &run = chart.runs[r];
        if (!run.evaluated)
            continue;
        appendCell(out, history::isoInstant(run.instant));
        out += '\t';
        appendCell(out, run.label);
        for (std::size_t q = 0; q < history::kQuantityCount; ++q) {
            out += '\t';
            platform::appendShortest(out, run.value[q]);
            out += '\t';
            platform::appendShortest(out, run.z[q]);
        }
        out += '\t';
        out += history::completedRules(chart, static_cast<int>(r)).toStdString();
        out += '\n';
    }
    // The code speaks for the whole chart: one action rule on any run gives 3, while a chart with
    // nothing but 1-2s gives 0.
    return chart.actionRuleFired() ? kChartActionRule : kChartOk;
}

// Emptiness is tested on the series and not on `runs`: a wine whose runs are all voided has runs
// but no series, and is refused like an unknown label.
int printSeries(std::string_view label, const std::vector<history::ColourRun> &runs, std::string &out,
                std::string &error)
{
    const std::vector<history::SeriesPoint> series = history::wineSeries(runs);
    if (series.empty()) {
        error = "no hay ninguna medición válida de " + quoted(label);
        return kChartRefused;
    }
    out += "instante\tetiqueta\tL*\ta*\tb*\tC*\th*\tdE00_primera\tuuid\n";
    for (const history::SeriesPoint &p : series) {
        appendCell(out, history::isoInstant(p.instant));
        out += '\t';
        appendCell(out, p.label);
        // Same order as the header just above; the batch listing of the history uses another one
        // (L*, C*, h*, a*, b*).
        for (const double value : {p.L, p.a, p.b, p.C, p.h, p.dE00}) {
            out += '\t';
            platform::appendShortest(out, value);
        }
        out += '\t';
        appendCell(out, p.uuid);
        out += '\n';
    }
    return kChartOk;
}

bool takeChartOption(std::span<const std::string_view> arguments, std::size_t &i, ChartOptions &options,
                     std::string &error)
{
    const std::string_view argument = arguments[i];
    for (const std::string_view option :
         {std::string_view("--control"), std::string_view("--series"), std::string_view("--baseline")}) {
        std::optional<std::string_view> value;
        if (argument == option) {
            // As the last argument the option has no value: `value` stays unset and i does not
            // move, and each option below reports it in its own way.
            if (i + 1 < arguments.size())
                value = arguments[++i];
        } else if (argument.starts_with(option) && argument.substr(option.size()).starts_with('=')) {
            value = argument.substr(option.size() + 1);
        } else {
            continue;
        }
        if (option != "--baseline") {
            if (!value || value->empty()) {
                error = "falta la etiqueta del vino tras «" + std::string(option) + "»";
                return true;
            }
            const auto mode
                = option == "--control" ? ChartOptions::Mode::Control : ChartOptions::Mode::Series;
            // Repeating the same option is accepted and the last label wins; only a change of mode
            // is an error.
            if (options.mode != ChartOptions::Mode::None && options.mode != mode)
                error = "«--control» y «--series» no se usan juntas";
            options.mode = mode;
            options.label = std::string(*value);
            return true;
        }
        int runs = 0;
        const std::string_view text = value.value_or(std::string_view());
        // from_chars takes no leading space or plus sign and stops at the first character that is
        // not a digit. For "20x" it reads 20 but `end` points at the x, so the comparison with the
        // end of the text refuses it; "0" parses and falls to runs < 1.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), runs);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || runs < 1
            || runs > kMaxBaseline)
            error = "«--baseline» espera un número entero de 1 a " + std::to_string(kMaxBaseline) + ", no «"
                + platform::shownText(text) + "»";
        else {
            options.baseline = runs;
            options.baselineGiven = true;
        }
        return true;
    }
    return false;
}

// Has to wait for the last argument because --baseline may stand before --control. The clash of
// --control with --series is reported earlier, by takeChartOption.
std::string checkChartOptions(const ChartOptions &options)
{
    if (options.baselineGiven && options.mode != ChartOptions::Mode::Control)
        return "«--baseline» solo se usa con «--control»";
    return {};
}

} // namespace tools
