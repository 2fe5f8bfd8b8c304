#include "tools/batchcalculator.h"

#include "colour/coordinates.h"
#include "colour/formatocelda.h"
#include "colour/measurement.h"
#include "exchange/measurementline.h"
#include "platform/error.h"
#include "tools/spectracalculator.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tools {

namespace {

constexpr char kProgram[] = "zintra-calc";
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

Ejemplo:
  $ printf 'Garnacha;tinto;1;0,35;0,50;0,40;0,12\nRueda;blanco;10;0,2;;0,1;0\n' | zintra-calc
  Garnacha	27.710	19.724	20.878	51.5	40.75	0.78	40.75	0.56
  Rueda	¿Absorbancia a 520 nm?

Código de salida: 0 si se calcularon todas las muestras; 1 si se rechazó
alguna muestra o línea (las demás se escriben igualmente); 2 por un error de
uso, un archivo que no se puede leer o una salida que no se puede escribir.
)";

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
    bool anyRefused() const { return m_refused; }

    void complain(std::string_view message)
    {
        flushOutput();
        std::fprintf(m_err, "%s: %.*s\n", kProgram, int(message.size()), message.data());
    }

private:
    void processLine(std::string_view line);
    void refuseLine(std::string_view problem);
    void append(std::string_view text) { m_output.append(text); }
    void flushOutput();

    std::FILE *m_out;
    std::FILE *m_err;
    std::string m_output;
    std::string m_line; // a line that spans two blocks
    std::string_view m_name;
    long long m_lineNumber = 0;
    bool m_refused = false;
    bool m_writeFailed = false;
};

void BatchCalculator::flushOutput()
{
    if (!m_output.empty() && std::fwrite(m_output.data(), 1, m_output.size(), m_out) != m_output.size())
        m_writeFailed = true;
    m_output.clear();
}

bool BatchCalculator::finish()
{
    flushOutput();
    if (std::fflush(m_out) != 0 || std::ferror(m_out))
        m_writeFailed = true;
    if (m_writeFailed)
        std::fprintf(m_err, "%s: no se puede escribir la salida: %s\n", kProgram, std::strerror(errno));
    return !m_writeFailed;
}

void BatchCalculator::refuseLine(std::string_view problem)
{
    m_refused = true;
    complain(std::string(m_name) + ":" + std::to_string(m_lineNumber) + ": " + std::string(problem));
}

bool BatchCalculator::process(std::FILE *in, std::string_view name)
{
    m_name = name;
    m_lineNumber = 0;
    m_line.clear();
    bool lineTooLong = false;
    bool firstBlock = true;
    const auto block = std::make_unique<char[]>(kBlockBytes);
    for (;;) {
        const std::size_t size = std::fread(block.get(), 1, kBlockBytes, in);
        if (size == 0)
            break;
        std::string_view rest(block.get(), size);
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
                if (!lineTooLong)
                    m_line.append(piece);
                break;
            }
            rest.remove_prefix(end + 1);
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
            flushOutput();
    }
    if (lineTooLong) {
        ++m_lineNumber;
        refuseLine("línea de más de " + std::to_string(kMaxLineBytes) + " bytes");
    } else if (!m_line.empty()) {
        processLine(m_line); // the last line without its line end
    }
    m_line.clear();
    return !std::ferror(in);
}

void BatchCalculator::processLine(std::string_view line)
{
    ++m_lineNumber;
    const exchange::MeasurementLine parsed = exchange::parseMeasurementLine(line);
    if (parsed.kind == exchange::MeasurementLine::Kind::Skipped)
        return;
    if (parsed.kind == exchange::MeasurementLine::Kind::Refused) {
        refuseLine(parsed.problem);
        return;
    }

    append(parsed.name);
    append("\t");
    try {
        const colour::Calculation calculation = colour::calcular(parsed.texts, parsed.espesorRef);
        if (calculation.missing) {
            m_refused = true;
            append(colour::missingFieldQuestion(*calculation.missing));
            append("\n");
            return;
        }
        const std::array<double, 8> values = colour::enOrdenDeColumnas(calculation.coordenadas);
        char cell[colour::kCellTextCapacity];
        for (std::size_t i = 0; i < 8; ++i) {
            if (i > 0)
                append("\t");
            const auto &column = colour::kResultColumns[i];
            append({cell, colour::formatoCeldaEn(cell, values[i], column.precision, column.decimales)});
        }
    } catch (const platform::Error &error) {
        m_refused = true;
        append(error.what());
        append(".");
    }
    append("\n");
}

} // namespace

int runZintraCalc(std::span<const std::string_view> arguments, std::FILE *in, std::FILE *out, std::FILE *err)
{
    if (wantsSpectra(arguments))
        return runSpectraCalc(arguments, out, err);
    std::vector<std::string_view> files;
    bool options = true;
    for (const std::string_view argument : arguments) {
        if (options && (argument == "--help" || argument == "-h")) {
            std::fputs(kHelp, out);
            std::fputs(kSpectraHelp, out);
            return std::fflush(out) == 0 ? kAllComputed : kUsageError;
        }
        if (options && argument == "--") {
            options = false;
        } else if (options && argument.size() > 1 && argument.starts_with('-')) {
            std::fprintf(err, "%s: opción desconocida «%.*s»\nPruebe «%s --help».\n", kProgram,
                         int(argument.size()), argument.data(), kProgram);
            return kUsageError;
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty())
        files.push_back("-");

    BatchCalculator calculator(out, err);
    bool unreadable = false;
    for (const std::string_view file : files) {
        if (file == "-") {
            if (!calculator.process(in, kStandardInputName)) {
                calculator.complain(std::string("no se puede leer ") + kStandardInputName);
                unreadable = true;
            }
            continue;
        }
        const std::string path(file);
        std::FILE *const stream = std::fopen(path.c_str(), "rb");
        if (!stream) {
            calculator.complain("no se puede abrir «" + path + "»: " + std::strerror(errno));
            unreadable = true;
            continue;
        }
        errno = 0;
        if (!calculator.process(stream, path)) {
            calculator.complain("no se puede leer «" + path + "»: " + std::strerror(errno));
            unreadable = true;
        }
        std::fclose(stream);
    }
    const bool written = calculator.finish();
    if (unreadable || !written)
        return kUsageError;
    return calculator.anyRefused() ? kSomeRefused : kAllComputed;
}

} // namespace tools
