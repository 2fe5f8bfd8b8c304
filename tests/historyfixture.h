#pragma once
// Sample records for the history's tests and benchmarks, every field set,
// and the places they are kept: a fresh SQLite file, or a fresh database on
// a real PostgreSQL server the test started (tests/postgresserver.h).

#include "history/location.h"
#include "history/record.h"
#include "history/settings.h"

#include <QDateTime>
#include <QString>

#include <cmath>

namespace historyfixture {

inline history::Location sqliteAt(const QString &path)
{
    history::Location location;
    location.sqlitePath = path;
    return location;
}

// A four-wavelength record as the main window makes it, every field set:
// texts as typed with either decimal mark, results unrounded to the last
// bit, the eight cells as the table showed them.
inline history::Record fourWavelengths(const QString &label, qint64 ms = 1'765'000'000'000)
{
    history::Record r;
    history::stampNew(r);
    r.instant = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    r.utcOffsetSeconds = 3600;
    r.analyst = QStringLiteral("María");
    r.workstation = QStringLiteral("lab-1");
    r.instrument = QStringLiteral("Cary 60 nº 2");
    r.programVersion = QStringLiteral("ZINTRA 1.1");
    r.method = history::kMethodFourWavelengths;
    r.wineType = QStringLiteral("Tinto, Rosado");
    r.pathText = QStringLiteral("1");
    r.pathMm = 1;
    r.referencePathMm = 2;
    r.absorbanceTexts
        = {QStringLiteral("0,35"), QStringLiteral("0.50"), QStringLiteral("0,40"), QStringLiteral("0,12")};
    r.absorbances = {0.35, 0.5, 0.4, 0.12};
    r.labelTyped = label;
    r.label = label + QStringLiteral("7");
    r.X = 27.709999999999997;
    r.Y = 19.724;
    r.Z = 20.878;
    r.L = 51.5;
    r.C = 40.75;
    r.h = 0.78;
    r.a = 40.75;
    r.b = 0.56;
    r.cells = {QStringLiteral("27.710"), QStringLiteral("19.724"), QStringLiteral("20.878"),
               QStringLiteral("51.5"),   QStringLiteral("40.75"),  QStringLiteral("0.78"),
               QStringLiteral("40.75"),  QStringLiteral("0.56")};
    return r;
}

// A full-spectrum record, every field set: a file's name, its SHA-256 and
// reader, points that read back exactly (a third, an opaque point, 0.1 + 0.2).
inline history::Record fullSpectrum(const QString &label)
{
    history::Record r = fourWavelengths(label);
    r.method = history::kMethodFullSpectrum;
    r.pathText.clear();
    r.absorbanceTexts = {};
    r.absorbances = {history::kNoValue, history::kNoValue, history::kNoValue, history::kNoValue};
    r.spectrumFile = QStringLiteral("/datos/espectros;día 1.csv");
    r.spectrumSha256 = QStringLiteral("6d46487d50dceaa43158f840c856b01a270efdf663f9846108fba6737d77c4f5");
    r.spectrumReader = QStringLiteral("GRAMS SPC");
    r.wavelengths = {380, 385.5, 0.1 + 0.2};
    r.spectrumValues = {1.0 / 3.0, INFINITY, 0};
    return r;
}

// The i-th of a long run of records up to now, one a second: 500 lots of a
// wine, each numbered 1 to 50, a third of them white (benchmarks).
inline history::Record numbered(int i, int total)
{
    history::Record r = fourWavelengths(QStringLiteral("Garnacha lote %1").arg(i % 500));
    history::Settings settings;
    settings.instrument = QStringLiteral("Espectrofotómetro 2");
    history::stampWithProvenance(r, settings);
    r.instant = r.instant.addSecs(i - total);
    r.wineType = i % 3 ? QStringLiteral("Tinto, Rosado") : QStringLiteral("Blanco, Brandy");
    r.label = r.labelTyped + QString::number(i % 50 + 1);
    return r;
}

// Every field of two records that differ, "field: a ≠ b", one a line;
// empty when they are the same record (NaN equals NaN). Written out field
// by field, apart from the store's own list, so a field the store forgets
// shows here.
inline QString differences(const history::Record &a, const history::Record &b)
{
    QStringList found;
    const auto text = [&](const char *name, const QString &x, const QString &y) {
        if (x != y)
            found << QStringLiteral("%1: «%2» ≠ «%3»").arg(QLatin1String(name), x, y);
    };
    const auto number = [&](const char *name, double x, double y) {
        if (!(x == y || (std::isnan(x) && std::isnan(y))) || std::signbit(x) != std::signbit(y))
            found << QStringLiteral("%1: %2 ≠ %3")
                         .arg(QLatin1String(name))
                         .arg(x, 0, 'g', 17)
                         .arg(y, 0, 'g', 17);
    };
    text("uuid", a.uuid, b.uuid);
    text("instant", a.instant.toString(Qt::ISODateWithMs), b.instant.toString(Qt::ISODateWithMs));
    number("utcOffsetSeconds", a.utcOffsetSeconds, b.utcOffsetSeconds);
    text("analyst", a.analyst, b.analyst);
    text("workstation", a.workstation, b.workstation);
    text("instrument", a.instrument, b.instrument);
    text("programVersion", a.programVersion, b.programVersion);
    text("method", a.method, b.method);
    text("wineType", a.wineType, b.wineType);
    text("pathText", a.pathText, b.pathText);
    number("pathMm", a.pathMm, b.pathMm);
    number("referencePathMm", a.referencePathMm, b.referencePathMm);
    for (std::size_t i = 0; i < 4; ++i) {
        text("absorbanceTexts", a.absorbanceTexts[i], b.absorbanceTexts[i]);
        number("absorbances", a.absorbances[i], b.absorbances[i]);
    }
    text("labelTyped", a.labelTyped, b.labelTyped);
    text("label", a.label, b.label);
    text("spectrumFile", a.spectrumFile, b.spectrumFile);
    text("spectrumSha256", a.spectrumSha256, b.spectrumSha256);
    text("spectrumReader", a.spectrumReader, b.spectrumReader);
    number("wavelengths (count)", double(a.wavelengths.size()), double(b.wavelengths.size()));
    number("spectrumValues (count)", double(a.spectrumValues.size()), double(b.spectrumValues.size()));
    for (std::size_t i = 0; i < a.wavelengths.size() && i < b.wavelengths.size(); ++i)
        number("wavelengths", a.wavelengths[i], b.wavelengths[i]);
    for (std::size_t i = 0; i < a.spectrumValues.size() && i < b.spectrumValues.size(); ++i)
        number("spectrumValues", a.spectrumValues[i], b.spectrumValues[i]);
    const double results[2][8]
        = {{a.X, a.Y, a.Z, a.L, a.C, a.h, a.a, a.b}, {b.X, b.Y, b.Z, b.L, b.C, b.h, b.a, b.b}};
    const char *const names[] = {"X", "Y", "Z", "L", "C", "h", "a", "b"};
    for (int i = 0; i < 8; ++i)
        number(names[i], results[0][i], results[1][i]);
    for (std::size_t i = 0; i < 8; ++i)
        text("cells", a.cells[i], b.cells[i]);
    number("blendParts (count)", double(a.blendParts.size()), double(b.blendParts.size()));
    for (std::size_t i = 0; i < a.blendParts.size() && i < b.blendParts.size(); ++i) {
        text("blendParts.wineUuid", a.blendParts[i].wineUuid, b.blendParts[i].wineUuid);
        text("blendParts.wineName", a.blendParts[i].wineName, b.blendParts[i].wineName);
        number("blendParts.fraction", a.blendParts[i].fraction, b.blendParts[i].fraction);
    }
    return found.join(QLatin1Char('\n'));
}

} // namespace historyfixture
