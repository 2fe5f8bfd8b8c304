#include "app/windows/historywindow.h"

#include "app/windows/exportfile.h"
#include "app/windows/recordsexport.h"
#include "app/windows/statusline.h"
#include "app/windows/toolwindows.h"

#include "app/windows/controlchartwindow.h"
#include "app/windows/evolutionwindow.h"

#include "app/windows/historysettingsdialog.h"
#include "app/windows/spectraplot.h"
#include "colour/coordinates.h"
#include "colour/indices.h"
#include "colour/wavelengths.h"
#include "diagram/plotaxis.h"
#include "exchange/tableformats.h"
#include "exchange/textfile.h"
#include "history/export.h"
#include "history/recordfields.h"
#include "history/recordsreport.h"
#include "history/rescue.h"
#include "history/shownhistory.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "spectra/cietables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace app {

namespace {

// First entry of both filter lists. filter() recognises it by its index, 0, and not by its text,
// so a stored value spelled the same could still be searched for.
const QString kAll = QStringLiteral("Todos");

// The counter is shared by the whole process and atomic, so two stores opened from here cannot get
// the same name, even when the local one follows a failed attempt at the server: the names run
// zintra-historywindow-0, zintra-historywindow-1 and so on.
QString uniqueConnectionName()
{
    static std::atomic<int> next {0};
    return QStringLiteral("zintra-historywindow-%1").arg(next++);
}

// The location's identity, password left out.
QString identity(const history::Location &location)
{
    // The kind goes in front so that two kinds of location with the same URI text still compare as
    // different. store() compares this string to decide whether the open store can be kept.
    return QString::number(int(location.kind)) + QLatin1Char('|') + location.uri();
}

// Measured order: the instant, then the order the store received them in.
bool measuredBefore(const history::CurrentRecord &a, const history::CurrentRecord &b)
{
    // Instants are compared in milliseconds since the epoch, so the UTC offset a record was taken
    // at plays no part. The row id settles ties, which gives std::sort a definite order for
    // samples measured in the same millisecond.
    const qint64 ta = a.record.instant.toMSecsSinceEpoch(), tb = b.record.instant.toMSecsSinceEpoch();
    return ta != tb ? ta < tb : a.rowId < b.rowId;
}

// One NaN among the eight coordinates is enough to count the record as colourless; sendToTable()
// leaves such records out instead of passing NaN to the results table.
bool hasColour(const history::Record &r)
{
    for (double v : {r.X, r.Y, r.Z, r.L, r.C, r.h, r.a, r.b})
        if (std::isnan(v))
            return false;
    return true;
}

// The editable flag is left out, while selectable and enabled stay so that the person can still
// pick the cell. The table that receives the item through setItem() takes ownership of it.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

// ---- HistoryModel

void HistoryModel::search(history::Store *store, const history::Filter &filter)
{
    // The store, the filter and the rows change inside one model reset, so the view cannot ask for
    // a row of the old search with the new store. The reset also makes the window run
    // showRecord(), which empties the details while there are no rows yet.
    beginResetModel();
    m_store = store;
    m_filter = filter;
    m_rows.clear();
    // Without a store the model counts as read to the end, which is what keeps fetchMore() from
    // following the null pointer.
    m_atEnd = store == nullptr;
    endResetModel();
    // The first page is read here, after the reset has closed, because fetchMore() announces its
    // rows with beginInsertRows() and that must not be nested inside a reset. It lets the caller
    // look at rowCount() as soon as search() returns.
    if (canFetchMore({}))
        fetchMore({});
}

// Reads one row again after a change. The filter is not applied anew: a record voided while voided
// ones are hidden stays in the list, in grey, until the next search. If the store no longer finds
// the uuid, the row keeps what it had.
void HistoryModel::reload(int row)
{
    if (!m_store || row < 0 || row >= rowCount())
        return;
    auto &current = m_rows[std::size_t(row)];
    if (auto fresh = m_store->get(current.record.uuid)) {
        // The row keeps the row id it was found with, since measuredBefore() breaks ties by it.
        fresh->rowId = current.rowId;
        current = std::move(*fresh);
    }
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// Counts the rows fetched so far, not the records the search finds; the total comes from
// HistoryWindow::countFound(). A valid parent gets 0 because a table's cells have no children.
int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The current values (label, voided state) come from the CurrentRecord, where corrections show;
// the method, the wine type and the measured figures come from the record inside it.
QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const history::CurrentRecord &current = m_rows[std::size_t(index.row())];
    const history::Record &r = current.record;
    if (role == Qt::ForegroundRole)
        return current.voided ? QVariant(QColor(Qt::gray)) : QVariant();
    // The range test relies on the five colour columns being declared together, with L first and H
    // last. A column put between them would be right-aligned too.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= L && index.column() <= H ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                          : QVariant();
    // The tooltip repeats the cell's text, so a value cut short by a narrow column can be read in
    // full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // The table's cells hold X, Y, Z, L*, C*, h*, a*, b* as the results
    // table showed them, with the decimal comma of every number read
    // outside that table.
    const auto cell = [&r](int i) { return platform::withDecimalComma(r.cells[std::size_t(i)]); };
    // The columns run L*, a*, b*, C*, h*, but the stored cells run X, Y, Z, L*, C*, h*, a*, b*.
    // That is why the indices are not consecutive: the a* column reads cell 6 and the C* column
    // cell 4.
    switch (index.column()) {
    case When:
        return history::localTimeText(r);
    case Label:
        return current.label;
    case Method:
        return r.method;
    case WineType:
        return r.wineType;
    case Analyst:
        return history::recordedBy(current);
    case L:
        return cell(3);
    case A:
        return cell(6);
    case B:
        return cell(7);
    case C:
        return cell(4);
    case H:
        return cell(5);
    case State:
        return history::stateText(current);
    }
    return {};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Headings are matched to columns by position alone, so a column added or moved in the enum
    // needs the same change here.
    static const char *const headings[ColumnCount]
        = {"Fecha y hora", "Etiqueta", "Método", "Tipo de vino", "Analista", "L*",
           "a*",           "b*",       "C*",     "h*",           "Estado"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(headings[section]) : QVariant();
}

// The view asks this as the person scrolls and calls fetchMore() while the answer is yes. The end
// is reached with a short page, a failed read or no store.
bool HistoryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void HistoryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // The page is read in full before the model announces anything, so a read that throws leaves
    // the rows already shown untouched.
    std::vector<history::CurrentRecord> page;
    try {
        // The first page has no cursor; later ones continue after the last row held. Because the
        // position comes from that row and not from a row count, the rows must stay in the order
        // the store gave them.
        page = m_store->find(m_filter, kPage,
                             m_rows.empty() ? std::optional<history::Cursor>()
                                            : history::Store::cursorAfter(m_rows.back()));
    } catch (const platform::Error &error) {
        // A failed read ends the paging; otherwise the view would repeat the failing query each
        // time it asked for more rows. The next search() sets the flag afresh.
        m_atEnd = true;
        emit failed(QString::fromStdString(error.text()));
        return;
    }
    // A page shorter than kPage is the last one. When the records found are an exact multiple of
    // kPage, one more read is needed: it comes back empty, sets the flag and returns.
    m_atEnd = page.size() < std::size_t(kPage);
    if (page.empty())
        return;
    // The last row of the range is inclusive: 5 records added to 200 rows are announced as 200 to
    // 204. An empty page would give an inverted range, hence the return above.
    beginInsertRows({}, rowCount(), rowCount() + int(page.size()) - 1);
    std::move(page.begin(), page.end(), std::back_inserter(m_rows));
    endInsertRows();
}

// ---- HistoryWindow

HistoryWindow::HistoryWindow(ResultsTable &table, platform::Messages &messages, Source source,
                             QWidget *parent)
    : QWidget(parent, Qt::Window), m_table(table), m_messages(messages), m_source(std::move(source))
{
    setObjectName(QStringLiteral("Historial"));
    setWindowTitle(QStringLiteral("Historial de muestras"));
    setFont(platform::windowFont());
    resize(980, 680);

    // The search.
    auto *labelCaption = new QLabel(QStringLiteral("&Etiqueta:"), this);
    m_label = new QLineEdit(this);
    m_label->setMaxLength(1 << 20);
    labelCaption->setBuddy(m_label);
    const QDate today = QDate::currentDate();
    m_fromEnabled = new QCheckBox(QStringLiteral("&Desde:"), this);
    m_from = new QDateEdit(today.addMonths(-1), this);
    m_toEnabled = new QCheckBox(QStringLiteral("&Hasta:"), this);
    m_to = new QDateEdit(today, this);
    for (QDateEdit *date : {m_from, m_to}) {
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        date->setEnabled(false);
    }
    connect(m_fromEnabled, &QCheckBox::toggled, m_from, &QWidget::setEnabled);
    connect(m_toEnabled, &QCheckBox::toggled, m_to, &QWidget::setEnabled);
    auto *methodCaption = new QLabel(QStringLiteral("&Método:"), this);
    m_method = new QComboBox(this);
    m_method->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    methodCaption->setBuddy(m_method);
    auto *wineCaption = new QLabel(QStringLiteral("&Tipo de vino:"), this);
    m_wineType = new QComboBox(this);
    m_wineType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    wineCaption->setBuddy(m_wineType);
    for (QComboBox *list : {m_method, m_wineType})
        list->addItem(kAll);
    m_showVoided = new QCheckBox(QStringLiteral("Mostrar an&uladas"), this);
    m_search = new QPushButton(QStringLiteral("&Buscar"), this);
    m_search->setAutoDefault(false);

    auto *searchGrid = new QGridLayout;
    searchGrid->addWidget(labelCaption, 0, 0);
    searchGrid->addWidget(m_label, 0, 1, 1, 3);
    searchGrid->addWidget(m_fromEnabled, 0, 4);
    searchGrid->addWidget(m_from, 0, 5);
    searchGrid->addWidget(m_toEnabled, 0, 6);
    searchGrid->addWidget(m_to, 0, 7);
    searchGrid->addWidget(methodCaption, 1, 0);
    searchGrid->addWidget(m_method, 1, 1);
    searchGrid->addWidget(wineCaption, 1, 2);
    searchGrid->addWidget(m_wineType, 1, 3);
    searchGrid->addWidget(m_showVoided, 1, 4, 1, 2);
    searchGrid->addWidget(m_search, 1, 7);
    searchGrid->setColumnStretch(1, 1);
    searchGrid->setColumnStretch(3, 1);

    m_problem = new QLabel(this);
    m_problem->setStyleSheet(QStringLiteral("color: #a00000"));
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    // A server's reason or a long path wraps or is cut; it never widens the
    // window beyond the screen.
    m_problem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_problem->hide();

    // The records.
    auto *recordsCaption = new QLabel(QStringLiteral("Re&gistros:"), this);
    m_count = new QLabel(this);
    m_model = new HistoryModel(this);
    m_records = new QTableView(this);
    m_records->setModel(m_model);
    m_records->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_records->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_records->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_records->setTabKeyNavigation(false);
    m_records->setWordWrap(false);
    m_records->verticalHeader()->hide();
    m_records->verticalHeader()->setDefaultSectionSize(20);
    m_records->horizontalHeader()->setDefaultSectionSize(60);
    m_records->setColumnWidth(HistoryModel::When, 130);
    m_records->setColumnWidth(HistoryModel::Label, 160);
    m_records->setColumnWidth(HistoryModel::Method, 130);
    m_records->setColumnWidth(HistoryModel::WineType, 100);
    m_records->setColumnWidth(HistoryModel::Analyst, 90);
    m_records->horizontalHeader()->setStretchLastSection(true);
    widenToTexts(*m_records, HistoryModel::Method,
                 {history::kMethodFourWavelengths, history::kMethodFullSpectrum, history::kMethodOivIndices,
                  history::kMethodBlendTrial});
    widenToTexts(*m_records, HistoryModel::WineType, {QStringLiteral("Blanco, Brandy")});
    widenToHeadings(*m_records);
    recordsCaption->setBuddy(m_records);

    // The selected record.
    m_tabs = new QTabWidget(this);
    m_details = new QTableWidget(0, 2, this);
    m_details->setHorizontalHeaderLabels({QStringLiteral("Dato"), QStringLiteral("Valor")});
    m_trail = new QTableWidget(0, 6, this);
    m_trail->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Quién"),
                                        QStringLiteral("Campo"), QStringLiteral("Valor anterior"),
                                        QStringLiteral("Valor nuevo"), QStringLiteral("Motivo")});
    for (QTableWidget *table : {m_details, m_trail}) {
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setTabKeyNavigation(false);
        table->setWordWrap(false);
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(20);
        table->horizontalHeader()->setStretchLastSection(true);
    }
    m_details->setColumnWidth(0, 220);
    m_trail->setColumnWidth(0, 130);
    m_spectrumPage = new QWidget(this);
    m_spectrumNote = new QLabel(m_spectrumPage);
    m_spectrumNote->setWordWrap(true);
    m_spectrumNote->setTextFormat(Qt::PlainText);
    auto *spectrumLayout = new QVBoxLayout(m_spectrumPage);
    spectrumLayout->addWidget(m_spectrumNote);
    m_tabs->addTab(m_details, QStringLiteral("Observaciones &y resultados"));
    m_tabs->addTab(m_spectrumPage, QStringLiteral("Es&pectro"));
    m_tabs->addTab(m_trail, QStringLiteral("Tra&zabilidad"));

    auto *splitter = new QSplitter(Qt::Vertical, this);
    auto *recordsPane = new QWidget(splitter);
    auto *recordsLayout = new QVBoxLayout(recordsPane);
    recordsLayout->setContentsMargins(0, 0, 0, 0);
    auto *recordsHeading = new QHBoxLayout;
    recordsHeading->addWidget(recordsCaption);
    recordsHeading->addStretch(1);
    recordsHeading->addWidget(m_count);
    recordsLayout->addLayout(recordsHeading);
    recordsLayout->addWidget(m_records, 1);
    splitter->addWidget(recordsPane);
    splitter->addWidget(m_tabs);
    splitter->setSizes({360, 260});

    // The commands.
    m_correct = new QPushButton(QStringLiteral("C&orregir…"), this);
    m_void = new QPushButton(QStringLiteral("&Anular…"), this);
    m_restore = new QPushButton(QStringLiteral("Re&staurar…"), this);
    m_send = new QPushButton(QStringLiteral("Enviar a &la tabla"), this);
    m_export = new QPushButton(QStringLiteral("E&xportar…"), this);
    m_evolutionButton = new QPushButton(QStringLiteral("E&volución…"), this);
    m_controlButton = new QPushButton(QStringLiteral("Gráfico de cont&rol…"), this);
    m_settings = new QPushButton(QStringLiteral("Con&figuración…"), this);
    m_close = new QPushButton(QStringLiteral("&Cerrar"), this);
    m_merge = new QPushButton(QStringLiteral("I&ncorporar…"), this);
    m_merge->setToolTip(QStringLiteral("Incorpora al historial un archivo de rescate o, con un servidor "
                                       "compartido, los registros de este equipo (ninguno dos veces)"));
    for (QPushButton *button : {m_correct, m_void, m_restore, m_send, m_export, m_evolutionButton,
                                m_controlButton, m_settings, m_merge, m_close})
        button->setAutoDefault(false);
    auto *commands = new QHBoxLayout;
    for (QPushButton *button :
         {m_correct, m_void, m_restore, m_send, m_export, m_evolutionButton, m_controlButton})
        commands->addWidget(button);
    commands->addStretch(1);
    commands->addWidget(m_merge);
    // Recomputes the history's chain: what was changed outside the program.
    m_verify = new QPushButton(QStringLiteral("Verificar &integridad"), this);
    m_verify->setAutoDefault(false);
    commands->addWidget(m_verify);
    connect(m_verify, &QPushButton::clicked, this, &HistoryWindow::verifyIntegrity);
    commands->addWidget(m_settings);
    commands->addWidget(m_close);

    m_done = new StatusLine(this);
    // Where the records go: a long problem or rescue path is cut at the
    // window's edge, the whole of it in the tooltip.
    m_status = new StatusLine(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchGrid);
    layout->addWidget(m_problem);
    layout->addWidget(splitter, 1);
    layout->addLayout(commands);
    layout->addWidget(m_done);
    layout->addWidget(m_status);

    QWidget *order[] = {m_label,  m_fromEnabled,     m_from,          m_toEnabled, m_to,
                        m_method, m_wineType,        m_showVoided,    m_search,    m_records,
                        m_tabs,   m_correct,         m_void,          m_restore,   m_send,
                        m_export, m_evolutionButton, m_controlButton, m_settings,  m_close};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    m_label->setFocus();

    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(1000);
    connect(m_statusTimer, &QTimer::timeout, this, &HistoryWindow::refreshStatus);
    m_countTimer = new QTimer(this);
    m_countTimer->setSingleShot(true);
    m_countTimer->setInterval(0);
    connect(m_countTimer, &QTimer::timeout, this, &HistoryWindow::countFound);

    connect(m_search, &QPushButton::clicked, this, &HistoryWindow::search);
    connect(m_label, &QLineEdit::returnPressed, this, &HistoryWindow::search);
    connect(m_model, &HistoryModel::failed, this, [this](const QString &text) {
        m_problem->setText(platform::withFullStop(text));
        m_problem->show();
        // A server that stopped answering is opened afresh by the next
        // search (this workstation's records meanwhile, if it is still down).
        if (m_store && m_store->location().isShared())
            m_storeUri.clear();
    });
    // A click changes both the current row and the selection: the record is
    // read once.
    const auto showMoved = [this] {
        if (currentRow() != m_shownRow)
            showRecord();
    };
    connect(m_records->selectionModel(), &QItemSelectionModel::currentRowChanged, this, showMoved);
    connect(m_records->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, showMoved] {
        m_rowsChosen = true;
        showMoved();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &HistoryWindow::showRecord);
    connect(m_correct, &QPushButton::clicked, this, &HistoryWindow::correct);
    connect(m_void, &QPushButton::clicked, this, &HistoryWindow::voidRecord);
    connect(m_restore, &QPushButton::clicked, this, &HistoryWindow::restore);
    connect(m_send, &QPushButton::clicked, this, &HistoryWindow::sendToTable);
    connect(m_export, &QPushButton::clicked, this, &HistoryWindow::exportRecords);
    connect(m_evolutionButton, &QPushButton::clicked, this, &HistoryWindow::showEvolution);
    connect(m_controlButton, &QPushButton::clicked, this, &HistoryWindow::showControlChart);
    connect(m_settings, &QPushButton::clicked, this, &HistoryWindow::openSettings);
    connect(m_merge, &QPushButton::clicked, this, &HistoryWindow::mergeRecords);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    setUpToolWindow(*this, QStringLiteral("'Herramientas|Historial de muestras'"));

    showRecord();
    refreshStatus();
}

HistoryWindow::~HistoryWindow()
{
    // The model holds a pointer to the store.
    m_model->search(nullptr, {});
}

void HistoryWindow::countFound()
{
    // The count runs after search() has returned, and by then another command may have closed the
    // store.
    if (!m_store)
        return;
    try {
        // The filter saved by search() is used, so the total belongs to the rows on screen even if
        // the fields have been edited since.
        const int n = m_store->count(m_countFilter);
        m_count->setText(n == 1 ? QStringLiteral("1 registro") : QStringLiteral("%1 registros").arg(n));
        const history::Location local = m_source.local ? m_source.local() : history::Location();
        // The hint appears under three conditions: nothing was found, the store shown is the
        // shared server, and this workstation's own file is among those that can be merged. With
        // no local location, it cannot appear unless an empty path is a candidate.
        if (n == 0 && m_store->location().isShared()
            && history::mergeCandidates(local, m_store->location()).contains(local.sqlitePath)) {
            m_problem->setText(
                QStringLiteral("El servidor no tiene registros; los de este equipo están en %1. "
                               "«Incorporar…» los envía al servidor, ninguno dos veces.")
                    .arg(QDir::toNativeSeparators(local.sqlitePath)));
            m_problem->show();
        }
    } catch (const platform::Error &error) {
        // Removes the "Contando…" that search() left, which would otherwise stay on screen as if
        // the count were still running.
        m_count->clear();
        m_problem->setText(platform::withFullStop(QString::fromStdString(error.text())));
        m_problem->show();
    }
}

void HistoryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opened again from the menu, it shows what was recorded meanwhile. The
    // lists take a scan of the whole history: read when the window opens,
    // not at each search.
    if (!event->spontaneous()) {
        // With no store open yet, the search() below opens one through store(), which fills the
        // lists itself; filling them here as well would scan the history twice.
        if (m_store)
            fillLists();
        search();
    }
    refreshStatus();
    m_statusTimer->start();
    m_label->setFocus();
}

void HistoryWindow::hideEvent(QHideEvent *event)
{
    m_statusTimer->stop();
    QWidget::hideEvent(event);
}

// The charts read the wines' runs through the window's own store.
app::RunsOfWine HistoryWindow::runsOfWine()
{
    // The store is asked for at each call and not captured once, because store() may have replaced
    // it since the chart window was made. The callback captures this window, which is also the
    // charts' parent.
    return [this](const QString &label) {
        history::Store *s = store();
        // The problem label already holds the reason the store did not open, ending in a full
        // stop. chopped(1) removes that stop, as error texts here are carried without one: "Sin
        // respuesta." is thrown as "Sin respuesta".
        if (!s)
            throw platform::Error(m_problem->text().chopped(1).toStdString());
        return s->colourRuns(label);
    };
}

app::LabelsMatching HistoryWindow::labelsMatching()
{
    return [this](const QString &text) {
        history::Store *s = store();
        // Unlike runsOfWine(), this gives an empty list when there is no store, so looking for
        // labels does not raise an error.
        return s ? s->labels(text) : QStringList();
    };
}

// The selected records' labels, or the label typed in the search.
QStringList HistoryWindow::chosenWines() const
{
    // Gives each label once, in the order the wines were first measured, because selectedRecords()
    // is sorted. The labels are the corrected ones. With nothing selected the list is empty.
    QStringList labels;
    for (const history::CurrentRecord &current : selectedRecords())
        if (!labels.contains(current.label))
            labels << current.label;
    return labels;
}

void HistoryWindow::showEvolution()
{
    platform::guarded(m_messages, this, [this] {
        // The chart window is made at the first request and then reused. Having this window as
        // parent ties its lifetime to it, and the Qt::Window flag keeps it a window of its own
        // instead of a panel drawn inside this one.
        if (!m_evolution) {
            m_evolution = new EvolutionWindow(runsOfWine(), labelsMatching(), m_messages, this);
            m_evolution->setWindowFlag(Qt::Window);
        }
        m_evolution->setWines(chosenWines());
        m_evolution->show();
        m_evolution->raise();
        m_evolution->activateWindow();
    });
}

void HistoryWindow::showControlChart()
{
    platform::guarded(m_messages, this, [this] {
        if (!m_controlChart) {
            m_controlChart = new ControlChartWindow(runsOfWine(), labelsMatching(), m_messages, this);
            m_controlChart->setWindowFlag(Qt::Window);
        }
        // The control chart shows one wine, so with several selected it takes the one measured
        // earliest. With none selected, a chart already open keeps the wine it had.
        const QStringList wines = chosenWines();
        if (!wines.isEmpty())
            m_controlChart->showWine(wines.first());
        m_controlChart->show();
        m_controlChart->raise();
        m_controlChart->activateWindow();
    });
}

history::Store *HistoryWindow::store()
{
    const history::Location location = m_source.location ? m_source.location() : history::Location();
    const QString wanted = identity(location);
    if (m_store && m_storeUri == wanted)
        return m_store.get();
    m_model->search(nullptr, {});
    m_store.reset();
    m_storeUri.clear();
    // With the shared server down, this workstation's records are shown,
    // those not sent yet marked so; the next search tries the server.
    history::ShownHistory shown = history::openShownHistory(
        location, m_source.local ? std::optional(m_source.local()) : std::nullopt, uniqueConnectionName());
    m_store = std::move(shown.store);
    if (shown.problem.isEmpty()) {
        m_storeUri = wanted;
        m_problem->clear();
        m_problem->hide();
    } else {
        m_problem->setText(shown.problem);
        m_problem->show();
    }
    if (m_store)
        fillLists();
    return m_store.get();
}

history::Filter HistoryWindow::filter() const
{
    // A field left unset puts no condition on the search: an unticked date, or a list at its first
    // entry, keeps the default of history::Filter.
    history::Filter f;
    f.labelText = m_label->text();
    if (m_fromEnabled->isChecked())
        f.from = platform::firstInstantOf(m_from->date());
    // Taking the first instant of one day and the last of the other includes both days whole: with
    // 05/03 in both dates, a sample measured on 05/03 at 18:00 is found.
    if (m_toEnabled->isChecked())
        f.to = platform::lastInstantOf(m_to->date());
    if (m_method->currentIndex() > 0)
        f.method = m_method->currentText();
    if (m_wineType->currentIndex() > 0)
        f.wineType = m_wineType->currentText();
    f.includeVoided = m_showVoided->isChecked();
    return f;
}

void HistoryWindow::fillLists()
{
    // Needs an open store; both callers make sure of it. Each list is rebuilt while keeping the
    // person's choice.
    const std::pair<QComboBox *, history::Store::ValueList> lists[]
        = {{m_method, history::Store::ValueList::Method}, {m_wineType, history::Store::ValueList::WineType}};
    for (const auto &[list, column] : lists) {
        // Read before clear(), which would lose it. Index 0 means no choice and is remembered as
        // an empty text.
        const QString chosen = list->currentIndex() > 0 ? list->currentText() : QString();
        QStringList values;
        try {
            values = m_store->distinctValues(column);
        } catch (const platform::Error &) {
            // The search says what is wrong with the store.
        }
        list->clear();
        list->addItem(kAll);
        // The value is stored as item data too, so findData() below looks among stored values
        // only; the first entry carries no data and cannot be mistaken for one.
        for (const QString &value : values)
            list->addItem(value, value);
        // A chosen value the store does not have is added back at the end. Without this the list
        // would fall back to its first entry, and the next search would silently return more than
        // was asked for.
        if (!chosen.isEmpty()) {
            int index = list->findData(chosen);
            if (index < 0) {
                list->addItem(chosen, chosen);
                index = list->count() - 1;
            }
            list->setCurrentIndex(index);
        }
    }
}

void HistoryWindow::search()
{
    // Each search says afresh what is wrong, if anything: a notice of the
    // last one ("El servidor no tiene registros…") does not outlive it.
    m_problem->clear();
    m_problem->hide();
    history::Store *s = store();
    if (!s) {
        m_model->search(nullptr, {});
        m_countTimer->stop();
        m_count->setText(QStringLiteral("0 registros"));
        return;
    }
    const history::Filter f = filter();
    m_model->search(s, f);
    // A server that answered before and stops now fails at the first page
    // (its connection is cached): opened afresh at once, this search shows
    // this workstation's records instead of an empty table.
    if (m_storeUri.isEmpty() && s->location().isShared()) {
        s = store();
        if (!s) {
            m_count->setText(QStringLiteral("0 registros"));
            return;
        }
        m_model->search(s, f);
    }
    // The count scans every record the search finds: it follows once the
    // first page shows.
    m_count->setText(QStringLiteral("Contando…"));
    m_countFilter = f;
    m_countTimer->start();
    if (m_model->rowCount() > 0)
        m_records->selectRow(0);
    // The first row is highlighted to show its details, not chosen: the
    // commands on chosen rows take every record found until the person
    // chooses.
    m_rowsChosen = false;
}

int HistoryWindow::currentRow() const
{
    // The record shown and acted on is the highlighted one: the current row
    // when it is selected, else the first selected row (Ctrl+arrows move the
    // current row without selecting it); none without a selection.
    const QItemSelectionModel *selection = m_records->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), {}))
        return current.row();
    int first = -1;
    for (const QModelIndex &index : selection->selectedRows())
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}

void HistoryWindow::showRecord()
{
    const int row = currentRow();
    m_shownRow = row;
    const bool chosen = row >= 0 && row < m_model->rowCount();
    m_correct->setEnabled(chosen);
    m_void->setEnabled(chosen && !m_model->record(row).voided);
    m_restore->setEnabled(chosen && m_model->record(row).voided);
    m_details->setRowCount(0);
    m_trail->setRowCount(0);
    if (!chosen) {
        m_spectrumNote->setText(QStringLiteral("Ningún registro elegido."));
        if (m_plot)
            m_plot->widget()->hide();
        return;
    }
    // The search leaves the spectra out; the record read alone has its own.
    history::CurrentRecord current = m_model->record(row);
    if (m_store) {
        try {
            if (auto whole = m_store->get(current.record.uuid))
                current = std::move(*whole);
        } catch (const platform::Error &error) {
            m_problem->setText(platform::withFullStop(QString::fromStdString(error.text())));
            m_problem->show();
        }
    }
    const history::Record &r = current.record;
    QList<std::pair<QString, QString>> rows;
    for (const history::RecordField &field : history::recordFields(current))
        rows.append({field.name, field.number ? platform::withDecimalComma(field.text) : field.text});
    if (m_store)
        rows += blendRows(current);
    m_details->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        m_details->setItem(i, 0, readOnlyItem(rows[i].first));
        m_details->setItem(i, 1, readOnlyItem(rows[i].second));
    }
    if (m_store) {
        try {
            const std::vector<history::AuditEntry> trail = m_store->trail(r.uuid);
            m_trail->setRowCount(int(trail.size()));
            for (int i = 0; i < int(trail.size()); ++i) {
                const history::AuditEntry &e = trail[std::size_t(i)];
                const QString when = e.instant.toOffsetFromUtc(e.utcOffsetSeconds)
                                         .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
                const QString texts[6] = {when,
                                          e.who,
                                          history::fieldName(e.field),
                                          history::trailValueText(e.field, e.oldValue),
                                          history::trailValueText(e.field, e.newValue),
                                          e.reason};
                for (int c = 0; c < 6; ++c)
                    m_trail->setItem(i, c, readOnlyItem(texts[c]));
            }
        } catch (const platform::Error &error) {
            m_problem->setText(platform::withFullStop(QString::fromStdString(error.text())));
            m_problem->show();
        }
    }
    showSpectrum(r);
}

QList<std::pair<QString, QString>> HistoryWindow::blendRows(const history::CurrentRecord &current)
{
    // Follows the links between blends in both directions. A failed read is reported in the
    // problem label, and the rows gathered up to then are still returned.
    QList<std::pair<QString, QString>> rows;
    const auto described = [](const history::CurrentRecord &other) {
        return QStringLiteral("«%1» (%2)").arg(other.label, other.record.uuid);
    };
    try {
        const history::Record &r = current.record;
        for (std::size_t i = 0; i < r.blendParts.size(); ++i) {
            // The part holds a fraction of the whole, shown as a percentage: 0.25 becomes 25. The
            // uuid follows the name only when the part has one.
            const history::BlendPart &part = r.blendParts[i];
            QString text = part.wineName + QStringLiteral(": ")
                + QString::fromStdString(colour::numberText(part.fraction * 100, 2, ','))
                + QStringLiteral(" %");
            if (!part.wineUuid.isEmpty())
                text += QStringLiteral(" (") + part.wineUuid + QLatin1Char(')');
            rows.append({QStringLiteral("Vino %1 de la mezcla").arg(i + 1), text});
        }
        // A trial points to the blend later measured from it, if any; any other record is looked
        // up the opposite way, for the trials that name it as their measured blend. One measured
        // blend can have several trials.
        if (r.method == history::kMethodBlendTrial) {
            QString measured = QStringLiteral("sin medir");
            if (!current.measuredBlend.isEmpty()) {
                const std::optional<history::CurrentRecord> other = m_store->get(current.measuredBlend);
                // When the linked record is not in this store, its bare uuid is shown, so the link
                // is not lost from view.
                measured = other ? described(*other) : current.measuredBlend;
            }
            rows.append({QStringLiteral("Mezcla medida"), measured});
        } else {
            for (const history::CurrentRecord &trial : m_store->trialsMeasuredAs(r.uuid))
                rows.append({QStringLiteral("Ensayo de mezcla"), described(trial)});
        }
    } catch (const platform::Error &error) {
        m_problem->setText(platform::withFullStop(QString::fromStdString(error.text())));
        m_problem->show();
    }
    return rows;
}

void HistoryWindow::showSpectrum(const history::Record &record)
{
    // Wavelengths and values are paired by position, so lists of different lengths are treated as
    // no spectrum at all. Records as the search returns them end here too, since they come without
    // their spectra.
    if (record.wavelengths.empty() || record.wavelengths.size() != record.spectrumValues.size()) {
        m_spectrumNote->setText(QStringLiteral("Este registro no tiene espectro."));
        m_spectrumNote->show();
        if (m_plot)
            m_plot->widget()->hide();
        return;
    }
    if (!m_plotTried) {
        // Set before the attempt, so that a plot that cannot be made is tried once and not again
        // for each record the person moves to.
        m_plotTried = true;
        try {
            m_plot = makeSpectraPlot(m_spectrumPage);
            // Keeps the plot out of the Tab chain set up in the constructor.
            m_plot->widget()->setFocusPolicy(Qt::NoFocus);
            m_plot->widget()->setMinimumHeight(200);
            m_spectrumPage->layout()->addWidget(m_plot->widget());
        } catch (const platform::Error &error) {
            m_spectrumNote->setText(QStringLiteral("No se puede dibujar el espectro: %1.")
                                        .arg(QString::fromStdString(error.text())));
        }
    }
    if (!m_plot) {
        m_spectrumNote->show();
        return;
    }
    // Drawn as Espectros draws a spectrum: an opaque point at the absorbance
    // ceiling, not a gap; the same axes.
    PlotContent content;
    const diagram::SeriesStyle style = diagram::seriesStyle(0);
    diagram::PlottedLine line = diagram::plottedLine(record.wavelengths, record.spectrumValues,
                                                     spectra::kFirstWavelength, spectra::kLastWavelength);
    content.title = record.label;
    // Only the points are moved out of the line; its highest value is still needed below to scale
    // the absorbance axis.
    content.curves.append({record.label, std::move(line.points), style.colour, style.line, true});
    const diagram::AxisTicks x = diagram::roundTicks(spectra::kFirstWavelength, spectra::kLastWavelength, 20);
    const diagram::AxisTicks y = diagram::absorbanceTicks(line.highest);
    content.x = {x.first, x.last, x.intervals, x.decimals};
    content.y = {y.first, y.last, y.intervals, y.decimals};
    content.markedWavelengths = QList<double>(colour::kLongitudesNm.begin(), colour::kLongitudesNm.end());
    // The note and the plot share the page, and one of them is hidden at a time. The content is
    // moved into m_plotted last, once the plot has been drawn from it.
    m_spectrumNote->hide();
    m_plot->widget()->show();
    m_plot->show(content);
    m_plotted = std::move(content);
}

void HistoryWindow::refreshStatus()
{
    if (!m_source.status) {
        m_status->say(QString());
        return;
    }
    m_status->say(history::statusText(m_source.status(), m_store && m_store->serverProtected()));
}

QString HistoryWindow::who() const
{
    // Read at each call, so a name changed in the settings applies from the next correction. A
    // name made only of spaces counts as empty and gives way to the login name.
    const QString analyst = m_source.settings ? m_source.settings().analyst.trimmed() : QString();
    return analyst.isEmpty() ? history::loginName() : analyst;
}

void HistoryWindow::changeRecord(const history::CurrentRecord &current, history::Field field,
                                 const QString &value, const QString &reason)
{
    m_store->change(current.record.uuid, field, value, reason.trimmed(), who());
}

void HistoryWindow::correct()
{
    m_done->say(QString());
    const int row = currentRow();
    if (row < 0 || !m_store)
        return;
    const history::CurrentRecord current = m_model->record(row);
    platform::FormSettings form;
    form.title = QStringLiteral("Corregir el registro");
    form.intro = QStringLiteral("El registro «%1» de %2 guarda lo medido; la corrección queda en su "
                                "trazabilidad.")
                     .arg(current.label, history::localTimeText(current.record));
    form.fields = {{QStringLiteral("&Etiqueta:"), current.label, false},
                   {QStringLiteral("&Analista:"), current.analyst, false},
                   {QStringLiteral("&Nota del tipo de vino:"), current.wineNote, false},
                   {QStringLiteral("&Motivo:"), QString(), true}};
    form.acceptText = QStringLiteral("C&orregir");
    const QStringList answer = m_messages.askForm(this, form);
    if (answer.size() != 4)
        return;
    const std::vector<history::FieldChange> changes
        = history::correctionChanges(current, answer[0], answer[1], answer[2]);
    const bool done = platform::guarded(m_messages, this, [&] {
        for (const history::FieldChange &change : changes)
            changeRecord(current, change.field, change.value, answer[3]);
    });
    m_model->reload(row);
    showRecord();
    if (done)
        m_done->say(history::correctedText(m_model->record(row), changes));
}

void HistoryWindow::voidRecord()
{
    setVoided(true);
}

void HistoryWindow::restore()
{
    setVoided(false);
}

void HistoryWindow::setVoided(bool voided)
{
    m_done->say(QString());
    const int row = currentRow();
    if (row < 0 || !m_store || m_model->record(row).voided == voided)
        return;
    const history::CurrentRecord current = m_model->record(row);
    const QString named
        = QStringLiteral("«%1» de %2").arg(current.label, history::localTimeText(current.record));
    platform::FormSettings form;
    form.title = voided ? QStringLiteral("Anular el registro") : QStringLiteral("Restaurar el registro");
    form.intro = voided
        ? QStringLiteral("El registro %1 queda en el historial, marcado como anulado.").arg(named)
        : QStringLiteral("El registro %1 deja de estar anulado.").arg(named);
    form.fields = {{QStringLiteral("&Motivo:"), QString(), true}};
    form.acceptText = voided ? QStringLiteral("&Anular") : QStringLiteral("&Restaurar");
    const QStringList answer = m_messages.askForm(this, form);
    if (answer.size() != 1)
        return;
    const bool done = platform::guarded(m_messages, this, [&] {
        changeRecord(current, history::Field::Voided, voided ? QStringLiteral("1") : QStringLiteral("0"),
                     answer[0]);
    });
    m_model->reload(row);
    showRecord();
    if (done)
        m_done->say(history::voidedText(m_model->record(row), voided));
}

std::vector<history::CurrentRecord> HistoryWindow::selectedRecords() const
{
    // Returns copies, which stay valid if the model is reset afterwards. Only fetched rows can be
    // selected, so pages not yet scrolled to are not included.
    std::vector<history::CurrentRecord> records;
    for (const QModelIndex &index : m_records->selectionModel()->selectedRows())
        records.push_back(m_model->record(index.row()));
    // The selection model lists the rows in the order they were selected, which depends on how the
    // person clicked; sorting makes the result depend on the measurements alone.
    std::sort(records.begin(), records.end(), measuredBefore);
    return records;
}

void HistoryWindow::sendToTable()
{
    m_done->say(QString());
    platform::guarded(m_messages, this, [this] {
        QList<QPair<QString, colour::Coordenadas>> samples;
        int voided = 0, colourless = 0;
        for (const history::CurrentRecord &current : selectedRecords()) {
            const history::Record &r = current.record;
            if (current.voided)
                ++voided;
            else if (!hasColour(r))
                ++colourless;
            else
                samples.append({current.label, colour::Coordenadas {r.X, r.Y, r.Z, r.L, r.C, r.h, r.a, r.b}});
        }
        QStringList left;
        if (voided > 0)
            left << (voided == 1 ? QStringLiteral("1 registro anulado")
                                 : QStringLiteral("%1 registros anulados").arg(voided));
        if (colourless > 0)
            left << (colourless == 1
                         ? QStringLiteral("1 registro sin coordenadas de color")
                         : QStringLiteral("%1 registros sin coordenadas de color").arg(colourless));
        if (!left.isEmpty())
            m_messages.showMessage(
                this, QStringLiteral("No se envían a la tabla: %1.").arg(left.join(QStringLiteral(" y "))));
        if (!samples.isEmpty()) {
            m_table.addSamples(samples);
            m_done->say(QStringLiteral("Enviados a la tabla: ")
                        + counted(samples.size(), QStringLiteral("registro"), QStringLiteral("registros")));
        }
    });
}

void HistoryWindow::exportRecords()
{
    m_done->say(QString());
    platform::guarded(m_messages, this, [this] {
        // The rows the person chose, else every record of the last search
        // (the table holds only the pages scrolled to).
        const bool chosenRows = m_rowsChosen && m_records->selectionModel()->hasSelection();
        std::vector<history::CurrentRecord> records;
        if (chosenRows) {
            records = selectedRecords();
        } else if (store()) {
            m_store->forEachOldestFirst(
                m_countFilter, [&](const history::CurrentRecord &record) { records.push_back(record); });
        }
        if (records.empty()) {
            m_messages.showMessage(this, QStringLiteral("No hay registros que exportar."));
            return;
        }
        const QString what = chosenRows
            ? counted(qsizetype(records.size()), QStringLiteral("registro elegido"),
                      QStringLiteral("registros elegidos"))
            : counted(qsizetype(records.size()), QStringLiteral("registro"), QStringLiteral("registros"));
        const std::optional<ExportTarget> target = askExportFile(
            m_messages, this, ExportKind::Records, QStringLiteral("Exportar el historial (%1)").arg(what),
            QStringLiteral("historial"));
        if (!target)
            return;
        history::Store *shown = store();
        if (!shown)
            return;
        const QString scope = chosenRows ? QStringLiteral("Registros elegidos en la ventana")
                                         : history::filterText(m_countFilter);
        const QList<int> cut = writeRecords(*target, records, scope, shown->chainSeal());
        m_done->say(exportedText(*target, what));
        if (!cut.isEmpty()) {
            QStringList numbers;
            for (int row : cut)
                numbers << QString::number(row);
            m_messages.showMessage(
                this,
                QStringLiteral("Exportado: %1. Una celda de Excel admite 32.767 caracteres: el texto de "
                               "%2 %3 se ha cortado en el libro; el historial no cambia.")
                    .arg(target->fileName(),
                         cut.size() == 1 ? QStringLiteral("el registro") : QStringLiteral("los registros"),
                         numbers.join(QStringLiteral(", "))));
        }
    });
}

void HistoryWindow::verifyIntegrity()
{
    m_done->say(QString());
    platform::guarded(m_messages, this, [this] {
        history::Store *shown = store();
        if (!shown)
            return;
        QProgressDialog progress(QStringLiteral("Verificando la integridad del historial…"),
                                 QStringLiteral("Cancelar"), 0, 1000, this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(300);
        const history::ChainReport report = shown->verifyChain([&progress](qint64 done, qint64 total) {
            progress.setValue(total > 0 ? int(done * 1000 / total) : 1000);
            return !progress.wasCanceled();
        });
        progress.reset();
        if (report.cancelled) {
            m_done->say(QStringLiteral("Verificación de la integridad cancelada"));
            return;
        }
        // The first problems; zintra-calc --verify lists them all.
        QStringList lines = history::reportLines(report);
        if (!lines.isEmpty())
            m_done->say(QStringLiteral("Verificada la integridad: ") + lines.last());
        if (lines.size() > 21)
            lines = lines.mid(0, 20) << QStringLiteral("…") << lines.last();
        m_messages.showMessage(this, lines.join(QLatin1Char('\n')));
    });
}

void HistoryWindow::mergeRecords()
{
    m_done->say(QString());
    platform::guarded(m_messages, this, [this] {
        history::Store *shown = store();
        if (!shown)
            return;
        const history::Location local = m_source.local ? m_source.local() : history::Location();
        const QStringList files = history::mergeCandidates(local, shown->location());
        // The files found beside the history, and any other the person
        // chooses (a rescue file brought from another workstation).
        QString file;
        int chosen = int(files.size());
        if (!files.isEmpty()) {
            platform::ChoiceSettings choice;
            choice.title = QStringLiteral("Incorporar al historial");
            choice.label = QStringLiteral("&Registros de:");
            choice.headers = {QStringLiteral("Archivo")};
            for (const QString &found : files)
                choice.rows << QStringList {QDir::toNativeSeparators(found)};
            choice.rows << QStringList {QStringLiteral("Otro archivo…")};
            choice.acceptText = QStringLiteral("&Incorporar");
            chosen = m_messages.askChoice(this, choice);
            if (chosen < 0)
                return;
        }
        if (chosen < files.size()) {
            file = files[chosen];
        } else {
            platform::FileDialogSettings dialog;
            dialog.title = QStringLiteral("Incorporar al historial");
            dialog.filter = QStringLiteral("Historial de ZINTRA (*.sqlite);;Todos los archivos (*)");
            if (!local.sqlitePath.isEmpty())
                dialog.folder = QFileInfo(local.sqlitePath).absolutePath();
            const QStringList picked = m_messages.askFiles(this, dialog);
            if (picked.isEmpty())
                return;
            file = picked.first();
        }
        const history::MergeResult merged = history::mergeRecords(file, *shown);
        const QString text = history::mergedText(merged, shown->location(), file);
        m_messages.showMessage(this, text + QLatin1Char('.'));
        search();
        m_done->say(text);
    });
}

void HistoryWindow::openSettings()
{
    // The dialog works on a copy of the settings, so cancelling it leaves them as they were.
    HistorySettingsDialog dialog(m_messages, m_source.settings ? m_source.settings() : history::Settings(),
                                 this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Has to come before search(): store() asks the source for its location and reopens the
    // history if the new settings changed it. The password travels beside the settings, not inside
    // them.
    if (m_source.applySettings)
        m_source.applySettings(dialog.values(), dialog.password());
    refreshStatus();
    search();
}

} // namespace app
