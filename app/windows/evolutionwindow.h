#pragma once
// "Evolución": the colour of one or more wines over time. The person
// searches the history's labels, ticks the wines to follow, and sees L*,
// C*, h* and ΔE00 to each wine's first measurement against the date, one
// colour per wine with one legend above the charts; hovering a point
// shows its date, label and values; with no wine ticked, or only wines without a colour run, the
// charts give way to a line saying so. The charts export as PNG and as
// PDF. Non-modal; Esc or Cerrar closes it. The charts are drawn by the
// history plot module, loaded when the first of these windows is made
// (historyplot.h); making the window raises platform::Error when the
// module is missing.
//
// The history window makes it with its store's queries; tests with a
// vector behind the two callbacks.

#include "app/windows/exportfile.h"
#include "app/windows/historyplot.h"
#include "app/windows/statusline.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace platform {
class Messages;
}

class EvolutionWindow : public QWidget
{
    Q_OBJECT
public:
    EvolutionWindow(app::RunsOfWine runs, app::LabelsMatching labels, platform::Messages &messages,
                    QWidget *parent = nullptr, const QString &modulePath = app::historyPlotModule());

    // The wines charted, in the order they were ticked.
    QStringList wines() const { return m_wines; }
    // Charts these wines (the history window's selection, say), in place
    // of those ticked before.
    void setWines(const QStringList &labels);

    QLineEdit *search() const { return m_search; }
    QListWidget *matches() const { return m_matches; }
    QWidget *chartsArea() const { return m_area; }
    // Shown in the charts' place, saying why, while no ticked wine has a
    // colour to draw (none ticked, or only records without CIELAB).
    QLabel *nothingToDraw() const { return m_nothing; }
    // The wines' names and colours, once above the four charts.
    QLabel *legend() const { return m_legend; }
    app::StatusLine *statusLine() const { return m_status; }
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
    // What the four charts show now: L*, C*, h*, ΔE00 to the first.
    const QList<history::ChartLayout> &charts() const { return m_layouts; }

private:
    void listMatches();
    void toggled(QListWidgetItem *item);
    void redraw();
    void exportAs(bool pdf);

    app::RunsOfWine m_runs;
    app::LabelsMatching m_labels;
    platform::Messages &m_messages;
    QStringList m_wines;
    QList<history::ChartLayout> m_layouts;
    QList<app::HistoryPlot *> m_plots;
    QLineEdit *m_search = nullptr;
    QListWidget *m_matches = nullptr;
    QWidget *m_area = nullptr;
    QLabel *m_nothing = nullptr;
    QLabel *m_legend = nullptr;
    app::StatusLine *m_status = nullptr;
    QPushButton *m_exportPng = nullptr;
    QPushButton *m_exportPdf = nullptr;
    QPushButton *m_close = nullptr;
};
