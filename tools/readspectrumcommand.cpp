#include "tools/readspectrumcommand.h"

#include "platform/error.h"
#include "platform/numbers.h"
#include "spectra/reader.h"
#include "tools/batchcalculator.h"
#include "tools/options.h"
#include "tools/spectrumoptions.h"

#include <algorithm>
#include <cmath>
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

namespace {

// +1 for an axis in strictly ascending order, -1 descending, 0 neither (a
// repeated or NaN wavelength, one point or none).
int strictOrderOf(const std::vector<double> &nm)
{
    if (nm.size() < 2)
        return 0;
    const bool up = nm[0] < nm[1];
    for (std::size_t i = 1; i < nm.size(); ++i)
        if (!(up ? nm[i - 1] < nm[i] : nm[i - 1] > nm[i]))
            return 0;
    return up ? 1 : -1;
}

// Whether every sample has the first one's axis object (a file's samples
// that share a wavelength column share its vector) and a value for each of
// its points.
bool sharesOneAxis(const std::vector<spectra::RawSpectrum> &samples)
{
    if (samples.empty() || !samples.front().wavelengths)
        return false;
    const auto &axis = samples.front().wavelengths;
    return std::all_of(samples.begin(), samples.end(), [&](const spectra::RawSpectrum &sample) {
        return sample.wavelengths == axis && sample.values.size() >= axis->size();
    });
}

} // namespace

SpectrumTable::SpectrumTable(std::vector<spectra::RawSpectrum> samples, const std::string &file)
{
    if (sharesOneAxis(samples)) {
        if (const int order = strictOrderOf(*samples.front().wavelengths); order != 0) {
            m_names.reserve(samples.size());
            for (const spectra::RawSpectrum &sample : samples)
                m_names.push_back(sample.name);
            m_descending = order < 0;
            m_shared = std::move(samples);
            return;
        }
    }
    std::size_t points = 0;
    for (const spectra::RawSpectrum &sample : samples)
        points += sample.wavelengths ? std::min(sample.wavelengths->size(), sample.values.size()) : 0;
    m_cells.reserve(points);
    m_names.reserve(samples.size());
    for (std::size_t s = 0; s < samples.size(); ++s) {
        const spectra::RawSpectrum &sample = samples[s];
        m_names.push_back(sample.name);
        const std::size_t count
            = sample.wavelengths ? std::min(sample.wavelengths->size(), sample.values.size()) : 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double nm = (*sample.wavelengths)[i];
            if (std::isnan(nm)) // no place among the rows
                throw platform::Error(spectra::fileTag(file) + ", muestra «" + sample.name
                                      + "»: longitud de onda no válida (nan)");
            m_cells.push_back({nm, s, absorbanceOf(sample.values[i], sample.scale)});
        }
    }
    // Stable: within a wavelength the cells stay by sample, and a sample's
    // repeated wavelength keeps its last value, as read.
    std::stable_sort(m_cells.begin(), m_cells.end(),
                     [](const Cell &a, const Cell &b) { return a.nm < b.nm; });
}

constexpr std::size_t kBlock = 64 << 10;

// The rows of samples on one axis: a row per point, a cell per sample.
template<typename Sink> void SpectrumTable::layOutShared(Sink &&sink) const
{
    std::string out;
    const std::vector<double> &axis = *m_shared.front().wavelengths;
    out.reserve(kBlock + 64 * (m_shared.size() + 1));
    for (std::size_t row = 0; row < axis.size(); ++row) {
        const std::size_t i = m_descending ? axis.size() - 1 - row : row;
        appendReadNumber(out, axis[i]);
        for (const spectra::RawSpectrum &sample : m_shared) {
            out.push_back('\t');
            appendReadNumber(out, absorbanceOf(sample.values[i], sample.scale));
        }
        out.push_back('\n');
        if (out.size() >= kBlock) {
            sink(out);
            out.clear();
        }
    }
    sink(out);
}

// Hands the table to `sink` in pieces of some 64 KiB.
template<typename Sink> void SpectrumTable::layOut(Sink &&sink) const
{
    std::string out = "nm";
    for (const std::string &name : m_names) {
        out.push_back('\t');
        appendOutputText(out, name);
    }
    out.push_back('\n');
    if (!m_shared.empty()) {
        sink(out);
        layOutShared(sink);
        return;
    }
    for (std::size_t row = 0; row < m_cells.size();) {
        const double nm = m_cells[row].nm;
        appendReadNumber(out, nm);
        std::size_t column = 0; // the sample whose cell comes next
        for (; row < m_cells.size() && m_cells[row].nm == nm; ++row) {
            const Cell &cell = m_cells[row];
            if (row + 1 < m_cells.size() && m_cells[row + 1].nm == nm
                && m_cells[row + 1].sample == cell.sample)
                continue; // a later value of the same sample at the same wavelength
            for (; column <= cell.sample; ++column) {
                out.push_back('\t');
                if (out.size() >= kBlock) {
                    sink(out);
                    out.clear();
                }
            }
            appendReadNumber(out, cell.absorbance);
        }
        for (; column < m_names.size(); ++column) {
            out.push_back('\t');
            if (out.size() >= kBlock) {
                sink(out);
                out.clear();
            }
        }
        out.push_back('\n');
        if (out.size() >= kBlock) {
            sink(out);
            out.clear();
        }
    }
    sink(out);
}

bool SpectrumTable::write(std::FILE *out) const
{
    bool written = true;
    layOut([&](const std::string &piece) {
        written = written && std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
    });
    return written && std::fflush(out) == 0;
}

std::string SpectrumTable::text() const
{
    std::string text;
    layOut([&](const std::string &piece) { text += piece; });
    return text;
}

SpectrumTable spectrumTable(std::vector<spectra::RawSpectrum> samples, const std::string &file)
{
    return SpectrumTable(std::move(samples), file);
}

int runReadSpectrum(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err)
{
    std::optional<std::string> file;
    SpectrumOptions options;
    bool fileFollows = false;
    const auto kindOption = [](std::string_view argument) {
        return argument == "--absorbance" || argument == "--transmittance";
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (kindOption(argument)) {
            std::string problem; // none: the kind options take no value
            takeSpectrumOption(arguments, i, options, problem);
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
    if (const std::string problem = finishSpectrumOptions(options); !problem.empty())
        return usageError(err, problem);
    if (!file)
        return usageError(err, "«--read-spectrum» espera un archivo");
    const spectra::ValueKind kind = options.kind;
    SpectrumTable table;
    try {
        table = spectrumTable(spectra::readRawSpectrumFile(*file, kind, spectra::Fingerprint::Skip).samples,
                              *file);
    } catch (const platform::Error &error) {
        std::fprintf(err, "%s: %s\n", kProgram, outputText(error.what()).c_str());
        return kSomeRefused;
    }
    if (!table.write(out)) {
        std::fprintf(err, "%s: no se puede escribir la salida\n", kProgram);
        return kUsageError;
    }
    return kAllComputed;
}

} // namespace tools
