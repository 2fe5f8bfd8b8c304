/*
 * Gives the tool windows a view of the main window's results table without keeping a copy: each
 * question is answered from the live controls, and the two signals are passed on as this object's
 * own.
 */
#include "app/mainwindow/resultstableadapter.h"

#include "app/mainwindow/u1zintra.h"
#include "colour/measurement.h"
#include "platform/stringgrid.h"

#include <QRadioButton>

namespace app {

MainResultsTable::MainResultsTable(TForm1 &main) : ResultsTable(&main), m_main(main)
{
    connect(&m_main, &TForm1::tableChanged, this, &ResultsTable::changed);
    connect(m_main.Resultados1, &platform::StringGrid::selectionChanged, this,
            &ResultsTable::selectionChanged);
}

const platform::CellTable &MainResultsTable::cells() const
{
    return m_main.Resultados1->cells();
}

int MainResultsTable::nextFreeRow() const
{
    return m_main.filaActual();
}

QList<int> MainResultsTable::selectedRows() const
{
    return m_main.Resultados1->selectedRows();
}

std::int32_t MainResultsTable::referencePathForNewSamples() const
{
    return colour::espesorRefFor(m_main.RadioButton1->isChecked());
}

QStringList MainResultsTable::addSamples(const QList<QPair<QString, colour::Coordenadas>> &samples)
{
    // Read before the samples go in, because adding them may move it. If row 5 is free and three
    // are written, the labels come from rows 5, 6 and 7.
    const int firstRow = m_main.filaActual();
    const int written = m_main.AnadirMuestras(samples);
    QStringList labels;
    for (int i = 0; i < written; ++i)
        labels << m_main.Resultados1->cell(1, firstRow + i); // numbered as the table shows it
    return labels;
}

QWidget *MainResultsTable::window() const
{
    return &m_main;
}

} // namespace app
