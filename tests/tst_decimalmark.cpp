// Every number a person reads in a tool window has a decimal comma: each
// window is opened with data in it, and its labels, boxes, buttons, the
// cells and headings of its views and its tooltips are read for a number
// written with a decimal point. The main window's results table keeps its
// own texts and is not read.

#include "app/windows/blendwindow.h"
#include "app/windows/comparisonwindow.h"
#include "app/windows/controlchartwindow.h"
#include "app/windows/evolutionwindow.h"
#include "app/windows/historywindow.h"
#include "app/windows/indiceswindow.h"
#include "app/windows/spectrawindow.h"
#include "colour/coordinates.h"
#include "fakeresultstable.h"
#include "history/store.h"
#include "windowfixture.h"
#include "winespectrum.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <cmath>
#include <memory>

namespace {

enum Kind { Spectra, Comparison, Indices, Blend, History, Evolution, ControlChart };

// A file of two samples, "Tinto 1" and "Tinto 2", 380–780 nm every 5 nm.
QByteArray spectrumFile()
{
    QByteArray bytes = "nm;Tinto 1;Tinto 2\n";
    for (int nm = 380; nm <= 780; nm += 5) {
        bytes += QByteArray::number(nm);
        for (int k = 1; k <= 2; ++k)
            bytes += ";" + QByteArray::number(0.1 * k + (780 - nm) / 1000.0).replace('.', ',');
        bytes += "\n";
    }
    return bytes;
}

// Run k of a wine measured on day k + 1 of 2026: small wobbles around
// L* 50, a* 10, b* 20, and one run far off.
history::ColourRun run(int k)
{
    const double L = k == 22 ? 60.25 : 50 + 0.5 * std::sin(k);
    return {QDateTime(QDate(2026, 1, 1).addDays(k), QTime(9, 0), Qt::UTC),
            QStringLiteral("Control A"),
            L,
            10 + 0.3 * std::cos(1.3 * k),
            20 + 0.4 * std::sin(0.7 * k),
            false,
            QStringLiteral("c%1").arg(k)};
}

std::vector<history::ColourRun> runs(const QString &label)
{
    std::vector<history::ColourRun> all;
    if (label == QLatin1String("Control A"))
        for (int k = 0; k < 26; ++k)
            all.push_back(run(k));
    return all;
}

QStringList labels(const QString &text)
{
    return QStringList {QStringLiteral("Control A")}.filter(text, Qt::CaseInsensitive);
}

// A number with a decimal point, standing alone: not a part of a name
// ("tabla1.5"), of a version or a dotted figure ("1.2.3"), nor the end of
// a sentence ("... 12.").
const QRegularExpression kPointNumber(QStringLiteral(R"((?<![\w.])\d+\.\d+(?![\w.]))"));
// And one with a comma, to know that the window shows figures at all.
const QRegularExpression kCommaNumber(QStringLiteral(R"((?<!\w)\d+,\d+(?!\w))"));

// What the rule lets keep a point, taken out of a text before it is read:
// an ISO instant is written for other programs (platform::isoInstant), and
// the paths of the test's own files may hold anything.
const QRegularExpression
    kIsoInstant(QStringLiteral(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?)"));

QString described(const QWidget *widget)
{
    const QString name = widget->objectName();
    return QStringLiteral("%1 %2").arg(QLatin1String(widget->metaObject()->className()),
                                       name.isEmpty() ? QStringLiteral("(sin nombre)") : name);
}

// The texts of window where a number is written with a point, each as
// "<where>: «<text>»".
class Walk
{
public:
    explicit Walk(QString tempPath) : m_tempPath(std::move(tempPath)) { }

    QStringList offences(const QWidget *window)
    {
        m_found.clear();
        read(window, QStringLiteral("title"), window->windowTitle());
        QList<const QWidget *> widgets {window};
        for (const QWidget *w : window->findChildren<QWidget *>())
            if (w->window() == window)
                widgets << w;
        for (const QWidget *w : widgets) {
            const QString where = described(w);
            read(w, where + QStringLiteral(" tooltip"), w->toolTip());
            if (const auto *label = qobject_cast<const QLabel *>(w))
                read(w, where, label->text());
            else if (const auto *edit = qobject_cast<const QLineEdit *>(w))
                read(w, where, edit->text());
            else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
                read(w, where, button->text());
            else if (const auto *box = qobject_cast<const QGroupBox *>(w))
                read(w, where, box->title());
            else if (const auto *text = qobject_cast<const QPlainTextEdit *>(w))
                read(w, where, text->toPlainText());
            else if (const auto *text = qobject_cast<const QTextEdit *>(w))
                read(w, where, text->toPlainText());
            else if (const auto *tabs = qobject_cast<const QTabWidget *>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    read(w, where + QStringLiteral(" tab %1").arg(i), tabs->tabText(i));
            if (const auto *view = qobject_cast<const QAbstractItemView *>(w); view && view->model())
                readModel(w, where, view->model(), QModelIndex());
        }
        m_found.removeDuplicates(); // a combo box's view and a list share a model
        return m_found;
    }

    // How many texts read had a number with a decimal comma.
    int commaNumbers() const { return m_commaNumbers; }

private:
    void readModel(const QWidget *w, const QString &where, const QAbstractItemModel *model,
                   const QModelIndex &parent)
    {
        if (!parent.isValid())
            for (int c = 0; c < model->columnCount(); ++c)
                read(w, where + QStringLiteral(" heading %1").arg(c),
                     model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model->rowCount(parent); ++r)
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex index = model->index(r, c, parent);
                const QString cell = where + QStringLiteral(" cell (%1, %2)").arg(r).arg(c);
                read(w, cell, index.data(Qt::DisplayRole).toString());
                read(w, cell + QStringLiteral(" tooltip"), index.data(Qt::ToolTipRole).toString());
                if (c == 0 && model->hasChildren(index))
                    readModel(w, cell, model, index);
            }
    }

    void read(const QWidget *, const QString &where, QString text)
    {
        if (text.isEmpty())
            return;
        const QString shown = text;
        text.remove(m_tempPath);
        text.remove(kIsoInstant);
        if (text.contains(kPointNumber))
            m_found << QStringLiteral("%1: «%2»").arg(where, shown);
        if (text.contains(kCommaNumber))
            ++m_commaNumbers;
    }

    QString m_tempPath;
    QStringList m_found;
    int m_commaNumbers = 0;
};

} // namespace

class tst_DecimalMark : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void numbersHaveADecimalComma_data();
    void numbersHaveADecimalComma();

private:
    QWidget *open(Kind kind);
    void importSpectra();

    QTemporaryDir m_dir;
    history::Location m_location;
    FakeResultsTable m_table;
    std::unique_ptr<QWidget> m_owned; // the windows the main window does not own
};

void tst_DecimalMark::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // the windows' places stay out of the user's settings
    QVERIFY(m_dir.isValid());
    QFile file(m_dir.filePath(QStringLiteral("dos.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = spectrumFile();
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    // A history of the three kinds of record: four absorbances, a spectrum
    // and the OIV indices.
    m_location.sqlitePath = m_dir.filePath(QStringLiteral("historial.sqlite"));
    history::Store store(m_location, QStringLiteral("decimal-mark"));
    history::Record quick;
    history::stampNew(quick);
    quick.instant = QDateTime(QDate(2026, 12, 17), QTime(10, 3), Qt::UTC);
    quick.method = history::kMethodFourWavelengths;
    quick.wineType = QStringLiteral("Tinto, Rosado");
    quick.pathMm = 1;
    quick.referencePathMm = 2;
    quick.absorbances = {0.35, 0.50, 0.40, 0.12};
    quick.labelTyped = quick.label = QStringLiteral("Garnacha");
    history::setResults(quick, colour::CalcularCoordenadas(0.35L, 0.50L, 0.40L, 0.12L, 1, 2));
    const spectra::Spectrum wine = testwines::wine("Joven", 0.45, 0.20, 0.10);
    history::Record spectrum
        = history::spectrumRecord(wine, QString(64, QLatin1Char('a')), 1, 10,
                                  colour::CalcularCoordenadas(0.35L, 0.50L, 0.40L, 0.12L, 1, 10));
    spectrum.labelTyped = spectrum.label = QStringLiteral("Joven");
    const history::Record oiv = history::oivIndicesRecord(
        QStringLiteral("Rosado"), QStringLiteral("Rosado"), QStringLiteral("10"),
        {QStringLiteral("0,41"), QStringLiteral("0,33"), QStringLiteral("0,05"), QStringLiteral("1")},
        colour::colourIndices(0.41, 0.33, 0.05, 10));
    store.insert({quick, spectrum, oiv});
}

void tst_DecimalMark::init()
{
    createWindow();
    // A few samples calculated into the results table.
    m_form->AnadirMuestras(
        {{QStringLiteral("Garnacha"), colour::CalcularCoordenadas(0.35L, 0.50L, 0.40L, 0.12L, 1, 2)},
         {QStringLiteral("Tempranillo"), colour::CalcularCoordenadas(0.28L, 0.61L, 0.47L, 0.16L, 1, 2)},
         {QStringLiteral("Rosado"), colour::CalcularCoordenadas(0.09L, 0.12L, 0.09L, 0.02L, 10, 10)}});
}

void tst_DecimalMark::cleanup()
{
    m_owned.reset();
    destroyWindow();
}

void tst_DecimalMark::importSpectra()
{
    m_form->Espectros1->trigger();
    SpectraWindow *window = m_form->spectraWindow();
    m_messages->fileAnswers.enqueue({m_dir.filePath(QStringLiteral("dos.csv"))});
    QTest::mouseClick(window->Importar, Qt::LeftButton);
    QCOMPARE(window->Tabla->model()->rowCount(), 2);
}

QWidget *tst_DecimalMark::open(Kind kind)
{
    switch (kind) {
    case Spectra: {
        importSpectra();
        SpectraWindow *window = m_form->spectraWindow();
        // Its samples added to the table too, and the first one chosen.
        window->Tabla->selectAll();
        QTest::mouseClick(window->Anadir, Qt::LeftButton);
        window->Tabla->selectRow(0);
        return window;
    }
    case Comparison:
        m_form->Comparacion1->trigger(); // the first row is the reference
        return m_form->comparisonWindow();
    case Indices: {
        m_form->Indices1->trigger();
        IndicesWindow *window = m_form->indicesWindow();
        const std::pair<QLineEdit *, QString> fields[]
            = {{window->Nombre, QStringLiteral("Tinto joven")}, {window->Espesor, QStringLiteral("2")},
               {window->Dilucion, QStringLiteral("1")},         {window->A420, QStringLiteral("0,35")},
               {window->A520, QStringLiteral("0,55")},          {window->A620, QStringLiteral("0,12")}};
        for (const auto &[edit, text] : fields)
            edit->setText(text);
        QTest::keyClick(window->A620, Qt::Key_Return);
        // And a limit the sample fails, so that the verdict names figures.
        QTest::mouseClick(window->AnadirLimite, Qt::LeftButton);
        window->TablaLimites->item(0, IndicesWindow::LimiteNombre)->setText(QStringLiteral("DO Ejemplo"));
        window->TablaLimites->item(0, IndicesWindow::LimiteMinimo)->setText(QStringLiteral("5,25"));
        return window;
    }
    case Blend: {
        importSpectra();
        m_form->Mezcla1->trigger();
        app::BlendWindow *window = m_form->blendWindow();
        window->Origen->setCurrentIndex(0); // Espectros
        for (int row = 0; row < 2; ++row) {
            window->Candidatos->setCurrentRow(row);
            window->Candidatos->setFocus();
            QTest::keyClick(window->Candidatos, Qt::Key_Return);
        }
        window->Vinos->setItem(0, app::BlendWindow::Proporcion, new QTableWidgetItem(QStringLiteral("62,5")));
        window->Vinos->setItem(1, app::BlendWindow::Proporcion, new QTableWidgetItem(QStringLiteral("37,5")));
        window->VolumenTotal->setText(QStringLiteral("1000"));
        // A sample of the table as the target.
        window->Origen->setCurrentIndex(2);
        window->Candidatos->setCurrentRow(0);
        window->UsarComoObjetivoClick();
        return window;
    }
    case History: {
        app::HistoryWindow::Source source;
        source.location = [this] { return m_location; };
        source.local = [this] { return m_location; };
        auto window = std::make_unique<app::HistoryWindow>(m_table, *m_messages, source, nullptr);
        window->show();
        window->records()->selectRow(0);
        m_owned = std::move(window);
        return m_owned.get();
    }
    case Evolution: {
        auto window = std::make_unique<EvolutionWindow>(runs, labels, *m_messages);
        window->show();
        window->matches()->item(0)->setCheckState(Qt::Checked);
        m_owned = std::move(window);
        return m_owned.get();
    }
    case ControlChart: {
        auto window = std::make_unique<ControlChartWindow>(runs, labels, *m_messages);
        window->show();
        window->matches()->setCurrentRow(0);
        window->showButton()->click();
        m_owned = std::move(window);
        return m_owned.get();
    }
    }
    return nullptr;
}

void tst_DecimalMark::numbersHaveADecimalComma_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("figuresInWidgets"); // false: all its figures are drawn in its charts
    QTest::newRow("Espectros") << int(Spectra) << true;
    QTest::newRow("Comparación") << int(Comparison) << true;
    QTest::newRow("Intensidad y tonalidad (OIV)") << int(Indices) << true;
    QTest::newRow("Ensayos de mezcla") << int(Blend) << true;
    QTest::newRow("Historial") << int(History) << true;
    QTest::newRow("Evolución") << int(Evolution) << false;
    QTest::newRow("Gráfico de control") << int(ControlChart) << true;
}

void tst_DecimalMark::numbersHaveADecimalComma()
{
    QFETCH(int, kind);
    QFETCH(bool, figuresInWidgets);
    QWidget *window = open(Kind(kind));
    QVERIFY(window && window->isVisible());
    QVERIFY2(m_messages->errors().isEmpty(), qPrintable(m_messages->errors().join(QLatin1Char('\n'))));
    Walk walk(m_dir.path());
    QStringList offences = walk.offences(window);
    // QTest cuts a long message: the first few tell where to look.
    const qsizetype count = offences.size();
    if (count > 8)
        offences = offences.mid(0, 8) << QStringLiteral("… and %1 more").arg(count - 8);
    QVERIFY2(offences.isEmpty(),
             qPrintable(QStringLiteral("%1, a number with a decimal point:\n%2")
                            .arg(window->windowTitle(), offences.join(QLatin1Char('\n')))));
    if (figuresInWidgets)
        QVERIFY2(walk.commaNumbers() > 0, "the window shows no figures: the walk read nothing");
}

QTEST_MAIN(tst_DecimalMark)
#include "tst_decimalmark.moc"
