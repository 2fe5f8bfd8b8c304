#pragma once
// zintra-calc --control LABEL [--baseline N] and zintra-calc --series LABEL:
// the control chart and the series of one wine from the measurement
// history, as tab-separated text with a header line. The caller reads the
// wine's runs from the history (in recording order) and hands them here
// with the label asked for; the text goes to `out`, a problem's text (no
// program name, no line end) to `error`.
//
// --control: after the header, one line per run after the baseline: the
// instant (ISO 8601 with its offset), the label, then the value and the
// z-score of L*, a*, b*, C*, h* and dE00 (ΔE00 to the baseline's mean
// colour), unrounded in the shortest form that reads back the same double,
// then the rules the run completes as "L*:1-2s,L*:1-3s,b*:2-2s" (empty when
// none; 1-2s included). The baseline and the rules are those of
// history/controlchart.h. Exit codes: 0 no action rule fired on any run
// printed, 3 an action rule fired (1-3s, 2-2s, R-4s, 4-1s, 10-x), 1 the
// label has no runs or the baseline is refused (error says why).
//
// --series: after the header, one line per run oldest first (voided runs
// left out): the instant, the label, L*, a*, b*, C*, h*, ΔE00 to the first
// run, the record's UUID. Exit 0, or 1 when the label has no valid run.
//
// A label's tab, line feed and carriage return are written \t, \n and \r,
// and a NUL byte \0, so that each run stays one line of cells.

#include "history/colourrun.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

inline constexpr int kChartOk = 0;
inline constexpr int kChartRefused = 1;
inline constexpr int kChartUsage = 2;
inline constexpr int kChartActionRule = 3;

// The commands' part of --help, for zintra-calc's help text (it starts
// with a line end, as the Espectros part does).
extern const char kChartHelp[];

int printControl(std::string_view label, const std::vector<history::ColourRun> &runs, int baseline,
                 std::string &out, std::string &error);
int printSeries(std::string_view label, const std::vector<history::ColourRun> &runs, std::string &out,
                std::string &error);

// The options of the two commands: "--control LABEL", "--series LABEL",
// "--baseline N" (each also as "--option=VALUE"); N a whole number from 1
// to 1000000. --database is not taken here (the history's own option).
struct ChartOptions
{
    enum class Mode { None, Control, Series } mode = Mode::None;
    std::string label;
    int baseline = 20;
    bool baselineGiven = false;
};
// Takes the option at arguments[i], moving i past a separate value; false
// when it is not one of these. A missing or wrong value sets error:
//   "falta la etiqueta del vino tras «--control»" (or «--series»)
//   "«--baseline» espera un número entero de 1 a 1000000, no «x»" (a baseline
//   of 1 run is the history's refusal, exit 1, not a usage error)
bool takeChartOption(std::span<const std::string_view> arguments, std::size_t &i, ChartOptions &options,
                     std::string &error);
// After every argument, "" or:
//   "«--control» y «--series» no se usan juntas"
//   "«--baseline» solo se usa con «--control»"
std::string checkChartOptions(const ChartOptions &options);

} // namespace tools
