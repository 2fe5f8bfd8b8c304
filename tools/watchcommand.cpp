#include "tools/watchcommand.h"

#include "platform/error.h"
#include "spectra/folderwatch.h"
#include "spectra/fullspectrum.h"
#include "spectra/methods.h"
#include "tools/batchcalculator.h"
#include "tools/historycommand.h"
#include "tools/options.h"
#include "tools/spectrumoptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace tools {

const char kWatchHelp[] = R"(
Uso: zintra-calc --watch CARPETA [--record] [--database URI] [--path MM]
                 [--reference-path MM] [--absorbance | --transmittance]
Vigila la carpeta donde el equipo guarda los espectros y calcula, como
--spectra, cada archivo nuevo o reescrito en cuanto está completo (su tamaño
y su hora no cambian durante un momento). Un archivo con los mismos bytes
que otro ya leído, aunque tenga otro nombre, no se lee otra vez. La primera
vez que se vigila una carpeta, los archivos que ya estaban en ella no se
leen. Se pasan por alto los archivos ocultos y los temporales (~$…, *.tmp,
*.part). Sigue hasta que se detiene (Ctrl+C).

  --record             registra cada muestra calculada en el historial

Por cada archivo escribe una línea: la hora, el archivo, el lector y las
muestras con sus resultados. Un archivo rechazado se indica en la salida de
errores.

Ejemplo:
  $ zintra-calc --watch /mnt/espectrofotometro --path 1 --reference-path 2
  2027-01-05T10:15:02	espectros-ejemplo.csv	texto	2 muestras: Tinto joven L* 52,0
  a* 54,1 b* 26,6 (espectro completo); Rosado L* 85,6 a* 18,1 b* 4,8
  (espectro completo)
)";

namespace {

struct WatchOptions : SpectrumOptions
{
    QString folder;
    HistoryOptions history;
};

// SIGINT and SIGTERM reach the event loop through a pipe, the one thing a
// signal handler may safely do.
int g_watchStopPipe[2] = {-1, -1};

extern "C" void onWatchStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_watchStopPipe[1], &byte, 1);
}

std::string watchTimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
}

// What the watch says of one file; commits its records before its line.
class WatchReporter
{
public:
    WatchReporter(const WatchOptions &options, std::FILE *out, std::FILE *err,
                  std::optional<SampleRecorder> &recorder)
        : m_options(options), m_out(out), m_err(err), m_recorder(recorder)
    { }

    void operator()(const spectra::WatchedFile &file)
    {
        const std::string name = outputText(QFileInfo(file.path).fileName().toStdString());
        if (!file.read) {
            std::fflush(m_out);
            std::fprintf(m_err, "%s: %s\t%s\t%s\n", kProgram, watchTimeText(file.time).c_str(), name.c_str(),
                         outputText(file.refusal).c_str());
            std::fflush(m_err);
            return;
        }
        if (m_recorder) {
            const QString sha256 = QString::fromStdString(file.read->sha256);
            // Only the samples whose wavelengths allow a colour: the line
            // says what the others still allow.
            for (const spectra::Spectrum &spectrum : file.read->spectra)
                if (const spectra::Methods methods = spectra::methodsOf(spectrum); methods.hasColour())
                    m_recorder->add(history::spectrumRecord(
                        spectrum, sha256, m_options.path, m_options.referencePath,
                        spectra::allowedColour(spectrum, methods, m_options.path, m_options.referencePath)));
            if (const std::string note = m_recorder->commit(); !note.empty()) {
                std::fflush(m_out);
                std::fprintf(m_err, "%s: %s\n", kProgram, note.c_str());
            }
        }
        const std::string line = watchTimeText(file.time) + '\t' + name + '\t'
            + spectra::readerName(file.read->reader) + '\t'
            + outputText(spectra::computedSummary(file.read->spectra, m_options.path,
                                                  m_options.referencePath))
            + '\n';
        std::fwrite(line.data(), 1, line.size(), m_out);
        if (std::fflush(m_out) != 0)
            m_outputFailed = true;
    }

    bool outputFailed() const { return m_outputFailed; }

private:
    const WatchOptions &m_options;
    std::FILE *m_out;
    std::FILE *m_err;
    std::optional<SampleRecorder> &m_recorder;
    bool m_outputFailed = false;
};

} // namespace

bool wantsWatch(std::span<const std::string_view> arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--watch" || argument.starts_with("--watch="))
            return true;
    }
    return false;
}

int runWatchCommand(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err)
{
    WatchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (std::string problem; takeHistoryOption(arguments, i, options.history, problem)) {
            if (!problem.empty())
                return usageError(err, problem);
        } else if (const TakenOption watch = takeOption(arguments, i, "--watch"); watch.matched) {
            if (!watch.value || watch.value->empty())
                return usageError(err, "falta la carpeta tras «--watch»");
            options.folder = QString::fromUtf8(watch.value->data(), qsizetype(watch.value->size()));
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(kWatchHelp + 1, out);
            return std::fflush(out) == 0 ? kAllComputed : kUsageError;
        } else if (std::string problem; takeSpectrumOption(arguments, i, options, problem)) {
            if (!problem.empty())
                return usageError(err, problem);
        } else {
            return usageError(err, "opción desconocida «" + std::string(argument) + "»");
        }
    }
    if (const std::string problem = finishSpectrumOptions(options); !problem.empty())
        return usageError(err, problem);

    // The event loop the watcher's notifications and timers need.
    static int argc = 1;
    static char name[] = "zintra-calc";
    static char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> ownApplication;
    if (!QCoreApplication::instance())
        ownApplication = std::make_unique<QCoreApplication>(argc, argv);
    // The state folder is the program's, as the history's is.
    QCoreApplication::setApplicationName(QStringLiteral("ZINTRA"));

    std::optional<SampleRecorder> recorder;
    WatchReporter reporter(options, out, err, recorder);
    spectra::WatchSettings settings;
    settings.folder = options.folder;
    settings.kind = options.kind;
    settings.stateFile
        = spectra::stateFileFor(spectra::defaultStateFolder(), QStringLiteral("zintra-calc"), options.folder);
    spectra::FolderWatcher watcher(settings, [&reporter, err](const spectra::WatchedFile &file) {
        // An error here would cross the event loop: the reporter's own
        // computation cannot raise for a file the reader took, but the
        // history's may.
        try {
            reporter(file);
        } catch (const platform::Error &error) {
            std::fprintf(err, "%s: %s\n", kProgram, error.what());
        }
        if (reporter.outputFailed())
            QCoreApplication::quit();
    });
    try {
        if (options.history.record)
            recorder.emplace(options.history);
        watcher.start();
    } catch (const platform::Error &error) {
        std::fprintf(err, "%s: %s\n", kProgram, outputText(error.text()).c_str());
        return kUsageError;
    }
    if (watcher.baseline() > 0) {
        std::fprintf(err, "%s: «%s»: %d %s; se leerán los nuevos\n", kProgram,
                     outputText(options.folder.toStdString()).c_str(), watcher.baseline(),
                     watcher.baseline() == 1 ? "archivo que ya estaba no se lee"
                                             : "archivos que ya estaban no se leen");
        std::fflush(err);
    }

    if (::pipe2(g_watchStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(err, "%s: no se pueden recibir las señales de parada\n", kProgram);
        return kUsageError;
    }
    QSocketNotifier stopNotifier(g_watchStopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = onWatchStopSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt = {}, oldTerm = {};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    QCoreApplication::exec();

    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    stopNotifier.setEnabled(false);
    ::close(g_watchStopPipe[0]);
    ::close(g_watchStopPipe[1]);
    g_watchStopPipe[0] = g_watchStopPipe[1] = -1;
    watcher.stop();

    int code = reporter.outputFailed() ? kUsageError : kAllComputed;
    if (reporter.outputFailed())
        std::fprintf(err, "%s: no se puede escribir la salida\n", kProgram);
    if (recorder) {
        if (const std::string note = recorder->finish(); !note.empty())
            std::fprintf(err, "%s: %s\n", kProgram, note.c_str());
        if (!recorder->allRecorded())
            code = kUsageError;
    }
    return code;
}

} // namespace tools
