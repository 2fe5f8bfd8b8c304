// zintra-calc run as a user runs it: its output lines, its messages and its
// exit codes, from standard input and from files.

#include "colour/coordinates.h"
#include "compare/colourdifference.h"
#include "externalprogram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>

#include <sys/stat.h>

namespace {

using Run = ProgramRun;

// The expected row for the Garnacha line used throughout: the name, then eight values, of which
// the fourth, seventh and eighth are L, a and b.
const QByteArray kRed = "Garnacha\t27.710\t19.724\t20.878\t51.5\t40.75\t0.78\t40.75\t0.56\n";
// Four zero absorbances give this same row for every wine type, with a thickness of 1 or 10, so
// the rows below only put a name before it.
const QByteArray kZeros = "\t94.773\t100.030\t106.950\t100.0\t0.32\t115.70\t-0.14\t0.29\n"; // after the name
// Bytes with NULs in them, which QByteArray("...") would cut.
template<std::size_t N> QByteArray bytes(const char (&text)[N])
{
    // N counts the NUL that ends the literal, so N - 1 keeps the NULs inside the text and drops
    // only the last. In such a literal \0 must not be followed by an octal digit, which would
    // become part of the escape.
    return QByteArray(text, qsizetype(N - 1));
}

const QByteArray kFieldsWanted = "se esperan 7: nombre, tipo de vino, espesor, A450, A520, A570, A630\n";

} // namespace

// Every test starts the real program through calc() or a shell and compares what it wrote byte by
// byte. The input files lie in one temporary folder that initTestCase() fills once; tests refer to
// it as %DIR%, or as $1 in the shell commands.
class tst_ZintraCalc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void run_data();
    void run();
    void help();
    void unwritableOutput_data();
    void unwritableOutput();
    void reference_data();
    void reference();
    void referenceFromUnroundedCoordinates();

private:
    Run calc(const QStringList &arguments, const QByteArray &input,
             const QString &outputFile = QString()) const;
    // Shared by all the test functions and removed with the test object; unwritableOutput() also
    // leaves the program's messages here, in a file named err.
    QTemporaryDir m_dir;
};

void tst_ZintraCalc::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // ceros.csv brings a byte-order mark, a comment and CR LF line ends; malo.txt has four fields
    // instead of seven. falta.txt, which some rows name, must not be added here, as they rely on
    // its absence.
    const QList<QPair<QString, QByteArray>> files = {
        {"tintos.txt", "Garnacha;tinto;1;0,35;0,50;0,40;0,12\n"},
        {"ceros.csv", "\xEF\xBB\xBF# blancos\r\ncero;blanco;10;0;0;0;0\r\n"},
        {"malo.txt", "x;tinto;1;0\n"},
        // Far more output than a pipe or a block holds, then a bad line that
        // is only reported if the program goes on after a failed write.
        {"muchas.txt", QByteArray("Garnacha;tinto;1;0,35;0,50;0,40;0,12\n").repeated(20000) + "x;tinto;1\n"},
    };
    for (const auto &[name, bytes] : files) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comparing the count catches a short write, which would otherwise show up later as a
        // puzzling difference in the program's output.
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // Nothing in these tests opens the FIFO for writing, so a program that opened it for reading
    // in the ordinary way would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("tubo")).constData(), 0600), 0);
}

// Puts the real folder in place of %DIR% in the arguments only; a test that expects the folder in
// a message has to replace it there itself, as run() does.
Run tst_ZintraCalc::calc(const QStringList &arguments, const QByteArray &input,
                         const QString &outputFile) const
{
    QStringList resolved;
    for (const QString &argument : arguments)
        resolved << QString(argument).replace(QLatin1String("%DIR%"), m_dir.path());
    return runProgram(QStringLiteral(ZINTRA_CALC), resolved, input, outputFile);
}

void tst_ZintraCalc::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    const QStringList none;
    QTest::newRow("sample computed, semicolons")
        << none << QByteArray("Garnacha;tinto;1;0,35;0,50;0,40;0,12\n") << kRed << QByteArray() << 0;
    QTest::newRow("tabs, full stops and any letter case")
        << none << QByteArray("Rueda\tBLANCO\t10\t0.09\t0.03\t0.015\t0.01\n")
        << QByteArray("Rueda\t88.773\t94.411\t87.324\t97.8\t9.62\t98.23\t-1.38\t9.52\n") << QByteArray() << 0;
    QTest::newRow("rosado and brandy, blanks around the type, separators mixed")
        << none << QByteArray("r; Rosado ;1\t0;0;0;0\nb;brandy;10;0;0;0;0\n")
        << QByteArray("r" + kZeros + "b" + kZeros) << QByteArray() << 0;
    QTest::newRow("empty name") << none << QByteArray(";tinto;1;0;0;0;0\n") << QByteArray(kZeros)
                                << QByteArray() << 0;
    QTest::newRow("refused samples show the window's texts")
        << none
        << QByteArray("a;tinto;;;;;\n"
                      "b;tinto;1;0,1;;0,1;\n"
                      "c;tinto;1.5;x;0;0;0\n"
                      "d;tinto;2 ;0;0;0;0\n"
                      "e;tinto;1;1.2.3;0;0;0\n"
                      "f;tinto;0;0,35;0;0;0\n"
                      "g;blanco;0;0;0,5;0;0\n"
                      "h;tinto;1;-80;0;0;0\n")
        << QByteArray("a\t¿Espesor de cubeta?\n"
                      "b\t¿Absorbancia a 520 nm?\n"
                      "c\t'1.5' is not a valid integer value.\n"
                      "d\t'2 ' is not a valid integer value.\n"
                      "e\t'1,2.3' is not a valid floating point value.\n"
                      "f\tFloating point division by zero.\n"
                      "g\tInvalid floating point operation.\n"
                      "h\tFloating point overflow.\n")
        << QByteArray() << 1;
    QTest::newRow("the others are still written")
        << none << QByteArray("x;tinto;;0;0;0;0\nGarnacha;tinto;1;0,35;0,50;0,40;0,12\n")
        << QByteArray("x\t¿Espesor de cubeta?\n" + kRed) << QByteArray() << 1;
    QTest::newRow("comments, blank lines, CR LF and byte-order mark skipped")
        << none
        << QByteArray("\xEF\xBB\xBF# muestras\r\n\r\n   \n"
                      "Garnacha;tinto;1;0,35;0,50;0,40;0,12\r\n")
        << kRed << QByteArray() << 0;
    QTest::newRow("a line of tabs only (a spreadsheet's empty row) is skipped")
        << none << QByteArray("\t\t\t\t\t\t\nGarnacha;tinto;1;0,35;0,50;0,40;0,12\n") << kRed << QByteArray()
        << 0;
    QTest::newRow("last line without its end")
        << none << QByteArray("Garnacha;tinto;1;0,35;0,50;0,40;0,12") << kRed << QByteArray() << 0;
    QTest::newRow("empty input") << none << QByteArray() << QByteArray() << QByteArray() << 0;
    QTest::newRow("wrong number of fields names the line")
        << none << QByteArray("# uno\nx;tinto;1\nGarnacha;tinto;1;0,35;0,50;0,40;0,12\n") << kRed
        << QByteArray("zintra-calc: (entrada estándar):2: hay 3 campos; " + kFieldsWanted) << 1;
    QTest::newRow("a separator at the end is an eighth field")
        << none << QByteArray("x;tinto;1;0;0;0;0;\n") << QByteArray()
        << QByteArray("zintra-calc: (entrada estándar):1: hay 8 campos; " + kFieldsWanted) << 1;
    QTest::newRow("unknown wine type names the line")
        << none << QByteArray("x;tinto;1;0;0;0;0\ny;clarete;1;0;0;0;0\n") << QByteArray("x" + kZeros)
        << QByteArray(
               "zintra-calc: (entrada estándar):2: tipo de vino «clarete» desconocido; se espera tinto, "
               "rosado, blanco o brandy\n")
        << 1;
    QTest::newRow("overlong line refused, the next one read")
        << none << QByteArray(70000, 'x') + "\nGarnacha;tinto;1;0,35;0,50;0,40;0,12\n"
        << kRed << QByteArray("zintra-calc: (entrada estándar):1: línea de más de 65536 bytes\n") << 1;
    QTest::newRow("files in the order named, lines counted per file")
        << QStringList {"%DIR%/ceros.csv", "%DIR%/malo.txt", "%DIR%/tintos.txt"} << QByteArray()
        << QByteArray("cero" + kZeros + kRed)
        << QByteArray("zintra-calc: %DIR%/malo.txt:1: hay 4 campos; " + kFieldsWanted) << 1;
    QTest::newRow("- reads standard input among the files")
        << QStringList {"%DIR%/tintos.txt", "-"} << QByteArray("s;tinto;1;0;0;0;0\n")
        << QByteArray(kRed + "s" + kZeros) << QByteArray() << 0;
    QTest::newRow("file that cannot be opened, the others still read")
        << QStringList {"%DIR%/falta.txt", "%DIR%/tintos.txt"} << QByteArray() << kRed
        << QByteArray("zintra-calc: no se puede abrir «%DIR%/falta.txt»: no existe\n") << 2;
    QTest::newRow("a folder cannot be read")
        << QStringList {"%DIR%"} << QByteArray() << QByteArray()
        << QByteArray("zintra-calc: no se puede abrir «%DIR%»: es una carpeta\n") << 2;
    // Opening a FIFO that no one writes would wait for a writer for ever.
    QTest::newRow("a FIFO without a writer is refused, not waited on")
        << QStringList {"%DIR%/tubo", "%DIR%/tintos.txt"} << QByteArray() << kRed
        << QByteArray("zintra-calc: no se puede abrir «%DIR%/tubo»: no es un archivo normal\n") << 2;
    QTest::newRow("NUL bytes in names and messages are shown as \\0, nothing after them lost")
        << none
        << bytes("a\0b;tinto;1;0;0;0;0\n"
                 "c;tinto;1\0x;0;0;0;0\n"
                 "y;cla\0rete;1;0;0;0;0\n")
        << QByteArray("a\\0b" + kZeros + "c\t'1\\0x' is not a valid integer value.\n")
        << QByteArray("zintra-calc: (entrada estándar):3: tipo de vino «cla\\0rete» desconocido; se espera "
                      "tinto, rosado, blanco o brandy\n")
        << 1;
    QTest::newRow("unknown option")
        << QStringList {"-x"} << QByteArray() << QByteArray()
        << QByteArray("zintra-calc: opción desconocida «-x»\nPruebe «zintra-calc --help».\n") << 2;
}

void tst_ZintraCalc::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);
    const Run result = calc(arguments, input);
    QCOMPARE(result.out, out);
    // The replacement works on a copy of the expected text, as the folder's path is not part of
    // the row.
    QCOMPARE(result.err, QByteArray(err).replace("%DIR%", m_dir.path().toUtf8()));
    QCOMPARE(result.exitCode, exitCode);
}

void tst_ZintraCalc::help()
{
    const Run result = calc({"--help"}, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.startsWith("Uso: zintra-calc [ARCHIVO]...\n"));
    // The example shows what the program really writes.
    QVERIFY2(result.out.contains("\n  " + kRed), result.out.constData());
    QVERIFY(result.out.contains("\n  Rueda\t¿Absorbancia a 520 nm?\n"));
    // Runs the second sample of the help text for real, so that the example cannot drift from what
    // the program writes; kRed does the same for the first.
    QCOMPARE(calc({}, "Rueda;blanco;10;0,2;;0,1;0\n").out, QByteArray("Rueda\t¿Absorbancia a 520 nm?\n"));
    QVERIFY(result.err.isEmpty());
}

void tst_ZintraCalc::unwritableOutput_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QByteArray>("err");
    // zintra-calc's exit code, then its messages. Output to a full disk or
    // to a reader that has gone: the first failed write ends the run, so the
    // bad line at the end of muchas.txt and the missing file are never seen.
    const QString run = QStringLiteral("\"$0\" \"$1\"/muchas.txt \"$1\"/falta.txt 2>\"$1\"/err");
    QTest::newRow("full disk")
        << run + QStringLiteral(" >/dev/full; echo $?")
        << QByteArray("zintra-calc: no se puede escribir la salida: no queda espacio en el disco\n");
    QTest::newRow("closed pipe")
        << run + QStringLiteral(" | true; echo ${PIPESTATUS[0]}")
        << QByteArray("zintra-calc: no se puede escribir la salida: la tubería se ha cerrado\n");
    QTest::newRow("short input, full disk")
        << QStringLiteral("echo 'a;tinto;1;0;0;0;0' | \"$0\" 2>\"$1\"/err "
                          ">/dev/full; echo $?")
        << QByteArray("zintra-calc: no se puede escribir la salida: no queda espacio en el disco\n");
}

void tst_ZintraCalc::unwritableOutput()
{
    QFETCH(QString, shell);
    QFETCH(QByteArray, err);
    // This skips the closed pipe row too, though that one does not use /dev/full.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("needs /dev/full");
    QProcess process;
    process.start(QStringLiteral("bash"), {"-c", shell, QStringLiteral(ZINTRA_CALC), m_dir.path()});
    QVERIFY(process.waitForFinished(60000));
    // Every row expects exit code 2, so it is not a column.
    QCOMPARE(process.readAllStandardOutput(), QByteArray("2\n"));
    // The shell empties the file anew for each row, so no messages are left over from the one
    // before.
    QFile messages(m_dir.filePath(QStringLiteral("err")));
    QVERIFY(messages.open(QIODevice::ReadOnly));
    QCOMPARE(messages.readAll(), err);
}

// --reference NAME: ΔE*ab and ΔE00 to the first sample called NAME.
void tst_ZintraCalc::reference_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    // Computed rows are kept without a line end, because the two differences are appended to them;
    // the refused Rueda row gets no such cells and is complete as it stands.
    const QByteArray garnacha = "Garnacha\t27.710\t19.724\t20.878\t51.5\t40.75\t0.78\t40.75\t0.56";
    const QByteArray rueda = "Rueda\t¿Absorbancia a 520 nm?\n";
    const QByteArray ref = "Ref\t31.231\t22.563\t26.236\t54.6\t41.03\t355.40\t40.90\t-3.27";
    const QByteArray otra = "Otra\t27.533\t19.653\t19.948\t51.4\t40.45\t3.06\t40.39\t2.16";
    // A second sample named Ref, far from the first. Its differences of 88.79 and 70.75 show that
    // the first Ref is the reference, as its own would be 0.00.
    const QByteArray second = "Ref\t-0.310\t0.424\t2.500\t3.8\t37.15\t218.10\t-29.23\t-22.92";
    const QByteArray usage = "\nPruebe «zintra-calc --help».\n";
    // The reference is the third line, so the first two rows can be finished only once it has been
    // read. The exit code is 1 because of the refused Rueda.
    QTest::newRow("reference after other rows, which wait for it in order")
        << QStringList {"--reference", "Ref"}
        << QByteArray(garnacha + "\t4.93\t3.67\n" + rueda + ref + "\t0.00\t0.00\n" + otra + "\t6.32\t4.31\n"
                      + second + "\t88.79\t70.75\n")
        << QByteArray() << 1;
    // Garnacha and Ref have changed places compared with the row above, and the differences agree:
    // 4.9276 and 3.6688 round to the 4.93 and 3.67 there.
    QTest::newRow("first row as reference, --precision 4, options after the file")
        << QStringList {"-", "--reference=Garnacha", "--precision", "4"}
        << QByteArray(garnacha + "\t0.0000\t0.0000\n" + rueda + ref + "\t4.9276\t3.6688\n" + otra
                      + "\t1.6464\t0.9122\n" + second + "\t87.8822\t70.2777\n")
        << QByteArray() << 1;
    // Garnacha against Otra is 1.6464 and 0.9122 at four decimals, hence 2 and 1 here: the values
    // are rounded, not cut.
    QTest::newRow("--precision=0") << QStringList {"--reference", "Otra", "--precision=0"}
                                   << QByteArray(garnacha + "\t2\t1\n" + rueda + ref + "\t6\t4\n" + otra
                                                 + "\t0\t0\n" + second + "\t88\t71\n")
                                   << QByteArray() << 1;
    QTest::newRow("missing name writes nothing")
        << QStringList {"--reference", "Nadie"} << QByteArray()
        << QByteArray("zintra-calc: no hay ninguna muestra llamada «Nadie»\n") << 2;
    // Unlike the wine type, a sample's name has to match in letter case.
    QTest::newRow("names are matched exactly")
        << QStringList {"--reference", "ref"} << QByteArray()
        << QByteArray("zintra-calc: no hay ninguna muestra llamada «ref»\n") << 2;
    // The name is found but the sample has no coordinates to compare with, so this ends with 2 and
    // no output, where a refused sample that is not the reference gives only 1.
    QTest::newRow("a refused reference")
        << QStringList {"--reference", "Rueda"} << QByteArray()
        << QByteArray(
               "zintra-calc: la muestra de referencia «Rueda» no tiene coordenadas: ¿Absorbancia a 520 nm?\n")
        << 2;
    QTest::newRow("no name after --reference") << QStringList {"--reference"} << QByteArray()
                                               << QByteArray("zintra-calc: falta el nombre de la muestra de "
                                                             "referencia tras «--reference»"
                                                             + usage)
                                               << 2;
    QTest::newRow("--precision not a whole number")
        << QStringList {"--reference", "Ref", "--precision", "2,5"} << QByteArray()
        << QByteArray("zintra-calc: «--precision» espera un número entero de 0 a 10, no «2,5»" + usage) << 2;
    QTest::newRow("--precision above 10")
        << QStringList {"--reference", "Ref", "--precision=11"} << QByteArray()
        << QByteArray("zintra-calc: «--precision» espera un número entero de 0 a "
                      "10, no «11»"
                      + usage)
        << 2;
    QTest::newRow("--precision alone")
        << QStringList {"--precision", "3"} << QByteArray()
        << QByteArray("zintra-calc: «--precision» solo se usa con «--reference»" + usage) << 2;
}

void tst_ZintraCalc::reference()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);
    // The same five samples serve every row, so the expected texts in reference_data() depend on
    // these lines and their order.
    const QByteArray input = "Garnacha;tinto;1;0,35;0,50;0,40;0,12\n"
                             "Rueda;blanco;10;0,2;;0,1;0\n"
                             "Ref;tinto;1;0,30;0,45;0,38;0,10\n"
                             "Otra;tinto;1;0,36;0,50;0,40;0,12\n"
                             "Ref;tinto;1;0,9;0,9;0,9;0,9\n";
    const Run result = calc(arguments, input);
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, exitCode);
}

// Six decimals tell the unrounded coordinates from the rounded cells.
void tst_ZintraCalc::referenceFromUnroundedCoordinates()
{
    // The four absorbances are those of the Ref line given to the program below, and the next call
    // takes those of tintos.txt; they must be changed together.
    const colour::Coordenadas r = colour::CalcularCoordenadas(0.30L, 0.45L, 0.38L, 0.10L, 1, 2);
    const colour::Coordenadas s = colour::CalcularCoordenadas(0.35L, 0.50L, 0.40L, 0.12L, 1, 2);
    const compare::Lab reference {r.L, r.a, r.b}, sample {s.L, s.a, s.b};
    // Both differences are written as the program should write them with --precision 6, with a tab
    // between, the reference passed first.
    const QByteArray expected = QByteArray::number(compare::deltaEab(reference, sample), 'f', 6) + '\t'
        + QByteArray::number(compare::deltaE00(reference, sample), 'f', 6);
    // L, a and b as the printed rows show them, rounded to one and two decimals.
    const compare::Lab rounded {54.6, 40.90, -3.27}, roundedSample {51.5, 40.75, 0.56};
    // Makes sure the test can tell the two apart: if the rounded values gave the same six
    // decimals, the comparison below would prove nothing.
    QVERIFY(QByteArray::number(compare::deltaE00(rounded, roundedSample), 'f', 6) != expected.split('\t')[1]);
    // The file comes before the standard input, so Garnacha is the first row although the
    // reference arrives after it.
    const Run result = calc({"--reference", "Ref", "--precision", "6", "%DIR%/tintos.txt", "-"},
                            "Ref;tinto;1;0,30;0,45;0,38;0,10\n");
    // The name and eight values fill the first nine cells, so mid(9) leaves just the two
    // differences.
    QCOMPARE(result.out.split('\n')[0].split('\t').mid(9).join('\t'), expected);
    QCOMPARE(result.exitCode, 0);
}

// The program under test is a separate process, so the test makes do with a QCoreApplication and
// needs no display.
QTEST_GUILESS_MAIN(tst_ZintraCalc)
#include "tst_zintracalc.moc"
