// A tireless user: thousands of random but legal actions on the real main
// window, drawn from a fixed seed. The user types good and bad entries,
// presses Enter and Calcular, picks the wine type, selects and edits cells,
// uses New and Clear all, opens and saves files (its own and ones written
// here), works the numbering dialog and prints to PDF files; the stand-in
// person answers every box and dialog. After every step the rules that must
// always hold are checked: FilaActual within 1..50, the grid within 13..51
// rows, every box and error one the program knows, every saved file reading
// back as the table it came from, every opened file showing as written.
//
// The seed and the number of steps are printed first; a failure names its
// step and the actions before it. Replay or extend a run with
// ZINTRA_TIRELESS_SEED and ZINTRA_TIRELESS_STEPS.

#include "files/resultfile.h"
#include "platform/stringgrid.h"
#include "printerqueue.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The runs of every test: each seed a fresh window and its own steps.
constexpr quint32 kSeeds[] = {20240605, 11};
// Counts for each seed, so a default run takes 16,000 steps over the two seeds. It is used when
// ZINTRA_TIRELESS_STEPS is unset, not a number or below 1.
constexpr int kDefaultSteps = 8000;

// What a user types. Each list mixes entries the program reads with ones it
// refuses or cannot compute.
const QStringList kNames = {
    QStringLiteral("Tinto"),    QStringLiteral("Rosado joven"),
    QStringLiteral("Garnacha"), QString(),
    QStringLiteral("Añejo"),    QStringLiteral("Crianza ñ 10º"),
    QStringLiteral("Vino 5 €"), QStringLiteral("  espacios  "),
    QStringLiteral("Ωmega"),    QStringLiteral("Tempranillo de la Ribera del Duero, reserva especial"),
};
// The good and bad lists only steer how often a calculation goes through. calculate() judges by
// the boxes that came, so no check depends on which list an entry stands in. pick() draws by
// index, so adding or moving an entry changes what a given seed replays.
const QStringList kGoodPaths = {QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("10"),
                                QStringLiteral(" 5"), QStringLiteral("+2"), QStringLiteral("$A")};
const QStringList kBadPaths = {QStringLiteral("0"),  QStringLiteral("2,5"),         QStringLiteral("1.5"),
                               QStringLiteral("2 "), QStringLiteral("abc"),         QStringLiteral("-1"),
                               QStringLiteral("-"),  QStringLiteral("99999999999"), QStringLiteral("ñ")};
const QStringList kGoodAbsorbances
    = {QStringLiteral("0,35"),  QStringLiteral("0.50"),   QStringLiteral("0,4"),  QStringLiteral("0.12"),
       QStringLiteral(" 0,3 "), QStringLiteral("0"),      QStringLiteral("1"),    QStringLiteral("2"),
       QStringLiteral("1e-1"),  QStringLiteral("0,0001"), QStringLiteral("-0,2"), QStringLiteral("3,25")};
const QStringList kBadAbsorbances = {
    QStringLiteral("1.2.3"),     QStringLiteral("abc"), QStringLiteral(","),    QStringLiteral("-50"),
    QStringLiteral("-100"),      QStringLiteral("."),   QStringLiteral("1e40"), QStringLiteral("1,5e99999"),
    QStringLiteral("0,5e99999"), QStringLiteral("1 2"), QStringLiteral("e5"),   QStringLiteral("€")};
// "Ω" has no place in Windows-1252. A table that holds it makes Save fail, which is the one
// refusal of an ordinary path that saveFile() accepts.
const QStringList kCellTexts = {QString(),
                                QStringLiteral("12.34"),
                                QStringLiteral("1,5"),
                                QStringLiteral("abc"),
                                QStringLiteral("Ω"),
                                QStringLiteral("-0,5"),
                                QStringLiteral("9999"),
                                QStringLiteral("1e3"),
                                QStringLiteral("  "),
                                QStringLiteral("Muestra ñ"),
                                QStringLiteral("50.0"),
                                QStringLiteral("-300")};
// "2147483647" is the largest int, so counting one further overflows. "99999999999" does not fit
// an int at all, and typeStartNumber() then makes no claim about NumOrden.
const QStringList kStartNumbers = {
    QStringLiteral("1"), QStringLiteral("49"),  QStringLiteral("60"),         QStringLiteral("-3"),
    QStringLiteral("-"), QStringLiteral("abc"), QStringLiteral("2147483647"), QStringLiteral("99999999999"),
    QStringLiteral("0"), QStringLiteral("7")};
// Texts a file written here may carry: all in Windows-1252.
const QStringList kFileTexts = {QString(),
                                QStringLiteral("Blanco"),
                                QStringLiteral("12.345"),
                                QStringLiteral("51,5"),
                                QStringLiteral("ñú"),
                                QStringLiteral("-0.14"),
                                QStringLiteral("1E3"),
                                QStringLiteral("x y z"),
                                QStringLiteral("€º"),
                                QStringLiteral("0.29")};

// Any of these after a press tells calculate() that the entry was refused before the row was
// written. They are compared as whole texts, so a change of wording in the program must be made
// here too.
const QStringList kQuestions = {
    QStringLiteral("¿Espesor de cubeta?"),    QStringLiteral("¿Absorbancia a 450 nm?"),
    QStringLiteral("¿Absorbancia a 520 nm?"), QStringLiteral("¿Absorbancia a 570 nm?"),
    QStringLiteral("¿Absorbancia a 630 nm?"),
};
// calculate() expects this message exactly when row 50 has just been computed, and the summary
// counts it.
const QString kLimit = QStringLiteral("Numero máximo de muestras = 50");
const QString kNoOrderNumber = QStringLiteral("¿Número de orden de la muestra?");
// Only the start of the message: it is matched with startsWith, so whatever follows is left open.
const QString kNoPrinterStart = QStringLiteral("No hay ninguna impresora instalada.");

// Every error text the program may show, as patterns.
const QList<QRegularExpression> kErrorTexts = [] {
    // The patterns are anchored at both ends, so extra text around a known error makes it an
    // unknown one. The quoted part is free because it repeats what was typed or a file path, and
    // the dot also matches line breaks there.
    QList<QRegularExpression> patterns;
    for (const char *pattern : {
             R"(^'.*' is not a valid integer value$)",
             R"(^'.*' is not a valid floating point value$)",
             R"(^Floating point division by zero$)",
             R"(^Invalid floating point operation$)",
             R"(^Floating point overflow$)",
             R"(^Integer overflow$)",
             R"(^Cannot [a-z]+ file ".+": .+$)",
         })
        patterns.append(
            QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::DotMatchesEverythingOption));
    return patterns;
}();

// A table as the test knows it: columns 1 to 9 of rows 1 to rows.
struct Table
{
    // For a table taken from the window this is FilaActual, so the current row is counted even
    // while it is still empty.
    int rows = 0;
    QStringList cells; // column by column, as the file holds them

    // Column and row count from 1. With 3 rows, cell(2, 1) is index (2 - 1) * 3 + 1 - 1 = 3, the
    // first text after column 1. A column outside 1 to 9 or a row outside 1 to rows reads the
    // wrong text or runs off the list.
    QString cell(int column, int row) const { return cells.at((column - 1) * rows + row - 1); }
};

// A missing file, a folder and an empty file all give an empty array. Callers rely on that: a
// failed Save to a path that did not exist must still read as empty, and a PDF that was not
// written lacks its "%PDF-" start.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each action draws its choices from m_random, works the real widgets and returns an empty string
// or a sentence naming the rule it broke. Expectations that outlast a step, such as the caption
// and the known files, are kept in members and updated by the action that changes them.
class TestTirelessUser : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs init() and cleanup() around each data row, which gives every seed its own
    // window and folder.
    void init();
    void cleanup();
    void thousandsOfLegalActions_data();
    void thousandsOfLegalActions();

private:
    // One random action; returns a rule it broke (empty when none).
    QString takeAction();

    // The actions.
    QString typeEntry();
    QString typeMeasurement();
    QString pressEnter();
    QString clickCalcular();
    QString chooseWineType();
    QString selectCell();
    QString moveInGrid();
    QString editCell();
    QString clearAll();
    QString openFile();
    QString saveFile();
    QString showNumbering();
    QString chooseNumbering();
    QString typeStartNumber();
    QString pressNumberingOk();
    QString print();

    // Helpers.
    QString nameOf(const QLineEdit *box) const;
    // The list must hold at least one text. Each call takes one draw from m_random.
    QString pick(const QStringList &texts) { return texts.at(int(m_random.bounded(quint32(texts.size())))); }
    // Gives 0 to n - 1, so n must be above 0.
    int below(int n) { return int(m_random.bounded(quint32(n))); }
    // below(100) gives 0 to 99, so chance(60) holds for the 60 values 0 to 59, chance(0) for none
    // and chance(100) for all.
    bool chance(int percent) { return below(100) < percent; }
    void typeInto(QLineEdit *box, const QString &text, bool replace);
    void runCommand(QMenu *menu, int position, QMenu *popupMenu, int popupPosition, int key);
    Table tableOfWindow(int rows) const;
    Table writeOwnFile(const QString &path);
    // Runs a calculation the way `press` does and checks its outcome.
    QString calculate(const std::function<void()> &press);
    QString checkCleared() const;
    QString checkShown(qsizetype from) const;
    bool shownSince(qsizetype from, FakeMessages::Shown::Kind kind, const QString &text = QString()) const;
    QString brokenRule(qsizetype shownBefore) const;

    // The one source of chance for all actions. Adding or removing a single draw shifts every
    // later choice, so an old seed then replays a different run.
    QRandomGenerator m_random;
    quint32 m_seed = 0;
    // Held by pointer so that init() can make a new folder for each seed and cleanup() can delete
    // it with its files.
    std::unique_ptr<QTemporaryDir> m_dir;

    // takeAction() starts an entry and the action appends its details to the last one. Nothing may
    // append to it outside an action, as there might be no entry yet.
    QStringList m_history; // the last actions, for the failure report
    QMap<QString, Table> m_files; // files saved or written here, by path; ordered, so replays pick alike
    QString m_caption; // the caption the commands must leave
    // Counts each Print action, cancelled ones too, and numbers the PDF names. The prints that
    // went through are in m_counts[3].
    int m_printed = 0;
    int m_errorsShown = 0;
    int m_limitsShown = 0;
    int m_highestFila = 1;
    int m_counts[4] = {0, 0, 0, 0}; // calculations, saves, opens, prints that went through

    // A printer queue of the test's own, so that the print dialog has a
    // printer; nothing is ever sent to it, as every print goes to a PDF file.
    PrinterQueue m_printer {QStringLiteral("Tireless")};
    // Tells print() which outcome to expect: the dialog and a PDF, or the message that no printer
    // is installed.
    bool m_havePrinter = false;
};

void TestTirelessUser::initTestCase()
{
    m_havePrinter = m_printer.start();
    // A missing queue does not end the run: the other actions are still worth testing, and Print
    // is then held to its message. It is a failure only where the outside programs are required.
    if (!m_havePrinter) {
        // With the outside programs required, the printing path is too.
        QVERIFY2(!outsideProgramsRequired(),
                 qPrintable(QStringLiteral("no printer queue, and ZINTRA_REQUIRE_TOOLS is set: ")
                            + m_printer.whyNot()));
        qInfo("tireless user: no printer queue (cupsd missing or not root); Print shows its message");
    }
}

void TestTirelessUser::cleanupTestCase()
{
    // Called whether or not the queue started.
    m_printer.stop();
}

void TestTirelessUser::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A folder named like a result file, on which Open and Save must both fail.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.vld")));
    createWindow();
    QVERIFY(showActive());
    // Taken from the fresh window, as no command has set a caption yet. From here on each command
    // that changes the caption changes m_caption as well.
    m_caption = m_form->windowTitle();
    // The same test object serves all seeds, so what the last one left must go. Paths in m_files
    // would point into a folder that no longer exists.
    m_history.clear();
    m_files.clear();
    m_printed = m_errorsShown = m_limitsShown = 0;
    m_highestFila = 1;
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
}

void TestTirelessUser::cleanup()
{
    // The window goes first, so that it is gone before the folder with the files it opened and
    // saved is deleted.
    destroyWindow();
    m_dir.reset();
}

void TestTirelessUser::thousandsOfLegalActions_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    bool ok = false;
    // An unset variable reads as an empty string, which leaves ok false and so gives the default.
    int steps = qEnvironmentVariable("ZINTRA_TIRELESS_STEPS").toInt(&ok);
    if (!ok || steps < 1)
        steps = kDefaultSteps;
    // A readable seed replaces the built-in ones instead of joining them: with seed 11 and 500
    // steps there is one row, "seed 11", of 500 steps. 0 is a seed like any other; text that is
    // not an unsigned number falls back to kSeeds.
    const quint32 seed = qEnvironmentVariable("ZINTRA_TIRELESS_SEED").toUInt(&ok);
    if (ok) {
        QTest::addRow("seed %u", seed) << seed << steps;
        return;
    }
    for (const quint32 each : kSeeds)
        QTest::addRow("seed %u", each) << each << steps;
}

void TestTirelessUser::thousandsOfLegalActions()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    m_seed = seed;
    // Seeding here, not in init(), ties the draws to the row's seed alone, whatever ran before it.
    m_random.seed(seed);
    // Printed before the first step, so the log holds what a replay needs even if the program
    // crashes on the way.
    qInfo("tireless user: seed %u, %d steps (replay with ZINTRA_TIRELESS_SEED=%u ZINTRA_TIRELESS_STEPS=%d)",
          seed, steps, seed, steps);
    for (int step = 1; step <= steps; ++step) {
        // Marks where this step's boxes begin. The list is emptied only at the end of a step, so
        // indexes taken within one stay good.
        const qsizetype shownBefore = m_messages->shown.size();
        QString broken = takeAction();
        // The action's own finding comes first, as it says more; the general rules are checked
        // only when it has none.
        if (broken.isEmpty())
            broken = brokenRule(shownBefore);
        if (!broken.isEmpty()) {
            const QString state = QStringLiteral("FilaActual %1, NumOrden %2, %3 grid rows, numbering %4")
                                      .arg(m_form->filaActual())
                                      .arg(m_form->numOrden())
                                      .arg(m_form->Resultados1->rowCount())
                                      .arg(m_numbering->RadioButton1->isChecked() ? "on" : "off");
            // The last three texts go in with one arg() call, so a "%1" inside a typed text or a
            // history line is not taken for a placeholder.
            const QString report = QStringLiteral("step %1 of seed %2: %3\nnow: %4\nlast actions:\n  %5")
                                       .arg(step)
                                       .arg(m_seed)
                                       .arg(broken, state, m_history.join(QStringLiteral("\n  ")));
            // QFAIL returns from this function, so the first broken rule ends this seed's run.
            QFAIL(qPrintable(report));
        }
        // The tally must come before the list is emptied below, or the boxes of this step would be
        // missing from the summary.
        for (qsizetype i = shownBefore; i < m_messages->shown.size(); ++i) {
            m_errorsShown += m_messages->shown.at(i).kind == FakeMessages::Shown::Error ? 1 : 0;
            m_limitsShown += m_messages->shown.at(i).text == kLimit ? 1 : 0;
        }
        m_highestFila = std::max(m_highestFila, m_form->filaActual());
        // The boxes of old steps are of no further use.
        if (m_messages->shown.size() > 200)
            m_messages->clear();
    }
    qInfo("tireless user: %d calculations, %d saves, %d opens and %d prints went through in %d steps; "
          "%d error boxes, %d 50-sample messages, FilaActual up to %d",
          m_counts[0], m_counts[1], m_counts[2], m_counts[3], steps, m_errorsShown, m_limitsShown,
          m_highestFila);
}

QString TestTirelessUser::takeAction()
{
    struct Choice
    {
        // A share of the total, not a percentage: the weights add up to 89, so typing an entry has
        // 24 chances in 89.
        int weight;
        const char *name;
        QString (TestTirelessUser::*action)();
    };
    static const Choice choices[] = {
        {24, "type an entry", &TestTirelessUser::typeEntry},
        {8, "type a measurement", &TestTirelessUser::typeMeasurement},
        {8, "press Enter", &TestTirelessUser::pressEnter},
        {8, "click Calcular", &TestTirelessUser::clickCalcular},
        {3, "choose the wine type", &TestTirelessUser::chooseWineType},
        {8, "select a cell", &TestTirelessUser::selectCell},
        {3, "move in the grid", &TestTirelessUser::moveInGrid},
        {6, "edit a cell", &TestTirelessUser::editCell},
        {1, "New or Clear all", &TestTirelessUser::clearAll},
        {4, "Open", &TestTirelessUser::openFile},
        {4, "Save", &TestTirelessUser::saveFile},
        {2, "show the numbering dialog", &TestTirelessUser::showNumbering},
        {3, "choose Sí or No", &TestTirelessUser::chooseNumbering},
        {3, "type a start number", &TestTirelessUser::typeStartNumber},
        {2, "press OK in the numbering dialog", &TestTirelessUser::pressNumberingOk},
        {2, "Print", &TestTirelessUser::print},
    };
    int total = 0;
    for (const Choice &choice : choices)
        total += choice.weight;
    // The roll walks down the table, losing each weight it passes. A roll of 30 is not below 24
    // and becomes 6, which is below 8, so "type a measurement" is taken.
    int roll = below(total);
    for (const Choice &choice : choices) {
        if (roll < choice.weight) {
            // Added before the action runs, because actions extend m_history.last() and a failure
            // report must show the action that failed.
            m_history.append(QString::fromUtf8(choice.name));
            if (m_history.size() > 25)
                m_history.removeFirst();
            return (this->*choice.action)();
        }
        roll -= choice.weight;
    }
    // The roll starts below the sum of the weights, so some choice takes it before the loop ends.
    // This holds as long as no weight is negative.
    Q_UNREACHABLE();
}

QString TestTirelessUser::nameOf(const QLineEdit *box) const
{
    // Built on each call, since every seed has new widgets and kept pointers would go stale.
    const std::pair<const QLineEdit *, const char *> names[] = {
        {m_form->NomMuestra, "NomMuestra"}, {m_form->Espesor, "Espesor"},   {m_form->PrimLong, "PrimLong"},
        {m_form->SegLong, "SegLong"},       {m_form->TercLong, "TercLong"}, {m_form->CuartLong, "CuartLong"},
        {m_numbering->Edit1, "Edit1"},
    };
    for (const auto &[known, name] : names)
        if (box == known)
            return QLatin1String(name);
    // Any box not in the table is taken for the grid's editor, the one other box that typeInto()
    // is given.
    return QStringLiteral("the cell editor");
}

// Types as a person would: replacing the box's text or adding to it, one
// key at a time (characters beyond ASCII as bare key texts).
void TestTirelessUser::typeInto(QLineEdit *box, const QString &text, bool replace)
{
    // The keys are sent straight to the box, but it needs the focus for the program to react as it
    // does to a person.
    box->setFocus();
    if (replace) {
        // Backspace over the selection empties the box even when the new text is empty, so typing
        // "nothing" really clears it. The program sees each stage on the way, the empty box and
        // every partial text.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
    } else {
        // Goes to the end without selecting. A selection left in the box would be replaced by the
        // first key instead of being added to.
        box->end(false);
    }
    // Goes by UTF-16 unit, which is enough for the texts above; a character beyond the basic plane
    // would arrive as two halves.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    m_history.last() += QStringLiteral(" \"%1\" into %2%3")
                            .arg(text, nameOf(box), replace ? QString() : QStringLiteral(" (added)"));
}

QString TestTirelessUser::typeEntry()
{
    QLineEdit *const boxes[] = {m_form->NomMuestra, m_form->Espesor,  m_form->PrimLong,
                                m_form->SegLong,    m_form->TercLong, m_form->CuartLong};
    // Box 0 takes a name, box 1 a path and the other four absorbances. Of the absorbances 60% are
    // good, 15% of the remaining 40%, so 6%, are empty and 34% are bad.
    const int which = below(6);
    QString text;
    if (which == 0)
        text = pick(kNames);
    else if (which == 1)
        text = chance(60) ? pick(kGoodPaths) : pick(kBadPaths);
    else
        text = chance(60) ? pick(kGoodAbsorbances) : chance(15) ? QString() : pick(kBadAbsorbances);
    // The 15% that are added to the old text make entries no list holds: "0,35" followed by "0.50"
    // gives "0,350.50".
    typeInto(boxes[which], text, chance(85));
    return QString();
}

QString TestTirelessUser::typeMeasurement()
{
    // Fills all six boxes with readable entries. With typeEntry() alone some box would nearly
    // always hold a bad one, and few calculations would go through to fill the table.
    typeInto(m_form->NomMuestra, pick(kNames), true);
    typeInto(m_form->Espesor, pick(kGoodPaths), true);
    for (QLineEdit *box : {m_form->PrimLong, m_form->SegLong, m_form->TercLong, m_form->CuartLong})
        typeInto(box, pick(kGoodAbsorbances), true);
    return QString();
}

QString TestTirelessUser::calculate(const std::function<void()> &press)
{
    // Everything the outcome is compared with is read before the press. The label must be too, as
    // it belongs to the row about to be written, and rowBefore includes that row.
    const int filaBefore = m_form->filaActual();
    const int numOrdenBefore = m_form->numOrden();
    const QString label = m_form->EtiquetaMuestra();
    const Table rowBefore = tableOfWindow(filaBefore);
    const qsizetype shownBefore = m_messages->shown.size();
    press();

    const int fila = m_form->filaActual();
    // The row after this one, but 50 stays 50: the table is full there and the last row is used
    // again.
    const int next = std::min(filaBefore + 1, 50);
    bool asked = false;
    for (const QString &question : kQuestions)
        asked = asked || shownSince(shownBefore, FakeMessages::Shown::Message, question);
    // Refused entries and a failed computation stop before the row is
    // written; only a marker that cannot be placed or the order number's
    // overflow come after it.
    bool beforeTheRow = asked;
    // From here there are three outcomes: refused before the row was written, so nothing may have
    // changed; failed after it, so FilaActual may have moved or not; or gone through, so every
    // change is known exactly.
    bool failed = false;
    for (qsizetype i = shownBefore; i < m_messages->shown.size(); ++i) {
        const FakeMessages::Shown &shown = m_messages->shown.at(i);
        if (shown.kind != FakeMessages::Shown::Error)
            continue;
        failed = true;
        // The first two texts begin with the entry in quotes, so only their ends can be compared.
        // Errors not named here, such as "Integer overflow", fall to the looser check below.
        beforeTheRow = beforeTheRow || shown.text.endsWith(QLatin1String(" is not a valid integer value"))
            || shown.text.endsWith(QLatin1String(" is not a valid floating point value"))
            || shown.text == QLatin1String("Floating point division by zero")
            || shown.text == QLatin1String("Floating point overflow");
    }
    if (beforeTheRow) {
        if (fila != filaBefore || m_form->numOrden() != numOrdenBefore)
            return QStringLiteral("a refused calculation moved FilaActual or NumOrden");
        // Compares rows 1 to the old FilaActual, so a half-written current row is found as well as
        // damage to earlier ones.
        if (tableOfWindow(filaBefore).cells != rowBefore.cells)
            return QStringLiteral("a refused calculation changed the table");
        return QString();
    }
    if (failed) {
        // From row 12, both 12 and 13 are accepted, because the failure may come before or after
        // the step to the next row.
        if (fila != filaBefore && fila != next)
            return QStringLiteral("a failed calculation left FilaActual at %1 (was %2)")
                .arg(fila)
                .arg(filaBefore);
        return QString();
    }
    // Reached only when no question and no error came, so the checks below can be exact.
    ++m_counts[0];
    if (fila != next)
        return QStringLiteral("FilaActual went from %1 to %2").arg(filaBefore).arg(fila);
    // The cap works on any number: 7 goes to 8, 50 stays, and a start number of 60 comes back to
    // min(61, 50) = 50.
    if (m_form->numOrden() != std::min(numOrdenBefore + 1, 50))
        return QStringLiteral("NumOrden went from %1 to %2").arg(numOrdenBefore).arg(m_form->numOrden());
    if (m_form->Resultados1->cell(1, filaBefore) != label)
        return QStringLiteral("row %1 is labelled \"%2\", not \"%3\"")
            .arg(filaBefore)
            .arg(m_form->Resultados1->cell(1, filaBefore), label);
    const bool limitShown = shownSince(shownBefore, FakeMessages::Shown::Message, kLimit);
    // Tested both ways: the message must come after row 50 and must not come after any other, not
    // even when row 49 moves FilaActual to 50.
    if ((filaBefore == 50) != limitShown)
        return QStringLiteral("the 50-sample message %1 after row %2")
            .arg(limitShown ? QStringLiteral("came") : QStringLiteral("did not come"))
            .arg(filaBefore);
    return QString();
}

QString TestTirelessUser::pressEnter()
{
    QLineEdit *const boxes[] = {m_form->NomMuestra, m_form->Espesor,  m_form->PrimLong,
                                m_form->SegLong,    m_form->TercLong, m_form->CuartLong};
    QLineEdit *box = boxes[below(6)];
    m_history.last() += QStringLiteral(" in ") + nameOf(box);
    // The focus moves inside the press, after calculate() has taken its readings, so boxes that a
    // change of focus brings up count towards this calculation.
    return calculate([box] {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
    });
}

QString TestTirelessUser::clickCalcular()
{
    return calculate([this] { QTest::mouseClick(m_form->Calcular, Qt::LeftButton); });
}

QString TestTirelessUser::chooseWineType()
{
    QTest::mouseClick(chance(50) ? m_form->RadioButton1 : m_form->RadioButton2, Qt::LeftButton);
    return QString();
}

// A click on a cell that shows, or the selection moved there otherwise.
QString TestTirelessUser::selectCell()
{
    platform::StringGrid *grid = m_form->Resultados1;
    const int column = 1 + below(9);
    // Row 0 and column 0 are left out. With 13 grid rows this gives 1 to 12.
    const int row = 1 + below(grid->rowCount() - 1);
    m_history.last() += QStringLiteral(" (%1, %2)").arg(column).arg(row);
    const QRect rect = grid->cellRect(column, row);
    // A cell that shows only in part is selected by call, since its centre may lie outside the
    // viewport and a click there would miss it.
    if (grid->viewport()->rect().contains(rect))
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    else
        grid->selectCell(column, row);
    return QString();
}

QString TestTirelessUser::moveInGrid()
{
    static const Qt::Key keys[] = {Qt::Key_Up,  Qt::Key_Down,   Qt::Key_Left,     Qt::Key_Right, Qt::Key_Home,
                                   Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Tab};
    const Qt::Key key = keys[below(int(std::size(keys)))];
    m_form->Resultados1->setFocus();
    // Where the selection ends up is not checked; the step only has to leave the general rules
    // whole.
    QTest::keyClick(m_form->Resultados1, key, chance(20) ? Qt::ControlModifier : Qt::NoModifier);
    m_history.last() += QStringLiteral(" (%1)").arg(QKeySequence(key).toString());
    return QString();
}

// F2 or Enter starts the editor; Enter keeps the text,
// Escape drops it, and selecting another cell keeps it too.
QString TestTirelessUser::editCell()
{
    platform::StringGrid *grid = m_form->Resultados1;
    const int fila = m_form->filaActual();
    const int rows = grid->rowCount();
    grid->setFocus();
    QTest::keyClick(grid, chance(50) ? Qt::Key_F2 : Qt::Key_Return);
    QLineEdit *editor = grid->editor();
    // Without an editor there is nothing to type into, so the step ends here.
    if (!editor->isVisible())
        return QStringLiteral("F2 or Enter on cell (%1, %2) showed no editor")
            .arg(grid->currentColumn())
            .arg(grid->currentRow());
    // Read while the editor is open, so this is the cell being edited. The ends below may move the
    // selection, and later checks must still look at this one.
    const int column = grid->currentColumn();
    const int row = grid->currentRow();
    const QString before = grid->cell(column, row);
    const QString text = pick(kCellTexts);
    typeInto(editor, text, true);
    // 0 ends with Enter, 1 with Escape and 2 by selecting another cell. Each typed text must be
    // kept as it is, even blank or not a number, since editing does not judge it.
    const int end = below(3);
    if (end == 0) {
        QTest::keyClick(editor, Qt::Key_Return);
        if (grid->cell(column, row) != text)
            return QStringLiteral("Enter kept \"%1\" in cell (%2, %3), not the typed \"%4\"")
                .arg(grid->cell(column, row))
                .arg(column)
                .arg(row)
                .arg(text);
    } else if (end == 1) {
        QTest::keyClick(editor, Qt::Key_Escape);
        if (grid->cell(column, row) != before)
            return QStringLiteral("Escape did not give cell (%1, %2) its text back").arg(column).arg(row);
    } else {
        // Leaving the cell keeps the edit, whether the selection moves or a
        // failing marker redraw keeps it here.
        const int other = row > 1 ? row - 1 : row + 1;
        // The row above is chosen, or row 2 from row 1, so the target always differs from the
        // edited cell; the min keeps it inside the grid.
        grid->selectCell(column, std::min(other, rows - 1));
        if (grid->cell(column, row) != text)
            return QStringLiteral("leaving cell (%1, %2) lost the typed \"%3\"")
                .arg(column)
                .arg(row)
                .arg(text);
    }
    m_history.last() += QStringLiteral(" in (%1, %2), ended by %3")
                            .arg(column)
                            .arg(row)
                            .arg(end == 0       ? "Enter"
                                     : end == 1 ? "Escape"
                                                : "another cell");
    // Edits change texts only. Calculations, New, Clear all and Open are what may move these two.
    if (m_form->filaActual() != fila || grid->rowCount() != rows)
        return QStringLiteral("editing a cell moved FilaActual or the row count");
    return QString();
}

// Runs a command as the user may: its menu item, its pop-up item, or its
// shortcut (key 0: none) with the main window active.
void TestTirelessUser::runCommand(QMenu *menu, int position, QMenu *popupMenu, int popupPosition, int key)
{
    // With key 0 the draw is between two ways, which leaves out the shortcut.
    const int way = below(key != 0 ? 3 : 2);
    if (way == 0) {
        m_form->menuItem(menu, position)->trigger();
    } else if (way == 1) {
        m_form->menuItem(popupMenu, popupPosition)->trigger();
    } else {
        // A shortcut works in the active window, and the numbering dialog may be in front from an
        // earlier step.
        m_form->activateWindow();
        if (!QTest::qWaitForWindowActive(m_form.get()))
            m_history.last() += QStringLiteral(" (the window did not become active)");
        // The key goes where a real one would, to the widget with the focus, so a box or the grid
        // has its chance to take it first. The form stands in when nothing has the focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_form.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::ControlModifier);
    }
    m_history.last() += way == 0 ? QStringLiteral(" from the menu")
        : way == 1               ? QStringLiteral(" from the pop-up menu")
                                 : QStringLiteral(" with its shortcut");
}

QString TestTirelessUser::checkCleared() const
{
    // Shared by New, Clear all and a failed Open, which must all leave the same empty state.
    if (m_form->filaActual() != 1 || m_form->Resultados1->rowCount() != 13)
        return QStringLiteral("after clearing FilaActual is %1 and the grid has %2 rows")
            .arg(m_form->filaActual())
            .arg(m_form->Resultados1->rowCount());
    if (m_form->windowTitle() != QStringLiteral("ZINTRA - Coordenadas"))
        return QStringLiteral("after clearing the caption is \"%1\"").arg(m_form->windowTitle());
    if (!m_numbering->RadioButton2->isChecked())
        return QStringLiteral("clearing left the numbering on");
    return QString();
}

QString TestTirelessUser::clearAll()
{
    const int way = below(3);
    // New has a shortcut and Clear all has none, hence its key 0. Both are held to the same
    // result.
    if (way == 0)
        runCommand(m_form->Archivo, 0, m_form->PopupMenu1, 0, Qt::Key_N); // New
    else
        runCommand(m_form->Edicin1, 0, m_form->PopupMenu1, 3, 0); // Clear all
    m_caption = QStringLiteral("ZINTRA - Coordenadas");
    return checkCleared();
}

Table TestTirelessUser::tableOfWindow(int rows) const
{
    Table table;
    table.rows = rows;
    // Columns outside, rows inside: this is the order Table::cell() counts in and the order of the
    // file's lines. Swapping the loops would turn every comparison with a file wrong.
    for (int column = 1; column <= 9; ++column)
        for (int row = 1; row <= rows; ++row)
            table.cells.append(m_form->Resultados1->cell(column, row));
    return table;
}

// A result file of the test's own making, from Windows-1252 texts.
Table TestTirelessUser::writeOwnFile(const QString &path)
{
    Table table;
    table.rows = 1 + below(50);
    QByteArray bytes;
    QStringEncoder encoder("windows-1252");
    // One line for each cell, ended by CR LF. With 3 rows there are 27 lines, and the fourth is
    // column 2, row 1.
    for (int i = 0; i < 9 * table.rows; ++i) {
        table.cells.append(pick(kFileTexts));
        bytes += QByteArray(encoder.encode(table.cells.last())) + "\r\n";
    }
    writeFile(path, bytes);
    // Replaces the entry of an earlier file at this path, as the file itself has just been
    // replaced.
    m_files.insert(path, table);
    return table;
}

QString TestTirelessUser::openFile()
{
    // Five names for the whole run, so files are overwritten again and again and a name may be
    // opened with new contents.
    const QString ownFile = m_dir->filePath(QStringLiteral("own%1.vld").arg(below(5)));
    QStringList answer;
    // 0 to 3 reopen a known file, 4 to 6 write a new one, 7 names a missing file, 8 a refused one
    // and 9 cancels. While no file is known, 0 to 3 write one too.
    const int kind = below(10);
    if (kind <= 3 && !m_files.isEmpty()) {
        const QStringList known = m_files.keys();
        answer = {known.at(below(int(known.size())))};
    } else if (kind <= 6) {
        writeOwnFile(ownFile);
        answer = {ownFile};
    } else if (kind == 7) {
        answer = {m_dir->filePath(QStringLiteral("missing.vld"))};
    } else if (kind == 8) {
        // A file the reader refuses: too long, too short, or a folder.
        const int bad = below(3);
        const QString path
            = m_dir->filePath(bad == 2 ? QStringLiteral("folder.vld") : QStringLiteral("bad.vld"));
        // The largest table is 9 columns of 50 rows, 450 lines, so 451 is one too many; 7 lines do
        // not fill a single row of 9.
        if (bad == 0)
            writeFile(path, QByteArray("x\r\n").repeated(451));
        else if (bad == 1)
            writeFile(path, QByteArray("x\r\n").repeated(7));
        answer = {path};
    } // else: cancelled
    // Now and then the dialog answers with two files. The second does not exist, and everything
    // below expects just the first to be opened.
    if (!answer.isEmpty() && chance(20))
        answer.append(m_dir->filePath(QStringLiteral("second.vld")));
    m_history.last() += answer.isEmpty() ? QStringLiteral(" cancelled")
                                         : QStringLiteral(" %1").arg(QFileInfo(answer.first()).fileName());

    const int filaBefore = m_form->filaActual();
    const qsizetype shownBefore = m_messages->shown.size();
    // Queued before the command, as the dialog takes its answer while the command runs. An answer
    // still there afterwards means that no dialog asked for it.
    m_messages->fileAnswers.enqueue(answer);
    runCommand(m_form->Archivo, 1, m_form->PopupMenu1, 1, Qt::Key_A);
    if (!m_messages->fileAnswers.isEmpty())
        return QStringLiteral("Open did not show its dialog");
    // Checked before the outcomes are told apart: Open turns the numbering off even when it is
    // cancelled.
    if (!m_numbering->RadioButton2->isChecked())
        return QStringLiteral("Open left the numbering on");
    if (answer.isEmpty()) {
        if (m_form->filaActual() != filaBefore || m_form->windowTitle() != m_caption)
            return QStringLiteral("a cancelled Open changed FilaActual or the caption");
        return QString();
    }
    const bool failed = shownSince(shownBefore, FakeMessages::Shown::Error);
    // m_files holds every file written or saved as a good table, so a path missing from it is one
    // that Open must refuse.
    const auto known = m_files.constFind(answer.first());
    if (known == m_files.constEnd()) {
        if (!failed)
            return QStringLiteral("Open read %1 without an error").arg(answer.first());
        // A refused file does not leave the old table standing: the window is cleared as by New.
        m_caption = QStringLiteral("ZINTRA - Coordenadas");
        return checkCleared();
    }
    if (failed)
        return QStringLiteral("Open refused a result file: %1").arg(m_messages->errors().last());
    ++m_counts[2];
    const Table &file = known.value();
    m_caption = QStringLiteral("ZINTRA - ") + QFileInfo(answer.first()).fileName();
    if (m_form->windowTitle() != m_caption)
        return QStringLiteral("after Open the caption is \"%1\"").arg(m_form->windowTitle());
    if (m_form->filaActual() != file.rows)
        return QStringLiteral("a file of %1 rows opened with FilaActual %2")
            .arg(file.rows)
            .arg(m_form->filaActual());
    // 5 rows open in a grid of 13, 30 in a grid of 30, and 50 in one of 51.
    const int expectedRows = file.rows < 13 ? 13 : file.rows == 50 ? 51 : file.rows;
    if (m_form->Resultados1->rowCount() != expectedRows)
        return QStringLiteral("a file of %1 rows opened with %2 grid rows")
            .arg(file.rows)
            .arg(m_form->Resultados1->rowCount());
    // Below 13 rows, row R is the next sample's and shows empty.
    for (int column = 1; column <= 9; ++column) {
        for (int row = 1; row <= file.rows; ++row) {
            // A file of 5 rows must show its rows 1 to 4 and an empty row 5; one of 13 rows must
            // show all 13.
            const QString expected = file.rows < 13 && row == file.rows ? QString() : file.cell(column, row);
            if (m_form->Resultados1->cell(column, row) != expected)
                return QStringLiteral("cell (%1, %2) opened as \"%3\", the file holds \"%4\"")
                    .arg(column)
                    .arg(row)
                    .arg(m_form->Resultados1->cell(column, row), expected);
        }
    }
    return QString();
}

QString TestTirelessUser::saveFile()
{
    QStringList answer;
    // 0 to 6 name an ordinary file, 7 a folder, 8 a path through folders that do not exist, and 9
    // cancels. The checks below use this number to tell which failures are allowed.
    const int kind = below(10);
    if (kind <= 6)
        answer = {m_dir->filePath(QStringLiteral("saved%1.vld").arg(below(6)))};
    else if (kind == 7)
        answer = {m_dir->filePath(QStringLiteral("folder.vld"))};
    else if (kind == 8)
        answer = {m_dir->filePath(QStringLiteral("no/such/folder/x.vld"))};
    m_history.last() += answer.isEmpty()
        ? QStringLiteral(" cancelled")
        : QStringLiteral(" to %1").arg(QDir(m_dir->path()).relativeFilePath(answer.first()));

    const int fila = m_form->filaActual();
    // The file holds rows 1 to FilaActual, the current row included. That is why opening it again
    // gives the same FilaActual.
    const Table table = tableOfWindow(fila);
    const QByteArray bytesBefore = answer.isEmpty() ? QByteArray() : bytesOf(answer.first());
    const qsizetype shownBefore = m_messages->shown.size();
    m_messages->fileAnswers.enqueue(answer);
    const int way = below(4);
    if (way == 3) {
        QTest::mouseClick(m_form->Guardar, Qt::LeftButton);
        m_history.last() += QStringLiteral(" with the Guardar button");
    } else {
        runCommand(m_form->Archivo, 2, m_form->PopupMenu1, 2, Qt::Key_G);
    }
    if (!m_messages->fileAnswers.isEmpty())
        return QStringLiteral("Save did not show its dialog");
    if (m_form->filaActual() != fila || tableOfWindow(fila).cells != table.cells)
        return QStringLiteral("Save changed the table");
    if (answer.isEmpty()) {
        // Unlike a cancelled Open, a cancelled Save does change the caption: it takes the file
        // name that the dialog proposed.
        const QString proposed = m_messages->fileDialogs.last().fileName;
        m_caption = QStringLiteral("ZINTRA - ") + QFileInfo(proposed).fileName();
        return m_form->windowTitle() == m_caption
            ? QString()
            : QStringLiteral("a cancelled Save left the caption \"%1\"").arg(m_form->windowTitle());
    }
    const bool failed = shownSince(shownBefore, FakeMessages::Shown::Error);
    // After a failure m_files is left alone. The bytes are checked to be the old ones, so an
    // earlier entry for this path still describes the file.
    if (failed) {
        // The file is kept whole, and the caption does not change.
        if (bytesOf(answer.first()) != bytesBefore)
            return QStringLiteral("a failed Save changed %1").arg(answer.first());
        if (m_form->windowTitle() != m_caption)
            return QStringLiteral("a failed Save changed the caption to \"%1\"").arg(m_form->windowTitle());
        if (kind <= 6) {
            // Only a text the file cannot carry refuses an ordinary file.
            bool carriable = true;
            // Each cell is encoded and decoded again; a text that comes back different cannot be
            // carried. "ñú" returns as it was and "Ω" does not, so one such cell is enough to
            // excuse the refusal.
            QStringEncoder encoder("windows-1252");
            QStringDecoder decoder("windows-1252");
            for (const QString &cell : table.cells)
                carriable = carriable && QString(decoder.decode(QByteArray(encoder.encode(cell)))) == cell;
            if (carriable)
                return QStringLiteral("Save refused a table the file can carry: %1")
                    .arg(m_messages->errors().last());
        }
        return QString();
    }
    if (kind > 6)
        return QStringLiteral("Save to %1 did not fail").arg(answer.first());
    ++m_counts[1];
    m_caption = QStringLiteral("ZINTRA - ") + QFileInfo(answer.first()).fileName();
    if (m_form->windowTitle() != m_caption)
        return QStringLiteral("after Save the caption is \"%1\"").arg(m_form->windowTitle());
    // The saved file, read back by the program's reader, is the table.
    try {
        // The reader throws platform::Error on a file it refuses; caught below, it is reported as
        // a broken rule with its step.
        const files::ResultFileContents contents = files::readResultFile(answer.first());
        Table reread;
        reread.rows = contents.rows;
        for (int column = 1; column <= 9; ++column)
            for (int row = 1; row <= contents.rows; ++row)
                reread.cells.append(contents.cell(column, row));
        if (reread.rows != table.rows || reread.cells != table.cells)
            return QStringLiteral("%1 reads back as %2 rows that differ from the %3 saved")
                .arg(answer.first())
                .arg(reread.rows)
                .arg(table.rows);
    } catch (const platform::Error &error) {
        return QStringLiteral("the saved %1 does not read back: %2")
            .arg(answer.first(), QString::fromStdString(error.text()));
    }
    // Only now, after it has read back right, may openFile() pick the file and expect this table.
    m_files.insert(answer.first(), table);
    return QString();
}

QString TestTirelessUser::showNumbering()
{
    // The dialog may stay open over later steps while the main window is worked. The three actions
    // below do nothing while it is hidden.
    if (chance(50))
        m_form->menuItem(m_form->Opciones1, 0)->trigger();
    else
        m_form->menuItem(m_form->PopupMenu1, 9)->trigger();
    return m_numbering->isVisible() ? QString() : QStringLiteral("the numbering dialog did not show");
}

QString TestTirelessUser::chooseNumbering()
{
    if (!m_numbering->isVisible())
        return QString();
    QRadioButton *choice = chance(50) ? m_numbering->RadioButton1 : m_numbering->RadioButton2;
    m_history.last() += QStringLiteral(" (%1)").arg(choice->text());
    // The click goes near the left edge, on the round mark. The middle of a wide radio button may
    // lie beyond its text, where a click does not count.
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(4, choice->height() / 2));
    return QString();
}

QString TestTirelessUser::typeStartNumber()
{
    QLineEdit *box = m_numbering->Edit1;
    if (!m_numbering->isVisible() || !box->isEnabled())
        return QString(); // a hidden dialog or a disabled box takes no keys
    const int numOrden = m_form->numOrden();
    if (chance(20)) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Backspace);
        m_history.last() += QStringLiteral(" (Backspace)");
    } else {
        typeInto(box, pick(kStartNumbers), chance(70));
    }
    // The number follows the box whenever the box reads as one.
    bool ok = false;
    // Text that is not an int, such as "-" or "99999999999", leaves ok false and is not checked.
    // Adding "49" to a box with "1" gives "149", and NumOrden must then be 149.
    const int typed = box->text().toInt(&ok);
    // toInt() skips blanks around the digits, so a text with such blanks is left out instead of
    // being held to Qt's reading.
    if (ok && m_form->numOrden() != typed && box->text().trimmed() == box->text())
        return QStringLiteral("the box reads \"%1\" and NumOrden is %2 (was %3)")
            .arg(box->text())
            .arg(m_form->numOrden())
            .arg(numOrden);
    return QString();
}

QString TestTirelessUser::pressNumberingOk()
{
    if (!m_numbering->isVisible())
        return QString();
    if (chance(25)) {
        m_numbering->close(); // its close box only hides it
        m_history.last() += QStringLiteral(" (the close box instead)");
        return m_numbering->isVisible() ? QStringLiteral("the close box left the dialog shown") : QString();
    }
    // Worked out before the click, which may hide the dialog. With "Sí" chosen and no number
    // given, OK must ask for one and stay; in every other case it must close.
    const bool stays = m_numbering->RadioButton1->isChecked() && m_numbering->Edit1->text().isEmpty();
    const qsizetype shownBefore = m_messages->shown.size();
    QTest::mouseClick(m_numbering->Button1, Qt::LeftButton);
    if (m_numbering->isVisible() != stays)
        return stays ? QStringLiteral("OK with \"Sí\" and an empty box closed the dialog")
                     : QStringLiteral("OK did not close the dialog");
    // Both ways round: the question must come when the dialog stays and must not come when it
    // closes.
    if (stays != shownSince(shownBefore, FakeMessages::Shown::Message, kNoOrderNumber))
        return QStringLiteral("OK asked for the order number wrongly");
    return QString();
}

QString TestTirelessUser::print()
{
    const bool confirm = chance(75);
    // A new name for every call, so a file found later was written by this print and not by an
    // earlier one.
    const QString pdf = m_dir->filePath(QStringLiteral("report%1.pdf").arg(m_printed++));
    // The hook sends the output to a file while the dialog is being answered, so nothing reaches
    // the printer. It copies the path and is set only when the print is confirmed.
    if (confirm)
        m_messages->onPrintDialog = [pdf](QPrinter &printer) { printer.setOutputFileName(pdf); };
    m_messages->printAnswers.enqueue(confirm);
    const int fila = m_form->filaActual();
    const qsizetype shownBefore = m_messages->shown.size();
    runCommand(m_form->Archivo, 4, m_form->PopupMenu1, 5, Qt::Key_I);
    // Taken away at once, or the next print would write to this step's file.
    m_messages->onPrintDialog = nullptr;
    // Read before the queue is emptied. Without a printer no dialog takes the answer, and left in
    // the queue it would answer a later print.
    const bool asked = m_messages->printAnswers.isEmpty();
    m_messages->printAnswers.clear();
    m_history.last() += confirm ? QStringLiteral(" to a PDF file") : QStringLiteral(" cancelled");
    if (m_form->filaActual() != fila)
        return QStringLiteral("Print moved FilaActual");
    // The message has to be the last box of this step; one from an earlier step does not count,
    // hence the check on the size.
    if (!m_havePrinter) {
        if (m_messages->shown.size() == shownBefore
            || !m_messages->shown.last().text.startsWith(kNoPrinterStart))
            return QStringLiteral("Print without a printer did not say so");
        return QString();
    }
    if (!asked)
        return QStringLiteral("Print did not show its dialog");
    const QByteArray bytes = bytesOf(pdf);
    if (confirm && !bytes.startsWith("%PDF-"))
        return QStringLiteral("Print wrote no PDF to %1").arg(pdf);
    if (!confirm && QFile::exists(pdf))
        return QStringLiteral("a cancelled Print wrote %1").arg(pdf);
    if (confirm)
        ++m_counts[3];
    // Removed after the checks, so thousands of steps do not fill the folder with reports. After a
    // cancelled print there is nothing to remove, which does no harm.
    QFile::remove(pdf);
    return QString();
}

// Whether a box of this kind (and text, when given) came since `from`.
bool TestTirelessUser::shownSince(qsizetype from, FakeMessages::Shown::Kind kind, const QString &text) const
{
    for (qsizetype i = from; i < m_messages->shown.size(); ++i) {
        const FakeMessages::Shown &shown = m_messages->shown.at(i);
        // A null text, the default, matches any box of the kind. An empty text that is not null
        // would match only an empty box.
        if (shown.kind == kind && (text.isNull() || shown.text == text))
            return true;
    }
    return false;
}

// Every box of the step is one the program knows.
QString TestTirelessUser::checkShown(qsizetype from) const
{
    for (qsizetype i = from; i < m_messages->shown.size(); ++i) {
        const FakeMessages::Shown &shown = m_messages->shown.at(i);
        // Messages and errors are held to the known texts; a box of any other kind passes unread.
        if (shown.kind == FakeMessages::Shown::Message) {
            if (!kQuestions.contains(shown.text) && shown.text != kLimit && shown.text != kNoOrderNumber
                && !shown.text.startsWith(kNoPrinterStart))
                return QStringLiteral("an unknown message: \"%1\"").arg(shown.text);
        } else if (shown.kind == FakeMessages::Shown::Error) {
            const bool known
                = std::any_of(kErrorTexts.begin(), kErrorTexts.end(),
                              [&](const QRegularExpression &p) { return p.match(shown.text).hasMatch(); });
            if (!known)
                return QStringLiteral("an unknown error: \"%1\"").arg(shown.text);
        }
    }
    return QString();
}

QString TestTirelessUser::brokenRule(qsizetype shownBefore) const
{
    const int fila = m_form->filaActual();
    // These rules hold between any two steps, whichever action ran, so they are checked even after
    // steps that did nothing.
    if (fila < 1 || fila > 50)
        return QStringLiteral("FilaActual is %1").arg(fila);
    const int rows = m_form->Resultados1->rowCount();
    if (rows < 13 || rows > 51)
        return QStringLiteral("the grid has %1 rows").arg(rows);
    if (m_form->windowTitle() != m_caption)
        return QStringLiteral("the caption is \"%1\", not \"%2\"").arg(m_form->windowTitle(), m_caption);
    // With the numbering off the box must be empty and, like its label, disabled, however it was
    // turned off: by the dialog, by clearing or by Open.
    if (m_numbering->RadioButton2->isChecked()
        && (!m_numbering->Edit1->text().isEmpty() || m_numbering->Edit1->isEnabled()
            || m_numbering->Label1->isEnabled()))
        return QStringLiteral("numbering is off but its box is enabled or holds \"%1\"")
            .arg(m_numbering->Edit1->text());
    return checkShown(std::min(shownBefore, m_messages->shown.size()));
}

// This test works real widgets and so needs the application object that QTEST_MAIN makes.
QTEST_MAIN(TestTirelessUser)
#include "tst_tirelessuser.moc"
