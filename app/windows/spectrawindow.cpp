#include "app/windows/spectrawindow.h"

#include "app/windows/exportfile.h"
#include "app/windows/instrumentfolderpanel.h"
#include "app/windows/instrumentwatch.h"
#include "app/windows/statusline.h"
#include "app/windows/toolwindows.h"
#include "colour/formatocelda.h"
#include "colour/measurement.h"
#include "colour/wavelengths.h"
#include "compare/swatch.h"
#include "diagram/plotaxis.h"
#include "platform/error.h"
#include "platform/fonts.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/stringgrid.h"
#include "spectra/folderwatch.h"
#include "spectra/fullspectrum.h"
#include "spectra/indicesreadings.h"
#include "spectra/jcampwriter.h"
#include "spectra/quickcomparison.h"
#include "spectra/reader.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Rows computed between two looks at the progress dialog.
constexpr std::size_t kProgressStride = 256;

// The results table's value columns, in the order of colour::enOrdenDeColumnas
// and colour::kResultColumns: each figure here is written as its column there,
// with the decimal comma every window shows.
enum ResultColumn : std::size_t { ResultX, ResultY, ResultZ, ResultL, ResultC, ResultH, ResultA, ResultB };

QString cell(const colour::Coordenadas &coordinates, ResultColumn column)
{
    const colour::ColumnFormat &format = colour::kResultColumns[column];
    return platform::withDecimalComma(QString::fromStdString(colour::FormatoCelda(
        colour::enOrdenDeColumnas(coordinates)[column], format.precision, format.decimales)));
}

// The reference paths as the lists offer them: red and rosé wines first.
QStringList referenceTexts()
{
    return {SpectraWindow::referenceText(colour::espesorRefFor(true)),
            SpectraWindow::referenceText(colour::espesorRefFor(false))};
}

// A list's entry and the reference path it stands for.
std::int32_t referenceAt(int index)
{
    // Entry 0 is the path for red and rosé wines, as referenceTexts lists it; any other index
    // gives the second path. Reordering that list means changing this function and
    // indexOfReference with it.
    return colour::espesorRefFor(index == 0);
}
int indexOfReference(std::int32_t referencePath)
{
    // The way back from referenceAt: a path that is not the first entry's is shown as the second
    // entry.
    return referencePath == colour::espesorRefFor(true) ? 0 : 1;
}

QString pathText(double mm)
{
    // The cell's editor opens with this same text, decimal comma included, and editCell hands it
    // to spectra::parsePath, so whatever is written here must be readable there.
    return QString::fromStdString(platform::shortestWithComma(mm));
}

// The reference path chosen from a list, by mouse or keyboard (F2 or typing
// opens it, as for the other cells).
class ReferenceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QComboBox(parent);
        editor->addItems(referenceTexts());
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The combo box is not editable, so setCurrentText picks the entry whose text is equal. It
        // finds one because the cell and the list both take their texts from referenceText.
        static_cast<QComboBox *>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The choice goes to the model as text, not as an index; editCell looks it up again in
        // referenceTexts.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }
};

} // namespace

// The window's rows as the table shows them: texts are formatted when a
// cell is drawn, so a row costs its data and nothing per cell.
class SpectraModel : public QAbstractTableModel
{
public:
    explicit SpectraModel(SpectraWindow &window) : QAbstractTableModel(&window), m_window(window) { }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A table has no rows under a cell, so a valid parent answers 0, as the model's contract
        // with its views asks.
        return parent.isValid() ? 0 : int(m_window.m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : SpectraWindow::ColumnCount;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || std::size_t(index.row()) >= m_window.m_rows.size())
            return {};
        const SpectraWindow::Row &row = m_window.m_rows[std::size_t(index.row())];
        const int column = index.column();
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_window.cellText(index.row(), column);
        if (role == Qt::ToolTipRole) {
            if (column == SpectraWindow::Archivo)
                return QString::fromStdString(row.spectrum.file);
            if (column == SpectraWindow::Muestra) {
                if (!row.methods.hasColour())
                    return QString::fromStdString(row.methods.colourReason);
                return row.outOfGamut ? QString::fromUtf8(compare::kOutOfGamutTip) : row.colour.name();
            }
            if (column == SpectraWindow::Metodo)
                return SpectraWindow::methodTip(row);
            if (column >= SpectraWindow::L && column <= SpectraWindow::H && !row.methods.hasColour())
                return QString::fromStdString(row.methods.colourReason);
            if (column >= SpectraWindow::L4 && column <= SpectraWindow::DeltaE00 && !row.quick)
                return row.quickProblem;
            if (column == SpectraWindow::DeltaE00 && !row.methods.hasColour())
                return QString::fromStdString(row.methods.colourReason);
            // Why an intensity or shade figure shows "—".
            if (column >= SpectraWindow::Intensidad) {
                const std::optional<colour::Figure> figure = SpectraWindow::indicesFigure(row, column);
                if (!figure)
                    return row.indicesProblem;
                if (!figure->value)
                    return QString::fromStdString(figure->undefined);
            }
        }
        if (role == Qt::DecorationRole && column == SpectraWindow::Muestra && row.methods.hasColour()) {
            // An icon rather than the cell's background, so that a selected
            // row still shows its colour.
            QPixmap chip(30, 14);
            chip.fill(row.colour);
            QIcon icon(chip);
            icon.addPixmap(chip, QIcon::Selected); // no highlight tint over the colour
            return icon;
        }
        if (role == Qt::UserRole && column == SpectraWindow::Muestra)
            return row.colour;
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList kHeadings
            = {QStringLiteral("Muestra"),    QStringLiteral("Archivo"),   QStringLiteral("Espesor (mm)"),
               QStringLiteral("Referencia"), QStringLiteral("L*"),        QStringLiteral("a*"),
               QStringLiteral("b*"),         QStringLiteral("C*"),        QStringLiteral("h*"),
               QStringLiteral("Color"),      QStringLiteral("Método"),    QStringLiteral("L* 4 λ"),
               QStringLiteral("a* 4 λ"),     QStringLiteral("b* 4 λ"),    QStringLiteral("ΔE00"),
               QStringLiteral("IC"),         QStringLiteral("Tonalidad"), QStringLiteral("% amarillo"),
               QStringLiteral("% rojo"),     QStringLiteral("% azul"),    QStringLiteral("dA%")};
        if (orientation != Qt::Horizontal || section < 0 || section >= kHeadings.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        if (role == Qt::DisplayRole)
            return kHeadings[section];
        if (role == Qt::ToolTipRole) {
            if (section == SpectraWindow::Referencia)
                return QStringLiteral("Se cambia para todas las filas seleccionadas");
            if (section == SpectraWindow::Metodo)
                return QStringLiteral("Espectro completo (380–780 nm) o abreviado (al menos 400–700 nm)");
            if (section == SpectraWindow::L4)
                return QStringLiteral("Método rápido: absorbancias del espectro a 450, 520, 570 y 630 nm");
            if (section == SpectraWindow::DeltaE00)
                return QStringLiteral("Diferencia CIEDE2000 entre el método de referencia y el rápido");
            if (section == SpectraWindow::Intensidad)
                return QStringLiteral("Intensidad colorante (OIV): A420 + A520 + A620 referidas a 10 mm");
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        const int column = index.column();
        if (column == SpectraWindow::Nombre || column == SpectraWindow::Espesor
            || column == SpectraWindow::Referencia)
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        // No dataChanged is emitted here: editCell does it through rowsChanged, since one edit can
        // alter many cells of a row and, for the reference, many rows.
        return m_window.editCell(index.row(), index.column(), value.toString());
    }

    void rowsChanged(int first, int last)
    {
        // The whole width is announced because a new path or reference changes the derived figures
        // too. Nothing is formatted by this call; the view asks again for the cells it draws.
        emit dataChanged(index(first, 0), index(last, SpectraWindow::ColumnCount - 1));
    }

    // The window changes its rows between these.
    void beginAppend(int count)
    {
        // Must run before the rows go into m_rows, because the first new position is the present
        // row count. With 5 rows and a count of 3 it announces rows 5 to 7. The count has to be at
        // least 1, which ImportarClick ensures by returning early when nothing was read.
        const int first = rowCount();
        beginInsertRows({}, first, first + count - 1);
    }
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endResetModel;

private:
    SpectraWindow &m_window;
};

QString SpectraWindow::referenceText(std::int32_t referencePath)
{
    // The one source of these texts, for the cells as well as both lists; the lookup by text in
    // editCell depends on that.
    return QString::fromStdString(colour::referencePathLabel(referencePath));
}

SpectraWindow::SpectraWindow(app::ResultsTable &table, RecordSink record, platform::Messages &messages,
                             QWidget *parent)
    : QWidget(parent, Qt::Window), m_table(table), m_record(std::move(record)), m_messages(messages)
{
    setObjectName(QStringLiteral("Espectros"));
    setWindowTitle(QStringLiteral("Espectros"));
    setFont(platform::windowFont());
    resize(1120, 760);

    auto *espesorLabel = new QLabel(QStringLiteral("Espesor &medido (mm):"), this);
    EspesorMedido = new QLineEdit(QStringLiteral("10"), this);
    EspesorMedido->setMaximumWidth(60);
    espesorLabel->setBuddy(EspesorMedido);
    auto *valoresLabel = new QLabel(QStringLiteral("&Valores:"), this);
    Valores = new QComboBox(this);
    Valores->addItems({QStringLiteral("Según la cabecera"), QStringLiteral("Absorbancias"),
                       QStringLiteral("Transmitancias (%)")});
    valoresLabel->setBuddy(Valores);
    Importar = new QPushButton(QStringLiteral("&Importar…"), this);
    Quitar = new QPushButton(QStringLiteral("&Quitar"), this);
    ExportarJcamp = new QPushButton(QStringLiteral("Exportar &JCAMP-DX…"), this);
    auto *referenciaLabel = new QLabel(QStringLiteral("&Referencia de las seleccionadas:"), this);
    ReferenciaSeleccion = new QComboBox(this);
    ReferenciaSeleccion->addItems(referenceTexts());
    referenciaLabel->setBuddy(ReferenciaSeleccion);
    Anadir = new QPushButton(QStringLiteral("Añadir a la &tabla"), this);
    Cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    for (QPushButton *button : {Importar, Quitar, ExportarJcamp, Anadir, Cerrar})
        button->setAutoDefault(false);

    // Two rows of controls, so that the window fits beside the main one.
    auto *top = new QHBoxLayout;
    top->addWidget(espesorLabel);
    top->addWidget(EspesorMedido);
    top->addSpacing(12);
    top->addWidget(valoresLabel);
    top->addWidget(Valores);
    top->addSpacing(12);
    top->addWidget(Importar);
    top->addWidget(Quitar);
    top->addWidget(ExportarJcamp);
    top->addStretch();
    // The status line takes the room between the list and the buttons, so
    // that it costs the window no height (on an 800-pixel screen the plot
    // and the table need all there is).
    Estado = new app::StatusLine(this);
    auto *second = new QHBoxLayout;
    second->addWidget(referenciaLabel);
    second->addWidget(ReferenciaSeleccion);
    second->addSpacing(12);
    second->addWidget(Estado, 1);
    second->addWidget(Anadir);
    second->addWidget(Cerrar);

    m_model = new SpectraModel(*this);
    Tabla = new QTableView(this);
    Tabla->setModel(m_model);
    Tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabla->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Tabla->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    Tabla->verticalHeader()->setVisible(false);
    // Every row as high as the first: no row is measured by its contents.
    Tabla->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Tabla->verticalHeader()->setDefaultSectionSize(Tabla->fontMetrics().height() + 6);
    Tabla->setIconSize(QSize(30, 14));
    Tabla->setItemDelegateForColumn(Referencia, new ReferenceDelegate(Tabla));
    Tabla->setColumnWidth(Nombre, 130);
    Tabla->setColumnWidth(Archivo, 130);
    Tabla->setColumnWidth(Espesor, 78);
    Tabla->setColumnWidth(Referencia, 160);
    for (int c = L; c < ColumnCount; ++c)
        Tabla->setColumnWidth(c, c == Muestra ? 46 : 52);
    app::widenToHeadings(*Tabla);

    // Made where the chart always was, for the same order of the children.
    m_plot = app::makeSpectraPlot(this);
    Grafico = m_plot->widget();
    Grafico->setFocusPolicy(Qt::NoFocus);
    // Never shorter than its legend, the twelve names and the line that
    // counts the rest ("y 288 más"): a legend taller than the plot loses
    // its last lines. An entry takes well under two lines of the window's
    // text; the title, the margins and the legend's padding under five.
    const int line = QFontMetrics(Grafico->font()).lineSpacing();
    Grafico->setMinimumHeight(std::max(300, ((diagram::kLegendEntries + 1) * 2 + 5) * line));

    // The plot and the instrument's folder share the space under the
    // table, one tab each, so that on a 800-pixel-high screen the table
    // keeps room for its rows.
    CarpetaInstrumento = new app::InstrumentFolderPanel(m_messages, this);
    CarpetaInstrumento->setTitle(QString());
    CarpetaInstrumento->setFlat(true);
    Pestanas = new QTabWidget(this);
    Pestanas->addTab(Grafico, QStringLiteral("Grá&fico"));
    Pestanas->addTab(CarpetaInstrumento, kFolderTab);
    Pestanas->setFocusPolicy(Qt::TabFocus);
    connect(Pestanas, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == kFolderTabIndex) {
            m_unseenLogLines = 0;
            Pestanas->setTabText(kFolderTabIndex, kFolderTab);
        }
    });

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Tabla);
    splitter->addWidget(Pestanas);
    splitter->setSizes({300, 400});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(second);
    layout->addWidget(splitter, 1);

    setTabOrder(EspesorMedido, Valores);
    setTabOrder(Valores, Importar);
    setTabOrder(Importar, Quitar);
    setTabOrder(Quitar, ExportarJcamp);
    setTabOrder(ExportarJcamp, ReferenciaSeleccion);
    setTabOrder(ReferenciaSeleccion, Anadir);
    setTabOrder(Anadir, Cerrar);
    setTabOrder(Cerrar, Tabla);
    setTabOrder(Tabla, CarpetaInstrumento->Carpeta);
    setFocusProxy(Importar);

    connect(Importar, &QPushButton::clicked, this, &SpectraWindow::ImportarClick);
    connect(Quitar, &QPushButton::clicked, this, &SpectraWindow::QuitarClick);
    connect(ExportarJcamp, &QPushButton::clicked, this, &SpectraWindow::ExportarJcampClick);
    connect(Anadir, &QPushButton::clicked, this, &SpectraWindow::AnadirClick);
    connect(Cerrar, &QPushButton::clicked, this, &QWidget::close);
    connect(ReferenciaSeleccion, &QComboBox::activated, this,
            [this](int index) { setReferenceOfSelection(referenceAt(index)); });
    connect(Tabla->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QList<int> rows = selectedRows();
        if (!rows.isEmpty())
            ReferenciaSeleccion->setCurrentIndex(
                indexOfReference(m_rows[std::size_t(rows.first())].referencePath));
        plotSelection();
    });
    app::setUpToolWindow(*this, QStringLiteral("'Herramientas|Espectros'"), m_table.window());
    plotSelection();
}

void SpectraWindow::ImportarClick()
{
    platform::guarded(m_messages, this, [this] {
        const double path = spectra::parsePath(EspesorMedido->text().toStdString());
        platform::FileDialogSettings settings;
        settings.title = QStringLiteral("Importar espectros");
        settings.filter = QStringLiteral(
            "Espectros (*.csv *.txt *.tsv *.dat *.sp *.ti3 *.it8 *.cgats *.spc *.jws *.jwb *.jdx *.dx "
            "*.jcm);;"
            "Archivos de los equipos (*.spc *.jws *.jwb *.csv);;JCAMP-DX (*.jdx *.dx *.jcm);;"
            "Todos los archivos (*)");
        settings.multipleFiles = true;
        settings.folder = app::lastFolder(QStringLiteral("espectros"));
        settings.size = app::kFileDialogSize;
        const QStringList files = m_messages.askFiles(this, settings);
        if (files.isEmpty())
            return;
        app::rememberFolder(QStringLiteral("espectros"), files.first());
        const auto kind = spectra::ValueKind(Valores->currentIndex());
        // New rows take the main window's wine type.
        const std::int32_t reference = m_table.referencePathForNewSamples();

        QProgressDialog progress(QStringLiteral("Leyendo los archivos…"), QStringLiteral("Cancelar"), 0,
                                 int(files.size()), this);
        progress.setWindowTitle(QStringLiteral("Importar espectros"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(1000);
        progress.setValue(0);
        std::vector<Row> added;
        qsizetype filesRead = 0;
        for (qsizetype f = 0; f < files.size(); ++f) {
            // One file at a time: a refused file adds nothing and the next is read.
            std::vector<Row> fromFile;
            platform::guarded(m_messages, this, [&] {
                try {
                    readFile(files[f], kind, path, reference, progress, fromFile);
                } catch (...) {
                    // Closed before the refusal shows: left open, its timer
                    // would bring it up over the message after a second, and
                    // the person's Enter would go to its Cancelar.
                    progress.reset();
                    throw;
                }
                for (Row &row : fromFile)
                    added.push_back(std::move(row));
                ++filesRead;
            });
            if (progress.wasCanceled())
                return; // nothing of this import is kept
        }
        progress.reset();
        const qsizetype samples = qsizetype(added.size());
        appendRows(added);
        Estado->say(QStringLiteral("Importado: ")
                    + (filesRead == files.size()
                           ? app::counted(filesRead, QStringLiteral("archivo"), QStringLiteral("archivos"))
                           : QStringLiteral("%1 de %2")
                                 .arg(filesRead)
                                 .arg(app::counted(files.size(), QStringLiteral("archivo"),
                                                   QStringLiteral("archivos"))))
                    + QStringLiteral(", ")
                    + app::counted(samples, QStringLiteral("muestra"), QStringLiteral("muestras")));
    });
}

std::vector<SpectraWindow::Row> SpectraWindow::rowsOf(std::vector<spectra::Spectrum> spectra,
                                                      const QString &sha256, double path,
                                                      std::int32_t referencePath)
{
    std::vector<Row> rows;
    rows.reserve(spectra.size());
    for (spectra::Spectrum &spectrum : spectra) {
        Row row;
        // The fingerprint of the bytes read, for the history: what was read
        // can be checked against the instrument's file for years.
        row.sourceSha256 = sha256;
        row.spectrum = std::move(spectrum);
        row.path = path;
        row.referencePath = referencePath;
        rows.push_back(std::move(row));
    }
    return rows;
}

void SpectraWindow::readFile(const QString &file, spectra::ValueKind kind, double path,
                             std::int32_t referencePath, QProgressDialog &progress,
                             std::vector<Row> &rows) const
{
    spectra::SpectrumFile read = spectra::readSpectrumFileWithSource(file.toStdString(), kind);
    rows = rowsOf(std::move(read.spectra), QString::fromStdString(read.sha256), path, referencePath);
    progress.setLabelText(
        QStringLiteral("Calculando los espectros de «%1»…").arg(QFileInfo(file).fileName()));
    progress.setRange(0, int(std::min<std::size_t>(rows.size(), INT_MAX)));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i % kProgressStride == 0) {
            progress.setValue(int(i));
            if (progress.wasCanceled())
                return;
        }
        compute(rows[i]);
    }
}

void SpectraWindow::appendRows(std::vector<Row> &added)
{
    if (added.empty())
        return;
    const int first = int(m_rows.size());
    m_model->beginAppend(int(added.size()));
    m_rows.reserve(m_rows.size() + added.size());
    for (Row &row : added) {
        row.style = m_nextStyle++;
        m_rows.push_back(std::move(row));
    }
    m_model->endInsertRows();
    // A cell being edited keeps its editor: the new rows are there, unselected.
    // (An open editor is a child of the table's viewport.)
    if (const QWidget *focus = QApplication::focusWidget();
        focus && focus != Tabla->viewport() && Tabla->viewport()->isAncestorOf(focus))
        return;
    // The new samples come selected, so the plot shows them.
    Tabla->setCurrentIndex(m_model->index(first, Nombre));
    Tabla->selectionModel()->select(
        QItemSelection(m_model->index(first, 0), m_model->index(int(m_rows.size()) - 1, ColumnCount - 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Tabla->scrollTo(m_model->index(first, Nombre));
}

void SpectraWindow::attachInstrumentWatch(app::InstrumentWatch &watch)
{
    CarpetaInstrumento->attach(watch);
    watch.setKind(spectra::ValueKind(Valores->currentIndex()));
    connect(Valores, &QComboBox::currentIndexChanged, &watch,
            [&watch](int index) { watch.setKind(spectra::ValueKind(index)); });
}

QString SpectraWindow::takeWatchedFile(const spectra::WatchedFile &file)
{
    app::WatchLogEntry entry {file.time, QFileInfo(file.path).fileName(), {}, {}, true};
    if (!file.read) {
        entry.result = QString::fromStdString(file.refusal);
    } else {
        entry.reader = QString::fromStdString(spectra::readerName(file.read->reader));
        try {
            // As Importar… computes a file: the window's path, the main
            // window's wine type.
            const double path = spectra::parsePath(EspesorMedido->text().toStdString());
            const std::int32_t reference = m_table.referencePathForNewSamples();
            std::vector<Row> added
                = rowsOf(file.read->spectra, QString::fromStdString(file.read->sha256), path, reference);
            for (Row &row : added)
                compute(row);
            entry.result
                = QString::fromStdString(spectra::computedSummary(file.read->spectra, path, reference));
            entry.refused = false;
            const app::InstrumentWatch *watch = CarpetaInstrumento->watch();
            if (watch && watch->recording() && m_record)
                for (const Row &row : added)
                    if (row.methods.hasColour())
                        m_record(history::spectrumRecord(row.spectrum, row.sourceSha256, row.path,
                                                         row.referencePath, row.reference));
            appendRows(added);
        } catch (const platform::Error &error) {
            // Read, but not computed: the file stays for Importar….
            entry.result = QString::fromStdString(error.text())
                + QStringLiteral("; se puede importar con Importar… cuando se corrija");
            entry.refused = true;
        }
    }
    CarpetaInstrumento->log(entry);
    const QString said = app::InstrumentFolderPanel::statusText(entry);
    Estado->say(said);
    // Seen on the plot's tab too: the folder's tab counts what came meanwhile.
    if (Pestanas->currentIndex() != kFolderTabIndex)
        Pestanas->setTabText(kFolderTabIndex, kFolderTab + QStringLiteral(" (%1)").arg(++m_unseenLogLines));
    return said;
}

std::optional<colour::Figure> SpectraWindow::indicesFigure(const Row &row, int column)
{
    // An empty result means that no index exists for this row. A figure that exists but has no
    // value is a different case, with its reason in the figure itself.
    if (!row.indices)
        return std::nullopt;
    const colour::ColourIndices &x = *row.indices;
    switch (column) {
    case Intensidad:
        // The intensity is a plain number, so it is wrapped with an empty reason to be handled
        // like the rest.
        return colour::Figure {x.intensity, {}};
    case Tonalidad:
        return x.shade;
    case Amarillo:
        return x.yellow;
    case Rojo:
        return x.red;
    case Azul:
        return x.blue;
    default:
        // Stands for Brillo. Both callers pass only columns from Intensidad onwards, so no other
        // column ends here.
        return x.brilliance;
    }
}

void SpectraWindow::compute(Row &row) const
{
    const spectra::QuickComparison both
        = spectra::compareWithQuick(row.spectrum, row.path, row.referencePath);
    row.methods = both.methods;
    row.reference = both.reference.value_or(colour::Coordenadas {});
    if (both.reference) {
        const compare::Swatch swatch
            = compare::swatchFor({row.reference.L, row.reference.a, row.reference.b});
        row.colour = swatch.colour;
        row.outOfGamut = swatch.outOfGamut;
    } else {
        row.colour = QColor();
        row.outOfGamut = false;
    }
    row.quick = both.quick;
    row.quickProblem = QString::fromStdString(both.quickProblem);
    row.deltaE00 = both.deltaE00;
    row.indices.reset();
    row.indicesProblem.clear();
    try {
        row.indices = spectra::spectrumIndices(row.spectrum, row.path);
    } catch (const platform::Error &error) {
        row.indicesProblem = QString::fromStdString(error.text());
    }
}

QString SpectraWindow::methodText(const Row &row)
{
    switch (row.methods.colour) {
    case spectra::ColourMethod::Full:
        return QStringLiteral("Completo");
    case spectra::ColourMethod::Abridged:
        return QStringLiteral("Abreviado %1 nm").arg(QString::fromStdString(spectra::rangeText(row.methods)));
    case spectra::ColourMethod::None:
        break;
    }
    return QStringLiteral("Sin color");
}

QString SpectraWindow::methodTip(const Row &row)
{
    QStringList lines;
    if (row.methods.colour == spectra::ColourMethod::Abridged)
        lines << QString::fromStdString(spectra::abridgedLabel(row.methods) + ": " + row.methods.colourReason
                                        + "; los extremos toman el valor medido más cercano");
    else if (!row.methods.hasColour())
        lines << QString::fromStdString("Sin color CIELab: " + row.methods.colourReason);
    for (const std::string &note : row.spectrum.notes)
        lines << QString::fromStdString(note);
    return lines.join(QLatin1Char('\n'));
}

QString SpectraWindow::cellText(int r, int column) const
{
    const Row &row = m_rows.at(std::size_t(r));
    const QString none = QStringLiteral("—");
    switch (column) {
    case Nombre:
        return QString::fromStdString(row.spectrum.name);
    case Archivo:
        return QFileInfo(QString::fromStdString(row.spectrum.file)).fileName();
    case Espesor:
        return pathText(row.path);
    case Referencia:
        return referenceText(row.referencePath);
    case L:
        return row.methods.hasColour() ? cell(row.reference, ResultL) : none;
    case A:
        return row.methods.hasColour() ? cell(row.reference, ResultA) : none;
    case B:
        return row.methods.hasColour() ? cell(row.reference, ResultB) : none;
    case C:
        return row.methods.hasColour() ? cell(row.reference, ResultC) : none;
    case H:
        return row.methods.hasColour() ? cell(row.reference, ResultH) : none;
    case Metodo:
        return methodText(row);
    case L4:
        return row.quick ? cell(*row.quick, ResultL) : none;
    case A4:
        return row.quick ? cell(*row.quick, ResultA) : none;
    case B4:
        return row.quick ? cell(*row.quick, ResultB) : none;
    case DeltaE00:
        return row.quick && row.methods.hasColour()
            ? platform::withDecimalComma(QString::number(row.deltaE00, 'f', 2))
            : none;
    case Intensidad:
    case Tonalidad:
    case Amarillo:
    case Rojo:
    case Azul:
    case Brillo: {
        // With a comma, as the other figures; "—" when undefined.
        const std::optional<colour::Figure> figure = indicesFigure(row, column);
        return figure
            ? QString::fromStdString(colour::figureText(*figure, column <= Tonalidad ? 3 : 1, ',', "—"))
            : none;
    }
    default:
        return {};
    }
}

bool SpectraWindow::editCell(int r, int column, const QString &text)
{
    if (r < 0 || std::size_t(r) >= m_rows.size())
        return false;
    Row &row = m_rows[std::size_t(r)];
    if (column == Nombre) {
        row.spectrum.name = text.toStdString();
        m_model->rowsChanged(r, r);
        // The name is the curve's legend entry, so the plot is redrawn. The other edits do not
        // need it, because the curves are drawn from the absorbances as read, whatever the path or
        // reference.
        plotSelection();
        return true;
    }
    if (column == Espesor) {
        // A refused path leaves the row at its last good one.
        return platform::guarded(m_messages, this, [&] {
            // The work is done on a copy because compute writes field by field: an error partway
            // through would otherwise leave the row with a mixture of old and new figures.
            Row changed = row;
            changed.path = spectra::parsePath(text.toStdString());
            compute(changed);
            row = std::move(changed);
            m_model->rowsChanged(r, r);
        });
    }
    if (column == Referencia) {
        const std::int32_t path = referenceAt(int(referenceTexts().indexOf(text)));
        // A selected row's list sets every selected row.
        if (Tabla->selectionModel()->isRowSelected(r, {})) {
            // The edited row is itself part of the selection, so it is changed there along with
            // the others.
            setReferenceOfSelection(path);
            return true;
        }
        return platform::guarded(m_messages, this, [&] {
            Row changed = row;
            changed.referencePath = path;
            compute(changed);
            row = std::move(changed);
            m_model->rowsChanged(r, r);
        });
    }
    return false;
}

void SpectraWindow::setReferenceOfSelection(std::int32_t referencePath)
{
    const QList<int> rows = selectedRows();
    platform::guarded(m_messages, this, [&] {
        for (const int r : rows) {
            Row &row = m_rows[std::size_t(r)];
            // Rows already at this reference are left alone, which saves computing them again when
            // a large selection is mostly set.
            if (row.referencePath == referencePath)
                continue;
            Row changed = row;
            changed.referencePath = referencePath;
            compute(changed);
            // Each row is stored as soon as it is ready. If a later one fails the loop ends, and
            // the rows already done keep the new reference.
            row = std::move(changed);
        }
    });
    if (!rows.isEmpty())
        m_model->rowsChanged(rows.first(), rows.last());
}

QList<int> SpectraWindow::selectedRows() const
{
    // Whole rows are selected: the ranges say which, without asking row by row.
    QList<int> rows;
    for (const QItemSelectionRange &range : Tabla->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.append(r);
    // The selection's ranges come in no useful order, so clicking row 7 and then rows 2 to 4 must
    // still give 2, 3, 4, 7. Callers depend on ascending order without repeats: QuitarClick walks
    // the list once, and others take its ends as the first and last row.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void SpectraWindow::plotSelection()
{
    const QList<int> rows = selectedRows();
    app::PlotContent content;
    const int plotted = std::min<int>(int(rows.size()), diagram::kMaxPlottedSeries);
    if (rows.isEmpty())
        content.title = QStringLiteral("Espectros seleccionados");
    else if (plotted < rows.size())
        content.title = QStringLiteral("Espectros seleccionados: %1 (se dibujan los %2 primeros)")
                            .arg(rows.size())
                            .arg(plotted);
    else
        content.title = QStringLiteral("Espectros seleccionados: %1").arg(rows.size());
    // Starting from 0 gives the vertical axis a defined top even with nothing selected or with no
    // absorbance above zero.
    double top = 0;
    for (int i = 0; i < plotted; ++i) {
        const Row &row = m_rows[std::size_t(rows[i])];
        // Taken from the row's own number, not its place in the selection, so a spectrum looks the
        // same whichever others are drawn with it.
        const diagram::SeriesStyle style = diagram::seriesStyle(row.style);
        app::PlotCurve curve {QString::fromStdString(row.spectrum.name),
                              {},
                              style.colour,
                              style.line,
                              i < diagram::kLegendEntries};
        // Only the part between the two wavelength limits is drawn, the same limits as the
        // horizontal axis. The highest value found raises the top of the vertical axis, which is
        // why the ticks are worked out after this loop.
        diagram::PlottedLine line = diagram::plottedLine(*row.spectrum.wavelengths, row.spectrum.absorbances,
                                                         spectra::kFirstWavelength, spectra::kLastWavelength);
        curve.points = std::move(line.points);
        top = std::max(top, line.highest);
        content.curves.append(std::move(curve));
    }
    // Given the number selected, not the number drawn, so spectra beyond the plotting limit are
    // counted as well: 300 selected with 12 named gives 288 more.
    content.legendRest = diagram::legendRest(int(rows.size()));
    const diagram::AxisTicks x = diagram::roundTicks(spectra::kFirstWavelength, spectra::kLastWavelength, 20);
    const diagram::AxisTicks y = diagram::absorbanceTicks(top);
    content.x = {x.first, x.last, x.intervals, x.decimals};
    content.y = {y.first, y.last, y.intervals, y.decimals};
    content.markedWavelengths = QList<double>(colour::kLongitudesNm.begin(), colour::kLongitudesNm.end());
    m_plot->show(content);
    // Moved only after show has used it; the window keeps the content of the last plot drawn.
    m_plotted = std::move(content);
}

void SpectraWindow::QuitarClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // The kept rows into a new list, and the old one freed whole.
    std::vector<Row> kept;
    kept.reserve(m_rows.size() - std::size_t(rows.size()));
    auto removed = rows.cbegin();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        if (removed != rows.cend() && *removed == int(r)) {
            ++removed;
            continue;
        }
        kept.push_back(std::move(m_rows[r]));
    }
    m_model->beginResetModel();
    m_rows.swap(kept);
    m_model->endResetModel();
    kept = {};
    plotSelection();
    Estado->say(QStringLiteral("Quitado: ")
                + app::counted(rows.size(), QStringLiteral("muestra"), QStringLiteral("muestras")));
}

void SpectraWindow::ExportarJcampClick()
{
    platform::guarded(m_messages, this, [this] {
        if (m_rows.empty()) {
            m_messages.showMessage(this, QStringLiteral("Importe antes los espectros que quiere exportar"));
            return;
        }
        QList<int> rows = selectedRows();
        if (rows.isEmpty())
            for (int r = 0; r < int(m_rows.size()); ++r)
                rows.append(r);
        std::vector<spectra::Spectrum> samples;
        samples.reserve(std::size_t(rows.size()));
        for (const int r : rows)
            samples.push_back(m_rows[std::size_t(r)].spectrum);
        const QString suggested = samples.size() == 1 ? QString::fromStdString(samples.front().name)
                                                      : QStringLiteral("espectros");
        const auto target = app::askExportFile(m_messages, this, app::ExportKind::Jcamp,
                                               QStringLiteral("Exportar JCAMP-DX"), suggested);
        if (!target)
            return;
        spectra::writeJcampDxFile(target->path.toStdString(), samples);
        Estado->say(app::exportedText(
            *target,
            app::counted(qsizetype(samples.size()), QStringLiteral("muestra"), QStringLiteral("muestras"))));
    });
}

void SpectraWindow::AnadirClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_messages.showMessage(this, QStringLiteral("Seleccione las muestras que quiere añadir a la tabla"));
        return;
    }
    // Only a colour goes into the table; the others are named, not dropped.
    QList<int> added;
    QStringList left;
    QList<QPair<QString, colour::Coordenadas>> samples;
    samples.reserve(rows.size());
    for (const int r : rows) {
        const Row &row = m_rows[std::size_t(r)];
        if (!row.methods.hasColour()) {
            left << QStringLiteral("«%1»: %2")
                        .arg(QString::fromStdString(row.spectrum.name),
                             QString::fromStdString(row.methods.colourReason));
            continue;
        }
        added.append(r);
        samples.append({QString::fromStdString(row.spectrum.name), row.reference});
    }
    const QStringList written = samples.isEmpty() ? QStringList() : m_table.addSamples(samples);
    // Each sample that went into the table is recorded with its spectrum.
    if (m_record)
        for (int i = 0; i < written.size(); ++i) {
            const Row &row = m_rows[std::size_t(added[i])];
            history::Record record = history::spectrumRecord(row.spectrum, row.sourceSha256, row.path,
                                                             row.referencePath, row.reference);
            record.label = written[i]; // numbered as the table shows it
            m_record(std::move(record));
        }
    Estado->say(
        QStringLiteral("Añadido a la tabla: ")
        + app::counted(written.size(), QStringLiteral("muestra"), QStringLiteral("muestras"))
        + (left.isEmpty() ? QString()
                          : QStringLiteral("; ")
                   + app::counted(left.size(), QStringLiteral("sin color"), QStringLiteral("sin color"))));
    if (!left.isEmpty())
        m_messages.showMessage(this,
                               QStringLiteral("Sin color CIELab, no se añaden a la tabla:\n")
                                   + left.join(QLatin1Char('\n')));
}
