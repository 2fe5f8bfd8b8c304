#pragma once
// "Intensidad y tonalidad (OIV)": the colour intensity, shade and
// composition of a wine from its absorbances at 420, 520 and 620 nm
// (colour/indices.h), one row a sample in the window's own list, each row
// judged against the limits the lab keeps for its wine type.
//
// The fields: name, wine type, path (whole millimetres, as the main
// window's), dilution factor (1 at first) and the three readings. Calcular
// or Enter in any field appends a row; a missing field is asked for as the
// main window asks ("¿Absorbancia a 620 nm?", focus on that field), an
// unreadable one gets the main window's error texts. Readings outside
// 0.3–0.7 are flagged in the row (the advice in its tooltip); an undefined
// figure shows "—" with the reason in its tooltip.
//
// The rows go out as the list shows them: Copiar or Ctrl+C on the list puts
// the heading and the selected rows (every row when none is selected) on
// the clipboard as tab-separated text and HTML; Exportar CSV writes the
// heading and every row. The limits (name, wine type, IC or tonalidad,
// minimum and/or maximum) are edited in the window's second table and kept
// in the program's settings; no limit ships with the program. A bound is
// read and checked by colour::limitBound and colour::withBound (a refused
// one goes back to the last good value). The verdict is shown whole,
// wrapped onto as many lines as its row needs.
//
// Non-modal; the main window makes it on first use and keeps it. Esc or
// Cerrar closes it. Every box goes through platform::Messages.

#include "app/windows/statusline.h"
#include "colour/indices.h"
#include "exchange/tableformats.h"

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace platform {
class Messages;
}

class IndicesWindow : public QWidget
{
    Q_OBJECT
public:
    // The list's columns.
    enum Column {
        Muestra,
        Tipo,
        Intensidad,
        Tonalidad,
        Amarillo,
        Rojo,
        Azul,
        Brillo,
        Avisos,
        Limites,
        ColumnCount
    };
    // The limits table's columns.
    enum LimitColumn {
        LimiteNombre,
        LimiteTipo,
        LimiteMagnitud,
        LimiteMinimo,
        LimiteMaximo,
        LimiteColumnCount
    };

    IndicesWindow(platform::Messages &messages, QWidget *parent);
    ~IndicesWindow() override;

    // The commands, as the buttons and keys run them.
    void CalcularClick();
    void CopiarClick();
    void ExportarClick();
    void QuitarClick();
    void AnadirLimiteClick();
    void QuitarLimiteClick();

    // Writes the heading and every row as CSV (exchange/tableformats.h).
    // Raises what exchange::writeFileAtomically raises.
    void writeCsv(const QString &path, bool semicolon) const;

    QLineEdit *Nombre = nullptr;
    QComboBox *TipoVino = nullptr;
    QLineEdit *Espesor = nullptr;
    QLineEdit *Dilucion = nullptr;
    QLineEdit *A420 = nullptr;
    QLineEdit *A520 = nullptr;
    QLineEdit *A620 = nullptr;
    QPushButton *Calcular = nullptr;
    QTableWidget *Resultados = nullptr;
    QPushButton *Copiar = nullptr;
    QPushButton *Exportar = nullptr;
    QPushButton *Quitar = nullptr;
    QTableWidget *TablaLimites = nullptr;
    QPushButton *AnadirLimite = nullptr;
    QPushButton *QuitarLimite = nullptr;
    QPushButton *Cerrar = nullptr;
    // What the last command did ("Copiado: 3 filas").
    app::StatusLine *Estado = nullptr;

    // What a computed row holds: the name and wine type as typed, the
    // readings, path and dilution with every figure and flag
    // (indices.reading420 … indices.dilution, indices.intensity …), and the
    // verdict against the limits as they stood when it was last judged.
    struct Row
    {
        QString name;
        QString wineType;
        colour::ColourIndices indices;
        colour::LimitsVerdict verdict;
    };
    const std::vector<Row> &rows() const { return m_rows; }
    const std::vector<colour::IndicesLimit> &limits() const { return m_limits; }

signals:
    // A row was computed and appended to the list (it is rows().back()).
    void rowComputed(const IndicesWindow::Row &row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showRow(int r);
    void judgeRows();
    void fillLimits();
    void limitEdited(int row, int column);
    void saveLimits() const;
    void loadLimits();
    exchange::Rows listRows(const QList<int> &rows) const;
    QList<int> selectedRows() const;

    platform::Messages &m_messages;
    std::vector<Row> m_rows;
    std::vector<colour::IndicesLimit> m_limits;
    bool m_filling = false;
};
