#include "spectra/shimadzuspc.h"

#include "platform/error.h"
#include "spectra/binaryfields.h"
#include "spectra/compounddocument.h"
#include "spectra/instrumenttext.h"

#include <memory>

namespace spectra {

namespace {

constexpr std::string_view kFirstStorage = "DataStorage1";

// The X Data and Y Data streams: little-endian 64-bit floats, nothing else.
constexpr std::size_t kValueBytes = 8;

std::vector<double> doubles(const std::string &bytes, const std::string &file)
{
    const BinaryFields fields(bytes, false, fileTag(file) + ": archivo Shimadzu incompleto");
    std::vector<double> values(bytes.size() / kValueBytes);
    fields.getScaled<double>(0, values.size(), 1.0, values.data());
    return values;
}

// The measuring mode written in the method's pages, or empty.
std::string measuringMode(const CompoundDocument &document, const std::string &dataSet)
{
    constexpr std::string_view kLabel = "Measuring Mode:";
    for (int page = 0;; ++page) {
        const std::string path = dataSet + "/MethodStorage/PageTexts" + std::to_string(page);
        // Pages are tried from 0 until one is absent; a page without the label just moves the
        // search to the next.
        if (!document.has(path))
            return {};
        const std::string text = document.stream(path);
        const std::size_t label = text.find(kLabel);
        if (label == std::string::npos)
            continue;
        // Each text is a length byte and its characters: the label's, then the value's.
        const std::size_t at = label + kLabel.size();
        // With nothing after the label there is no length byte to read.
        if (at >= text.size())
            return {};
        // For "Absorbance" the length byte is 10 and the ten characters follow it. The cast keeps
        // lengths above 127 from turning negative where char is signed. A length running past the
        // end is cut short by substr.
        return text.substr(at + 1, static_cast<unsigned char>(text[at]));
    }
}

std::string dataSetName(const CompoundDocument &document, const std::string &dataSet)
{
    const std::string header = document.stream(dataSet + "/DataSetHeaderInfo");
    if (header.empty())
        return {};
    const std::size_t length = static_cast<unsigned char>(header[0]);
    // The header holds at least the length byte here, so starting at 1 is valid even when no name
    // follows.
    return instrumentText(std::string_view(header).substr(1, length));
}

} // namespace

bool isShimadzuSpc(const CompoundDocument &document)
{
    // The reading loop also starts at storage 1, so a document without it would yield nothing.
    return document.has(kFirstStorage);
}

std::vector<RawSpectrum> readShimadzuSpc(const CompoundDocument &document, const std::string &file,
                                         std::string_view baseName, ValueKind kind)
{
    std::vector<RawSpectrum> samples;
    for (int storage = 1; document.has("DataStorage" + std::to_string(storage)); ++storage) {
        const std::string group = "DataStorage" + std::to_string(storage) + "/DataSetGroup";
        for (int set = 1; document.has(group + "/DataSet" + std::to_string(set)); ++set) {
            const std::string dataSet = group + "/DataSet" + std::to_string(set);
            const std::string data = dataSet + "/DataSpectrumStorage/Data";
            const std::string x = document.stream(data + "/X Data.1");
            const std::string y = document.stream(data + "/Y Data.1");
            if (x.size() != y.size() || x.size() % kValueBytes != 0)
                throw platform::Error(fileTag(file) + ": archivo Shimadzu dañado (X e Y de «DataSet"
                                      + std::to_string(set) + "» no tienen los mismos puntos)");

            RawSpectrum raw;
            raw.name = dataSetName(document, dataSet);
            if (raw.name.empty())
                raw.name = baseName;
            const std::string mode = measuringMode(document, dataSet);
            if (kind == ValueKind::Transmittance || (kind == ValueKind::Detect && mode == "Transmittance"))
                raw.scale = Scale::PercentTransmittance;
            else if (kind == ValueKind::Detect && mode != "Absorbance")
                throw platform::Error(
                    fileTag(file) + ": el archivo Shimadzu se midió en modo «"
                    + (mode.empty() ? std::string("desconocido") : mode)
                    + "»; ZINTRA necesita absorbancia o transmitancia (elija qué son los valores)");
            raw.wavelengths = std::make_shared<const std::vector<double>>(doubles(x, file));
            raw.values = doubles(y, file);
            samples.push_back(std::move(raw));
        }
    }
    if (samples.empty())
        throw platform::Error(fileTag(file) + ": archivo Shimadzu sin espectros");
    return samples;
}

} // namespace spectra
