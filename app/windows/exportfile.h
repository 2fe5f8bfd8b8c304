#pragma once
// The one file dialog every export of the windows asks through: CSV in its
// two styles, an Excel workbook, a PNG picture, a PDF document. It opens in
// the folder the same kind of export last used (the home folder the first
// time), proposes a name made safe for a file, and remembers the folder.

#include "exchange/tableformats.h"

#include <QString>

#include <optional>

class QWidget;

namespace platform {
class Messages;
}

namespace app {

// Records is the history's choice in one dialog: CSV in its two styles, an
// Excel workbook or a PDF report; the target says which was chosen.
// Jcamp: a JCAMP-DX spectrum file (.jdx).
enum class ExportKind { Csv, Xlsx, Png, Pdf, Records, Jcamp };

struct ExportTarget
{
    QString path;
    // What to write: the kind asked for, or for Records the file type chosen
    // (the name's own .csv, .xlsx or .pdf wins over the type's list).
    ExportKind format = ExportKind::Csv;
    // For a CSV: the style chosen in the dialog's file type (semicolon and
    // decimal comma is offered first).
    exchange::CsvStyle csvStyle = exchange::CsvStyle::SemicolonDecimalComma;
    QString fileName() const; // the name without its folder, for the status line
};

// Null when the person cancelled. suggestedName comes without extension;
// "/" and "\" in it (a wine's label) become "_".
std::optional<ExportTarget> askExportFile(platform::Messages &messages, QWidget *parent, ExportKind kind,
                                          const QString &title, const QString &suggestedName);

// "Exportado: 69 registros a historial.csv", or without a count
// "Exportado: tabla.xlsx".
QString exportedText(const ExportTarget &target, const QString &countedWhat = {});

} // namespace app
