// The main window's exchange commands as a user drives them: copying a
// selection and the whole table (both clipboard formats), measurements in
// from the clipboard and from a file through the Calculate command, the CSV
// file as a real spreadsheet reads it, and the PDF report.

#include "app/mainwindow/u1zintra.h"
#include "externalprogram.h"
#include "platform/stringgrid.h"
#include "windowfixture.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two samples as zintra-calc reads them, and the rows Calcular writes for them.
const QString kTwoSamples = QStringLiteral("Tinto A;tinto;1;0,35;0,50;0,40;0,12\n"
                                           "# a comment line\n"
                                           "\n"
                                           "Blanco\tblanco\t10\t0.2\t0.1\t0.05\t0.01\r\n");
// Expected cells of columns 1 to 9: the label, X, Y, Z, L*, C*, h*, a* and b*, in the order of the
// table's headings. They are compared as text, so digits and trailing zeros count, and the decimal
// mark is the point that Calcular writes; the comma appears after a row has been selected.
const QStringList kTintoA {"Tinto A", "27.710", "19.724", "20.878", "51.5", "40.75", "0.78", "40.75", "0.56"};

} // namespace

// Drives a real main window through its clipboard, import and export commands, with a fresh window
// for each test function and data row. A test queues its answers to the file dialogs in
// m_messages, triggers the command, then checks the table cells, the recorded messages and the
// clipboard or written file. Results that need another reader go through soffice or the pdf tools
// as separate processes. QObject has to stay the first base class, because moc requires it there
// under multiple inheritance.
class TestExchangeWindow : public QObject, public MainWindowFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no table
    // contents or queued answers carry over from one row to the next.
    void init();
    void cleanup();

    void copyingASelectionGivesTextAndATable();
    void copyingTheTableTakesTheHeadingsAndFilledRows();
    void ctrlCInAnEditBoxCopiesItsText();
    void copiedTableIsReadAsNumbersByASpanishSpreadsheet();
    void importedLinesAreCalculatedAsIfTyped_data();
    void importedLinesAreCalculatedAsIfTyped();
    void refusedLineStopsTheImport_data();
    void refusedLineStopsTheImport();
    void importStopsAtThe50SampleLimit();
    void importReadsWindows1252Files();
    void importTakesLoneCrsTabLinesAndStrayBytes();
    void excelExportWritesTheTable();
    void excelExportCutsAnOverlongLabel();
    void csvIsReadBackAsNumbersBySpreadsheet_data();
    void csvIsReadBackAsNumbersBySpreadsheet();
    void pdfReportIsAnA4PageWithTheTableAndPictures_data();
    void pdfReportIsAnA4PageWithTheTableAndPictures();

private:
    // Texts of columns 1 to 9 of one table row. Column 0 is left out because it holds the row
    // number, and row 0 holds the headings.
    QStringList row(int r) const;
    QString readBySpreadsheet(const QString &path, const QString &infilter, const QString &language) const;
    // The way "paste" goes through the clipboard; any other value takes the file route. The data
    // tables use "paste" and "file".
    void importThrough(const QString &way, const QString &text);
    // Lives as long as the test object, not one test, so files stay between tests. The two CSV
    // rows both write tabla.csv here, the second over the first.
    QTemporaryDir m_dir;
};

void TestExchangeWindow::init()
{
    QStandardPaths::setTestModeEnabled(true); // the dialogs' folders stay out of the user's settings
    createWindow();
    // Shortcuts such as Ctrl+V and Ctrl+Shift+C fire only in an active window, so a window that
    // fails to become active ends the test here and not in a puzzling clipboard comparison later.
    QVERIFY(showActive());
    // The clipboard outlives the window. Emptied here, it cannot satisfy a copy check with what an
    // earlier test left in it.
    QGuiApplication::clipboard()->clear();
}

void TestExchangeWindow::cleanup()
{
    destroyWindow();
}

namespace {

// The values of the cells a flat spreadsheet holds as numbers, in order.
QStringList numberCells(const QString &sheet)
{
    // Matches the stored value, not the displayed text, so the results have a decimal point and no
    // trailing zeros whatever the language: a cell shown as 17,90 gives "17.9". Label cells have
    // another value type and do not match, and neither does a number that was read as text, which
    // therefore shows up as a missing entry.
    const QRegularExpression floatCell(
        QStringLiteral("office:value-type=\"float\" office:value=\"([^\"]+)\""));
    QStringList values;
    for (auto it = floatCell.globalMatch(sheet); it.hasNext();)
        values.append(it.next().captured(1));
    return values;
}

} // namespace

// The file as LibreOffice Calc reads it in the given language, converted
// headless to a flat spreadsheet (with a private profile); empty on failure.
QString TestExchangeWindow::readBySpreadsheet(const QString &path, const QString &infilter,
                                              const QString &language) const
{
    // Holds the office profile and the converted file, and is deleted when the function returns.
    // The result has to be read into memory before that, which is why the content is returned and
    // not a path.
    QTemporaryDir home;
    QProcess office;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("LANG"), language);
    // LC_ALL outranks LANG. Left in place, a value from the developer's own environment would
    // override the language asked for, and the Spanish reading would not be tested.
    environment.remove(QStringLiteral("LC_ALL"));
    office.setProcessEnvironment(environment);
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(findProgram(QStringLiteral("soffice")),
                 {QStringLiteral("-env:UserInstallation=file://") + home.path() + QStringLiteral("/lo"),
                  QStringLiteral("--headless"), QStringLiteral("--infilter=") + infilter,
                  QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"),
                  home.path(), path});
    // Waits up to two minutes. The wait also fails when the program could not be started, so both
    // cases give the empty string that callers check for.
    if (!office.waitForFinished(120000))
        return QString();
    // The converter names its output after the input with the last suffix replaced: copia.html
    // becomes copia.fods. The exit code is not looked at; success is judged by whether this file
    // can be opened, and otherwise the program's merged output goes to the test log.
    QFile fods(home.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".fods")));
    if (!fods.open(QIODevice::ReadOnly)) {
        qWarning("%s", office.readAll().constData());
        return QString();
    }
    return QString::fromUtf8(fods.readAll());
}

QStringList TestExchangeWindow::row(int r) const
{
    QStringList texts;
    for (int column = 1; column <= 9; ++column)
        texts.append(m_form->Resultados1->cell(column, r));
    return texts;
}

// Pastes the text with Ctrl+V on the table, or imports it as a file.
void TestExchangeWindow::importThrough(const QString &way, const QString &text)
{
    // The paste route needs the focus on the table, since Ctrl+V in an entry box would paste into
    // that box.
    if (way == "paste") {
        QGuiApplication::clipboard()->setText(text);
        m_form->Resultados1->setFocus();
        QTest::keyClick(m_form->Resultados1, Qt::Key_V, Qt::ControlModifier);
    } else {
        const QString path = m_dir.filePath(QStringLiteral("mediciones.txt"));
        QVERIFY(writeFile(path, text.toUtf8()));
        // The answer has to be in the queue before the command is triggered: the command asks for
        // its file while trigger() runs, and a dialog that finds no answer counts as cancelled.
        m_messages->fileAnswers.enqueue({path});
        m_form->Importarmediciones1->trigger();
    }
}

void TestExchangeWindow::copyingASelectionGivesTextAndATable()
{
    m_form->ImportarTexto(kTwoSamples);
    platform::StringGrid *grid = m_form->Resultados1;
    // Starts in column 8, row 1 (a* of the first sample). Shift+Right and Shift+Down then stretch
    // the selection to columns 8 and 9 of rows 1 and 2, which gives the four cells expected below.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(8, 1).center());
    QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(grid->selectedRows(), (QList<int> {1, 2}));
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);

    // The selection hook has written each row's decimal commas as it
    // passed: the cells go out as shown.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    QCOMPARE(data->text(), QStringLiteral("40,75\t0,56\n2,34\t17,75\n"));
    // In the HTML the shown text keeps its comma while sdval repeats the value with a point, so a
    // spreadsheet can take the number without interpreting the text in its own language.
    QVERIFY2(data->html().contains(
                 QStringLiteral("<tr><td sdval=\"40.75\" sdnum=\"1033;0;0.00\">40,75</td>"
                                "<td sdval=\"0.56\" sdnum=\"1033;0;0.00\">0,56</td></tr>\n"
                                "<tr><td sdval=\"2.34\" sdnum=\"1033;0;0.00\">2,34</td>"
                                "<td sdval=\"17.75\" sdnum=\"1033;0;0.00\">17,75</td></tr>\n</table>")),
             qPrintable(data->html()));
}

void TestExchangeWindow::copyingTheTableTakesTheHeadingsAndFilledRows()
{
    m_form->ImportarTexto(kTwoSamples);
    m_form->Resultados1->setCell(3, 7, QStringLiteral("typed <here>")); // a filled row beyond FilaActual
    // Pressed in an entry box on purpose: unlike plain Ctrl+C, this shortcut copies the whole
    // table wherever the focus is.
    QTest::keyClick(m_form->NomMuestra, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    const QStringList lines = data->text().split('\n');
    // Headings, rows 1, 2 and 7, and the empty piece after the final line feed make five. The
    // blank rows 3 to 6 are left out, so a line's position in the copy does not tell its row in
    // the table.
    QCOMPARE(lines.size(), 5); // three rows and the empty text after the last line feed
    QCOMPARE(lines[0],
             QStringLiteral("Muestra\tX\tY\tZ\tL*\tC*\th*\ta*\tb*")); // no padding blanks
    QCOMPARE(lines[1], kTintoA.join('\t'));
    QVERIFY2(lines[2].startsWith(QStringLiteral("Blanco\t")), qPrintable(lines[2]));
    // Column 3 is the third of nine: two tabs stand before the text and six after it. Empty cells
    // keep their tabs, so that the columns still line up when pasted.
    QCOMPARE(lines[3], QStringLiteral("\t\ttyped <here>\t\t\t\t\t\t"));
    QVERIFY2(data->html().contains(QStringLiteral("<td>Muestra</td>")), qPrintable(data->html()));
    QVERIFY2(data->html().contains(QStringLiteral("<td>typed &lt;here&gt;</td>")), qPrintable(data->html()));
    QCOMPARE(data->html().count(QStringLiteral("<tr>")), 4);
}

void TestExchangeWindow::ctrlCInAnEditBoxCopiesItsText()
{
    m_form->ImportarTexto(kTwoSamples);
    m_form->PrimLong->setFocus();
    QTest::keyClicks(m_form->PrimLong, QStringLiteral("0,412"));
    m_form->PrimLong->selectAll();
    QTest::keyClick(m_form->PrimLong, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0,412"));
    // A copy made by the table carries HTML as well as text. Its absence shows that the edit box
    // handled the key, even though the table holds samples that could have been copied.
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
}

void TestExchangeWindow::copiedTableIsReadAsNumbersByASpanishSpreadsheet()
{
    // A Spanish spreadsheet reads the text "27.710" as 27710; the HTML that
    // Calc pastes must give it 27.71 whether the cell shows a point or a comma.
    m_form->ImportarTexto(kTwoSamples);
    // Row 1 is not selected and keeps its points, row 2 gets commas, so one copy puts both
    // spellings in front of the spreadsheet.
    m_form->Resultados1->selectCell(2, 2); // the hook writes row 2's commas
    m_form->Copiartabla1->trigger();
    SKIP_IF_LEFT_FOR_LATER(QStringLiteral("soffice"));
    SKIP_OR_FAIL_IF_MISSING(findProgram(QStringLiteral("soffice")),
                            "LibreOffice (soffice; Debian package libreoffice-calc-nogui)");
    const QString path = m_dir.filePath(QStringLiteral("copia.html"));
    QVERIFY(writeFile(path, QGuiApplication::clipboard()->mimeData()->html().toUtf8()));
    const QString sheet
        = readBySpreadsheet(path, QStringLiteral("HTML (StarCalc)"), QStringLiteral("es_ES.UTF-8"));
    QVERIFY(!sheet.isEmpty());
    const QStringList values = numberCells(sheet);
    // Two rows of eight numbers; the labels are text cells and do not appear. A value taken from
    // the shown text would stand out here, as 27710 in place of 27.71.
    QCOMPARE(values,
             (QStringList {"27.71", "19.724", "20.878", "51.5", "40.75", "0.78", "40.75", "0.56", "81.744",
                           "84.939", "67.896", "93.9", "17.9", "82.49", "2.34", "17.75"}));
}

void TestExchangeWindow::importedLinesAreCalculatedAsIfTyped_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("pasted on the table") << "paste";
    QTest::newRow("a file") << "file";
}

void TestExchangeWindow::importedLinesAreCalculatedAsIfTyped()
{
    QFETCH(QString, way);
    // The spy has to exist before the import starts, or the signal it counts would be missed.
    QSignalSpy changed(m_form.get(), &TForm1::tableChanged);
    importThrough(way, kTwoSamples);
    QVERIFY2(m_messages->messages().isEmpty() && m_messages->errors().isEmpty(),
             qPrintable(m_messages->messages().join('|') + m_messages->errors().join('|')));
    QCOMPARE(row(1), kTintoA);
    // The second row as zintra-calc gives it for the same line.
    QCOMPARE(
        row(2),
        (QStringList {"Blanco", "81.744", "84.939", "67.896", "93.9", "17.90", "82.49", "2.34", "17.75"}));
    // filaActual is the row the next sample goes to, so after two samples it is 3. The comment
    // line and the blank line of the input used up no row.
    QCOMPARE(m_form->filaActual(), 3);
    QCOMPARE(m_form->numOrden(), 2);
    QCOMPARE(m_form->espesorRef(), 10); // the last line's wine type, as Calcular leaves it
    // The signal comes once for the whole import, not once per sample, so a listener sees the
    // table with both rows already in it.
    QCOMPARE(changed.count(), 1);
}

void TestExchangeWindow::refusedLineStopsTheImport_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");

    QTest::newRow("a missing field asks as Calcular does")
        << "paste"
        << "Rosado;rosado;1;0,3;;0,2;0,1"
        << "Importación detenida en la línea 3: ¿Absorbancia a 520 nm? Se añadió 1 muestra de las líneas "
           "anteriores.";
    // The thickness has to be a whole number, so 1,5 fails when it is converted. Typed by hand
    // this would raise an error box; during an import the same wording is embedded in the single
    // message that also says how many samples went in.
    QTest::newRow("a refused conversion gives the error box's text")
        << "file"
        << "Rosado;rosado;1,5;0,3;0,2;0,2;0,1"
        << "Importación detenida en la línea 3: '1,5' is not a valid integer value. Se añadió 1 muestra de "
           "las líneas anteriores.";
    QTest::newRow("a line the parser refuses")
        << "paste"
        << "Rosado;rosado;1;0,3;0,2;0,2"
        << "Importación detenida en la línea 3: hay 6 campos; se esperan 7: nombre, tipo de vino, espesor, "
           "A450, A520, A570, A630. Se añadió 1 muestra de las líneas anteriores.";
    QTest::newRow("an unknown wine type")
        << "file"
        << "Rosado;verde;1;0,3;0,2;0,2;0,1"
        << "Importación detenida en la línea 3: tipo de vino «verde» desconocido; se espera tinto, rosado, "
           "blanco o brandy. Se añadió 1 muestra de las líneas anteriores.";
}

void TestExchangeWindow::refusedLineStopsTheImport()
{
    QFETCH(QString, way);
    QFETCH(QString, line);
    QFETCH(QString, message);
    QSignalSpy changed(m_form.get(), &TForm1::tableChanged);
    // A valid sample follows the refused line. It must not reach the table: the import stops at
    // the first refusal and does not skip over it.
    importThrough(way,
                  QStringLiteral("Tinto A;tinto;1;0,35;0,50;0,40;0,12\n\n") + line
                      + QStringLiteral("\nTinto B;tinto;1;0,35;0,50;0,40;0,12\n"));
    QCOMPARE(m_messages->messages(), QStringList {message});
    QVERIFY(m_messages->errors().isEmpty());
    QCOMPARE(row(1), kTintoA); // the lines before stay
    // Nine empty strings: nothing of the refused line may be left behind, not even its label.
    QCOMPARE(row(2), QStringList(9));
    QCOMPARE(m_form->filaActual(), 2);
    // A stopped import still reports the change once, because the first sample did go in.
    QCOMPARE(changed.count(), 1);
}

void TestExchangeWindow::importStopsAtThe50SampleLimit()
{
    m_form->ImportarTexto(QStringLiteral("Primera;tinto;1;0,35;0,50;0,40;0,12\n"));
    m_messages->clear();
    // One row is taken already, so of the 52 samples offered 49 fit into rows 2 to 50, and M50,
    // M51 and M52 are left over.
    QString text;
    for (int i = 1; i <= 52; ++i)
        text += QStringLiteral("M%1;tinto;1;0,35;0,50;0,40;0,12\n").arg(i);
    importThrough(QStringLiteral("file"), text);
    // One message: what went in and what did not.
    QCOMPARE(
        m_messages->messages(),
        QStringList {"La tabla está llena (50 muestras): se añadieron 49 muestras y no se añadieron 3."});
    QCOMPARE(m_form->StatusBar1->currentMessage(), QStringLiteral("49 muestras añadidas a las filas 2–50"));
    QCOMPARE(m_form->Resultados1->cell(1, 1), QStringLiteral("Primera"));
    QCOMPARE(m_form->Resultados1->cell(1, 50), QStringLiteral("M49"));
    // With the last row filled, filaActual stays at 50 and does not move on to 51. The grid then
    // has 51 rows: the headings and the 50 samples.
    QCOMPARE(m_form->filaActual(), 50);
    QCOMPARE(m_form->Resultados1->rowCount(), 51);

    // On a full table an import overwrites row 50 once, as Calcular would, and stops.
    m_messages->clear();
    // As filaActual still points at row 50, the first pasted sample replaces M49 and counts as
    // added, while the second is refused. Without that stop every further line would overwrite the
    // same row.
    importThrough(QStringLiteral("paste"),
                  QStringLiteral("Otra;tinto;1;0,35;0,50;0,40;0,12\n"
                                 "Y otra;tinto;1;0,35;0,50;0,40;0,12\n"));
    QCOMPARE(m_form->Resultados1->cell(1, 50), QStringLiteral("Otra"));
    QCOMPARE(m_messages->messages(),
             QStringList {"La tabla está llena (50 muestras): se añadió 1 muestra y no se añadió 1."});
}

void TestExchangeWindow::importReadsWindows1252Files()
{
    const QString path = m_dir.filePath(QStringLiteral("cp1252.txt"));
    // The literal is split after \xF1 because a hex escape takes in every hex digit that follows,
    // and the "e" of "ejo" is one. The byte F1 is ñ in Windows-1252 and, followed by a plain
    // letter, is not valid UTF-8.
    QVERIFY(writeFile(path,
                      QByteArray("A\xF1"
                                 "ejo;blanco;10;0,2;0,1;0,05;0,01\r\n")));
    m_messages->fileAnswers.enqueue({path});
    m_form->Importarmediciones1->trigger();
    QCOMPARE(m_form->Resultados1->cell(1, 1), QStringLiteral("Añejo"));

    // A file with nothing to import says so and changes nothing.
    QVERIFY(writeFile(path, QByteArray("# only a comment\n\n")));
    m_messages->fileAnswers.enqueue({path});
    m_form->Importarmediciones1->trigger();
    // The list holds this one message, which also shows that the Windows-1252 import before it had
    // nothing to report.
    QCOMPARE(m_messages->messages(), QStringList {"No hay mediciones que importar."});
    QCOMPARE(m_form->filaActual(), 2);
}

void TestExchangeWindow::importTakesLoneCrsTabLinesAndStrayBytes()
{
    // Lone CRs end the lines (an old Mac file); a line of tabs is a
    // spreadsheet's empty row, skipped like a blank line.
    importThrough(QStringLiteral("paste"),
                  QStringLiteral("Tinto A;tinto;1;0,35;0,50;0,40;0,12\r\t\t\t\t\t\t\r"
                                 "Blanco\tblanco\t10\t0.2\t0.1\t0.05\t0.01\r"));
    QVERIFY2(m_messages->messages().isEmpty(), qPrintable(m_messages->messages().join('|')));
    QCOMPARE(m_form->filaActual(), 3);

    // UTF-8 but for one stray byte on line 2: read as UTF-8, and the line named.
    const QString path = m_dir.filePath(QStringLiteral("casi-utf8.txt"));
    QVERIFY(writeFile(path,
                      QByteArray("\xC3\x91"
                                 "and\xC3\xBA;tinto;1;0,35;0,50;0,40;0,12\n"
                                 "Rueda\xE9;blanco;10;0,2;0,1;0,05;0,01\n")));
    m_messages->fileAnswers.enqueue({path});
    m_form->Importarmediciones1->trigger();
    QCOMPARE(m_messages->messages(),
             QStringList {QStringLiteral("El archivo \"%1\" es UTF-8 salvo en la línea 2, que tiene bytes no "
                                         "válidos: se leen como \uFFFD.")
                              .arg(path)});
    // Rows 1 and 2 hold the samples pasted above, so the file's two lines land in rows 3 and 4.
    QCOMPARE(m_form->Resultados1->cell(1, 3), QStringLiteral("Ñandú"));
    QCOMPARE(m_form->Resultados1->cell(1, 4), QStringLiteral("Rueda\uFFFD"));
}

void TestExchangeWindow::excelExportWritesTheTable()
{
    m_form->ImportarTexto(kTwoSamples);
    const QString path = m_dir.filePath(QStringLiteral("tabla.xlsx"));
    m_messages->fileAnswers.enqueue({path});
    m_form->ExportarExcel1->trigger();
    QVERIFY2(m_messages->errors().isEmpty(), qPrintable(m_messages->errors().join('|')));
    QCOMPARE(m_messages->fileDialogs.last().filter, QStringLiteral("Libro de Excel (*.xlsx)"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An xlsx workbook is a zip package, and these four bytes open a zip's first entry. The
    // contents of the sheet are not examined here.
    QVERIFY2(file.read(4) == QByteArray("PK\x03\x04"), "not a zip package");
    QCOMPARE(m_form->StatusBar1->currentMessage(), QStringLiteral("Exportado: tabla.xlsx"));
}

void TestExchangeWindow::excelExportCutsAnOverlongLabel()
{
    m_form->ImportarTexto(kTwoSamples);
    const qsizetype before = m_messages->messages().size(); // the import may say what it added
    // Longer than the 32,767 characters an Excel cell can hold, so the export has to shorten it.
    const QString label(40000, QLatin1Char('x'));
    m_form->Resultados1->setCell(1, 2, label);
    const QString path = m_dir.filePath(QStringLiteral("larga.xlsx"));
    m_messages->fileAnswers.enqueue({path});
    m_form->ExportarExcel1->trigger();
    // Written, with the row named in Spanish; the table keeps the whole label.
    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(m_messages->messages().size(), before + 1);
    QCOMPARE(
        m_messages->messages().last(),
        QStringLiteral("Exportado: larga.xlsx. Una celda de Excel admite 32.767 caracteres: el texto de la "
                       "fila 2 se ha cortado en el libro; la tabla no cambia."));
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(m_form->Resultados1->cell(1, 2), label);
}

void TestExchangeWindow::csvIsReadBackAsNumbersBySpreadsheet_data()
{
    QTest::addColumn<int>("filterChoice");
    QTest::addColumn<QString>("infilter");
    QTest::addColumn<QByteArray>("firstRow");

    // The first number of the import filter is the character code of the separator, 59 for a
    // semicolon and 44 for a comma, and has to agree with the export filter that filterChoice
    // selects. firstRow is the first sample's line, which follows the headings in the file.
    QTest::newRow("semicolon and decimal comma, read as Spanish")
        << 0 << "CSV:59,34,76,1,,3082"
        << QByteArray("Tinto A;27,710;19,724;20,878;51,5;40,75;0,78;40,75;0,56\r\n");
    QTest::newRow("comma and decimal point, read as English")
        << 1 << "CSV:44,34,76,1,,1033"
        << QByteArray("Tinto A,27.710,19.724,20.878,51.5,40.75,0.78,40.75,0.56\r\n");
}

void TestExchangeWindow::csvIsReadBackAsNumbersBySpreadsheet()
{
    QFETCH(int, filterChoice);
    QFETCH(QString, infilter);
    QFETCH(QByteArray, firstRow);

    // The second label contains quotes and a comma. In the comma format it would fall apart into
    // two fields unless the export quotes it and doubles the inner quotes.
    m_form->ImportarTexto(QStringLiteral("Tinto A;tinto;1;0,35;0,50;0,40;0,12\n"
                                         "Rueda \"B\", 2;blanco;10;0,2;0,1;0,05;0,01\n"));
    const QString path = m_dir.filePath(QStringLiteral("tabla.csv"));
    m_messages->fileAnswers.enqueue({path});
    m_messages->filterAnswers.enqueue(filterChoice == 0
                                          ? QStringLiteral("CSV (punto y coma, coma decimal) (*.csv)")
                                          : QStringLiteral("CSV (coma, punto decimal) (*.csv)"));
    m_form->ExportarCSV1->trigger();
    QVERIFY2(m_messages->errors().isEmpty(), qPrintable(m_messages->errors().join('|')));
    QCOMPARE(m_messages->fileDialogs.last().filter,
             QStringLiteral("CSV (punto y coma, coma decimal) (*.csv);;CSV (coma, punto decimal) (*.csv)"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const char separator = filterChoice == 0 ? ';' : ',';
    // The file opens with a UTF-8 byte order mark. Splitting at the line feed leaves the carriage
    // return on the piece, hence the \r in the expected text; the headings are written with
    // semicolons and converted to the separator under test.
    QCOMPARE(bytes.split('\n').at(0),
             QByteArray("\xEF\xBB\xBFMuestra;X;Y;Z;L*;C*;h*;a*;b*\r").replace(';', separator));
    QCOMPARE(bytes.split('\n').at(1) + '\n', firstRow);
    QCOMPARE(m_form->StatusBar1->currentMessage(), QStringLiteral("Exportado: tabla.csv"));
    // The next export proposes the same folder.
    m_form->ExportarCSV1->trigger();
    // No answer is queued for this second export, so it is cancelled. The dialog is recorded with
    // the folder it proposed, and the file already written stays as it is for the reading below.
    QCOMPARE(m_messages->fileDialogs.last().folder, m_dir.path());

    SKIP_IF_LEFT_FOR_LATER(QStringLiteral("soffice"));
    SKIP_OR_FAIL_IF_MISSING(findProgram(QStringLiteral("soffice")),
                            "LibreOffice (soffice; Debian package libreoffice-calc-nogui)");
    const QString sheet = readBySpreadsheet(path, infilter, QStringLiteral("C.UTF-8"));
    QVERIFY(!sheet.isEmpty());

    // Every value arrives as a number, the labels as texts.
    const QStringList values = numberCells(sheet);
    QCOMPARE(values.size(), 16);
    QCOMPARE(values.mid(0, 8),
             (QStringList {"27.71", "19.724", "20.878", "51.5", "40.75", "0.78", "40.75", "0.56"}));
    // The writer may escape quotation marks in text or leave them plain; both are valid XML for
    // the same label.
    QVERIFY2(sheet.contains(QStringLiteral("<text:p>Rueda &quot;B&quot;, 2</text:p>"))
                 || sheet.contains(QStringLiteral("<text:p>Rueda \"B\", 2</text:p>")),
             qPrintable(sheet.right(3000)));
    QVERIFY(sheet.contains(QStringLiteral("<text:p>Muestra</text:p>")));
}

void TestExchangeWindow::pdfReportIsAnA4PageWithTheTableAndPictures_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("pages");
    // The pages expected for each size: three samples leave the two pictures on page 1, while
    // fifty rows fill it and push them to page 2.
    QTest::newRow("a short table leaves room for the pictures") << 3 << 1;
    QTest::newRow("a full table sends the pictures to a second page") << 50 << 2;
}

void TestExchangeWindow::pdfReportIsAnA4PageWithTheTableAndPictures()
{
    QFETCH(int, samples);
    QFETCH(int, pages);
    QString text = QStringLiteral("Gris;blanco;10;0;0;0;0\n"); // L* 100, a* = b* = 0
    for (int i = 2; i <= samples; ++i)
        text += QStringLiteral("Tinto %1;tinto;1;0,35;0,50;0,40;0,12\n").arg(i);
    m_form->ImportarTexto(text);
    // Column 8 is a*. Without a readable a* row 2 has no colour, yet the report must still be
    // written, leaving out that one swatch.
    m_form->Resultados1->setCell(8, 2, QStringLiteral("no es un número")); // this row gets no swatch
    m_messages->clear();

    const QString path = m_dir.filePath(QStringLiteral("informe.pdf"));
    m_messages->fileAnswers.enqueue({path});
    m_form->ExportarPDF1->trigger();
    QVERIFY2(m_messages->errors().isEmpty(), qPrintable(m_messages->errors().join('|')));

    const ToolResult info = runTool(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.exitCode == 0, qPrintable(info.output));
    // The line feed at the end of the pattern keeps an expected 1 from matching a count such as
    // 12.
    QVERIFY2(info.output.contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(pages))),
             qPrintable(info.output));
    QVERIFY2(info.output.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(info.output));
    QCOMPARE(m_form->StatusBar1->currentMessage(), QStringLiteral("Exportado: informe.pdf"));

    // The two pictures go in losslessly, each pixel a square of whole pixels,
    // so that no viewer blurs their lines.
    const ToolResult images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    QVERIFY2(images.exitCode == 0, qPrintable(images.output));
    // The listing begins with two heading lines, dropped by mid(2). Filtering on "image" then
    // leaves the pictures themselves, without lines of other types such as masks.
    const QStringList imageLines
        = images.output.split(QLatin1Char('\n')).mid(2).filter(QStringLiteral("image"));
    QCOMPARE(imageLines.size(), 2);
    for (const QString &line : imageLines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        QVERIFY2(fields.value(8) != QStringLiteral("jpeg"), qPrintable(line));
        // Fields count from 0: field 3 is the width and field 8 the encoding. The source pictures
        // are 303 and 35 pixels wide, so a width divisible by 1212 or 140 means that they were
        // enlarged by a whole multiple of four.
        QVERIFY2(fields.value(3).toInt() % (4 * 303) == 0 || fields.value(3).toInt() % (4 * 35) == 0,
                 qPrintable(line));
    }

    const ToolResult pdfText
        = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    QVERIFY2(pdfText.output.contains(QStringLiteral("ZINTRA - Coordenadas")), qPrintable(pdfText.output));
    QVERIFY(pdfText.output.contains(QStringLiteral("Coordenadas con iluminante D65 y observador 10º")));
    // The swatches' labels: every row with a colour, the broken one left out.
    QVERIFY2(pdfText.output.contains(QStringLiteral("1 Gris")), qPrintable(pdfText.output));
    QVERIFY(pdfText.output.contains(QStringLiteral("3 Tinto 3")));
    // The digit guards matter in the fifty-row case, where the legitimate label "22 Tinto 22"
    // contains "2 Tinto 2".
    QVERIFY(!pdfText.output.contains(QRegularExpression(QStringLiteral("(?<![0-9])2 Tinto 2(?![0-9])"))));
}

// The class with Q_OBJECT is defined in a source file and not in a header, so moc's output has to
// be included after it, or the program would not link.
QTEST_MAIN(TestExchangeWindow)
#include "tst_exchangewindow.moc"
