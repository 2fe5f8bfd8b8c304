// The Espectros window driven through its controls and the dialog seam:
// import (a refused file changes nothing), edit a path and a reference, add
// to the results table with Calculate's rules, the 50-row limit; the plot's
// module missing or broken.

#include "app/windows/spectraplot.h"
#include "app/windows/spectrawindow.h"
#include "colour/formatocelda.h"
#include "compare/colourdifference.h"
#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/stringgrid.h"
#include "spectra/fullspectrum.h"
#include "spectra/reader.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

// A figure as the window shows it: the results table's cell format, with
// the windows' decimal comma.
QString shown(double value, int precision, int decimals)
{
    return platform::withDecimalComma(
        QString::fromStdString(colour::FormatoCelda(value, precision, decimals)));
}

// A file with `samples` columns named "<prefix>1", "<prefix>2"...: sample k
// has absorbance 0.1·k at every wavelength, plus a slope.
QByteArray spectrumFile(int samples, const QByteArray &prefix)
{
    // The header row holds "nm" and then one name per sample: two samples with the prefix "Tinto "
    // give "nm;Tinto 1;Tinto 2". Fields are split by semicolons because the comma is taken as the
    // decimal mark.
    QByteArray bytes = "nm";
    for (int k = 1; k <= samples; ++k)
        bytes += ";" + prefix + QByteArray::number(k);
    bytes += "\n";
    for (int nm = 380; nm <= 780; nm += 5) {
        bytes += QByteArray::number(nm);
        // Sample 1 falls from 0,5 at 380 nm to 0,1 at 780 nm, passing 0,38 at 500 nm.
        // QByteArray::number writes a point, so it is swapped for a comma.
        for (int k = 1; k <= samples; ++k)
            bytes += ";" + QByteArray::number(0.1 * k + (780 - nm) / 1000.0).replace('.', ',');
        bytes += "\n";
    }
    return bytes;
}

} // namespace

class tst_SpectraWindow : public QObject, public MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { createWindow(); }
    void cleanup() { destroyWindow(); }
    void madeOnceAndKept();
    void importRefusesAFileWhole();
    void progressClosesBeforeARefusal();
    void importsAnInstrumentsOwnFile();
    void exportsJcamp();
    void resultCells_data();
    void resultCells();
    void editPathAndReference();
    void addToTable();
    void partialRangesStayListed();
    void fiftyRowLimit();
    void escapeClosesTheListFirst_data();
    void escapeClosesTheListFirst();
    void plotColoursLegendAndRemoval();
    void legendCountsTheRest_data();
    void legendCountsTheRest();
    void redrawnPlotHasOneSetOfAxes();
    void shortPlotCutsNoAxisLabel_data();
    void shortPlotCutsNoAxisLabel();
    void plotModuleMissingOrBroken_data();
    void plotModuleMissingOrBroken();

private:
    SpectraWindow *open();
    // Writes through the model with the default edit role, so the window's own checks run without
    // an editor being opened. Rows and columns count from 0, in the table's current order.
    static void edit(SpectraWindow *window, int row, int column, const QString &text)
    {
        QAbstractItemModel *model = window->Tabla->model();
        model->setData(model->index(row, column), text);
    }
    void importFiles(const QStringList &names);
    // Only builds the path; the file need not exist, which the missing module's row relies on.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Lives as long as the test object and deletes the folder with it, so files written once serve
    // every test.
    QTemporaryDir m_dir;
};

void tst_SpectraWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // the windows' places stay out of the user's settings
    QVERIFY(m_dir.isValid());
    // Two samples on their own wavelengths: 400–700 nm every 5 nm, and
    // 401–700 nm every 10 nm, which allows no colour nor 450 nm.
    QByteArray ranges = "Corto,,Estrecho,\nWavelength (nm),Abs,Wavelength (nm),Abs\n";
    for (int i = 0; i <= 60; ++i) {
        ranges += QByteArray::number(400 + 5 * i) + ",0.3,";
        ranges += i < 30 ? QByteArray::number(401 + 10 * i) + ",0.-0005\n" : ",\n";
    }
    ranges.replace("0.-0005", "-0.0005");
    QByteArray broken = spectrumFile(1, "X");
    broken.replace("\n500;", "\n500;x");
    const QList<QPair<QString, QByteArray>> files = {{"dos.csv", spectrumFile(2, "Tinto ")},
                                                     {"roto.csv", broken},
                                                     {"muchos.csv", spectrumFile(52, "M")},
                                                     {"trescientos.csv", spectrumFile(300, "T")},
                                                     {"rangos.csv", ranges}};
    for (const auto &[name, bytes] : files) {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QVERIFY(QDir(m_dir.path()).mkdir("carpeta"));
}

// Goes through the menu action as a user would, then asks the form for the window. The first call
// makes it and later calls show the same one again.
SpectraWindow *tst_SpectraWindow::open()
{
    m_form->Espectros1->trigger();
    return m_form->spectraWindow();
}

// The window must already be open, since its pointer is used unchecked. The answer has to be
// queued before the click, because the import asks for its files while the click is being handled.
void tst_SpectraWindow::importFiles(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << file(name);
    m_messages->fileAnswers.enqueue(paths);
    QTest::mouseClick(m_form->spectraWindow()->Importar, Qt::LeftButton);
}

void tst_SpectraWindow::madeOnceAndKept()
{
    // Nothing is made until the action is first triggered.
    QVERIFY(!m_form->spectraWindow());
    SpectraWindow *window = open();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->parentWidget(), m_form.get());
    QVERIFY(!window->isModal());
    // Closing only hides the window. If it were deleted on close, the pointer compared next would
    // be dangling and the imported spectra would be lost.
    window->close();
    QCOMPARE(open(), window);
    QVERIFY(window->isVisible());
}

// The progress box is gone while the person reads a refusal, and does not
// come up over it a second later to take the Enter meant for it.
void tst_SpectraWindow::progressClosesBeforeARefusal()
{
    SpectraWindow *window = open();
    bool progressShown = true;
    m_messages->onError = [&] {
        QTest::qWait(1300); // past the box's delay
        const auto boxes = window->findChildren<QProgressDialog *>();
        progressShown
            = std::any_of(boxes.begin(), boxes.end(), [](QWidget *box) { return box->isVisible(); });
    };
    importFiles({"roto.csv", "dos.csv"});
    m_messages->onError = nullptr;
    QCOMPARE(m_messages->errors().size(), 1);
    QVERIFY(!progressShown);
    QCOMPARE(window->Tabla->model()->rowCount(), 2); // the file after it is read all the same
}

void tst_SpectraWindow::importRefusesAFileWhole()
{
    SpectraWindow *window = open();
    importFiles({"dos.csv", "roto.csv"});
    QCOMPARE(m_messages->fileDialogs.size(), 1);
    QCOMPARE(m_messages->fileDialogs[0].title, QString("Importar espectros"));
    QVERIFY(m_messages->fileDialogs[0].multipleFiles);
    QVERIFY(m_messages->fileDialogs[0].size.width() >= 800); // wide enough for its columns
    QCOMPARE(m_messages->errors(),
             QStringList {QString("«%1», línea 26: «x0,38» no es un número").arg(file("roto.csv"))});
    QCOMPARE(window->Tabla->model()->rowCount(), 2);
    // The status line counts what was read, the refused file too.
    QCOMPARE(window->Estado->text(), QString("Importado: 1 de 2 archivos, 2 muestras"));

    QCOMPARE(window->cellText(0, SpectraWindow::Nombre), QString("Tinto 1"));
    QCOMPARE(window->cellText(1, SpectraWindow::Archivo), QString("dos.csv"));

    // The main window's wine type (red, 2 mm) and the measured path (10 mm).
    const auto read = spectra::readSpectrumFile(file("dos.csv").toStdString());
    const auto expected = spectra::referenceColour(read[1], 10, 2);
    QCOMPARE(window->cellText(1, SpectraWindow::L), shown(expected.L, 3, 1));
    QCOMPARE(window->cellText(1, SpectraWindow::A), shown(expected.a, 4, 2));
    QVERIFY(window->rows()[1].quick.has_value());
    // ΔE00 of the quick result from the reference, each worked apart from the window.
    const auto quick = spectra::fourWavelengthColour(read[1], 10, 2);
    const double deltaE00
        = compare::deltaE00({expected.L, expected.a, expected.b}, {quick.L, quick.a, quick.b});
    QVERIFY2(deltaE00 >= 0.01, qPrintable(QString::number(deltaE00))); // shows as more than "0.00"
    QCOMPARE(window->cellText(1, SpectraWindow::DeltaE00),
             QString::number(deltaE00, 'f', 2).replace(u'.', u','));

    // A folder, then a bad measured path: nothing changes.
    m_messages->clear();
    importFiles({"carpeta"});
    QCOMPARE(m_messages->errors(), QStringList {QString("«%1» es una carpeta").arg(file("carpeta"))});
    QCOMPARE(m_messages->fileDialogs[0].folder, m_dir.path()); // where the last import chose its file
    window->EspesorMedido->setText("0");
    m_messages->clear();
    importFiles({"dos.csv"});
    QCOMPARE(m_messages->errors(), QStringList {"«0» no es un espesor válido"});
    QCOMPARE(m_messages->fileDialogs.size(), 0);
    QCOMPARE(window->Tabla->model()->rowCount(), 2);
}

void tst_SpectraWindow::exportsJcamp()
{
    SpectraWindow *window = open();
    QTest::mouseClick(window->ExportarJcamp, Qt::LeftButton);
    QCOMPARE(m_messages->messages(), QStringList {"Importe antes los espectros que quiere exportar"});
    importFiles({"dos.csv"});
    edit(window, 1, SpectraWindow::Nombre, "Garnacha");
    // Nothing selected: every sample, under the names the table shows.
    window->Tabla->clearSelection();
    m_messages->clear();
    m_messages->fileAnswers.enqueue({file("dos.jdx")});
    QTest::mouseClick(window->ExportarJcamp, Qt::LeftButton);
    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(m_messages->fileDialogs[0].title, QString("Exportar JCAMP-DX"));
    QCOMPARE(m_messages->fileDialogs[0].fileName, QString("espectros.jdx"));
    QCOMPARE(window->Estado->text(), QString("Exportado: 2 muestras a dos.jdx"));
    const auto back = spectra::readSpectrumFile(file("dos.jdx").toStdString());
    QCOMPARE(back.size(), std::size_t(2));
    QCOMPARE(back[1].name, std::string("Garnacha"));
    QCOMPARE(back[0].absorbances, window->rows()[0].spectrum.absorbances);
    QCOMPARE(back[1].absorbances, window->rows()[1].spectrum.absorbances);

    // The selected sample alone; a cancelled dialog writes nothing.
    window->Tabla->selectRow(1);
    m_messages->clear();
    m_messages->fileAnswers.enqueue({});
    QTest::mouseClick(window->ExportarJcamp, Qt::LeftButton);
    QCOMPARE(m_messages->fileDialogs[0].fileName, QString("Garnacha.jdx"));
    QVERIFY(!QFile::exists(file("Garnacha.jdx")));
    m_messages->fileAnswers.enqueue({file("carpeta")});
    QTest::mouseClick(window->ExportarJcamp, Qt::LeftButton);
    QCOMPARE(m_messages->errors(), QStringList {QString("«%1» es una carpeta").arg(file("carpeta"))});
}

void tst_SpectraWindow::importsAnInstrumentsOwnFile()
{
    // A GRAMS SPC file as a UV-Vis instrument saves it: one subfile of 81
    // float absorbances from 380 to 780 nm (the format's public layout).
    QByteArray bytes(512, '\0');
    bytes[1] = 0x4B; // new format, little-endian
    bytes[3] = char(-128); // float Y
    // The point count must agree with both the range and the loop below: 380 to 780 nm in steps of
    // 5 is 81 points.
    const qint32 points = 81, subfiles = 1;
    const double first = 380, last = 780;
    // memcpy copies the host's own byte order, which has to be little-endian to match the format
    // byte set above. The fixed-size types keep each field at its exact width.
    std::memcpy(bytes.data() + 4, &points, 4);
    std::memcpy(bytes.data() + 8, &first, 8);
    std::memcpy(bytes.data() + 16, &last, 8);
    std::memcpy(bytes.data() + 24, &subfiles, 4);
    bytes[28] = 3; // nm
    bytes[29] = 2; // absorbance
    // The subfile's own 32-byte header follows the 512-byte main one. It must be appended before
    // the next line writes into it, at offset 513, where the float mark is repeated.
    bytes += QByteArray(32, '\0');
    bytes[512 + 1] = char(-128);
    // Adds 81 × 4 = 324 bytes, for a file of 512 + 32 + 324 = 868. A value of 0.25 is exact in a
    // float, so nothing is lost in writing it.
    for (int i = 0; i < points; ++i) {
        const float value = 0.25f;
        bytes.append(reinterpret_cast<const char *>(&value), 4);
    }
    QFile instrumentFile(m_dir.filePath("equipo.spc"));
    QVERIFY(instrumentFile.open(QIODevice::WriteOnly));
    QCOMPARE(instrumentFile.write(bytes), bytes.size());
    // The QFile stays in scope during the import, so it is closed by hand; otherwise buffered
    // bytes might not be on disk yet.
    instrumentFile.close();

    SpectraWindow *window = open();
    importFiles({"equipo.spc"});
    QVERIFY2(m_messages->errors().isEmpty(), qPrintable(m_messages->errors().join('\n')));
    const QString filter = m_messages->fileDialogs[0].filter;
    QVERIFY2(filter.contains("*.spc") && filter.contains("*.jws"), qPrintable(filter));
    QCOMPARE(window->Tabla->model()->rowCount(), 1);
    // This file brings no sample name, so the row takes the file's name without its extension.
    QCOMPARE(window->cellText(0, SpectraWindow::Nombre), QString("equipo"));
    // The row remembers which reader took the file, which shows that it was read as an instrument
    // file and not as text.
    QCOMPARE(window->rows()[0].spectrum.reader, spectra::FileReader::Grams);
}

void tst_SpectraWindow::resultCells_data()
{
    // Each figure as the results table writes the same quantity.
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("quick"); // the four-wavelength result, else the reference
    QTest::addColumn<char>("quantity");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("decimals");
    // Precision and decimals go straight to FormatoCelda: 3 and 1 for lightness, 4 and 2 for the
    // others. Lightness has a row for each of its two columns, so a column wired to the wrong
    // result fails under its own name.
    QTest::newRow("L*: one decimal") << int(SpectraWindow::L) << false << 'L' << 3 << 1;
    QTest::newRow("a*: two decimals") << int(SpectraWindow::A) << false << 'a' << 4 << 2;
    QTest::newRow("b*: two decimals") << int(SpectraWindow::B) << false << 'b' << 4 << 2;
    QTest::newRow("C*: two decimals") << int(SpectraWindow::C) << false << 'C' << 4 << 2;
    QTest::newRow("h*: two decimals") << int(SpectraWindow::H) << false << 'h' << 4 << 2;
    QTest::newRow("quick L*: one decimal") << int(SpectraWindow::L4) << true << 'L' << 3 << 1;
    QTest::newRow("quick a*: two decimals") << int(SpectraWindow::A4) << true << 'a' << 4 << 2;
    QTest::newRow("quick b*: two decimals") << int(SpectraWindow::B4) << true << 'b' << 4 << 2;
}

void tst_SpectraWindow::resultCells()
{
    QFETCH(int, column);
    QFETCH(bool, quick);
    QFETCH(char, quantity);
    QFETCH(int, precision);
    QFETCH(int, decimals);
    SpectraWindow *window = open();
    importFiles({"dos.csv"});
    const auto read = spectra::readSpectrumFile(file("dos.csv").toStdString());
    const colour::Coordenadas c
        = quick ? spectra::fourWavelengthColour(read[1], 10, 2) : spectra::referenceColour(read[1], 10, 2);
    const double value = quantity == 'L' ? c.L
        : quantity == 'a'                ? c.a
        : quantity == 'b'                ? c.b
        : quantity == 'C'                ? c.C
                                         : c.h;
    QCOMPARE(window->cellText(1, column), shown(value, precision, decimals));
}

void tst_SpectraWindow::editPathAndReference()
{
    SpectraWindow *window = open();
    importFiles({"dos.csv"});
    const auto read = spectra::readSpectrumFile(file("dos.csv").toStdString());

    edit(window, 0, SpectraWindow::Espesor, "1");
    QCOMPARE(window->rows()[0].path, 1.0);
    QCOMPARE(window->cellText(0, SpectraWindow::L), shown(spectra::referenceColour(read[0], 1, 2).L, 3, 1));

    m_messages->clear();
    edit(window, 0, SpectraWindow::Espesor, "2,5 mm");
    QCOMPARE(m_messages->errors(), QStringList {"«2,5 mm» no es un espesor válido"});
    QCOMPARE(window->cellText(0, SpectraWindow::Espesor), QString("1"));
    QCOMPARE(window->rows()[0].path, 1.0);

    // The list of reference paths, from the keyboard: F2 opens it, worded
    // as the main window's wine types. Only row 1 is selected: row 2 stays.
    window->Tabla->clearSelection();
    window->Tabla->selectRow(0);
    const QModelIndex reference = window->Tabla->model()->index(0, SpectraWindow::Referencia);
    QCOMPARE(window->cellText(0, SpectraWindow::Referencia), QString("Tinto, Rosado (2 mm)"));
    window->Tabla->setCurrentIndex(reference);
    window->Tabla->edit(reference);
    auto *list = window->Tabla->findChild<QComboBox *>();
    QVERIFY(list);
    QCOMPARE(list->currentText(), QString("Tinto, Rosado (2 mm)"));
    list->setCurrentIndex(1);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(window->cellText(0, SpectraWindow::Referencia), QString("Blanco, Brandy (10 mm)"));
    QCOMPARE(window->rows()[0].referencePath, 10);
    QCOMPARE(window->rows()[1].referencePath, 2);
    QCOMPARE(window->cellText(0, SpectraWindow::L), shown(spectra::referenceColour(read[0], 1, 10).L, 3, 1));

    // Every selected row at once, from the list above the table.
    window->Tabla->selectAll();
    QCOMPARE(window->ReferenciaSeleccion->currentText(), QString("Blanco, Brandy (10 mm)"));
    window->ReferenciaSeleccion->setFocus();
    QTest::keyClick(window->ReferenciaSeleccion, Qt::Key_Up);
    QCOMPARE(window->rows()[0].referencePath, 2);
    QCOMPARE(window->rows()[1].referencePath, 2);
    QCOMPARE(window->cellText(1, SpectraWindow::L), shown(spectra::referenceColour(read[1], 10, 2).L, 3, 1));
}

void tst_SpectraWindow::addToTable()
{
    SpectraWindow *window = open();
    importFiles({"dos.csv"});
    edit(window, 1, SpectraWindow::Nombre, "Crianza");
    // Counts notices to the rest of the program: a click that adds nothing sends none, and one
    // that adds two samples sends one, not two.
    QSignalSpy changed(m_form.get(), &TForm1::tableChanged);

    window->Tabla->clearSelection();
    m_messages->clear();
    QTest::mouseClick(window->Anadir, Qt::LeftButton);
    QCOMPARE(m_messages->messages(), QStringList {"Seleccione las muestras que quiere añadir a la tabla"});
    QCOMPARE(changed.count(), 0);

    // Numbering on, from 7: the labels are numbered as Calculate numbers them.
    m_numbering->RadioButton1->setChecked(true);
    // Two samples take the numbers 7 and 8, leaving 9 as the next. The number is joined without a
    // space, so "Tinto 1" becomes "Tinto 17" and "Crianza" becomes "Crianza8".
    m_form->setNumOrden(7);
    m_messages->clear();
    window->Tabla->selectAll();
    QTest::mouseClick(window->Anadir, Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    // Rows 1 and 2 are filled, so the next sample goes to row 3. Cells are addressed as column,
    // then row.
    QCOMPARE(m_form->filaActual(), 3);
    QCOMPARE(m_form->numOrden(), 9);
    QCOMPARE(m_form->Resultados1->cell(1, 1), QString("Tinto 17"));
    QCOMPARE(m_form->Resultados1->cell(1, 2), QString("Crianza8"));
    QCOMPARE(m_form->StatusBar1->currentMessage(), QString("2 muestras añadidas a las filas 1–2"));
    QVERIFY(m_messages->messages().isEmpty());
    // The table receives the reference colour, not the quick one: eight texts in columns 2 to 9,
    // after the label in column 1.
    const auto cells = colour::celdasResultado(window->rows()[1].reference);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(m_form->Resultados1->cell(2 + i, 2), QString::fromStdString(cells[std::size_t(i)]));
}

void tst_SpectraWindow::partialRangesStayListed()
{
    SpectraWindow *window = open();
    importFiles({"rangos.csv"});
    QCOMPARE(window->rows().size(), std::size_t(2));
    const auto tip = [&](int row, int column) {
        return window->Tabla->model()->index(row, column).data(Qt::ToolTipRole).toString();
    };
    QCOMPARE(window->cellText(0, SpectraWindow::Metodo), QString("Abreviado 400–700 nm"));
    QCOMPARE(window->cellText(0, SpectraWindow::L), QString("94,8")); // 0.3 at 10 mm, referred to 2 mm
    QCOMPARE(window->cellText(0, SpectraWindow::DeltaE00), QString("0,48"));
    QCOMPARE(tip(0, SpectraWindow::Metodo),
             QString("Espectro abreviado 400–700 nm: no cubre de 380 a 780 nm (va de 400 a 700 nm); los "
                     "extremos toman el valor medido más cercano"));
    // Listed with its reason, its baseline noise said, nothing computed over its gaps.
    QCOMPARE(window->cellText(1, SpectraWindow::Metodo), QString("Sin color"));
    for (const int column :
         {SpectraWindow::L, SpectraWindow::L4, SpectraWindow::DeltaE00, SpectraWindow::Intensidad})
        QCOMPARE(window->cellText(1, column), QString("—"));
    QCOMPARE(tip(1, SpectraWindow::Metodo),
             QString("Sin color CIELab: no cubre de 400 a 700 nm (va de 401 a 691 nm) — mida en el equipo al "
                     "menos de 400 a 700 nm, mejor de 380 a 780 nm\n"
                     "30 absorbancias negativas hasta -0,0005 (ruido de la línea base), conservadas como se "
                     "midieron"));
    QCOMPARE(
        tip(1, SpectraWindow::L4),
        QString("450 nm cae en un salto de 10 nm entre 441 y 451 nm (el máximo es 5 nm) — mida en el equipo "
                "con pasos de 5 nm o menos alrededor de esa longitud de onda"));

    // Both selected: the abridged one goes into the table, the other is named.
    m_messages->clear();
    window->Tabla->selectAll();
    QTest::mouseClick(window->Anadir, Qt::LeftButton);
    QCOMPARE(m_form->Resultados1->cell(1, 1), QString("Corto"));
    QCOMPARE(m_form->filaActual(), 2);
    QCOMPARE(
        m_messages->messages(),
        QStringList {"Sin color CIELab, no se añaden a la tabla:\n«Estrecho»: no cubre de 400 a 700 nm (va "
                     "de 401 a 691 nm) — mida en el equipo al menos de 400 a 700 nm, mejor de 380 a 780 nm"});
    QCOMPARE(window->Estado->text(), QString("Añadido a la tabla: 1 muestra; 1 sin color"));
}

void tst_SpectraWindow::fiftyRowLimit()
{
    SpectraWindow *window = open();
    importFiles({"muchos.csv"});
    QCOMPARE(window->Tabla->model()->rowCount(), 52);
    QSignalSpy changed(m_form.get(), &TForm1::tableChanged);
    m_messages->clear();
    window->Tabla->selectAll();
    QTest::mouseClick(window->Anadir, Qt::LeftButton);
    // Of 52 selected samples the first 50 fit and 2 are left out. What fits is kept, and the
    // message says how many were not added.
    QCOMPARE(
        m_messages->messages(),
        QStringList {"La tabla está llena (50 muestras): se añadieron 50 muestras y no se añadieron 2."});
    QCOMPARE(m_form->StatusBar1->currentMessage(), QString("50 muestras añadidas a las filas 1–50"));
    QCOMPARE(changed.count(), 1);
    // The current row stops at 50 instead of moving on to 51, which is why a later sample lands on
    // the last row. The grid itself has 51 rows because samples start at row 1.
    QCOMPARE(m_form->filaActual(), 50);
    QCOMPARE(m_form->Resultados1->cell(1, 50), QString("M50"));
    QCOMPARE(m_form->Resultados1->rowCount(), 51);

    // Once full, one more sample overwrites row 50, as Calculate does.
    m_messages->clear();
    window->Tabla->clearSelection();
    // Table rows count from 0, so row 51 is the last sample, "M52".
    window->Tabla->selectRow(51);
    QTest::mouseClick(window->Anadir, Qt::LeftButton);
    QCOMPARE(m_messages->messages(), QStringList {"La tabla está llena (50 muestras): se añadió 1 muestra."});
    QCOMPARE(m_form->Resultados1->cell(1, 50), QString("M52"));

    // Calculate keeps its own message.
    m_messages->clear();
    // Every input is filled with a valid value, so that the row limit is the only thing left for
    // Calculate to complain about.
    m_form->NomMuestra->setText("Uno");
    m_form->Espesor->setText("1");
    for (QLineEdit *box : {m_form->PrimLong, m_form->SegLong, m_form->TercLong, m_form->CuartLong})
        box->setText("0,1");
    m_form->CalcularClick();
    QCOMPARE(m_messages->messages(), QStringList {"Numero máximo de muestras = 50"});
}

void tst_SpectraWindow::escapeClosesTheListFirst_data()
{
    QTest::addColumn<int>("column"); // -1: the Valores list
    QTest::addColumn<bool>("openList"); // Alt+Down on the list
    QTest::newRow("Valores list open") << -1 << true;
    QTest::newRow("reference cell's list open") << int(SpectraWindow::Referencia) << true;
    // F2 opens the editor with its list still shut, so the first Escape must end the edit and
    // leave the window open.
    QTest::newRow("reference cell's editor") << int(SpectraWindow::Referencia) << false;
    QTest::newRow("name cell's editor") << int(SpectraWindow::Nombre) << false;
}

// One Escape closes one layer, innermost first: the open list, then the cell's editor, then the
// window. The Valores list takes two presses, the reference cell with its list open takes three,
// and an editor alone takes two.
void tst_SpectraWindow::escapeClosesTheListFirst()
{
    QFETCH(int, column);
    QFETCH(bool, openList);
    SpectraWindow *window = open();
    importFiles({"dos.csv"});
    window->activateWindow();
    // Focus and key presses are only dependable in the active window, and activation is granted by
    // the window system some time after it is asked for.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget *list = window->Valores;
    if (column >= 0) {
        window->Tabla->setFocus();
        window->Tabla->setCurrentIndex(window->Tabla->model()->index(0, column));
        QTest::keyClick(window->Tabla, Qt::Key_F2);
        // The editor takes the focus as it opens. Its parent being the table's viewport proves
        // that keys now go to a cell editor and not to the table.
        list = QApplication::focusWidget();
        QVERIFY(list && list->parentWidget() == window->Tabla->viewport());
    } else {
        list->setFocus();
    }
    if (openList) {
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        // The key goes to whichever widget holds the focus, as a real one would, instead of to the
        // list by name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(window->isVisible());
    }
    if (column >= 0) {
        // Then the cell's editor, alone.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), window->Tabla);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!window->isVisible());
    // Leaving an edit with Escape must not put its text through the checks, so no message appears.
    QVERIFY(m_messages->errors().isEmpty());
}

void tst_SpectraWindow::plotColoursLegendAndRemoval()
{
    SpectraWindow *window = open();
    importFiles({"muchos.csv"});
    // 52 selected: 40 drawn, 12 named, the rest counted.
    const app::PlotContent &plot = window->plotted();
    QCOMPARE(plot.title, QString("Espectros seleccionados: 52 (se dibujan los 40 primeros)"));
    QCOMPARE(plot.curves.size(), 40);
    QCOMPARE(plot.legendRest, QString("y 40 más"));
    QCOMPARE(plot.curves[11].inLegend, true);
    QCOMPARE(plot.curves[12].inLegend, false);
    QCOMPARE(plot.x.first, 380.0);
    QCOMPARE(plot.x.last, 780.0);
    QCOMPARE(plot.x.intervals, 20);
    QCOMPARE(plot.markedWavelengths, QList<double>({450, 520, 570, 630}));
    // Ten colours, then the same with another line.
    QCOMPARE(plot.curves[0].colour, plot.curves[10].colour);
    QVERIFY(plot.curves[0].line != plot.curves[10].line);
    QVERIFY(plot.curves[0].colour != plot.curves[1].colour);
    const QColor m13 = plot.curves[12].colour;
    const Qt::PenStyle m13Line = plot.curves[12].line;

    // A spectrum keeps its colour whatever else is selected or removed.
    window->Tabla->clearSelection();
    window->Tabla->selectionModel()->select(
        QItemSelection(window->Tabla->model()->index(0, 0), window->Tabla->model()->index(9, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(window->Quitar, Qt::LeftButton);
    QCOMPARE(window->Tabla->model()->rowCount(), 42);
    QCOMPARE(window->Estado->text(), QString("Quitado: 10 muestras"));
    QCOMPARE(window->cellText(0, SpectraWindow::Nombre), QString("M11"));
    QVERIFY(window->plotted().curves.isEmpty());
    window->Tabla->selectRow(2);
    QCOMPARE(window->plotted().curves.size(), 1);
    QCOMPARE(window->plotted().curves[0].name, QString("M13"));
    QCOMPARE(window->plotted().curves[0].colour, m13);
    QCOMPARE(window->plotted().curves[0].line, m13Line);
    QCOMPARE(window->plotted().title, QString("Espectros seleccionados: 1"));
    QVERIFY(window->plotted().legendRest.isEmpty());

    // All at once.
    window->Tabla->selectAll();
    QTest::mouseClick(window->Quitar, Qt::LeftButton);
    QCOMPARE(window->Tabla->model()->rowCount(), 0);
    QVERIFY(window->rows().empty());
    QVERIFY(window->plotted().curves.isEmpty());
}

void tst_SpectraWindow::legendCountsTheRest_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("rest");
    QTest::newRow("52 spectra") << "muchos.csv"
                                << "y 40 más";
    // 300 − 12 named = 288.
    QTest::newRow("300 spectra") << "trescientos.csv"
                                 << "y 288 más";
}

// The legend's last line as drawn, with the window as small as it goes: in
// the plot's scene, shown, whole and inside the plot, under the twelve
// names (a plot shorter than its legend lost it).
void tst_SpectraWindow::legendCountsTheRest()
{
    QFETCH(QString, file);
    QFETCH(QString, rest);
    SpectraWindow *window = open();
    window->resize(900, 400); // the plot at its smallest
    importFiles({file});
    window->Tabla->selectAll();
    auto *view = qobject_cast<QGraphicsView *>(window->Grafico);
    QVERIFY(view);
    // Lets the pending layout and drawing happen first; the viewport measured next would otherwise
    // still have its earlier size.
    QCoreApplication::processEvents();
    // The visible area in scene coordinates, so that it can be compared with the item's own scene
    // rectangle.
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    QStringList texts;
    const QGraphicsTextItem *found = nullptr;
    // Every visible text is gathered, not just the match, so that a failure prints what the legend
    // did say.
    for (const QGraphicsItem *item : view->scene()->items()) {
        const auto *text = dynamic_cast<const QGraphicsTextItem *>(item);
        if (!text || !text->isVisible())
            continue;
        texts << text->toPlainText();
        if (text->toPlainText() == rest)
            found = text;
    }
    QVERIFY2(found, qPrintable(texts.join(QLatin1String(" | "))));
    QVERIFY2(shown.contains(found->sceneBoundingRect()),
             qPrintable(QStringLiteral("%1,%2 %3×%4")
                            .arg(found->sceneBoundingRect().x())
                            .arg(found->sceneBoundingRect().y())
                            .arg(found->sceneBoundingRect().width())
                            .arg(found->sceneBoundingRect().height())));
}

// What the plot shows the moment it is redrawn, before control returns to
// the event loop (as under the file dialog that the click on Importar…
// opens when it also ends the renaming of a sample): every text once. The
// old axes' labels and titles stayed drawn over the new ones.
void tst_SpectraWindow::redrawnPlotHasOneSetOfAxes()
{
    SpectraWindow *window = open();
    importFiles({"dos.csv"});
    window->Tabla->selectRow(0); // another legend and absorbance scale
    auto *view = qobject_cast<QGraphicsView *>(window->Grafico);
    QVERIFY(view);
    QCoreApplication::processEvents(); // lays the chart out; leaves what waits for deletion
    QStringList texts;
    for (const QGraphicsItem *item : view->scene()->items()) {
        const auto *text = dynamic_cast<const QGraphicsTextItem *>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            texts << text->toPlainText();
    }
    const QString shown = texts.join(QLatin1String(" | "));
    QVERIFY2(texts.contains("Longitud de onda (nm)") && texts.contains("Absorbancia"), qPrintable(shown));
    QVERIFY2(texts.removeDuplicates() == 0, qPrintable(shown));
}

void tst_SpectraWindow::shortPlotCutsNoAxisLabel_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("as short as the history window's Espectro tab") << 190;
    QTest::newRow("tall") << 400;
}

// Qt Charts shows "…" for a tick label that has less room than its height:
// a short plot shows fewer absorbance ticks rather than none readable. (Its
// vertical title may still be cut: it is longer than such a plot is high.)
void tst_SpectraWindow::shortPlotCutsNoAxisLabel()
{
    QFETCH(int, height);
    SpectraWindow *window = open();
    importFiles({"dos.csv"});
    window->Tabla->selectRow(0);
    auto *view = qobject_cast<QGraphicsView *>(window->Grafico);
    QVERIFY(view);
    view->setMinimumHeight(0);
    view->setFixedHeight(height);
    // Drawn until it is laid out: the chart places its axes, then the ticks
    // follow the plot's area.
    const auto texts = [view] {
        QStringList shown;
        for (const QGraphicsItem *item : view->scene()->items()) {
            const auto *text = dynamic_cast<const QGraphicsTextItem *>(item);
            if (text && text->isVisible())
                shown << text->toPlainText();
        }
        return shown;
    };
    QStringList labels;
    for (int round = 0; round < 5 && labels != texts(); ++round) {
        labels = texts();
        view->viewport()->grab();
    }
    const QString shown = labels.join(QLatin1String(" | "));
    QVERIFY2(labels.contains(QStringLiteral("0,00")) && labels.contains(QStringLiteral("380")),
             qPrintable(shown));
    QVERIFY2(!labels.contains(QStringLiteral("…")) && !labels.contains(QStringLiteral("...")),
             qPrintable(shown));
}

void tst_SpectraWindow::plotModuleMissingOrBroken_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("error");
    // This file is never written. The other row names one that exists but is no library, and its
    // expected text stops at the bracket because the system loader's own words follow.
    QTest::newRow("missing") << "ninguno.so"
                             << "No se puede mostrar el gráfico de espectros: falta el módulo %1";
    QTest::newRow("not a module") << "dos.csv"
                                  << "No se puede mostrar el gráfico de espectros: el módulo %1 no se puede "
                                     "cargar (";
}

void tst_SpectraWindow::plotModuleMissingOrBroken()
{
    QFETCH(QString, module);
    QFETCH(QString, error);
    const QString path = file(module);
    QWidget parent;
    try {
        // Must throw. QFAIL returns from the test if it does not, and a different exception type
        // would escape the catch below.
        app::makeSpectraPlot(&parent, path);
        QFAIL("a plot without its module");
    } catch (const platform::Error &raised) {
        const QString text = QString::fromStdString(raised.text());
        QVERIFY2(text.startsWith(error.arg(path)), qPrintable(text));
    }
    // A failed attempt leaves no half-made widget behind in its parent.
    QVERIFY(parent.children().isEmpty());
}

// Widgets need a full QApplication, which this macro creates before running the tests.
QTEST_MAIN(tst_SpectraWindow)
#include "tst_spectrawindow.moc"
