/*
 * Turns imported spectrum files into rows of colour results and plots the selected ones. A row
 * number indexes both m_rows, which holds the data, and Tabla, which shows it. An import or an
 * edit of either path runs compute() to fill the Row, then showRow() to write its cells, which
 * ends in showIndices(). Code that writes cells raises m_filling first, so that cellEdited() acts
 * on the user's edits alone. A change of selection runs plotSelection(), which hands the curves to
 * the plot module, and AnadirClick() passes the reference results to the main window.
 */
#include "app/spectrawindow.h"

#include "app/spectraplot.h"
#include "app/u1zintra.h"
#include "colour/formatocelda.h"
#include "compare/colourdifference.h"
#include "compare/swatch.h"
#include "platform/error.h"
#include "platform/fonts.h"
#include "platform/messages.h"
#include "spectra/fullspectrum.h"
#include "spectra/indicesreadings.h"
#include "spectra/reader.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Read by plotSelection() for the dashed lines and by nothing else: a change here moves the lines,
// not the quick method's results.
constexpr double kMarkedWavelengths[] = {450, 520, 570, 630};
// Where the plot stops an opaque sample's infinite absorbance.
constexpr double kPlotCeiling = 6;

// These two texts are data as well as captions: cellEdited() compares the cell with kTintoRosado
// to choose between 2 and 10 mm.
const QString kTintoRosado = QStringLiteral("Tinto / rosado (2 mm)");
const QString kBlancoBrandy = QStringLiteral("Blanco / brandy (10 mm)");

// Here column is an index into colour::kResultColumns, not one of Tabla's columns: showRow()
// passes 3 for L*, 6 for a*, 7 for b*, 4 for C* and 5 for h*.
QString cell(double value, int column)
{
    const auto &format = colour::kResultColumns[column];
    return QString::fromStdString(colour::FormatoCelda(value, format.precision, format.decimales));
}

// Clears the editable flag alone, so the cell can still be selected and counts towards a selected
// row.
QTableWidgetItem *readOnly(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The reference path chosen per row from a list, by mouse or keyboard (F2
// or typing opens it, as for the other cells).
class ReferenceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The combo box is not editable, so the user can commit no text but these two. The view
    // disposes of the editor when editing ends.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QComboBox(parent);
        editor->addItems({kTintoRosado, kBlancoBrandy});
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Writing to the model makes Tabla emit cellChanged, and so cellEdited() recomputes the
        // row with the new reference path.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }
};

// Up to ten significant digits, no trailing zeros and a decimal comma: 2.5 gives "2,5" and 10
// gives "10".
QString pathText(double mm)
{
    return QString::number(mm, 'g', 10).replace('.', ',');
}

} // namespace

// Qt::Window makes this a window of its own even with a parent. If makeSpectraPlot() throws, the
// child widgets made so far are deleted with the QWidget base.
SpectraWindow::SpectraWindow(TForm1 &main, platform::Messages &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), m_main(main), m_messages(messages)
{
    setObjectName(QStringLiteral("Espectros"));
    setWindowTitle(QStringLiteral("Espectros"));
    setFont(platform::windowFont());
    resize(1120, 760);

    auto *espesorLabel = new QLabel(QStringLiteral("Espesor &medido (mm):"), this);
    // Read at each import, not while typing. Rows already in the table keep the path they were
    // given.
    EspesorMedido = new QLineEdit(QStringLiteral("10"), this);
    EspesorMedido->setMaximumWidth(60);
    espesorLabel->setBuddy(EspesorMedido);
    auto *valoresLabel = new QLabel(QStringLiteral("&Valores:"), this);
    Valores = new QComboBox(this);
    // The order matters: ImportarClick() casts the chosen index straight to spectra::ValueKind.
    Valores->addItems({QStringLiteral("Según la cabecera"), QStringLiteral("Absorbancias"),
                       QStringLiteral("Transmitancias (%)")});
    valoresLabel->setBuddy(Valores);
    Importar = new QPushButton(QStringLiteral("&Importar…"), this);
    Quitar = new QPushButton(QStringLiteral("&Quitar"), this);
    Anadir = new QPushButton(QStringLiteral("Añadir a la &tabla"), this);
    Cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    for (QPushButton *button : {Importar, Quitar, Anadir, Cerrar})
        button->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(espesorLabel);
    top->addWidget(EspesorMedido);
    top->addSpacing(12);
    top->addWidget(valoresLabel);
    top->addWidget(Valores);
    top->addSpacing(12);
    top->addWidget(Importar);
    top->addWidget(Quitar);
    top->addStretch();
    top->addWidget(Anadir);
    top->addWidget(Cerrar);

    Tabla = new QTableWidget(0, ColumnCount, this);
    // Fourteen captions for twenty columns: the six from Intensidad on get theirs in
    // showIndices(), when the first row is shown. The caption "Muestra" stands over the column
    // Nombre, while the enumerator Muestra is the colour chip under "Color".
    Tabla->setHorizontalHeaderLabels(
        {QStringLiteral("Muestra"), QStringLiteral("Archivo"), QStringLiteral("Espesor (mm)"),
         QStringLiteral("Referencia"), QStringLiteral("L*"), QStringLiteral("a*"), QStringLiteral("b*"),
         QStringLiteral("C*"), QStringLiteral("h*"), QStringLiteral("Color"), QStringLiteral("L* 4 λ"),
         QStringLiteral("a* 4 λ"), QStringLiteral("b* 4 λ"), QStringLiteral("ΔE00")});
    // The header items exist only after setHorizontalHeaderLabels(), so the tooltips come after
    // it.
    Tabla->horizontalHeaderItem(L4)->setToolTip(
        QStringLiteral("Método rápido: absorbancias del espectro a 450, 520, 570 y 630 nm"));
    Tabla->horizontalHeaderItem(DeltaE00)->setToolTip(
        QStringLiteral("Diferencia CIEDE2000 entre el método de referencia y el rápido"));
    Tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabla->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Tabla->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    Tabla->verticalHeader()->setVisible(false);
    // showRow() reads this size back to make the colour chip.
    Tabla->setIconSize(QSize(30, 14));
    // A view does not own its delegates; with Tabla as parent, this one is deleted along with the
    // table.
    Tabla->setItemDelegateForColumn(Referencia, new ReferenceDelegate(Tabla));
    Tabla->setColumnWidth(Nombre, 130);
    Tabla->setColumnWidth(Archivo, 130);
    Tabla->setColumnWidth(Espesor, 78);
    Tabla->setColumnWidth(Referencia, 160);
    for (int c = L; c < ColumnCount; ++c)
        Tabla->setColumnWidth(c, c == Muestra ? 46 : 52);

    // Made where the chart always was, for the same order of the children.
    m_plot = app::makeSpectraPlot(this);
    Grafico = m_plot->widget();
    Grafico->setFocusPolicy(Qt::NoFocus);
    Grafico->setMinimumHeight(300);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Tabla);
    splitter->addWidget(Grafico);
    splitter->setSizes({300, 400});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    setTabOrder(EspesorMedido, Valores);
    setTabOrder(Valores, Importar);
    setTabOrder(Importar, Quitar);
    setTabOrder(Quitar, Anadir);
    setTabOrder(Anadir, Cerrar);
    setTabOrder(Cerrar, Tabla);
    setFocusProxy(Importar);

    connect(Importar, &QPushButton::clicked, this, &SpectraWindow::ImportarClick);
    connect(Quitar, &QPushButton::clicked, this, &SpectraWindow::QuitarClick);
    connect(Anadir, &QPushButton::clicked, this, &SpectraWindow::AnadirClick);
    connect(Cerrar, &QPushButton::clicked, this, &QWidget::close);
    // Esc closes the window as it closes a dialog.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // Fires for cells written by the program too, which is why the writers below raise m_filling.
    connect(Tabla, &QTableWidget::cellChanged, this, &SpectraWindow::cellEdited);
    connect(Tabla, &QTableWidget::itemSelectionChanged, this, &SpectraWindow::plotSelection);
    // With nothing selected yet, this draws the empty axes and the four dashed lines.
    plotSelection();
}

void SpectraWindow::ImportarClick()
{
    platform::guarded(m_messages, this, [this] {
        // Parsed before the file dialog opens, so a bad path is reported before the user has
        // picked any files.
        const double path = spectra::parsePath(EspesorMedido->text().toStdString());
        platform::FileDialogSettings settings;
        settings.title = QStringLiteral("Importar espectros");
        settings.filter = QStringLiteral(
            "Espectros (*.csv *.txt *.tsv *.dat *.sp *.ti3 *.it8 *.cgats);;Todos los archivos (*)");
        settings.multipleFiles = true;
        const QStringList files = m_messages.askFiles(this, settings);
        const auto kind = spectra::ValueKind(Valores->currentIndex());
        // New rows take the main window's wine type.
        const std::int32_t reference = m_main.RadioButton1->isChecked() ? 2 : 10;
        // Number of the first new row. If no file adds a row, the count stays here and the
        // selection is left alone.
        const int first = Tabla->rowCount();
        for (const QString &file : files) {
            // One file at a time: a refused file adds nothing and the next is read.
            platform::guarded(m_messages, this, [&] {
                // The whole file is read before its first row is added, so an error in reading it
                // leaves no rows behind.
                std::vector<spectra::Spectrum> read = spectra::readSpectrumFile(file.toStdString(), kind);
                for (spectra::Spectrum &spectrum : read)
                    addRow(std::move(spectrum), path, reference);
            });
        }
        // With three rows present and two added, first is 3 and rows 3 and 4 end up selected.
        if (Tabla->rowCount() > first) {
            // The new samples come selected, so the plot shows them.
            Tabla->setCurrentCell(first, Nombre, QItemSelectionModel::NoUpdate);
            // NoUpdate above moved the current cell without selecting. The whole block is then
            // selected in one call, whatever the number of files.
            const QItemSelection added(Tabla->model()->index(first, 0),
                                       Tabla->model()->index(Tabla->rowCount() - 1, ColumnCount - 1));
            Tabla->selectionModel()->select(added,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    });
}

void SpectraWindow::addRow(spectra::Spectrum spectrum, double path, std::int32_t referencePath)
{
    Row row;
    row.spectrum = std::move(spectrum);
    row.path = path;
    row.referencePath = referencePath;
    m_rows.push_back(std::move(row));
    const int r = Tabla->rowCount();
    compute(r);

    // insertRow() and setItem() come between raising and lowering the flag; without it, each
    // setItem() would reach cellEdited() with a half-filled row.
    m_filling = true;
    Tabla->insertRow(r);
    const Row &added = m_rows.back();
    Tabla->setItem(r, Nombre, new QTableWidgetItem(QString::fromStdString(added.spectrum.name)));
    auto *file = readOnly(QFileInfo(QString::fromStdString(added.spectrum.file)).fileName());
    file->setToolTip(QString::fromStdString(added.spectrum.file));
    Tabla->setItem(r, Archivo, file);
    Tabla->setItem(r, Espesor, new QTableWidgetItem(pathText(path)));
    Tabla->setItem(r, Referencia, new QTableWidgetItem(referencePath == 2 ? kTintoRosado : kBlancoBrandy));
    m_filling = false;
    // Called after the flag is lowered: m_filling is a plain bool, not a counter, so a nested
    // writer would lower it too early.
    showRow(r);
}

// Works on m_rows alone and touches no cell; callers run showRow() afterwards. An error from the
// reference method leaves through here, while a platform::Error from the quick method is absorbed.
void SpectraWindow::compute(int r)
{
    Row &row = m_rows[std::size_t(r)];
    // Outside the try and before anything is changed: if it throws, the old results are all still
    // in place, and cellEdited() has just the path to put back.
    row.reference = spectra::referenceColour(row.spectrum, row.path, row.referencePath);
    // Emptied first, so that a failing quick method cannot leave the result of an earlier path.
    // deltaE00 is not cleared and has meaning only while quick holds a value.
    row.quick.reset();
    try {
        row.quick = spectra::fourWavelengthColour(row.spectrum, row.path, row.referencePath);
        row.deltaE00 = compare::deltaE00({row.reference.L, row.reference.a, row.reference.b},
                                         {row.quick->L, row.quick->a, row.quick->b});
    } catch (const platform::Error &) {
        // An opaque point or a value out of the quick method's range: the
        // reference result stands alone.
    }
}

// Replaces the computed cells with new items, and setItem() deletes the old ones. Row r must
// already exist in Tabla; the name, file and path cells are not touched.
void SpectraWindow::showRow(int r)
{
    const Row &row = m_rows[std::size_t(r)];
    m_filling = true;
    const colour::Coordenadas &c = row.reference;
    Tabla->setItem(r, L, readOnly(cell(c.L, 3)));
    Tabla->setItem(r, A, readOnly(cell(c.a, 6)));
    Tabla->setItem(r, B, readOnly(cell(c.b, 7)));
    Tabla->setItem(r, C, readOnly(cell(c.C, 4)));
    Tabla->setItem(r, H, readOnly(cell(c.h, 5)));
    const compare::Swatch swatch = compare::swatchFor({c.L, c.a, c.b});
    // An icon rather than the cell's background, so that a selected row
    // still shows its colour.
    QPixmap chip(Tabla->iconSize());
    chip.fill(swatch.colour);
    auto *colourCell = readOnly(QString());
    QIcon icon(chip);
    icon.addPixmap(chip, QIcon::Selected); // no highlight tint over the colour
    colourCell->setIcon(icon);
    // The colour is also kept as data on the item, so it can be read back without looking at the
    // icon's pixels.
    colourCell->setData(Qt::UserRole, swatch.colour);
    colourCell->setToolTip(swatch.outOfGamut ? QString::fromUtf8(compare::kOutOfGamutTip)
                                             : swatch.colour.name());
    Tabla->setItem(r, Muestra, colourCell);
    const QString none = QStringLiteral("—");
    // The quick figures use the same formats as the reference ones, so the two sets compare digit
    // by digit.
    Tabla->setItem(r, L4, readOnly(row.quick ? cell(row.quick->L, 3) : none));
    Tabla->setItem(r, A4, readOnly(row.quick ? cell(row.quick->a, 6) : none));
    Tabla->setItem(r, B4, readOnly(row.quick ? cell(row.quick->b, 7) : none));
    Tabla->setItem(r, DeltaE00, readOnly(row.quick ? QString::number(row.deltaE00, 'f', 2) : none));
    m_filling = false;
    showIndices(r);
}

// The intensity and shade columns, with a point as the other figures; an
// undefined figure or a spectrum that cannot give them shows "—" and why.
void SpectraWindow::showIndices(int r)
{
    // A null header item means that no row has been shown yet, so the captions are made once. They
    // are picked by c - Intensidad, from 0 for "IC" to 5 for "dA%", so the six enumerators must
    // stay together and in this order.
    if (!Tabla->horizontalHeaderItem(Intensidad)) {
        const QString headings[]
            = {QStringLiteral("IC"),     QStringLiteral("Tonalidad"), QStringLiteral("% amarillo"),
               QStringLiteral("% rojo"), QStringLiteral("% azul"),    QStringLiteral("dA%")};
        for (int c = Intensidad; c <= Brillo; ++c)
            Tabla->setHorizontalHeaderItem(c, new QTableWidgetItem(headings[c - Intensidad]));
        Tabla->horizontalHeaderItem(Intensidad)
            ->setToolTip(QStringLiteral("Intensidad colorante (OIV): A420 + A520 + A620 referidas a 10 mm"));
    }
    const Row &row = m_rows[std::size_t(r)];
    // Writes one figure; when it has no value, the reason goes into the tooltip.
    const auto show = [&](int column, const colour::Figure &figure, int decimals) {
        auto *item = readOnly(QString::fromStdString(colour::figureText(figure, decimals, '.', "—")));
        if (!figure.value)
            item->setToolTip(QString::fromStdString(figure.undefined));
        Tabla->setItem(r, column, item);
    };
    m_filling = true;
    try {
        const colour::ColourIndices x = spectra::spectrumIndices(row.spectrum, row.path);
        // The intensity arrives as a plain value, so it is wrapped in a Figure with no reason; the
        // other five are passed as they come.
        show(Intensidad, colour::Figure {x.intensity, {}}, 3);
        show(Tonalidad, x.shade, 3);
        show(Amarillo, x.yellow, 1);
        show(Rojo, x.red, 1);
        show(Azul, x.blue, 1);
        show(Brillo, x.brilliance, 1);
    } catch (const platform::Error &error) {
        // All six columns get a figure without a value, so each shows the dash and the error text
        // as its tooltip.
        for (int c = Intensidad; c <= Brillo; ++c)
            show(c, colour::Figure {std::nullopt, error.text()}, 0);
    }
    m_filling = false;
}

// Takes the user's edits of the name, measured path and reference path. Changes made under
// m_filling are dropped at once.
void SpectraWindow::cellEdited(int r, int column)
{
    if (m_filling || r < 0 || std::size_t(r) >= m_rows.size())
        return;
    Row &row = m_rows[std::size_t(r)];
    QTableWidgetItem *item = Tabla->item(r, column);
    if (column == Nombre) {
        row.spectrum.name = item->text().toStdString();
        // The name is also the curve's legend entry, so the plot is drawn again.
        plotSelection();
    } else if (column == Espesor) {
        // The path is parsed before the row is touched, so text that cannot be parsed changes
        // nothing. ok tells whether the row has new results to show.
        const bool ok = platform::guarded(m_messages, this, [&] {
            const double path = spectra::parsePath(item->text().toStdString());
            const double before = row.path;
            row.path = path;
            try {
                compute(r);
            } catch (...) {
                // compute() reads the path from the row, so it has to be set beforehand and put
                // back on failure. The rethrow lets guarded() deal with the error.
                row.path = before;
                throw;
            }
        });
        m_filling = true;
        item->setText(pathText(row.path)); // a refused path goes back to the last good one
        m_filling = false;
        // After a refusal, the result cells still show the figures of the old path.
        if (ok)
            showRow(r);
    } else if (column == Referencia) {
        // Any text other than kTintoRosado counts as 10 mm, and the cell is then rewritten with
        // the matching caption.
        row.referencePath = item->text() == kTintoRosado ? 2 : 10;
        m_filling = true;
        item->setText(row.referencePath == 2 ? kTintoRosado : kBlancoBrandy);
        m_filling = false;
        platform::guarded(m_messages, this, [&] {
            compute(r);
            showRow(r);
        });
    }
}

// Row numbers in ascending order, whatever order the user clicked them in. QuitarClick() depends
// on this, and the legend and the samples sent to the main window follow it.
QList<int> SpectraWindow::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : Tabla->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SpectraWindow::plotSelection()
{
    app::PlotContent content;
    content.firstWavelength = spectra::kFirstWavelength;
    content.lastWavelength = spectra::kLastWavelength;
    content.markedWavelengths = QList<double>(std::begin(kMarkedWavelengths), std::end(kMarkedWavelengths));
    // Least height of the y axis, so that it has a range even with no selection: 0.1 × 1.05 gives
    // 0.105.
    double top = 0.1;
    for (const int r : selectedRows()) {
        const Row &row = m_rows[std::size_t(r)];
        app::PlotCurve curve {QString::fromStdString(row.spectrum.name), {}};
        const auto &w = *row.spectrum.wavelengths;
        for (std::size_t i = 0; i < w.size(); ++i) {
            // Points up to 10 nm outside the axis are kept, so that a curve whose readings miss
            // the exact ends still runs to the edge of the plot.
            if (w[i] < spectra::kFirstWavelength - 10 || w[i] > spectra::kLastWavelength + 10)
                continue;
            // Infinity becomes 6 here, in the plotted copy alone; the row keeps its own
            // absorbances.
            const double a = std::min(row.spectrum.absorbances[i], kPlotCeiling);
            curve.points.append({w[i], a});
            // The margin points are drawn but do not stretch the y axis, since their peak lies
            // outside the visible range.
            if (w[i] >= spectra::kFirstWavelength && w[i] <= spectra::kLastWavelength)
                top = std::max(top, a);
        }
        content.curves.append(std::move(curve));
    }
    // Leaves 5% of air above the highest point: a peak of 1.2 gives an axis up to 1.26, and a
    // capped curve gives 6.3.
    content.top = top * 1.05;
    m_plot->show(content);
}

void SpectraWindow::QuitarClick()
{
    const QList<int> rows = selectedRows();
    // From the bottom up, so that the numbers still to come stay right: with rows 1 and 3
    // selected, removing 1 first would turn 3 into 2. Between the two removals Tabla is one row
    // shorter than m_rows, but the rows still to be removed lie above the gap.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        Tabla->removeRow(*it);
        m_rows.erase(m_rows.begin() + *it);
    }
    plotSelection();
}

void SpectraWindow::AnadirClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_messages.showMessage(this, QStringLiteral("Seleccione las muestras que quiere añadir a la tabla"));
        return;
    }
    // Copies of the name and the full-spectrum result, in table order. The quick result and the
    // paths are not passed on.
    QList<QPair<QString, colour::Coordenadas>> samples;
    for (const int r : rows)
        samples.append(
            {QString::fromStdString(m_rows[std::size_t(r)].spectrum.name), m_rows[std::size_t(r)].reference});
    m_main.AnadirMuestrasEspectro(samples);
}
