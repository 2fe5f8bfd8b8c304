#include "app/windows/indiceswindow.h"

#include "app/windows/exportfile.h"
#include "app/windows/fieldmessages.h"
#include "app/windows/toolwindows.h"

#include "exchange/textfile.h"
#include "platform/error.h"
#include "platform/fonts.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/usersettings.h"

#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Stands in for a figure that has no value, in the list as well as in copied and exported rows.
const QString kNone = QStringLiteral("—");
// These two texts are both what the limits table shows and the choices its delegate offers.
// limitEdited() compares the cell with kShade to get the quantity back, so the offered text and
// the compared text must stay the same.
const QString kIntensity = QStringLiteral("IC");
const QString kShade = QStringLiteral("Tonalidad");

// Where the limits are kept: the program's settings file.
constexpr char kLimitsGroup[] = "indices/limites";

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// The editable flag is cleared on the item itself, so the cell stays read-only whatever edit
// triggers its table has. An empty tip sets no tooltip. The item has no owner until setItem()
// hands it to a table.
QTableWidgetItem *readOnly(const QString &text, const QString &tip = QString())
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (!tip.isEmpty())
        item->setToolTip(tip);
    return item;
}

// Shared by the list's cells and by listRows(), so a copied or exported figure has the same
// decimals and decimal comma as the one on screen.
QString figureText(const colour::Figure &figure, int decimals)
{
    return figure.value ? fromUtf8(colour::numberText(*figure.value, decimals, ',')) : kNone;
}

// A figure without a value shows the dash, and its tooltip then gives the reason held in
// figure.undefined; a figure with a value gets no tooltip.
QTableWidgetItem *figureCell(const colour::Figure &figure, int decimals)
{
    return readOnly(figureText(figure, decimals), figure.value ? QString() : fromUtf8(figure.undefined));
}

// The figures of a row and the decimals each is shown with, in the list's
// column order from Intensidad to Brillo.
std::array<std::pair<colour::Figure, int>, 6> rowFigures(const colour::ColourIndices &x)
{
    // The intensity is a plain number, so it is wrapped as a Figure that has a value and no
    // reason; the other five are Figures already and may lack a value. Showing and exporting both
    // walk this array, so its order must match the columns.
    return {{{colour::Figure {x.intensity, {}}, 3},
             {x.shade, 3},
             {x.yellow, 1},
             {x.red, 1},
             {x.blue, 1},
             {x.brilliance, 1}}};
}

// An absent bound becomes an empty cell, which limitEdited() in turn reads as no bound.
QString limitText(const std::optional<double> &value)
{
    return value ? QString::fromStdString(platform::shortestWithComma(*value)) : QString();
}

// A choice from a fixed list per cell, by mouse or keyboard (F2 or typing
// opens it, as for the other cells).
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    // The choices are copied into the delegate, so a list built just for the call may be passed.
    ChoiceDelegate(QStringList choices, QObject *parent) : QStyledItemDelegate(parent), m_choices(choices) { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QComboBox(parent);
        editor->addItems(m_choices);
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The combo box is not editable, so only a text among the choices can be selected. With
        // any other text the first choice stays selected, and committing the editor writes that
        // choice to the cell.
        static_cast<QComboBox *>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Setting the model's data makes the table emit cellChanged, which is how a choice reaches
        // limitEdited().
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }

private:
    QStringList m_choices;
};

// The same list fills the sample's wine type and the choices of a limit's type, so the two are
// spelled alike when limitsVerdict() is given a row's type and the limits.
QStringList wineTypes()
{
    QStringList types;
    for (const std::string &type : colour::indicesWineTypes())
        types.append(fromUtf8(type));
    return types;
}

} // namespace

IndicesWindow::IndicesWindow(platform::Messages &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), m_messages(messages)
{
    setObjectName(QStringLiteral("IntensidadTonalidad"));
    setWindowTitle(QStringLiteral("Intensidad y tonalidad (OIV)"));
    setFont(platform::windowFont());
    resize(900, 640);

    const auto field = [this](const QString &caption, const QString &text, int width) {
        auto *edit = new QLineEdit(text, this);
        if (width > 0)
            edit->setMaximumWidth(width);
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        return std::pair {label, edit};
    };
    const auto [nombreLabel, nombre] = field(QStringLiteral("&Muestra:"), QString(), 0);
    const auto [espesorLabel, espesor] = field(QStringLiteral("&Espesor de cubeta (mm):"), QString(), 60);
    const auto [dilucionLabel, dilucion] = field(QStringLiteral("&Dilución:"), QStringLiteral("1"), 60);
    const auto [a420Label, a420] = field(QStringLiteral("A &420 nm:"), QString(), 70);
    const auto [a520Label, a520] = field(QStringLiteral("A &520 nm:"), QString(), 70);
    const auto [a620Label, a620] = field(QStringLiteral("A &620 nm:"), QString(), 70);
    Nombre = nombre;
    Espesor = espesor;
    Dilucion = dilucion;
    A420 = a420;
    A520 = a520;
    A620 = a620;
    Dilucion->setToolTip(QStringLiteral("Veces que se diluyó la muestra (1 si no se diluyó)"));
    auto *tipoLabel = new QLabel(QStringLiteral("&Tipo de vino:"), this);
    TipoVino = new QComboBox(this);
    TipoVino->addItems(wineTypes());
    tipoLabel->setBuddy(TipoVino);
    Calcular = new QPushButton(QStringLiteral("&Calcular"), this);

    auto *fields = new QGridLayout;
    fields->addWidget(nombreLabel, 0, 0);
    fields->addWidget(Nombre, 0, 1, 1, 3);
    fields->addWidget(tipoLabel, 0, 4);
    fields->addWidget(TipoVino, 0, 5);
    fields->addWidget(espesorLabel, 1, 0);
    fields->addWidget(Espesor, 1, 1);
    fields->addWidget(dilucionLabel, 1, 2);
    fields->addWidget(Dilucion, 1, 3);
    fields->addWidget(a420Label, 2, 0);
    fields->addWidget(A420, 2, 1);
    fields->addWidget(a520Label, 2, 2);
    fields->addWidget(A520, 2, 3);
    fields->addWidget(a620Label, 2, 4);
    fields->addWidget(A620, 2, 5);
    fields->addWidget(Calcular, 2, 6);
    fields->setColumnStretch(7, 1);

    auto *resultadosLabel = new QLabel(QStringLiteral("Re&sultados (absorbancias referidas a 10 mm):"), this);
    Resultados = new QTableWidget(0, ColumnCount, this);
    resultadosLabel->setBuddy(Resultados);
    Resultados->setHorizontalHeaderLabels(
        {QStringLiteral("Muestra"), QStringLiteral("Tipo"), QStringLiteral("IC"), QStringLiteral("Tonalidad"),
         QStringLiteral("% amarillo"), QStringLiteral("% rojo"), QStringLiteral("% azul"),
         QStringLiteral("dA%"), QStringLiteral("Avisos"), QStringLiteral("Límites")});
    Resultados->horizontalHeaderItem(Intensidad)
        ->setToolTip(QStringLiteral("Intensidad colorante: A420 + A520 + A620"));
    Resultados->horizontalHeaderItem(Tonalidad)->setToolTip(QStringLiteral("A420 / A520"));
    Resultados->horizontalHeaderItem(Brillo)->setToolTip(
        QStringLiteral("Brillo: 100 · (1 − (A420 + A620) / (2 · A520))"));
    Resultados->horizontalHeaderItem(Avisos)->setToolTip(
        QStringLiteral("Lecturas fuera de 0,3–0,7 (tal como se midieron)"));
    Resultados->setSelectionBehavior(QAbstractItemView::SelectRows);
    Resultados->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Resultados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Resultados->verticalHeader()->setVisible(false);
    Resultados->setColumnWidth(Muestra, 130);
    Resultados->setColumnWidth(Tipo, 60);
    for (int c = Intensidad; c <= Brillo; ++c)
        Resultados->setColumnWidth(c, 66);
    Resultados->setColumnWidth(Avisos, 110);
    app::widenToHeadings(*Resultados);
    // The verdict ("No cumple: …") takes the room left and is shown whole,
    // on as many lines as it needs; its text is in its tooltip too.
    Resultados->horizontalHeader()->setStretchLastSection(true);
    Resultados->setWordWrap(true);
    Resultados->setTextElideMode(Qt::ElideNone);
    Resultados->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    Copiar = new QPushButton(QStringLiteral("Co&piar"), this);
    Exportar = new QPushButton(QStringLiteral("E&xportar CSV…"), this);
    Quitar = new QPushButton(QStringLiteral("&Quitar"), this);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(Copiar);
    listButtons->addWidget(Exportar);
    listButtons->addWidget(Quitar);
    listButtons->addStretch();

    auto *limitsBox = new QGroupBox(QStringLiteral("Límites del laboratorio"), this);
    auto *limitsLabel
        = new QLabel(QStringLiteral("&Límites por tipo de vino (mínimo, máximo o ambos):"), limitsBox);
    TablaLimites = new QTableWidget(0, LimiteColumnCount, limitsBox);
    limitsLabel->setBuddy(TablaLimites);
    TablaLimites->setHorizontalHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Tipo de vino"),
                                             QStringLiteral("Magnitud"), QStringLiteral("Mínimo"),
                                             QStringLiteral("Máximo")});
    TablaLimites->verticalHeader()->setVisible(false);
    TablaLimites->setSelectionBehavior(QAbstractItemView::SelectRows);
    TablaLimites->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    TablaLimites->setItemDelegateForColumn(LimiteTipo, new ChoiceDelegate(wineTypes(), TablaLimites));
    TablaLimites->setItemDelegateForColumn(LimiteMagnitud,
                                           new ChoiceDelegate({kIntensity, kShade}, TablaLimites));
    TablaLimites->setColumnWidth(LimiteNombre, 220);
    TablaLimites->setColumnWidth(LimiteTipo, 100);
    TablaLimites->setColumnWidth(LimiteMagnitud, 100);
    TablaLimites->horizontalHeader()->setStretchLastSection(true);
    TablaLimites->setMaximumHeight(160);
    AnadirLimite = new QPushButton(QStringLiteral("&Añadir límite"), limitsBox);
    QuitarLimite = new QPushButton(QStringLiteral("Q&uitar límite"), limitsBox);
    auto *limitButtons = new QVBoxLayout;
    limitButtons->addWidget(AnadirLimite);
    limitButtons->addWidget(QuitarLimite);
    limitButtons->addStretch();
    auto *limitsRow = new QHBoxLayout;
    limitsRow->addWidget(TablaLimites, 1);
    limitsRow->addLayout(limitButtons);
    auto *limitsLayout = new QVBoxLayout(limitsBox);
    limitsLayout->addWidget(limitsLabel);
    limitsLayout->addLayout(limitsRow);

    Cerrar = new QPushButton(QStringLiteral("Ce&rrar"), this);
    for (QPushButton *button : {Calcular, Copiar, Exportar, Quitar, AnadirLimite, QuitarLimite, Cerrar})
        button->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Cerrar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(resultadosLabel);
    layout->addWidget(Resultados, 1);
    layout->addLayout(listButtons);
    layout->addWidget(limitsBox);
    layout->addLayout(bottom);
    Estado = new app::StatusLine(this);
    layout->addWidget(Estado);

    QWidget *const order[]
        = {Nombre,     TipoVino, Espesor,  Dilucion, A420,         A520,         A620,         Calcular,
           Resultados, Copiar,   Exportar, Quitar,   TablaLimites, AnadirLimite, QuitarLimite, Cerrar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    setFocusProxy(Nombre);
    // Named as their members, so that a test or a screen reader can find them.
    const char *const names[]
        = {"Nombre",       "TipoVino",     "Espesor",      "Dilucion", "A420",     "A520",
           "A620",         "Calcular",     "Resultados",   "Copiar",   "Exportar", "Quitar",
           "TablaLimites", "AnadirLimite", "QuitarLimite", "Cerrar"};
    static_assert(std::size(names) == std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i)
        order[i]->setObjectName(QString::fromLatin1(names[i]));

    connect(Calcular, &QPushButton::clicked, this, &IndicesWindow::CalcularClick);
    for (QLineEdit *entry : {Nombre, Espesor, Dilucion, A420, A520, A620})
        connect(entry, &QLineEdit::returnPressed, this, &IndicesWindow::CalcularClick);
    connect(Copiar, &QPushButton::clicked, this, &IndicesWindow::CopiarClick);
    connect(Exportar, &QPushButton::clicked, this, &IndicesWindow::ExportarClick);
    connect(Quitar, &QPushButton::clicked, this, &IndicesWindow::QuitarClick);
    connect(AnadirLimite, &QPushButton::clicked, this, &IndicesWindow::AnadirLimiteClick);
    connect(QuitarLimite, &QPushButton::clicked, this, &IndicesWindow::QuitarLimiteClick);
    connect(Cerrar, &QPushButton::clicked, this, &QWidget::close);
    // Ctrl+C on the list copies its rows in the clipboard formats (the
    // view's own copy would take one cell's text); Supr removes them.
    auto *copy = new QShortcut(QKeySequence::Copy, Resultados, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &IndicesWindow::CopiarClick);
    auto *remove = new QShortcut(QKeySequence::Delete, Resultados, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, &IndicesWindow::QuitarClick);
    connect(TablaLimites, &QTableWidget::cellChanged, this, &IndicesWindow::limitEdited);

    loadLimits();
    fillLimits();
    app::setUpToolWindow(*this, QStringLiteral("'Herramientas|Intensidad y tonalidad (OIV)'"));
}

IndicesWindow::~IndicesWindow()
{
    // A limit still being edited is committed as its table goes, after this
    // window's members: it must not reach limitEdited() then.
    TablaLimites->disconnect(this);
}

void IndicesWindow::showEvent(QShowEvent *event)
{
    // The focus goes to the sample name each time the window is shown, wherever it was when the
    // window was last hidden.
    QWidget::showEvent(event);
    Nombre->setFocus();
}

// Ends in one of three ways: a text that cannot be read raises an error and focuses its field, an
// empty field is asked for and focused, or a complete set adds a row. The list is touched only in
// the last case.
void IndicesWindow::CalcularClick()
{
    platform::guarded(m_messages, this, [this] {
        colour::IndicesTexts texts;
        texts.espesor = Espesor->text().toStdString();
        texts.dilucion = Dilucion->text().toStdString();
        texts.a420 = A420->text().toStdString();
        texts.a520 = A520->text().toStdString();
        texts.a620 = A620->text().toStdString();
        colour::IndicesCalculation calculation;
        try {
            // Texts go in as typed; reading them as numbers is left to calcularIndices(), whose
            // error is turned below into a message that names the field.
            calculation = colour::calcularIndices(texts);
        } catch (const platform::Error &error) {
            // Said in Spanish, naming the field, which takes the focus.
            const QList<std::pair<QLineEdit *, QString>> named
                = {{Espesor, QStringLiteral("Espesor de cubeta (mm)")},
                   {Dilucion, QStringLiteral("Dilución")},
                   {A420, QStringLiteral("A420")},
                   {A520, QStringLiteral("A520")},
                   {A620, QStringLiteral("A620")}};
            QList<QPair<QString, QString>> fields;
            for (const auto &[edit, name] : named)
                fields.append({name, edit->text()});
            // The field at fault is recognised by the start of the message: one beginning with
            // "A520:" focuses and selects A520. These names must therefore stay the ones passed to
            // fieldNumberMessage(). If none matches, the focus stays where it is.
            const QString message = app::fieldNumberMessage(QString::fromStdString(error.text()), fields);
            for (const auto &[edit, name] : named)
                if (message.startsWith(name + QLatin1Char(':'))) {
                    edit->setFocus();
                    edit->selectAll();
                    break;
                }
            // Thrown again rather than shown here, so that guarded() receives the Spanish message
            // and the code below does not run without a calculation.
            throw platform::Error(message.toStdString());
        }
        if (calculation.missing) {
            // Indexed by the value of calculation.missing, so the order must be that of its
            // enumeration: thickness, dilution, A420, A520, A620.
            QLineEdit *const fields[] = {Espesor, Dilucion, A420, A520, A620};
            m_messages.showMessage(this, fromUtf8(colour::indicesFieldQuestion(*calculation.missing)));
            fields[static_cast<int>(*calculation.missing)]->setFocus();
            return;
        }
        // The verdict starts empty and is filled on the next line from the row's own indices and
        // wine type. Changing the type in the window later does not affect rows already listed.
        Row row {Nombre->text(), TipoVino->currentText(), calculation.indices, {}};
        row.verdict = colour::limitsVerdict(row.indices, row.wineType.toStdString(), m_limits);
        // The row is stored before the table grows, because showRow() reads it from m_rows. With
        // two samples listed, the new one becomes m_rows[2] and the row count taken next is 2, the
        // same index.
        m_rows.push_back(std::move(row));
        const int r = Resultados->rowCount();
        Resultados->insertRow(r);
        showRow(r);
        Resultados->scrollToItem(Resultados->item(r, Muestra));
        // The next sample's name is typed over this one's.
        Nombre->setFocus();
        Nombre->selectAll();
        // Emitted last, when the row is judged, stored and visible in the list.
        emit rowComputed(m_rows.back());
    });
}

// Writes all cells of row r from m_rows[r]. It serves a new row and one judged again alike, since
// setItem() deletes the item it replaces. The table must already have the row.
void IndicesWindow::showRow(int r)
{
    const Row &row = m_rows[std::size_t(r)];
    const colour::ColourIndices &x = row.indices;
    Resultados->setItem(r, Muestra, readOnly(row.name));
    Resultados->setItem(r, Tipo, readOnly(row.wineType));
    int column = Intensidad;
    for (const auto &[figure, decimals] : rowFigures(x))
        Resultados->setItem(r, column++, figureCell(figure, decimals));
    Resultados->setItem(r, Avisos,
                        readOnly(fromUtf8(colour::flagsText(x)), fromUtf8(colour::flagsAdvice(x))));
    const QString verdict = fromUtf8(row.verdict.text);
    // The verdict is also its own tooltip, because the column may be too narrow for a text that
    // lists several limits.
    auto *verdictCell = readOnly(verdict, verdict);
    if (!row.verdict.complies)
        verdictCell->setForeground(QColor(0xB0, 0, 0));
    Resultados->setItem(r, Limites, verdictCell);
}

// Every row judged again against the limits as they now stand.
void IndicesWindow::judgeRows()
{
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        Row &row = m_rows[r];
        // The verdict is kept in the row and not only in its cell, so a later copy or export
        // carries the verdict under the present limits.
        row.verdict = colour::limitsVerdict(row.indices, row.wineType.toStdString(), m_limits);
        showRow(int(r));
    }
}

// The selection model gives rows in no promised order. Sorting them keeps copied rows in list
// order and lets QuitarClick() delete from the end.
QList<int> IndicesWindow::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : Resultados->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives the headings and then one line per index in rows, in the order given. Each line must have
// its cells in column order: name, type, the six figures, warnings and verdict, ten in all. The
// indices must be valid for m_rows.
exchange::Rows IndicesWindow::listRows(const QList<int> &rows) const
{
    // From the rows themselves, not read back from the list's cells.
    exchange::Rows result;
    QStringList heading;
    for (int c = 0; c < ColumnCount; ++c)
        heading.append(Resultados->horizontalHeaderItem(c)->text());
    result.append(heading);
    for (const int r : rows) {
        const Row &row = m_rows[std::size_t(r)];
        QStringList cells {row.name, row.wineType};
        for (const auto &[figure, decimals] : rowFigures(row.indices))
            cells.append(figureText(figure, decimals));
        cells << fromUtf8(colour::flagsText(row.indices)) << fromUtf8(row.verdict.text);
        result.append(cells);
    }
    return result;
}

void IndicesWindow::CopiarClick()
{
    platform::guarded(m_messages, this, [this] {
        if (m_rows.empty()) {
            m_messages.showMessage(this, QStringLiteral("La lista no tiene muestras."));
            return;
        }
        // With nothing selected the whole list is copied, so Ctrl+C works without choosing rows
        // first.
        QList<int> rows = selectedRows();
        if (rows.isEmpty())
            for (int r = 0; r < int(m_rows.size()); ++r)
                rows.append(r);
        const exchange::Rows cells = listRows(rows);
        auto *data = new QMimeData;
        // The same cells are offered as tab-separated text and as an HTML table; the program that
        // pastes takes the format it prefers.
        data->setText(exchange::toTabSeparated(cells));
        data->setHtml(exchange::toHtmlTable(cells));
        QGuiApplication::clipboard()->setMimeData(data); // the clipboard owns it
        // Counts the samples only: three rows copied are reported as three, though the heading
        // makes a fourth line.
        Estado->say(QStringLiteral("Copiado: ")
                    + app::counted(rows.size(), QStringLiteral("fila"), QStringLiteral("filas")));
    });
}

void IndicesWindow::writeCsv(const QString &path, bool semicolon) const
{
    // All rows are written, whatever is selected, unlike a copy.
    QList<int> all;
    for (int r = 0; r < int(m_rows.size()); ++r)
        all.append(r);
    const auto style
        = semicolon ? exchange::CsvStyle::SemicolonDecimalComma : exchange::CsvStyle::CommaDecimalPoint;
    exchange::writeFileAtomically(path, exchange::toCsv(listRows(all), style));
}

void IndicesWindow::ExportarClick()
{
    platform::guarded(m_messages, this, [this] {
        if (m_rows.empty()) {
            m_messages.showMessage(this, QStringLiteral("La lista no tiene muestras."));
            return;
        }
        const std::optional<app::ExportTarget> target
            = app::askExportFile(m_messages, this, app::ExportKind::Csv, QStringLiteral("Exportar a CSV"),
                                 QStringLiteral("Intensidad y tonalidad"));
        // Without a target nothing is written and the status line keeps its text.
        if (!target)
            return;
        writeCsv(target->path, target->csvStyle == exchange::CsvStyle::SemicolonDecimalComma);
        Estado->say(app::exportedText(
            *target,
            app::counted(qsizetype(m_rows.size()), QStringLiteral("muestra"), QStringLiteral("muestras"))));
    });
}

void IndicesWindow::QuitarClick()
{
    const QList<int> rows = selectedRows();
    // Goes from the last row to the first, so that a removal does not shift the rows still to go:
    // with rows 1 and 3 chosen, 3 goes first and 1 keeps its place. Each step removes the table
    // row and its m_rows entry together. An empty selection removes nothing.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        Resultados->removeRow(*it);
        m_rows.erase(m_rows.begin() + *it);
    }
}

// --- Limits ---------------------------------------------------------------

void IndicesWindow::fillLimits()
{
    // Setting cell texts emits cellChanged. Without this flag each cell written here would come
    // back to limitEdited() as an edit, which saves the limits and calls this method again.
    m_filling = true;
    // Drops the rows left over after a removal, with their items, and adds empty ones for new
    // limits; the loop below then creates the items that are missing.
    TablaLimites->setRowCount(int(m_limits.size()));
    for (int r = 0; r < int(m_limits.size()); ++r) {
        const colour::IndicesLimit &limit = m_limits[std::size_t(r)];
        // One text per column, in the order of the limits table's columns.
        const QString texts[] = {fromUtf8(limit.name), fromUtf8(limit.wineType),
                                 limit.quantity == colour::LimitQuantity::Intensity ? kIntensity : kShade,
                                 limitText(limit.minimum), limitText(limit.maximum)};
        for (int c = 0; c < LimiteColumnCount; ++c) {
            // Items are kept, not replaced: this runs while one of them is
            // being edited.
            if (QTableWidgetItem *item = TablaLimites->item(r, c))
                item->setText(texts[c]);
            else
                TablaLimites->setItem(r, c, new QTableWidgetItem(texts[c]));
        }
    }
    m_filling = false;
}

void IndicesWindow::limitEdited(int r, int column)
{
    if (m_filling || r < 0 || std::size_t(r) >= m_limits.size())
        return;
    colour::IndicesLimit &limit = m_limits[std::size_t(r)];
    const QString text = TablaLimites->item(r, column)->text();
    platform::guarded(m_messages, this, [&] {
        switch (column) {
        case LimiteNombre:
            limit.name = text.toStdString();
            break;
        case LimiteTipo:
            limit.wineType = text.toStdString();
            break;
        case LimiteMagnitud:
            limit.quantity = text == kShade ? colour::LimitQuantity::Shade : colour::LimitQuantity::Intensity;
            break;
        case LimiteMinimo:
        case LimiteMaximo: {
            std::optional<double> value;
            try {
                value = colour::limitBound(text.toStdString());
            } catch (const platform::Error &error) {
                const QString name = TablaLimites->horizontalHeaderItem(column)->text();
                throw platform::Error(
                    app::fieldNumberMessage(QString::fromStdString(error.text()), {{name, text}})
                        .toStdString());
            }
            limit = colour::withBound(limit, column == LimiteMinimo, value);
            break;
        }
        default:
            return;
        }
        saveLimits();
    });
    // A refused value goes back to the last good one, and numbers are
    // shown as the window writes them.
    fillLimits();
    judgeRows();
}

void IndicesWindow::AnadirLimiteClick()
{
    colour::IndicesLimit limit;
    // The number is the count plus one: with two limits present, the new one is called "Límite 3".
    // The name can be edited afterwards.
    limit.name = "Límite " + std::to_string(m_limits.size() + 1);
    limit.wineType = TipoVino->currentText().toStdString();
    m_limits.push_back(limit);
    saveLimits();
    fillLimits();
    const int r = int(m_limits.size()) - 1;
    TablaLimites->setFocus();
    // Puts the cursor on the new limit's minimum, where typing opens the editor.
    TablaLimites->setCurrentCell(r, LimiteMinimo);
}

void IndicesWindow::QuitarLimiteClick()
{
    QList<int> rows;
    for (const QModelIndex &index : TablaLimites->selectionModel()->selectedRows())
        rows.append(index.row());
    // With no row selected, the limit under the cursor is taken; with no current cell either, none
    // is removed.
    if (rows.isEmpty() && TablaLimites->currentRow() >= 0)
        rows.append(TablaLimites->currentRow());
    std::sort(rows.begin(), rows.end());
    // Erased from the end, so the indices still to come stay valid. The table is not touched here;
    // fillLimits() shortens it to match.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_limits.erase(m_limits.begin() + *it);
    saveLimits();
    fillLimits();
    judgeRows();
}

void IndicesWindow::saveLimits() const
{
    const std::unique_ptr<QSettings> stored = platform::openUserSettings();
    QSettings &settings = *stored;
    // Clears the old entries first, because writing a shorter array leaves the keys beyond its
    // end: going from three limits to two, the third's would stay in the file.
    settings.remove(QString::fromLatin1(kLimitsGroup));
    settings.beginWriteArray(QString::fromLatin1(kLimitsGroup), int(m_limits.size()));
    for (int i = 0; i < int(m_limits.size()); ++i) {
        const colour::IndicesLimit &limit = m_limits[std::size_t(i)];
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("nombre"), fromUtf8(limit.name));
        settings.setValue(QStringLiteral("tipo"), fromUtf8(limit.wineType));
        // The stored word for shade is in lower case and separate from the text shown in the
        // table. loadLimits() looks for exactly this word, so changing it would make saved shade
        // limits load as intensity limits.
        settings.setValue(QStringLiteral("magnitud"),
                          limit.quantity == colour::LimitQuantity::Intensity ? QStringLiteral("IC")
                                                                             : QStringLiteral("tonalidad"));
        // Numbers as text with a point, whatever the locale.
        settings.setValue(QStringLiteral("minimo"),
                          limit.minimum ? QString::number(*limit.minimum, 'g', 17) : QString());
        // Seventeen significant digits bring a double back exactly. An absent bound is stored as
        // an empty text, which loadLimits() reads as absent.
        settings.setValue(QStringLiteral("maximo"),
                          limit.maximum ? QString::number(*limit.maximum, 'g', 17) : QString());
    }
    settings.endArray();
}

void IndicesWindow::loadLimits()
{
    const std::unique_ptr<QSettings> stored = platform::openUserSettings();
    QSettings &settings = *stored;
    const int count = settings.beginReadArray(QString::fromLatin1(kLimitsGroup));
    m_limits.clear();
    const auto number = [&](const QString &key) -> std::optional<double> {
        bool ok = false;
        const double value = settings.value(key).toString().toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
    };
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        colour::IndicesLimit limit;
        limit.name = settings.value(QStringLiteral("nombre")).toString().toStdString();
        limit.wineType = settings.value(QStringLiteral("tipo")).toString().toStdString();
        limit.quantity = settings.value(QStringLiteral("magnitud")).toString() == QStringLiteral("tonalidad")
            ? colour::LimitQuantity::Shade
            : colour::LimitQuantity::Intensity;
        limit.minimum = number(QStringLiteral("minimo"));
        limit.maximum = number(QStringLiteral("maximo"));
        if (std::optional<colour::IndicesLimit> checked = colour::checkedLimit(limit))
            m_limits.push_back(std::move(*checked));
    }
    settings.endArray();
}
