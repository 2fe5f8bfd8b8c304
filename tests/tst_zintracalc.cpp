// zintra-calc run as a user runs it: its output lines, its messages and its
// exit codes, from standard input and from files.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>

namespace {

struct Run
{
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

const QByteArray kRed = "Garnacha\t27.710\t19.724\t20.878\t51.5\t40.75\t0.78\t40.75\t0.56\n";
const QByteArray kZeros = "\t94.773\t100.030\t106.950\t100.0\t0.32\t115.70\t-0.14\t0.29\n"; // after the name
// Bytes with NULs in them, which QByteArray("...") would cut.
template<std::size_t N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

const QByteArray kFieldsWanted = "se esperan 7: nombre, tipo de vino, espesor, A450, A520, A570, A630\n";

} // namespace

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

private:
    Run calc(const QStringList &arguments, const QByteArray &input,
             const QString &outputFile = QString()) const;
    QTemporaryDir m_dir;
};

void tst_ZintraCalc::initTestCase()
{
    QVERIFY(m_dir.isValid());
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
        QCOMPARE(file.write(bytes), bytes.size());
    }
}

Run tst_ZintraCalc::calc(const QStringList &arguments, const QByteArray &input,
                         const QString &outputFile) const
{
    QStringList resolved;
    for (const QString &argument : arguments)
        resolved << QString(argument).replace(QLatin1String("%DIR%"), m_dir.path());
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(ZINTRA_CALC), resolved);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    Run run;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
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
        << QByteArray("zintra-calc: no se puede abrir «%DIR%/falta.txt»: No such file or directory\n") << 2;
    QTest::newRow("a folder cannot be read")
        << QStringList {"%DIR%"} << QByteArray() << QByteArray()
        << QByteArray("zintra-calc: no se puede leer «%DIR%»: Is a directory\n") << 2;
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
        << QByteArray("zintra-calc: no se puede escribir la salida: No space left on device\n");
    QTest::newRow("closed pipe") << run + QStringLiteral(" | true; echo ${PIPESTATUS[0]}")
                                 << QByteArray("zintra-calc: no se puede escribir la salida: Broken pipe\n");
    QTest::newRow("short input, full disk")
        << QStringLiteral("echo 'a;tinto;1;0;0;0;0' | \"$0\" 2>\"$1\"/err "
                          ">/dev/full; echo $?")
        << QByteArray("zintra-calc: no se puede escribir la salida: No space "
                      "left on device\n");
}

void tst_ZintraCalc::unwritableOutput()
{
    QFETCH(QString, shell);
    QFETCH(QByteArray, err);
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("needs /dev/full");
    QProcess process;
    process.start(QStringLiteral("bash"), {"-c", shell, QStringLiteral(ZINTRA_CALC), m_dir.path()});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("2\n"));
    QFile messages(m_dir.filePath(QStringLiteral("err")));
    QVERIFY(messages.open(QIODevice::ReadOnly));
    QCOMPARE(messages.readAll(), err);
}

QTEST_GUILESS_MAIN(tst_ZintraCalc)
#include "tst_zintracalc.moc"
