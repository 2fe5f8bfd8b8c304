// The main window's exchange commands: the table to the clipboard, to a CSV
// file and to a PDF report, and measurements in from the clipboard or a
// file through the Calculate command's own path.

#include "app/mainwindow/u1zintra.h"
#include "app/windows/exportfile.h"
#include "app/windows/toolwindows.h"
#include "colour/measurement.h"
#include "colour/resultstable.h"
#include "compare/swatch.h"
#include "compare/tablesamples.h"
#include "exchange/measurementline.h"
#include "exchange/tableformats.h"
#include "exchange/textfile.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/imagecontrol.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"
#include "print/pdfextras.h"
#include "print/reportlayout.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QStatusBar>

#include <algorithm>
#include <string>

namespace {

constexpr int kFirstDataColumn = 1; // "Muestra"; the row numbers stay out
constexpr int kLastDataColumn = 9; // b*

// The defaults give the nine data cells of a row, columns 1 to 9; a caller with its own range,
// such as CopiarSeleccion, can reach column 0 too.
QStringList rowCells(const platform::StringGrid &grid, int row, int first = kFirstDataColumn,
                     int last = kLastDataColumn)
{
    QStringList cells;
    for (int column = first; column <= last; ++column)
        cells.append(grid.cell(column, row));
    return cells;
}

// One non-empty data cell is enough, even one that holds just a space. Column 0 isn't looked at,
// so a row number alone doesn't make a row filled.
bool isFilled(const platform::StringGrid &grid, int row)
{
    for (int column = kFirstDataColumn; column <= kLastDataColumn; ++column)
        if (!grid.cell(column, row).isEmpty())
            return true;
    return false;
}

// The rows of the table shown that hold anything, from top to bottom.
QList<int> filledRows(const platform::StringGrid &grid)
{
    // The list holds table row numbers, not positions: with rows 1, 2 and 5 filled it is {1, 2,
    // 5}. Row 0 is the heading and is left out.
    QList<int> rows;
    for (int row = 1; row < grid.rowCount(); ++row)
        if (isFilled(grid, row))
            rows.append(row);
    return rows;
}

// The heading row (without its padding) and every filled row, as shown.
exchange::Rows wholeTable(const platform::StringGrid &grid)
{
    // The heading row goes in first, so first() below is valid even when the table has no filled
    // row.
    exchange::Rows rows {rowCells(grid, 0)};
    // The headings' leading blanks only align them on the screen.
    for (QString &heading : rows.first())
        heading = heading.trimmed();
    for (int row : filledRows(grid))
        rows.append(rowCells(grid, row));
    return rows;
}

// The same rows are offered in two forms, and the program that pastes takes the one it prefers.
void putOnClipboard(const exchange::Rows &rows)
{
    auto *data = new QMimeData;
    data->setText(exchange::toTabSeparated(rows));
    data->setHtml(exchange::toHtmlTable(rows));
    QGuiApplication::clipboard()->setMimeData(data); // the clipboard owns it
}

// A picture as the PDF keeps it: enlarged without smoothing, so that a
// viewer scaling it further keeps its edges (and stored losslessly: see the
// render hint where it is drawn).
constexpr int kPictureStoredScale = 4;
QImage sharpPicture(const QImage &picture)
{
    // FastTransformation repeats pixels instead of blending them: each pixel becomes a 4 by 4
    // block of its own colour, so a 100 by 50 picture is stored as 400 by 200.
    return picture.scaled(picture.size() * kPictureStoredScale, Qt::IgnoreAspectRatio,
                          Qt::FastTransformation);
}

} // namespace

void TForm1::CopiarSeleccion()
{
    platform::guarded(m_messages, this, [this] {
        // The rectangle is in cells, with columns as left and right and rows as top and bottom.
        // QRect's right and bottom belong to the range, hence the <= in the loop and in rowCells.
        const QRect range = Resultados1->selection();
        exchange::Rows rows;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(rowCells(*Resultados1, row, range.left(), range.right()));
        putOnClipboard(rows);
    });
}

void TForm1::Copiartabla1Click()
{
    platform::guarded(m_messages, this, [this] { putOnClipboard(wholeTable(*Resultados1)); });
}

void TForm1::PegarMediciones()
{
    // No guard is needed around this call for errors in the import, since ImportarTexto does its
    // work inside its own.
    ImportarTexto(QGuiApplication::clipboard()->text());
}

void TForm1::Importarmediciones1Click()
{
    platform::guarded(m_messages, this, [this] {
        platform::FileDialogSettings settings;
        settings.title = QStringLiteral("Importar mediciones");
        settings.filter = QStringLiteral("Mediciones (*.txt *.csv *.tsv);;Todos los archivos (*)");
        settings.folder = app::lastFolder(QStringLiteral("mediciones"));
        settings.size = app::kFileDialogSize;
        const QStringList chosen = m_messages.askFiles(this, settings);
        if (chosen.isEmpty())
            return;
        // The folder is remembered before the file is read, so the next dialog can start there
        // even if this file can't be read.
        app::rememberFolder(QStringLiteral("mediciones"), chosen.first());
        QString notice;
        const QString text = exchange::readTextFile(chosen.first(), &notice);
        if (!notice.isEmpty())
            m_messages.showMessage(this, notice);
        // By now any notice about the reading has been shown, so the user sees it before the first
        // row changes.
        ImportarTexto(text);
    });
}

// Adds one table row for each line that offers a measurement and stops at the first line that
// fails. Rows written before the stop stay in the table, and the message gives their number. The
// counters live outside the guarded block because the signal and the summary after it are needed
// however the block ends.
void TForm1::ImportarTexto(const QString &text)
{
    int written = 0;
    // Taken before the loop, because the summary works out the last row from the first one and the
    // number written.
    const int firstRow = FilaActual;
    qsizetype left = 0;
    // The flag stays set through the signal and the summary at the end of the method; the scope
    // guard clears it on every way out.
    m_severalRows = true;
    const auto reportOnce = qScopeGuard([this] { m_severalRows = false; });
    platform::guarded(m_messages, this, [&] {
        const QStringList lines = exchange::measurementLines(text);
        const QList<qsizetype> offered = exchange::offeredLines(lines);
        if (offered.isEmpty()) {
            m_messages.showMessage(this, QStringLiteral("No hay mediciones que importar."));
            return;
        }
        const colour::RowsToAdd rows = colour::rowsToAdd(FilaActual, offered.size());
        for (qsizetype i = 0; i < rows.taken; ++i) {
            const long long number = offered[i] + 1;
            const std::string bytes = lines[offered[i]].toStdString();
            const exchange::MeasurementLine line = exchange::parseMeasurementLine(bytes);
            if (line.kind == exchange::MeasurementLine::Kind::Refused) {
                // left is still 0 here, so after a stop the closing summary doesn't mention
                // samples that found no room; this message has already said where the import
                // ended.
                m_messages.showMessage(
                    this,
                    exchange::importStopped(number, QString::fromStdString(line.problem) + '.', written));
                return;
            }
            // AgregarMuestra reports through this flag whether the row went in, which can be true
            // even when it then throws. The scope guard adds it to written at the end of each
            // pass, whether by return, exception or normal end.
            bool rowWritten = false;
            const auto count = qScopeGuard([&] { written += rowWritten ? 1 : 0; });
            try {
                const std::optional<colour::Field> missing
                    = AgregarMuestra(QString::fromUtf8(line.name.data(), qsizetype(line.name.size())),
                                     line.texts, line.espesorRef, rowWritten);
                if (missing) {
                    m_messages.showMessage(
                        this,
                        exchange::importStopped(
                            number, QString::fromStdString(colour::missingFieldQuestion(*missing)), written));
                    return;
                }
            } catch (const platform::Error &error) {
                // The scope guard hasn't run yet at this point, so the row in hand is added here
                // for the message. With two rows counted and the third written before the error,
                // the message says 3, and the guard then brings written to 3 as well.
                m_messages.showMessage(this,
                                       exchange::importStopped(number,
                                                               QString::fromStdString(error.text()) + '.',
                                                               written + (rowWritten ? 1 : 0)));
                return;
            }
        }
        // Past the 50th sample each line would overwrite row 50.
        left = rows.left;
    });
    // One signal covers the whole import, and none is sent when no row was written.
    if (written > 0)
        emit tableChanged();
    // Runs after a stopped import too, and shows nothing when written is 0. Starting at row 48
    // with three rows written, the last row is 48 + 3 - 1 = 50, so the full-table message follows.
    InformarFilasAnadidas(written, firstRow, left);
}

void TForm1::EscribirCsv(const QString &path, bool semicolon)
{
    const exchange::Rows rows = wholeTable(*Resultados1);
    const auto style
        = semicolon ? exchange::CsvStyle::SemicolonDecimalComma : exchange::CsvStyle::CommaDecimalPoint;
    // Errors aren't caught here: they pass to the caller, and ExportarCSV1Click then skips its
    // status message.
    exchange::writeFileAtomically(path, exchange::toCsv(rows, style));
}

void TForm1::ExportarCSV1Click()
{
    platform::guarded(m_messages, this, [this] {
        // The proposed name is that of the last saved table, without its folder or last extension:
        // "cata.2.vld" proposes "cata.2".
        const std::optional<app::ExportTarget> target
            = app::askExportFile(m_messages, this, app::ExportKind::Csv, QStringLiteral("Exportar a CSV"),
                                 QFileInfo(m_saveFileName).completeBaseName());
        if (!target)
            return;
        EscribirCsv(target->path, target->csvStyle == exchange::CsvStyle::SemicolonDecimalComma);
        StatusBar1->showMessage(app::exportedText(*target));
    });
}

// Returns the table rows whose text was cut, with 0 standing for the heading. Just the local copy
// of the cells goes into the workbook, so the table keeps its full text.
QList<int> TForm1::EscribirXlsx(const QString &path)
{
    exchange::Rows rows = wholeTable(*Resultados1);
    for (QString &heading : rows.first())
        heading = heading.trimmed();
    // The workbook's rows are the heading and the filled rows, in order.
    const QList<int> filled = filledRows(*Resultados1);
    // Index 0 in rows is the heading, so index k belongs to filled[k - 1]. With rows 1, 2 and 5
    // filled, index 3 gives filled[2], which is row 5. This holds because both lists come from the
    // same unchanged table.
    QList<int> cut;
    for (int index : exchange::cutLongCells(rows))
        cut.append(index == 0 ? 0 : filled[index - 1]);
    exchange::writeFileAtomically(path, exchange::toXlsx(rows));
    return cut;
}

void TForm1::ExportarExcel1Click()
{
    platform::guarded(m_messages, this, [this] {
        const std::optional<app::ExportTarget> target
            = app::askExportFile(m_messages, this, app::ExportKind::Xlsx, QStringLiteral("Exportar a Excel"),
                                 QFileInfo(m_saveFileName).completeBaseName());
        if (!target)
            return;
        const QList<int> cut = EscribirXlsx(target->path);
        StatusBar1->showMessage(app::exportedText(*target));
        // The workbook has already been written at this point; the message tells which table rows
        // to look at and doesn't undo the export.
        if (!cut.isEmpty()) {
            QStringList rows;
            for (int row : cut)
                rows << QString::number(row);
            m_messages.showMessage(
                this,
                QStringLiteral("Exportado: %1. Una celda de Excel admite 32.767 caracteres: el texto de "
                               "%2 %3 se ha cortado en el libro; la tabla no cambia.")
                    .arg(target->fileName(),
                         cut.size() == 1 ? QStringLiteral("la fila") : QStringLiteral("las filas"),
                         rows.join(QStringLiteral(", "))));
        }
    });
}

void TForm1::EscribirInformePdf(const QString &path)
{
    // The PDF is built in memory and goes to disk in one step at the end, so an error while
    // painting leaves the file at path untouched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer's life before buffer.data() is read, so the buffer then
        // holds the finished document.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("ZINTRA"));
        writer.setTitle(windowTitle());
        writer.setResolution(1200);
        // A4 portrait with Qt's default margins: the printed page's geometry.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Point));
        // Measured after the resolution and page layout are set, since both decide the result: the
        // size is in dots at 1200 per inch, inside the margins. A margin of 10 points takes 10 /
        // 72 * 1200, about 167 dots.
        const int width = writer.width();
        const int height = writer.height();
        const QString heading = print::reportHeading(windowTitle(), platform::dateTimeText(platform::now()));
        const print::ReportLayout page
            = print::layOutReport(width, height, filaActual(), heading, Resultados1->cells());

        // Declared after the writer, so if something throws the painter is destroyed first, while
        // its device still exists.
        QPainter painter;
        if (!painter.begin(&writer))
            throw platform::Error("No se puede escribir el informe PDF");
        print::paintReport(painter, page);

        // The pictures as the window shows them, then each computed sample's
        // colour with its number and label.
        struct Swatch
        {
            QColor colour;
            QString label;
        };
        QList<Swatch> swatches;
        for (int row : filledRows(*Resultados1)) {
            const compare::RowLab colour = compare::readRowLab(Resultados1->cells(), row);
            if (!colour.lab)
                continue; // not a computed colour
            const compare::Swatch swatch = compare::swatchFor(*colour.lab);
            // The number is the table row, not the position among the swatches, so labels still
            // match the table when rows without a colour are skipped: row 7 named "Tinto" gives "7
            // Tinto".
            QString label = QString::number(row) + QStringLiteral("  ") + Resultados1->cell(1, row);
            if (swatch.outOfGamut)
                label += QStringLiteral(" (fuera de gama)");
            swatches.append({swatch.colour, label});
        }
        painter.setFont(print::reportFont());
        // The metrics are taken for the writer, not the screen, so the ascent and descent are in
        // the same dots as the page. The font has to be set first.
        const QFontMetrics metrics(painter.font(), &writer);
        const print::PdfExtras extras
            = print::layOutPdfExtras(height, page.table, QRect(Imagen->pos(), Imagen->image().size()),
                                     QRect(Image2->pos(), Image2->image().size()), int(swatches.size()),
                                     metrics.ascent(), metrics.descent());

        int pageShown = 0;
        // Pages count from 0 and can only go forward: from page 0, turnTo(2) starts two pages,
        // while a page already passed leaves the current one in place. The places must therefore
        // come in page order.
        const auto turnTo = [&](int wanted) {
            for (; pageShown < wanted; ++pageShown)
                writer.newPage();
        };
        turnTo(extras.picturesPage);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Without it the PDF writer stores a picture as a JPEG, blurring its lines.
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        painter.drawImage(extras.plane, sharpPicture(Imagen->image()));
        painter.drawImage(extras.scale, sharpPicture(Image2->image()));

        painter.setPen(Qt::black);
        for (qsizetype i = 0; i < swatches.size(); ++i) {
            const print::PdfSwatchPlace &place = extras.swatches[i];
            turnTo(place.page);
            // The fill comes before the outline, which would otherwise be partly covered by it.
            painter.fillRect(place.box, swatches[i].colour);
            painter.drawRect(place.box);
            painter.drawText(place.labelBaseline, swatches[i].label);
        }
        // Ended by hand because the destructor would discard the result, and a failure here must
        // stop the write below.
        if (!painter.end())
            throw platform::Error("No se puede escribir el informe PDF");
    }
    exchange::writeFileAtomically(path, buffer.data());
}

void TForm1::ExportarPDF1Click()
{
    platform::guarded(m_messages, this, [this] {
        const std::optional<app::ExportTarget> target = app::askExportFile(
            m_messages, this, app::ExportKind::Pdf, QStringLiteral("Exportar informe PDF"),
            QFileInfo(m_saveFileName).completeBaseName());
        if (!target)
            return;
        EscribirInformePdf(target->path);
        // Reached when the report has been written; an error leaves through the guard before this
        // line.
        StatusBar1->showMessage(app::exportedText(*target));
    });
}
