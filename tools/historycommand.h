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
// The instant is ISO 8601 with the workstation's offset; numbers are
// unrounded, in the shortest form that reads back exactly; the absorbances
// are empty for spectra; "anulada" is 0 or 1. A tab, line end or NUL in a
// text is written \t, \n, \r or \0, so that every record is one line. DATE
// is YYYY-MM-DD (--to takes the whole day) or an ISO 8601 date and time.
// Exit 0, or 2 for a usage error or a history that cannot be read.

#include "colour/measurement.h"
#include "history/location.h"
#include "history/record.h"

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

// Records computed samples in batches, each batch in one transaction.
class SampleRecorder
{
public:
    // Opens the history; raises platform::Error when it cannot.
    explicit SampleRecorder(const HistoryOptions &options);
    ~SampleRecorder();
    // Stamps the record with its identity and provenance and keeps it.
    void add(history::Record record);
    // Writes what is kept; raises platform::Error when it cannot.
    void finish();

private:
    std::unique_ptr<history::Store> m_store;
    std::vector<history::Record> m_batch;
};

// The record of an absorbance line as zintra-calc computed it.
history::Record absorbanceRecord(std::string_view name, int espesorRef, const colour::MeasurementTexts &texts,
                                 const colour::Coordenadas &coordenadas);

// The help's paragraphs on the history, after the spectra's.
extern const char kHistoryHelp[];

bool wantsHistory(std::span<const std::string_view> arguments);
int runHistoryCommand(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err);

} // namespace tools
