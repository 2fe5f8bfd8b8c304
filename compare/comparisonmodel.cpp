#include "compare/comparisonmodel.h"

#include "platform/numbers.h"

#include <QColor>

namespace compare {

namespace {

// Indexed by column number, so the order must follow the Column enum and the cases of
// differenceAt.
constexpr const char *kHeadings[ComparisonModel::ColumnCount]
    = {"Muestra", "Color", "ΔL*", "Δa*", "Δb*", "ΔC*", "ΔH*", "ΔE*ab", "ΔE00", "Resultado"};
const QString kNoValue = QStringLiteral("—");

double differenceAt(const Differences &d, int column)
{
    // Column 2 becomes case 0 (ΔL*) and column 7 becomes case 5 (ΔE*ab); column 8 falls to the
    // default, ΔE00. The ΔE*94 and CMC figures have no column here.
    switch (column - ComparisonModel::FirstDifferenceColumn) {
    case 0:
        return d.dL;
    case 1:
        return d.da;
    case 2:
        return d.db;
    case 3:
        return d.dC;
    case 4:
        return d.dH;
    case 5:
        return d.dEab;
    default:
        return d.dE00;
    }
}

} // namespace

ComparisonModel::ComparisonModel(QObject *parent) : QAbstractTableModel(parent) { }

void ComparisonModel::recompute(const platform::CellTable &cells, std::int32_t filaActual, int referenceRow,
                                std::optional<double> tolerance)
{
    // The reset has to enclose the swatches as well as the comparison: a view reading between the
    // two steps would pair new rows with old colours.
    beginResetModel();
    m_comparison = compareTable(cells, filaActual, referenceRow, tolerance);
    m_referenceSwatch.reset();
    if (m_comparison.reference)
        m_referenceSwatch = swatchFor(*m_comparison.reference);
    m_swatches.clear();
    m_swatches.reserve(m_comparison.rows.size());
    // An unreadable row still gets an entry, an empty one; leaving it out would shift the swatch
    // of every later row.
    for (const ComparedRow &row : m_comparison.rows)
        m_swatches.push_back(row.lab ? std::optional<Swatch>(swatchFor(*row.lab)) : std::nullopt);
    endResetModel();
}

int ComparisonModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would ask for the children of a cell; a flat table has none, hence 0.
    return parent.isValid() ? 0 : static_cast<int>(m_comparison.rows.size());
}

int ComparisonModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ComparisonModel::rowReason(const ComparedRow &row) const
{
    // The row's own reason comes before the reference's, so a bad cell in this row is named even
    // when the reference is unreadable too.
    if (!row.lab)
        return row.reason;
    // With referenceRow 0 there is no reference to blame, and the reason stays empty.
    if (m_comparison.referenceRow != 0 && !m_comparison.reference)
        return QStringLiteral("La referencia no se puede leer: ") + m_comparison.referenceReason;
    return {};
}

QVariant ComparisonModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto r = static_cast<std::size_t>(index.row());
    const ComparedRow &row = m_comparison.rows[r];
    const int column = index.column();
    const QString reason = rowReason(row);

    if (column == SwatchColumn) {
        switch (role) {
        case ReferenceColourRole:
            return m_referenceSwatch ? QVariant(m_referenceSwatch->colour) : QVariant();
        case ReferenceOutOfGamutRole:
            return m_referenceSwatch && m_referenceSwatch->outOfGamut;
        case SampleColourRole:
            return m_swatches[r] ? QVariant(m_swatches[r]->colour) : QVariant();
        case SampleOutOfGamutRole:
            return m_swatches[r] && m_swatches[r]->outOfGamut;
        case Qt::ToolTipRole: {
            QStringList tips;
            if (!reason.isEmpty())
                tips << reason;
            if (m_referenceSwatch && m_referenceSwatch->outOfGamut)
                tips << QStringLiteral("Referencia: ") + QString::fromUtf8(kOutOfGamutTip);
            if (m_swatches[r] && m_swatches[r]->outOfGamut)
                tips << QStringLiteral("Muestra: ") + QString::fromUtf8(kOutOfGamutTip);
            return tips.isEmpty() ? QVariant() : QVariant(tips.join(QLatin1Char('\n')));
        }
        default:
            return {};
        }
    }

    switch (role) {
    case Qt::DisplayRole:
        if (column == LabelColumn)
            return row.label;
        if (!row.differences)
            return kNoValue;
        if (column == VerdictColumn)
            return verdictText(row.verdict);
        return platform::withDecimalComma(formatDifference(differenceAt(*row.differences, column)));
    case Qt::ToolTipRole:
        return reason.isEmpty() ? QVariant() : QVariant(reason);
    case Qt::TextAlignmentRole:
        return column == LabelColumn ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                                     : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::BackgroundRole:
        if (column == VerdictColumn && row.differences && row.verdict != Verdict::None)
            return row.verdict == Verdict::Inside ? QColor(0xC8, 0xF0, 0xC8) : QColor(0xF8, 0xC0, 0xC0);
        return {};
    case Qt::ForegroundRole:
        if (column == VerdictColumn && row.differences && row.verdict != Verdict::None)
            return row.verdict == Verdict::Inside ? QColor(0x00, 0x60, 0x00) : QColor(0xA0, 0x00, 0x00);
        return {};
    default:
        return {};
    }
}

QVariant ComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < ColumnCount ? QString::fromUtf8(kHeadings[section]) : QString();
    // The vertical heading is the row number in the results table, which starts at 1: section 0
    // shows 1.
    if (section >= 0 && section < rowCount())
        return m_comparison.rows[static_cast<std::size_t>(section)].row;
    return {};
}

} // namespace compare
