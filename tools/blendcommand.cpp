#include "tools/blendcommand.h"

#include "blend/limits.h"
#include "blend/mixture.h"
#include "blend/solver.h"
#include "blend/trial.h"
#include "colour/formatocelda.h"
#include "compare/comparison.h"
#include "platform/error.h"
#include "platform/numbers.h"
#include "spectra/fullspectrum.h"
#include "spectra/methods.h"
#include "spectra/reader.h"
#include "tools/batchcalculator.h"
#include "tools/options.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tools {

const char kBlendHelp[] = R"(
Uso: zintra-calc --blend --spectra ARCHIVO [OPCIONES]
Ensayo de mezcla con los vinos de un archivo de espectros: el color de una
mezcla es el del espectro medio de sus vinos, ponderado por sus proporciones
(cada espectro referido antes al espesor de referencia).

  --target NOMBRE        el color objetivo es el de la muestra NOMBRE del
                         archivo, que no entra en la mezcla
  --target-lab L/a/b     el color objetivo, p. ej. 45/30,5/-2
  --limit NOMBRE=MÍN:MÁX límites del vino NOMBRE en % (vacío: 0 o 100);
                         se repite para otros vinos, una vez por vino
  --mix NOMBRE=PCT,...   predice la mezcla de esas proporciones (en %, que
                         deben sumar 100; los vinos no nombrados van al 0 %)

Un nombre con coma (o con «=») va entre comillas dobles, dentro de las
comillas del intérprete: --mix '"Tinto, joven"=60,Rosado=40'. Tras un
número, lo que sigue a una coma sin «=» son sus decimales (A=50,5,B=49,5).
  --path, --reference-path, --absorbance, --transmittance  como con --spectra

Con un objetivo y sin --mix busca las proporciones cuya mezcla queda más
cerca del objetivo (ΔE00) dentro de los límites. Escribe una línea por vino
con su nombre y su porcentaje (dos decimales), y la línea «Mezcla» con X, Y,
Z, L*, C*, h*, a*, b* y ΔE00 al objetivo (vacío sin objetivo). Si ninguna
mezcla llega a ΔE00 1,00, la salida de errores dice cuánto se acerca la
mejor y qué límite la frena. Código de salida 1 para proporciones que no
suman 100, un vino desconocido, límites imposibles o un archivo rechazado.

Ejemplo:
  $ zintra-calc --blend --spectra --path 1 --reference-path 2 vinos.csv \
      --target-lab 45/40/10 --limit Prensa=0:30
)";

namespace {

constexpr double kReachedTolerance = compare::kDefaultTolerance;

// When parseOptions() reports no problem there is exactly one file, at most one kind of target,
// and a target whenever `mix` is unset. The functions below rely on this without testing again.
struct Options
{
    double path = 10;
    double referencePath = 10;
    spectra::ValueKind kind = spectra::ValueKind::Detect;
    std::vector<std::string> files;
    std::optional<std::string> targetName;
    std::optional<compare::Lab> targetLab;
    std::vector<std::pair<std::string, blend::WineLimits>> limits;
    // Unset means that the proportions are to be searched for. Once set it has at least one entry,
    // as parseMix() refuses an empty text.
    std::optional<std::vector<std::pair<std::string, double>>> mix;
};

// Refused input: the message for standard error, exit code 1.
struct Refusal
{
    std::string text;
};

std::optional<double> number(std::string_view text)
{
    return platform::readDecimal(text).value;
}

// "45/30,5/-2": three numbers between slashes.
std::optional<compare::Lab> parseLab(std::string_view text)
{
    // For "45/30,5/-2" the rounds read 45, then 30,5, then -2, each cutting off what it has read.
    // A slash must follow the first two numbers and not the third, so "45/30" fails in the second
    // round and "1/2/3/4" in the third.
    double values[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t slash = text.find('/');
        if ((slash == std::string_view::npos) != (i == 2))
            return std::nullopt;
        const auto value = number(text.substr(0, slash));
        if (!value)
            return std::nullopt;
        values[i] = *value;
        if (i < 2)
            text.remove_prefix(slash + 1);
    }
    return compare::Lab {values[0], values[1], values[2]};
}

// A name as --mix and --limit take it: between double quotes when it holds
// a comma (or an "="), else as it is. Nothing when a quote is left open or
// something follows the closing one.
std::optional<std::string> wineName(std::string_view text)
{
    if (!text.starts_with('"'))
        return std::string(text);
    if (text.size() < 2 || !text.ends_with('"')
        || text.substr(1, text.size() - 2).find('"') != std::string_view::npos)
        return std::nullopt;
    return std::string(text.substr(1, text.size() - 2));
}

// Where NAME=VALUE splits: the first "=" after a quoted name, else the last.
std::size_t nameEnd(std::string_view item)
{
    if (item.starts_with('"')) {
        const std::size_t close = item.find('"', 1);
        return close == std::string_view::npos ? close : item.find('=', close);
    }
    return item.rfind('=');
}

// "Prensa=0:30", "Syrah=:40", "Blanco=10:"
std::optional<std::pair<std::string, blend::WineLimits>> parseLimit(std::string_view text)
{
    const std::size_t equals = nameEnd(text);
    if (equals == std::string_view::npos || equals == 0)
        return std::nullopt;
    const auto name = wineName(text.substr(0, equals));
    if (!name || name->empty())
        return std::nullopt;
    const std::string_view range = text.substr(equals + 1);
    const std::size_t colon = range.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    blend::WineLimits limits;
    const std::string_view low = range.substr(0, colon), high = range.substr(colon + 1);
    if (!low.empty()) {
        const auto value = number(low);
        if (!value)
            return std::nullopt;
        limits.minPercent = *value;
    }
    if (!high.empty()) {
        const auto value = number(high);
        if (!value)
            return std::nullopt;
        limits.maxPercent = *value;
    }
    return std::pair {*name, limits};
}

// "A=50,5,B=49,5", "\"Tinto, joven\"=50,B=50": the pieces between commas
// outside quotes, a piece without "=" being the previous number's decimals.
std::optional<std::vector<std::pair<std::string, double>>> parseMix(std::string_view text)
{
    std::vector<std::string> items;
    std::string piece;
    bool quoted = false;
    const auto endPiece = [&] {
        if (nameEnd(piece) == std::string::npos && !items.empty()) {
            items.back().push_back(',');
            items.back().append(piece);
        } else
            items.push_back(piece);
        piece.clear();
    };
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted)
            endPiece();
        else
            piece.push_back(c);
    }
    if (quoted)
        return std::nullopt;
    endPiece();
    std::vector<std::pair<std::string, double>> mix;
    for (const std::string &item : items) {
        const std::size_t equals = nameEnd(item);
        if (equals == std::string::npos || equals == 0)
            return std::nullopt;
        const auto name = wineName(std::string_view(item).substr(0, equals));
        const auto percent = number(std::string_view(item).substr(equals + 1));
        if (!name || name->empty() || !percent)
            return std::nullopt;
        mix.emplace_back(*name, *percent);
    }
    return mix;
}

// The options; a usage problem in `problem`.
Options parseOptions(std::span<const std::string_view> arguments, std::string &problem)
{
    Options options;
    bool optionsEnd = false, absorbance = false, transmittance = false;
    for (std::size_t i = 0; i < arguments.size() && problem.empty(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnd || argument == "-" || !argument.starts_with('-')) {
            options.files.emplace_back(argument);
        } else if (argument == "--")
            optionsEnd = true;
        else if (argument == "--blend" || argument == "--spectra")
            continue;
        else if (argument == "--absorbance")
            absorbance = true;
        else if (argument == "--transmittance")
            transmittance = true;
        else if (TakenOption t = takeOption(arguments, i, "--path"); t.matched) {
            // A missing value is handed to parsePath() as an empty text, so that whatever it
            // throws becomes the usage problem, with the option's name in front. --reference-path
            // does the same.
            try {
                options.path = spectra::parsePath(t.value.value_or(""));
            } catch (const platform::Error &error) {
                problem = "--path: " + error.text();
            }
        } else if (TakenOption t = takeOption(arguments, i, "--reference-path"); t.matched) {
            try {
                options.referencePath = spectra::parsePath(t.value.value_or(""));
            } catch (const platform::Error &error) {
                problem = "--reference-path: " + error.text();
            }
        } else if (TakenOption t = takeOption(arguments, i, "--target"); t.matched) {
            if (!t.value || t.value->empty())
                problem = "falta el valor de --target";
            else
                options.targetName = std::string(*t.value);
        } else if (TakenOption t = takeOption(arguments, i, "--target-lab"); t.matched) {
            options.targetLab = t.value ? parseLab(*t.value) : std::nullopt;
            if (!options.targetLab)
                problem = "--target-lab espera L/a/b, por ejemplo 45/30,5/-2";
        } else if (TakenOption t = takeOption(arguments, i, "--limit"); t.matched) {
            const auto limit = t.value ? parseLimit(*t.value) : std::nullopt;
            if (!limit)
                problem = "--limit espera NOMBRE=MÍN:MÁX, en %";
            else
                options.limits.push_back(*limit);
        } else if (TakenOption t = takeOption(arguments, i, "--mix"); t.matched) {
            const auto mix = t.value ? parseMix(*t.value) : std::nullopt;
            if (!mix) {
                problem = "--mix espera NOMBRE=PCT,NOMBRE=PCT,...";
            } else {
                // Repeated --mix options add up: "--mix A=50 --mix B=50" is the same as "--mix
                // A=50,B=50".
                if (!options.mix)
                    options.mix.emplace();
                options.mix->insert(options.mix->end(), mix->begin(), mix->end());
            }
        } else {
            problem = "opción desconocida «" + std::string(argument) + "»";
        }
    }
    if (!problem.empty())
        return options;
    // These rules concern options in combination, so they wait until all have been read; the first
    // one broken is reported. A target together with --mix is allowed and only adds the ΔE00.
    if (absorbance && transmittance)
        problem = "--absorbance y --transmittance se excluyen";
    else if (options.files.size() != 1)
        problem = "--blend lee un archivo de espectros";
    else if (options.targetName && options.targetLab)
        problem = "--target y --target-lab se excluyen";
    else if (!options.mix && !options.targetName && !options.targetLab)
        problem = "--blend necesita --target, --target-lab o --mix";
    else if (options.mix && !options.limits.empty())
        problem = "--limit no se usa con --mix";
    options.kind = absorbance ? spectra::ValueKind::Absorbance
        : transmittance       ? spectra::ValueKind::Transmittance
                              : spectra::ValueKind::Detect;
    return options;
}

// Looks up a name from --mix or --limit by exact comparison; an unknown one is a refusal, not a
// usage error. `file` serves only the message.
std::size_t indexOf(const std::vector<blend::Wine> &wines, const std::string &name, const std::string &file)
{
    for (std::size_t i = 0; i < wines.size(); ++i)
        if (wines[i].name == name)
            return i;
    throw Refusal {"no hay ningún vino «" + name + "» en " + spectra::fileTag(file)};
}

struct Trial
{
    std::vector<blend::Wine> wines;
    std::optional<compare::Lab> target;
};

// The file's wines and the target, with every refusal of the file itself.
Trial readTrial(const Options &options)
{
    const std::string &file = options.files.front();
    std::vector<spectra::Spectrum> samples;
    try {
        samples = spectra::readSpectrumFile(file, options.kind);
    } catch (const platform::Error &error) {
        throw Refusal {error.text()};
    }
    std::set<std::string> names;
    for (const spectra::Spectrum &sample : samples)
        if (!names.insert(sample.name).second)
            throw Refusal {spectra::fileTag(file) + ": dos muestras se llaman «" + sample.name + "»"};
    Trial trial;
    trial.target = options.targetLab;
    for (const spectra::Spectrum &sample : samples) {
        if (options.targetName && sample.name == *options.targetName) {
            const colour::Coordenadas c = spectra::allowedColour(sample, spectra::methodsOf(sample),
                                                                 options.path, options.referencePath);
            trial.target = compare::Lab {c.L, c.a, c.b};
        } else {
            trial.wines.push_back(blend::wineFromSpectrum(sample, options.path, options.referencePath));
        }
    }
    if (options.targetName && !trial.target)
        throw Refusal {"no hay ninguna muestra «" + *options.targetName + "» en " + spectra::fileTag(file)};
    if (trial.target)
        blend::checkTarget(*trial.target);
    if (trial.wines.empty())
        throw Refusal {spectra::fileTag(file) + ": no queda ningún vino para la mezcla"};
    return trial;
}

std::vector<double> givenFractions(const Options &options, const std::vector<blend::Wine> &wines)
{
    std::vector<double> fractions(wines.size(), 0.0);
    std::vector<bool> named(wines.size(), false);
    double sum = 0;
    for (const auto &[name, percent] : *options.mix) {
        const std::size_t i = indexOf(wines, name, options.files.front());
        // A separate flag is needed because a fraction of 0 does not show whether the wine was
        // named: "A=0,A=100" is caught too.
        if (named[i])
            throw Refusal {"«" + name + "» aparece dos veces en --mix"};
        // Written as a negated range so that a NaN, for which both comparisons are false, is
        // refused as well.
        if (!(percent >= 0 && percent <= 100))
            throw Refusal {"la proporción de «" + name + "» (" + blend::percentText(percent)
                           + " %) debe estar entre 0 y 100 %"};
        named[i] = true;
        fractions[i] = percent / 100;
        sum += percent;
    }
    // Two decimals typed per wine: a sum within 0.005 % of 100 is 100.
    if (std::abs(sum - 100) > 0.005)
        throw Refusal {"las proporciones suman " + blend::percentText(sum) + " %, no 100 %"};
    // Scales away the tolerated difference so that the fractions add up to 1. Three wines at
    // 33,333 sum to 99,999, which is accepted; 0.33333 divided by 0.99999 gives one third each.
    // The sum cannot be 0 here, being within 0.005 of 100.
    for (double &f : fractions)
        f /= sum / 100;
    return fractions;
}

blend::Bounds boundsOf(const Options &options, const std::vector<blend::Wine> &wines)
{
    std::vector<std::string> names;
    for (const blend::Wine &wine : wines)
        names.push_back(wine.name);
    std::vector<blend::WineLimits> limits(wines.size());
    std::vector<bool> limited(wines.size(), false);
    for (const auto &[name, limit] : options.limits) {
        const std::size_t i = indexOf(wines, name, options.files.front());
        // Two limits for one wine are a slip: neither is the one meant.
        if (limited[i])
            throw Refusal {"«" + name + "» aparece dos veces en --limit"};
        limited[i] = true;
        limits[i] = limit;
    }
    try {
        return blend::boundsFor(names, limits, std::nullopt);
    } catch (const platform::Error &error) {
        throw Refusal {error.text()};
    }
}

std::string outputLines(const blend::Mixer &mixer, const std::vector<double> &fractions,
                        const colour::Coordenadas &colour, std::optional<double> deltaE00)
{
    std::string out;
    char number[64];
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        appendOutputText(out, mixer.wines()[i].name);
        std::snprintf(number, sizeof number, "\t%.2f\n", fractions[i] * 100);
        out += number;
    }
    out += "Mezcla\t";
    colour::appendCeldasResultado(out, colour);
    out += '\t';
    if (deltaE00) {
        std::snprintf(number, sizeof number, "%.2f", *deltaE00);
        out += number;
    }
    if (!mixer.abridgedRange().empty())
        out += "\tabreviado " + mixer.abridgedRange();
    out += '\n';
    return out;
}

} // namespace

// The search ends at "--", so a file called "--blend" can still be named after it.
bool wantsBlend(std::span<const std::string_view> arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--blend")
            return true;
    }
    return false;
}

int runBlendCalc(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err)
{
    // Help is looked for before the options are parsed, so that a mistake elsewhere on the line
    // does not hide it.
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h") {
            std::fputs(kBlendHelp + 1, out);
            return std::fflush(out) == 0 ? kAllComputed : kUsageError;
        }
    }
    std::string problem;
    const Options options = parseOptions(arguments, problem);
    if (!problem.empty())
        return usageError(err, problem);

    // Both texts are only filled inside the try block and written after it, when nothing can be
    // refused any more.
    std::string output, note;
    try {
        Trial trial = readTrial(options);
        // The wines move into the mixer, so from here on they are read through mixer.wines();
        // fractions and bounds follow that order. trial.target stays usable.
        const blend::Mixer mixer(std::move(trial.wines), options.referencePath);
        std::vector<double> fractions;
        colour::Coordenadas colour;
        std::optional<double> deltaE00;
        if (options.mix) {
            fractions = givenFractions(options, mixer.wines());
            colour = mixer.colour(fractions);
            if (trial.target)
                deltaE00 = compare::deltaE00(*trial.target, compare::Lab {colour.L, colour.a, colour.b});
        } else {
            // `trial.target` is certain to be set here: without --mix parseOptions() demands a
            // target, and readTrial() refuses a named one that the file does not have.
            const blend::Bounds bounds = boundsOf(options, mixer.wines());
            const blend::Solution best = blend::solve(mixer, bounds, *trial.target);
            fractions = best.fractions;
            colour = best.prediction.colour;
            deltaE00 = best.deltaE00;
            // A blend that misses the target is still a result: it is printed, the note on
            // standard error tells how far off it is, and the exit code stays 0.
            if (best.deltaE00 > kReachedTolerance)
                note = blend::shortfallText(best, blend::holdingLimits(mixer, bounds, *trial.target, best),
                                            mixer, bounds);
        }
        output = outputLines(mixer, fractions, colour, deltaE00);
    } catch (const Refusal &refusal) {
        std::fprintf(err, "%s: %s\n", kProgram, outputText(refusal.text).c_str());
        return kSomeRefused;
    } catch (const platform::Error &error) {
        // Errors thrown while colours are computed or the search runs are not turned into a
        // Refusal on the way, so they are caught here and get the same exit code.
        std::fprintf(err, "%s: %s\n", kProgram, outputText(error.text()).c_str());
        return kSomeRefused;
    }
    if (std::fwrite(output.data(), 1, output.size(), out) != output.size() || std::fflush(out) != 0) {
        std::fprintf(err, "%s: no se puede escribir la salida\n", kProgram);
        return kUsageError;
    }
    if (!note.empty())
        std::fprintf(err, "%s: %s\n", kProgram, outputText(note).c_str());
    return kAllComputed;
}

} // namespace tools
