#include "history/recordsreport.h"

#include "history/recordfields.h"

#include <algorithm>

namespace history {

namespace {

// The report's columns, by the field list's headings.
const QStringList &reportHeadings()
{
    static const QStringList headings {
        QStringLiteral("Fecha y hora"), QStringLiteral("Etiqueta"),
        QStringLiteral("Analista"),     QStringLiteral("Usuario del servidor"),
        QStringLiteral("Método"),       QStringLiteral("Tipo de vino"),
        QStringLiteral("L*"),           QStringLiteral("C*"),
        QStringLiteral("h*"),           QStringLiteral("a*"),
        QStringLiteral("b*"),           QStringLiteral("Estado"),
    };
    return headings;
}

QString reportNumber(const RecordField &field)
{
    if (field.text.isEmpty())
        return {};
    return QString::number(field.text.toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString dateText(const QDateTime &instant)
{
    return instant.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

QString filterText(const Filter &filter)
{
    QStringList parts;
    if (!filter.labelText.isEmpty())
        parts << QStringLiteral("etiqueta «%1»").arg(filter.labelText);
    if (filter.from.isValid())
        parts << QStringLiteral("desde %1").arg(dateText(filter.from));
    if (filter.to.isValid())
        parts << QStringLiteral("hasta %1").arg(dateText(filter.to));
    if (!filter.method.isEmpty())
        parts << QStringLiteral("método %1").arg(filter.method);
    if (!filter.wineType.isEmpty())
        parts << QStringLiteral("tipo de vino %1").arg(filter.wineType);
    QString text = QStringLiteral("Búsqueda: ")
        + (parts.isEmpty() ? QStringLiteral("todos los registros") : parts.join(QStringLiteral(", ")));
    if (filter.includeVoided)
        text += QStringLiteral(" (anuladas incluidas)");
    return text;
}

print::TableReportInput recordsReport(const std::vector<CurrentRecord> &records, const QString &scope,
                                      const QString &printedAt, const ChainSeal &seal)
{
    print::TableReportInput report;
    report.title = QStringLiteral("Historial de muestras");
    report.introLines
        = {scope,
           QStringLiteral("%1 %2. Impreso el %3")
               .arg(records.size())
               .arg(records.size() == 1 ? QStringLiteral("registro") : QStringLiteral("registros"))
               .arg(printedAt)};
    report.headings = reportHeadings();
    for (const CurrentRecord &record : records) {
        const std::vector<RecordField> fields = recordFields(record);
        QStringList row;
        for (const QString &heading : report.headings) {
            const auto field = std::find_if(fields.begin(), fields.end(),
                                            [&](const RecordField &f) { return f.heading == heading; });
            row << (field == fields.end() ? QString() : field->number ? reportNumber(*field) : field->text);
        }
        report.rows.append(row);
    }
    report.closingLines = {sealText(seal)};
    return report;
}

} // namespace history
