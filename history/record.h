#pragma once
// One measurement as the history keeps it: who measured what, when, how, the
// observations exactly as they were entered, and the results. A record is
// written once and never changed; corrections and voids are audit rows
// (history/store.h) that say what the record's current label, analyst, wine
// note and state are.
//
// Four methods make records:
//   kMethodFourWavelengths  the quick method: path and A450, A520, A570, A630
//                           as typed (Calcular, the import, Ctrl+V)
//   kMethodFullSpectrum     the whole visible spectrum (Espectros): the file,
//                           (or «Espectro abreviado 400–700 nm» for a spectrum
//                           that covers only part of 380–780 nm, with its ends),
//                           its SHA-256, every wavelength and absorbance
//   kMethodOivIndices       colour intensity and shade: A420, A520, A620,
//                           path and dilution
//   kMethodBlendTrial       a blend proposed in Ensayos de mezcla: its wines
//                           (their records' UUIDs, names and fractions), the
//                           blend's absorbances as the rule mixes them and the
//                           colour predicted; nothing was measured

#include "colour/coordinates.h"
#include "colour/indices.h"
#include "colour/measurement.h"
#include "spectra/spectrum.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace history {

inline const QString kMethodFourWavelengths = QStringLiteral("4 longitudes de onda");
inline const QString kMethodFullSpectrum = QStringLiteral("Espectro completo (OIV-MA-AS2-11)");
inline const QString kMethodOivIndices = QStringLiteral("OIV-MA-AS2-07B");
inline const QString kMethodBlendTrial = QStringLiteral("Mezcla prevista");
// True for kMethodFullSpectrum and the abridged spectra's
// «Espectro abreviado 400–700 nm»: the records that carry a spectrum.
bool isSpectrumMethod(const QString &method);

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// One wine of a blend trial, in the blend's order.
struct BlendPart
{
    QString wineUuid; // its history record's; empty for a wine not in the history (a spectrum file)
    QString wineName;
    double fraction = 0; // of the blend's volume, 0 to 1

    bool operator==(const BlendPart &) const = default;
};

struct Record
{
    // Identity and provenance.
    QString uuid; // made when measured, so a record sent twice is stored once
    QDateTime instant; // UTC, to the millisecond
    int utcOffsetSeconds = 0; // the workstation's offset at that instant
    QString analyst;
    QString workstation;
    QString instrument; // "Equipo"
    QString programVersion;
    QString method;

    // Observations as entered. Texts are kept exactly; the numbers are what
    // the program read from them (NaN where there is none).
    QString wineType; // "Tinto, Rosado", "Blanco, Brandy", or the import's word
    QString pathText; // as typed (empty for a spectrum)
    double pathMm = kNoValue;
    double referencePathMm = kNoValue;
    std::array<QString, 4> absorbanceTexts; // A450 … A630, or A420, A520, A620 and the dilution
    std::array<double, 4> absorbances {kNoValue, kNoValue, kNoValue, kNoValue};
    QString labelTyped; // the name as typed
    QString label; // as it went into the table (numbered when numbering is on)

    // A spectrum's source: the file's name, the SHA-256 of its bytes and the
    // reader that took it ("GRAMS SPC", "texto"...: spectra::readerName), and
    // the spectrum as read (absorbances at the measured path).
    QString spectrumFile;
    QString spectrumSha256;
    QString spectrumReader;
    std::vector<double> wavelengths;
    std::vector<double> spectrumValues;

    // Results, unrounded, and the eight cells as the table showed them.
    double X = kNoValue, Y = kNoValue, Z = kNoValue, L = kNoValue, C = kNoValue, h = kNoValue, a = kNoValue,
           b = kNoValue;
    std::array<QString, 8> cells;

    // A blend trial's wines (kMethodBlendTrial only).
    std::vector<BlendPart> blendParts;
};

// A record as it stands now: the record, with the corrections and the void
// of its audit trail applied.
struct CurrentRecord
{
    qint64 rowId = 0; // the record's row in the store it came from
    Record record;
    QString label; // the current label
    QString analyst; // the current analyst (the "Analista" setting's name, as corrected)
    QString login; // the login a shared server authenticated when it was recorded; empty on SQLite
    QString wineNote; // a note on the wine type, empty unless corrected
    bool voided = false;
    QString voidReason;
    bool sent = true; // on the shared server (always true without one)
    // A blend trial's measured blend: the UUID of the record it was linked
    // to (an audit row, Field::MeasuredBlend), empty until then.
    QString measuredBlend;
};

// Who recorded it, as the listing and the history window show it: the
// server's login where there is one (the analyst setting is free text),
// else the current analyst.
inline QString recordedBy(const CurrentRecord &current)
{
    return current.login.isEmpty() ? current.analyst : current.login;
}

// The wine type written into a record from the reference path: "Tinto,
// Rosado" for 2 mm, "Blanco, Brandy" for 10 mm, as the main window words it.
QString wineTypeFor(int espesorRef);

// The results and the table's eight cells of a computed sample.
void setResults(Record &record, const colour::Coordenadas &coordenadas);

// The record of a sample computed by the quick method (Calcular, the
// import, Ctrl+V, zintra-calc): the path and the four absorbances as typed
// and as read, the reference path and its wine type, the label as typed and
// as numbered, and the results.
Record fourWavelengthRecord(const QString &labelTyped, const QString &label,
                            const colour::MeasurementTexts &texts, int espesorRef,
                            const colour::Coordenadas &coordenadas);

// The record of a spectrum computed by the full-spectrum method, or by the
// abridged one (spectra/methods.h; the method then names the range): its file,
// the SHA-256 of the file's bytes, its wavelengths and absorbances, the
// measured and reference paths, and the results.
Record spectrumRecord(const spectra::Spectrum &spectrum, const QString &sha256, double pathMm,
                      double referencePathMm, const colour::Coordenadas &coordenadas);

// The record of a sample's colour intensity and shade (the OIV window,
// zintra-calc --indices --record): the path, A420, A520, A620 and the
// dilution as typed (typed: those four, in that order) and as read, the
// wine type chosen (none from the command line), the label. The figures
// follow from the readings, so no CIELAB result is kept.
Record oivIndicesRecord(const QString &label, const QString &wineType, const QString &pathText,
                        const std::array<QString, 4> &typed, const colour::ColourIndices &indices);

// The record of a blend trial: its wines and their fractions, the blend's
// reference path (its wine type), its absorbances as the rule mixed them (the
// spectrum, or A450 … A630 for a blend of four absorbances) and the colour
// predicted. The label is the trial's name as the user gave it.
Record blendTrialRecord(const QString &label, std::vector<BlendPart> parts, double referencePathMm,
                        const std::vector<double> &wavelengths, const std::vector<double> &mixedSpectrum,
                        const std::array<double, 4> &mixedQuick, const colour::Coordenadas &coordenadas);

// Bytes from outside (a line's name, a file's name) as a record's text:
// UTF-8 when they are, else Windows-1252, the code page of the lab's Windows
// machines ("A\xF1ada" → "Añada"), as the program reads other such texts;
// fellBack, when given, says which.
QString textFromBytes(std::string_view bytes, bool *fellBack = nullptr);

// The workstation's identity for new records: the login name as analyst
// unless one is set, the host name, the program's name and version.
QString loginName();
QString workstationName();
QString programVersion(); // "ZINTRA 1.1"

// A new record's identity: a fresh UUID and the instant now, in UTC with the
// local offset.
void stampNew(Record &record);

} // namespace history
