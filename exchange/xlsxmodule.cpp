// The zintra-xlsx module: an exchange::XlsxSheet written as an .xlsx
// workbook through libxlsxwriter (see xlsxsheet.h). The library writes only
// to a named file, so the workbook goes to a private temporary file first
// and its bytes are handed back.

#include "exchange/xlsxsheet.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>

namespace {

// Thrown by check and write, and caught in zintraWriteXlsx, which passes the reason on as its
// error text.
struct Failure
{
    QString reason;
};

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw Failure {QString::fromUtf8(lxw_strerror(error))};
}

QByteArray write(const exchange::XlsxSheet &sheet)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw Failure {folder.errorString()};
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("tabla.xlsx")));
    const QByteArray tmpdir = QFile::encodeName(folder.path());

    lxw_workbook_options options {};
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *const workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook)
        throw Failure {QStringLiteral("sin memoria")};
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

    lxw_worksheet *const worksheet = workbook_add_worksheet(workbook, "ZINTRA");
    if (!worksheet)
        throw Failure {QStringLiteral("sin memoria")};
    lxw_format *const bold = workbook_add_format(workbook);
    format_set_bold(bold);
    QMap<QByteArray, lxw_format *> numberFormats;

    for (qsizetype r = 0; r < sheet.rows.size() && r <= LXW_ROW_MAX - 1; ++r) {
        const QList<exchange::XlsxCell> &row = sheet.rows[r];
        for (qsizetype c = 0; c < row.size() && c < LXW_COL_MAX; ++c) {
            const exchange::XlsxCell &cell = row[c];
            if (cell.kind == exchange::XlsxCell::Kind::DateTime) {
                lxw_format *&format = numberFormats[cell.numberFormat];
                if (!format) {
                    format = workbook_add_format(workbook);
                    format_set_num_format(format, cell.numberFormat.constData());
                }
                const QDate day = cell.dateTime.date();
                const QTime time = cell.dateTime.time();
                lxw_datetime when {day.year(),  day.month(),   day.day(),
                                   time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
                check(worksheet_write_datetime(worksheet, lxw_row_t(r), lxw_col_t(c), &when, format));
            } else if (cell.kind == exchange::XlsxCell::Kind::Number) {
                lxw_format *&format = numberFormats[cell.numberFormat];
                if (!format) {
                    format = workbook_add_format(workbook);
                    format_set_num_format(format, cell.numberFormat.constData());
                }
                check(worksheet_write_number(worksheet, lxw_row_t(r), lxw_col_t(c), cell.number, format));
            } else if (cell.kind == exchange::XlsxCell::Kind::Text) {
                // A string cell: libxlsxwriter never reads it as a formula.
                check(worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c), cell.text.constData(),
                                             cell.bold ? bold : nullptr));
            }
        }
    }
    for (qsizetype c = 0; c < sheet.columnWidths.size() && c < LXW_COL_MAX; ++c)
        check(worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), sheet.columnWidths[c], nullptr));
    worksheet_freeze_panes(worksheet, 1, 0);

    closed = true;
    check(workbook_close(workbook));
    QFile file(folder.filePath(QStringLiteral("tabla.xlsx")));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure {file.errorString()};
    return file.readAll();
}

} // namespace

// C linkage keeps the name plain for the lookup in toXlsx, which tells failure by a non-empty
// error; success leaves error untouched.
extern "C" QByteArray zintraWriteXlsx(const exchange::XlsxSheet &sheet, QString &error)
{
    try {
        return write(sheet);
    } catch (const Failure &failure) {
        error = failure.reason;
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("sin memoria");
    }
    return {};
}
