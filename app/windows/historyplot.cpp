// Loading the history charts' module (see historyplot.h), and their export.

#include "app/windows/historyplot.h"

#include "exchange/textfile.h"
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
    const auto make = reinterpret_cast<decltype(&zintraMakeHistoryPlot)>(platform::moduleFunction(
        modulePath, "zintraMakeHistoryPlot", QStringLiteral("No se pueden mostrar los gráficos")));
    return make(parent);
}

void exportPng(QWidget *area, const QString &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    area->grab().save(&buffer, "PNG");
    exchange::writeFileAtomically(path, bytes);
}

void exportPdf(QWidget *area, const QString &title, const QString &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("ZINTRA"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        pdf.setResolution(150);
        QPainter painter(&pdf);
        const QRect page = painter.viewport();
        QFont font = painter.font();
        font.setPixelSize(page.height() / 40);
        painter.setFont(font);
        const int titleHeight = painter.fontMetrics().height() * 3 / 2;
        painter.drawText(QRect(0, 0, page.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
        const QSize size = area->size();
        const double scale = std::min(double(page.width()) / size.width(),
                                      double(page.height() - titleHeight) / size.height());
        painter.translate(0, titleHeight);
        painter.scale(scale, scale);
        area->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    exchange::writeFileAtomically(path, bytes);
}

} // namespace app
