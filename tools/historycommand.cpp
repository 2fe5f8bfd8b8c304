#include "tools/historycommand.h"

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

constexpr std::size_t kBatch = 1000;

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
    if (std::isnan(value))
        return;
    platform::appendShortest(out, value);
}

// The instant as the workstation saw it: its local time and its offset,
// "2026-12-17T06:05:26.430+01:00", worked out without a time-zone lookup.
void appendInstant(std::string &out, const history::Record &record)
{
    using namespace std::chrono;
    const int offset = record.utcOffsetSeconds;
    const sys_time<milliseconds> local {
        milliseconds(record.instant.toMSecsSinceEpoch() + qint64(offset) * 1000)};
    const sys_days day = floor<days>(local);
    const year_month_day date {day};
    const hh_mm_ss time {local - day};
    const int offsetMinutes = std::abs(offset) / 60;
    char text[48];
    const int size = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d%c%02d:%02d",
                                   int(date.year()), unsigned(date.month()), unsigned(date.day()),
                                   int(time.hours().count()), int(time.minutes().count()),
                                   int(time.seconds().count()), int(time.subseconds().count()),
                                   offset < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
    out.append(text, std::size_t(size));
}

std::optional<QDateTime> parseDate(const std::string &text, bool endOfDay)
{
    const QString value = QString::fromStdString(text);
    const QDate date = QDate::fromString(value, Qt::ISODate);
    if (date.isValid())
        return endOfDay ? QDateTime(date, QTime(23, 59, 59, 999)) : QDateTime(date, QTime(0, 0));
    const QDateTime instant = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (instant.isValid())
        return instant;
    return std::nullopt;
}

constexpr char kHistoryHeader[]
    = "instante\tanalista\tequipo\tmétodo\ttipo de vino\tespesor\tA450\tA520\tA570\tA630\t"
      "etiqueta\tX\tY\tZ\tL*\tC*\th*\ta*\tb*\tsha256\tanulada\tuuid\n";

// --control and --series on the wine's runs read from the history.
int runChart(const ChartOptions &chart, const HistoryOptions &options, std::FILE *out, std::FILE *err)
{
    std::string output, error;
    int status = kChartOk;
    try {
        history::Store store(historyLocation(options), QStringLiteral("zintra-calc"));
        const std::vector<history::ColourRun> runs = store.colourRuns(QString::fromStdString(chart.label));
        status = chart.mode == ChartOptions::Mode::Control
            ? printControl(chart.label, runs, chart.baseline, output, error)
            : printSeries(chart.label, runs, output, error);
    } catch (const platform::Error &failure) {
        std::fprintf(err, "%s: %s\n", kProgram, failure.what());
        return kChartUsage;
    }
    if (std::fwrite(output.data(), 1, output.size(), out) != output.size() || std::fflush(out) != 0) {
        std::fprintf(err, "%s: no se puede escribir la salida\n", kProgram);
        return kChartUsage;
    }
    if (!error.empty())
        std::fprintf(err, "%s: %s\n", kProgram, platform::shownText(error).c_str());
    return status;
}

} // namespace

const char kHistoryHelp[] = R"(
Historial de mediciones:
  --record             registra cada muestra calculada (líneas de
                       absorbancias y --spectra) en el historial, con su
                       método y sus observaciones, como lo hace la ventana
  --database URI       el historial que se usa en lugar del propio: la ruta
                       de un archivo SQLite o postgresql://usuario@servidor:
                       puerto/base (la contraseña, en ~/.pgpass)
  --history            escribe los registros del historial, del más antiguo
                       al más reciente, separados por tabuladores y tras una
                       línea de cabecera: instante (ISO 8601 con su
                       desfase), analista, equipo, método, tipo de vino,
                       espesor, A450, A520, A570, A630 (vacías en los
                       espectros), etiqueta, X, Y, Z, L*, C*, h*, a*, b* (sin
                       redondear), SHA-256 del espectro, anulada (0/1), UUID
  --from FECHA, --to FECHA
                       solo los registros de esas fechas (AAAA-MM-DD; --to
                       incluye el día entero)
  --label TEXTO        solo las etiquetas que contienen TEXTO
  --include-voided     incluye los registros anulados
)";

bool takeHistoryOption(std::span<const std::string_view> arguments, std::size_t &i, HistoryOptions &options,
                       std::string &error)
{
    if (arguments[i] == "--record") {
        options.record = true;
        return true;
    }
    return takeValue(arguments, i, "--database", options.database, error);
}

history::Location historyLocation(const HistoryOptions &options)
{
    if (options.database)
        return history::parseLocation(QString::fromStdString(*options.database));
    // The window's own file: its folder is named after the program.
    QCoreApplication::setApplicationName(QStringLiteral("ZINTRA"));
    return history::defaultLocation();
}

SampleRecorder::SampleRecorder(const HistoryOptions &options)
    : m_store(std::make_unique<history::Store>(historyLocation(options), QStringLiteral("zintra-calc")))
{ }

SampleRecorder::~SampleRecorder() = default;

void SampleRecorder::add(history::Record record)
{
    static const history::Settings settings = history::loadProgramSettings();
    history::stampWithProvenance(record, settings);
    m_batch.push_back(std::move(record));
    if (m_batch.size() >= kBatch)
        finish();
}

void SampleRecorder::finish()
{
    m_store->insert(m_batch);
    m_batch.clear();
}

history::Record absorbanceRecord(std::string_view name, int espesorRef, const colour::MeasurementTexts &texts,
                                 const colour::Coordenadas &coordenadas)
{
    const QString label = QString::fromUtf8(name.data(), qsizetype(name.size()));
    return history::fourWavelengthRecord(label, label, texts, espesorRef, coordenadas);
}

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
        } else if (takeValue(arguments, i, "--from", value, problem)) {
            if (value && !(filter.from = parseDate(*value, false).value_or(QDateTime())).isValid())
                return usageError(err, "«--from» espera una fecha AAAA-MM-DD, no «" + *value + "»");
        } else if (takeValue(arguments, i, "--to", value, problem)) {
            if (value && !(filter.to = parseDate(*value, true).value_or(QDateTime())).isValid())
                return usageError(err, "«--to» espera una fecha AAAA-MM-DD, no «" + *value + "»");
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
    if (chart.mode != ChartOptions::Mode::None)
        return runChart(chart, options, out, err);

    std::string output;
    output.reserve(1 << 16);
    output += kHistoryHeader;
    bool writeFailed = false;
    const auto flush = [&] {
        if (!writeFailed && std::fwrite(output.data(), 1, output.size(), out) != output.size())
            writeFailed = true;
        output.clear();
    };
    try {
        history::Store store(historyLocation(options), QStringLiteral("zintra-calc"));
        store.forEachOldestFirst(
            filter,
            [&](const history::CurrentRecord &current) {
                const history::Record &r = current.record;
                appendInstant(output, r);
                for (const QString *text : {&current.analyst, &r.instrument, &r.method, &r.wineType}) {
                    output += '\t';
                    appendText(output, *text);
                }
                output += '\t';
                appendKnownNumber(output, r.pathMm);
                const bool spectrum = r.method == history::kMethodFullSpectrum;
                for (const double value : r.absorbances) {
                    output += '\t';
                    if (!spectrum)
                        appendKnownNumber(output, value);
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
                output += '\n';
                if (output.size() >= (1 << 16))
                    flush();
            },
            history::Store::Detail::Listing);
    } catch (const platform::Error &error) {
        flush();
        std::fprintf(err, "%s: %s\n", kProgram, error.what());
        return 2;
    }
    flush();
    if (writeFailed || std::fflush(out) != 0) {
        std::fprintf(err, "%s: no se puede escribir la salida\n", kProgram);
        return 2;
    }
    return 0;
}

} // namespace tools
