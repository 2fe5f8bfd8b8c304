#pragma once
// A results table for the window tests: cells the test writes, the samples
// the window added kept as given (label and unrounded coordinates), each
// written to the next row with its label as the label.

#include "app/windows/resultstable.h"

#include <QList>
#include <QPair>

class FakeResultsTable : public app::ResultsTable
{
public:
    platform::CellTable table;
    int next = 1;
    QList<int> chosen;
    std::int32_t referencePath = 10;
    QList<QPair<QString, colour::Coordenadas>> added;
    QWidget *beside = nullptr;

    const platform::CellTable &cells() const override { return table; }
    int nextFreeRow() const override { return next; }
    QList<int> selectedRows() const override { return chosen; }
    std::int32_t referencePathForNewSamples() const override { return referencePath; }
    QWidget *window() const override { return beside; }
    QStringList addSamples(const QList<QPair<QString, colour::Coordenadas>> &samples) override
    {
        QStringList labels;
        for (const auto &sample : samples) {
            table.setCell(1, next++, sample.first);
            labels << sample.first;
        }
        added += samples;
        if (!samples.isEmpty())
            emit changed();
        return labels;
    }
};
