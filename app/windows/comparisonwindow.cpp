#include "app/windows/comparisonwindow.h"

#include "app/windows/toolwindows.h"
#include "colour/resultstable.h"
#include "compare/comparisonmodel.h"
#include "compare/selectedrows.h"
#include "compare/tablesamples.h"
#include "platform/fonts.h"
#include "platform/numbers.h"
#include "platform/stringgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The reference's swatch on the left half of the cell, the sample's on the
// right; a swatch sRGB cannot show is crossed by a diagonal line.
class SwatchDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class gets an invalid index, so it draws the cell's background and selection
        // state but no text under the swatches.
        QStyledItemDelegate::paint(painter, option, QModelIndex());
        const QRect area = option.rect.adjusted(3, 3, -3, -3);
        // The right swatch takes the width left over, so an odd width leaves no gap: an area of 65
        // pixels gives 32 on the left and 33 on the right.
        const int half = area.width() / 2;
        paintSwatch(painter, QRect(area.left(), area.top(), half, area.height()),
                    index.data(compare::ComparisonModel::ReferenceColourRole),
                    index.data(compare::ComparisonModel::ReferenceOutOfGamutRole).toBool());
        paintSwatch(painter, QRect(area.left() + half, area.top(), area.width() - half, area.height()),
                    index.data(compare::ComparisonModel::SampleColourRole),
                    index.data(compare::ComparisonModel::SampleOutOfGamutRole).toBool());
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {64, 20}; }

private:
    static void paintSwatch(QPainter *painter, const QRect &rect, const QVariant &colour, bool outOfGamut)
    {
        // Without a colour this half stays as plain cell background, which keeps it distinct from
        // a black swatch.
        if (!colour.isValid())
            return;
        const QColor fill = colour.value<QColor>();
        // The pen is changed below; save and restore keep that change from reaching whatever the
        // view paints next with the same painter.
        painter->save();
        painter->fillRect(rect, fill);
        painter->setPen(QColor(0x40, 0x40, 0x40));
        // With a thin pen, drawRect reaches one pixel beyond the rectangle's width and height, so
        // it is shrunk by one to keep the frame inside its own half.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        if (outOfGamut) {
            // Black or white, whichever stands out on the swatch.
            painter->setPen(QPen(fill.lightness() > 128 ? Qt::black : Qt::white, 2));
            painter->drawLine(rect.bottomLeft(), rect.topRight());
        }
        painter->restore();
    }
};

// The order must match that of the columns in the computed statistics, because recomputeStatistics
// pairs headings and values by index alone.
constexpr const char *kStatisticColumns[8] = {"X", "Y", "Z", "L*", "C*", "h*", "a*", "b*"};
constexpr int kStatisticDecimals = 3;
// The first five columns (X, Y, Z, L*, C*) have a coefficient of variation.
constexpr int kColumnsWithCv = 5;

// A statistic as the window shows it, with the windows' decimal comma.
QString shown(double value, int decimals)
{
    return platform::withDecimalComma(compare::formatStatistic(value, decimals));
}

} // namespace

ComparisonWindow::ComparisonWindow(app::ResultsTable &table, QWidget *parent)
    : QWidget(parent, Qt::Window), m_table(table)
{
    setObjectName(QStringLiteral("Comparacion"));
    setWindowTitle(QStringLiteral("Comparación de color"));
    setFont(platform::windowFont());
    resize(760, 560);

    auto *referenceLabel = new QLabel(QStringLiteral("&Referencia:"), this);
    m_reference = new QComboBox(this);
    m_reference->setMinimumContentsLength(24);
    m_reference->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    referenceLabel->setBuddy(m_reference);
    auto *toleranceLabel = new QLabel(QStringLiteral("&Tolerancia (ΔE00):"), this);
    m_tolerance = new QLineEdit(QStringLiteral("1,0"), this);
    m_tolerance->setMaximumWidth(60);
    toleranceLabel->setBuddy(m_tolerance);
    m_status = new QLabel(this);
    m_status->setStyleSheet(QStringLiteral("color: #a00000"));

    auto *samplesLabel = new QLabel(QStringLiteral("&Muestras (color: referencia | muestra):"), this);
    m_model = new compare::ComparisonModel(this);
    m_samples = new QTableView(this);
    m_samples->setModel(m_model);
    m_samples->setItemDelegateForColumn(compare::ComparisonModel::SwatchColumn,
                                        new SwatchDelegate(m_samples));
    m_samples->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_samples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_samples->setTabKeyNavigation(false);
    m_samples->verticalHeader()->setDefaultSectionSize(20);
    m_samples->horizontalHeader()->setDefaultSectionSize(60);
    m_samples->setColumnWidth(compare::ComparisonModel::LabelColumn, 140);
    m_samples->setColumnWidth(compare::ComparisonModel::SwatchColumn, 70);
    m_samples->horizontalHeader()->setStretchLastSection(true);
    samplesLabel->setBuddy(m_samples);

    auto *statisticsLabel = new QLabel(QStringLiteral("&Estadística de las filas seleccionadas:"), this);
    m_statisticsLabel = statisticsLabel;
    m_statistics = new QTableWidget(3, 8, this);
    m_statistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statistics->setTabKeyNavigation(false);
    m_statistics->setVerticalHeaderLabels(
        {QStringLiteral("Media"), QStringLiteral("Desv. típica (n−1)"), QStringLiteral("CV (%)")});
    QStringList headings;
    for (const char *heading : kStatisticColumns)
        headings << QString::fromUtf8(heading);
    m_statistics->setHorizontalHeaderLabels(headings);
    m_statistics->verticalHeader()->setDefaultSectionSize(20);
    m_statistics->horizontalHeader()->setDefaultSectionSize(72);
    m_statistics->horizontalHeader()->setMinimumSectionSize(48);
    m_statistics->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_statistics->setFixedHeight(3 * 20 + m_statistics->horizontalHeader()->sizeHint().height() + 4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_statistics->setItem(r, c, item);
        }
    for (int c = kColumnsWithCv; c < 8; ++c) {
        m_statistics->item(2, c)->setText(QStringLiteral("—"));
        m_statistics->item(2, c)->setToolTip(
            c == kColumnsWithCv
                ? QStringLiteral("h* es un ángulo: su coeficiente de variación no tiene sentido")
                : QStringLiteral("%1 tiene signo y puede valer 0: su coeficiente de variación "
                                 "no tiene sentido")
                      .arg(QString::fromUtf8(kStatisticColumns[c])));
    }
    statisticsLabel->setBuddy(m_statistics);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_close = new QPushButton(QStringLiteral("&Cerrar"), this);
    m_close->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(referenceLabel);
    top->addWidget(m_reference);
    top->addSpacing(16);
    top->addWidget(toleranceLabel);
    top->addWidget(m_tolerance);
    top->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_status);
    layout->addWidget(samplesLabel);
    layout->addWidget(m_samples, 1);
    layout->addWidget(statisticsLabel);
    layout->addWidget(m_statistics);
    layout->addWidget(m_summary);
    layout->addLayout(bottom);

    setTabOrder(m_reference, m_tolerance);
    setTabOrder(m_tolerance, m_samples);
    setTabOrder(m_samples, m_statistics);
    setTabOrder(m_statistics, m_close);
    m_reference->setFocus();

    connect(m_reference, &QComboBox::activated, this, [this](int index) {
        m_referenceRow = m_reference->itemData(index).toInt();
        recomputeComparison();
    });
    connect(m_tolerance, &QLineEdit::textChanged, this, &ComparisonWindow::recomputeComparison);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    app::setUpToolWindow(*this, QStringLiteral("'Herramientas|Comparación de color'"), m_table.window());
    connect(&m_table, &app::ResultsTable::changed, this, &ComparisonWindow::refresh);
    connect(&m_table, &app::ResultsTable::selectionChanged, this, [this] {
        m_ownSelection = false;
        if (isVisible())
            recomputeStatistics();
        else
            m_stale = true;
    });
    connect(m_samples->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_ownSelection = true;
        recomputeStatistics();
    });
}

// The window already counts as visible when this event arrives, so refresh does its work here
// instead of marking the data stale again.
void ComparisonWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
}

// The order of the three calls matters: fillReferences may reset m_referenceRow, which the
// comparison reads, and the statistics of an own selection read the rows of the comparison just
// made.
void ComparisonWindow::refresh()
{
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    fillReferences();
    recomputeComparison();
    recomputeStatistics();
}

// The reference is remembered as a row number, not as a sample, so after rows move it denotes
// whatever now stands in that row. If the table shrinks below it, the first row takes over: with
// reference 5 and last row 3, m_referenceRow becomes 1.
void ComparisonWindow::fillReferences()
{
    const platform::CellTable &cells = m_table.cells();
    const int last = colour::lastSampleRow(cells, m_table.nextFreeRow());
    if (m_referenceRow > last)
        m_referenceRow = 1;
    m_reference->clear();
    for (int row = 1; row <= last; ++row) {
        const QString label = cells.cell(1, row).trimmed();
        m_reference->addItem(QStringLiteral("%1: %2").arg(row).arg(label), row);
    }
    // Table rows count from 1 and list entries from 0, so row 3 is entry 2. An empty table selects
    // nothing, and the list is disabled.
    m_reference->setCurrentIndex(last == 0 ? -1 : m_referenceRow - 1);
    m_reference->setEnabled(last > 0);
}

// Hands the model the current table, reference and tolerance, then gathers what went wrong from
// its result. An unreadable tolerance is passed on as an empty value, so the model is recomputed
// all the same.
void ComparisonWindow::recomputeComparison()
{
    QString toleranceReason;
    const std::optional<double> tolerance = compare::parseTolerance(m_tolerance->text(), &toleranceReason);
    m_model->recompute(m_table.cells(), m_table.nextFreeRow(), m_referenceRow, tolerance);
    const compare::Comparison &comparison = m_model->comparison();
    QStringList problems;
    // An empty table hides the message about the reference, which would only repeat the cause. The
    // tolerance is checked separately, so its message can appear beside either one.
    if (comparison.rows.empty())
        problems << QStringLiteral("La tabla no tiene muestras.");
    else if (!comparison.reference)
        problems << QStringLiteral("La referencia no se puede leer: %1.").arg(comparison.referenceReason);
    if (!tolerance)
        problems << toleranceReason + QLatin1Char('.');
    m_status->setText(problems.join(QLatin1Char(' ')));
    m_status->setVisible(!problems.isEmpty());
}

void ComparisonWindow::recomputeStatistics()
{
    QList<int> chosen;
    if (m_ownSelection) {
        const compare::Comparison &comparison = m_model->comparison();
        for (const QModelIndex &index : m_samples->selectionModel()->selectedRows())
            if (std::size_t(index.row()) < comparison.rows.size())
                chosen.append(comparison.rows[std::size_t(index.row())].row);
    } else {
        chosen = m_table.selectedRows();
    }
    const QList<int> rows
        = compare::statisticsRows(chosen, colour::lastSampleRow(m_table.cells(), m_table.nextFreeRow()));
    m_statisticsLabel->setText(compare::statisticsLabel(rows));
    const compare::RowsStatistics s
        = compare::statisticsOfRows(m_table.cells(), std::span<const int>(rows.data(), rows.size()));
    for (int c = 0; c < 8; ++c) {
        const compare::ColumnStatistics &column = s.statistics.columns[static_cast<std::size_t>(c)];
        m_statistics->item(0, c)->setText(shown(column.mean, kStatisticDecimals));
        m_statistics->item(1, c)->setText(shown(column.sd, kStatisticDecimals));
        if (c < kColumnsWithCv)
            m_statistics->item(2, c)->setText(shown(column.cv, 2));
    }
    QString summary = QStringLiteral("n = %1; ΔE00 medio al color medio: %2")
                          .arg(s.statistics.n)
                          .arg(shown(s.statistics.meanDeltaE00, 2));
    if (!s.leftOut.isEmpty())
        summary += QStringLiteral("\nFilas no incluidas: ") + s.leftOut.join(QStringLiteral("; "));
    m_summary->setText(summary);
}
