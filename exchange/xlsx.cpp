// The results table as an .xlsx workbook: the cells decided here, written
// by the zintra-xlsx module (xlsxsheet.h).

#include "exchange/tableformats.h"
#include "exchange/xlsxsheet.h"

#include "platform/error.h"
#include "platform/module.h"

#include <QDateTime>

#include <algorithm>

namespace exchange {

namespace {

const QString kRefusal = QStringLiteral("No se puede crear el libro de Excel");

// The number format that shows a number with as many decimals as the cell.
QByteArray numberFormat(const QString &number)
{
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : number.size() - point - 1;
    return decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
}

const QString kDateTimeText = QStringLiteral("dd/MM/yyyy HH:mm:ss");

XlsxSheet xlsxSheet(const Rows &rows, const QList<qsizetype> &dateColumns)
{
    XlsxSheet sheet;
    QList<double> longest;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QList<XlsxCell> &cells = sheet.rows.emplace_back();
        const QStringList &row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString &text = row[c];
            XlsxCell &cell = cells.emplace_back();
            // The heading row and the labels' column are always text.
            const QString number = r == 0 || c == 0 ? QString() : numberIn(text);
            QString shown = text;
            const QDateTime when = r > 0 && dateColumns.contains(c)
                ? QDateTime::fromString(text.trimmed(), kDateTimeText)
                : QDateTime();
            if (when.isValid()) {
                cell.kind = XlsxCell::Kind::DateTime;
                cell.dateTime = when;
                cell.numberFormat = "dd/mm/yyyy hh:mm:ss";
            } else if (!number.isEmpty()) {
                cell.kind = XlsxCell::Kind::Number;
                cell.number = number.toDouble();
                cell.numberFormat = numberFormat(number);
                shown = number;
            } else if (!text.isEmpty()) {
                cell.kind = XlsxCell::Kind::Text;
                cell.text = text.toUtf8();
                cell.bold = r == 0;
            }
            if (longest.size() <= c)
                longest.resize(c + 1, 0);
            longest[c] = std::max(longest[c], double(shown.size()));
        }
    }
    // Widths in characters of the default font, a little room added, and
    // never wider than Excel allows.
    for (const double characters : longest)
        sheet.columnWidths.append(std::min(characters + 2, 255.0));
    return sheet;
}

} // namespace

QList<int> cutLongCells(Rows &rows)
{
    QList<int> cut;
    for (int r = 0; r < rows.size(); ++r) {
        bool cutHere = false;
        for (QString &cell : rows[r]) {
            if (cell.size() <= kXlsxCellLimit)
                continue;
            qsizetype keep = kXlsxCellLimit;
            if (cell[keep - 1].isHighSurrogate())
                --keep;
            cell.truncate(keep);
            cutHere = true;
        }
        if (cutHere)
            cut.append(r);
    }
    return cut;
}

QByteArray toXlsx(const Rows &rows, const QList<qsizetype> &dateColumns)
{
    static const auto write = reinterpret_cast<decltype(&zintraWriteXlsx)>(platform::moduleFunction(
        platform::modulePath(QStringLiteral("zintra-xlsx")), "zintraWriteXlsx", kRefusal));
    QString error;
    const QByteArray bytes = write(xlsxSheet(rows, dateColumns), error);
    if (!error.isEmpty())
        throw platform::Error((kRefusal + QStringLiteral(": ") + error).toStdString());
    return bytes;
}

} // namespace exchange
