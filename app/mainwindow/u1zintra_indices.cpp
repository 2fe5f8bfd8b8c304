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
    history::Record record = history::oivIndicesRecord(row.name, row.wineType, m_indices->Espesor->text(),
                                                       {m_indices->A420->text(), m_indices->A520->text(),
                                                        m_indices->A620->text(), m_indices->Dilucion->text()},
                                                       row.indices);
    m_history->record(std::move(record));
}
