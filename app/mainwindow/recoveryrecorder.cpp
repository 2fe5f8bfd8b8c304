/*
 * Turns the main window's signals into numbered snapshots for the recovery writer: tableStarted
 * moves the table number on, and tableChanged submits the cells and next free row under that
 * number.
 */
#include "app/mainwindow/recoveryrecorder.h"

#include "app/mainwindow/u1zintra.h"
#include "platform/stringgrid.h"

namespace app {

RecoveryRecorder::RecoveryRecorder(TForm1 &form, const QString &folder)
    : QObject(&form), m_form(form), m_writer(std::make_unique<files::RecoveryWriter>(folder))
{
    connect(&form, &TForm1::tableStarted, this, &RecoveryRecorder::tableStarted);
    connect(&form, &TForm1::tableChanged, this, &RecoveryRecorder::tableChanged);
}

// The writer writes what is still pending before its thread ends.
RecoveryRecorder::~RecoveryRecorder() = default;

void RecoveryRecorder::tableRecovered()
{
    files::RecoveryState state = currentState();
    state.alreadyKept = true;
    m_writer->submit(std::move(state));
}

void RecoveryRecorder::tableStarted()
{
    // Nothing is submitted yet; the next change carries the new number.
    ++m_table;
}

void RecoveryRecorder::tableChanged()
{
    m_writer->submit(currentState());
}

files::RecoveryState RecoveryRecorder::currentState() const
{
    // The last field is alreadyKept; only tableRecovered sets it.
    return files::RecoveryState {m_table, m_form.Resultados1->cells(), m_form.filaActual(), false};
}

} // namespace app
