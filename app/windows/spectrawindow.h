#pragma once
// The Espectros window: the day's spectra side by side with the quick
// method. Each imported sample is a row: its name and measured path
// (editable), its reference path (by wine type), the full-spectrum L*, a*,
// b*, C*, h* and colour by the full or the abridged method, which its own
// column names (spectra/methods.h: a sample allowing neither stays listed
// with its reason and "—"), and beside them the four-wavelength L*, a*, b* from
// the spectrum's own absorbances at 450/520/570/630 nm with the CIEDE2000
// difference between the two results. The plot shows the selected spectra
// (the first diagram::kMaxPlottedSeries of them), each in its own colour
// for as long as it is in the window. "Añadir a la tabla" writes the
// selected samples' full-spectrum (or abridged) results into the main
// window's table as ordinary rows; a sample without colour is not added,
// and a box says which and why.
//
// The table is a view on the rows: an import, a removal or an edit changes
// the rows and updates the view and the plot once, whatever the number of
// rows, so that importing costs little more than reading and computing the
// files. An import that takes over a second shows its progress and can be
// cancelled (nothing is added then).
//
// Below them, the instrument's folder (instrumentfolderpanel.h): each file
// the watch reads becomes rows exactly as if imported by hand, recorded in
// the history at once when «Registrar en el historial» is on.
//
// Non-modal; the main window makes it on first use and keeps it. Every box
// and dialog goes through platform::Messages. Making it raises
// platform::Error when the plot's module is missing (spectraplot.h).

#include "app/windows/resultstable.h"
#include "app/windows/spectraplot.h"
#include "colour/coordinates.h"
#include "colour/indices.h"
#include "history/record.h"
#include "spectra/methods.h"
#include "spectra/spectrum.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTabWidget;
class QTableView;
class SpectraModel;

namespace app {
class InstrumentFolderPanel;
class StatusLine;
class InstrumentWatch;
} // namespace app
namespace spectra {
struct WatchedFile;
}

namespace platform {
class Messages;
}

class SpectraWindow : public QWidget
{
    Q_OBJECT
public:
    // The table's columns.
    enum Column {
        Nombre,
        Archivo,
        Espesor,
        Referencia,
        L,
        A,
        B,
        C,
        H,
        Muestra,
        // «Completo», «Abreviado 400–700 nm» or «Sin color», with the
        // spectrum's notes and the reason in its tooltip.
        Metodo,
        L4,
        A4,
        B4,
        DeltaE00,
        // The intensity and shade figures (colour/indices.h) from the
        // spectrum's 420, 520 and 620 nm in its measured path.
        Intensidad,
        Tonalidad,
        Amarillo,
        Rojo,
        Azul,
        Brillo,
        ColumnCount
    };

    // Where a sample added to the table is recorded with its spectrum; none:
    // not recorded.
    using RecordSink = std::function<void(history::Record)>;
    SpectraWindow(app::ResultsTable &table, RecordSink record, platform::Messages &messages, QWidget *parent);

    // The commands, as the buttons run them.
    void ImportarClick();
    void AnadirClick();
    void QuitarClick();
    // The selected samples (all when none is selected) as one JCAMP-DX file.
    void ExportarJcampClick();

    QLineEdit *EspesorMedido = nullptr;
    QComboBox *Valores = nullptr;
    QPushButton *Importar = nullptr;
    QPushButton *Quitar = nullptr;
    QPushButton *ExportarJcamp = nullptr;
    QComboBox *ReferenciaSeleccion = nullptr; // the reference path of the selected rows
    QPushButton *Anadir = nullptr;
    QPushButton *Cerrar = nullptr;
    QTableView *Tabla = nullptr;
    QWidget *Grafico = nullptr; // the plot
    app::InstrumentFolderPanel *CarpetaInstrumento = nullptr;
    // The plot's tab and the folder's, under the table.
    QTabWidget *Pestanas = nullptr;
    // What the last command did ("Importado: 2 archivos, 12 muestras").
    app::StatusLine *Estado = nullptr;
    static constexpr int kFolderTabIndex = 1;
    inline static const QString kFolderTab = QStringLiteral("C&arpeta del instrumento");

    // The instrument's folder: the watch whose files come here, and one
    // file it read. Returns what the status line says of it.
    void attachInstrumentWatch(app::InstrumentWatch &watch);
    QString takeWatchedFile(const spectra::WatchedFile &file);

    // The reference paths as the list offers them, worded as the main
    // window's wine types.
    static QString referenceText(std::int32_t referencePath);

    // What a row holds, for the tests.
    struct Row
    {
        spectra::Spectrum spectrum;
        double path = 10; // mm, as measured
        std::int32_t referencePath = 10; // mm
        // What the spectrum's wavelengths allow (spectra/methods.h).
        spectra::Methods methods;
        colour::Coordenadas reference; // all 0 when methods allow no colour
        QColor colour; // the reference colour as an sRGB swatch
        bool outOfGamut = false;
        std::optional<colour::Coordenadas> quick; // none when the quick method fails
        QString quickProblem; // why
        double deltaE00 = 0;
        int style = 0; // the plot's colour and line (diagram::seriesStyle)
        // The intensity and shade figures; none, with the reason, when the
        // spectrum cannot give them.
        std::optional<colour::ColourIndices> indices;
        QString indicesProblem;
        QString sourceSha256; // of the file's bytes, for the history
    };
    const std::vector<Row> &rows() const { return m_rows; }
    // A cell's text as the table shows it, and an edit as the user types it.
    QString cellText(int row, int column) const;
    bool editCell(int row, int column, const QString &text);
    QList<int> selectedRows() const;
    // What the plot was last asked to draw.
    const app::PlotContent &plotted() const { return m_plotted; }

    // Sets the reference path of every selected row (2 or 10 mm).
    void setReferenceOfSelection(std::int32_t referencePath);

private:
    friend class SpectraModel;
    void compute(Row &row) const;
    // The figure an intensity or shade column shows; none without indices.
    static std::optional<colour::Figure> indicesFigure(const Row &row, int column);
    // The Método column's text and its tooltip (the reason, the notes).
    static QString methodText(const Row &row);
    static QString methodTip(const Row &row);
    void plotSelection();
    // Appends rows already computed, selects them and shows them.
    void appendRows(std::vector<Row> &added);
    // A file's samples as rows, not yet computed, at the paths given.
    static std::vector<Row> rowsOf(std::vector<spectra::Spectrum> spectra, const QString &sha256, double path,
                                   std::int32_t referencePath);
    // Importar…'s one file: read, made rows and computed, the progress box
    // following; a cancelled box leaves the rows part done.
    void readFile(const QString &file, spectra::ValueKind kind, double path, std::int32_t referencePath,
                  QProgressDialog &progress, std::vector<Row> &rows) const;

    app::ResultsTable &m_table;
    RecordSink m_record;
    platform::Messages &m_messages;
    app::SpectraPlot *m_plot = nullptr;
    SpectraModel *m_model = nullptr;
    std::vector<Row> m_rows;
    app::PlotContent m_plotted;
    int m_nextStyle = 0;
    int m_unseenLogLines = 0; // the folder's log lines since its tab was last shown
};
