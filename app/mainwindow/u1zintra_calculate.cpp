// The main window's Calculate command, its results table and the sample
// numbering: the handlers read the controls, call the core and write back.

#include "app/mainwindow/u1zintra.h"
#include "app/mainwindow/u4zintra_numbering.h"
#include "colour/coordinates.h"
#include "colour/formatocelda.h"
#include "colour/measurement.h"
#include "colour/resultstable.h"
#include "platform/checked.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

#include <algorithm>

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// Gathers the field texts and leaves the work to AgregarMuestra. A missing field comes back as a
// value and is asked for here, while a refused conversion or computation arrives as an exception
// and is handled by the guard.
void TForm1::CalcularClick()
{
    // Declared outside the guarded lambda so that its value survives an exception thrown inside
    // it.
    bool rowWritten = false;
    platform::guarded(m_messages, this, [this, &rowWritten] {
        const colour::MeasurementTexts texts {Espesor->text().toStdString(), PrimLong->text().toStdString(),
                                              SegLong->text().toStdString(), TercLong->text().toStdString(),
                                              CuartLong->text().toStdString()};
        const std::optional<colour::Field> missing = AgregarMuestra(
            NomMuestra->text(), texts, colour::espesorRefFor(RadioButton1->isChecked()), rowWritten);
        if (missing) {
            // The missing field is used as an index, so this order must match the values of
            // colour::Field: thickness first, then the four wavelengths.
            QLineEdit *const fields[] = {Espesor, PrimLong, SegLong, TercLong, CuartLong};
            m_messages.showMessage(this, fromUtf8(colour::missingFieldQuestion(*missing)));
            fields[static_cast<int>(*missing)]->setFocus();
        }
    });
    // A marker that cannot be drawn still leaves the row written.
    if (rowWritten)
        emit tableChanged();
}

std::optional<colour::Field> TForm1::AgregarMuestra(const QString &nombre,
                                                    const colour::MeasurementTexts &texts,
                                                    std::int32_t espesorRef, bool &rowWritten)
{
    // Set before the checks, so EspesorRef changes even when a field turns out to be missing or
    // the computation raises.
    EspesorRef = espesorRef;
    const colour::Calculation calculation = colour::calcular(texts, EspesorRef);
    if (calculation.missing)
        return calculation.missing;
    // Recorded once the row is written, even when its marker or the advance
    // then raises: the sample is in the table.
    const QString etiqueta = EtiquetaMuestra(nombre);
    // The guard reads rowWritten on leaving the function, also during an exception, so callers
    // must pass it in as false. RegistrarMuestra must not let an exception escape, since one
    // leaving a QScopeGuard ends the program. The label is taken before the advance, which moves
    // NumOrden on.
    const auto record = qScopeGuard([&] {
        if (rowWritten)
            RegistrarMuestra(nombre, etiqueta, texts, EspesorRef, calculation.coordenadas);
    });
    AnotarMuestra(nombre, calculation.coordenadas, rowWritten);
    return std::nullopt;
}

// The row and the marker both use the current FilaActual, so the advance must come last. The flag
// is set between the write and the two steps that may raise.
void TForm1::AnotarMuestra(const QString &nombre, const colour::Coordenadas &coordenadas, bool &rowWritten)
{
    EscribirFila(EtiquetaMuestra(nombre), coordenadas);
    rowWritten = true;
    DibujarMarca(FilaActual, coordenadas.a, coordenadas.b, coordenadas.L);
    AvanzarFila();
}

// Resets the row position, column widths and headings only. Old sample cells and NumOrden are left
// as they are.
void TForm1::PrepararTabla()
{
    FilaActual = 1;
    Resultados1->setColumnWidth(0, 20);
    Resultados1->setColumnWidth(1, 65);
    colour::writeHeadings(Resultados1->cells());
    Resultados1->viewport()->update();
}

void TForm1::EscribirFila(const QString &etiqueta, const colour::Coordenadas &coordenadas)
{
    Resultados1->setCell(1, FilaActual, etiqueta);
    const auto cells = colour::celdasResultado(coordenadas);
    // The label holds column 1, so the eight values fill columns 2 to 9.
    for (int i = 0; i < 8; ++i)
        Resultados1->setCell(2 + i, FilaActual, fromUtf8(cells[static_cast<std::size_t>(i)]));
}

// Moves to the next row, then the next order number, then makes sure the grid has that row. After
// row 50, FilaActual becomes 51 and is set back to 50, so a further sample overwrites row 50.
void TForm1::AvanzarFila()
{
    FilaActual = platform::checkedAdd(FilaActual, 1);
    try {
        AvanzarNumOrden();
    } catch (const platform::Error &) {
        // The order number's overflow ends the advance, but FilaActual never
        // leaves the table: past row 50 the next sample would have no row.
        FilaActual = std::min(FilaActual, colour::kMaxSamples);
        // Rethrowing skips the full-table message and the row growth below. After row 12
        // FilaActual stays at 13; after row 50 the limit brings 51 back to 50.
        throw;
    }
    if (colour::fillsTable(FilaActual - 1)) {
        FilaActual = colour::kMaxSamples;
        if (!m_severalRows)
            m_messages.showMessage(this,
                                   QStringLiteral("Numero máximo de muestras = %1").arg(colour::kMaxSamples));
    }
    if (FilaActual > colour::kStartRowCount && FilaActual <= colour::kMaxSamples + 1)
        Resultados1->setRowCount(platform::checkedAdd(Resultados1->rowCount(), 1));
    // The limit is 50 samples plus row 0. Writing row 50 again raises a count of 51 to 52 above,
    // and this cuts it back to 51.
    if (Resultados1->rowCount() > colour::kMaxSamples + 1)
        Resultados1->setRowCount(colour::kMaxSamples + 1);
}

QString TForm1::EtiquetaMuestra() const
{
    return EtiquetaMuestra(NomMuestra->text());
}

// The number is appended with no separator: "Vino" with NumOrden 7 gives "Vino7".
QString TForm1::EtiquetaMuestra(const QString &nombre) const
{
    QString label = nombre;
    // A numbering dialog not made yet says "No".
    if (m_numbering && m_numbering->RadioButton1->isChecked())
        label += QString::number(NumOrden);
    return label;
}

// Called on every row advance, whether or not the labels show the number. An overflow raises and
// leaves NumOrden unchanged.
void TForm1::AvanzarNumOrden()
{
    NumOrden = colour::nextNumOrden(NumOrden);
}

// Switches numbering off in the dialog and disables its entry field; NumOrden itself is not
// touched.
void TForm1::ReiniciarNumeracion()
{
    if (!m_numbering)
        return; // it starts so when made
    m_numbering->RadioButton2->setChecked(true);
    m_numbering->Edit1->setEnabled(false);
    m_numbering->Label1->setEnabled(false);
}

void TForm1::Nmerodemuestra1Click()
{
    // With neither a dialog nor a maker attached, the command does nothing.
    if (!m_numbering && m_makeNumbering)
        m_numbering = m_makeNumbering();
    if (m_numbering)
        bringForward(m_numbering);
}
