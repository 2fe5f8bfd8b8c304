#include "app/windows/exportfile.h"

#include "app/windows/toolwindows.h"
#include "platform/messages.h"

#include <QFileInfo>

namespace app {

namespace {

const QString kCsvSemicolonFilter = QStringLiteral("CSV (punto y coma, coma decimal) (*.csv)");
const QString kCsvCommaFilter = QStringLiteral("CSV (coma, punto decimal) (*.csv)");
const QString kXlsxFilter = QStringLiteral("Libro de Excel (*.xlsx)");
const QString kPdfReportFilter = QStringLiteral("Informe PDF (*.pdf)");

struct KindOfFile
{
    QString filter;
    QString suffix;
};

KindOfFile kindOfFile(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Csv:
        return {kCsvSemicolonFilter + QStringLiteral(";;") + kCsvCommaFilter, QStringLiteral("csv")};
    case ExportKind::Xlsx:
        return {kXlsxFilter, QStringLiteral("xlsx")};
    case ExportKind::Records:
        return {QStringList {kCsvSemicolonFilter, kCsvCommaFilter, kXlsxFilter, kPdfReportFilter}.join(
                    QStringLiteral(";;")),
                QStringLiteral("csv")};
    case ExportKind::Png:
        return {QStringLiteral("Imagen PNG (*.png)"), QStringLiteral("png")};
    case ExportKind::Jcamp:
        return {QStringLiteral("JCAMP-DX (*.jdx *.dx)"), QStringLiteral("jdx")};
    case ExportKind::Pdf:
        break;
    }
    return {QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf")};
}

// For Records: the format of the name's suffix, else of the chosen type.
ExportKind chosenRecordsFormat(const QString &path, const QString &chosenFilter)
{
    // Lower case makes "informe.PDF" a PDF even with a CSV type chosen; "informe.txt" has no
    // suffix known here and falls through to the type.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return ExportKind::Xlsx;
    if (suffix == QLatin1String("pdf"))
        return ExportKind::Pdf;
    if (suffix == QLatin1String("csv"))
        return ExportKind::Csv;
    if (chosenFilter == kXlsxFilter)
        return ExportKind::Xlsx;
    if (chosenFilter == kPdfReportFilter)
        return ExportKind::Pdf;
    return ExportKind::Csv;
}

} // namespace

QString ExportTarget::fileName() const
{
    return QFileInfo(path).fileName();
}

std::optional<ExportTarget> askExportFile(platform::Messages &messages, QWidget *parent, ExportKind kind,
                                          const QString &title, const QString &suggestedName)
{
    const KindOfFile file = kindOfFile(kind);
    QString name = suggestedName;
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull())
            c = QLatin1Char('_');
    platform::FileDialogSettings settings;
    settings.save = true;
    settings.title = title;
    settings.filter = file.filter;
    settings.folder = lastFolder(file.suffix);
    settings.fileName = name + QLatin1Char('.') + file.suffix;
    settings.defaultSuffix = file.suffix;
    settings.size = kFileDialogSize;
    // The settings hold a pointer to this string, so it must stay alive through askFiles.
    QString chosenFilter;
    settings.chosenFilter = &chosenFilter;
    const QStringList chosen = messages.askFiles(parent, settings);
    if (chosen.isEmpty())
        return std::nullopt;
    rememberFolder(file.suffix, chosen.first());
    ExportTarget target;
    target.path = chosen.first();
    target.format = kind == ExportKind::Records ? chosenRecordsFormat(target.path, chosenFilter) : kind;
    // Only the comma type needs a change, since the target starts with the semicolon style;
    // "datos.csv" typed under the Excel type keeps that style.
    if (target.format == ExportKind::Csv && chosenFilter == kCsvCommaFilter)
        target.csvStyle = exchange::CsvStyle::CommaDecimalPoint;
    return target;
}

QString exportedText(const ExportTarget &target, const QString &countedWhat)
{
    return countedWhat.isEmpty() ? QStringLiteral("Exportado: %1").arg(target.fileName())
                                 : QStringLiteral("Exportado: %1 a %2").arg(countedWhat, target.fileName());
}

} // namespace app
