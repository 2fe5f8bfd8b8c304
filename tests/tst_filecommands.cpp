// New, Clear all, Open and Save driven through the main window, with a
// stand-in person answering the file dialogs.

#include "files/resultfile.h"
#include "platform/imagecontrol.h"
#include "platform/stringgrid.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Checks the file commands by their visible effect: table cells, entry boxes, caption, pictures,
// numbering window and the bytes on disk. Every test starts with a new window and an empty folder,
// queues the files its dialogs will be answered with, and triggers the commands; a dialog with no
// queued answer counts as cancelled. A row number R, equal to filaActual, ties table and file
// together: it is the row the next sample goes to, and it is saved along with the filled rows
// above it.
class tst_FileCommands : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newAndClearAllResetTheWindow_data();
    void newAndClearAllResetTheWindow();
    void newEmptiesAFullTable();
    void openShowsTheFileRows_data();
    void openShowsTheFileRows();
    void openCancelledOnlySwitchesNumberingOff();
    void openFailureLeavesAClearedWindow_data();
    void openFailureLeavesAClearedWindow();
    void openReadsOnlyTheFirstOfSeveralFiles();
    void dialogsProposeTheLastConfirmedFile();
    void captionFollowsTheCommands();
    void everySaveStartSavesAlike_data();
    void everySaveStartSavesAlike();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void savedTableOpensAsItWas();

private:
    // Valid between init() and cleanup() only, as the folder is replaced for each test.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void calculate(const QString &name);
    void switchNumberingOn(const QString &start);
    // A file of R rows whose cell (c, r) holds "<tag> c<c> r<r>".
    void writeTable(const QString &name, int rows, const QString &tag = QStringLiteral("file"));
    void writeBytes(const QString &name, const QByteArray &bytes);
    QByteArray contentOf(const QString &name) const;
    // Row by row, nine texts to a row, so three rows give 27 texts and the full table gives 450.
    QStringList cells(int firstRow, int lastRow) const; // columns 1 to 9
    QStringList boxes() const;
    void verifyNumberingOff();
    void verifyClearedWindow();

    // Held by pointer so that init() can put a new, empty folder in its place for each data row; a
    // vino.vld from one row cannot be found by the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    QImage m_emptyPlane; // the two pictures as start-up draws them
    QImage m_emptyScale;
};

void tst_FileCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    createWindow();
    QVERIFY(showActive());
    // Taken before any sample is calculated. Later checks compare whole images with these two, so
    // any marker left on either picture is noticed.
    m_emptyPlane = m_form->Imagen->image();
    m_emptyScale = m_form->Image2->image();
}

void tst_FileCommands::cleanup()
{
    // The window goes first, while the folder its commands worked in still exists.
    destroyWindow();
    m_dir.reset();
}

// Enters one sample as a user would and presses Calcular. All six boxes are filled on each call,
// so nothing depends on what the previous call left in them; the wine type stays whatever the
// radio buttons say.
void tst_FileCommands::calculate(const QString &name)
{
    m_form->NomMuestra->setText(name);
    m_form->Espesor->setText(QStringLiteral("1"));
    m_form->PrimLong->setText(QStringLiteral("0,35"));
    m_form->SegLong->setText(QStringLiteral("0,50"));
    m_form->TercLong->setText(QStringLiteral("0,40"));
    m_form->CuartLong->setText(QStringLiteral("0,12"));
    QTest::mouseClick(m_form->Calcular, Qt::LeftButton);
}

void tst_FileCommands::switchNumberingOn(const QString &start)
{
    // The click has to come before the typing: with numbering off Edit1 is disabled, and a
    // disabled box ignores key presses.
    m_numbering->RadioButton1->click();
    QTest::keyClicks(m_numbering->Edit1, start);
    QVERIFY(m_numbering->Edit1->isEnabled());
}

void tst_FileCommands::writeTable(const QString &name, int rows, const QString &tag)
{
    // Every cell gets a text naming its column and row, so a cell that lands in the wrong place
    // after opening is recognised at once. Row R is filled as well, which lets the tests tell
    // whether Open shows it.
    platform::CellTable table;
    for (int column = 1; column <= 9; ++column)
        for (int row = 1; row <= rows; ++row)
            table.setCell(column, row, QStringLiteral("%1 c%2 r%3").arg(tag).arg(column).arg(row));
    writeBytes(name, files::encodeResultFile(table, rows, name));
}

void tst_FileCommands::writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray tst_FileCommands::contentOf(const QString &name) const
{
    QFile file(path(name));
    // The placeholder keeps an unreadable file distinct from an empty one and makes the failed
    // comparison readable.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot open)");
}

QStringList tst_FileCommands::cells(int firstRow, int lastRow) const
{
    QStringList texts;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 1; column <= 9; ++column)
            texts.append(m_form->Resultados1->cell(column, row));
    return texts;
}

QStringList tst_FileCommands::boxes() const
{
    QStringList texts;
    for (const QLineEdit *box : {m_form->NomMuestra, m_form->Espesor, m_form->PrimLong, m_form->SegLong,
                                 m_form->TercLong, m_form->CuartLong})
        texts.append(box->text());
    return texts;
}

// The numbering window in its off state: the "off" button is checked, and the start number is both
// emptied and disabled.
void tst_FileCommands::verifyNumberingOff()
{
    QVERIFY(m_numbering->RadioButton2->isChecked());
    QCOMPARE(m_numbering->Edit1->text(), QString());
    QVERIFY(!m_numbering->Edit1->isEnabled());
    QVERIFY(!m_numbering->Label1->isEnabled());
}

// The window as New leaves it: only the rows up to the old FilaActual are
// checked by the callers, as rows below it keep what the user typed.
void tst_FileCommands::verifyClearedWindow()
{
    verifyNumberingOff();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - Coordenadas"));
    QCOMPARE(boxes(), QStringList(6, QString()));
    QCOMPARE(m_form->filaActual(), 1);
    // Thirteen grid rows are the headings and rows 1 to 12, the smallest size the table shrinks
    // back to.
    QCOMPARE(m_form->Resultados1->rowCount(), 13);
    QCOMPARE(m_form->Resultados1->cell(0, 0), QStringLiteral("nº"));
    QCOMPARE(m_form->Resultados1->cell(1, 0), QStringLiteral("   Muestra"));
    // Row 50 lies outside the 13 rows shown, yet its number is still stored: shrinking the grid
    // hides cells and does not erase them.
    QCOMPARE(m_form->Resultados1->cell(0, 50), QStringLiteral("50"));
    QVERIFY(m_form->Imagen->image() == m_emptyPlane);
    QVERIFY(m_form->Image2->image() == m_emptyScale);
}

void tst_FileCommands::newAndClearAllResetTheWindow_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("Archivo, Nuevo") << "menu new";
    QTest::newRow("Edición, Borrar todo") << "menu clear";
    QTest::newRow("pop-up Nuevo") << "pop-up new";
    QTest::newRow("pop-up Borrar todo") << "pop-up clear";
    QTest::newRow("Ctrl+N in an entry box") << "ctrl+n";
}

void tst_FileCommands::newAndClearAllResetTheWindow()
{
    QFETCH(QString, start);

    // This wine type is set away from the start-up choice so that the end of the test can show
    // that New leaves it alone.
    m_form->RadioButton2->click(); // "Blanco, Brandy"
    switchNumberingOn(QStringLiteral("5"));
    calculate(QStringLiteral("Tinto"));
    calculate(QStringLiteral("Rosado"));
    QCOMPARE(m_form->filaActual(), 3);
    QVERIFY2(m_form->Imagen->image() != m_emptyPlane, "the markers must be drawn before New");
    // Row 3 is the current filaActual, the last row New empties, so this text has to go. The text
    // in row 8 lies below it and has to stay.
    m_form->Resultados1->setCell(4, 3, QStringLiteral("typed in row 3"));
    m_form->Resultados1->setCell(1, 8, QStringLiteral("typed in row 8"));
    const std::int32_t numOrden = m_form->numOrden();
    // The focus starts in another box; otherwise finding it in NomMuestra afterwards would not
    // prove that the command moved it.
    m_form->Espesor->setFocus();

    if (start == "menu new")
        m_form->Nuevo1->trigger();
    else if (start == "menu clear")
        m_form->Borrartodo1->trigger();
    else if (start == "pop-up new")
        m_form->PopupMenu1->actions().at(0)->trigger();
    else if (start == "pop-up clear")
        m_form->PopupMenu1->actions().at(3)->trigger();
    else
        QTest::keyClick(m_form->Espesor, Qt::Key_N, Qt::ControlModifier);

    QCOMPARE(m_messages->errors(), QStringList());
    verifyClearedWindow();
    QCOMPARE(cells(1, 3), QStringList(27, QString()));
    QCOMPARE(m_form->Resultados1->cell(1, 8), QStringLiteral("typed in row 8"));
    QCOMPARE(QApplication::focusWidget(), m_form->NomMuestra);
    QVERIFY(m_form->RadioButton2->isChecked());
    // Emptying the table does not restart the order number, which still counts the samples
    // calculated before.
    QCOMPARE(m_form->numOrden(), numOrden);
    // New discards the samples without offering to save them, so no file dialog may appear.
    QCOMPARE(m_messages->fileDialogs.size(), 0);
}

void tst_FileCommands::newEmptiesAFullTable()
{
    writeTable(QStringLiteral("lleno.vld"), 50);
    m_messages->fileAnswers.enqueue({path(QStringLiteral("lleno.vld"))});
    m_form->Abrir1->trigger();
    QCOMPARE(m_form->filaActual(), 50);

    m_form->Nuevo1->trigger();
    verifyClearedWindow();
    // filaActual was 50, so clearing up to and including that row takes in the whole table, 50
    // rows of 9 cells.
    QCOMPARE(cells(1, 50), QStringList(450, QString()));
}

// The grid shows 13 rows for R up to 13 and R rows above that, headings included, so the last row
// seen is normally R - 1: R 20 shows row 19 last. R 50 is the exception and gets 51 rows, because
// a full table has a sample in row 50 too.
void tst_FileCommands::openShowsTheFileRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rowCount");

    QTest::newRow("R 1, saved right after start-up") << 1 << 13;
    QTest::newRow("R 4, three samples") << 4 << 13;
    QTest::newRow("R 12") << 12 << 13;
    QTest::newRow("R 13 shows rows up to 12") << 13 << 13;
    QTest::newRow("R 20 shows rows up to 19") << 20 << 20;
    QTest::newRow("R 49") << 49 << 49;
    QTest::newRow("R 50 shows row 50") << 50 << 51;
}

void tst_FileCommands::openShowsTheFileRows()
{
    QFETCH(int, rows);
    QFETCH(int, rowCount);

    writeTable(QStringLiteral("vino.vld"), rows);
    // Leaves something to be undone: numbering on, a sample with its markers, and typed cells in
    // rows 13 and 40, beyond the sample.
    switchNumberingOn(QStringLiteral("3"));
    calculate(QStringLiteral("Tinto"));
    m_form->Resultados1->setCell(1, 13, QStringLiteral("typed in row 13"));
    m_form->Resultados1->setCell(2, 40, QStringLiteral("typed in row 40"));

    m_messages->fileAnswers.enqueue({path(QStringLiteral("vino.vld"))});
    m_form->Abrir1->trigger();

    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(m_form->filaActual(), rows);
    QCOMPARE(m_form->Resultados1->rowCount(), rowCount);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - vino.vld"));
    verifyNumberingOff();
    QVERIFY(m_form->Imagen->image() == m_emptyPlane);
    QVERIFY(m_form->Image2->image() == m_emptyScale);
    QCOMPARE(m_form->Resultados1->cell(0, 0), QStringLiteral("nº"));

    for (int row = 1; row <= 50; ++row) {
        for (int column = 1; column <= 9; ++column) {
            QString expected;
            // Rows above R come from the file. Row R itself is blank below 13 and filled from 13
            // on: R 4 leaves row 4 empty although the file has texts for it, while R 13 stores row
            // 13 outside the rows shown. The text typed in row 13 is gone in either case, whereas
            // the one in row 40 survives unless the file reaches that far, as with R 49.
            if (row < rows || (row == rows && rows >= 13))
                expected = QStringLiteral("file c%1 r%2").arg(column).arg(row);
            else if (row == 40 && column == 2)
                expected = QStringLiteral("typed in row 40"); // past the file's rows: kept
            QCOMPARE(m_form->Resultados1->cell(column, row), expected);
        }
    }
}

void tst_FileCommands::openCancelledOnlySwitchesNumberingOff()
{
    switchNumberingOn(QStringLiteral("7"));
    calculate(QStringLiteral("Tinto"));
    calculate(QStringLiteral("Rosado"));
    // Snapshots of everything a cancelled Open must leave alone. The image is a copy by value, so
    // later drawing on the window's picture would not alter it.
    const QStringList table = cells(1, 50);
    const QStringList entries = boxes();
    const QImage plane = m_form->Imagen->image();
    const QString caption = m_form->windowTitle();

    m_form->Abrir1->trigger(); // no answer queued: cancelled

    QCOMPARE(m_messages->fileDialogs.size(), 1);
    // Numbering goes off even though the dialog was cancelled, so the command switches it off
    // without waiting for a confirmed file.
    verifyNumberingOff();
    QCOMPARE(cells(1, 50), table);
    QCOMPARE(boxes(), entries);
    QCOMPARE(m_form->filaActual(), 3);
    QCOMPARE(m_form->Resultados1->rowCount(), 13);
    QCOMPARE(m_form->windowTitle(), caption);
    QVERIFY(m_form->Imagen->image() == plane);
}

void tst_FileCommands::openFailureLeavesAClearedWindow_data()
{
    QTest::addColumn<QString>("thing"); // "" for no file, "folder", or the file's bytes
    QTest::addColumn<QString>("message"); // %1: the file

    QTest::newRow("missing file") << ""
                                  << "Cannot open file \"%1\": No such file or directory";
    QTest::newRow("a folder") << "folder"
                              << "Cannot open file \"%1\": it is a folder";
    // A full table is 50 rows of nine lines, 450 in all, so 451 is the smallest count that is too
    // large. At the other end, five lines fall short of the nine that make up one row.
    QTest::newRow("451 lines") << QString("\r\n").repeated(
        451) << "Cannot read file \"%1\": it has more than 450 lines; a result file has at most 450";
    QTest::newRow("five lines give no row")
        << QString("a\r\n").repeated(5)
        << "Cannot read file \"%1\": it has 5 lines, too few to hold a row of the table";
}

void tst_FileCommands::openFailureLeavesAClearedWindow()
{
    QFETCH(QString, thing);
    QFETCH(QString, message);

    const QString name = path(QStringLiteral("roto.vld"));
    // An empty "thing" creates nothing, which leaves the path missing; the other values put a
    // folder or a file of the given bytes at the same path.
    if (thing == "folder")
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("roto.vld")));
    else if (!thing.isEmpty())
        writeBytes(QStringLiteral("roto.vld"), thing.toLatin1());
    calculate(QStringLiteral("Tinto"));
    calculate(QStringLiteral("Rosado"));

    m_messages->fileAnswers.enqueue({name});
    m_form->Abrir1->trigger();

    QCOMPARE(m_messages->errors(), QStringList {message.arg(name)});
    // The samples are gone although nothing was read: a failed Open does not bring the old table
    // back. Contrast the cancelled Open, which keeps it.
    verifyClearedWindow();
    QCOMPARE(cells(1, 3), QStringList(27, QString()));
}

void tst_FileCommands::openReadsOnlyTheFirstOfSeveralFiles()
{
    // The two files differ in length and tag, so filaActual and the cell texts both tell which one
    // was read. With R 2 the first file shows a single row.
    writeTable(QStringLiteral("primero.vld"), 2, QStringLiteral("first"));
    writeTable(QStringLiteral("segundo.vld"), 5, QStringLiteral("second"));
    m_messages->fileAnswers.enqueue(
        {path(QStringLiteral("primero.vld")), path(QStringLiteral("segundo.vld"))});

    m_form->Abrir1->trigger();

    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - primero.vld"));
    QCOMPARE(m_form->filaActual(), 2);
    QCOMPARE(m_form->Resultados1->cell(1, 1), QStringLiteral("first c1 r1"));
    QCOMPARE(m_form->Resultados1->cell(1, 3), QString());
}

// Save and Open each remember their own last confirmed file, and a cancelled dialog changes
// neither. The calls give seven dialogs, in the order of the arrays below.
void tst_FileCommands::dialogsProposeTheLastConfirmedFile()
{
    writeTable(QStringLiteral("vino.vld"), 2);
    m_form->Guardar1->trigger(); // cancelled
    m_messages->fileAnswers.enqueue({path(QStringLiteral("a.vld"))});
    m_form->Guardar1->trigger();
    m_form->Guardar1->trigger(); // cancelled
    m_form->Abrir1->trigger(); // cancelled
    m_messages->fileAnswers.enqueue({path(QStringLiteral("vino.vld"))});
    m_form->Abrir1->trigger();
    m_form->Abrir1->trigger(); // cancelled
    m_form->Guardar1->trigger(); // cancelled

    const auto &dialogs = m_messages->fileDialogs;
    QCOMPARE(dialogs.size(), 7);
    const QString saved = path(QStringLiteral("a.vld"));
    const QString opened = path(QStringLiteral("vino.vld"));
    // Save proposes "Coordenadas" until a.vld is confirmed, and Open proposes nothing until
    // vino.vld is. The last entry is a.vld again: opening a file does not change what Save
    // proposes.
    const QString proposed[] = {"Coordenadas", "Coordenadas", saved, "", "", opened, saved};
    const bool save[] = {true, true, true, false, false, false, true};
    for (int i = 0; i < dialogs.size(); ++i) {
        QCOMPARE(dialogs[i].fileName, proposed[i]);
        QCOMPARE(dialogs[i].save, save[i]);
        QCOMPARE(dialogs[i].filter, QStringLiteral("ZINTRA files (*.vld)"));
        QCOMPARE(dialogs[i].title, save[i] ? QString() : QStringLiteral("Abrir un archivo"));
        QCOMPARE(dialogs[i].defaultSuffix, save[i] ? QStringLiteral("vld") : QString());
        QCOMPARE(dialogs[i].multipleFiles, !save[i]);
    }
    QCOMPARE(m_messages->errors(), QStringList());
}

void tst_FileCommands::captionFollowsTheCommands()
{
    writeTable(QStringLiteral("otro.vld"), 3);
    // An empty name queues no answer and so stands for a cancelled dialog. The caption is returned
    // as it is right after the command.
    const auto save = [&](const QString &name) {
        if (!name.isEmpty())
            m_messages->fileAnswers.enqueue({path(name)});
        m_form->Guardar1->trigger();
        return m_form->windowTitle();
    };
    const auto open = [&](const QString &name) {
        if (!name.isEmpty())
            m_messages->fileAnswers.enqueue({path(name)});
        m_form->Abrir1->trigger();
        return m_form->windowTitle();
    };

    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - Coordenadas"));
    QCOMPARE(save(""), QStringLiteral("ZINTRA - Coordenadas"));
    QCOMPARE(save("vino.vld"), QStringLiteral("ZINTRA - vino.vld"));
    m_form->Nuevo1->trigger();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - Coordenadas"));
    // A cancelled Save still sets the caption, from the file Save remembers. That is vino.vld here
    // although New had just reset the caption, and again at the end after otro.vld was opened. A
    // cancelled Open, in contrast, leaves the caption as it was.
    QCOMPARE(save(""), QStringLiteral("ZINTRA - vino.vld"));
    QCOMPARE(open("otro.vld"), QStringLiteral("ZINTRA - otro.vld"));
    QCOMPARE(open(""), QStringLiteral("ZINTRA - otro.vld"));
    QCOMPARE(save(""), QStringLiteral("ZINTRA - vino.vld"));
    QCOMPARE(m_messages->errors(), QStringList());
}

void tst_FileCommands::everySaveStartSavesAlike_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("Archivo, Guardar") << "menu";
    QTest::newRow("Guardar button") << "button";
    QTest::newRow("pop-up Guardar") << "pop-up";
    QTest::newRow("Ctrl+G in an entry box") << "ctrl+g";
}

void tst_FileCommands::everySaveStartSavesAlike()
{
    QFETCH(QString, start);

    calculate(QStringLiteral("Tinto"));
    m_messages->fileAnswers.enqueue({path(QStringLiteral("vino.vld"))});
    if (start == "menu")
        m_form->Guardar1->trigger();
    else if (start == "button")
        QTest::mouseClick(m_form->Guardar, Qt::LeftButton);
    else if (start == "pop-up")
        m_form->PopupMenu1->actions().at(2)->trigger();
    else
        QTest::keyClick(m_form->NomMuestra, Qt::Key_G, Qt::ControlModifier);

    QCOMPARE(m_messages->fileDialogs.size(), 1);
    QVERIFY(m_messages->fileDialogs[0].save);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - vino.vld"));
    // One sample makes filaActual 2, hence the 2 passed here. Comparing all bytes shows that each
    // way of starting Save writes exactly what the encoder gives for the table on screen.
    QCOMPARE(contentOf(QStringLiteral("vino.vld")),
             files::encodeResultFile(m_form->Resultados1->cells(), 2, QStringLiteral("vino.vld")));
}

void tst_FileCommands::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message"); // %1: the target

    // The Greek letter has no place in the result file's character set. It sits in the second
    // sample, so the message names row 2, column 1, and the target is the good file saved earlier,
    // which must not be damaged.
    QTest::newRow("a label the file cannot carry") << QStringLiteral("Vino α") << "vino.vld"
                                                   << "Cannot save file \"%1\": the character \"α\" in row "
                                                      "2, column 1 cannot be stored in a result file";
    QTest::newRow("a folder") << "Rosado"
                              << "carpeta"
                              << "Cannot save file \"%1\": it is a folder";
}

void tst_FileCommands::failedSaveChangesNothing()
{
    QFETCH(QString, label);
    QFETCH(QString, target);
    QFETCH(QString, message);

    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("carpeta")));
    calculate(QStringLiteral("Tinto"));
    m_messages->fileAnswers.enqueue({path(QStringLiteral("vino.vld"))});
    // A successful save comes first, to give the failing one something it could spoil: a file on
    // disk, a caption and a remembered name.
    m_form->Guardar1->trigger();
    const QByteArray saved = contentOf(QStringLiteral("vino.vld"));
    calculate(label);
    const QStringList table = cells(1, 50);

    m_messages->fileAnswers.enqueue({path(target)});
    m_form->Guardar1->trigger();

    QCOMPARE(m_messages->errors(), QStringList {message.arg(path(target))});
    QCOMPARE(contentOf(QStringLiteral("vino.vld")), saved);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - vino.vld"));
    QCOMPARE(cells(1, 50), table);
    QCOMPARE(m_form->filaActual(), 3);
    // For the folder case this shows that the refused target was not remembered, as the dialog
    // proposes vino.vld and not carpeta.
    m_form->Guardar1->trigger(); // cancelled: the file last written is proposed
    QCOMPARE(m_messages->fileDialogs.last().fileName, path(QStringLiteral("vino.vld")));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - vino.vld"));
}

void tst_FileCommands::savedTableOpensAsItWas()
{
    // The labels with accents, ordinal sign and inverted marks have to come back unchanged, unlike
    // the Greek letter of the failing save.
    for (const QString &name :
         {QStringLiteral("Añejo º1"), QStringLiteral("¿Rosé? ¡sí!"), QStringLiteral("Tinto")})
        calculate(name);
    // A selected row holds decimal commas; an edit holds anything.
    m_form->Resultados1->setCell(5, 2, QStringLiteral("51,5"));
    m_form->Resultados1->setCell(3, 3, QStringLiteral("edited by hand"));
    const QStringList table = cells(1, 4);
    m_messages->fileAnswers.enqueue({path(QStringLiteral("vino.vld"))});
    m_form->Guardar1->trigger();
    // One line per cell: three samples and the empty row 4, which is filaActual, make 4 times 9
    // lines.
    QCOMPARE(contentOf(QStringLiteral("vino.vld")).count("\r\n"), 36);

    // Empties the table first, so that the cells compared below can only have come from the file.
    m_form->Nuevo1->trigger();
    m_messages->fileAnswers.enqueue({path(QStringLiteral("vino.vld"))});
    m_form->Abrir1->trigger();

    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(cells(1, 4), table);
    QCOMPARE(m_form->filaActual(), 4);
    QCOMPARE(m_form->Resultados1->rowCount(), 13);
    // An opened table can be continued: the next sample goes into row 4, straight after the three
    // that were read, and moves filaActual on to 5.
    calculate(QStringLiteral("Blanco"));
    QCOMPARE(m_form->Resultados1->cell(1, 4), QStringLiteral("Blanco"));
    QCOMPARE(m_form->filaActual(), 5);
}

QTEST_MAIN(tst_FileCommands)
#include "tst_filecommands.moc"
