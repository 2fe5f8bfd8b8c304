#include "app/windows/blendwindow.h"

#include "app/windows/toolwindows.h"
#include "blend/limits.h"
#include "blend/solver.h"
#include "blend/trial.h"
#include "colour/indices.h"
#include "compare/comparison.h"
#include "compare/swatch.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/numbers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>
#include <numeric>

namespace app {

namespace {

constexpr int kSwatchWidth = 120, kSwatchHeight = 60;

// Shortens the many conversions from the standard strings of the blend and colour code to Qt's.
QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// A figure with `decimals` decimals and a decimal comma, as a window shows
// numbers (the results table alone keeps its points).
QString figure(double value, int decimals)
{
    return fromUtf8(colour::numberText(value, decimals, ','));
}

// A difference as the comparison window rounds it, with a decimal comma.
QString difference(double value)
{
    return platform::withDecimalComma(compare::formatDifference(value));
}

// A cell's number: either decimal mark; empty gives `empty`. Raises
// platform::Error naming the wine and the column.
double cellNumber(const QString &text, double empty, const QString &wine, const QString &column)
{
    // A blank cell is an answer, not an error, and its meaning depends on the column: the callers
    // pass 0 for a minimum or a proportion and 100 for a maximum.
    if (text.trimmed().isEmpty())
        return empty;
    // The value is empty when the text cannot be read as a number. The error then quotes the text
    // as typed, with its spaces, so that the user can find the cell.
    const auto value = platform::readDecimal(text.trimmed().toStdString()).value;
    if (!value)
        throw platform::Error("«" + wine.toStdString() + "»: «" + text.toStdString()
                              + "» no es un número válido (" + column.toStdString() + ")");
    return *value;
}

// Without a colour both the style and the tooltip are reset, so a label used before goes back to
// looking empty. With one, the tooltip appears only for a colour that the swatch reports as out of
// gamut, where the screen cannot show it faithfully.
void paintSwatch(QLabel &label, const std::optional<compare::Lab> &lab)
{
    if (!lab) {
        label.setStyleSheet(QString());
        label.setToolTip(QString());
        return;
    }
    const compare::Swatch swatch = compare::swatchFor(*lab);
    label.setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;").arg(swatch.colour.name()));
    label.setToolTip(swatch.outOfGamut ? QString::fromUtf8(compare::kOutOfGamutTip) : QString());
}

} // namespace

// The controls have to exist before ListarCandidatos reads them. It is called by hand because
// build makes its connections after filling the combo boxes, so that filling them lists nothing.
BlendWindow::BlendWindow(platform::Messages &messages, Sources sources, QWidget &main, QWidget *parent)
    : QWidget(parent, Qt::Window), m_messages(messages), m_sources(std::move(sources)), m_main(main)
{
    setObjectName(QStringLiteral("EnsayosMezcla"));
    setWindowTitle(QStringLiteral("Ensayos de mezcla"));
    build();
    ListarCandidatos();
    resize(900, 720);
}

void BlendWindow::build()
{
    // Where the wines come from.
    auto *sourceBox = new QGroupBox(QStringLiteral("Vinos y colores disponibles"), this);
    Origen = new QComboBox(sourceBox);
    Origen->addItems(
        {QStringLiteral("Espectros"), QStringLiteral("Historial"), QStringLiteral("Tabla de resultados")});
    auto *origenLabel = new QLabel(QStringLiteral("&De:"), sourceBox);
    origenLabel->setBuddy(Origen);
    Buscar = new QLineEdit(sourceBox);
    Buscar->setPlaceholderText(QStringLiteral("parte de la etiqueta"));
    auto *buscarLabel = new QLabel(QStringLiteral("&Buscar en el historial:"), sourceBox);
    buscarLabel->setBuddy(Buscar);
    Candidatos = new QListWidget(sourceBox);
    Candidatos->setMaximumHeight(150);
    AnadirVino = new QPushButton(QStringLiteral("&Añadir a la mezcla"), sourceBox);
    UsarComoObjetivo = new QPushButton(QStringLiteral("Usar como &objetivo"), sourceBox);
    CompararMedicion = new QPushButton(QStringLiteral("Co&mparar con la medición"), sourceBox);
    AbrirEnsayo = new QPushButton(QStringLiteral("Abrir &ensayo"), sourceBox);
    auto *sourceTop = new QHBoxLayout;
    sourceTop->addWidget(origenLabel);
    sourceTop->addWidget(Origen);
    sourceTop->addSpacing(12);
    sourceTop->addWidget(buscarLabel);
    sourceTop->addWidget(Buscar, 1);
    auto *sourceButtons = new QVBoxLayout;
    sourceButtons->addWidget(AnadirVino);
    sourceButtons->addWidget(UsarComoObjetivo);
    sourceButtons->addWidget(CompararMedicion);
    sourceButtons->addWidget(AbrirEnsayo);
    sourceButtons->addStretch();
    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(Candidatos, 1);
    sourceRow->addLayout(sourceButtons);
    auto *sourceLayout = new QVBoxLayout(sourceBox);
    sourceLayout->addLayout(sourceTop);
    sourceLayout->addLayout(sourceRow);

    // The blend's wines, their limits and proportions.
    auto *winesLabel = new QLabel(QStringLiteral("&Vinos de la mezcla (de 2 a 6; las celdas en blanco se "
                                                 "pueden escribir):"),
                                  this);
    Vinos = new QTableWidget(0, ColumnCount, this);
    winesLabel->setBuddy(Vinos);
    Vinos->setHorizontalHeaderLabels(
        {QStringLiteral("Vino"), QStringLiteral("Origen"), QStringLiteral("Mín. %"), QStringLiteral("Máx. %"),
         QStringLiteral("Disponible (L)"), QStringLiteral("Proporción %"), QStringLiteral("Litros")});
    Vinos->verticalHeader()->setVisible(false);
    Vinos->setSelectionBehavior(QAbstractItemView::SelectRows);
    Vinos->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    // The names share what the figures leave.
    for (int column = 0; column < ColumnCount; ++column)
        Vinos->horizontalHeader()->setSectionResizeMode(
            column, column <= OrigenVino ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    Vinos->setMinimumHeight(170);
    QuitarVino = new QPushButton(QStringLiteral("&Quitar vino"), this);
    auto *winesButtons = new QHBoxLayout;
    winesButtons->addWidget(QuitarVino);
    winesButtons->addStretch();

    // The blend and its target.
    Referencia = new QComboBox(this);
    Referencia->addItem(QStringLiteral("Tinto, Rosado (2 mm)"), 2.0);
    Referencia->addItem(QStringLiteral("Blanco, Brandy (10 mm)"), 10.0);
    VolumenTotal = new QLineEdit(this);
    VolumenTotal->setPlaceholderText(QStringLiteral("sin límite de volumen"));
    ObjetivoL = new QLineEdit(this);
    ObjetivoA = new QLineEdit(this);
    ObjetivoB = new QLineEdit(this);
    Tolerancia = new QLineEdit(QStringLiteral("1,0"), this);
    auto *targetRow = new QHBoxLayout;
    for (auto [caption, edit] : {std::pair {"L*", ObjetivoL}, {"a*", ObjetivoA}, {"b*", ObjetivoB}}) {
        targetRow->addWidget(new QLabel(QString::fromUtf8(caption), this));
        targetRow->addWidget(edit);
    }
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Tipo de vino:"), Referencia);
    form->addRow(QStringLiteral("Vol&umen total (L):"), VolumenTotal);
    form->addRow(QStringLiteral("Ob&jetivo:"), targetRow);
    form->addRow(QStringLiteral("To&lerancia ΔE00:"), Tolerancia);
    qobject_cast<QLabel *>(form->labelForField(targetRow))->setBuddy(ObjetivoL);
    CalcularMezcla = new QPushButton(QStringLiteral("&Calcular mezcla"), this);
    RegistrarEnsayo = new QPushButton(QStringLiteral("Re&gistrar ensayo"), this);

    // The prediction.
    auto *resultBox = new QGroupBox(QStringLiteral("Mezcla prevista"), this);
    Prediccion = new QLabel(resultBox);
    Prediccion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Prediccion->setWordWrap(true);
    DeltaE = new QLabel(resultBox);
    Veredicto = new QLabel(resultBox);
    Veredicto->setMinimumWidth(70);
    Veredicto->setAlignment(Qt::AlignCenter);
    MuestraObjetivo = new QLabel(resultBox);
    MuestraMezcla = new QLabel(resultBox);
    MuestraMedida = new QLabel(resultBox);
    MuestraMedida->setObjectName(QStringLiteral("MuestraMedida"));
    auto *swatches = new QGridLayout;
    for (auto [column, caption, swatch] :
         {std::tuple {0, "Objetivo", MuestraObjetivo}, std::tuple {1, "Mezcla", MuestraMezcla},
          std::tuple {2, "Medida", MuestraMedida}}) {
        swatch->setFixedSize(kSwatchWidth, kSwatchHeight);
        swatches->addWidget(swatch, 0, column);
        swatches->addWidget(new QLabel(QString::fromUtf8(caption), resultBox), 1, column, Qt::AlignHCenter);
    }
    auto *figures = new QVBoxLayout;
    figures->addWidget(Prediccion);
    auto *deltaRow = new QHBoxLayout;
    deltaRow->addWidget(DeltaE);
    deltaRow->addWidget(Veredicto);
    deltaRow->addStretch();
    figures->addLayout(deltaRow);
    Comparacion = new QLabel(resultBox);
    Comparacion->setWordWrap(true);
    Comparacion->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    figures->addWidget(Comparacion);
    figures->addStretch();
    auto *resultLayout = new QHBoxLayout(resultBox);
    resultLayout->addLayout(figures, 1);
    resultLayout->addLayout(swatches);
    Estado = new QLabel(this);
    Estado->setWordWrap(true);
    // Long texts wrap rather than widen the window.
    for (QLabel *label : {Prediccion, Estado})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    Cerrar = new QPushButton(QStringLiteral("Ce&rrar"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CalcularMezcla);
    bottom->addWidget(RegistrarEnsayo);
    bottom->addStretch();
    bottom->addWidget(Cerrar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sourceBox);
    layout->addWidget(winesLabel);
    layout->addWidget(Vinos, 1);
    layout->addLayout(winesButtons);
    layout->addLayout(form);
    layout->addWidget(resultBox);
    layout->addWidget(Estado);
    layout->addLayout(bottom);

    QWidget *const order[]
        = {Origen,      Buscar,    Candidatos, AnadirVino,     UsarComoObjetivo, CompararMedicion,
           AbrirEnsayo, Vinos,     QuitarVino, Referencia,     VolumenTotal,     ObjetivoL,
           ObjetivoA,   ObjetivoB, Tolerancia, CalcularMezcla, RegistrarEnsayo,  Cerrar};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    const char *const names[]
        = {"Origen",      "Buscar",    "Candidatos", "AnadirVino",     "UsarComoObjetivo", "CompararMedicion",
           "AbrirEnsayo", "Vinos",     "QuitarVino", "Referencia",     "VolumenTotal",     "ObjetivoL",
           "ObjetivoA",   "ObjetivoB", "Tolerancia", "CalcularMezcla", "RegistrarEnsayo",  "Cerrar"};
    static_assert(std::size(names) == std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i)
        order[i]->setObjectName(QString::fromLatin1(names[i]));
    for (QPushButton *button : {AnadirVino, UsarComoObjetivo, CompararMedicion, AbrirEnsayo, QuitarVino,
                                CalcularMezcla, RegistrarEnsayo, Cerrar})
        button->setAutoDefault(false);

    connect(Origen, &QComboBox::currentIndexChanged, this, &BlendWindow::ListarCandidatos);
    connect(Buscar, &QLineEdit::returnPressed, this, [this] {
        Origen->setCurrentIndex(1); // a search is a search of the history
        ListarCandidatos();
    });
    connect(Candidatos, &QListWidget::itemActivated, this, &BlendWindow::AnadirVinoClick);
    connect(AnadirVino, &QPushButton::clicked, this, &BlendWindow::AnadirVinoClick);
    connect(UsarComoObjetivo, &QPushButton::clicked, this, &BlendWindow::UsarComoObjetivoClick);
    connect(CompararMedicion, &QPushButton::clicked, this, &BlendWindow::CompararMedicionClick);
    connect(AbrirEnsayo, &QPushButton::clicked, this, &BlendWindow::AbrirEnsayoClick);
    connect(RegistrarEnsayo, &QPushButton::clicked, this, &BlendWindow::RegistrarEnsayoClick);
    connect(QuitarVino, &QPushButton::clicked, this, &BlendWindow::QuitarVinoClick);
    // Another reference path is another blend: the prediction shown no longer holds.
    connect(Referencia, &QComboBox::currentIndexChanged, this, &BlendWindow::clearPrediction);
    connect(CalcularMezcla, &QPushButton::clicked, this, &BlendWindow::CalcularMezclaClick);
    for (QLineEdit *entry : {VolumenTotal, ObjetivoL, ObjetivoA, ObjetivoB, Tolerancia})
        connect(entry, &QLineEdit::returnPressed, this, &BlendWindow::CalcularMezclaClick);
    connect(Cerrar, &QPushButton::clicked, this, &QWidget::close);
    connect(Vinos, &QTableWidget::cellChanged, this, &BlendWindow::proportionEdited);
    auto *remove = new QShortcut(QKeySequence::Delete, Vinos, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, &BlendWindow::QuitarVinoClick);
    setUpToolWindow(*this, QStringLiteral("'Herramientas|Ensayos de mezcla'"), &m_main);
}

// Besides refreshing the list, this puts the selection back on its first row; the blend being
// composed is not touched.
void BlendWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The sources change while the window is closed (new spectra, new rows).
    ListarCandidatos();
    Candidatos->setFocus();
}

// Fills m_candidates from the chosen source and then the visible list from it, one item for each
// candidate in the same order, so that a list row is an index into m_candidates. A source that was
// not supplied gives an empty list.
void BlendWindow::ListarCandidatos()
{
    platform::guarded(m_messages, this, [this] {
        const int origin = Origen->currentIndex();
        const auto &source = origin == 0 ? m_sources.spectra : origin == 2 ? m_sources.table : nullptr;
        // Emptied before the source is asked. If the source raises, the visible list still holds
        // the old items, but the handlers compare the row with the size of m_candidates and so do
        // not read an entry that has gone.
        m_candidates.clear();
        if (origin == 1) {
            if (m_sources.history)
                m_candidates = m_sources.history(Buscar->text());
        } else if (source) {
            m_candidates = source();
        }
        Candidatos->clear();
        for (const Candidate &candidate : m_candidates) {
            auto *item = new QListWidgetItem(candidate.name + QStringLiteral("  —  ") + candidate.origin,
                                             Candidatos);
            if (!candidate.isWine())
                item->setToolTip(QStringLiteral("Sin espectro ni absorbancias: sirve solo como objetivo"));
        }
        // Selects the first candidate, so the buttons have something to act on without a click. An
        // empty list leaves the row at -1, which the handlers refuse.
        if (Candidatos->count() > 0)
            Candidatos->setCurrentRow(0);
    });
}

// Adds the selected candidate after a series of checks. They matter later: mixer reads the
// absorbances of a wine that has no spectrum without testing them, and relies on isWine having
// been checked here.
void BlendWindow::AnadirVinoClick()
{
    platform::guarded(m_messages, this, [this] {
        const int row = Candidatos->currentRow();
        if (row < 0 || row >= m_candidates.size())
            throw platform::Error("Elija un vino de la lista");
        const Candidate &candidate = m_candidates[row];
        // Tested before isWine so that a recorded trial gets the message that points to the right
        // button.
        if (candidate.isTrial())
            throw platform::Error("«" + candidate.name.toStdString()
                                  + "» es un ensayo de mezcla: se abre con Abrir ensayo");
        if (!candidate.isWine())
            throw platform::Error("«" + candidate.name.toStdString()
                                  + "» no tiene espectro ni absorbancias: sirve solo como objetivo");
        if (int(m_wines.size()) >= kMaxWines)
            throw platform::Error("Una mezcla admite hasta 6 vinos");
        // Name and origin must both match for a wine to count as repeated. Two wines of the same
        // name, one from the spectra and one from the history, can be blended together.
        for (const Candidate &wine : m_wines)
            if (wine.name == candidate.name && wine.origin == candidate.origin)
                throw platform::Error("«" + candidate.name.toStdString() + "» ya está en la mezcla");
        addWineRow(candidate);
    });
}

void BlendWindow::addWineRow(const Candidate &candidate)
{
    m_wines.push_back(candidate);
    const int r = Vinos->rowCount();
    m_filling = true;
    Vinos->insertRow(r);
    setCell(r, NombreVino, candidate.name, false);
    setCell(r, OrigenVino, candidate.origin, false);
    setCell(r, Minimo, QStringLiteral("0"), true);
    setCell(r, Maximo, QStringLiteral("100"), true);
    setCell(r, Disponible, QString(), true);
    setCell(r, Proporcion, QString(), true);
    setCell(r, Litros, QString(), false);
    m_filling = false;
    clearPrediction();
    Estado->setText(methodNote());
}

QString BlendWindow::methodNote() const
{
    std::optional<blend::Mixer> blendMixer;
    try {
        blendMixer.emplace(mixer());
    } catch (const platform::Error &) {
        return QString(); // the computation will say why
    }
    if (blendMixer->method() != blend::Method::FourWavelengths)
        return QString();
    QStringList quick;
    bool spectra = false;
    for (const blend::Wine &wine : blendMixer->wines()) {
        if (wine.spectrum)
            spectra = true;
        else
            quick << QStringLiteral("«%1»").arg(fromUtf8(wine.name));
    }
    // A blend of four-absorbance wines only has nothing to switch from.
    if (!spectra)
        return QString();
    return QStringLiteral("%1 solo tiene%2 las cuatro absorbancias: la mezcla se calcula con 450, 520, 570 y "
                          "630 nm, sin los espectros, y sin IC ni tonalidad")
        .arg(quick.join(QStringLiteral(", ")), quick.size() > 1 ? QStringLiteral("n") : QString());
}

void BlendWindow::QuitarVinoClick()
{
    const int r = Vinos->currentRow();
    if (r < 0 || r >= int(m_wines.size()))
        return;
    m_wines.erase(m_wines.begin() + r);
    Vinos->removeRow(r);
    clearPrediction();
    Estado->setText(methodNote());
}

void BlendWindow::UsarComoObjetivoClick()
{
    platform::guarded(m_messages, this, [this] {
        const int row = Candidatos->currentRow();
        if (row < 0 || row >= m_candidates.size())
            throw platform::Error("Elija un color de la lista");
        const Candidate &candidate = m_candidates[row];
        if (!candidate.lab)
            throw platform::Error("«" + candidate.name.toStdString() + "» no tiene color calculado");
        ObjetivoL->setText(fromUtf8(blend::targetFieldText(candidate.lab->L)));
        ObjetivoA->setText(fromUtf8(blend::targetFieldText(candidate.lab->a)));
        ObjetivoB->setText(fromUtf8(blend::targetFieldText(candidate.lab->b)));
        ObjetivoL->setToolTip(candidate.name + QStringLiteral(" (") + candidate.origin + QLatin1Char(')'));
        Estado->setText(QStringLiteral("Objetivo: %1 (%2)").arg(candidate.name, candidate.origin));
    });
}

void BlendWindow::CompararMedicionClick()
{
    platform::guarded(m_messages, this, [this] {
        if (!m_prediction)
            throw platform::Error("Calcule antes la mezcla prevista");
        const int row = Candidatos->currentRow();
        if (row < 0 || row >= m_candidates.size())
            throw platform::Error("Elija de la lista la medición de la mezcla");
        const Candidate &measured = m_candidates[row];
        if (measured.isTrial())
            throw platform::Error("«" + measured.name.toStdString() + "» es un ensayo, no una medición");
        if (!measured.lab)
            throw platform::Error("«" + measured.name.toStdString() + "» no tiene color calculado");
        const colour::Coordenadas &p = m_prediction->colour;
        const compare::Differences d = compare::differences(compare::Lab {p.L, p.a, p.b}, *measured.lab);
        paintSwatch(*MuestraMedida, measured.lab);
        Comparacion->setText(
            QStringLiteral("Medida «%1»: ΔE00 %2 (ΔL* %3, Δa* %4, Δb* %5, medida menos prevista)")
                .arg(measured.name, difference(d.dE00), difference(d.dL), difference(d.da),
                     difference(d.db)));
        // The comparison stays shown when the link cannot be written.
        if (m_trial.uuid.isEmpty() || !m_sources.linkMeasurement)
            return;
        if (measured.uuid.isEmpty()) {
            Estado->setText(
                QStringLiteral("No se vincula al ensayo «%1»: la medición no está en el historial")
                    .arg(m_trial.label));
            return;
        }
        m_sources.linkMeasurement(m_trial.uuid, measured.uuid);
        Estado->setText(QStringLiteral("Ensayo «%1» vinculado en el historial a su medición «%2»")
                            .arg(m_trial.label, measured.name));
    });
}

void BlendWindow::RegistrarEnsayoClick()
{
    platform::guarded(m_messages, this, [this] {
        if (!m_trial.uuid.isEmpty())
            throw platform::Error("Este ensayo ya está registrado como «" + m_trial.label.toStdString()
                                  + "»");
        if (!m_prediction || m_fractions.empty())
            throw platform::Error("Calcule antes la mezcla prevista");
        // The limits as they stand now: they may have changed since the
        // proportions were typed.
        if (const std::string breach
            = blend::limitBreach(wineNames(), typedLimits(), totalVolume(), m_fractions);
            !breach.empty())
            throw platform::Error("La mezcla no cumple los límites: " + breach);
        if (!m_sources.recordTrial)
            return;
        QStringList names;
        for (const Candidate &wine : m_wines)
            names << wine.name;
        platform::FormSettings form;
        form.title = QStringLiteral("Registrar ensayo");
        form.intro = QStringLiteral("La mezcla prevista queda en el historial con sus vinos y proporciones; "
                                    "después se compara con la mezcla real medida.");
        form.fields = {{QStringLiteral("&Nombre del ensayo:"),
                        QStringLiteral("Mezcla ") + names.join(QStringLiteral(" + ")), true}};
        form.acceptText = QStringLiteral("&Registrar");
        const QStringList answer = m_messages.askForm(this, form);
        if (answer.size() != 1)
            return;
        const QString label = answer[0].trimmed();
        if (label.isEmpty())
            throw platform::Error("Falta el nombre del ensayo");

        std::vector<history::BlendPart> parts;
        for (std::size_t i = 0; i < m_wines.size(); ++i)
            parts.push_back({m_wines[i].uuid, m_wines[i].name, m_fractions[i]});
        const blend::MixedAbsorbances mixed = mixer().absorbances(m_fractions);
        std::vector<double> wavelengths, spectrum;
        if (mixed.spectrum) {
            for (std::size_t i = 0; i < mixed.spectrum->size(); ++i)
                wavelengths.push_back(spectra::kFirstWavelength + double(i) * spectra::kWavelengthStep);
            spectrum.assign(mixed.spectrum->begin(), mixed.spectrum->end());
        }
        const QString uuid = m_sources.recordTrial(
            history::blendTrialRecord(label, std::move(parts), referencePath(), wavelengths, spectrum,
                                      mixed.quick, m_prediction->colour));
        m_trial = {uuid, label};
        Estado->setText(QStringLiteral("Ensayo «%1» registrado en el historial").arg(label));
    });
}

// Shows a trial from the history as the current prediction, so that it can be compared with a
// measurement and linked to it. The wines in the table are left alone; the trial's own wines and
// shares are listed in the status text.
void BlendWindow::AbrirEnsayoClick()
{
    platform::guarded(m_messages, this, [this] {
        const int row = Candidatos->currentRow();
        if (row < 0 || row >= m_candidates.size() || !m_candidates[row].isTrial() || !m_candidates[row].lab)
            throw platform::Error("Elija de la lista del historial un ensayo registrado (Mezcla prevista)");
        const Candidate &trial = m_candidates[row];
        // The colour as it was predicted and recorded.
        blend::Prediction recorded;
        // The trial supplies L*, a* and b*; chroma and hue are derived from them. With a* = 3 and
        // b* = 4, C* is 5. The arctangent runs from -180 to 180 degrees and negative angles are
        // moved up a turn: a* = 0 and b* = -10 give -90, shown as 270.
        recorded.colour.L = trial.lab->L;
        recorded.colour.a = trial.lab->a;
        recorded.colour.b = trial.lab->b;
        recorded.colour.C = std::hypot(trial.lab->a, trial.lab->b);
        const double hue = std::atan2(trial.lab->b, trial.lab->a) * 180 / std::numbers::pi;
        recorded.colour.h = hue < 0 ? hue + 360 : hue;
        // showPrediction forgets the current trial, so m_trial must be set after this call or the
        // link to a measurement would be lost. The empty fractions mark a prediction that cannot
        // be recorded as new.
        showPrediction(recorded, {});
        m_trial = {trial.uuid, trial.name};
        QStringList parts;
        for (const history::BlendPart &part : trial.blendParts)
            parts << part.wineName + QLatin1Char(' ') + fromUtf8(blend::percentText(part.fraction * 100))
                    + QStringLiteral(" %");
        Estado->setText(
            QStringLiteral("Ensayo «%1» abierto: %2").arg(trial.name, parts.join(QStringLiteral(", "))));
    });
}

// The optical path, in millimetres, to which the wines and the blend are referred: 2 or 10, from
// the data stored with the chosen entry.
double BlendWindow::referencePath() const
{
    return Referencia->currentData().toDouble();
}

// Builds the calculation's wines afresh from m_wines, in the same order, so that fraction i
// belongs to table row i. A spectrum is preferred when the wine has one; otherwise its absorbances
// are used. The path each wine was measured with is passed along with the reference path.
blend::Mixer BlendWindow::mixer() const
{
    std::vector<blend::Wine> wines;
    for (const Candidate &c : m_wines)
        wines.push_back(c.spectrum ? blend::wineFromSpectrum(*c.spectrum, c.measuredPath, referencePath())
                                   : blend::wineFromAbsorbances(c.name.toStdString(), *c.absorbances,
                                                                c.measuredPath, referencePath()));
    // Named as the table names them: the messages quote the names shown.
    for (std::size_t i = 0; i < wines.size(); ++i)
        wines[i].name = m_wines[i].name.toStdString();
    return blend::Mixer(std::move(wines), referencePath());
}

std::optional<compare::Lab> BlendWindow::target(bool ask)
{
    QLineEdit *const fields[] = {ObjetivoL, ObjetivoA, ObjetivoB};
    const char *const names[] = {"L*", "a*", "b*"};
    double values[3];
    for (int i = 0; i < 3; ++i) {
        const QString text = fields[i]->text().trimmed();
        if (text.isEmpty()) {
            if (ask) {
                m_messages.showMessage(this,
                                       QStringLiteral("¿%1 del objetivo?").arg(QString::fromUtf8(names[i])));
                fields[i]->setFocus();
            }
            return std::nullopt;
        }
        const auto value = platform::readDecimal(text.toStdString()).value;
        if (!value) {
            if (!ask)
                return std::nullopt;
            fields[i]->setFocus();
            throw platform::Error("«" + text.toStdString() + "» no es un valor válido de " + names[i]);
        }
        values[i] = *value;
    }
    const compare::Lab lab {values[0], values[1], values[2]};
    try {
        blend::checkTarget(lab);
    } catch (const platform::Error &) {
        if (!ask)
            return std::nullopt;
        throw;
    }
    return lab;
}

std::optional<double> BlendWindow::totalVolume() const
{
    if (VolumenTotal->text().trimmed().isEmpty())
        return std::nullopt;
    const auto total = platform::readDecimal(VolumenTotal->text().trimmed().toStdString()).value;
    if (!total)
        throw platform::Error("«" + VolumenTotal->text().toStdString() + "» no es un volumen válido");
    return total;
}

std::vector<std::string> BlendWindow::wineNames() const
{
    std::vector<std::string> names;
    for (const Candidate &wine : m_wines)
        names.push_back(wine.name.toStdString());
    return names;
}

std::vector<blend::WineLimits> BlendWindow::typedLimits() const
{
    std::vector<blend::WineLimits> limits;
    for (int r = 0; r < int(m_wines.size()); ++r) {
        const QString name = m_wines[std::size_t(r)].name;
        blend::WineLimits limit;
        limit.minPercent = cellNumber(cellText(r, Minimo), 0, name, QStringLiteral("Mín. %"));
        limit.maxPercent = cellNumber(cellText(r, Maximo), 100, name, QStringLiteral("Máx. %"));
        if (!cellText(r, Disponible).trimmed().isEmpty())
            limit.availableLitres
                = cellNumber(cellText(r, Disponible), 0, name, QStringLiteral("Disponible"));
        limits.push_back(limit);
    }
    return limits;
}

void BlendWindow::CalcularMezclaClick()
{
    platform::guarded(m_messages, this, [this] {
        // A prediction left on screen after a refused recompute would pass
        // for the answer to what is typed now.
        bool computed = false;
        const auto clearUnlessComputed = qScopeGuard([&] {
            if (!computed)
                clearPrediction();
        });
        if (m_wines.size() < 2)
            throw platform::Error("Elija al menos dos vinos para la mezcla");
        const std::optional<compare::Lab> goal = target(true);
        if (!goal)
            return;
        const std::optional<double> total = totalVolume();
        const std::vector<std::string> names = wineNames();
        const std::vector<blend::WineLimits> limits = typedLimits();
        const blend::Bounds bounds = blend::boundsFor(names, limits, total);
        const blend::Mixer blendMixer = mixer();
        const blend::Solution best = blend::solve(blendMixer, bounds, *goal);

        m_filling = true;
        for (int r = 0; r < int(m_wines.size()); ++r) {
            const double f = best.fractions[std::size_t(r)];
            setCell(r, Proporcion, figure(f * 100, 2), true);
            setCell(r, Litros, total ? figure(f * *total, 1) : QString(), false);
        }
        m_filling = false;
        showPrediction(best.prediction, best.fractions);

        QString tolerance;
        const auto tol = compare::parseTolerance(Tolerancia->text(), &tolerance);
        if (tol && best.deltaE00 > *tol) {
            const auto holding = blend::holdingLimits(blendMixer, bounds, *goal, best);
            Estado->setText(fromUtf8(blend::shortfallText(best, holding, blendMixer, bounds)));
        } else {
            Estado->setText(QStringLiteral("Mezcla calculada: %1 vinos").arg(m_wines.size()));
        }
        computed = true;
    });
}

void BlendWindow::proportionEdited(int row, int column)
{
    if (m_filling || (column != Proporcion && column != Minimo && column != Maximo && column != Disponible))
        return;
    if (column != Proporcion) {
        clearPrediction();
        return;
    }
    Q_UNUSED(row);
    // Typed proportions: the blend they make, once they add up to 100 %.
    platform::guarded(m_messages, this, [this] {
        bool predicted = false;
        const auto clearUnlessPredicted = qScopeGuard([&] {
            if (!predicted)
                clearPrediction();
        });
        std::vector<double> percents;
        for (int r = 0; r < int(m_wines.size()); ++r)
            percents.push_back(cellNumber(cellText(r, Proporcion), 0, m_wines[std::size_t(r)].name,
                                          QStringLiteral("Proporción %")));
        double sum = 0;
        const std::optional<std::vector<double>> typed
            = blend::fractionsFromPercents(wineNames(), percents, &sum);
        if (!typed) {
            Estado->setText(fromUtf8("Las proporciones suman " + blend::percentText(sum) + " %, no 100 %"));
            return;
        }
        const std::vector<double> &fractions = *typed;
        const std::optional<double> total = totalVolume();
        const std::string breach = blend::limitBreach(wineNames(), typedLimits(), total, fractions);
        m_filling = true;
        for (int r = 0; r < int(m_wines.size()); ++r)
            setCell(r, Litros, total ? figure(fractions[std::size_t(r)] * *total, 1) : QString(), false);
        m_filling = false;
        showPrediction(mixer().predict(fractions), fractions);
        predicted = true;
        // Predicted all the same, to see where going past a limit leads; but
        // not a blend the cellar can make, so it cannot be registered.
        Estado->setText(breach.empty() ? QStringLiteral("Mezcla de las proporciones escritas")
                                       : QStringLiteral("Mezcla de las proporciones escritas, fuera de los "
                                                        "límites: ")
                                + fromUtf8(breach));
    });
}

void BlendWindow::showPrediction(const blend::Prediction &prediction, std::vector<double> fractions)
{
    m_prediction = prediction;
    m_fractions = std::move(fractions);
    m_trial = {};
    Comparacion->clear();
    paintSwatch(*MuestraMedida, std::nullopt);
    const colour::Coordenadas &c = prediction.colour;
    QString text = QStringLiteral("L* %1   a* %2   b* %3   C* %4   h* %5")
                       .arg(figure(c.L, 1), figure(c.a, 2), figure(c.b, 2), figure(c.C, 2), figure(c.h, 2));
    if (prediction.indices)
        text += QStringLiteral("\nIC %1   Tonalidad %2")
                    .arg(figure(prediction.indices->intensity, 3),
                         fromUtf8(colour::figureText(prediction.indices->shade, 3, ',', "—")));
    else
        text += QStringLiteral("\nIC —   Tonalidad —");
    if (!prediction.abridged.empty())
        text += "\n" + fromUtf8(prediction.abridged);
    if (prediction.method == blend::Method::FourWavelengths)
        text += QStringLiteral("\nCon las cuatro longitudes de onda (450, 520, 570 y 630 nm)");
    Prediccion->setText(text);
    Prediccion->setToolTip(prediction.indices ? QString() : fromUtf8(prediction.indicesProblem));
    const compare::Lab blendLab {c.L, c.a, c.b};
    paintSwatch(*MuestraMezcla, blendLab);
    const std::optional<compare::Lab> goal = target(false);
    paintSwatch(*MuestraObjetivo, goal);
    if (!goal) {
        DeltaE->setText(QStringLiteral("ΔE00 —"));
        Veredicto->clear();
        Veredicto->setStyleSheet(QString());
        return;
    }
    const double dE = compare::deltaE00(*goal, blendLab);
    DeltaE->setText(QStringLiteral("ΔE00 %1").arg(difference(dE)));
    QString reason;
    const auto tol = compare::parseTolerance(Tolerancia->text(), &reason);
    const compare::Verdict verdict = tol ? compare::verdictFor(dE, *tol) : compare::Verdict::None;
    Veredicto->setText(compare::verdictText(verdict));
    Veredicto->setToolTip(tol ? QString() : reason);
    Veredicto->setStyleSheet(verdict == compare::Verdict::Inside ? QStringLiteral("background: #b6e3b6;")
                                 : verdict == compare::Verdict::Outside
                                 ? QStringLiteral("background: #f2b1b1;")
                                 : QString());
}

void BlendWindow::clearPrediction()
{
    m_prediction.reset();
    m_fractions.clear();
    m_trial = {};
    Prediccion->clear();
    Comparacion->clear();
    paintSwatch(*MuestraMedida, std::nullopt);
    DeltaE->clear();
    Veredicto->clear();
    Veredicto->setStyleSheet(QString());
    paintSwatch(*MuestraMezcla, std::nullopt);
    paintSwatch(*MuestraObjetivo, std::nullopt);
}

QString BlendWindow::cellText(int row, int column) const
{
    // A cell that has had no item set gives a null pointer, read here as blank text.
    const QTableWidgetItem *item = Vinos->item(row, column);
    return item ? item->text() : QString();
}

// Puts a new item in the cell; the table owns it and deletes the one it replaces. This sends
// cellChanged, so the callers set m_filling around it.
void BlendWindow::setCell(int row, int column, const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // The columns from the minimum on hold figures and are aligned to the right, which depends on
    // the two text columns coming first.
    if (column >= Minimo)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Vinos->setItem(row, column, item);
}

} // namespace app
