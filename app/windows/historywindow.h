#pragma once
// "Historial de muestras": the measurement history searched and browsed
// (label text, a date range, method, wine type, voided records hidden unless
// asked for), one record's observations, results, spectrum and audit trail,
// its corrections and its void, and the chosen records sent to the results
// table or exported as CSV. Non-modal; the main window makes it on first use.
//
// The window reads through a store of its own, opened on the window's thread
// (a Qt SQL connection belongs to the thread that opened it) at the first
// search, and again whenever the place to read changes. Each time it is
// shown it searches again, so it shows what was recorded meanwhile. When it cannot be
// opened, the reason shows in the window's status line, once, and the
// window stays usable; the next search tries again.
//
// The table pages: it asks the store for 200 records at a time as the view
// scrolls, so a search over 100,000 records shows its first page at once.
// The method and wine-type lists are read when the store opens and each time
// the window is shown again (they take a scan of the whole history).

#include "app/windows/historyplot.h"
#include "app/windows/resultstable.h"
#include "app/windows/spectraplot.h"
#include "app/windows/statusline.h"
#include "history/recorder.h"
#include "history/settings.h"
#include "history/store.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;
class EvolutionWindow;
class ControlChartWindow;

namespace platform {
class Messages;
}

namespace app {

class SpectraPlot;

// The records a search found, newest first, fetched a page at a time.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { When, Label, Method, WineType, Analyst, L, A, B, C, H, State, ColumnCount };
    static constexpr int kPage = 200;

    using QAbstractTableModel::QAbstractTableModel;

    // A new search on store (null: nothing to show). Fetches the first page.
    void search(history::Store *store, const history::Filter &filter);
    const history::CurrentRecord &record(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    // Reads one record again after a change.
    void reload(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A page could not be read; the search stops there.
    void failed(const QString &text);

private:
    history::Store *m_store = nullptr;
    history::Filter m_filter;
    std::vector<history::CurrentRecord> m_rows;
    bool m_atEnd = true;
};

class HistoryWindow : public QWidget
{
    Q_OBJECT
public:
    // What the window reads and whom it tells: in the program, the main
    // window's HistoryLink; in tests, a store's location directly.
    struct Source
    {
        std::function<history::Location()> location; // where to read
        std::function<history::Recorder::Status()> status; // where records go, how many wait
        std::function<history::Settings()> settings;
        // The settings dialog's OK: the settings, and the server's password
        // for this run only.
        std::function<void(const history::Settings &, const QString &password)> applySettings;
        // The workstation's own history file (rescue files lie beside it).
        std::function<history::Location()> local;
    };

    // The chosen records go to table.
    HistoryWindow(ResultsTable &table, platform::Messages &messages, Source source, QWidget *parent);
    ~HistoryWindow() override;

    // The search of the controls, from the first page; the count label
    // follows when the event loop next runs.
    void search();
    // The commands, as their buttons run them.
    void correct();
    void voidRecord();
    void restore();
    void sendToTable();
    void exportRecords();
    void openSettings();
    // Incorporar…: a rescue file (one found beside the history, or any file
    // the person chooses), or this workstation's records when the history
    // shown is a shared server, merged into it (by UUID).
    void mergeRecords();
    void verifyIntegrity();
    // The selected wines over time, and the first one's control chart
    // (the windows are made on first use; their charts' module then).
    void showEvolution();
    void showControlChart();

    // Who signs a change: the analyst of the settings, else the login name.
    QString who() const;

    QLineEdit *labelText() const { return m_label; }
    QCheckBox *fromEnabled() const { return m_fromEnabled; }
    QDateEdit *from() const { return m_from; }
    QCheckBox *toEnabled() const { return m_toEnabled; }
    QDateEdit *to() const { return m_to; }
    QComboBox *method() const { return m_method; }
    QComboBox *wineType() const { return m_wineType; }
    QCheckBox *showVoided() const { return m_showVoided; }
    QTableView *records() const { return m_records; }
    HistoryModel *model() const { return m_model; }
    QLabel *countLabel() const { return m_count; }
    QLabel *problemLabel() const { return m_problem; }
    StatusLine *statusLabel() const { return m_status; }
    // What the last command did ("Exportado: 69 registros a historial.csv").
    StatusLine *doneLabel() const { return m_done; }
    QTableWidget *details() const { return m_details; }
    QTableWidget *trail() const { return m_trail; }
    QLabel *spectrumNote() const { return m_spectrumNote; }
    // What the spectrum tab drew last.
    const PlotContent &plottedSpectrum() const { return m_plotted; }
    QPushButton *correctButton() const { return m_correct; }
    QPushButton *voidButton() const { return m_void; }
    QPushButton *restoreButton() const { return m_restore; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    history::Store *store();
    history::Filter filter() const;
    void fillLists();
    void showRecord();
    void showSpectrum(const history::Record &record);
    // A blend trial's wines and its measured blend, or the trials a
    // measured blend was linked to.
    QList<std::pair<QString, QString>> blendRows(const history::CurrentRecord &current);
    void refreshStatus();
    void countFound();
    void changeRecord(const history::CurrentRecord &current, history::Field field, const QString &value,
                      const QString &reason);
    void setVoided(bool voided);
    int currentRow() const;
    // The selected rows' records in the order they were measured.
    std::vector<history::CurrentRecord> selectedRecords() const;
    app::RunsOfWine runsOfWine();
    app::LabelsMatching labelsMatching();
    QStringList chosenWines() const;

    ResultsTable &m_table;
    platform::Messages &m_messages;
    Source m_source;
    std::unique_ptr<history::Store> m_store;
    QString m_storeUri; // the location m_store reads, to see it change

    QLineEdit *m_label = nullptr;
    QCheckBox *m_fromEnabled = nullptr;
    QDateEdit *m_from = nullptr;
    QCheckBox *m_toEnabled = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_method = nullptr;
    QComboBox *m_wineType = nullptr;
    QCheckBox *m_showVoided = nullptr;
    QPushButton *m_search = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_evolutionButton = nullptr;
    QPushButton *m_controlButton = nullptr;
    EvolutionWindow *m_evolution = nullptr;
    ControlChartWindow *m_controlChart = nullptr;
    QTableView *m_records = nullptr;
    HistoryModel *m_model = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_details = nullptr;
    QWidget *m_spectrumPage = nullptr;
    QLabel *m_spectrumNote = nullptr;
    SpectraPlot *m_plot = nullptr;
    PlotContent m_plotted;
    bool m_plotTried = false;
    QTableWidget *m_trail = nullptr;
    QPushButton *m_correct = nullptr;
    QPushButton *m_void = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_settings = nullptr;
    QPushButton *m_merge = nullptr;
    QPushButton *m_verify = nullptr;
    QPushButton *m_close = nullptr;
    StatusLine *m_status = nullptr;
    StatusLine *m_done = nullptr;
    bool m_rowsChosen = false; // rows chosen by the person since the last search
    int m_shownRow = -1; // the row whose record the details show
    QTimer *m_statusTimer = nullptr;
    QTimer *m_countTimer = nullptr;
    history::Filter m_countFilter;
};

} // namespace app
