// The recovery command through the main window: the list it shows, the
// chosen copy opened as Open opens a file, and the real dialog by keyboard.

#include "app/mainwindow/recoveryrecorder.h"
#include "files/recovery.h"
#include "platform/clock.h"
#include "platform/imagecontrol.h"
#include "platform/stringgrid.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// Readings of the clock count up from here, so the first is 19:15:27, the fourth 19:15:30 and the
// fifth 19:15:31. Copies therefore have exact times a test can compare.
const QDateTime kStart(QDate(2026, 12, 16), QTime(19, 15, 27, 123));

// Everything Open and the recovery command set: cells, rows, pictures.
struct WindowState
{
    QStringList cells;
    int filaActual = 0;
    int rowCount = 0;
    QImage plane;
    QImage scale;
    bool operator==(const WindowState &) const = default;
};

} // namespace

// Each test drives a new window with keys and clicks, over a temporary folder and a clock that
// steps one second a reading. calculate() and recover() both wait for the copy writer to be idle
// before they return, so a test can list the folder straight after them. The message double gives
// queued answers and records what it was asked; only realDialogByKeyboard() puts up the real
// dialog.
class tst_RecoveryWindow : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listShowsTheTablesNewestFirst();
    void chosenCopyOpensAsOpenWould();
    void cancelledOrEmptyListChangesNothing();
    void damagedCopyIsRefusedAsOpenRefusesIt();
    void realDialogByKeyboard_data();
    void realDialogByKeyboard();

private:
    // The tests never create this folder themselves. It lies below the temporary one, so a file
    // placed directly in m_dir is not listed as a copy.
    QString folder() const { return m_dir->filePath(QStringLiteral("recuperacion")); }
    // Calculates one sample and waits for its copy.
    void calculate(const QString &name, const QString &a630 = QStringLiteral("0,12"));
    // The answer is the row to choose, 0 being the newest copy, or -1 to cancel.
    void recover(int answer);
    WindowState state() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // Readings so far, which is also the seconds added to kStart.
    int m_clockCalls = 0;
};

void tst_RecoveryWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_clockCalls = 0;
    // Set before the window exists, so that nothing in it can read the real time. The lambda holds
    // this, which is why cleanup() has to take it away again.
    platform::setNow([this] { return kStart.addSecs(m_clockCalls++); }); // one second a reading
    createWindow();
    m_form->keepRecoveryCopies(folder());
    QVERIFY(showActive());
}

void tst_RecoveryWindow::cleanup()
{
    // The window goes first because it still uses the clock and the folder; the folder is removed
    // last, when nothing can write to it any more.
    destroyWindow();
    platform::setNow({});
    m_dir.reset();
}

void tst_RecoveryWindow::calculate(const QString &name, const QString &a630)
{
    m_form->NomMuestra->setText(name);
    m_form->Espesor->setText(QStringLiteral("1"));
    m_form->PrimLong->setText(QStringLiteral("0,35"));
    m_form->SegLong->setText(QStringLiteral("0,50"));
    m_form->TercLong->setText(QStringLiteral("0,40"));
    m_form->CuartLong->setText(a630);
    QTest::mouseClick(m_form->Calcular, Qt::LeftButton);
    // The writer works apart from the click. Without the wait, two quick calculations could be
    // listed before their copy is on disk.
    m_form->recovery()->writer().waitUntilIdle();
}

void tst_RecoveryWindow::recover(int answer)
{
    // Queued before the key, because keyClick() runs the whole command, question included, before
    // it returns.
    m_messages->choiceAnswers.enqueue(answer);
    QTest::keyClick(m_form.get(), Qt::Key_R, Qt::ControlModifier);
    m_form->recovery()->writer().waitUntilIdle();
}

WindowState tst_RecoveryWindow::state() const
{
    WindowState result;
    // Reads all 51 rows of 10 cells whatever rowCount() says, so text left behind in a row beyond
    // the count is noticed too.
    for (int row = 0; row <= 50; ++row)
        for (int column = 0; column <= 9; ++column)
            result.cells.append(m_form->Resultados1->cell(column, row));
    result.filaActual = m_form->filaActual();
    result.rowCount = m_form->Resultados1->rowCount();
    result.plane = m_form->Imagen->image();
    result.scale = m_form->Image2->image();
    return result;
}

void tst_RecoveryWindow::listShowsTheTablesNewestFirst()
{
    for (const QString name : {"Garnacha", "Tempranillo", "Monastrell", "Bobal"})
        calculate(name);
    // Ctrl+N starts another table, so the fifth sample goes to a second copy instead of becoming
    // the first table's fifth.
    QTest::keyClick(m_form.get(), Qt::Key_N, Qt::ControlModifier);
    calculate(QStringLiteral("Albariño"));
    recover(-1);

    QCOMPARE(m_messages->choices.size(), 1);
    // The four-sample table names its first three samples and then an ellipsis.
    const platform::ChoiceSettings &shown = m_messages->choices.first();
    QCOMPARE(shown.title, QStringLiteral("Recuperar una tabla anterior"));
    QCOMPARE(shown.label, QStringLiteral("&Tablas guardadas, de la más reciente a la más antigua:"));
    QCOMPARE(shown.headers, QStringList({"Fecha y hora", "Muestras", "Primeras muestras"}));
    QCOMPARE(shown.acceptText, QStringLiteral("&Abrir"));
    // The first table's four states went into one copy, written last at
    // the clock's fourth reading.
    QCOMPARE(shown.rows,
             QList<QStringList>({{"16/12/2026 19:15:31", "1", "Albariño"},
                                 {"16/12/2026 19:15:30", "4", "Garnacha, Tempranillo, Monastrell, …"}}));
    QVERIFY(m_messages->errors().isEmpty());
}

void tst_RecoveryWindow::chosenCopyOpensAsOpenWould()
{
    calculate(QStringLiteral("Garnacha"));
    calculate(QStringLiteral("Rosado"), QStringLiteral("0,02"));
    const WindowState calculated = state();
    m_form->Espesor->setText(QStringLiteral("7"));
    m_numbering->RadioButton1->click(); // numbering on: recovery turns it off, as Open does
    QTest::keyClick(m_form.get(), Qt::Key_N, Qt::ControlModifier);
    // Clicked again so that numbering is certainly on when recovery starts, whatever Ctrl+N did to
    // it.
    m_numbering->RadioButton1->click();

    recover(0);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - Coordenadas"));
    QVERIFY(m_numbering->RadioButton2->isChecked());
    QCOMPARE(m_form->Espesor->text(), QString()); // Clear all ran
    const WindowState recovered = state();
    // Compared field by field without the pictures: those of the calculated state carry markers,
    // so the whole states would differ.
    QCOMPARE(recovered.cells, calculated.cells);
    QCOMPARE(recovered.filaActual, 3);
    QCOMPARE(recovered.rowCount, 13);
    // The markers are not part of a file: Open draws none either.
    const QString copy = files::listRecoveryCopies(folder()).first().path;
    // Empties the table first, so that a match afterwards can only come from the opened file.
    QTest::keyClick(m_form.get(), Qt::Key_N, Qt::ControlModifier);
    const QString opened = m_dir->filePath(QStringLiteral("abierto.vld"));
    QVERIFY(QFile::copy(copy, opened));
    m_messages->fileAnswers.enqueue({opened});
    QTest::keyClick(m_form.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - abierto.vld"));
    // Both states were read from the same bytes, so here the pictures must agree as well.
    QVERIFY(state() == recovered);
    m_form->recovery()->writer().waitUntilIdle();

    // Recovering wrote nothing new; the opened file is a table of its own,
    // and a change of the recovered table is a new copy beside the old one.
    QCOMPARE(files::listRecoveryCopies(folder()).size(), 2);
    // Row 0 is now the copy of the opened file, so row 1 is the table first calculated.
    recover(1);
    QCOMPARE(files::listRecoveryCopies(folder()).size(), 2);
    calculate(QStringLiteral("Bobal"));
    const QList<files::RecoveryCopy> copies = files::listRecoveryCopies(folder());
    QCOMPARE(copies.size(), 3);
    // Garnacha and Rosado from the recovered table, and Bobal added to them.
    QCOMPARE(copies.first().samples, 3);
    QCOMPARE(copies.last().path, copy);
    QVERIFY(m_messages->errors().isEmpty());
}

void tst_RecoveryWindow::cancelledOrEmptyListChangesNothing()
{
    // recover() waits only after its key, so anything queued while the window was starting is
    // finished here first.
    m_form->recovery()->writer().waitUntilIdle();
    recover(-1);
    QCOMPARE(m_messages->messages(), QStringList({"No hay ninguna tabla anterior que recuperar."}));
    QVERIFY(m_messages->choices.isEmpty());

    calculate(QStringLiteral("Garnacha"));
    m_numbering->RadioButton1->click();
    const WindowState before = state();
    recover(-1);
    const WindowState after = state();
    QCOMPARE(after.cells, before.cells);
    QCOMPARE(after.filaActual, before.filaActual);
    QCOMPARE(after.rowCount, before.rowCount);
    QVERIFY(after.plane == before.plane);
    QVERIFY(after.scale == before.scale);
    QVERIFY(m_numbering->RadioButton1->isChecked()); // unlike a cancelled Open
    QCOMPARE(m_form->NomMuestra->text(), QStringLiteral("Garnacha"));
    QCOMPARE(files::listRecoveryCopies(folder()).size(), 1);
}

void tst_RecoveryWindow::damagedCopyIsRefusedAsOpenRefusesIt()
{
    // Comes first because it brings the folder into being; opening the damaged file for writing
    // would fail without it.
    calculate(QStringLiteral("Garnacha"));
    // The name alone supplies the date and the count of 1 shown in the list, and its year puts it
    // below the new copy, at row 1.
    const QString damaged = folder() + QStringLiteral("/2020-01-01_00-00-00-000_01-muestras.vld");
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a\r\nb\r\n");
    file.close();

    recover(1);
    QCOMPARE(m_messages->choices.first().rows.at(1),
             QStringList({"01/01/2020 00:00:00", "1", ""})); // its labels cannot be read
    QCOMPARE(m_messages->errors(),
             QStringList({QStringLiteral(
                              "Cannot read file \"%1\": it has 2 lines, too few to hold a row of the table")
                              .arg(damaged)}));
    // One calculated sample had moved it to 2.
    QCOMPARE(m_form->filaActual(), 1); // Clear all ran, as for Open
}

void tst_RecoveryWindow::realDialogByKeyboard_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("chosen");

    QTest::newRow("Enter opens the newest") << QList<int> {Qt::Key_Return} << 0;
    QTest::newRow("Down then Enter opens the next") << QList<int> {Qt::Key_Down, Qt::Key_Return} << 1;
    // Down comes first so that the selection is on row 1; cancelling must still give -1 and not
    // that row.
    QTest::newRow("Esc cancels") << QList<int> {Qt::Key_Down, Qt::Key_Escape} << -1;
}

void tst_RecoveryWindow::realDialogByKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, chosen);

    platform::ChoiceSettings settings;
    settings.title = QStringLiteral("Recuperar una tabla anterior");
    settings.label = QStringLiteral("&Tablas:");
    settings.headers = {QStringLiteral("Fecha y hora"), QStringLiteral("Muestras")};
    settings.rows = {{QStringLiteral("16/12/2026 19:15:31"), QStringLiteral("1")},
                     {QStringLiteral("16/12/2026 19:15:30"), QStringLiteral("4")}};
    settings.acceptText = QStringLiteral("&Abrir");

    QString focused;
    QStringList buttons;
    bool stillOpen = true;
    // askChoice() blocks in its own event loop, so the keys are scheduled beforehand and run
    // inside that loop. The captured locals outlive it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Where the focus goes when the dialog is active, and the keys go
        // there as a person's would.
        QWidget *focus = dialog->focusWidget();
        focused = focus ? QString::fromLatin1(focus->metaObject()->className()) : QString();
        // Gathered before the keys, which are expected to close the dialog.
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            buttons.append(button->text());
        for (int key : keys)
            QTest::keyClick(focus ? focus : dialog, Qt::Key(key));
        // A key that accepts or rejects hides the dialog at once, but askChoice() cannot return
        // until this lambda ends, so the pointer is still valid.
        stillOpen = dialog->isVisible();
        if (stillOpen)
            dialog->reject(); // the test fails below instead of waiting forever
    });
    platform::QtMessages messages;
    QCOMPARE(messages.askChoice(m_form.get(), settings), chosen);
    QVERIFY(!stillOpen);
    QCOMPARE(focused, QStringLiteral("QTreeWidget"));
    QVERIFY2(buttons.contains(QStringLiteral("&Abrir")), qPrintable(buttons.join(u'|')));
}

QTEST_MAIN(tst_RecoveryWindow)
#include "tst_recoverywindow.moc"
