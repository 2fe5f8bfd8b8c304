#include "app/windows/evolutionwindow.h"

#include "app/windows/toolwindows.h"

#include "history/series.h"
#include "platform/fonts.h"
#include "platform/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

EvolutionWindow::EvolutionWindow(app::RunsOfWine runs, app::LabelsMatching labels,
                                 platform::Messages &messages, QWidget *parent, const QString &modulePath)
    : QWidget(parent, Qt::Window), m_runs(std::move(runs)), m_labels(std::move(labels)), m_messages(messages)
{
    setObjectName(QStringLiteral("Evolucion"));
    setWindowTitle(QStringLiteral("Evolución"));
    setFont(platform::windowFont());
    resize(1100, 720);

    auto *searchLabel = new QLabel(QStringLiteral("&Buscar:"), this);
    m_search = new QLineEdit(this);
    m_search->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_search);
    auto *winesLabel = new QLabel(QStringLiteral("&Vinos (marque los que seguir):"), this);
    m_matches = new QListWidget(this);
    m_matches->setMaximumWidth(260);
    winesLabel->setBuddy(m_matches);

    m_area = new QWidget(this);
    m_area->setBackgroundRole(QPalette::Base);
    m_area->setAutoFillBackground(true);
    auto *grid = new QGridLayout(m_area);
    grid->setContentsMargins(0, 0, 0, 0);
    // One legend for the four charts, above them (and so in the exports).
    m_legend = new QLabel(m_area);
    m_legend->setTextFormat(Qt::RichText);
    m_legend->setWordWrap(true);
    m_legend->setContentsMargins(6, 4, 6, 0);
    grid->addWidget(m_legend, 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        app::HistoryPlot *plot = app::makeHistoryPlot(m_area, modulePath);
        plot->widget()->setMinimumSize(320, 240);
        plot->widget()->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(plot->widget(), 1 + i / 2, i % 2);
        m_plots.append(plot);
    }

    m_exportPng = new QPushButton(QStringLiteral("Exportar PN&G…"), this);
    m_exportPdf = new QPushButton(QStringLiteral("Exportar PD&F…"), this);
    m_close = new QPushButton(QStringLiteral("&Cerrar"), this);

    auto *left = new QVBoxLayout;
    left->addWidget(searchLabel);
    left->addWidget(m_search);
    left->addWidget(winesLabel);
    left->addWidget(m_matches, 1);
    // In the charts' place while there is nothing to draw.
    m_nothing = new QLabel(this);
    m_nothing->setAlignment(Qt::AlignCenter);
    m_nothing->setWordWrap(true);
    m_nothing->setBackgroundRole(QPalette::Base);
    m_nothing->setAutoFillBackground(true);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(m_area, 1);
    middle->addWidget(m_nothing, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_exportPng);
    bottom->addWidget(m_exportPdf);
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    m_status = new app::StatusLine(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_status);

    setTabOrder(m_search, m_matches);
    setTabOrder(m_matches, m_exportPng);
    setTabOrder(m_exportPng, m_exportPdf);
    setTabOrder(m_exportPdf, m_close);
    m_search->setFocus();

    connect(m_search, &QLineEdit::textChanged, this, &EvolutionWindow::listMatches);
    connect(m_matches, &QListWidget::itemChanged, this, &EvolutionWindow::toggled);
    connect(m_exportPng, &QPushButton::clicked, this, [this] { exportAs(false); });
    connect(m_exportPdf, &QPushButton::clicked, this, [this] { exportAs(true); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    app::setUpToolWindow(*this, QStringLiteral("'Historial|Evolución'"));

    listMatches();
    redraw();
}

// Replaces the followed wines, keeping the order given and dropping repeats: A, B, A becomes A, B.
// listMatches() sets the check marks without signals, so the charts need a redraw() of their own.
void EvolutionWindow::setWines(const QStringList &labels)
{
    m_wines.clear();
    for (const QString &label : labels)
        if (!m_wines.contains(label))
            m_wines.append(label);
    listMatches();
    redraw();
}

void EvolutionWindow::listMatches()
{
    platform::guarded(m_messages, this, [this] {
        const QStringList found = app::chartableLabels(m_labels, m_runs, m_search->text());
        const QSignalBlocker blocker(m_matches);
        m_matches->clear();
        for (const QString &label : found) {
            auto *item = new QListWidgetItem(label, m_matches);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(m_wines.contains(label) ? Qt::Checked : Qt::Unchecked);
        }
        if (m_matches->count() > 0)
            m_matches->setCurrentRow(0);
    });
}

// Keeps m_wines in step with a check mark. itemChanged does not say what changed, so a label
// already followed is not added twice.
void EvolutionWindow::toggled(QListWidgetItem *item)
{
    const QString label = item->text();
    if (item->checkState() == Qt::Checked) {
        if (!m_wines.contains(label))
            m_wines.append(label);
    } else {
        m_wines.removeAll(label);
    }
    redraw();
}

void EvolutionWindow::redraw()
{
    bool drawn = false;
    platform::guarded(m_messages, this, [&] {
        std::vector<std::vector<history::SeriesPoint>> wines;
        QStringList colourless;
        for (const QString &label : std::as_const(m_wines)) {
            wines.push_back(history::wineSeries(m_runs(label)));
            if (wines.back().empty())
                colourless << label;
            else
                drawn = true;
        }
        m_layouts = history::layOutEvolution(wines);
        for (int i = 0; i < m_plots.size(); ++i)
            m_plots[i]->show(m_layouts[i]);
        m_legend->setText(history::legendHtml(history::evolutionLegend(m_layouts)));
        if (m_wines.isEmpty())
            m_nothing->setText(QStringLiteral("Nada que dibujar: marque uno o más vinos en la lista."));
        else if (!drawn)
            m_nothing->setText(QStringLiteral("Nada que dibujar: %1 sin mediciones de color.")
                                   .arg(colourless.join(QStringLiteral(", "))));
        // Charts drawn for some wines: the others are named below them.
        const QString notice = QStringLiteral("Sin mediciones de color: ");
        if (drawn && !colourless.isEmpty())
            m_status->say(notice + colourless.join(QStringLiteral(", ")) + QLatin1Char('.'));
        else if (m_status->text().startsWith(notice))
            m_status->say(QString());
    });
    if (m_area->isVisibleTo(this) != drawn) {
        m_area->setVisible(drawn);
        m_nothing->setVisible(!drawn);
        // The charts at their size now, not at the next event's layout.
        layout()->activate();
    }
    m_exportPng->setEnabled(drawn);
    m_exportPdf->setEnabled(drawn);
}

void EvolutionWindow::exportAs(bool pdf)
{
    platform::guarded(m_messages, this, [&] {
        const std::optional<app::ExportTarget> target
            = app::askExportFile(m_messages, this, pdf ? app::ExportKind::Pdf : app::ExportKind::Png,
                                 pdf ? QStringLiteral("Exportar la evolución en PDF")
                                     : QStringLiteral("Exportar la evolución en PNG"),
                                 QStringLiteral("evolucion"));
        if (!target)
            return;
        app::ChartExport what;
        // The title names all the followed wines, including those the search hides, as the plots
        // show them too.
        what.title = QStringLiteral("Evolución: ") + m_wines.join(QStringLiteral(", "));
        what.charts = m_area;
        if (pdf)
            app::exportPdf(what, target->path);
        else
            app::exportPng(what, target->path);
        m_status->say(app::exportedText(*target));
    });
}
