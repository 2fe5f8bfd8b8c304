#include "history/recordfields.h"

#include "history/audit.h"
#include "history/export.h"

namespace history {

std::vector<RecordField> recordFields(const CurrentRecord &current)
{
    const Record &r = current.record;
    // Chooses the readings' names only: the first is \"A420 escrita\" for the OIV indices and
    // \"A450 escrita\" for any other method, under one unchanging heading.
    const bool indices = r.method == kMethodOivIndices;
    const auto same = [](const QString &heading, const QString &text) {
        return RecordField {heading, heading, text, false};
    };
    // Only these rows set the number flag. The readings and the typed path leave it false, because
    // they are kept exactly as written.
    const auto number = [](const QString &heading, double value) {
        return RecordField {heading, heading, numberText(value), true};
    };
    return {
        same(QStringLiteral("Fecha y hora"), localTimeText(r)),
        same(QStringLiteral("Desfase UTC"), offsetText(r.utcOffsetSeconds)),
        same(QStringLiteral("Etiqueta"), current.label),
        same(QStringLiteral("Etiqueta escrita"), r.labelTyped),
        same(QStringLiteral("Etiqueta numerada"), r.label),
        same(QStringLiteral("Analista"), current.analyst),
        same(QStringLiteral("Analista al medir"), r.analyst),
        same(QStringLiteral("Usuario del servidor"), current.login),
        same(QStringLiteral("Equipo"), r.instrument),
        same(QStringLiteral("Estación de trabajo"), r.workstation),
        same(QStringLiteral("Versión del programa"), r.programVersion),
        same(QStringLiteral("Método"), r.method),
        same(QStringLiteral("Tipo de vino"), r.wineType),
        same(QStringLiteral("Nota del tipo de vino"), current.wineNote),
        same(QStringLiteral("Espesor escrito"), r.pathText),
        number(QStringLiteral("Espesor (mm)"), r.pathMm),
        number(QStringLiteral("Espesor de referencia (mm)"), r.referencePathMm),
        {QStringLiteral("Lectura 1 (A450 o A420)"),
         indices ? QStringLiteral("A420 escrita") : QStringLiteral("A450 escrita"), r.absorbanceTexts[0]},
        {QStringLiteral("Lectura 2 (A520)"), QStringLiteral("A520 escrita"), r.absorbanceTexts[1]},
        {QStringLiteral("Lectura 3 (A570 o A620)"),
         indices ? QStringLiteral("A620 escrita") : QStringLiteral("A570 escrita"), r.absorbanceTexts[2]},
        {QStringLiteral("Lectura 4 (A630 o dilución)"),
         indices ? QStringLiteral("Dilución escrita") : QStringLiteral("A630 escrita"), r.absorbanceTexts[3]},
        same(QStringLiteral("Archivo del espectro"), r.spectrumFile),
        same(QStringLiteral("SHA-256 del espectro"), r.spectrumSha256),
        same(QStringLiteral("Lector del espectro"), r.spectrumReader),
        number(QStringLiteral("X"), r.X),
        number(QStringLiteral("Y"), r.Y),
        number(QStringLiteral("Z"), r.Z),
        number(QStringLiteral("L*"), r.L),
        number(QStringLiteral("C*"), r.C),
        number(QStringLiteral("h*"), r.h),
        number(QStringLiteral("a*"), r.a),
        number(QStringLiteral("b*"), r.b),
        same(QStringLiteral("Estado"), stateText(current)),
        same(QStringLiteral("Motivo de la anulación"), current.voided ? current.voidReason : QString()),
        same(QStringLiteral("UUID"), r.uuid),
    };
}

QString trailValueText(Field field, const QString &value)
{
    // Both the field and the exact text must match: a \"0\" in another field stays \"0\", and an
    // unexpected value of Voided is shown as it is.
    if (field == Field::Voided && (value == QLatin1String("0") || value == QLatin1String("1")))
        return value == QLatin1String("1") ? QStringLiteral("sí") : QStringLiteral("no");
    return value;
}

std::vector<FieldChange> correctionChanges(const CurrentRecord &current, const QString &label,
                                           const QString &analyst, const QString &wineNote)
{
    std::vector<FieldChange> changes;
    const std::pair<Field, std::pair<QString, QString>> fields[]
        = {{Field::Label, {current.label, label}},
           {Field::Analyst, {current.analyst, analyst}},
           {Field::WineNote, {current.wineNote, wineNote}}};
    for (const auto &[field, texts] : fields)
        if (texts.first != texts.second)
            changes.push_back({field, texts.second});
    return changes;
}

namespace {

QString named(const CurrentRecord &record)
{
    return QStringLiteral("«%1» (%2)").arg(record.label, localTimeText(record.record));
}

} // namespace

QString correctedText(const CurrentRecord &corrected, const std::vector<FieldChange> &changes)
{
    if (changes.empty())
        return QStringLiteral("Sin cambios en ") + named(corrected);
    QStringList names;
    for (const FieldChange &change : changes) {
        QString name = fieldName(change.field);
        name[0] = name[0].toLower();
        names << name;
    }
    const QString last = names.takeLast();
    const QString list
        = names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last;
    return QStringLiteral("Corregido %1: %2").arg(named(corrected), list);
}

QString voidedText(const CurrentRecord &record, bool voided)
{
    return (voided ? QStringLiteral("Anulado ") : QStringLiteral("Restaurado ")) + named(record);
}

} // namespace history
