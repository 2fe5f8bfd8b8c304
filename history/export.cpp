#include "history/export.h"

#include <QLocale>

#include <cmath>

namespace history {

QString localTimeText(const Record &record)
{
    return record.instant.toOffsetFromUtc(record.utcOffsetSeconds)
        .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString offsetText(int utcOffsetSeconds)
{
    const int minutes = std::abs(utcOffsetSeconds) / 60;
    // "UTC" first: a cell beginning with "+" or "-" would be taken for a
    // formula by a spreadsheet (and the CSV export guards it with a quote).
    return QStringLiteral("UTC%1%2:%3")
        .arg(utcOffsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString numberText(double value)
{
    if (std::isnan(value))
        return {};
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString stateText(const CurrentRecord &record)
{
    if (record.voided)
        return QStringLiteral("Anulada");
    if (!record.sent)
        return QStringLiteral("Pendiente de envío");
    return {};
}

exchange::Rows exportRows(const std::vector<CurrentRecord> &records)
{
    exchange::Rows rows;
    rows.append({QStringLiteral("Fecha y hora"),
                 QStringLiteral("Desfase UTC"),
                 QStringLiteral("Etiqueta"),
                 QStringLiteral("Etiqueta escrita"),
                 QStringLiteral("Etiqueta numerada"),
                 QStringLiteral("Analista"),
                 QStringLiteral("Analista al medir"),
                 QStringLiteral("Equipo"),
                 QStringLiteral("Estación de trabajo"),
                 QStringLiteral("Versión del programa"),
                 QStringLiteral("Método"),
                 QStringLiteral("Tipo de vino"),
                 QStringLiteral("Nota del tipo de vino"),
                 QStringLiteral("Espesor escrito"),
                 QStringLiteral("Espesor (mm)"),
                 QStringLiteral("Espesor de referencia (mm)"),
                 QStringLiteral("Lectura 1 (A450 o A420)"),
                 QStringLiteral("Lectura 2 (A520)"),
                 QStringLiteral("Lectura 3 (A570 o A620)"),
                 QStringLiteral("Lectura 4 (A630 o dilución)"),
                 QStringLiteral("Archivo del espectro"),
                 QStringLiteral("SHA-256 del espectro"),
                 QStringLiteral("X"),
                 QStringLiteral("Y"),
                 QStringLiteral("Z"),
                 QStringLiteral("L*"),
                 QStringLiteral("C*"),
                 QStringLiteral("h*"),
                 QStringLiteral("a*"),
                 QStringLiteral("b*"),
                 QStringLiteral("Estado"),
                 QStringLiteral("Motivo de la anulación"),
                 QStringLiteral("UUID")});
    for (const CurrentRecord &current : records) {
        const Record &r = current.record;
        rows.append({localTimeText(r),
                     offsetText(r.utcOffsetSeconds),
                     current.label,
                     r.labelTyped,
                     r.label,
                     current.analyst,
                     r.analyst,
                     r.instrument,
                     r.workstation,
                     r.programVersion,
                     r.method,
                     r.wineType,
                     current.wineNote,
                     r.pathText,
                     numberText(r.pathMm),
                     numberText(r.referencePathMm),
                     r.absorbanceTexts[0],
                     r.absorbanceTexts[1],
                     r.absorbanceTexts[2],
                     r.absorbanceTexts[3],
                     r.spectrumFile,
                     r.spectrumSha256,
                     numberText(r.X),
                     numberText(r.Y),
                     numberText(r.Z),
                     numberText(r.L),
                     numberText(r.C),
                     numberText(r.h),
                     numberText(r.a),
                     numberText(r.b),
                     stateText(current),
                     current.voided ? current.voidReason : QString(),
                     r.uuid});
    }
    return rows;
}

void appendSeal(exchange::Rows &rows, const ChainSeal &seal)
{
    rows.append(QStringList {QString()});
    rows.append(QStringList {sealText(seal)});
}

} // namespace history
