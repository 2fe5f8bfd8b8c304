// Loading the history charts' module (see historyplot.h), and their export.

#include "app/windows/historyplot.h"

#include "exchange/textfile.h"
#include "history/series.h"
#include "platform/error.h"
#include "platform/module.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QWidget>

namespace app {

QString historyPlotModule()
{
    return platform::modulePath(QStringLiteral("zintra-historyplot"));
}

HistoryPlot *makeHistoryPlot(QWidget *parent, const QString &modulePath)
{
    // The type comes from the declaration in the header, so the call follows any change made
    // there. The name in quotes is not checked by the compiler and must be kept equal to the
    // extern "C" one.
    const auto make = reinterpret_cast<decltype(&zintraMakeHistoryPlot)>(platform::moduleFunction(
        modulePath, "zintraMakeHistoryPlot", QStringLiteral("No se pueden mostrar los gráficos")));
    return make(parent);
}

QStringList chartableLabels(const LabelsMatching &labels, const RunsOfWine &runs, const QString &text)
{
    QStringList chartable;
    for (const QString &label : labels(text))
        if (history::hasColour(runs(label)))
            chartable << label;
    return chartable;
}

namespace {

// Column widths for the table's texts in the painter's font.
QList<int> columnWidths(const QFontMetrics &metrics, const ChartExport &what)
{
    // The header sets the number of columns: cells beyond it are left out, and a short row is
    // accepted. Each width is the widest cell plus two average characters, which part it from the
    // next column.
    QList<int> widths(what.tableHeader.size(), 0);
    const auto measure = [&](const QStringList &row) {
        for (int c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c]
                = std::max(widths[c], metrics.horizontalAdvance(row[c]) + metrics.averageCharWidth() * 2);
    };
    measure(what.tableHeader);
    for (const QStringList &row : what.tableRows)
        measure(row);
    return widths;
}

void paintRow(QPainter &painter, const QStringList &row, const QList<int> &widths, int top, int height)
{
    int x = 0;
    for (int c = 0; c < row.size() && c < widths.size(); ++c) {
        painter.drawText(QRect(x, top, widths[c], height), Qt::AlignLeft | Qt::AlignVCenter, row[c]);
        x += widths[c];
    }
}

void paintTitle(QPainter &painter, const history::ExportLayout &layout, int line)
{
    for (qsizetype i = 0; i < layout.titleLines.size(); ++i)
        painter.drawText(
            QRect(layout.title.left(), layout.title.top() + int(i) * line, layout.title.width(), line),
            Qt::AlignLeft | Qt::AlignVCenter, layout.titleLines[i]);
}

// The charts rendered at a size of their own (a page's shape), then put
// back as they were on the screen.
QImage renderedAt(QWidget &charts, QSize size)
{
    const QSize shown = charts.size();
    charts.resize(size);
    QImage picture(size * 2, QImage::Format_RGB32);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::white);
    charts.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    charts.resize(shown);
    return picture;
}

QFont exportFont(int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // In pixels, not points, so that the size is in the units of the device painted on: image
    // pixels for the PNG, dots for the PDF.
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

void exportPng(const ChartExport &what, const QString &path)
{
    const QPixmap charts = what.charts->grab();
    const QFont font = exportFont(14);
    const QFontMetrics metrics(font);
    const int line = metrics.height() + 4;
    const QList<int> widths = columnWidths(metrics, what);
    int tableWidth = 0;
    for (int w : widths)
        tableWidth += w;
    const history::ExportLayout layout
        = history::layOutPicture(what.title, charts.deviceIndependentSize().toSize(), tableWidth, line,
                                 [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
    const int tableHeight = what.tableHeader.isEmpty() ? 0 : line * int(what.tableRows.size() + 2);
    QImage image(std::max(layout.charts.width(), tableWidth), layout.charts.bottom() + 1 + tableHeight,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        paintTitle(painter, layout, line);
        painter.drawPixmap(layout.charts.topLeft(), charts);
        int top = layout.charts.bottom() + 1 + line;
        if (!what.tableHeader.isEmpty()) {
            QFont bold = font;
            bold.setBold(true);
            painter.setFont(bold);
            paintRow(painter, what.tableHeader, widths, top - line / 2, line);
            painter.setFont(font);
            top += line / 2;
            for (const QStringList &row : what.tableRows) {
                paintRow(painter, row, widths, top, line);
                top += line;
            }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    exchange::writeFileAtomically(path, bytes);
}

void exportPdf(const ChartExport &what, const QString &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(what.title);
        pdf.setCreator(QStringLiteral("ZINTRA"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        pdf.setResolution(150);
        QPainter painter(&pdf);
        const QRect page = painter.viewport();
        painter.setFont(exportFont(page.height() / 40));
        const QFontMetrics titleMetrics = painter.fontMetrics();
        const int titleLine = titleMetrics.height() * 5 / 4;
        const int titleHeight = titleLine * 3 / 2; // the table's pages: a title of one line
        const history::ExportLayout layout = history::layOutPage(
            what.title, what.charts->size(), page.size(), titleLine,
            [&titleMetrics](const QString &text) { return titleMetrics.horizontalAdvance(text); });
        paintTitle(painter, layout, titleLine);
        // The charts as a picture at twice the screen's resolution: a chart
        // view painted straight onto the PDF loses its legend's markers.
        const QImage picture = renderedAt(*what.charts, layout.render);
        const double scale = std::min(double(layout.charts.width()) / layout.render.width(),
                                      double(layout.charts.height()) / layout.render.height());
        painter.save();
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(layout.charts.left(), layout.charts.top(), layout.render.width() * scale,
                                 layout.render.height() * scale),
                          picture);
        painter.restore();
        if (!what.tableHeader.isEmpty()) {
            const QFont font = exportFont(page.height() / 50);
            QFont bold = font;
            bold.setBold(true);
            painter.setFont(font);
            const int line = painter.fontMetrics().height() * 5 / 4;
            const QList<int> widths = columnWidths(painter.fontMetrics(), what);
            const int rowsPerPage = std::max(1, (page.height() - titleHeight) / line - 1);
            for (qsizetype first = 0; first < what.tableRows.size(); first += rowsPerPage) {
                pdf.newPage();
                painter.setFont(font);
                const qsizetype last = std::min(what.tableRows.size(), first + rowsPerPage);
                painter.drawText(QRect(0, 0, page.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 QStringLiteral("%1 (filas %2 a %3 de %4)")
                                     .arg(what.title)
                                     .arg(first + 1)
                                     .arg(last)
                                     .arg(what.tableRows.size()));
                painter.setFont(bold);
                paintRow(painter, what.tableHeader, widths, titleHeight, line);
                painter.setFont(font);
                int top = titleHeight + line;
                for (qsizetype r = first; r < last; ++r, top += line)
                    paintRow(painter, what.tableRows[r], widths, top, line);
            }
        }
    }
    exchange::writeFileAtomically(path, bytes);
}

} // namespace app
