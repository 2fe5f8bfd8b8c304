#pragma once
// zintra-calc and the measurement history.
//
// --record: every computed sample (absorbance lines and --spectra) is
// recorded in the history, as the window records it, with its method and
// observations; the analyst and instrument come from the program's settings.
// --database URI: the history to use instead of the user's own: a SQLite
// file path, or postgresql://… with libpq's conventions (history/location.h).
//
// --history [--from DATE] [--to DATE] [--label TEXT] [--include-voided]
// prints the records oldest first, tab-separated, after a header line:
//   instante  analista  equipo  método  tipo de vino  espesor  A450  A520
//   A570  A630  etiqueta  X  Y  Z  L*  C*  h*  a*  b*  sha256  anulada  uuid
//   A420  A620  dilución
// An OIV record (history::kMethodOivIndices) has its A520 in that column and
// its A420, A620 and dilution in the last three, A450, A570 and A630 empty;
// the last three are empty for every other method.
// The instant is ISO 8601 with the workstation's offset; the path and the
// absorbances are what was typed, with a decimal point (the record keeps
// the number the program computed with too); results are unrounded, in the
// shortest form that reads back exactly; the absorbances are empty for
// spectra; "anulada" is 0 or 1. A tab, line end or NUL in a text is written
// \t, \n, \r or \0, so that every record is one line. DATE is
// history/filterdates.h's. The history is opened for reading only: a
// missing file, another program's database or a damaged history is refused.
// Exit 0; 1 when the history cannot be read (the message on standard
// error, and any lines printed before the failure are not the whole list);
// 2 for a usage error or an output that cannot be written.

#include "colour/measurement.h"
#include "history/location.h"
#include "history/record.h"
#include "history/rescue.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace history {
class Store;
}

namespace tools {

struct HistoryOptions
{
    bool record = false;
    std::optional<std::string> database;
};

// Takes --record or --database at arguments[i] (moving i past a separate
// value); false when it is neither. A missing value sets error.
bool takeHistoryOption(std::span<const std::string_view> arguments, std::size_t &i, HistoryOptions &options,
                       std::string &error);

// The history zintra-calc writes to or reads from: --database's, or the
// user's own. Raises platform::Error for a URI it cannot read.
history::Location historyLocation(const HistoryOptions &options);

// Records computed samples. A record is committed before the line that
// shows it is printed (commit(), called by the calculator right before it
// writes its output), so a program killed at any moment has every printed
// sample in the history; lines are batched only as far as the output is.
//
// When the history fails (a full disk, a lock held for long, a damaged
// file), commit() says so once, naming the cause, and from then on the
// run's records go to a rescue file (history/rescue.h), committed the same
// way; nothing is tried again line by line. Where no rescue file can be
// written either, the records are counted and finish() says plainly how
// many samples are in no history.
class SampleRecorder
{
public:
    // Opens the history; raises platform::Error when it cannot (the run
    // stops before computing anything).
    explicit SampleRecorder(const HistoryOptions &options);
    ~SampleRecorder();
    // Stamps the record with its identity and provenance and keeps it.
    void add(history::Record record);
    // Writes what is kept. Returns a message for standard error, once per
    // change of destination; empty when all went where it was going.
    std::string commit();
    // Writes what is left; returns the closing message (where the samples
    // went when not into the history), empty when all is in the history.
    std::string finish();
    // False when some sample is not in the history asked for.
    bool allRecorded() const { return m_inRescue == 0 && m_lost == 0; }

private:
    history::Location m_location;
    std::unique_ptr<history::Store> m_store;
    std::unique_ptr<history::RescueFile> m_rescue;
    std::vector<history::Record> m_batch;
    std::size_t m_inRescue = 0, m_lost = 0;
    bool m_rescueFailed = false;
};

// The record of an absorbance line as zintra-calc computed it.
history::Record absorbanceRecord(std::string_view name, int espesorRef, const colour::MeasurementTexts &texts,
                                 const colour::Coordenadas &coordenadas);

// The record of an intensity-and-shade line (--indices --record), as the
// OIV window records its rows; the command line has no wine type.
history::Record indicesRecord(std::string_view name, const colour::IndicesTexts &texts,
                              const colour::ColourIndices &indices);

// The help's paragraphs on the history, after the spectra's.
extern const char kHistoryHelp[];

bool wantsHistory(std::span<const std::string_view> arguments);
int runHistoryCommand(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err);

} // namespace tools
