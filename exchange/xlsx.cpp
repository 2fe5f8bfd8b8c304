// The results table as an .xlsx workbook, through libxlsxwriter. The
// library writes only to a named file, so the workbook goes to a private
// temporary file first and its bytes are handed back; the caller replaces
// the user's file with them in one step (exchange::writeFileAtomically).

#include "exchange/tableformats.h"

#include "platform/error.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>

namespace exchange {

namespace {

[[noreturn]] void cannotMake(const char *what)
{
    throw platform::Error(std::string("No se puede crear el libro de Excel: ") + what);
}

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        cannotMake(lxw_strerror(error));
}

// The number format that shows a number with as many decimals as the cell.
QByteArray numberFormat(const QString &number)
{
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : number.size() - point - 1;
    return decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
}

} // namespace

QByteArray toXlsx(const Rows &rows)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        cannotMake(qPrintable(folder.errorString()));
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("tabla.xlsx")));
    const QByteArray tmpdir = QFile::encodeName(folder.path());

    lxw_workbook_options options {};
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *const workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook)
        cannotMake("sin memoria");
    bool closed = false;
    struct Closer
    {
        lxw_workbook *workbook;
        bool &closed;
        ~Closer()
        {
            if (!closed)
                workbook_close(workbook);
        }
    } closer {workbook, closed};

    lxw_worksheet *const sheet = workbook_add_worksheet(workbook, "ZINTRA");
    if (!sheet)
        cannotMake("sin memoria");
    lxw_format *const heading = workbook_add_format(workbook);
    format_set_bold(heading);
    QMap<QByteArray, lxw_format *> formats; // by number format
    QList<double> widths;

    for (qsizetype r = 0; r < rows.size() && r <= LXW_ROW_MAX - 1; ++r) {
        const QStringList &row = rows[r];
        for (qsizetype c = 0; c < row.size() && c < LXW_COL_MAX; ++c) {
            const QString &cell = row[c];
            const QString number = r == 0 || c == 0 ? QString() : numberIn(cell);
            QString shown = cell;
            if (!number.isEmpty()) {
                const QByteArray format = numberFormat(number);
                lxw_format *&numeric = formats[format];
                if (!numeric) {
                    numeric = workbook_add_format(workbook);
                    format_set_num_format(numeric, format.constData());
                }
                check(worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), number.toDouble(), numeric));
                shown = number;
            } else if (!cell.isEmpty()) {
                // A string cell: libxlsxwriter never reads it as a formula.
                check(worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(),
                                             r == 0 ? heading : nullptr));
            }
            if (widths.size() <= c)
                widths.resize(c + 1, 0);
            widths[c] = std::max(widths[c], double(shown.size()));
        }
    }
    // Widths in characters of the default font, a little room added, and
    // never wider than Excel allows.
    for (qsizetype c = 0; c < widths.size(); ++c)
        check(
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 255.0), nullptr));
    worksheet_freeze_panes(sheet, 1, 0);

    closed = true;
    check(workbook_close(workbook));
    QFile file(folder.filePath(QStringLiteral("tabla.xlsx")));
    if (!file.open(QIODevice::ReadOnly))
        cannotMake(qPrintable(file.errorString()));
    return file.readAll();
}

} // namespace exchange
