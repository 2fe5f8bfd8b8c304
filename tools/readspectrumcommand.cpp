#include "tools/readspectrumcommand.h"

#include "platform/error.h"
#include "platform/numbers.h"
#include "spectra/reader.h"
#include "tools/batchcalculator.h"
#include "tools/options.h"

#include <cmath>
#include <map>
#include <optional>

namespace tools {

const char kReadSpectrumHelp[] = R"(
Uso: zintra-calc --read-spectrum [OPCIONES] ARCHIVO
Escribe lo que se lee de un archivo de espectros (los mismos formatos que
--spectra, y los archivos propios de los equipos: GRAMS .spc, Shimadzu
UVProbe .spc, JASCO .jws y .jwb, los CSV de Cary WinUV) como texto separado
por tabuladores: una línea "nm" y el nombre de cada muestra, y después una
línea por longitud de onda, en orden creciente, con la absorbancia de cada
muestra (la transmitancia se convierte en absorbancia; vacío donde la
muestra no tiene valor). Sirve para pasar el archivo de un equipo a una hoja
de cálculo.

  --absorbance         los valores son absorbancias
  --transmittance      los valores son transmitancias en % (por omisión lo
                       dice el archivo; si no, absorbancias); con una de las
                       dos se lee también el archivo de un equipo cuyo eje Y
                       está en otra unidad

Código de salida 1 si el archivo no se puede leer; 2 si el uso es incorrecto.
)";

namespace {

double absorbanceOf(double value, spectra::Scale scale)
{
    switch (scale) {
    case spectra::Scale::Absorbance:
        return value;
    case spectra::Scale::PercentTransmittance:
        return -std::log10(value / 100.0);
    case spectra::Scale::FractionTransmittance:
        return -std::log10(value);
    }
    return value;
}

// A wavelength or an absorbance as read.
void appendReadNumber(std::string &out, double value)
{
    platform::appendShortest(out, value == 0 ? 0.0 : value); // -0 (T = 100 %) reads as 0
}

} // namespace

bool wantsReadSpectrum(std::span<const std::string_view> arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--read-spectrum" || argument.starts_with("--read-spectrum="))
            return true;
    }
    return false;
}

std::string spectrumTable(const std::vector<spectra::RawSpectrum> &samples, const std::string &file)
{
    // Each wavelength's row: one cell per sample, empty until it has a value.
    std::map<double, std::vector<std::optional<double>>> rows;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        const spectra::RawSpectrum &sample = samples[s];
        const std::size_t points
            = sample.wavelengths ? std::min(sample.wavelengths->size(), sample.values.size()) : 0;
        for (std::size_t i = 0; i < points; ++i) {
            const double nm = (*sample.wavelengths)[i];
            if (std::isnan(nm)) // no place among the rows
                throw platform::Error(spectra::fileTag(file) + ", muestra «" + sample.name
                                      + "»: longitud de onda no válida (nan)");
            auto &row = rows[nm];
            row.resize(samples.size());
            row[s] = absorbanceOf(sample.values[i], sample.scale);
        }
    }
    std::string out = "nm";
    for (const spectra::RawSpectrum &sample : samples) {
        out.push_back('\t');
        appendOutputText(out, sample.name);
    }
    out.push_back('\n');
    for (const auto &[nm, cells] : rows) {
        appendReadNumber(out, nm);
        for (std::size_t s = 0; s < samples.size(); ++s) {
            out.push_back('\t');
            if (s < cells.size() && cells[s])
                appendReadNumber(out, *cells[s]);
        }
        out.push_back('\n');
    }
    return out;
}

int runReadSpectrum(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err)
{
    std::optional<std::string> file;
    bool absorbance = false, transmittance = false, fileFollows = false;
    const auto kindOption = [](std::string_view argument) {
        return argument == "--absorbance" || argument == "--transmittance";
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (kindOption(argument)) {
            (argument == "--absorbance" ? absorbance : transmittance) = true;
            continue;
        }
        // "--read-spectrum --absorbance FILE": the file comes after the kind.
        if (argument == "--read-spectrum" && i + 1 < arguments.size() && kindOption(arguments[i + 1])) {
            fileFollows = true;
            continue;
        }
        if (fileFollows && !file && !argument.starts_with('-')) {
            file.emplace(argument);
            continue;
        }
        const TakenOption taken = takeOption(arguments, i, "--read-spectrum");
        if (!taken.matched)
            return usageError(
                err, "opción desconocida con «--read-spectrum»: «" + std::string(arguments[i]) + "»");
        if (!taken.value)
            return usageError(err, "«--read-spectrum» espera un archivo");
        if (file)
            return usageError(err, "«--read-spectrum» lee un solo archivo");
        file.emplace(*taken.value);
    }
    if (absorbance && transmittance)
        return usageError(err, "--absorbance y --transmittance se excluyen");
    if (!file)
        return usageError(err, "«--read-spectrum» espera un archivo");
    const spectra::ValueKind kind = absorbance ? spectra::ValueKind::Absorbance
        : transmittance                        ? spectra::ValueKind::Transmittance
                                               : spectra::ValueKind::Detect;
    std::string table;
    try {
        table = spectrumTable(spectra::readRawSpectrumFile(*file, kind).samples, *file);
    } catch (const platform::Error &error) {
        std::fprintf(err, "%s: %s\n", kProgram, outputText(error.what()).c_str());
        return kSomeRefused;
    }
    if (std::fwrite(table.data(), 1, table.size(), out) != table.size() || std::fflush(out) != 0) {
        std::fprintf(err, "%s: no se puede escribir la salida\n", kProgram);
        return kUsageError;
    }
    return kAllComputed;
}

} // namespace tools
