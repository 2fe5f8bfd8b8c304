// The main window's intensity and shade command: the window, made on first
// use and kept beside the main one.

#include "app/mainwindow/historylink.h"
#include "app/mainwindow/u1zintra.h"
#include "app/windows/indiceswindow.h"
#include "platform/messages.h"

#include <QLineEdit>

void TForm1::Indices1Click()
{
    platform::guarded(m_messages, this, [this] {
        if (!m_indices) {
            m_indices = new IndicesWindow(m_messages, this);
            connect(m_indices, &IndicesWindow::rowComputed, this, &TForm1::RegistrarIndices);
        }
        bringForward(m_indices);
    });
}

void TForm1::RegistrarIndices(const IndicesWindow::Row &row)
{
    if (!m_history)
        return;
    // The readings as typed, read from the fields the row was computed from
    // (the window emits the row as Calcular appends it); the figures follow
    // from them, so the record keeps the observations and no CIELAB result.
    history::Record record;
    record.method = history::kMethodOivIndices;
    record.wineType = row.wineType;
    record.pathText = m_indices->Espesor->text();
    record.pathMm = row.indices.path;
    record.absorbanceTexts = {m_indices->A420->text(), m_indices->A520->text(), m_indices->A620->text(),
                              m_indices->Dilucion->text()};
    record.absorbances
        = {row.indices.reading420, row.indices.reading520, row.indices.reading620, row.indices.dilution};
    record.labelTyped = record.label = row.name;
    m_history->record(std::move(record));
}
