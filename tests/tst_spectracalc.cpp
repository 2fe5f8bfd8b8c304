// zintra-calc --spectra run as a user runs it: its lines, its messages and
// its exit codes.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Starts the zintra-calc executable once for a data row and compares its standard error, standard
// output and exit code with the row byte for byte. initTestCase first fills one temporary
// directory with sample files; run() makes that directory the child's working directory, so rows
// and expected messages can use bare file names. The rows share those files, so a change to one
// sample can move the expected figures of several rows. help() needs no sample and checks key
// lines of the usage text instead of its whole wording.
class tst_SpectraCalc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs this with run() by the _data suffix, so the two must be renamed together.
    void run_data();
    void run();
    void help();

private:
    // Lives as long as the test object and is deleted with it, samples included.
    QTemporaryDir m_dir;
};

void tst_SpectraCalc::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QByteArray clear = "nm;Claro\n", half = "nm,%T\n", gap = "nm;Hueco\n";
    for (int nm = 380; nm <= 780; nm += 5) {
        clear += QByteArray::number(nm) + ";0\n";
        half += QByteArray::number(1160 - nm) + ",50\n"; // descending
        if (nm != 600)
            gap += QByteArray::number(nm) + (nm == 605 ? "x" : "") + ";0,1\n";
    }
    QByteArray nul = clear;
    nul.replace("Claro", QByteArray("Cla\0ro", 6)); // a NUL inside the name
    // Two samples on their own wavelengths, one in %T.
    const QByteArray pairs = "A,,B,\nWavelength (nm),Abs,Wavelength (nm),%T\n"
                             "400,0.5,400,10\n404.5,0.25,410,100\n";
    // A 400–700 nm scan, and one starting a nanometre too late.
    QByteArray shortScan = "nm;Corto\n", narrow = "nm;Estrecho\n";
    for (int nm = 400; nm <= 700; nm += 5)
        shortScan += QByteArray::number(nm) + ";0,3\n";
    for (int nm = 401; nm <= 700; ++nm)
        narrow += QByteArray::number(nm) + ";0,3\n";
    const QList<QPair<QString, QByteArray>> files
        = {{"claro.csv", clear}, {"corto.csv", shortScan}, {"estrecho.csv", narrow}, {"medio.csv", half},
           {"hueco.txt", gap},   {"nul.csv", nul},         {"pares.csv", pairs}};
    for (const auto &[name, bytes] : files) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("tubo.sp")).constData(), 0600), 0);
    QVERIFY(QFile::copy(QStringLiteral(ZINTRA_SOURCE_DIR "/docs/espectros-ejemplo.csv"),
                        m_dir.filePath("espectros-ejemplo.csv")));
}

void tst_SpectraCalc::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    const QByteArray clear = "Claro\t94.812\t100.000\t107.320\t100.0\t0.00\t0.00\t0.00\t0.00\t\n";
    QTest::newRow("the README's example, table formats")
        << QStringList {"--spectra", "--path", "1", "--reference-path", "2", "espectros-ejemplo.csv"}
        << QByteArray("Tinto joven\t31.690\t20.110\t9.953\t52.0\t60.27\t26.24\t54.06\t26.65\t\n"
                      "Rosado\t71.977\t67.249\t66.449\t85.6\t18.68\t14.77\t18.06\t4.76\t\n")
        << QByteArray() << 0;
    QTest::newRow("fixed decimals, %T read from the header, files in order")
        << QStringList {"claro.csv", "--precision", "3", "medio.csv", "--spectra"}
        << QByteArray("Claro\t94.812\t100.000\t107.324\t100.000\t0.000\t0.000\t0.000\t0.000\t\n"
                      "medio\t47.406\t50.000\t53.662\t76.069\t0.000\t0.000\t0.000\t0.000\t\n")
        << QByteArray() << 0;
    QTest::newRow("absorbance forced over a %T header")
        << QStringList {"--spectra", "--absorbance", "--precision", "1", "medio.csv"}
        << QByteArray("medio\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t\n") << QByteArray() << 0;
    QTest::newRow("a refused file names its line; the others are still written")
        << QStringList {"--spectra", "hueco.txt", "claro.csv"} << clear
        << QByteArray("zintra-calc: «hueco.txt», línea 46: «605x» no es un número\n") << 1;
    QTest::newRow("a missing file") << QStringList {"--spectra", "no.csv"} << QByteArray()
                                    << QByteArray("zintra-calc: No se puede abrir «no.csv»: no existe\n")
                                    << 1;
    QTest::newRow("no file") << QStringList {"--spectra", "--path", "2"} << QByteArray()
                             << QByteArray(
                                    "zintra-calc: --spectra necesita al menos un archivo de espectros\n"
                                    "Pruebe «zintra-calc --help».\n")
                             << 2;
    QTest::newRow("a path of 0") << QStringList {"--spectra", "--path", "0", "claro.csv"} << QByteArray()
                                 << QByteArray("zintra-calc: --path: «0» no es un espesor válido\n"
                                               "Pruebe «zintra-calc --help».\n")
                                 << 2;
    QTest::newRow("both kinds forced")
        << QStringList {"--spectra", "--absorbance", "--transmittance", "claro.csv"} << QByteArray()
        << QByteArray("zintra-calc: --absorbance y --transmittance se excluyen\n"
                      "Pruebe «zintra-calc --help».\n")
        << 2;
    QTest::newRow("precision out of range")
        << QStringList {"--spectra", "--precision", "18", "claro.csv"} << QByteArray()
        << QByteArray("zintra-calc: --precision espera un número entero de 0 a 17\n"
                      "Pruebe «zintra-calc --help».\n")
        << 2;
    // A grey of L* 76.069 against the clear sample: ΔE*ab is ΔL* alone, and
    // ΔE00 is ΔL* / SL with SL = 1 + 0.015 (L̄ − 50)² / √(20 + (L̄ − 50)²).
    QTest::newRow("--reference in a later file: earlier rows wait for it")
        << QStringList {"--spectra", "medio.csv", "claro.csv", "--reference", "Claro"}
        << QByteArray("medio\t47.406\t50.000\t53.662\t76.1\t0.00\t0.00\t0.00\t0.00\t23.93\t15.28\t\n"
                      "Claro\t94.812\t100.000\t107.320\t100.0\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t\n")
        << QByteArray() << 0;
    QTest::newRow("--precision sets the decimals of the differences too")
        << QStringList {"--spectra", "--precision", "1", "--reference=Claro", "claro.csv", "medio.csv"}
        << QByteArray("Claro\t94.8\t100.0\t107.3\t100.0\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t\n"
                      "medio\t47.4\t50.0\t53.7\t76.1\t0.0\t0.0\t0.0\t0.0\t23.9\t15.3\t\n")
        << QByteArray() << 0;
    QTest::newRow("--reference naming no sample writes nothing")
        << QStringList {"--spectra", "--reference", "Nada", "claro.csv"} << QByteArray()
        << QByteArray("zintra-calc: no hay ninguna muestra llamada «Nada»\n") << 2;
    QTest::newRow("options with = as in the batch mode")
        << QStringList {"--spectra", "--precision=3", "--path=10", "--reference-path=10", "claro.csv"}
        << QByteArray("Claro\t94.812\t100.000\t107.324\t100.000\t0.000\t0.000\t0.000\t0.000\t\n")
        << QByteArray() << 0;
    QTest::newRow("a NUL in a name is written as \\0, as in the batch mode")
        << QStringList {"--spectra", "nul.csv"}
        << QByteArray("Cla\\0ro\t94.812\t100.000\t107.320\t100.0\t0.00\t0.00\t0.00\t0.00\t\n") << QByteArray()
        << 0;
    QTest::newRow("a FIFO without a writer is refused, not waited on")
        << QStringList {"--spectra", "tubo.sp", "claro.csv"} << clear
        << QByteArray("zintra-calc: «tubo.sp»: no es un archivo normal\n") << 1;
    QTest::newRow("400-700 nm: abridged, marked in the last cell; 401-700 nm names what it allows")
        << QStringList {"--spectra", "estrecho.csv", "corto.csv"}
        << QByteArray("Corto\t47.518\t50.119\t53.789\t76.1\t0.00\t0.00\t0.00\t0.00\tabreviado 400-700\n")
        << QByteArray(
               "zintra-calc: «estrecho.csv»: la muestra «Estrecho» permite el método de 4 longitudes de "
               "onda y la intensidad y tonalidad (OIV), no el color CIELab: no cubre de 400 a 700 nm (va "
               "de 401 a 700 nm) — mida en el equipo al menos de 400 a 700 nm, mejor de 380 a 780 nm\n")
        << 1;
    // Real instrument files: a Shimadzu UV-2600 scan of 231–745 nm, and a
    // JASCO one of 400–700 nm whose baseline dips a hair below zero.
    QTest::newRow("a Shimadzu scan of 231-745 nm and a JASCO one of 400-700 nm, with --indices")
        << QStringList {"--spectra", "--indices",
                        ZINTRA_SOURCE_DIR "/tests/data/instruments/UV-2600_labeled_DNA.spc",
                        ZINTRA_SOURCE_DIR "/tests/data/instruments/uvvis_abs.jws"}
        << QByteArray("RawData\t79.794\t80.674\t104.810\t92.0\t13.91\t298.40\t6.61\t-12.24"
                      "\t0.184\t0.017\t1.0\t56.5\t42.6\t61.5\tabreviado 380-745\n"
                      "test\t94.827\t100.020\t107.340\t100.0\t0.00\t114.60\t-0.00\t0.00"
                      "\t-0.000\t1.739\t43.4\t25.0\t31.6\t-50.2\tabreviado 400-700\n")
        << QByteArray(
               "zintra-calc: «" ZINTRA_SOURCE_DIR "/tests/data/instruments/uvvis_abs.jws», muestra «test»: "
               "56 absorbancias negativas hasta -0,000197 (ruido de la línea base), conservadas como se "
               "midieron\n")
        << 0;
    QTest::newRow("--read-spectrum: every wavelength ascending, %T as absorbance, empty cells")
        << QStringList {"--read-spectrum", "pares.csv"}
        << QByteArray("nm\tA\tB\n400\t0.5\t1\n404.5\t0.25\t\n410\t\t0\n") << QByteArray() << 0;
    QTest::newRow("--read-spectrum of a FIFO")
        << QStringList {"--read-spectrum=tubo.sp"} << QByteArray()
        << QByteArray("zintra-calc: «tubo.sp»: no es un archivo normal\n") << 1;
    QTest::newRow("--read-spectrum of a file it cannot read")
        << QStringList {"--read-spectrum", "hueco.txt"} << QByteArray()
        << QByteArray("zintra-calc: «hueco.txt», línea 46: «605x» no es un número\n") << 1;
    QTest::newRow("--read-spectrum without a file")
        << QStringList {"--read-spectrum"} << QByteArray()
        << QByteArray("zintra-calc: «--read-spectrum» espera un archivo\nPruebe «zintra-calc --help».\n")
        << 2;
    QTest::newRow("--read-spectrum of two files")
        << QStringList {"--read-spectrum", "claro.csv", "medio.csv"} << QByteArray()
        << QByteArray("zintra-calc: opción desconocida con «--read-spectrum»: «medio.csv»\n"
                      "Pruebe «zintra-calc --help».\n")
        << 2;
    QTest::newRow("unknown option") << QStringList {"--spectra", "--paht", "1", "claro.csv"} << QByteArray()
                                    << QByteArray("zintra-calc: opción desconocida «--paht»\n"
                                                  "Pruebe «zintra-calc --help».\n")
                                    << 2;
}

void tst_SpectraCalc::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    // The arguments go to the program as a list, with no shell to split or expand them.
    process.start(QStringLiteral(ZINTRA_CALC), arguments);
    // Also false if the program could not be started. The limit turns a hang, as on the FIFO, into
    // a failure.
    QVERIFY(process.waitForFinished(60000));
    // Compared first because a failed check ends the function: an unexpected error message then
    // shows up before the output it spoiled.
    QCOMPARE(process.readAllStandardError(), err);
    QCOMPARE(process.readAllStandardOutput(), out);
    QCOMPARE(process.exitCode(), exitCode);
}

void tst_SpectraCalc::help()
{
    QProcess process;
    process.start(QStringLiteral(ZINTRA_CALC), {"--help"});
    QVERIFY(process.waitForFinished(60000));
    const QByteArray help = process.readAllStandardOutput();
    QVERIFY(help.contains("Uso: zintra-calc [ARCHIVO]..."));
    QVERIFY(help.contains("Uso: zintra-calc --spectra [OPCIONES] ARCHIVO..."));
    QVERIFY(help.contains("--reference-path MM"));
    QVERIFY(help.contains("Uso: zintra-calc --read-spectrum [OPCIONES] ARCHIVO"));
    QCOMPARE(process.exitCode(), 0);
}

// QProcess's blocking waits need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(tst_SpectraCalc)
#include "tst_spectracalc.moc"
