#pragma once
// What the tool windows use of the main window's results table, and no
// more: its cells, the next free row, the rows chosen in it, the reference
// path new samples take, adding samples, and word of every change. The main
// window owns the one implementation (mainwindow/resultstableadapter.h);
// window tests give a small table of their own.

#include "colour/coordinates.h"
#include "platform/celltable.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <cstdint>

class QWidget;

namespace app {

class ResultsTable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The cells as the table holds them: column 1 the labels, 2–9 the
    // coordinates' texts, row 0 the headings.
    virtual const platform::CellTable &cells() const = 0;
    // The row the next sample goes to (1 to 50; the last sample row is the
    // one before it, unless row 50 is taken).
    virtual int nextFreeRow() const = 0;
    // The rows chosen in the table, in ascending order; none when only the
    // current cell is.
    virtual QList<int> selectedRows() const = 0;
    // The reference path (mm) the table's wine type gives new samples.
    virtual std::int32_t referencePathForNewSamples() const = 0;
    // Adds the samples from the next free row, as the Calculate command
    // numbers and writes them (up to the 50-sample limit, which the table
    // reports itself); returns the labels written, in order: fewer than
    // given when the table filled up.
    virtual QStringList addSamples(const QList<QPair<QString, colour::Coordenadas>> &samples) = 0;
    // The window the table is in, for the tool windows to open beside.
    virtual QWidget *window() const = 0;

signals:
    void changed(); // a row written, the table cleared or opened
    void selectionChanged();
};

} // namespace app
