// The colour-comparison window, driven as a person would: opened from the
// menu command, a reference chosen with the keyboard, the tolerance typed
// with a point, a comma or nonsense, a row with a cell that is not a number,
// the statistics of the table's rows, and the window following the table
// (an edited cell, Clear all) and reached by its mnemonics.

#include "app/windows/comparisonwindow.h"
#include "compare/comparisonmodel.h"
#include "files/resultfile.h"
#include "platform/celltable.h"
#include "platform/imagecontrol.h"
#include "platform/stringgrid.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

// Each test starts with a new main window from the fixture, which also supplies m_form and
// m_messages. load() then writes a result file, reads it back and opens the comparison window, and
// the checks read that window's models, labels and status line. Message boxes are collected in
// m_messages, so a test can also require that none appeared.
class tst_ComparisonWindow : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and again for each row
    // of its data, so no table, selection or tolerance carries over.
    void init();
    void cleanup();
    void opensOnceWithTheFirstRowAsReference();
    void unreadableCellShowsADashAndItsReason();
    void choosingTheReference();
    void tolerance_data();
    void tolerance();
    void statisticsOfTheRows();
    void followsTheTable();
    void keyboard();
    void escapeClosesTheListFirst();
    void allMarkersLeaveTheCells_data();
    void allMarkersLeaveTheCells();

private:
    // Loads rows (label, X, Y, Z, L*, C*, h*, a*, b*) as Open would, then
    // opens the window.
    void load(const QList<QStringList> &rows);
    // Row and column count from 0 here, as in Qt's models, while the main table's cells count from
    // 1: sample row 4 is row 3.
    QString text(int row, int column, int role = Qt::DisplayRole) const;
    QString rowTexts(int row) const;

    // A new directory for each test, which holds the file load() writes and is deleted with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not owned: m_form keeps the window as its child. It is null until load() has run, and text()
    // and rowTexts() use it unchecked.
    ComparisonWindow *m_window = nullptr;
};

namespace {

// Sharma, Wu and Dalal's pairs 21 and 17 against the reference L* 50, a* 2.5,
// b* 0: ΔE00 1.0000 and 27.1492.
const QList<QStringList> kTable = {
    {"Ref", "18.418", "18.419", "19.900", "50.0", "2.50", "0.00", "2.50", "0.00"},
    {"A", "18.6", "18.419", "19.9", "50,0", "3,23", "10,45", "3,1736", "0,5854"},
    {"B", "45.1", "45.2", "60.0", "73.0", "30.81", "324.25", "25.00", "-18.00"},
    {"C", "45.1", "45.2", "60.0", "abc", "30.81", "324.25", "25.00", "-18.00"},
};

} // namespace

void tst_ComparisonWindow::init()
{
    // Set before createWindow(), so that settings paths looked up while the window is built
    // already point to the test location.
    QStandardPaths::setTestModeEnabled(true); // the window's place stays out of the user's settings
    m_dir = std::make_unique<QTemporaryDir>();
    createWindow();
    // One test object serves all tests, so the pointer left from the last one refers to a window
    // that is already destroyed.
    m_window = nullptr;
}

void tst_ComparisonWindow::cleanup()
{
    // The main window goes before the directory that its file was loaded from.
    destroyWindow();
    m_dir.reset();
}

void tst_ComparisonWindow::load(const QList<QStringList> &rows)
{
    platform::CellTable cells;
    // The lists count from 0 and the table from 1, hence the + 1 on both; row 0 of the table is
    // left for the headings.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            cells.setCell(c + 1, r + 1, rows[r][c]);
    const QString path = m_dir->filePath(QStringLiteral("tabla.vld"));
    // The count is the next free row, so four samples are saved with 5.
    files::writeResultFile(path, cells, int(rows.size()) + 1); // and the empty next row, as saved
    m_form->LeerArchivo(path);
    // LeerArchivo() is called directly here, so the signal is sent by hand. It matters when load()
    // runs a second time in a test, as the window is then open already and has to follow the new
    // rows.
    emit m_form->tableChanged();
    m_form->Comparacion1Click();
    m_window = m_form->comparisonWindow();
    QVERIFY(m_window);
    QVERIFY(m_window->isVisible());
}

QString tst_ComparisonWindow::text(int row, int column, int role) const
{
    // A role without data gives an empty string, which lets a test check that a cell has no
    // tooltip or no colour.
    return m_window->model()->index(row, column).data(role).toString();
}

// Label, ΔL* … ΔE00 and the verdict of a row of the window's table.
QString tst_ComparisonWindow::rowTexts(int row) const
{
    QStringList texts {text(row, compare::ComparisonModel::LabelColumn)};
    // Relies on the difference columns and the verdict standing side by side in the model. They
    // give eight texts: seven figures, ΔE00 last, and the verdict.
    for (int column = compare::ComparisonModel::FirstDifferenceColumn;
         column <= compare::ComparisonModel::VerdictColumn; ++column)
        texts << text(row, column);
    return texts.join(QLatin1Char(' '));
}

void tst_ComparisonWindow::opensOnceWithTheFirstRowAsReference()
{
    load(kTable);
    QStringList items;
    for (int i = 0; i < m_window->reference()->count(); ++i)
        items << m_window->reference()->itemText(i);
    QCOMPARE(items, QStringList({"1: Ref", "2: A", "3: B", "4: C"}));
    QCOMPARE(m_window->reference()->currentText(), QStringLiteral("1: Ref"));
    QCOMPARE(m_window->tolerance()->text(), QStringLiteral("1,0"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Comparación de color"));
    QCOMPARE(m_window->samples()->model()->rowCount(), 4);
    QCOMPARE(rowTexts(0), QStringLiteral("Ref 0,00 0,00 0,00 0,00 0,00 0,00 0,00 Dentro"));
    QCOMPARE(rowTexts(1), QStringLiteral("A 0,00 0,67 0,59 0,73 0,52 0,89 1,00 Dentro"));
    QCOMPARE(rowTexts(2), QStringLiteral("B 23,00 22,50 -18,00 28,31 -5,39 36,87 27,15 Fuera"));
    QCOMPARE(m_window->samples()
                 ->model()
                 ->index(2, compare::ComparisonModel::VerdictColumn)
                 .data(Qt::BackgroundRole)
                 .value<QColor>(),
             QColor(0xF8, 0xC0, 0xC0));
    QCOMPARE(m_window->samples()
                 ->model()
                 ->index(1, compare::ComparisonModel::VerdictColumn)
                 .data(Qt::BackgroundRole)
                 .value<QColor>(),
             QColor(0xC8, 0xF0, 0xC8));

    m_form->Comparacion1Click(); // kept, not made again
    QCOMPARE(m_form->findChildren<ComparisonWindow *>().size(), 1);
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_ComparisonWindow::unreadableCellShowsADashAndItsReason()
{
    load(kTable);
    // Seven dashes for the figures and one for the verdict. A readable row without a verdict shows
    // empty text instead, as tolerance() checks.
    QCOMPARE(rowTexts(3), QStringLiteral("C — — — — — — — —"));
    // The reason is given on all columns, so it appears wherever the mouse rests in the row.
    for (int column = 0; column < compare::ComparisonModel::ColumnCount; ++column)
        QCOMPARE(text(3, column, Qt::ToolTipRole), QStringLiteral("L* (columna 5): «abc» no es un número"));
    // A colour that cannot be read must give no swatch at all, not a black or leftover one.
    QCOMPARE(text(3, compare::ComparisonModel::SwatchColumn, compare::ComparisonModel::SampleColourRole),
             QString());
    QVERIFY(m_messages->shown.isEmpty()); // no error box

    // The unreadable row as reference leaves every row without a figure.
    m_window->reference()->setFocus();
    // With the list closed, End moves straight to the last entry and the window recalculates at
    // once, without a confirming key.
    QTest::keyClick(m_window->reference(), Qt::Key_End);
    QCOMPARE(m_window->reference()->currentText(), QStringLiteral("4: C"));
    QCOMPARE(rowTexts(0), QStringLiteral("Ref — — — — — — — —"));
    // Row 1 itself is readable, so its tooltip has to say that the reference is at fault and then
    // give the reference's own reason.
    QCOMPARE(text(0, 2, Qt::ToolTipRole),
             QStringLiteral("La referencia no se puede leer: L* (columna 5): «abc» no es un número"));
    QCOMPARE(m_window->status()->text(),
             QStringLiteral("La referencia no se puede leer: L* (columna 5): «abc» no es un número."));
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_ComparisonWindow::choosingTheReference()
{
    load(kTable);
    QTest::keyClick(m_window->reference(), Qt::Key_Down);
    QTest::keyClick(m_window->reference(), Qt::Key_Down);
    QCOMPARE(m_window->reference()->currentText(), QStringLiteral("3: B"));
    QCOMPARE(rowTexts(2), QStringLiteral("B 0,00 0,00 0,00 0,00 0,00 0,00 0,00 Dentro"));
    // Reversed: the reference's own row shows the opposite signs, the same distances.
    QCOMPARE(rowTexts(0), QStringLiteral("Ref -23,00 -22,50 18,00 -28,31 5,39 36,87 27,15 Fuera"));
    // The choice stays when the table changes.
    emit m_form->tableChanged();
    QCOMPARE(m_window->reference()->currentText(), QStringLiteral("3: B"));
    QCOMPARE(text(0, compare::ComparisonModel::VerdictColumn), QStringLiteral("Fuera"));
}

void tst_ComparisonWindow::tolerance_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("verdicts"); // rows 1 to 4
    QTest::addColumn<QString>("status");
    // Row A is at 1.00 and drops out at 0.5, while the reference stays in at 0.00.
    QTest::newRow("0,5 with a comma") << "0,5"
                                      << "Dentro Fuera Fuera —"
                                      << "";
    QTest::newRow("30 takes B in") << "30"
                                   << "Dentro Dentro Dentro —"
                                   << "";
    // Just below the 27.15 shown for B. This row and the next sit on either side of that figure.
    QTest::newRow("27.1 with a point leaves B out") << "27.1"
                                                    << "Dentro Dentro Fuera —"
                                                    << "";
    QTest::newRow("27,15 as shown takes B in") << "27,15"
                                               << "Dentro Dentro Dentro —"
                                               << "";
    // The three readable rows have empty verdicts, so joining leaves three blanks before the dash
    // of the unreadable row.
    QTest::newRow("nonsense drops the verdicts")
        << "uno"
        << "   —"
        << "La tolerancia «uno» no es un número mayor o igual que 0.";
    QTest::newRow("emptied drops the verdicts") << ""
                                                << "   —"
                                                << "La tolerancia «» no es un número mayor o igual que 0.";
}

void tst_ComparisonWindow::tolerance()
{
    QFETCH(QString, typed);
    QFETCH(QString, verdicts);
    QFETCH(QString, status);
    load(kTable);
    m_window->tolerance()->selectAll();
    QTest::keyClick(m_window->tolerance(), Qt::Key_Delete);
    QTest::keyClicks(m_window->tolerance(), typed);
    QStringList got;
    for (int row = 0; row < 4; ++row)
        got << text(row, compare::ComparisonModel::VerdictColumn);
    QCOMPARE(got.join(QLatin1Char(' ')), verdicts);
    QCOMPARE(m_window->status()->text(), status);
    QCOMPARE(text(2, compare::ComparisonModel::VerdictColumn + -1), QStringLiteral("27,15")); // figures stay
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_ComparisonWindow::statisticsOfTheRows()
{
    load(kTable);
    QTableWidget *s = m_window->statistics();
    const auto rowOf = [s](int r) {
        QStringList texts;
        for (int c = 0; c < 8; ++c)
            texts << s->item(r, c)->text();
        return texts.join(QLatin1Char(' '));
    };
    // Rows 1 to 3; row 4 cannot be read and is left out, with its reason.
    QCOMPARE(rowOf(0), QStringLiteral("27,373 27,346 33,267 57,667 12,180 351,567 10,225 -5,805"));
    QCOMPARE(rowOf(1), QStringLiteral("15,353 15,462 23,152 13,279 16,138 24,227 12,800 10,565"));
    // No coefficient of variation for a hue angle or a signed a*, b*.
    QCOMPARE(rowOf(2), QStringLiteral("56,09 56,54 69,59 23,03 132,50 — — —"));
    QVERIFY(!s->item(2, 5)->toolTip().isEmpty());
    QVERIFY(s->item(2, 4)->toolTip().isEmpty());
    QCOMPARE(m_window->statisticsLabel()->text(), QStringLiteral("&Estadística de las filas 1 a 4:"));
    QCOMPARE(m_window->statisticsSummary()->text(),
             QStringLiteral("n = 3; ΔE00 medio al color medio: 13,10\n"
                            "Filas no incluidas: Fila 4: L* (columna 5): «abc» no es un número"));

    // A range over rows 2 and 3 of the main table picks those replicates;
    // one row alone picks no group and the statistics take every row again.
    QVERIFY(m_form->Resultados1->selectCell(1, 2));
    QVERIFY(m_form->Resultados1->extendSelection(1, 3));
    QVERIFY2(m_window->statisticsSummary()->text().startsWith(QStringLiteral("n = 2;")),
             qPrintable(m_window->statisticsSummary()->text()));
    QCOMPARE(m_window->statisticsLabel()->text(), QStringLiteral("&Estadística de las filas 2 y 3:"));

    // A selection in the window's own table: rows 1, 3 and 4 (4 unreadable).
    QTableView *own = m_window->samples();
    own->selectRow(0);
    own->selectionModel()->select(own->model()->index(2, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    own->selectionModel()->select(own->model()->index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(m_window->statisticsLabel()->text(), QStringLiteral("&Estadística de las filas 1, 3 y 4:"));
    QVERIFY2(m_window->statisticsSummary()->text().startsWith(QStringLiteral("n = 2;")),
             qPrintable(m_window->statisticsSummary()->text()));
    QCOMPARE(s->item(0, 3)->text(), QStringLiteral("61,500"));
    // The main table's selection takes over again.
    QVERIFY(m_form->Resultados1->selectCell(1, 2));
    QVERIFY2(m_window->statisticsSummary()->text().startsWith(QStringLiteral("n = 3;")),
             qPrintable(m_window->statisticsSummary()->text()));

    // Replicates at hue 359° and 1° average 0°, not 180°.
    load({{"R1", "1", "1", "1", "50", "10", "359", "10", "-0.17"},
          {"R2", "1", "1", "1", "50", "10", "1", "10", "0.17"}});
    QCOMPARE(s->item(0, 5)->text(), QStringLiteral("0,000"));
    QCOMPARE(s->item(1, 0)->text(), QStringLiteral("0,000"));
    QCOMPARE(m_window->statisticsSummary()->text(), QStringLiteral("n = 2; ΔE00 medio al color medio: 0,13"));
}

void tst_ComparisonWindow::followsTheTable()
{
    m_form->show(); // the grid's editor works in a shown window
    load(kTable);
    // A cell edited in place: row A moves 10 up in L*.
    platform::StringGrid *grid = m_form->Resultados1;
    QSignalSpy moved(grid, &platform::StringGrid::selectionChanged);
    QVERIFY(grid->selectCell(5, 2));
    QCOMPARE(moved.size(), 1);
    grid->editCurrentCell();
    grid->editor()->selectAll();
    QTest::keyClicks(grid->editor(), QStringLiteral("60,0"));
    QTest::keyClick(grid->editor(), Qt::Key_Return);
    QCOMPARE(rowTexts(1).section(QLatin1Char(' '), 0, 1), QStringLiteral("A 10,00"));
    QCOMPARE(m_window->statistics()->item(0, 3)->text(), QStringLiteral("61,000"));
    QVERIFY(m_messages->shown.isEmpty());

    // Changes while the window is closed show when it opens again.
    m_window->close();
    m_form->Borrartodo1Click();
    m_form->Comparacion1Click();
    QCOMPARE(m_window->reference()->count(), 0);
    QCOMPARE(m_window->samples()->model()->rowCount(), 0);
    QCOMPARE(m_window->status()->text(), QStringLiteral("La tabla no tiene muestras."));
    QCOMPARE(m_window->statisticsSummary()->text(), QStringLiteral("n = 0; ΔE00 medio al color medio: —"));
    QCOMPARE(m_window->statistics()->item(0, 3)->text(), QStringLiteral("—"));
}

void tst_ComparisonWindow::keyboard()
{
    load(kTable);
    m_window->activateWindow();
    // Keyboard focus exists only in an active window, so the focus checks below have to wait for
    // this.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QCOMPARE(QApplication::focusWidget(), m_window->reference());
    // The reference comes last so that the focus is back on the first field when the Tab round
    // below starts.
    const QList<QPair<Qt::Key, QWidget *>> mnemonics = {
        {Qt::Key_T, m_window->tolerance()},
        {Qt::Key_M, m_window->samples()},
        {Qt::Key_E, m_window->statistics()},
        {Qt::Key_R, m_window->reference()},
    };
    for (const auto &[key, widget] : mnemonics) {
        // The key goes to the window and not to a field, since a mnemonic has to work wherever the
        // focus is.
        QTest::keyClick(m_window, key, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), widget);
    }
    const QList<QWidget *> order = {m_window->tolerance(), m_window->samples(), m_window->statistics()};
    for (QWidget *next : order) {
        // Sent to whatever has the focus at that moment. Tab must leave the samples table for the
        // next field and not step through its cells.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(m_window, Qt::Key_C, Qt::AltModifier); // Cerrar
    QTRY_VERIFY(!m_window->isVisible());
}

void tst_ComparisonWindow::escapeClosesTheListFirst()
{
    load(kTable);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QCOMPARE(QApplication::focusWidget(), m_window->reference());
    // Alt+Down opens the reference's list without changing the choice.
    QTest::keyClick(m_window->reference(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    // While the list is open it has the focus, so Escape goes there and must close the list alone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(m_window->isVisible());
    // The focus returns with a delay, and the second Escape closes the window only after it is
    // back on the field.
    QTRY_COMPARE(QApplication::focusWidget(), m_window->reference());
    QTest::keyClick(m_window->reference(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
}

// "Mostrar todas las muestras" (the Herramientas menu's Ctrl+M) draws the
// markers without touching a cell and names the rows it could not draw once.
void tst_ComparisonWindow::allMarkersLeaveTheCells_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("one bad row") << kTable
                                 << QStringList {
                                        "No se ha dibujado la muestra de la fila 4: su L*, a* o b* no es "
                                        "un número válido."};
    // A copy, as the shared table is constant. Row 4 is already bad in it; the next two lines
    // spoil b* in row 1 and a* in row 3, with indexes that count from 0.
    QList<QStringList> threeBad = kTable;
    threeBad[0][8] = "";
    threeBad[2][7] = "x";
    // Several rows share one message in the plural, with the rows listed as in the statistics
    // label. A single row gets the singular text.
    QTest::newRow("three bad rows") << threeBad
                                    << QStringList {
                                           "No se han dibujado las muestras de las filas 1, 3 y 4: su L*, "
                                           "a* o b* no es un número válido."};
    // The first three rows only, without the unreadable fourth, so nothing is reported.
    QTest::newRow("all good") << kTable.mid(0, 3) << QStringList {};
    QTest::newRow("empty table") << QList<QStringList> {} << QStringList {"La tabla no tiene muestras."};
}

void tst_ComparisonWindow::allMarkersLeaveTheCells()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, messages);
    // An empty table is reached by clearing and not by loading a file without rows. The comparison
    // window is not opened then, and nothing below uses m_window.
    if (rows.isEmpty())
        m_form->Borrartodo1Click();
    else
        load(rows);
    // Drops whatever loading or clearing reported, so that only the command's own messages are
    // compared.
    m_messages->clear();
    // A copy of the picture as it was; drawing the markers later does not change it.
    const QImage before = m_form->Imagen->image();
    QStringList cells;
    // Five rows take in the four samples and the empty row after them, so a command that wrote to
    // the next free row would be noticed too.
    for (int row = 1; row <= 5; ++row)
        for (int column = 1; column <= 9; ++column)
            cells << m_form->Resultados1->cell(column, row);

    QAction *command = m_form->menuItem(m_form->Herramientas1, 5);
    // The item is fetched by its position in the menu, and the shortcut confirms that it is the
    // intended command before it runs.
    QCOMPARE(command->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    command->trigger();

    QCOMPARE(m_messages->messages(), messages);
    // Rows that cannot be drawn are reported as a notice and not as an error.
    QVERIFY(m_messages->errors().isEmpty());
    QStringList after;
    for (int row = 1; row <= 5; ++row)
        for (int column = 1; column <= 9; ++column)
            after << m_form->Resultados1->cell(column, row);
    QCOMPARE(after, cells);
    // The picture must change whenever there are rows, even with three bad ones, as row 2 can
    // still be drawn. With an empty table it must stay as it was.
    QCOMPARE(m_form->Imagen->image() != before, !rows.isEmpty());
}

// Creates the application object that widgets, focus and key events need, unlike the main function
// used for the comparison's core.
QTEST_MAIN(tst_ComparisonWindow)
#include "tst_comparisonwindow.moc"
