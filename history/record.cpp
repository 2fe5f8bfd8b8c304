#include "history/record.h"

#include "colour/formatocelda.h"
#include "colour/measurement.h"
#include "spectra/methods.h"
#include "spectra/reader.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTimeZone>
#include <QUuid>

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace history {

QString loginName()
{
    // The system's own account first: an environment a service or a
    // desktop launcher started may lack USER.
    if (const passwd *account = ::getpwuid(::getuid()); account && account->pw_name && *account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
    // The first variable that is set and not empty wins.
    for (const char *variable : {"USER", "LOGNAME", "USERNAME"})
        if (const char *value = std::getenv(variable); value && *value)
            return QString::fromLocal8Bit(value);
    return QStringLiteral("desconocido");
}

QString workstationName()
{
    return QSysInfo::machineHostName();
}

QString wineTypeFor(int espesorRef)
{
    return QString::fromStdString(colour::wineTypeText(espesorRef));
}

void setResults(Record &record, const colour::Coordenadas &coordenadas)
{
    record.X = coordenadas.X;
    record.Y = coordenadas.Y;
    record.Z = coordenadas.Z;
    record.L = coordenadas.L;
    record.C = coordenadas.C;
    record.h = coordenadas.h;
    record.a = coordenadas.a;
    record.b = coordenadas.b;
    // The cells are formatted from the same coordinates as the numbers above, so a record's text
    // and figures come from one result.
    const std::array<std::string, 8> cells = colour::celdasResultado(coordenadas);
    for (std::size_t i = 0; i < 8; ++i)
        record.cells[i] = QString::fromStdString(cells[i]);
}

Record fourWavelengthRecord(const QString &labelTyped, const QString &label,
                            const colour::MeasurementTexts &texts, int espesorRef,
                            const colour::Coordenadas &coordenadas)
{
    Record record;
    record.method = kMethodFourWavelengths;
    record.wineType = wineTypeFor(espesorRef);
    record.pathText = QString::fromStdString(texts.espesor);
    record.referencePathMm = espesorRef;
    // The numbers as Calculate read them; the texts were accepted already.
    const colour::Measurement read = colour::convertMeasurement(texts);
    record.pathMm = read.e;
    // Both arrays must keep the same order, since one index pairs each text with its number.
    const std::string *const typed[] = {&texts.a450, &texts.a520, &texts.a570, &texts.a630};
    const long double values[] = {read.a450, read.a520, read.a570, read.a630};
    for (std::size_t i = 0; i < record.absorbances.size(); ++i) {
        record.absorbanceTexts[i] = QString::fromStdString(*typed[i]);
        // The reading is long double; the record keeps double, so precision beyond that is dropped
        // here.
        record.absorbances[i] = static_cast<double>(values[i]);
    }
    record.labelTyped = labelTyped;
    record.label = label;
    setResults(record, coordenadas);
    return record;
}

bool isSpectrumMethod(const QString &method)
{
    return method == kMethodFullSpectrum || method.startsWith(QStringLiteral("Espectro abreviado "));
}

Record spectrumRecord(const spectra::Spectrum &spectrum, const QString &sha256, double pathMm,
                      double referencePathMm, const colour::Coordenadas &coordenadas)
{
    Record record;
    const spectra::Methods methods = spectra::methodsOf(spectrum);
    record.method = methods.colour == spectra::ColourMethod::Abridged
        ? QString::fromStdString(spectra::abridgedLabel(methods))
        : kMethodFullSpectrum;
    record.wineType = wineTypeFor(int(referencePathMm));
    record.pathMm = pathMm;
    record.referencePathMm = referencePathMm;
    record.labelTyped = record.label = textFromBytes(spectrum.name);
    record.spectrumFile = textFromBytes(spectrum.file);
    record.spectrumSha256 = sha256;
    record.spectrumReader = QString::fromStdString(spectra::readerName(spectrum.reader));
    if (spectrum.wavelengths)
        record.wavelengths = *spectrum.wavelengths;
    record.spectrumValues = spectrum.absorbances;
    setResults(record, coordenadas);
    return record;
}

Record oivIndicesRecord(const QString &label, const QString &wineType, const QString &pathText,
                        const std::array<QString, 4> &typed, const colour::ColourIndices &indices)
{
    Record record;
    record.method = kMethodOivIndices;
    record.wineType = wineType;
    record.pathText = pathText;
    record.pathMm = indices.path;
    record.absorbanceTexts = typed;
    // The fourth place holds the dilution, not an absorbance, in step with the typed texts. The
    // reference path stays NaN.
    record.absorbances = {indices.reading420, indices.reading520, indices.reading620, indices.dilution};
    record.labelTyped = record.label = label;
    return record;
}

Record blendTrialRecord(const QString &label, std::vector<BlendPart> parts, double referencePathMm,
                        const std::vector<double> &wavelengths, const std::vector<double> &mixedSpectrum,
                        const std::array<double, 4> &mixedQuick, const colour::Coordenadas &coordenadas)
{
    Record record;
    record.method = kMethodBlendTrial;
    record.wineType = wineTypeFor(int(referencePathMm));
    // The rule refers every wine to the reference path: the blend is "read" there.
    record.pathMm = record.referencePathMm = referencePathMm;
    record.labelTyped = record.label = label;
    // An empty mixed spectrum marks a blend of four absorbances. Just one of the two forms is
    // stored, so the other stays NaN or empty.
    if (mixedSpectrum.empty()) {
        record.absorbances = mixedQuick;
    } else {
        record.wavelengths = wavelengths;
        record.spectrumValues = mixedSpectrum;
    }
    record.blendParts = std::move(parts);
    setResults(record, coordenadas);
    return record;
}

QString textFromBytes(std::string_view bytes, bool *fellBack)
{
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call that never comes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    // Asked only after the conversion to QString above, which is what runs the decoder. In
    // "A\xF1ada" the byte F1 opens a multi-byte sequence that "a" cannot continue, so the whole
    // text is decoded again.
    const bool other = utf8.hasError();
    if (other) {
        QStringDecoder ansi("windows-1252");
        text = ansi(view);
    }
    if (fellBack)
        *fellBack = other;
    return text;
}

QString programVersion()
{
    return QStringLiteral("ZINTRA " ZINTRA_VERSION);
}

namespace {

// A version-7 UUID: the first 48 bits are the milliseconds since 1970, so
// records made one after another sort and index in the order they were made.
QString timeOrderedUuid(qint64 ms)
{
    // Fills all 128 bits at random; the time, version and variant then overwrite 54 of them,
    // leaving 74 to keep records of the same millisecond apart.
    quint64 random[2];
    QRandomGenerator::system()->fillRange(random);
    QByteArray bytes(reinterpret_cast<const char *>(random), 16);
    // Highest byte first, shifts 40 down to 0, so that comparing the text compares the times.
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<char>(ms >> (8 * (5 - i)));
    // The high half of byte 6 is the version: AB becomes 7B.
    bytes[6] = static_cast<char>(0x70 | (bytes[6] & 0x0F));
    // The top two bits of byte 8 are the variant, binary 10: FF becomes BF.
    bytes[8] = static_cast<char>(0x80 | (bytes[8] & 0x3F));
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

} // namespace

void stampNew(Record &record)
{
    // One reading serves both the instant and the UUID, so the time inside the UUID equals the
    // record's own. Calling this again gives the record a new identity, so it belongs before the
    // first store.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    record.instant = now;
    // Seconds east of UTC: 7200 at +02:00, summer time included.
    record.utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    record.uuid = timeOrderedUuid(now.toMSecsSinceEpoch());
}

} // namespace history
