#pragma once
// "Comparación de color": every sample of the results table compared with a
// reference row (its swatch beside the reference's, ΔL*, Δa*, Δb*, ΔC*, ΔH*,
// ΔE*ab, ΔE00 and a verdict against a tolerance in ΔE00), and the replicate
// statistics of the rows selected in the main table or in the window's own
// table, whichever was selected last; the label above them names the rows.
// The coefficient of variation is shown for X, Y, Z, L* and C* only: for a
// hue angle or a signed a* or b* near 0 it means nothing. Non-modal; the main
// window makes it on first use and keeps it (a child of the main window).
// It follows the table: it recomputes on the main window's tableChanged()
// and when the main table's selection moves, and while it is hidden it
// waits until it is shown again.
//
// Values are the table's cells as shown; a row that cannot be read shows "—"
// and the reason as its tooltip, never an error box.

#include "app/windows/resultstable.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace compare {
class ComparisonModel;
}

class ComparisonWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ComparisonWindow(app::ResultsTable &table, QWidget *parent);

    // Reads the table again (the window does it by itself on every change).
    void refresh();

    QComboBox *reference() const { return m_reference; }
    QLineEdit *tolerance() const { return m_tolerance; }
    QTableView *samples() const { return m_samples; }
    QTableWidget *statistics() const { return m_statistics; }
    QLabel *status() const { return m_status; }
    QLabel *statisticsSummary() const { return m_summary; }
    QLabel *statisticsLabel() const { return m_statisticsLabel; }
    compare::ComparisonModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillReferences();
    void recomputeComparison();
    void recomputeStatistics();

    app::ResultsTable &m_table;
    QComboBox *m_reference = nullptr;
    QLineEdit *m_tolerance = nullptr;
    QLabel *m_status = nullptr;
    QTableView *m_samples = nullptr;
    QTableWidget *m_statistics = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_statisticsLabel = nullptr;
    QPushButton *m_close = nullptr;
    compare::ComparisonModel *m_model = nullptr;
    int m_referenceRow = 1; // kept across changes of the table
    bool m_stale = true; // changed while hidden
    bool m_ownSelection = false; // the statistics follow this window's table
};
