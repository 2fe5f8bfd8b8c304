#pragma once
// The results table on its way out: rows of cell texts as tab-separated
// text and as an HTML table (the two clipboard formats), and as CSV for a
// spreadsheet.
//
// Clipboard cells go out exactly as the table shows them. A tab-separated
// cell that holds a tab, a line break or starts with a quote is quoted as
// spreadsheets quote it ("a""b"), so that it stays one cell; rows end with
// "\n". HTML escapes &, <, > and " and turns a line break into <br>; a
// number cell (see numberIn) also carries its value and an English number
// format with its decimals (sdval="27.71" sdnum="1033;0;0.000"), which
// LibreOffice Calc reads in any language; word processors show the text.
//
// CSV: UTF-8 with a byte-order mark, rows ending in CR LF. A cell that is a
// number as the table writes it (an optional sign, digits, and at most one
// "." or "," followed by digits; blanks around it allowed) goes out
// unquoted with the style's decimal mark and no blanks: "27.710" becomes
// 27,710 with ';' and 27.710 with ','. Any other cell goes out as text,
// quoted (RFC 4180) when it holds the separator, a quote, a CR or LF, or
// blanks at either end.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace exchange {

using Rows = QList<QStringList>;

QString toTabSeparated(const Rows &rows);
QString toHtmlTable(const Rows &rows);

enum class CsvStyle {
    SemicolonDecimalComma, // what Spanish spreadsheets open directly
    CommaDecimalPoint,
};

// The number in a cell with "." as its decimal mark ("-0.5" for " -0,5"),
// or an empty text when the cell is not a number.
QString numberIn(const QString &cell);

// True for a text that begins with =, +, -, @, a tab or a CR.
bool startsLikeAFormula(const QString &cell);

QByteArray toCsv(const Rows &rows, CsvStyle style);

// The table as an Excel workbook (.xlsx, through libxlsxwriter): one sheet,
// the heading row frozen, every column wide enough for its longest cell.
// A cell that is a number as numberIn() reads it goes out as a number whose
// format keeps the decimals the table shows ("27.710" → 27.71 shown
// 27.710); every other cell, labels first, as a string, never a formula:
// =1+1, 007 and -5 in the Muestra column stay those texts. The first column
// holds the labels and is always text. A cell of one of dateColumns that
// reads as "dd/MM/yyyy HH:mm:ss" goes out as a date cell (a spreadsheet
// sorts and filters it as a date) shown the same way; any other text there
// stays text. Raises platform::Error when the workbook cannot be made.
QByteArray toXlsx(const Rows &rows, const QList<qsizetype> &dateColumns = {});

// A workbook's cell holds at most 32,767 characters (UTF-16 code units):
// cuts every longer text there (never between the halves of a surrogate
// pair) and returns the indices of the rows it cut, in order. toXlsx
// refuses such a text; cut them first to write the rest.
inline constexpr qsizetype kXlsxCellLimit = 32767;
QList<int> cutLongCells(Rows &rows);

} // namespace exchange
