#include "tools/jcampcommand.h"

#include "platform/error.h"
#include "spectra/jcampwriter.h"
#include "spectra/reader.h"
#include "tools/batchcalculator.h"
#include "tools/options.h"

namespace tools {

int runWriteJcamp(const std::string &target, const std::vector<std::string> &files, spectra::ValueKind kind,
                  std::FILE *err)
{
    std::vector<spectra::Spectrum> samples;
    bool refused = false;
    for (const std::string &file : files) {
        try {
            std::vector<spectra::Spectrum> read = spectra::readSpectrumFile(file, kind);
            samples.insert(samples.end(), std::make_move_iterator(read.begin()),
                           std::make_move_iterator(read.end()));
        } catch (const platform::Error &error) {
            std::fprintf(err, "%s: %s\n", kProgram, outputText(error.what()).c_str());
            refused = true;
        }
    }
    if (refused)
        return kSomeRefused;
    std::string text;
    try {
        text = spectra::jcampDxText(samples, spectra::baseNameOf(target));
    } catch (const platform::Error &error) {
        std::fprintf(err, "%s: %s\n", kProgram, outputText(error.what()).c_str());
        return kSomeRefused;
    }
    try {
        spectra::writeJcampDxBytes(target, text);
    } catch (const platform::Error &error) {
        std::fprintf(err, "%s: %s\n", kProgram, outputText(error.what()).c_str());
        return kUsageError;
    }
    return kAllComputed;
}

} // namespace tools
