// The Ensayos de mezcla window through its seam (a small fake of the
// sources it reads): wines and a target chosen as a user chooses them, the
// proportions it finds, a blend typed by hand, an unreachable target and
// the refusals; and through the main window on a real history file, a
// trial registered, linked to its measured blend and reopened.

#include "app/mainwindow/historylink.h"
#include "app/mainwindow/u1zintra.h"
#include "app/windows/blendwindow.h"
#include "blend/mixture.h"
#include "compare/tablesamples.h"
#include "fakemessages.h"
#include "history/store.h"
#include "platform/numbers.h"
#include "platform/stringgrid.h"
#include "spectra/fullspectrum.h"
#include "winespectrum.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using Candidate = app::BlendWindow::Candidate;

using testwines::wine;

// Builds a candidate as the spectra source would give it, measured in a 1 mm path. Its lab is left
// unset, and typedProportionsArePredicted relies on that: such a wine can be mixed but cannot be
// offered as a measurement.
Candidate spectrumCandidate(const spectra::Spectrum &s)
{
    Candidate c;
    c.name = QString::fromStdString(s.name);
    c.origin = QStringLiteral("Espectros");
    c.spectrum = s;
    c.measuredPath = 1;
    return c;
}

// The colour at 2 mm of `fractions` of the young red and the press wine.
compare::Lab blendOf(double young, double press)
{
    // The two wines repeat the absorbances of rows 0 and 1 of the fake spectra in
    // Fixture::sources. The expected colours hold just as long as both places keep the same
    // numbers.
    const blend::Mixer mixer({blend::wineFromSpectrum(wine("Joven", 0.45, 0.20, 0.10), 1, 2),
                              blend::wineFromSpectrum(wine("Prensa", 1.10, 0.55, 0.35), 1, 2)},
                             2);
    // The fractions go in the order in which the mixer received its wines, young first, and are
    // parts of 1, not percentages.
    const colour::Coordenadas c = mixer.colour(std::vector<double> {young, press});
    return {c.L, c.a, c.b};
}

// A quick-method record of the history, measured in 1 mm for 2 mm, at
// `minute` past an hour (the search lists the newest first).
history::Record quickRecord(const QString &label, const std::array<double, 4> &a, int minute)
{
    history::Record r;
    history::stampNew(r);
    // Assigned after stampNew so that this fixed time stands whatever the stamp put there. The
    // order of the search results then depends on the minute passed in, not on the clock.
    r.instant = QDateTime(QDate(2026, 12, 17), QTime(10, minute), Qt::UTC);
    r.method = history::kMethodFourWavelengths;
    r.wineType = QStringLiteral("Tinto, Rosado");
    r.pathMm = 1;
    r.referencePathMm = 2;
    r.absorbances = a;
    r.labelTyped = r.label = label;
    // The results are calculated from the same four absorbances and the same 1 mm and 2 mm paths
    // stored above, so the record agrees with itself as a real one would.
    history::setResults(r, colour::CalcularCoordenadas(a[0], a[1], a[2], a[3], 1, 2));
    return r;
}

// A window over fake sources, new for each test that declares one. Members are built in the order
// written, and window is handed messages and main in its constructor, so it has to stay last; it
// is then also destroyed first.
struct Fixture
{
    FakeMessages messages;
    QWidget main;
    app::BlendWindow window;

    Fixture() : window(messages, sources(), main) { }

    static app::BlendWindow::Sources sources()
    {
        app::BlendWindow::Sources s;
        // The tests choose these wines by position: row 0 is Joven, row 1 is Prensa. A new wine
        // belongs at the end, and refusals() needs at least six rows here to reach the limit of a
        // blend.
        s.spectra = [] {
            return QList<Candidate> {spectrumCandidate(wine("Joven", 0.45, 0.20, 0.10)),
                                     spectrumCandidate(wine("Prensa", 1.10, 0.55, 0.35)),
                                     spectrumCandidate(wine("Rosado", 0.08, 0.06, 0.01)),
                                     spectrumCandidate(wine("Reserva", 0.30, 0.40, 0.06)),
                                     spectrumCandidate(wine("Syrah", 0.70, 0.15, 0.40)),
                                     spectrumCandidate(wine("Blanco", 0.00, 0.09, 0.00)),
                                     spectrumCandidate(wine("Clarete", 0.20, 0.12, 0.03))};
        };
        // The search text is ignored and the same wine comes back for whatever is asked. It
        // carries four absorbances and no spectrum, the case that forces the quick method on a
        // blend.
        s.history = [](const QString &) {
            Candidate garnacha;
            garnacha.name = QStringLiteral("Garnacha");
            garnacha.origin = QStringLiteral("Historial, 17/12/2026 10:03");
            garnacha.absorbances = std::array<double, 4> {0.35, 0.50, 0.40, 0.12};
            garnacha.measuredPath = 1;
            return QList<Candidate> {garnacha};
        };
        // The lot has a colour and nothing to mix, so it can serve as target or measurement but
        // not as a wine. Its colour is computed as 60 % Joven and 40 % Prensa, the proportions
        // targetFromTheTableIsReached expects back.
        s.table = [] {
            Candidate lot;
            lot.name = QStringLiteral("Lote 2025");
            lot.origin = QStringLiteral("Tabla, fila 1");
            lot.lab = blendOf(0.6, 0.4);
            return QList<Candidate> {lot};
        };
        return s;
    }

    // Chooses the candidate at `row` of `origin` and presses Enter on it.
    void add(int origin, int row)
    {
        // The origin comes first because the row is counted in the list of that origin: 0 is the
        // spectra, 1 the history, 2 the table.
        window.Origen->setCurrentIndex(origin);
        window.Candidatos->setCurrentRow(row);
        window.Candidatos->setFocus();
        QTest::keyClick(window.Candidatos, Qt::Key_Return);
    }

    void type(int row, int column, const QString &text)
    {
        // setItem makes the table report a changed cell, as an edit by hand does, so the window
        // recalculates. The table takes ownership of the new item.
        window.Vinos->setItem(row, column, new QTableWidgetItem(text));
    }

    // A QTableWidget returns a null item for a cell that was not given one, so ask just for cells
    // that the window or type() has filled.
    QString cell(int row, int column) const { return window.Vinos->item(row, column)->text(); }

    // Returns the texts shown so far, in order, without clearing them. A test with several steps
    // clears messages.shown itself, or earlier refusals would appear again in the next comparison.
    QStringList errors() const
    {
        QStringList out;
        for (const auto &shown : messages.shown)
            out << shown.text;
        return out;
    }
};

} // namespace

// The tests share no window: each builds its own Fixture or main window, so they can run alone or
// in another order. Qt Test finds them as private slots, which is why a new test must be declared
// here too.
class tst_BlendWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void targetFromTheTableIsReached();
    void typedProportionsArePredicted();
    void unreachableTargetNamesItsLimit();
    void refusals();
    void keyboard();
    void menuOpensItOnTheTablesRows();
    void trialIsRegisteredLinkedAndReopened();
};

// Qt Test calls this slot once before the first test, so test mode is already on when the first
// window is built.
void tst_BlendWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // the window's place stays out of the user's settings
}

void tst_BlendWindow::targetFromTheTableIsReached()
{
    Fixture f;
    f.window.show();
    f.add(0, 0); // Joven
    f.add(0, 1); // Prensa
    f.type(0, app::BlendWindow::Disponible, QStringLiteral("700"));
    f.window.VolumenTotal->setText(QStringLiteral("1000"));
    f.window.Origen->setCurrentIndex(2);
    f.window.Candidatos->setCurrentRow(0);
    f.window.UsarComoObjetivo->click();
    // Enter in a target field computes.
    f.window.ObjetivoB->setFocus();
    QTest::keyClick(f.window.ObjetivoB, Qt::Key_Return);

    QCOMPARE(f.errors(), QStringList());
    QCOMPARE(f.cell(0, app::BlendWindow::Proporcion), QString("60,00"));
    QCOMPARE(f.cell(1, app::BlendWindow::Proporcion), QString("40,00"));
    QCOMPARE(f.cell(0, app::BlendWindow::Litros), QString("600,0"));
    QCOMPARE(f.cell(1, app::BlendWindow::Litros), QString("400,0"));
    QCOMPARE(f.window.DeltaE->text(), QString("ΔE00 0,00"));
    QCOMPARE(f.window.Veredicto->text(), QString("Dentro"));
    QVERIFY2(f.window.Prediccion->text().startsWith("L* "), qPrintable(f.window.Prediccion->text()));
    QVERIFY2(f.window.Prediccion->text().contains("\nIC "), qPrintable(f.window.Prediccion->text()));
    // Every figure a person reads in the window has a decimal comma.
    QVERIFY2(!f.window.Prediccion->text().contains('.') && f.window.Prediccion->text().contains(','),
             qPrintable(f.window.Prediccion->text()));
    QCOMPARE(f.window.Tolerancia->text(), QString("1,0"));
    // The lot measured is the prediction: no departure from the rule.
    f.window.CompararMedicionClick();
    QCOMPARE(f.window.Comparacion->text(),
             QString("Medida «Lote 2025»: ΔE00 0,00 (ΔL* 0,00, Δa* 0,00, Δb* 0,00, medida menos prevista)"));
    // The three swatches show one colour: target, blend and measured blend.
    QCOMPARE(f.window.MuestraMezcla->styleSheet(), f.window.MuestraObjetivo->styleSheet());
    QCOMPARE(f.window.MuestraMedida->styleSheet(), f.window.MuestraMezcla->styleSheet());
    QVERIFY(f.window.MuestraMezcla->styleSheet().contains("background-color: #"));
    // Another blend is no longer the one measured.
    f.type(0, app::BlendWindow::Proporcion, QStringLiteral("70"));
    f.type(1, app::BlendWindow::Proporcion, QStringLiteral("30"));
    QVERIFY(f.window.prediction());
    QCOMPARE(f.window.MuestraMedida->styleSheet(), QString());
}

void tst_BlendWindow::typedProportionsArePredicted()
{
    Fixture f;
    f.add(0, 0);
    f.add(0, 1);
    f.type(0, app::BlendWindow::Proporcion, QStringLiteral("50"));
    f.type(1, app::BlendWindow::Proporcion, QStringLiteral("40"));
    QCOMPARE(f.window.Estado->text(), QString("Las proporciones suman 90 %, no 100 %"));
    QVERIFY(!f.window.prediction());

    f.type(1, app::BlendWindow::Proporcion, QStringLiteral("50,0")); // a decimal comma
    QVERIFY(f.window.prediction());
    const compare::Lab expected = blendOf(0.5, 0.5);
    QCOMPARE(f.window.prediction()->colour.L, expected.L);
    QCOMPARE(f.window.prediction()->colour.b, expected.b);
    QCOMPARE(f.window.DeltaE->text(), QString("ΔE00 —")); // no target yet
    QCOMPARE(f.errors(), QStringList());

    // Past a wine's maximum, or its litres at hand: predicted, said, and
    // not registered.
    for (const auto &[column, limit, volume, said] :
         {std::tuple {app::BlendWindow::Maximo, "40", "", "«Prensa»: 50 % pasa del máximo (40 %)"},
          {app::BlendWindow::Disponible, "300", "1000", "«Prensa»: 500 L pasan de los 300 L disponibles"}}) {
        f.type(1, column, QString::fromUtf8(limit));
        f.window.VolumenTotal->setText(QString::fromUtf8(volume));
        f.type(1, app::BlendWindow::Proporcion, QStringLiteral("50"));
        QVERIFY(f.window.prediction());
        QCOMPARE(f.window.Estado->text(),
                 "Mezcla de las proporciones escritas, fuera de los límites: " + QString::fromUtf8(said));
        f.window.RegistrarEnsayo->click();
        QCOMPARE(f.errors(), QStringList {"La mezcla no cumple los límites: " + QString::fromUtf8(said)});
        f.messages.shown.clear();
        f.type(1, column, QString());
    }
    // The limit lifted, the same blend is one the cellar can make.
    f.type(1, app::BlendWindow::Proporcion, QStringLiteral("50"));
    QCOMPARE(f.window.Estado->text(), QString("Mezcla de las proporciones escritas"));
    f.window.VolumenTotal->clear();
    // A candidate without a colour of its own cannot be the measurement.
    f.window.Origen->setCurrentIndex(0);
    f.window.Candidatos->setCurrentRow(0);
    f.window.CompararMedicionClick();
    QCOMPARE(f.errors(), QStringList {"«Joven» no tiene color calculado"});
}

void tst_BlendWindow::unreachableTargetNamesItsLimit()
{
    Fixture f;
    f.add(0, 0);
    f.add(0, 1);
    f.type(1, app::BlendWindow::Maximo, QStringLiteral("20"));
    const compare::Lab dark = blendOf(0.2, 0.8);
    f.window.ObjetivoL->setText(QString::number(dark.L));
    f.window.ObjetivoA->setText(QString::number(dark.a));
    f.window.ObjetivoB->setText(QString::number(dark.b));
    f.window.CalcularMezcla->click();

    QCOMPARE(f.errors(), QStringList());
    QCOMPARE(f.cell(1, app::BlendWindow::Proporcion), QString("20,00"));
    QCOMPARE(f.window.Veredicto->text(), QString("Fuera"));
    // ΔE00 as the status line words it, with the same comma.
    const QString dE = f.window.DeltaE->text().mid(QString("ΔE00 ").size());
    QVERIFY2(dE.contains(',') && f.window.Estado->text().contains("ΔE00 " + dE + ";"),
             qPrintable(f.window.DeltaE->text() + " / " + f.window.Estado->text()));
    QVERIFY2(f.window.Estado->text().startsWith("Ninguna mezcla llega al objetivo: la mejor queda a ΔE00 "),
             qPrintable(f.window.Estado->text()));
    QVERIFY2(f.window.Estado->text().contains(
                 "; la frena el máximo de «Prensa» (20 %): sin él quedaría a ΔE00 0,00"),
             qPrintable(f.window.Estado->text()));

    // A recompute refused, or a typed proportion refused, leaves no earlier
    // prediction on screen.
    for (const auto &[edit, refusal] :
         {std::pair<std::function<void()>, QString> {[&] { f.window.VolumenTotal->setText("x"); },
                                                     "«x» no es un volumen válido"},
          {[&] { f.window.ObjetivoL->setText("-3"); }, "El L* del objetivo debe estar entre 0 y 100"},
          {[&] { f.type(0, app::BlendWindow::Proporcion, "120"); },
           "«Joven»: la proporción debe estar entre 0 y 100 %"}}) {
        f.window.VolumenTotal->clear();
        f.window.ObjetivoL->setText(QString::number(dark.L));
        f.window.CalcularMezcla->click();
        QVERIFY(f.window.prediction());
        f.messages.shown.clear();
        edit();
        if (f.errors().isEmpty())
            f.window.CalcularMezcla->click();
        QCOMPARE(f.errors(), QStringList {refusal});
        QVERIFY(!f.window.prediction());
        QCOMPARE(f.window.Prediccion->text(), QString());
        QCOMPARE(f.window.DeltaE->text(), QString());
        QCOMPARE(f.window.MuestraMezcla->styleSheet(), QString());
    }
}

void tst_BlendWindow::refusals()
{
    Fixture f;
    // A row of the table has no absorbances: a target, not a wine.
    f.add(2, 0);
    QCOMPARE(f.errors(),
             QStringList {"«Lote 2025» no tiene espectro ni absorbancias: sirve solo como objetivo"});
    QCOMPARE(f.window.Vinos->rowCount(), 0);

    f.messages.shown.clear();
    f.add(0, 0);
    f.window.CalcularMezcla->click();
    QCOMPARE(f.errors(), QStringList {"Elija al menos dos vinos para la mezcla"});

    f.messages.shown.clear();
    f.add(0, 0);
    QCOMPARE(f.errors(), QStringList {"«Joven» ya está en la mezcla"});

    // The history's wine has only four absorbances: the quick method for
    // all, and no IC.
    f.messages.shown.clear();
    f.add(1, 0);
    QCOMPARE(
        f.window.Estado->text(),
        QString("«Garnacha» solo tiene las cuatro absorbancias: la mezcla se calcula con 450, 520, 570 y "
                "630 nm, sin los espectros, y sin IC ni tonalidad"));
    f.window.CalcularMezcla->click();
    QCOMPARE(f.errors(), QStringList {"¿L* del objetivo?"});

    f.messages.shown.clear();
    f.window.ObjetivoL->setText("50");
    f.window.ObjetivoA->setText("40");
    f.window.ObjetivoB->setText("x");
    f.window.CalcularMezcla->click();
    QCOMPARE(f.errors(), QStringList {"«x» no es un valor válido de b*"});

    // A target no colour can be.
    for (const auto &[field, text, refusal] :
         {std::tuple {f.window.ObjetivoB, "1e308", "El b* del objetivo debe estar entre -200 y 200"},
          {f.window.ObjetivoA, "-1e308", "El a* del objetivo debe estar entre -200 y 200"},
          {f.window.ObjetivoL, "100,5", "El L* del objetivo debe estar entre 0 y 100"}}) {
        f.messages.shown.clear();
        f.window.ObjetivoL->setText("50");
        f.window.ObjetivoA->setText("40");
        f.window.ObjetivoB->setText("10");
        field->setText(QString::fromUtf8(text));
        f.window.CalcularMezcla->click();
        QCOMPARE(f.errors(), QStringList {QString::fromUtf8(refusal)});
        QVERIFY(!f.window.prediction());
    }

    f.messages.shown.clear();
    f.window.ObjetivoL->setText("50");
    f.window.ObjetivoB->setText("10");
    f.type(0, app::BlendWindow::Minimo, QStringLiteral("70"));
    f.type(1, app::BlendWindow::Minimo, QStringLiteral("40"));
    f.window.CalcularMezcla->click();
    QCOMPARE(f.errors(), QStringList {"Los mínimos suman 110 %: ninguna mezcla llega al 100 %"});

    f.messages.shown.clear();
    f.type(1, app::BlendWindow::Minimo, QStringLiteral("0"));
    f.window.CalcularMezcla->click();
    QCOMPARE(f.errors(), QStringList());
    QVERIFY2(f.window.Prediccion->text().endsWith(
                 "\nIC —   Tonalidad —\nCon las cuatro longitudes de onda (450, 520, 570 y 630 nm)"),
             qPrintable(f.window.Prediccion->text()));

    // Up to six wines: the history's and five spectra are there.
    for (int row = 1; row <= 5; ++row)
        f.add(0, row);
    QCOMPARE(f.window.Vinos->rowCount(), 6);
    QCOMPARE(f.errors(), QStringList {"Una mezcla admite hasta 6 vinos"});
}

void tst_BlendWindow::keyboard()
{
    Fixture f;
    f.window.show();
    f.window.activateWindow();
    // Keyboard focus is given to an active window, so the focus check below would fail or be
    // random without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QCOMPARE(QApplication::focusWidget(), f.window.Candidatos);
    // Delete on the wines removes the current one.
    f.add(0, 0);
    f.add(0, 1);
    f.window.Vinos->setCurrentCell(0, 0);
    f.window.Vinos->setFocus();
    QTest::keyClick(f.window.Vinos, Qt::Key_Delete);
    // Row 0 was Joven. Prensa moves up into its place, so row numbers are no longer the ones the
    // wines were added with.
    QCOMPARE(f.window.Vinos->rowCount(), 1);
    QCOMPARE(f.cell(0, app::BlendWindow::NombreVino), QString("Prensa"));
    QTest::keyClick(&f.window, Qt::Key_Escape);
    QVERIFY(!f.window.isVisible());
}

void tst_BlendWindow::menuOpensItOnTheTablesRows()
{
    // The main window's command and its sources: a table row is offered
    // with its colour, as a target.
    FakeMessages messages;
    TForm1 main(messages);
    main.AnadirMuestras(
        {{QStringLiteral("Garnacha"), colour::CalcularCoordenadas(0.35L, 0.50L, 0.40L, 0.12L, 1, 2)}});
    main.Mezcla1->trigger();
    app::BlendWindow *window = main.blendWindow();
    QVERIFY(window && window->isVisible());
    window->Origen->setCurrentIndex(2);
    QCOMPARE(window->Candidatos->count(), 1);
    QCOMPARE(window->Candidatos->item(0)->text(), QString("Garnacha  —  Tabla, fila 1"));
    window->UsarComoObjetivoClick();
    // The colour as the table shows it, with a decimal comma.
    const compare::RowLab row = compare::readRowLab(main.Resultados1->cells(), 1);
    QVERIFY(row.lab);
    QCOMPARE(window->ObjetivoL->text(), QString::fromStdString(platform::shortestWithComma(row.lab->L)));
    QCOMPARE(window->ObjetivoL->text().left(4), QString("51,5"));
    QVERIFY2(!window->ObjetivoA->text().contains('.'), qPrintable(window->ObjetivoA->text()));
    QCOMPARE(messages.shown.size(), 0);
}

void tst_BlendWindow::trialIsRegisteredLinkedAndReopened()
{
    QTemporaryDir dir;
    history::Location location;
    location.sqlitePath = dir.filePath(QStringLiteral("historial.sqlite"));
    // The test opens its own store on the same file that the main window will use, so it can
    // insert records from outside and read back what the window has really written.
    history::Store store(location, QStringLiteral("check"));
    const history::Record young = quickRecord(QStringLiteral("Joven"), {0.30, 0.45, 0.35, 0.10}, 1);
    const history::Record press = quickRecord(QStringLiteral("Prensa"), {0.80, 1.20, 0.95, 0.30}, 2);
    store.insert({young, press});

    FakeMessages messages;
    TForm1 main(messages);
    main.keepHistory(location, dir.filePath(QStringLiteral("zintra.ini")));
    main.Mezcla1->trigger();
    app::BlendWindow &window = *main.blendWindow();
    // Leaves the first result as the current candidate, and the calls that follow work on it. The
    // labels searched for must therefore bring the wanted record to the top.
    const auto search = [&](const QString &text) {
        window.Buscar->setText(text);
        window.Buscar->setFocus();
        QTest::keyClick(window.Buscar, Qt::Key_Return);
        window.Candidatos->setCurrentRow(0);
    };
    // Unlike Fixture::errors(), this empties the list after reading it, so each comparison sees
    // what was shown since the previous one.
    const auto errors = [&] {
        QStringList out;
        for (const auto &shown : messages.shown)
            out << shown.text;
        messages.shown.clear();
        return out;
    };
    search(QStringLiteral("Joven"));
    window.AnadirVinoClick();
    search(QStringLiteral("Prensa"));
    window.AnadirVinoClick();
    window.Vinos->setItem(0, app::BlendWindow::Proporcion, new QTableWidgetItem(QStringLiteral("60")));
    window.Vinos->setItem(1, app::BlendWindow::Proporcion, new QTableWidgetItem(QStringLiteral("40")));
    QVERIFY(window.prediction());
    // Kept before registering, to compare later with the stored record and with the trial after it
    // is reopened.
    const colour::Coordenadas predicted = window.prediction()->colour;

    // Cancelled: nothing recorded.
    window.RegistrarEnsayo->click();
    QCOMPARE(messages.forms.size(), 1);
    QCOMPARE(messages.forms[0].fields[0].text, QStringLiteral("Mezcla Joven + Prensa"));
    // The fake form takes one queued answer. The click before had none and so counted as
    // cancelled; this one names the trial.
    messages.formAnswers.enqueue({QStringLiteral("Ensayo 7")});
    window.RegistrarEnsayo->click();
    QCOMPARE(window.Estado->text(), QStringLiteral("Ensayo «Ensayo 7» registrado en el historial"));
    window.RegistrarEnsayo->click();
    // The titles of the two forms are recorded among the messages too. The third click opens no
    // form: it is refused at once because this blend already has its record.
    QCOMPARE(errors(),
             (QStringList {QStringLiteral("Registrar ensayo"), QStringLiteral("Registrar ensayo"),
                           QStringLiteral("Este ensayo ya está registrado como «Ensayo 7»")}));
    // The window records through its recorder, so pending writes are flushed before the test reads
    // the file with its own store.
    main.history()->recorder().flush();
    const QString trialUuid = window.trialUuid();
    const history::Record trial = store.get(trialUuid)->record;
    QCOMPARE(trial.method, QStringLiteral("Mezcla prevista"));
    QCOMPARE(trial.label, QStringLiteral("Ensayo 7"));
    // The parts keep the uuid of each wine's record besides its name, and the proportions as
    // fractions: 60 % is stored as 0.6.
    QCOMPARE(trial.blendParts,
             (std::vector<history::BlendPart> {{young.uuid, QStringLiteral("Joven"), 0.6},
                                               {press.uuid, QStringLiteral("Prensa"), 0.4}}));
    QCOMPARE(trial.L, predicted.L);
    QCOMPARE(trial.b, predicted.b);
    // The quick method's blend: its four absorbances at 2 mm, mixed.
    QVERIFY2(std::abs(trial.absorbances[1] - (0.6 * 0.9 + 0.4 * 2.4)) < 1e-12,
             qPrintable(QString::number(trial.absorbances[1], 'g', 17)));
    // The two wines and one trial: neither the cancelled form nor the refused repeat left a
    // record.
    QCOMPARE(store.count({}), 3);

    // The real blend, measured: compared, and linked in the history.
    const history::Record measured = quickRecord(QStringLiteral("Mezcla real"), {0.50, 0.75, 0.60, 0.18}, 3);
    store.insert({measured});
    search(QStringLiteral("Mezcla real"));
    window.CompararMedicionClick();
    QCOMPARE(errors(), QStringList());
    QVERIFY2(window.Comparacion->text().startsWith(QStringLiteral("Medida «Mezcla real»: ΔE00 ")),
             qPrintable(window.Comparacion->text()));
    // Comparing does two things once the trial is registered: it shows the difference and writes
    // the link into the history.
    QCOMPARE(window.Estado->text(),
             QStringLiteral("Ensayo «Ensayo 7» vinculado en el historial a su medición «Mezcla real»"));
    QCOMPARE(store.get(trialUuid)->measuredBlend, measured.uuid);

    // Another day: the trial reopened from the history, compared again.
    window.Vinos->setItem(0, app::BlendWindow::Proporcion, new QTableWidgetItem(QStringLiteral("50")));
    QVERIFY(!window.prediction());
    search(QStringLiteral("Ensayo 7"));
    window.AnadirVinoClick();
    QCOMPARE(errors(),
             QStringList {QStringLiteral("«Ensayo 7» es un ensayo de mezcla: se abre con Abrir ensayo")});
    window.AbrirEnsayo->click();
    QCOMPARE(window.Estado->text(), QStringLiteral("Ensayo «Ensayo 7» abierto: Joven 60 %, Prensa 40 %"));
    // The reopened trial keeps its identity, so registering it again is refused instead of making
    // a second record of the same blend.
    window.RegistrarEnsayo->click();
    QCOMPARE(errors(), QStringList {QStringLiteral("Este ensayo ya está registrado como «Ensayo 7»")});
    QCOMPARE(window.trialUuid(), trialUuid);
    QCOMPARE(window.prediction()->colour.L, predicted.L);
    QVERIFY2(std::abs(window.prediction()->colour.h - predicted.h) < 1e-9,
             qPrintable(QString::number(window.prediction()->colour.h, 'g', 17)));
    // A trial is not a measurement of itself.
    window.CompararMedicionClick();
    QCOMPARE(errors(), QStringList {QStringLiteral("«Ensayo 7» es un ensayo, no una medición")});
    search(QStringLiteral("Mezcla real"));
    // Comparing again with the same measurement is accepted without a message, but the trail must
    // not grow by a second link.
    window.CompararMedicionClick();
    QCOMPARE(errors(), QStringList());
    QCOMPARE(store.trail(trialUuid).size(), std::size_t(1)); // linked once
}

QTEST_MAIN(tst_BlendWindow)
#include "tst_blendwindow.moc"
