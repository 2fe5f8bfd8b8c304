#include "tools/batchcalculator.h"

#include "colour/coordinates.h"
#include "colour/formatocelda.h"
#include "colour/measurement.h"
#include "exchange/measurementline.h"
#include "history/record.h"
#include "platform/error.h"
#include "platform/regularfile.h"
#include "platform/systemerror.h"
#include "tools/blendcommand.h"
#include "tools/controlcommand.h"
#include "tools/historycommand.h"
#include "tools/indicescalculator.h"
#include "tools/integritycommand.h"
#include "tools/options.h"
#include "tools/readspectrumcommand.h"
#include "tools/referencecolumns.h"
#include "tools/spectracalculator.h"
#include "tools/watchcommand.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace tools {

namespace {

constexpr char kStandardInputName[] = "(entrada estándar)";
constexpr std::size_t kBlockBytes = 65536;

constexpr char kHelp[] = R"(Uso: zintra-calc [ARCHIVO]...
Calcula las coordenadas de color de muestras de vino (X, Y, Z, L*, C*, h*,
a*, b*; iluminante D65, observador de 10°) igual que el botón Calcular de
ZINTRA, con sus mismas comprobaciones, conversiones y formatos.

Lee las muestras de los archivos nombrados, uno tras otro, o de la entrada
estándar si no se nombra ninguno (o con "-"). Una muestra por línea, siete
campos separados por tabuladores o por punto y coma:

  nombre; tipo de vino; espesor de cubeta (mm); A450; A520; A570; A630

El tipo de vino es tinto o rosado (coordenadas referidas a cubeta de 2 mm)
o blanco o brandy (referidas a cubeta de 10 mm), en mayúsculas o minúsculas.
El espesor es un número entero; las absorbancias llevan coma o punto
decimal. Se saltan las líneas vacías y las que empiezan por "#".

Por cada muestra escribe una línea en la salida estándar: el nombre y las
ocho celdas X, Y, Z, L*, C*, h*, a*, b* tal como las muestra la tabla de
resultados, separados por tabuladores. Si el programa rechazaría la muestra,
escribe el nombre, un tabulador y el mensaje que mostraría. Una línea sin
siete campos o con un tipo de vino desconocido se indica en la salida de
errores con su número de línea.

Con --reference NOMBRE cada línea calculada lleva dos celdas más: ΔE*ab y
ΔE00 (CIEDE2000) respecto a la primera muestra llamada exactamente NOMBRE,
calculadas con las coordenadas sin redondear y escritas con dos decimales, o
con los que indique --precision N (de 0 a 10). La fila de la referencia
muestra 0.00 y 0.00. Las filas anteriores a la referencia esperan en memoria
hasta que aparece (póngala la primera en entradas muy largas). Si no hay
ninguna muestra con ese nombre no escribe nada y termina con código 2.

Ejemplo:
  $ printf 'Garnacha;tinto;1;0,35;0,50;0,40;0,12\nRueda;blanco;10;0,2;;0,1;0\n' | zintra-calc
  Garnacha	27.710	19.724	20.878	51.5	40.75	0.78	40.75	0.56
  Rueda	¿Absorbancia a 520 nm?

Código de salida: 0 si se calcularon todas las muestras; 1 si se rechazó
alguna muestra o línea (las demás se escriben igualmente); 2 por un error de
uso, un archivo que no se puede leer o una salida que no se puede escribir
(en este caso se detiene en la primera escritura que falla).
)";

// Holds the state of one run: rows not yet written, the line being put together and the flags
// behind the exit code. Call the setters before the first process(), then process() once per input
// and finish() at the end. It owns neither the streams nor the reference columns and recorder it
// points to.
class BatchCalculator
{
public:
    BatchCalculator(std::FILE *out, std::FILE *err) : m_out(out), m_err(err)
    {
        m_output.reserve(kBlockBytes + 1024);
        m_line.reserve(256);
    }

    // Reads one input to its end; false when it could not be read.
    bool process(std::FILE *in, std::string_view name);
    // Writes what is left; false when the output could not be written.
    bool finish();
    // --reference: the rows get their ΔE cells from here.
    void setReference(ReferenceColumns *reference) { m_reference = reference; }
    // --record: every computed sample goes to the history too.
    void setRecorder(SampleRecorder *recorder) { m_recorder = recorder; }
    // --indices: the lines are read as intensity and shade lines, their
    // cells written with this precision (-1: the default decimals).
    void setIndices(int precision)
    {
        m_indices = true;
        m_indicesPrecision = precision;
    }
    bool anyRefused() const { return m_refused; }
    // Once a write has failed nothing more is computed or written.
    bool writeFailed() const { return m_writeError != 0; }

    // Hands over the rows computed so far, then writes the message. It must not be called while a
    // row is half built: flushOutput() would write the part so far and empty the buffer under it.
    void complain(std::string_view message)
    {
        flushOutput();
        const std::string shown = platform::shownText(message);
        std::fprintf(m_err, "%s: %.*s\n", kProgram, int(shown.size()), shown.data());
    }

private:
    void processLine(std::string_view line);
    std::optional<compare::Lab> writeSample(const exchange::MeasurementLine &parsed);
    void processIndicesLine(std::string_view line);
    void refuseLine(std::string_view problem);
    void append(std::string_view text) { m_output.append(text); }
    // --record: a name that is not UTF-8 is recorded as Windows-1252; said
    // once per input, at its first such line.
    void noteOtherEncoding(std::string_view name)
    {
        bool other = false;
        history::textFromBytes(name, &other);
        if (!other || m_encodingNoted)
            return;
        m_encodingNoted = true;
        // Queued, not sent through complain(): the caller is in the middle of a row, which would
        // go out unfinished. flushOutput() prints the note after the rows.
        m_notes += std::string(kProgram) + ": " + std::string(m_name) + ":" + std::to_string(m_lineNumber)
            + ": el nombre no es UTF-8; se registra leído como Windows-1252\n";
    }
    // Hands the output so far to the stream; with `push` on to the system as
    // well, so that a closed pipe or a full disk shows at once.
    void flushOutput(bool push = false);

    std::FILE *m_out;
    std::FILE *m_err;
    std::string m_output;
    std::string m_line; // a line that spans two blocks
    // A view of the caller's text, which must therefore live until process() returns.
    std::string_view m_name;
    // Counts every line of the current input, skipped and refused ones included, so that messages
    // give the position in the file.
    long long m_lineNumber = 0;
    bool m_refused = false;
    int m_writeError = 0; // errno of the first failed write
    ReferenceColumns *m_reference = nullptr;
    SampleRecorder *m_recorder = nullptr;
    bool m_indices = false;
    int m_indicesPrecision = -1;
    bool m_encodingNoted = false; // for the input being read
    std::string m_notes; // for standard error, after the lines they concern
};

// Without `push` the rows may stay in the stream's own buffer, unless there is a note to print
// after them.
void BatchCalculator::flushOutput(bool push)
{
    // The samples of these lines go into the history before the lines are
    // printed: a run killed at any moment has every printed sample recorded.
    const std::string historyNote = m_recorder ? m_recorder->commit() : std::string();
    // After the first failure the stream is left alone and the first errno is kept. Clearing errno
    // beforehand keeps an old value from being reported; if the failed call sets none, EIO stands
    // in, so m_writeError is never 0 after a failure.
    if (m_writeError == 0) {
        errno = 0;
        if ((!m_output.empty() && std::fwrite(m_output.data(), 1, m_output.size(), m_out) != m_output.size())
            || (push && std::fflush(m_out) != 0) || std::ferror(m_out))
            m_writeError = errno != 0 ? errno : EIO;
    }
    // Emptied even when the write failed, so that no row is sent twice and the buffer does not
    // keep growing.
    m_output.clear();
    // Pushes the rows out before the messages about them, so that the order holds when both
    // streams reach the same terminal.
    if (!historyNote.empty() || !m_notes.empty())
        std::fflush(m_out);
    if (!m_notes.empty()) {
        std::fputs(platform::shownText(m_notes).c_str(), m_err);
        m_notes.clear();
    }
    if (!historyNote.empty())
        std::fprintf(m_err, "%s: %s\n", kProgram, platform::shownText(historyNote).c_str());
}

bool BatchCalculator::finish()
{
    flushOutput(true);
    if (m_writeError != 0)
        std::fprintf(m_err, "%s: no se puede escribir la salida: %s\n", kProgram,
                     platform::systemErrorText(m_writeError).c_str());
    return m_writeError == 0;
}

void BatchCalculator::refuseLine(std::string_view problem)
{
    m_refused = true;
    complain(std::string(m_name) + ":" + std::to_string(m_lineNumber) + ": " + std::string(problem));
}

// A line that lies inside one block is processed in place as a view; only a line that crosses a
// block's end is gathered in m_line. The result speaks of reading alone: it is true also when the
// loop stopped because the output failed.
bool BatchCalculator::process(std::FILE *in, std::string_view name)
{
    m_name = name;
    m_lineNumber = 0;
    m_encodingNoted = false;
    m_line.clear();
    bool lineTooLong = false;
    bool firstBlock = true;
    const auto block = std::make_unique<char[]>(kBlockBytes);
    for (;;) {
        const std::size_t size = std::fread(block.get(), 1, kBlockBytes, in);
        // fread gives 0 at the end and after an error alike; the ferror test on return tells them
        // apart.
        if (size == 0)
            break;
        std::string_view rest(block.get(), size);
        // The mark cannot be split between blocks: fread returns fewer bytes than asked for only
        // at the end or on an error, so a longer input has its first three bytes here.
        if (firstBlock && rest.starts_with("\xEF\xBB\xBF"))
            rest.remove_prefix(3);
        firstBlock = false;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view piece = rest.substr(0, end);
            if (end == std::string_view::npos) {
                // The line goes on in the next block: keep it, up to the limit.
                if (!lineTooLong && m_line.size() + piece.size() > kMaxLineBytes)
                    lineTooLong = true;
                // Once over the limit the line's further pieces are dropped, so m_line never holds
                // more than kMaxLineBytes however long the line runs.
                if (!lineTooLong)
                    m_line.append(piece);
                break;
            }
            rest.remove_prefix(end + 1);
            // The limit is on the whole line without its line feed: 65000 bytes kept plus a piece
            // of 536 make 65536 and pass; one byte more is refused.
            if (lineTooLong || m_line.size() + piece.size() > kMaxLineBytes) {
                ++m_lineNumber;
                refuseLine("línea de más de " + std::to_string(kMaxLineBytes) + " bytes");
                m_line.clear();
                lineTooLong = false;
            } else if (!m_line.empty()) {
                m_line.append(piece);
                processLine(m_line);
                m_line.clear();
            } else {
                processLine(piece);
            }
        }
        if (m_output.size() >= kBlockBytes)
            flushOutput(true);
        if (writeFailed())
            return true; // the rest is not computed: runZintraCalc stops too
    }
    // The input ended without a line feed after its last line, which still counts as a line and
    // has the same limit.
    if (lineTooLong) {
        ++m_lineNumber;
        refuseLine("línea de más de " + std::to_string(kMaxLineBytes) + " bytes");
    } else if (!m_line.empty()) {
        processLine(m_line); // the last line without its line end
    }
    m_line.clear();
    return !std::ferror(in);
}

// Each line ends as nothing, as a message on standard error or as one row in m_output. Only rows
// reach the reference columns, so skipped and refused lines are no samples there.
void BatchCalculator::processLine(std::string_view line)
{
    ++m_lineNumber;
    if (m_indices) {
        processIndicesLine(line);
        return;
    }
    const exchange::MeasurementLine parsed = exchange::parseMeasurementLine(line);
    if (parsed.kind == exchange::MeasurementLine::Kind::Skipped)
        return;
    if (parsed.kind == exchange::MeasurementLine::Kind::Refused) {
        refuseLine(parsed.problem);
        return;
    }
    // The row is appended to the shared buffer, so its start is noted first: take() needs it to
    // find the new row in m_output. A sample with a missing field goes there too, with an empty
    // `lab`.
    const std::size_t start = m_output.size();
    const std::optional<compare::Lab> lab = writeSample(parsed);
    if (m_reference)
        m_reference->take(parsed.name, lab, m_output, start);
}

// The sample's output row; its unrounded L*, a*, b* when it was computed.
std::optional<compare::Lab> BatchCalculator::writeSample(const exchange::MeasurementLine &parsed)
{
    std::optional<compare::Lab> lab;
    appendOutputText(m_output, parsed.name);
    append("\t");
    try {
        if (!m_reference && !m_recorder) {
            // Only the cells are wanted: they may come from the estimate.
            if (const auto missing
                = colour::appendCeldasCalculadas(m_output, parsed.texts, parsed.espesorRef)) {
                m_refused = true;
                append(colour::missingFieldQuestion(*missing));
            }
            append("\n");
            return lab;
        }
        const colour::Calculation calculation = colour::calcular(parsed.texts, parsed.espesorRef);
        if (calculation.missing) {
            m_refused = true;
            append(colour::missingFieldQuestion(*calculation.missing));
            append("\n");
            return lab;
        }
        colour::appendCeldasResultado(m_output, calculation.coordenadas);
        lab = compare::Lab {calculation.coordenadas.L, calculation.coordenadas.a, calculation.coordenadas.b};
        if (m_recorder) {
            noteOtherEncoding(parsed.name);
            m_recorder->add(
                absorbanceRecord(parsed.name, parsed.espesorRef, parsed.texts, calculation.coordenadas));
        }
    } catch (const platform::Error &error) {
        m_refused = true;
        append(error.text());
        append(".");
    }
    append("\n");
    return lab;
}

void BatchCalculator::processIndicesLine(std::string_view line)
{
    const IndicesLine parsed = parseIndicesLine(line);
    if (parsed.kind == IndicesLine::Kind::Skipped)
        return;
    if (parsed.kind == IndicesLine::Kind::Refused) {
        refuseLine(parsed.problem);
        return;
    }
    platform::appendShown(m_output, parsed.name);
    append("\t");
    try {
        const colour::IndicesCalculation calculation = colour::calcularIndices(parsed.texts);
        if (calculation.missing) {
            m_refused = true;
            append(colour::indicesFieldQuestion(*calculation.missing));
        } else {
            // Removed only after calcularIndices() has returned, so that a question or an error
            // text still finds the tab after the name.
            m_output.pop_back(); // each cell brings its own tab
            appendIndicesCells(m_output, calculation.indices, m_indicesPrecision);
            if (m_recorder) {
                noteOtherEncoding(parsed.name);
                m_recorder->add(indicesRecord(parsed.name, parsed.texts, calculation.indices));
            }
        }
    } catch (const platform::Error &error) {
        m_refused = true;
        append(error.text());
        append(".");
    }
    append("\n");
}

} // namespace

int runZintraCalc(std::span<const std::string_view> arguments, std::FILE *in, std::FILE *out, std::FILE *err)
{
    if (wantsIntegrity(arguments))
        return runIntegrityCommand(arguments, out, err);
    if (wantsWatch(arguments))
        return runWatchCommand(arguments, out, err);
    if (wantsHistory(arguments))
        return runHistoryCommand(arguments, out, err);
    if (wantsBlend(arguments)) // before --spectra, which it comes with
        return runBlendCalc(arguments, out, err);
    if (wantsSpectra(arguments))
        return runSpectraCalc(arguments, out, err);
    if (wantsReadSpectrum(arguments))
        return runReadSpectrum(arguments, out, err);
    std::vector<std::string_view> files;
    bool options = true;
    ReferenceOptions referenceOptions;
    HistoryOptions historyOptions;
    const bool indices = wantsIndices(arguments);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        std::string problem;
        if (options && takeReferenceOption(arguments, i, referenceOptions, problem)) {
            if (problem.empty())
                continue;
            return usageError(err, problem);
        }
        if (options && takeHistoryOption(arguments, i, historyOptions, problem)) {
            if (problem.empty())
                continue;
            return usageError(err, problem);
        }
        if (options && (argument == "--help" || argument == "-h")) {
            std::fputs(kHelp, out);
            std::fputs(kSpectraHelp, out);
            std::fputs(kHistoryHelp, out);
            std::fputs(kChartHelp, out);
            std::fputs(kIndicesHelp, out);
            std::fputs(kReadSpectrumHelp, out);
            std::fputs(kBlendHelp, out);
            std::fputs(kIntegrityHelp, out);
            std::fputs(kWatchHelp, out);
            return std::fflush(out) == 0 ? kAllComputed : kUsageError;
        }
        if (options && indices && argument == "--indices")
            continue;
        if (options && argument == "--") {
            options = false;
        } else if (options && argument.size() > 1 && argument.starts_with('-')) {
            return usageError(err, "opción desconocida «" + std::string(argument) + "»");
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty())
        files.push_back("-");
    if (indices && referenceOptions.name) {
        return usageError(err, "«--reference» no se usa con «--indices» sin «--spectra»");
    }
    if (const std::string problem = indices ? std::string() : checkReferenceOptions(referenceOptions);
        !problem.empty()) {
        return usageError(err, problem);
    }

    BatchCalculator calculator(out, err);
    std::optional<SampleRecorder> recorder;
    try {
        if (historyOptions.record)
            recorder.emplace(historyOptions);
    } catch (const platform::Error &error) {
        calculator.complain(error.text());
        return kUsageError;
    }
    calculator.setRecorder(recorder ? &*recorder : nullptr);
    if (indices)
        calculator.setIndices(referenceOptions.precision.value_or(-1));
    std::optional<ReferenceColumns> reference;
    if (referenceOptions.name) {
        reference.emplace(*referenceOptions.name,
                          referenceOptions.precision.value_or(kDefaultDeltaPrecision));
        calculator.setReference(&*reference);
    }
    bool unreadable = false;
    for (const std::string_view file : files) {
        if (calculator.writeFailed())
            break;
        if (file == "-") {
            if (!calculator.process(in, kStandardInputName)) {
                calculator.complain(std::string("no se puede leer ") + kStandardInputName);
                unreadable = true;
            }
            continue;
        }
        const std::string path(file);
        // Never blocks on a FIFO without a writer: only regular files are read.
        platform::FileProblem problem;
        const int fd = platform::openRegularFile(path, problem);
        std::FILE *const stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
        if (!stream) {
            if (fd >= 0) {
                problem = {platform::FileProblem::Kind::CannotOpen, errno};
                ::close(fd);
            }
            calculator.complain("no se puede abrir «" + path + "»: " + problem.reason(0));
            unreadable = true;
            continue;
        }
        errno = 0;
        if (!calculator.process(stream, path)) {
            calculator.complain("no se puede leer «" + path + "»: " + platform::systemErrorText(errno));
            unreadable = true;
        }
        std::fclose(stream);
    }
    if (reference) {
        if (const std::string problem = reference->finish(); !problem.empty()) {
            calculator.complain(problem);
            calculator.finish();
            return kUsageError;
        }
    }
    const bool written = calculator.finish();
    if (recorder) {
        if (const std::string note = recorder->finish(); !note.empty())
            calculator.complain(note);
        if (!recorder->allRecorded())
            return kUsageError;
    }
    if (unreadable || !written)
        return kUsageError;
    return calculator.anyRefused() ? kSomeRefused : kAllComputed;
}

} // namespace tools
