#include "app/windows/recordsexport.h"

#include "exchange/tableformats.h"
#include "exchange/textfile.h"
#include "history/export.h"
#include "history/recordsreport.h"
#include "platform/clock.h"
#include "platform/error.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace app {

namespace {

QByteArray recordsReportPdf(const print::TableReportInput &report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // This block destroys the painter, then the writer it draws on, before the buffer is read,
        // so the PDF is finished by then.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("ZINTRA"));
        writer.setTitle(report.title);
        writer.setResolution(300);
        // Landscape: the table's twelve columns read without being cut.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            throw platform::Error("No se puede escribir el informe PDF");
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(9);
        painter.setFont(font);
        QFont bold = font;
        bold.setBold(true);
        // Measured against the writer, so widths and heights are in its 300 dpi units, like the
        // page size given to the layout.
        const QFontMetricsF normalMetrics(font, &writer);
        const QFontMetricsF boldMetrics(bold, &writer);
        // Rounded up and a pixel more: a text measured to fit is never cut.
        const auto textWidth = [&](const QString &text, bool isBold) {
            // An advance of 120.2 becomes 121 + 1 = 122.
            return int(std::ceil((isBold ? boldMetrics : normalMetrics).horizontalAdvance(text))) + 1;
        };
        const QList<print::TableReportPage> pages = print::layOutTableReport(
            report, writer.width(), writer.height(), textWidth, int(std::ceil(normalMetrics.height())));
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // The writer starts with a page open, so three pages need two newPage calls; one
            // before the first would leave a blank sheet.
            if (i > 0)
                writer.newPage();
            print::paintTableReportPage(painter, pages[i]);
        }
        // Ended by hand because the destructor could not report a failure.
        if (!painter.end())
            throw platform::Error("No se puede escribir el informe PDF");
    }
    return buffer.data();
}

} // namespace

QList<int> writeRecords(const ExportTarget &target, const std::vector<history::CurrentRecord> &records,
                        const QString &scope, const history::ChainSeal &seal)
{
    if (target.format == ExportKind::Pdf) {
        // The date of printing in Spanish, as every text of the report, on a
        // system set to any language.
        const print::TableReportInput report = history::recordsReport(
            records, scope,
            platform::dateTimeText(platform::now(), QLocale(QLocale::Spanish, QLocale::Spain)), seal);
        exchange::writeFileAtomically(target.path, recordsReportPdf(report));
        return {};
    }
    exchange::Rows rows = history::exportRows(records);
    history::appendSeal(rows, seal);
    if (target.format == ExportKind::Xlsx) {
        const QList<int> cut = exchange::cutLongCells(rows);
        // The measurement's local date and time as a date cell.
        const qsizetype when = rows.isEmpty() ? -1 : rows.first().indexOf(QStringLiteral("Fecha y hora"));
        exchange::writeFileAtomically(
            target.path, exchange::toXlsx(rows, when < 0 ? QList<qsizetype>() : QList<qsizetype> {when}));
        return cut;
    }
    exchange::writeFileAtomically(target.path, exchange::toCsv(rows, target.csvStyle));
    return {};
}

} // namespace app
