// The main job driven through the window's own controls, as a lab user does
// it: type the entries, press Enter or Calcular, read the table.

#include "platform/stringgrid.h"
#include "windowfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The base class supplies m_form, m_messages and m_numbering: the main window, the recorded
// messages and the numbering dialog. A slot ending in _data feeds its rows to the slot of the same
// name without the ending.
class TestCalculate : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingFieldAsksAndFocusesIt_data();
    void missingFieldAsksAndFocusesIt();
    void refusedEntryShowsTheErrorAndWritesNothing_data();
    void refusedEntryShowsTheErrorAndWritesNothing();
    void redWineFillsTheFirstRow();
    void pointAndCommaReadTheSame();
    void markerThatCannotBePlacedKeepsTheRowButNotTheAdvance();
    void wineTypeSetsTheReferencePath();
    void tableGrowsUpTo50Samples_data();
    void tableGrowsUpTo50Samples();

    void labelsCarryTheOrderNumber_data();
    void labelsCarryTheOrderNumber();
    void startNumberIsReadAtEveryKeystroke();
    void refusedStartNumberKeepsTheLastOne();
    void okAsksForAMissingStartNumber();
    void numberingOnWithoutTypingContinuesTheCount();
    void orderNumberOverflowStopsTheAdvance();
    void orderNumberOverflowOnAFullTableKeepsRow50();
    void numberingMenuItemsShowTheDialogWithoutBlocking();
    void numberingDialogByKeyboard();

private:
    void type(QLineEdit *box, const QString &text);
    void calculate(const QString &name, const QString &path, const QStringList &absorbances);
    QStringList row(int r) const;
};

// Runs before each test and again before each data row, so a case starts from a new window at row
// 1 with order number 0. The window must be active because many tests check which box has the
// focus.
void TestCalculate::init()
{
    createWindow();
    QVERIFY(showActive());
}

void TestCalculate::cleanup()
{
    destroyWindow();
}

// Selecting the old text first makes the typing replace it. An empty text sends no key at all
// through keyClicks, so the box is emptied with Delete instead.
void TestCalculate::type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// Fills in the whole form and presses Enter in the last box. Texts are typed as given, blanks and
// separators included, since several tests are about how they are read. The focus starts from
// CuartLong when the calculation runs.
void TestCalculate::calculate(const QString &name, const QString &path, const QStringList &absorbances)
{
    type(m_form->NomMuestra, name);
    type(m_form->Espesor, path);
    QLineEdit *boxes[] = {m_form->PrimLong, m_form->SegLong, m_form->TercLong, m_form->CuartLong};
    // value() gives an empty text for a missing position, so a short list leaves the remaining
    // boxes empty rather than failing.
    for (int i = 0; i < 4; ++i)
        type(boxes[i], absorbances.value(i));
    QTest::keyClick(m_form->CuartLong, Qt::Key_Return);
}

// The nine texts of a sample: its label first, then the results. Column 0 is left out because it
// holds the row number, which would make two equal samples differ.
QStringList TestCalculate::row(int r) const
{
    QStringList texts;
    for (int column = 1; column <= 9; ++column)
        texts.append(m_form->Resultados1->cell(column, r));
    return texts;
}

void TestCalculate::missingFieldAsksAndFocusesIt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("absorbances");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("focused");

    // Five boxes are empty but one question is asked: the check stops at the first missing entry,
    // and the path comes before the absorbances.
    QTest::newRow("all empty: only the path is asked for")
        << "" << QStringList {"", "", "", ""} << "¿Espesor de cubeta?"
        << "Espesor";
    // 570 and 630 are empty too; the question is about the first gap in the order of the boxes,
    // and the filled 520 does not change that.
    QTest::newRow("450 empty, 520 filled")
        << "2" << QStringList {"", "0,5", "", ""} << "¿Absorbancia a 450 nm?"
        << "PrimLong";
    QTest::newRow("520 empty") << "2" << QStringList {"0,1", "", "0,2", "0,3"} << "¿Absorbancia a 520 nm?"
                               << "SegLong";
    QTest::newRow("570 empty") << "2" << QStringList {"0,1", "0,2", "", "0,3"} << "¿Absorbancia a 570 nm?"
                               << "TercLong";
    QTest::newRow("630 empty") << "2" << QStringList {"0,1", "0,2", "0,3", ""} << "¿Absorbancia a 630 nm?"
                               << "CuartLong";
}

void TestCalculate::missingFieldAsksAndFocusesIt()
{
    QFETCH(QString, path);
    QFETCH(QStringList, absorbances);
    QFETCH(QString, question);
    QFETCH(QString, focused);

    calculate(QStringLiteral("Tinto"), path, absorbances);
    // Questions about missing entries and errors about unreadable ones are recorded apart. A
    // missing entry must give a question and no error.
    QCOMPARE(m_messages->messages(), QStringList {question});
    QVERIFY(m_messages->errors().isEmpty());
    const QHash<QString, QWidget *> boxes = {{"Espesor", m_form->Espesor},
                                             {"PrimLong", m_form->PrimLong},
                                             {"SegLong", m_form->SegLong},
                                             {"TercLong", m_form->TercLong},
                                             {"CuartLong", m_form->CuartLong}};
    // The question alone is not enough: the box to fill in must also have received the focus,
    // ready for typing.
    QCOMPARE(QApplication::focusWidget(), boxes.value(focused));
    // Nothing has advanced, so the next accepted sample still goes into row 1 and the order count
    // has not moved.
    QCOMPARE(m_form->filaActual(), 1);
    QCOMPARE(m_form->numOrden(), 0);
    QVERIFY(m_form->Resultados1->cell(1, 1).isEmpty());
}

void TestCalculate::refusedEntryShowsTheErrorAndWritesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("absorbances");
    QTest::addColumn<QString>("error");

    // The four absorbances are unreadable as well, but the error names the path, which shows that
    // it is converted before them.
    QTest::newRow("path with a decimal point is converted first")
        << "1.5" << QStringList {"x", "y", "z", "w"} << "'1.5' is not a valid integer value";
    // A blank after the number is refused, while one before it is accepted:
    // pointAndCommaReadTheSame types " 1".
    QTest::newRow("path with a trailing blank")
        << "2 " << QStringList {"0", "0", "0", "0"} << "'2 ' is not a valid integer value";
    // Blanks are not an empty entry, so there is no question about the path; the text goes on to
    // the conversion and fails there.
    QTest::newRow("path of blanks counts as present")
        << "  " << QStringList {"0", "0", "0", "0"} << "'  ' is not a valid integer value";
    // The first point is turned into a comma before reading and the second is left, so the error
    // quotes '1,2.3' and not the '1.2.3' that was typed.
    QTest::newRow("second point stays a point")
        << "2" << QStringList {"1.2.3", "0", "0", "0"} << "'1,2.3' is not a valid floating point value";
    // The first two absorbances were read without trouble. Nothing of them may reach the table
    // when the third fails.
    QTest::newRow("later absorbance refused after the first ones")
        << "2" << QStringList {"0,1", "0,2", "abc", "0,4"} << "'abc' is not a valid floating point value";
    // The absorbance is divided by the path: 0.3 / 0 is a division by zero, while 0 / 0 in the
    // next case is an invalid operation. The two give different messages.
    QTest::newRow("path 0 divides by zero")
        << "0" << QStringList {"0,3", "0", "0", "0"} << "Floating point division by zero";
    QTest::newRow("path 0 and A450 0 is invalid")
        << "0" << QStringList {"0", "0", "0", "0"} << "Invalid floating point operation";
    // Here the calculation itself fails, so no row is written. With -15 the calculation still
    // succeeds and the failure comes later, as markerThatCannotBePlacedKeepsTheRowButNotTheAdvance
    // shows.
    QTest::newRow("strongly negative absorbance overflows")
        << "1" << QStringList {"-40", "0", "0", "0"} << "Floating point overflow";
}

void TestCalculate::refusedEntryShowsTheErrorAndWritesNothing()
{
    QFETCH(QString, path);
    QFETCH(QStringList, absorbances);
    QFETCH(QString, error);

    calculate(QStringLiteral("Tinto"), path, absorbances);
    QCOMPARE(m_messages->errors(), QStringList {error});
    QVERIFY(m_messages->messages().isEmpty());
    QCOMPARE(m_form->filaActual(), 1);
    QCOMPARE(m_form->numOrden(), 0);
    // Nine empty texts: not even the label may be written, so the calculation has to finish before
    // the row is touched.
    QCOMPARE(row(1), QStringList(9));
    // The entries keep what was typed.
    QCOMPARE(m_form->PrimLong->text(), absorbances.at(0));
}

void TestCalculate::redWineFillsTheFirstRow()
{
    calculate(
        QStringLiteral("Tinto A"), QStringLiteral("1"),
        {QStringLiteral("0,35"), QStringLiteral("0,50"), QStringLiteral("0,40"), QStringLiteral("0,12")});
    QVERIFY(m_messages->shown.isEmpty());
    // The last four texts give one colour twice, as chroma and hue and then as a* and b*: 40.75
    // and 0.56 give a chroma of 40.75 and an angle of 0.78°. The number of decimals is part of
    // what is checked.
    QCOMPARE(
        row(1),
        (QStringList {"Tinto A", "27.710", "19.724", "20.878", "51.5", "40.75", "0.78", "40.75", "0.56"}));
    // FilaActual is the row for the next sample, not the one just filled. NumOrden counts samples
    // even with numbering off, when the label stays the bare name.
    QCOMPARE(m_form->filaActual(), 2);
    QCOMPARE(m_form->numOrden(), 1);
    QCOMPARE(m_form->espesorRef(), 2);
    // The entries are not cleared.
    QCOMPARE(m_form->PrimLong->text(), QStringLiteral("0,35"));
}

void TestCalculate::pointAndCommaReadTheSame()
{
    // The same sample twice with points and commas exchanged, this time with blanks: before the
    // path and on both sides of an absorbance, where they are accepted.
    calculate(
        QStringLiteral("a"), QStringLiteral(" 1"),
        {QStringLiteral("0.35"), QStringLiteral(" 0,50 "), QStringLiteral("0.40"), QStringLiteral("0,12")});
    calculate(
        QStringLiteral("a"), QStringLiteral("1"),
        {QStringLiteral("0,35"), QStringLiteral("0.50"), QStringLiteral("0,40"), QStringLiteral("0.12")});
    // Checked before the rows, so that a refused entry is reported with its own text and not as a
    // difference between rows.
    QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->errors().join('|')));
    QCOMPARE(row(1), row(2));
}

void TestCalculate::markerThatCannotBePlacedKeepsTheRowButNotTheAdvance()
{
    // A strongly negative absorbance puts a* near 8e11: its pixel does not
    // fit 32 bits. The row is written, but FilaActual and NumOrden stay, so
    // the next sample goes into the same row.
    calculate(QStringLiteral("absurda"), QStringLiteral("1"),
              {QStringLiteral("-15"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    QCOMPARE(m_messages->errors(), QStringList {QStringLiteral("Invalid floating point operation")});
    QCOMPARE(row(1).first(), QStringLiteral("absurda"));
    // So large a value is written with an exponent in place of the usual two decimals.
    QCOMPARE(row(1).at(7), QStringLiteral("8.122E11"));
    QCOMPARE(m_form->filaActual(), 1);
    QCOMPARE(m_form->numOrden(), 0);

    // This sample overwrites the absurd one in row 1, and its marker can be placed, so the row
    // advances at last.
    calculate(QStringLiteral("buena"), QStringLiteral("1"),
              {QStringLiteral("0,3"), QStringLiteral("0,3"), QStringLiteral("0,3"), QStringLiteral("0,3")});
    QCOMPARE(row(1).first(), QStringLiteral("buena"));
    QCOMPARE(m_form->filaActual(), 2);
}

void TestCalculate::wineTypeSetsTheReferencePath()
{
    // In spite of the name, the absorbance at 520 nm is 0.5, so that the reference path has
    // something to act on. With four zeros the change of path would not show.
    const QStringList zeros {QStringLiteral("0"), QStringLiteral("0,5"), QStringLiteral("0"),
                             QStringLiteral("0")};
    // Red is the initial choice and refers to 2 mm: 0.5 measured in 10 mm counts as 0.5 × 2 / 10 =
    // 0.1. With the other choice it stays at 0.5, which is why the two rows differ.
    calculate(QStringLiteral("t"), QStringLiteral("10"), zeros);
    QCOMPARE(m_form->espesorRef(), 2);
    QTest::mouseClick(m_form->RadioButton2, Qt::LeftButton);
    calculate(QStringLiteral("b"), QStringLiteral("10"), zeros);
    QCOMPARE(m_form->espesorRef(), 10);
    // The 340° sample of a white wine: A520 0.5 measured and referred to 10 mm.
    QCOMPARE(
        row(2),
        (QStringList {"b", "93.485", "76.258", "104.080", "90.0", "43.57", "339.60", "40.83", "-15.21"}));
    QVERIFY(row(1) != row(2));
}

void TestCalculate::tableGrowsUpTo50Samples_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("filaActual");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("limitMessages");

    // The 13 rows include the heading, so they show samples 1 to 12. FilaActual is then 13, a row
    // that is not shown yet.
    QTest::newRow("12 samples keep 13 rows") << 12 << 13 << 13 << 0;
    // The table grows after the sample is written, by one row at a time, so its row count keeps up
    // with FilaActual.
    QTest::newRow("13th sample grows the table") << 13 << 14 << 14 << 0;
    QTest::newRow("49 samples") << 49 << 50 << 50 << 0;
    // The last growth shows row 50, hence 51 rows with the heading, while FilaActual stays at 50
    // because there is no row 51 to go to.
    QTest::newRow("50th sample shows the limit") << 50 << 50 << 51 << 1;
    // The limit message comes again with each sample on the full table, and the sample takes the
    // place of the one in row 50.
    QTest::newRow("51st sample replaces row 50") << 51 << 50 << 51 << 2;
}

void TestCalculate::tableGrowsUpTo50Samples()
{
    QFETCH(int, samples);
    QFETCH(int, filaActual);
    QFETCH(int, rowCount);
    QFETCH(int, limitMessages);

    // The entries are typed once, because a calculation does not clear them. In the loop just the
    // name changes, which is enough to tell the samples apart.
    type(m_form->Espesor, QStringLiteral("1"));
    for (QLineEdit *box : {m_form->PrimLong, m_form->SegLong, m_form->TercLong, m_form->CuartLong})
        type(box, QStringLiteral("0,3"));
    for (int i = 1; i <= samples; ++i) {
        m_form->NomMuestra->setText(QStringLiteral("M%1").arg(i));
        if (i == 13)
            QCOMPARE(m_form->Resultados1->rowCount(), 13); // written while rows 0 to 12 are shown
        QTest::keyClick(m_form->CuartLong, Qt::Key_Return);
    }
    QCOMPARE(m_form->filaActual(), filaActual);
    QCOMPARE(m_form->Resultados1->rowCount(), rowCount);
    QCOMPARE(m_messages->messages(),
             QStringList(limitMessages, QStringLiteral("Numero máximo de muestras = 50")));
    // From the 50th sample on, the newest one is in row 50: after 51 samples that row holds M51,
    // still with 50 in its first column.
    const int lastRow = std::min(samples, 50);
    QCOMPARE(m_form->Resultados1->cell(1, lastRow), QStringLiteral("M%1").arg(samples));
    QCOMPARE(m_form->Resultados1->cell(0, lastRow), QString::number(lastRow));
    // The order number stops at 50 too, even with numbering off.
    QCOMPARE(m_form->numOrden(), std::min(samples, 50));
}

void TestCalculate::labelsCarryTheOrderNumber_data()
{
    QTest::addColumn<QString>("start"); // empty: numbering off
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("errors"); // shown while the start number is typed

    // Numbering off adds nothing to the name, so an empty name gives an empty label and the sample
    // is still accepted.
    QTest::newRow("off: the bare name, also empty")
        << "" << QStringList {"Garnacha", ""} << QStringList {"Garnacha", ""} << QStringList();
    QTest::newRow("on from 1, name changed before the fourth")
        << "1" << QStringList {"Garnacha", "Garnacha", "Garnacha", "Tempranillo"}
        << QStringList {"Garnacha1", "Garnacha2", "Garnacha3", "Tempranillo4"} << QStringList();
    QTest::newRow("on with an empty name: bare numbers")
        << "7" << QStringList {"", ""} << QStringList {"7", "8"} << QStringList();
    // The box is read at each key, and a lone '-' is no number, so the error appears before the 3
    // is typed. The count then climbs through 0 like any other number.
    QTest::newRow("negative start: the lone minus is refused on the way")
        << "-3" << QStringList {"v", "v", "v", "v", "v"} << QStringList {"v-3", "v-2", "v-1", "v0", "v1"}
        << QStringList {"'-' is not a valid integer value"};
    QTest::newRow("held at 50 from 49")
        << "49" << QStringList {"v", "v", "v"} << QStringList {"v49", "v50", "v50"} << QStringList();
    // A start above 50 is used once as typed. The step after it is held to 50, so the next labels
    // repeat v50.
    QTest::newRow("60 then 50") << "60" << QStringList {"v", "v", "v"} << QStringList {"v60", "v50", "v50"}
                                << QStringList();
}

void TestCalculate::labelsCarryTheOrderNumber()
{
    QFETCH(QString, start);
    QFETCH(QStringList, names);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, errors);

    // An empty start means the dialog is not opened at all, which leaves numbering off as in a new
    // window.
    if (!start.isEmpty()) {
        m_form->Nmerodemuestra1->trigger();
        QVERIFY(QTest::qWaitForWindowActive(m_numbering.get()));
        QTest::mouseClick(m_numbering->RadioButton1, Qt::LeftButton);
        QVERIFY(m_numbering->Edit1->isEnabled());
        // Choosing to number both enables the box and gives it the focus, so the user can type at
        // once.
        QCOMPARE(QApplication::focusWidget(), m_numbering->Edit1);
        QTest::keyClicks(m_numbering->Edit1, start);
        QTest::mouseClick(m_numbering->Button1, Qt::LeftButton);
        QVERIFY(!m_numbering->isVisible());
    }
    for (const QString &name : names)
        calculate(
            name, QStringLiteral("1"),
            {QStringLiteral("0,3"), QStringLiteral("0,3"), QStringLiteral("0,3"), QStringLiteral("0,3")});
    QCOMPARE(m_messages->errors(), errors);
    QVERIFY(m_messages->messages().isEmpty());
    // Row 0 holds the headings, so label i belongs in row i + 1.
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(m_form->Resultados1->cell(1, i + 1), labels.at(i));
}

void TestCalculate::startNumberIsReadAtEveryKeystroke()
{
    m_form->Nmerodemuestra1->trigger();
    QTest::mouseClick(m_numbering->RadioButton1, Qt::LeftButton);
    // No OK is pressed in this test: each key changes the order number by itself, 1 and then 12,
    // and the sample is calculated with the dialog still open.
    QTest::keyClick(m_numbering->Edit1, Qt::Key_1);
    QCOMPARE(m_form->numOrden(), 1);
    QTest::keyClick(m_numbering->Edit1, Qt::Key_2);
    QCOMPARE(m_form->numOrden(), 12);
    calculate(QStringLiteral("x"), QStringLiteral("1"),
              {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    QCOMPARE(m_form->Resultados1->cell(1, 1), QStringLiteral("x12"));
}

void TestCalculate::refusedStartNumberKeepsTheLastOne()
{
    m_form->Nmerodemuestra1->trigger();
    QTest::mouseClick(m_numbering->RadioButton1, Qt::LeftButton);
    QTest::keyClicks(m_numbering->Edit1, QStringLiteral("5"));
    QTest::keyClick(m_numbering->Edit1, Qt::Key_Backspace);
    QTest::keyClicks(m_numbering->Edit1, QStringLiteral("-"));
    // Deleting the 5 leaves an empty text, which is refused, and then the minus is refused too.
    // The order number keeps 5, the last text that could be read.
    QCOMPARE(m_messages->errors(),
             (QStringList {"'' is not a valid integer value", "'-' is not a valid integer value"}));
    QCOMPARE(m_numbering->Edit1->text(), QStringLiteral("-"));
    QCOMPARE(m_form->numOrden(), 5);
    // A refused but non-empty box still closes the dialog.
    QTest::mouseClick(m_numbering->Button1, Qt::LeftButton);
    QVERIFY(!m_numbering->isVisible());
    // "No" empties the box without converting anything.
    m_messages->clear();
    // Backspace emptied the box above and gave an error; emptying it through this choice must not,
    // although the text ends up the same.
    QTest::mouseClick(m_numbering->RadioButton2, Qt::LeftButton);
    QVERIFY(m_numbering->Edit1->text().isEmpty());
    QVERIFY(!m_numbering->Edit1->isEnabled());
    QVERIFY(!m_numbering->Label1->isEnabled());
    QVERIFY(m_messages->shown.isEmpty());
}

void TestCalculate::okAsksForAMissingStartNumber()
{
    m_form->Nmerodemuestra1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(m_numbering.get()));
    QTest::mouseClick(m_numbering->RadioButton1, Qt::LeftButton);
    // Puts the focus on the button first, so that finding it in the box afterwards proves that the
    // question moved it there.
    m_numbering->Button1->setFocus();
    QTest::mouseClick(m_numbering->Button1, Qt::LeftButton);
    QCOMPARE(m_messages->messages(), QStringList {QStringLiteral("¿Número de orden de la muestra?")});
    QVERIFY(m_numbering->isVisible());
    QCOMPARE(QApplication::focusWidget(), m_numbering->Edit1);
    // With "No" selected, OK closes at once.
    QTest::mouseClick(m_numbering->RadioButton2, Qt::LeftButton);
    QTest::mouseClick(m_numbering->Button1, Qt::LeftButton);
    QVERIFY(!m_numbering->isVisible());
    // Still the one question from before: with "No" selected the empty box is not asked about.
    QCOMPARE(m_messages->messages().size(), 1);
}

void TestCalculate::numberingOnWithoutTypingContinuesTheCount()
{
    const QStringList zeros {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("0")};
    // These two samples have bare labels but raise the count from 0 to 2. Turning numbering on
    // without typing goes on from there, so the third sample is v2 and not v1.
    calculate(QStringLiteral("v"), QStringLiteral("1"), zeros);
    calculate(QStringLiteral("v"), QStringLiteral("1"), zeros);
    m_form->Nmerodemuestra1->trigger();
    QTest::mouseClick(m_numbering->RadioButton1, Qt::LeftButton);
    m_numbering->close();
    calculate(QStringLiteral("v"), QStringLiteral("1"), zeros);
    QCOMPARE(m_form->Resultados1->cell(1, 3), QStringLiteral("v2"));
}

void TestCalculate::orderNumberOverflowStopsTheAdvance()
{
    m_form->Nmerodemuestra1->trigger();
    QTest::mouseClick(m_numbering->RadioButton1, Qt::LeftButton);
    // The largest 32-bit integer. It is still accepted as a start; the trouble comes when one is
    // added after a sample.
    QTest::keyClicks(m_numbering->Edit1, QStringLiteral("2147483647"));
    m_form->setFocus();
    type(m_form->Espesor, QStringLiteral("1"));
    for (QLineEdit *box : {m_form->PrimLong, m_form->SegLong, m_form->TercLong, m_form->CuartLong})
        type(box, QStringLiteral("0"));
    // Fill to row 13 first, so that a row-count growth would show.
    m_form->setNumOrden(0);
    for (int i = 0; i < 13; ++i)
        QTest::keyClick(m_form->CuartLong, Qt::Key_Return);
    m_form->setNumOrden(2147483647);
    m_form->NomMuestra->setText(QStringLiteral("n"));
    QTest::keyClick(m_form->CuartLong, Qt::Key_Return);
    // The number is used in the label before it is raised, so the row is complete when the error
    // comes. FilaActual has gone on to 15 but the table has not grown, which fixes the order of
    // the steps: row, order number, growth.
    QCOMPARE(m_messages->errors(), QStringList {QStringLiteral("Integer overflow")});
    QCOMPARE(m_form->Resultados1->cell(1, 14), QStringLiteral("n2147483647"));
    QCOMPARE(m_form->filaActual(), 15);
    QCOMPARE(m_form->Resultados1->rowCount(), 14);
}

void TestCalculate::orderNumberOverflowOnAFullTableKeepsRow50()
{
    type(m_form->Espesor, QStringLiteral("1"));
    for (QLineEdit *box : {m_form->PrimLong, m_form->SegLong, m_form->TercLong, m_form->CuartLong})
        type(box, QStringLiteral("0"));
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(m_form->CuartLong, Qt::Key_Return);
    QCOMPARE(m_form->filaActual(), 50);
    // Drops the limit message of the 50th sample, so that what follows starts from an empty list.
    m_messages->clear();
    m_form->setNumOrden(2147483647);
    QTest::keyClick(m_form->CuartLong, Qt::Key_Return);
    QCOMPARE(m_messages->errors(), QStringList {QStringLiteral("Integer overflow")});
    // Row 51 does not exist: the next sample still goes into row 50.
    QCOMPARE(m_form->filaActual(), 50);
    // A usable number again. The calculation must work as before the overflow, and the label has
    // no number because numbering was not turned on here.
    m_form->setNumOrden(3);
    m_form->NomMuestra->setText(QStringLiteral("sigue"));
    QTest::keyClick(m_form->CuartLong, Qt::Key_Return);
    QCOMPARE(m_form->Resultados1->cell(1, 50), QStringLiteral("sigue"));
    QCOMPARE(m_form->filaActual(), 50);
}

void TestCalculate::numberingMenuItemsShowTheDialogWithoutBlocking()
{
    // The action is found by its position in the popup menu, so an entry or separator inserted
    // before it would make this trigger another command.
    m_form->PopupMenu1->actions().at(9)->trigger();
    QVERIFY(m_numbering->isVisible());
    QVERIFY(!m_numbering->isModal());
    // The main-menu command on a dialog that is already open must leave it open, not toggle it.
    m_form->Nmerodemuestra1->trigger();
    QVERIFY(m_numbering->isVisible());
    QCOMPARE(m_numbering->windowTitle(), QStringLiteral("Número de la muestra"));
    QCOMPARE(m_numbering->size(), QSize(298, 157));
    // The main window still calculates while the dialog is open.
    calculate(QStringLiteral("x"), QStringLiteral("1"),
              {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    QCOMPARE(m_form->filaActual(), 2);
    // New (through its main-menu item) switches numbering off.
    m_numbering->RadioButton1->setChecked(true);
    // Text set by the program is read like typed text, so this moves the order number to 4.
    m_numbering->Edit1->setText(QStringLiteral("4"));
    m_form->ReiniciarNumeracion();
    QVERIFY(m_numbering->RadioButton2->isChecked());
    QVERIFY(m_numbering->Edit1->text().isEmpty());
    QVERIFY(!m_numbering->Edit1->isEnabled());
    QVERIFY(!m_numbering->Label1->isEnabled());
    // Switching numbering off empties the box but leaves the order number alone: it stays at 4,
    // not back at 0.
    QCOMPARE(m_form->numOrden(), 4);
}

void TestCalculate::numberingDialogByKeyboard()
{
    const auto focus = [] { return QApplication::focusWidget(); };
    // Keys go to whatever widget has the focus, not to one named by the test, so a wrong focus
    // makes the steps after it fail as they would for a user.
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focus(), k, modifiers);
    };

    // Opens with the focus on the selected "No"; the unselected "Sí" and the
    // disabled box are no Tab stops.
    m_form->Nmerodemuestra1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(m_numbering.get()));
    QCOMPARE(focus(), m_numbering->RadioButton2);
    // With the box disabled, Tab goes round between the selected choice and OK; two presses come
    // back to the start.
    key(Qt::Key_Tab);
    QCOMPARE(focus(), m_numbering->Button1);
    key(Qt::Key_Tab);
    QCOMPARE(focus(), m_numbering->RadioButton2);
    key(Qt::Key_Down); // already the lower choice
    QVERIFY(m_numbering->RadioButton2->isChecked());
    QCOMPARE(focus(), m_numbering->RadioButton2);

    // Up chooses "Sí", whose handler hands the focus to the box.
    key(Qt::Key_Up);
    QVERIFY(m_numbering->RadioButton1->isChecked());
    QVERIFY(m_numbering->Edit1->isEnabled());
    QVERIFY(m_numbering->Label1->isEnabled());
    QCOMPARE(focus(), m_numbering->Edit1);
    // The digits are sent to the focused widget, so the order number 7 also confirms that the box
    // had the focus.
    QTest::keyClicks(focus(), QStringLiteral("7"));
    QCOMPARE(m_form->numOrden(), 7);

    // Back to the choice, now "Sí": Down chooses "No" and empties the box.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focus(), m_numbering->Button1);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focus(), m_numbering->RadioButton1);
    // The arrows do not wrap round: Up on the upper choice stays there, as Down did on the lower
    // one.
    key(Qt::Key_Up); // already the upper choice
    QCOMPARE(focus(), m_numbering->RadioButton1);
    key(Qt::Key_Down);
    QVERIFY(m_numbering->RadioButton2->isChecked());
    QCOMPARE(focus(), m_numbering->RadioButton2);
    QCOMPARE(m_numbering->Edit1->text(), QString());
    QVERIFY(!m_numbering->Edit1->isEnabled());
    // Turning numbering off keeps the last number read, and emptying the box gives no error about
    // the empty text.
    QCOMPARE(m_form->numOrden(), 7);
    QVERIFY(m_messages->shown.isEmpty());

    // Every time it opens again, the focus is on the selected choice.
    key(Qt::Key_Up);
    QTest::keyClicks(focus(), QStringLiteral("3"));
    m_numbering->Button1->setFocus();
    key(Qt::Key_Space); // OK
    QVERIFY(!m_numbering->isVisible());
    m_form->Nmerodemuestra1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(m_numbering.get()));
    // The number 3 is still in the box, yet the focus goes to the choice: it moves to the box when
    // "Sí" is chosen, not when the dialog opens with it selected.
    QCOMPARE(focus(), m_numbering->RadioButton1);
}

QTEST_MAIN(TestCalculate)
#include "tst_calculate.moc"
