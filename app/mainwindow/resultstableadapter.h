#pragma once
// The main window's results table as the tool windows see it
// (windows/resultstable.h).

#include "app/windows/resultstable.h"

class TForm1;

namespace app {

class MainResultsTable : public ResultsTable
{
    Q_OBJECT
public:
    explicit MainResultsTable(TForm1 &main);

    const platform::CellTable &cells() const override;
    int nextFreeRow() const override;
    QList<int> selectedRows() const override;
    std::int32_t referencePathForNewSamples() const override;
    QStringList addSamples(const QList<QPair<QString, colour::Coordenadas>> &samples) override;
    QWidget *window() const override;

private:
    TForm1 &m_main;
};

} // namespace app
