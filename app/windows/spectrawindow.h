#pragma once
// The Espectros window: the day's spectra side by side with the quick
// method. Each imported sample is a row: its name and measured path
// (editable), its reference path (by wine type), the full-spectrum L*, a*,
// b*, C*, h* and colour, and beside them the four-wavelength L*, a*, b* from
// the spectrum's own absorbances at 450/520/570/630 nm with the CIEDE2000
// difference between the two results. The plot shows the selected spectra
// (the first diagram::kMaxPlottedSeries of them), each in its own colour
// for as long as it is in the window. "Añadir a la tabla" writes the
// selected samples' full-spectrum results into the main window's table as
// ordinary rows.
//
// The table is a view on the rows: an import, a removal or an edit changes
// the rows and updates the view and the plot once, whatever the number of
// rows, so that importing costs little more than reading and computing the
// files. An import that takes over a second shows its progress and can be
// cancelled (nothing is added then).
//
// Non-modal; the main window makes it on first use and keeps it. Every box
// and dialog goes through platform::Messages. Making it raises
// platform::Error when the plot's module is missing (spectraplot.h).

#include "app/windows/resultstable.h"
#include "app/windows/spectraplot.h"
#include "colour/coordinates.h"
#include "colour/indices.h"
#include "history/record.h"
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
class QPushButton;
class QTableView;
class SpectraModel;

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

    // The reference paths as the list offers them, worded as the main
    // window's wine types.
    static QString referenceText(std::int32_t referencePath);

    // What a row holds, for the tests.
    struct Row
    {
        spectra::Spectrum spectrum;
        double path = 10; // mm, as measured
        std::int32_t referencePath = 10; // mm
        colour::Coordenadas reference;
        QColor colour; // the reference colour as an sRGB swatch
        bool outOfGamut = false;
        std::optional<colour::Coordenadas> quick; // none when the quick method fails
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
    void plotSelection();

    app::ResultsTable &m_table;
    RecordSink m_record;
    platform::Messages &m_messages;
    app::SpectraPlot *m_plot = nullptr;
    SpectraModel *m_model = nullptr;
    std::vector<Row> m_rows;
    app::PlotContent m_plotted;
    int m_nextStyle = 0;
};
