#pragma once
// The Espectros window: the day's spectra side by side with the quick
// method. Each imported sample is a row: its name and measured path
// (editable), its reference path (by wine type), the full-spectrum L*, a*,
// b*, C*, h* and colour, and beside them the four-wavelength L*, a*, b* from
// the spectrum's own absorbances at 450/520/570/630 nm with the CIEDE2000
// difference between the two results. The plot shows the selected spectra.
// "Añadir a la tabla" writes the selected samples' full-spectrum results
// into the main window's table as ordinary rows.
//
// Non-modal; the main window makes it on first use and keeps it. Every box
// and dialog goes through platform::Messages. Making it raises
// platform::Error when the plot's module is missing (spectraplot.h).

#include "colour/coordinates.h"
#include "spectra/spectrum.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TForm1;

namespace app {
class SpectraPlot;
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

    SpectraWindow(TForm1 &main, platform::Messages &messages, QWidget *parent);

    // The commands, as the buttons run them.
    void ImportarClick();
    void AnadirClick();
    void QuitarClick();

    QLineEdit *EspesorMedido = nullptr;
    QComboBox *Valores = nullptr;
    QPushButton *Importar = nullptr;
    QPushButton *Quitar = nullptr;
    QPushButton *Anadir = nullptr;
    QPushButton *Cerrar = nullptr;
    QTableWidget *Tabla = nullptr;
    QWidget *Grafico = nullptr; // the plot

    // What a row holds, for the tests.
    struct Row
    {
        spectra::Spectrum spectrum;
        double path = 10; // mm, as measured
        std::int32_t referencePath = 10; // mm
        colour::Coordenadas reference;
        std::optional<colour::Coordenadas> quick; // none when the quick method fails
        double deltaE00 = 0;
    };
    const std::vector<Row> &rows() const { return m_rows; }

private:
    void addRow(spectra::Spectrum spectrum, double path, std::int32_t referencePath);
    void compute(int row);
    void showRow(int row);
    void showIndices(int row);
    void cellEdited(int row, int column);
    void plotSelection();
    QList<int> selectedRows() const;

    TForm1 &m_main;
    platform::Messages &m_messages;
    app::SpectraPlot *m_plot = nullptr;
    std::vector<Row> m_rows;
    bool m_filling = false;
};
