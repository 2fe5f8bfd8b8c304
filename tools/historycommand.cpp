#include "tools/historycommand.h"

#include "history/filterdates.h"
#include "history/location.h"
#include "history/settings.h"
#include "history/store.h"
#include "platform/error.h"
#include "platform/numbers.h"
#include "tools/controlcommand.h"
#include "tools/options.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace tools {

namespace {

// True means the option was recognised, not that it has a value: with nothing after it, `error` is
// set and `value` stays empty, so callers test both. "--label=x" is read in place, "--label x"
// moves i onto the x, and "--labels" is not taken.
bool takeValue(std::span<const std::string_view> arguments, std::size_t &i, std::string_view option,
               std::optional<std::string> &value, std::string &error)
{
    const std::string_view argument = arguments[i];
    if (argument.starts_with(option) && argument.size() > option.size() && argument[option.size()] == '=') {
        value = std::string(argument.substr(option.size() + 1));
        return true;
    }
    if (argument != option)
        return false;
    if (i + 1 >= arguments.size()) {
        error = "falta el valor tras «" + std::string(option) + "»";
        return true;
    }
    value = std::string(arguments[++i]);
    return true;
}

// Keeps a row on one line and its cells in their columns whatever the text holds: a raw tab would
// shift every later cell, and a raw line feed would split the record in two.
void appendText(std::string &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
}

// A number, or nothing for one the record does not hold (NaN).
void appendKnownNumber(std::string &out, double value)
{
    // Only NaN leaves the cell empty; a measured zero is still written.
    if (std::isnan(value))
        return;
    platform::appendShortest(out, value);
}

// The instant as the workstation saw it: its local time and its offset,
// "2026-12-17T06:05:26.430+01:00", worked out without a time-zone lookup.
void appendInstant(std::string &out, const history::Record &record)
{
    using namespace std::chrono;
    // The offset is the one stored with the record, so the printed time does not depend on the
    // time zone of the machine that runs the listing.
    const int offset = record.utcOffsetSeconds;
    const sys_time<milliseconds> local {
        milliseconds(record.instant.toMSecsSinceEpoch() + qint64(offset) * 1000)};
    // floor, not a truncating cast, keeps the time of day positive before 1970: one millisecond
    // before the epoch falls on 1969-12-31 at 23:59:59.999.
    const sys_days day = floor<days>(local);
    const year_month_day date {day};
    const hh_mm_ss time {local - day};
    // The sign is printed apart from the digits, since an offset such as -1800 s has 0 hours and
    // would lose it. For -12600 s the minutes are 210, which gives "-03:30".
    const int offsetMinutes = std::abs(offset) / 60;
    char text[48];
    const int size = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d%c%02d:%02d",
                                   int(date.year()), unsigned(date.month()), unsigned(date.day()),
                                   int(time.hours().count()), int(time.minutes().count()),
                                   int(time.seconds().count()), int(time.subseconds().count()),
                                   offset < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
    out.append(text, std::size_t(size));
}

// An observation as typed, with a decimal point: "0,35" is printed 0.35,
// never the binary number nearest to it (0.34999999999999998); a record
// with no text (made elsewhere) gives its number.
void appendObservation(std::string &out, const QString &typed, double value)
{
    const QString text = typed.trimmed();
    // Blank text counts as no text, so the cell falls back to the number, and stays empty if that
    // is NaN too.
    if (text.isEmpty()) {
        appendKnownNumber(out, value);
        return;
    }
    // Works on a copy because `text` is const. " 0,350 " comes out as 0.350: the spaces go, the
    // typed final zero stays.
    appendText(out, QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
}

constexpr char kHistoryHeader[]
    = "instante\tanalista\tequipo\tmétodo\ttipo de vino\tespesor\tA450\tA520\tA570\tA630\t"
      "etiqueta\tX\tY\tZ\tL*\tC*\th*\ta*\tb*\tsha256\tanulada\tuuid\tA420\tA620\tdilución\n";

// --control and --series on the wine's runs read from the history.
int runChart(const ChartOptions &chart, const history::Location &location, std::FILE *out, std::FILE *err)
{
    // The whole chart is built in memory before anything is written, so a history that fails while
    // being read leaves standard output empty.
    std::string output, error;
    int status = kChartOk;
    try {
        history::Store store(location, QStringLiteral("zintra-calc"), history::Access::ReadOnly);
        const std::vector<history::ColourRun> runs = store.colourRuns(QString::fromStdString(chart.label));
        status = chart.mode == ChartOptions::Mode::Control
            ? printControl(chart.label, runs, chart.baseline, output, error)
            : printSeries(chart.label, runs, output, error);
    } catch (const platform::Error &failure) {
        std::fprintf(err, "%s: %s\n", kProgram, failure.what());
        return kChartRefused;
    }
    // A failed write takes precedence over the chart's own status: the code is then 2 even if an
    // action rule fired. The flush is checked too, since buffered output may only fail there.
    if (std::fwrite(output.data(), 1, output.size(), out) != output.size() || std::fflush(out) != 0) {
        std::fprintf(err, "%s: no se puede escribir la salida\n", kProgram);
        return kChartUsage;
    }
    // Set when the chart or series was refused; `output` is empty in that case and `status` is
    // already kChartRefused.
    if (!error.empty())
        std::fprintf(err, "%s: %s\n", kProgram, platform::shownText(error).c_str());
    return status;
}

} // namespace

const char kHistoryHelp[] = R"(
Historial de mediciones:
  --record             registra cada muestra calculada (líneas de
                       absorbancias, --spectra e --indices) en el historial,
                       con su método y sus observaciones, como lo hace la
                       ventana; cada muestra queda guardada antes de
                       escribirse su línea. Si el historial falla, lo dice
                       una vez en la salida de errores y las muestras
                       siguientes van a un archivo de rescate
                       (historial-rescate-….sqlite) que la ventana
                       Historial de muestras incorpora al historial
  --database URI       el historial que se usa en lugar del propio: la ruta
                       de un archivo SQLite o postgresql://usuario@servidor:
                       puerto/base (la contraseña, en ~/.pgpass)
  --history            escribe los registros del historial, del más antiguo
                       al más reciente, separados por tabuladores y tras una
                       línea de cabecera: instante (ISO 8601 con su
                       desfase), analista (en un servidor compartido
                       protegido, el usuario con el que el servidor
                       identificó a quien registró; si no, el nombre de
                       la configuración), equipo, método, tipo de vino,
                       espesor, A450, A520, A570, A630 (como se
                       escribieron, con punto decimal; vacías en los
                       espectros), etiqueta, X, Y, Z, L*, C*, h*, a*, b* (sin
                       redondear), SHA-256 del espectro, anulada (0/1),
                       UUID y, en los índices OIV, A420, A620 y dilución
                       (A520 en su columna; A450, A570 y A630 vacías)
  --from FECHA, --to FECHA
                       solo los registros de esas fechas: AAAA-MM-DD (--to
                       incluye el día entero) o fecha y hora ISO 8601
                       (2026-04-05T03:31, con Z o un desfase como +02:00)
  --label TEXTO        solo las etiquetas que contienen TEXTO
  --include-voided     incluye los registros anulados
)";

// --record takes no value and matches only in its exact form. For --database the result follows
// takeValue: true with `error` set when the value is missing.
bool takeHistoryOption(std::span<const std::string_view> arguments, std::size_t &i, HistoryOptions &options,
                       std::string &error)
{
    if (arguments[i] == "--record") {
        options.record = true;
        return true;
    }
    return takeValue(arguments, i, "--database", options.database, error);
}

// Text that parseLocation refuses comes out as platform::Error; runHistoryCommand turns that into
// a usage error.
history::Location historyLocation(const HistoryOptions &options)
{
    if (options.database)
        return history::parseLocation(QString::fromStdString(*options.database));
    // The window's own file: its folder is named after the program.
    QCoreApplication::setApplicationName(QStringLiteral("ZINTRA"));
    // The application name must be set before this call, which depends on it. It holds for the
    // whole process, and is left alone when --database is given.
    return history::defaultLocation();
}

// m_store is built from m_location, so the class must declare m_location first: members are
// initialised in declaration order, not in the order written here. An error on opening is not
// caught and reaches whoever creates the recorder.
SampleRecorder::SampleRecorder(const HistoryOptions &options)
    : m_location(historyLocation(options)),
      m_store(std::make_unique<history::Store>(m_location, QStringLiteral("zintra-calc")))
{ }

// Does not commit: records added since the last commit are dropped unless finish has run.
SampleRecorder::~SampleRecorder() = default;

// Only queues the record; nothing is stored until commit. The settings are loaded at the first
// call and kept for the process, so a change made to them during a run does not reach its later
// samples.
void SampleRecorder::add(history::Record record)
{
    static const history::Settings settings = history::loadProgramSettings();
    history::stampWithProvenance(record, settings);
    m_batch.push_back(std::move(record));
}

// Returns the text of a new problem, or "" when there is nothing new to say. On each of these
// returns the batch is empty, its records either stored, kept in the rescue file or added to
// m_lost. Say three batches of 2 samples meet a failing store: the first returns the error and the
// rescue path, the other two go to the rescue file silently, and m_inRescue ends at 6.
std::string SampleRecorder::commit()
{
    if (m_batch.empty())
        return {};
    std::string message;
    if (m_store) {
        try {
            m_store->insert(m_batch);
            m_batch.clear();
            return {};
        } catch (const platform::Error &error) {
            // Not tried again: a full disk or a damaged file stays so for
            // the run, and a lock is waited for once.
            m_store.reset();
            // Created only now, so a run whose inserts succeed never makes a RescueFile. The batch
            // that failed is still in m_batch and is the first one offered to it below.
            m_rescue
                = std::make_unique<history::RescueFile>(m_location, QStringLiteral("zintra-calc-rescue"));
            message = error.text();
        }
    }
    // With the store gone, later commits start here with an empty message. m_rescueFailed stops
    // further attempts once one has failed.
    if (m_rescue && !m_rescueFailed) {
        if (m_rescue->keep(m_batch, false)) {
            m_inRescue += m_batch.size();
            m_batch.clear();
            // Only the commit in which the store failed has a message, so the path of the rescue
            // file is announced once and not with each batch.
            if (!message.empty())
                message
                    += "; las muestras se guardan en el archivo de rescate " + m_rescue->path().toStdString();
            return message;
        }
        // Makes the warning below appear once; after it, commits go straight to the count of lost
        // samples and return "".
        m_rescueFailed = true;
        if (!message.empty())
            message += "; ";
        message += "tampoco se pudo escribir un archivo de rescate (" + m_rescue->problem().toStdString()
            + "): las muestras de aquí en adelante no quedan en ningún historial";
    }
    // Reached only when neither the store nor the rescue file took the batch. Clearing it keeps
    // the same samples from being counted twice.
    m_lost += m_batch.size();
    m_batch.clear();
    return message;
}

// Commits first, so that the counts include the last batch. The result is "" when all went into
// the history, otherwise up to three parts separated by line feeds: the problem of this last
// commit, the samples in the rescue file and the lost ones.
std::string SampleRecorder::finish()
{
    std::string message = commit();
    const auto samples
        = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " muestra" : " muestras"); };
    // A count above zero also proves that m_rescue exists, which the path below relies on.
    if (m_inRescue > 0) {
        if (!message.empty())
            message += "\n";
        message += samples(m_inRescue) + " en el archivo de rescate " + m_rescue->path().toStdString()
            + ", no en el historial; la ventana Historial de muestras las incorpora al historial";
    }
    if (m_lost > 0) {
        if (!message.empty())
            message += "\n";
        message += samples(m_lost)
            + " calculadas no están en ningún historial (ni en un archivo de rescate): vuelva a "
              "calcularlas cuando el historial se pueda escribir";
    }
    return message;
}

// The one name is passed for both of the first two arguments.
history::Record absorbanceRecord(std::string_view name, int espesorRef, const colour::MeasurementTexts &texts,
                                 const colour::Coordenadas &coordenadas)
{
    const QString label = history::textFromBytes(name);
    return history::fourWavelengthRecord(label, label, texts, espesorRef, coordenadas);
}

// The texts are passed on as typed, next to the calculated indices. The four in braces go by
// position: A420, A520, A620, dilution.
history::Record indicesRecord(std::string_view name, const colour::IndicesTexts &texts,
                              const colour::ColourIndices &indices)
{
    const auto text = [](const std::string &value) { return QString::fromStdString(value); };
    return history::oivIndicesRecord(
        QString::fromUtf8(name.data(), qsizetype(name.size())), QString(), text(texts.espesor),
        {text(texts.a420), text(texts.a520), text(texts.a620), text(texts.dilucion)}, indices);
}

// Decides only which command runs and checks nothing else. Filters or --baseline alone do not
// count, and the search ends at "--", after which arguments are no longer options.
bool wantsHistory(std::span<const std::string_view> arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--history" || argument == "--control" || argument == "--series"
            || argument.starts_with("--control=") || argument.starts_with("--series="))
            return true;
    }
    return false;
}

int runHistoryCommand(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err)
{
    HistoryOptions options;
    history::Filter filter;
    ChartOptions chart;
    bool listing = false, filtered = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        std::string problem;
        std::optional<std::string> value;
        if (argument == "--history") {
            listing = true;
            continue;
        }
        filtered = filtered || argument.starts_with("--from") || argument.starts_with("--to")
            || argument.starts_with("--label") || argument == "--include-voided";
        if (takeChartOption(arguments, i, chart, problem)) {
            if (!problem.empty())
                return usageError(err, problem);
            continue;
        }
        if (argument == "--include-voided") {
            filter.includeVoided = true;
        } else if (takeHistoryOption(arguments, i, options, problem)) {
            if (options.record)
                return usageError(err, "«--record» no se usa con «--history»");
        } else if (takeValue(arguments, i, "--from", value, problem)
                   || takeValue(arguments, i, "--to", value, problem)) {
            const bool from = argument.starts_with("--from");
            try {
                if (value)
                    (from ? filter.from : filter.to) = history::filterInstant(
                        QString::fromStdString(*value), from ? history::Bound::From : history::Bound::To,
                        from ? QStringLiteral("--from") : QStringLiteral("--to"));
            } catch (const platform::Error &error) {
                return usageError(err, error.text());
            }
        } else if (takeValue(arguments, i, "--label", value, problem)) {
            if (value)
                filter.labelText = QString::fromStdString(*value);
        } else {
            return usageError(err, "opción desconocida con «--history»: «" + std::string(argument) + "»");
        }
        if (!problem.empty())
            return usageError(err, problem);
    }

    if (const std::string problem = checkChartOptions(chart); !problem.empty())
        return usageError(err, problem);
    if (chart.mode != ChartOptions::Mode::None && (listing || filtered))
        return usageError(err,
                          std::string("«--history» y sus filtros no se usan con «")
                              + (chart.mode == ChartOptions::Mode::Control ? "--control" : "--series") + "»");
    // A --database that cannot be read as one is a usage error.
    history::Location location;
    try {
        location = historyLocation(options);
    } catch (const platform::Error &error) {
        return usageError(err, error.text());
    }
    if (chart.mode != ChartOptions::Mode::None)
        return runChart(chart, location, out, err);

    std::string output;
    output.reserve(1 << 16);
    bool writeFailed = false;
    const auto flush = [&] {
        if (!writeFailed && std::fwrite(output.data(), 1, output.size(), out) != output.size())
            writeFailed = true;
        output.clear();
    };
    try {
        history::Store store(location, QStringLiteral("zintra-calc"), history::Access::ReadOnly);
        // The header only for a history that opened.
        output += kHistoryHeader;
        store.forEachOldestFirst(
            filter,
            [&](const history::CurrentRecord &current) {
                const history::Record &r = current.record;
                appendInstant(output, r);
                const QString who = history::recordedBy(current);
                for (const QString *text : {&who, &r.instrument, &r.method, &r.wineType}) {
                    output += '\t';
                    appendText(output, *text);
                }
                output += '\t';
                appendObservation(output, r.pathText, r.pathMm);
                // An OIV record's readings are A420, A520, A620 and the
                // dilution: A520 in its column, the others in their own
                // columns at the end, never under A450, A570 and A630.
                const bool spectrum = history::isSpectrumMethod(r.method);
                const bool oiv = r.method == history::kMethodOivIndices;
                const auto reading = [&](std::size_t i) {
                    appendObservation(output, r.absorbanceTexts[i], r.absorbances[i]);
                };
                for (std::size_t i = 0; i < r.absorbances.size(); ++i) {
                    output += '\t';
                    if (!spectrum && (!oiv || i == 1))
                        reading(i);
                }
                output += '\t';
                appendText(output, current.label);
                for (const double value : {r.X, r.Y, r.Z, r.L, r.C, r.h, r.a, r.b}) {
                    output += '\t';
                    appendKnownNumber(output, value);
                }
                output += '\t';
                appendText(output, r.spectrumSha256);
                output += current.voided ? "\t1\t" : "\t0\t";
                appendText(output, r.uuid);
                for (const std::size_t i : {0u, 2u, 3u}) {
                    output += '\t';
                    if (oiv)
                        reading(i);
                }
                output += '\n';
                if (output.size() >= (1 << 16))
                    flush();
            },
            history::Store::Detail::Listing);
    } catch (const platform::Error &error) {
        flush();
        std::fflush(out);
        std::fprintf(err, "%s: %s\n", kProgram, error.what());
        return 1;
    }
    flush();
    if (writeFailed || std::fflush(out) != 0) {
        std::fprintf(err, "%s: no se puede escribir la salida\n", kProgram);
        return 2;
    }
    return 0;
}

} // namespace tools
