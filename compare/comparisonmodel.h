#pragma once
// The comparison as a table model, one row per sample in table order:
//   0 "Muestra"  the label;
//   1 "Color"    no text: the swatches of the reference and of the sample,
//                as QColor in ReferenceColourRole and SampleColourRole, each
//                with its out-of-gamut flag; the tooltip names the swatches
//                sRGB cannot show;
//   2..8         ΔL*, Δa*, Δb*, ΔC*, ΔH*, ΔE*ab, ΔE00 with two decimals;
//   9 "Resultado" "Dentro" or "Fuera", on a green or a red background.
// A row whose cells cannot be read shows "—" in columns 2 to 9 (and no
// sample swatch), and its reason as the tooltip of every cell; so does every
// row when the reference cannot be read, with the reference's reason.
//
// recompute() reads the cells again and resets the model (one signal, so a
// view repaints once, whatever the number of rows).

#include "compare/comparison.h"
#include "compare/swatch.h"

#include <QAbstractTableModel>

#include <vector>

namespace compare {

class ComparisonModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { LabelColumn, SwatchColumn, FirstDifferenceColumn, VerdictColumn = 9, ColumnCount };
    enum Role {
        ReferenceColourRole = Qt::UserRole,
        ReferenceOutOfGamutRole,
        SampleColourRole,
        SampleOutOfGamutRole,
    };

    explicit ComparisonModel(QObject *parent = nullptr);

    void recompute(const platform::CellTable &cells, std::int32_t filaActual, int referenceRow,
                   std::optional<double> tolerance);
    const Comparison &comparison() const { return m_comparison; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString rowReason(const ComparedRow &row) const;

    Comparison m_comparison;
    std::optional<Swatch> m_referenceSwatch;
    std::vector<std::optional<Swatch>> m_swatches;
};

} // namespace compare
