#include "app/windows/controlchartwindow.h"

#include "app/windows/exportfile.h"
#include "app/windows/statusline.h"
#include "app/windows/toolwindows.h"

#include "exchange/tableformats.h"
#include "exchange/textfile.h"
#include "history/chartlayout.h"
#include "history/series.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/messages.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// Builds the controls first, then the tab order, then the connections, and fills the list last,
// because listMatches() reads both the search box and the list. The callbacks are kept for the
// window's life: m_labels is called at each change of the search text and m_runs at each drawing.
ControlChartWindow::ControlChartWindow(app::RunsOfWine runs, app::LabelsMatching labels,
                                       platform::Messages &messages, QWidget *parent,
                                       const QString &modulePath)
    : QWidget(parent, Qt::Window), m_runs(std::move(runs)), m_labels(std::move(labels)), m_messages(messages)
{
    setObjectName(QStringLiteral("GraficoControl"));
    setWindowTitle(QStringLiteral("Gráfico de control"));
    setFont(platform::windowFont());
    resize(1240, 800);

    auto *searchLabel = new QLabel(QStringLiteral("&Buscar:"), this);
    m_search = new QLineEdit(this);
    m_search->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_search);
    auto *wineLabel = new QLabel(QStringLiteral("&Vino de control:"), this);
    m_matches = new QListWidget(this);
    wineLabel->setBuddy(m_matches);

    m_byCount = new QRadioButton(QStringLiteral("&Primeras mediciones:"), this);
    m_byCount->setChecked(true);
    m_count = new QSpinBox(this);
    // The minimum is 2 because the limits are multiples of a standard deviation, and one run has
    // no spread to estimate it from.
    m_count->setRange(2, 1000000);
    m_count->setValue(history::kDefaultBaselineRuns);
    m_byDate = new QRadioButton(QStringLiteral("&Intervalo de fechas:"), this);
    auto *fromLabel = new QLabel(QStringLiteral("&desde"), this);
    m_from = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    fromLabel->setBuddy(m_from);
    auto *toLabel = new QLabel(QStringLiteral("&hasta"), this);
    m_to = new QDateEdit(QDate::currentDate(), this);
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    toLabel->setBuddy(m_to);
    m_show = new QPushButton(QStringLiteral("&Mostrar"), this);

    m_area = new QWidget(this);
    m_area->setBackgroundRole(QPalette::Base);
    m_area->setAutoFillBackground(true);
    m_heading = new QLabel(m_area);
    // The charts apart from the list beside them: the exports draw them and
    // then the whole list.
    m_charts = new QWidget(m_area);
    auto *charts = new QGridLayout(m_charts);
    charts->setContentsMargins(0, 0, 0, 0);
    // Two charts to a row: chart 3 goes to row 3 / 2 = 1, column 3 % 2 = 1. The order of m_plots
    // is the order of the layout's charts, since showChosen() pairs them by index.
    for (int i = 0; i < history::kQuantityCount; ++i) {
        app::HistoryPlot *plot = app::makeHistoryPlot(m_charts, modulePath);
        plot->widget()->setMinimumSize(300, 200);
        plot->widget()->setFocusPolicy(Qt::NoFocus);
        charts->addWidget(plot->widget(), i / 2, i % 2);
        m_plots.append(plot);
    }
    auto *violationsLabel = new QLabel(QStringLiteral("Inf&racciones:"), m_area);
    m_violations = new QTreeWidget(m_area);
    m_violations->setColumnCount(4);
    m_violations->setHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Reglas incumplidas"),
                                   QStringLiteral("Valor"), QStringLiteral("z")});
    m_violations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_violations->setUniformRowHeights(true);
    m_violations->setColumnWidth(0, 124);
    m_violations->setColumnWidth(1, 150);
    m_violations->setColumnWidth(2, 52);
    m_violations->header()->setStretchLastSection(true);
    m_violations->setMinimumWidth(400);
    violationsLabel->setBuddy(m_violations);
    auto *list = new QVBoxLayout;
    list->addWidget(violationsLabel);
    list->addWidget(m_violations, 1);
    auto *areaLayout = new QGridLayout(m_area);
    areaLayout->setContentsMargins(4, 4, 4, 4);
    areaLayout->addWidget(m_heading, 0, 0, 1, 2);
    areaLayout->addWidget(m_charts, 1, 0);
    // The points' colours explained once, under the charts.
    const auto bullet = [](const QColor &colour, const QString &meaning) {
        return QStringLiteral("<span style=\"color:%1\">●</span> %2").arg(colour.name(), meaning);
    };
    const auto line = [](const QColor &colour, const QString &dash, const QString &meaning) {
        return QStringLiteral("<span style=\"color:%1\"><b>%2</b></span> %3")
            .arg(colour.name(), dash, meaning);
    };
    auto *key = new QLabel(
        QStringList {line(history::kCentreLine, QStringLiteral("——"), QStringLiteral("media")),
                     line(history::kWarningLine, QStringLiteral("- - -"), QStringLiteral("± 2 s")),
                     line(history::kActionLine, QStringLiteral("- - -"), QStringLiteral("± 3 s")),
                     bullet(history::kBaselinePoint, QStringLiteral("línea de base")),
                     bullet(history::kNormalPoint, QStringLiteral("sin infracciones")),
                     bullet(history::kWarningPoint, QStringLiteral("aviso (1-2s)")),
                     bullet(history::kActionPoint, QStringLiteral("regla de acción"))}
            .join(QStringLiteral("&nbsp;&nbsp;&nbsp;")),
        m_area);
    key->setTextFormat(Qt::RichText);
    key->setToolTip(
        QStringLiteral("Pase el ratón sobre un punto para ver su fecha, su valor y las reglas que "
                       "incumple; sobre una regla de la lista, lo que significa. F1: la ayuda."));
    areaLayout->addWidget(key, 2, 0);
    areaLayout->addLayout(list, 1, 1);
    areaLayout->setColumnStretch(0, 1);

    m_exportPng = new QPushButton(QStringLiteral("Exportar PN&G…"), this);
    m_exportPdf = new QPushButton(QStringLiteral("Exportar PD&F…"), this);
    m_exportCsv = new QPushButton(QStringLiteral("Exportar C&SV…"), this);
    m_close = new QPushButton(QStringLiteral("&Cerrar"), this);

    auto *left = new QVBoxLayout;
    left->addWidget(searchLabel);
    left->addWidget(m_search);
    left->addWidget(wineLabel);
    left->addWidget(m_matches, 1);
    left->addWidget(m_byCount);
    left->addWidget(m_count);
    left->addWidget(m_byDate);
    auto *dates = new QGridLayout;
    dates->addWidget(fromLabel, 0, 0);
    dates->addWidget(m_from, 0, 1);
    dates->addWidget(toLabel, 1, 0);
    dates->addWidget(m_to, 1, 1);
    left->addLayout(dates);
    left->addWidget(m_show);
    auto *leftPanel = new QWidget(this);
    leftPanel->setLayout(left);
    leftPanel->setMaximumWidth(240);
    auto *middle = new QHBoxLayout;
    middle->addWidget(leftPanel);
    middle->addWidget(m_area, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_exportPng);
    bottom->addWidget(m_exportPdf);
    bottom->addWidget(m_exportCsv);
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    m_status = new app::StatusLine(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_status);

    // Each call places the second widget right after the first, so the pairs have to follow the
    // chain from its start; a new control needs the pairs of both its neighbours changed.
    setTabOrder(m_search, m_matches);
    setTabOrder(m_matches, m_byCount);
    setTabOrder(m_byCount, m_count);
    setTabOrder(m_count, m_byDate);
    setTabOrder(m_byDate, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_show);
    setTabOrder(m_show, m_violations);
    setTabOrder(m_violations, m_exportPng);
    setTabOrder(m_exportPng, m_exportPdf);
    setTabOrder(m_exportPdf, m_exportCsv);
    setTabOrder(m_exportCsv, m_close);
    m_search->setFocus();

    // The radio buttons share a parent and so exclude each other: checking either one toggles
    // m_byCount, and one connection covers both. The call by hand sets the first state, since
    // m_byCount was checked before the connection existed.
    const auto enableChoice = [this] {
        m_count->setEnabled(m_byCount->isChecked());
        m_from->setEnabled(m_byDate->isChecked());
        m_to->setEnabled(m_byDate->isChecked());
    };
    enableChoice();
    connect(m_byCount, &QRadioButton::toggled, this, enableChoice);
    connect(m_search, &QLineEdit::textChanged, this, &ControlChartWindow::listMatches);
    connect(m_search, &QLineEdit::returnPressed, this, &ControlChartWindow::showChosen);
    connect(m_matches, &QListWidget::itemActivated, this, &ControlChartWindow::showChosen);
    connect(m_show, &QPushButton::clicked, this, &ControlChartWindow::showChosen);
    // Enter in the number of first runs draws, as Mostrar does; leaving the
    // box does not.
    connect(m_count, &QAbstractSpinBox::editingFinished, this, [this] {
        // editingFinished comes both on Enter and when focus leaves, and in the second case the
        // box has already lost it.
        if (m_count->hasFocus())
            showChosen();
    });
    connect(m_exportPng, &QPushButton::clicked, this, [this] { exportAs(app::ExportKind::Png); });
    connect(m_exportPdf, &QPushButton::clicked, this, [this] { exportAs(app::ExportKind::Pdf); });
    connect(m_exportCsv, &QPushButton::clicked, this, [this] { exportAs(app::ExportKind::Csv); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    app::setUpToolWindow(*this, QStringLiteral("'Historial|Gráfico de control'"));

    for (QPushButton *button : {m_exportPng, m_exportPdf, m_exportCsv})
        button->setEnabled(false);
    listMatches();
}

void ControlChartWindow::listMatches()
{
    platform::guarded(m_messages, this, [this] {
        const QString current = m_matches->currentItem() ? m_matches->currentItem()->text() : m_wine;
        m_matches->clear();
        m_matches->addItems(app::chartableLabels(m_labels, m_runs, m_search->text()));
        const QList<QListWidgetItem *> same = m_matches->findItems(current, Qt::MatchExactly);
        if (!same.isEmpty())
            m_matches->setCurrentItem(same.first());
        else if (m_matches->count() > 0)
            m_matches->setCurrentRow(0);
    });
}

// Makes the label current and draws it as if it had been chosen by hand. A label that the present
// search filters out is appended to the list, the search text staying as it is, and it remains
// there until the next refill.
void ControlChartWindow::showWine(const QString &label)
{
    QList<QListWidgetItem *> found = m_matches->findItems(label, Qt::MatchExactly);
    if (found.isEmpty()) {
        m_matches->addItem(label);
        found = m_matches->findItems(label, Qt::MatchExactly);
    }
    m_matches->setCurrentItem(found.first());
    showChosen();
}

// Reads the baseline controls into a choice. The number of runs is filled in even for a date
// range; byDate says which of the two was chosen.
history::BaselineChoice ControlChartWindow::baseline() const
{
    history::BaselineChoice choice;
    choice.runs = m_count->value();
    if (m_byDate->isChecked()) {
        // From the start of the first day to the end of the last, in the
        // workstation's time.
        choice.byDate = true;
        choice.from = platform::firstInstantOf(m_from->date());
        choice.to = platform::lastInstantOf(m_to->date());
    }
    return choice;
}

void ControlChartWindow::showChosen()
{
    if (!m_matches->currentItem()) {
        m_messages.showMessage(this, QStringLiteral("Elija el vino de control en la lista."));
        return;
    }
    const QString label = m_matches->currentItem()->text();
    platform::guarded(m_messages, this, [&] {
        const history::BaselineChoice choice = baseline();
        const std::vector<history::ColourRun> measured = m_runs(label);
        // A wine recorded with its OIV indices alone (the history's
        // selection, say): nothing to chart, and the charts stay as they are.
        if (!history::hasColour(measured))
            throw platform::Error(
                QStringLiteral("Nada que dibujar: %1 no tiene mediciones de color").arg(label).toStdString());
        history::ControlChart chart = history::controlChart(measured, choice);
        m_layout = history::layOutControlCharts(chart);
        m_chart = std::move(chart);
        m_wine = label;
        for (int i = 0; i < m_plots.size(); ++i)
            m_plots[i]->show(m_layout.charts[i]);
        const history::ControlRun &first
            = *std::find_if(m_chart->runs.begin(), m_chart->runs.end(),
                            [](const history::ControlRun &r) { return r.baseline; });
        QString heading = QStringLiteral("Vino de control: %1 · línea de base: %2 mediciones desde el %3")
                              .arg(label)
                              .arg(m_chart->baselineRuns)
                              .arg(history::shownInstant(first.instant));
        if (m_chart->actionRuleFired())
            heading += QStringLiteral(" · FUERA DE CONTROL");
        m_heading->setText(heading);
        // One row per run, its rules and values beneath when opened; of a
        // long series only the latest runs, after a line that counts the
        // rest (a list of tens of thousands of rows takes seconds to fill
        // and is never read; the exports hold every row).
        m_violations->clear();
        QList<QTreeWidgetItem *> runs;
        const qsizetype hidden = std::max<qsizetype>(0, m_layout.violationRuns.size() - kListedRuns);
        if (hidden > 0) {
            runs.append(new QTreeWidgetItem(QStringList {
                QStringLiteral("… y %1 mediciones anteriores con infracciones, todas en las exportaciones")
                    .arg(hidden)}));
        }
        for (const history::ViolationRun &run : m_layout.violationRuns.sliced(hidden)) {
            auto *top = new QTreeWidgetItem(QStringList {run.date, run.summary});
            top->setToolTip(1, run.summary);
            if (run.action)
                for (int c = 0; c < 2; ++c)
                    top->setForeground(c, history::kActionPoint);
            for (qsizetype i : run.rows) {
                const history::ViolationRow &v = m_layout.violations[i];
                auto *child = new QTreeWidgetItem(
                    top, QStringList {QString(), v.quantity + QLatin1Char(' ') + v.rule, v.value, v.z});
                for (int c = 2; c < 4; ++c)
                    child->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
                if (v.rule != QLatin1String("1-2s"))
                    child->setForeground(1, history::kActionPoint);
                for (int c = 0; c < 4; ++c)
                    child->setToolTip(c, history::ruleMeaning(v.rule));
            }
            runs.append(top);
        }
        m_violations->addTopLevelItems(runs);
        if (hidden > 0)
            m_violations->topLevelItem(0)->setFirstColumnSpanned(true);
        for (QPushButton *button : {m_exportPng, m_exportPdf, m_exportCsv})
            button->setEnabled(true);
    });
}

// Exports what was last drawn, which may differ from the current row of the list if no drawing
// followed the choice.
void ControlChartWindow::exportAs(app::ExportKind kind)
{
    if (!m_chart)
        return;
    platform::guarded(m_messages, this, [&] {
        // Indexed by the value of the kind, so the titles must follow the order of ExportKind. The
        // second is empty because this window asks for no export of that kind.
        const QString titles[] = {QStringLiteral("Exportar el gráfico de control en CSV"), QString(),
                                  QStringLiteral("Exportar el gráfico de control en PNG"),
                                  QStringLiteral("Exportar el gráfico de control en PDF")};
        const std::optional<app::ExportTarget> target = app::askExportFile(
            m_messages, this, kind, titles[int(kind)], QStringLiteral("control-") + m_wine);
        if (!target)
            return;
        if (kind == app::ExportKind::Csv) {
            exchange::writeFileAtomically(target->path,
                                          exchange::toCsv(history::controlTable(*m_chart), target->csvStyle));
            m_status->say(app::exportedText(*target));
            return;
        }
        app::ChartExport what;
        what.title = m_heading->text();
        what.charts = m_charts;
        what.tableHeader
            = QStringList {QStringLiteral("Fecha"), QStringLiteral("Magnitud"), QStringLiteral("Regla"),
                           QStringLiteral("Valor"), QStringLiteral("z")};
        // Taken from the layout, not from the tree, so the limit of kListedRuns does not cut the
        // exported list. The cells follow the order of tableHeader.
        for (const history::ViolationRow &v : std::as_const(m_layout.violations))
            what.tableRows.append({v.date, v.quantity, v.rule, v.value, v.z});
        if (kind == app::ExportKind::Png)
            app::exportPng(what, target->path);
        else
            app::exportPdf(what, target->path);
        m_status->say(app::exportedText(*target,
                                        app::counted(what.tableRows.size(), QStringLiteral("infracción"),
                                                     QStringLiteral("infracciones"))));
    });
}
