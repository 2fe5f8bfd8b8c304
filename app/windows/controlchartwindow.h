#pragma once
// "Gráfico de control": a control wine's charts for L*, a*, b*, C*, h* and
// ΔE00 to the baseline's mean colour, each with its centre line, ±2 s
// (warning) and ±3 s (action) lines, the runs that break a rule in red
// (history/chartlayout.h), and the list of violations beside them (date,
// quantity, rule, value, z). The person searches the history's labels,
// chooses the control wine and the baseline (the first N runs, 20 at
// first, or a date range) and presses Mostrar (or Enter on the wine).
// Exports: the charts and the list as PNG or PDF; the runs, z-scores,
// rules and limits as CSV. Non-modal; Esc or Cerrar closes it.
// A refused baseline, or a wine without colour runs (one recorded with its
// OIV indices alone: "Nada que dibujar: <label> no tiene mediciones de
// color"), is shown in the error box and leaves the charts as they were;
// the list offers only wines with colour runs. The charts come from the history plot module (historyplot.h);
// making the window raises platform::Error when it is missing.

#include "app/windows/exportfile.h"
#include "app/windows/historyplot.h"
#include "app/windows/statusline.h"
#include "history/controlchart.h"

#include <QList>
#include <QWidget>

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace platform {
class Messages;
}

class ControlChartWindow : public QWidget
{
    Q_OBJECT
public:
    ControlChartWindow(app::RunsOfWine runs, app::LabelsMatching labels, platform::Messages &messages,
                       QWidget *parent = nullptr, const QString &modulePath = app::historyPlotModule());

    // Chooses the wine (the history window's selection, say) and shows its
    // charts with the baseline as set.
    void showWine(const QString &label);

    QLineEdit *search() const { return m_search; }
    QListWidget *matches() const { return m_matches; }
    QRadioButton *firstRunsChoice() const { return m_byCount; }
    QSpinBox *baselineRuns() const { return m_count; }
    QRadioButton *dateRangeChoice() const { return m_byDate; }
    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QPushButton *showButton() const { return m_show; }
    // One row per run that broke a rule, its rules and values beneath: the
    // latest kListedRuns of them, after a row that counts the others.
    static constexpr qsizetype kListedRuns = 1000;
    QTreeWidget *violations() const { return m_violations; }
    QWidget *chartsArea() const { return m_area; }
    app::StatusLine *statusLine() const { return m_status; }
    QLabel *heading() const { return m_heading; }
    // The charts' widgets, in the charts' order.
    QList<QWidget *> plots() const
    {
        QList<QWidget *> widgets;
        for (app::HistoryPlot *plot : m_plots)
            widgets.append(plot->widget());
        return widgets;
    }
    QPushButton *exportPngButton() const { return m_exportPng; }
    QPushButton *exportPdfButton() const { return m_exportPdf; }
    QPushButton *exportCsvButton() const { return m_exportCsv; }
    // What the six charts show now.
    const history::ControlLayout &layout() const { return m_layout; }
    QString wine() const { return m_wine; }

private:
    void listMatches();
    void showChosen();
    history::BaselineChoice baseline() const;
    void exportAs(app::ExportKind kind);

    app::RunsOfWine m_runs;
    app::LabelsMatching m_labels;
    platform::Messages &m_messages;
    QString m_wine;
    std::optional<history::ControlChart> m_chart;
    history::ControlLayout m_layout;
    QList<app::HistoryPlot *> m_plots;
    QLineEdit *m_search = nullptr;
    QListWidget *m_matches = nullptr;
    QRadioButton *m_byCount = nullptr;
    QSpinBox *m_count = nullptr;
    QRadioButton *m_byDate = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_show = nullptr;
    QLabel *m_heading = nullptr;
    QTreeWidget *m_violations = nullptr;
    QWidget *m_area = nullptr;
    QWidget *m_charts = nullptr; // the six charts, without the list
    app::StatusLine *m_status = nullptr;
    QPushButton *m_exportPng = nullptr;
    QPushButton *m_exportPdf = nullptr;
    QPushButton *m_exportCsv = nullptr;
    QPushButton *m_close = nullptr;
};
