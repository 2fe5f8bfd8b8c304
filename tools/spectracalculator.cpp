#include "tools/spectracalculator.h"

#include "colour/formatocelda.h"
#include "platform/error.h"
#include "spectra/fullspectrum.h"
#include "spectra/indicesreadings.h"
#include "spectra/methods.h"
#include "spectra/reader.h"
#include "tools/batchcalculator.h"
#include "tools/historycommand.h"
#include "tools/indicescalculator.h"
#include "tools/jcampcommand.h"
#include "tools/options.h"
#include "tools/referencecolumns.h"
#include "tools/spectrumoptions.h"

#include <charconv>
#include <optional>
#include <vector>

namespace tools {

const char kSpectraHelp[] = R"(
Uso: zintra-calc --spectra [OPCIONES] ARCHIVO...
Calcula por el método de referencia (espectro completo de 380 a 780 nm cada
5 nm, iluminante D65, observador de 10°) el color de cada muestra de los
archivos de espectros: CSV o texto en cualquiera de las disposiciones que
exportan los espectrofotómetros, CGATS (.sp, .ti3, .it8, .cgats), o los
archivos propios de los equipos (GRAMS .spc, Shimadzu UVProbe .spc, JASCO
.jws y .jwb), reconocidos por su contenido. Un espectro que cubre al menos
de 400 a 700 nm, pero no de 380 a 780 nm, da el color abreviado (los
extremos que faltan toman el valor medido más cercano, CIE 15:2004); los
pasos no pueden pasar de 10 nm. Las absorbancias negativas hasta -0,01 son
ruido de la línea base y se conservan (con un aviso).

  --path MM            espesor de cubeta en que se midió (10 por omisión)
  --reference-path MM  espesor al que se refieren las coordenadas (10 por
                       omisión; 2 para tintos y rosados)
  --absorbance         los valores son absorbancias
  --transmittance      los valores son transmitancias en % (por omisión lo
                       dice la cabecera: "%T", "T%" o "T"; si no, absorbancias)
  --precision N        escribe cada valor con N decimales en lugar de los
                       formatos de la tabla de resultados
  --reference NOMBRE   añade ΔE*ab y ΔE00 respecto a la primera muestra
                       llamada NOMBRE (con dos decimales, o N con --precision)
  --record             registra cada muestra calculada en el historial
  --database URI       el historial que se usa (véase --history)
  --indices            añade IC, tonalidad, % amarillo, % rojo, % azul y dA%
                       (método OIV-MA-AS2-07B, véase más abajo)
  --write-jcamp ARCHIVO  en lugar de calcular los colores, escribe en ARCHIVO
                       (JCAMP-DX 4.24) los espectros leídos: absorbancias en
                       el espesor medido, en nm crecientes; si rechaza algún
                       archivo no escribe nada

Por cada muestra escribe una línea: el nombre, un tabulador y X, Y, Z, L*,
C*, h*, a*, b* separados por tabuladores, y como última celda el método:
vacía para el espectro completo, "abreviado 400-700" (los extremos medidos)
para el abreviado. Un archivo rechazado se indica en la salida de errores
con cada problema, su línea y qué hacer, y el código de salida es 1; una
muestra que no permite ningún color se indica igual, con los métodos que sí
permite, y las demás del archivo se calculan. Los avisos (espectro
ordenado, ruido de la línea base) van a la salida de errores.

Ejemplo:
  $ zintra-calc --spectra --path 1 --reference-path 2 espectros-ejemplo.csv
  Tinto joven	31.690	20.110	9.953	52.0	60.27	26.24	54.06	26.65	
  Rosado	71.977	67.249	66.449	85.6	18.68	14.77	18.06	4.76	
)";

namespace {

struct Options : SpectrumOptions
{
    int precision = -1;
    std::optional<std::string> reference; // --reference NAME
    HistoryOptions history; // --record, --database
    bool indices = false; // --indices
    std::optional<std::string> writeJcamp; // --write-jcamp FILE
    std::vector<std::string> files;
};

// Accepts whole numbers from 0 to 17 and gives nothing for the rest. Comparing the end pointer
// refuses trailing characters: "3x" parses as 3 but stops before the x. Empty or overflowing text
// sets the error code, and "-1" parses but fails the range test.
std::optional<int> parsePrecision(std::string_view text)
{
    int value = -1;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0 || value > 17)
        return std::nullopt;
    return value;
}

// --indices: the six cells of a spectrum's intensity and shade, or six
// empty cells when its readings cannot give them (an opaque point).
std::string indicesCells(const spectra::Spectrum &spectrum, double path, int precision)
{
    std::string cells;
    try {
        appendIndicesCells(cells, spectra::spectrumIndices(spectrum, path), precision);
    } catch (const platform::Error &) {
        // assign() replaces whatever was already appended, so a failure leaves exactly six tabs.
        // Each cell begins with its tab, so the row keeps its column count and the sample keeps
        // its colour values.
        cells.assign(6, '\t');
    }
    return cells;
}

} // namespace

// Looks for the exact word and stops at the first "--", since what follows that is a file name:
// "-- --spectra" gives false.
bool wantsSpectra(std::span<const std::string_view> arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--spectra")
            return true;
    }
    return false;
}

// Builds a complete line with its line end. runSpectraCalc relies on that final "\n" when it
// inserts further cells just before it.
std::string spectrumRow(std::string_view name, const colour::Coordenadas &coordenadas, int precision)
{
    std::string row = outputText(name);
    row.push_back('\t');
    if (precision < 0) {
        colour::appendCeldasResultado(row, coordenadas);
    } else {
        const auto values = colour::enOrdenDeColumnas(coordenadas);
        // Fixed notation writes out every digit before the point, up to 309 for the largest
        // double, so the buffer needs far more room than an ordinary cell.
        char cell[colour::kCellTextCapacity + 320];
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                row.push_back('\t');
            // to_chars ignores the locale, so the decimal mark is a point on every system. It adds
            // no terminating zero, which is why the append goes by the end pointer. With precision
            // 2, a value of 0.5 becomes "0.50".
            const auto result
                = std::to_chars(cell, cell + sizeof cell, values[i], std::chars_format::fixed, precision);
            row.append(cell, result.ptr);
        }
    }
    row.push_back('\n');
    return row;
}

int runSpectraCalc(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err)
{
    Options options;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnd || argument == "-" || !argument.starts_with('-')) {
            options.files.emplace_back(argument);
            continue;
        }
        if (argument == "--reference" || argument.starts_with("--reference=")) {
            // The absorbance lines' option, read by its own rule; here
            // --precision stays the decimals of every value, ΔE included.
            ReferenceOptions reference;
            std::string problem;
            takeReferenceOption(arguments, i, reference, problem);
            if (!problem.empty())
                return usageError(err, problem);
            options.reference = reference.name;
        } else if (std::string problem; takeHistoryOption(arguments, i, options.history, problem)) {
            if (!problem.empty())
                return usageError(err, problem);
        } else if (argument == "--")
            optionsEnd = true;
        else if (argument == "--spectra")
            continue;
        else if (argument == "--indices")
            options.indices = true;
        else if (argument == "--help" || argument == "-h") {
            std::fputs(kSpectraHelp + 1, out);
            return std::fflush(out) == 0 ? kAllComputed : kUsageError;
        } else if (std::string problem; takeSpectrumOption(arguments, i, options, problem)) {
            if (!problem.empty())
                return usageError(err, problem);
        } else if (const TakenOption jcamp = takeOption(arguments, i, "--write-jcamp"); jcamp.matched) {
            if (!jcamp.value)
                return usageError(err, "falta el valor de --write-jcamp");
            options.writeJcamp = std::string(*jcamp.value);
        } else if (const TakenOption taken = takeOption(arguments, i, "--precision"); taken.matched) {
            const auto precision = taken.value ? parsePrecision(*taken.value) : std::nullopt;
            if (!precision)
                return usageError(err, "--precision espera un número entero de 0 a 17");
            options.precision = *precision;
        } else {
            return usageError(err, "opción desconocida «" + std::string(argument) + "»");
        }
    }
    if (const std::string problem = finishSpectrumOptions(options); !problem.empty())
        return usageError(err, problem);
    if (options.files.empty())
        return usageError(err, "--spectra necesita al menos un archivo de espectros");
    if (options.writeJcamp) {
        if (options.history.record || options.reference || options.indices)
            return usageError(
                err, "--write-jcamp no calcula colores: no admite --record, --reference ni --indices");
        return runWriteJcamp(*options.writeJcamp, options.files, options.kind, err);
    }

    std::optional<ReferenceColumns> reference;
    if (options.reference)
        reference.emplace(*options.reference,
                          options.precision >= 0 ? options.precision : kDefaultDeltaPrecision);
    std::optional<SampleRecorder> recorder;
    try {
        if (options.history.record)
            recorder.emplace(options.history);
    } catch (const platform::Error &error) {
        std::fprintf(err, "%s: %s\n", kProgram, error.what());
        return kUsageError;
    }
    // Each line of a message (a refused file lists all its problems) as a
    // line of its own on standard error.
    const auto printLines = [&](const std::string &text) {
        if (text.empty())
            return;
        std::fflush(out);
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            std::fprintf(err, "%s: %s\n", kProgram, outputText(text.substr(from, end - from)).c_str());
    };
    bool refused = false;
    for (const std::string &file : options.files) {
        std::string rows, notes;
        try {
            // The fingerprint of the very bytes that were read, for the
            // records only: it would take as long as the reading.
            spectra::SpectrumFile read;
            if (recorder)
                read = spectra::readSpectrumFileWithSource(file, options.kind);
            else
                read.spectra = spectra::readSpectrumFile(file, options.kind);
            const QString sha256 = QString::fromStdString(read.sha256);
            if (bool other = false; recorder && (history::textFromBytes(file, &other), other)) {
                std::fflush(out);
                std::fprintf(
                    err, "%s: %s: el nombre del archivo no es UTF-8; se registra leído como Windows-1252\n",
                    kProgram, outputText(file).c_str());
            }
            for (const spectra::Spectrum &spectrum : read.spectra) {
                for (const std::string &note : spectrum.notes)
                    notes += spectra::fileTag(file) + ", muestra «" + spectrum.name + "»: " + note + "\n";
                const spectra::Methods methods = spectra::methodsOf(spectrum);
                if (!methods.hasColour()) {
                    // Only this sample: the file's others are computed.
                    notes += spectra::noColourText(spectrum, methods) + "\n";
                    refused = true;
                    continue;
                }
                const colour::Coordenadas colour
                    = spectra::referenceColour(spectrum, options.path, options.referencePath);
                if (recorder)
                    recorder->add(history::spectrumRecord(spectrum, sha256, options.path,
                                                          options.referencePath, colour));
                const std::size_t start = rows.size();
                rows += spectrumRow(spectrum.name, colour, options.precision);
                std::string tail;
                if (options.indices)
                    tail = indicesCells(spectrum, options.path, options.precision);
                // Every row ends with the method's cell, empty for the full one.
                tail += '\t';
                if (methods.colour == spectra::ColourMethod::Abridged)
                    tail += "abreviado " + spectra::rangeText(methods, true);
                if (reference)
                    reference->take(spectrum.name, compare::Lab {colour.L, colour.a, colour.b}, rows, start,
                                    std::move(tail));
                else
                    rows.insert(rows.size() - 1, tail); // before the line end
            }
        } catch (const platform::Error &error) {
            std::fflush(out);
            printLines(error.text() + "\n");
            refused = true;
            continue;
        }
        printLines(notes);
        // The samples go into the history before their rows are printed.
        if (recorder) {
            if (const std::string note = recorder->commit(); !note.empty()) {
                std::fflush(out);
                std::fprintf(err, "%s: %s\n", kProgram, note.c_str());
            }
        }
        if (std::fwrite(rows.data(), 1, rows.size(), out) != rows.size())
            break;
    }
    if (reference) {
        if (const std::string problem = reference->finish(); !problem.empty()) {
            std::fflush(out);
            std::fprintf(err, "%s: %s\n", kProgram, problem.c_str());
            return kUsageError;
        }
    }
    if (recorder) {
        if (const std::string note = recorder->finish(); !note.empty()) {
            std::fflush(out);
            std::fprintf(err, "%s: %s\n", kProgram, note.c_str());
        }
        if (!recorder->allRecorded())
            return kUsageError;
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "%s: no se puede escribir la salida\n", kProgram);
        return kUsageError;
    }
    return refused ? kSomeRefused : kAllComputed;
}

} // namespace tools
