#pragma once
// The .xlsx export in two halves: the table's cells decided here, in the
// core (which cell is a number and with which format, the columns' widths),
// and written by the zintra-xlsx module through libxlsxwriter
// (xlsxmodule.cpp), which the program loads only when a workbook is first
// made, so that libxlsxwriter and what it pulls in stay off the program's
// start-up.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace exchange {

struct XlsxCell
{
    enum class Kind { Empty, Text, Number, DateTime };
    Kind kind = Kind::Empty;
    QByteArray text; // UTF-8, for Text
    double number = 0; // for Number
    QByteArray numberFormat; // Excel's format: "0.000" for Number, "dd/mm/yyyy hh:mm:ss" for DateTime
    QDateTime dateTime; // for DateTime: the wall-clock date and time written (a workbook has no zone)
    bool bold = false;
};

struct XlsxSheet
{
    QList<QList<XlsxCell>> rows;
    QList<double> columnWidths; // in characters of the default font
};

} // namespace exchange

// The module's one function: the workbook's bytes (one sheet named ZINTRA,
// the first row frozen), or an empty array with the reason in `error`.
extern "C" QByteArray zintraWriteXlsx(const exchange::XlsxSheet &sheet, QString &error);
