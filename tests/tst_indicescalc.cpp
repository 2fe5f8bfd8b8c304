// zintra-calc --indices run as a user runs it, and --spectra ... --indices:
// its lines, its refusals, its options and its exit codes.

#include "externalprogram.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = ProgramRun;

// The figures of 0.35, 0.55 and 0.12 read in 2 mm. Their sum 1.02 times 10/2 gives 5.100,
// 0.35/0.55 gives 0.636, and each reading over the sum gives 34.3, 53.9 and 11.8 %. The last cell
// is 100 × (1 − 0.47 / (2 × 0.55)) = 57.3.
const QByteArray kYoungRed = "Tinto joven\t5.100\t0.636\t34.3\t53.9\t11.8\t57.3\n";
// The tail of the complaint about a wrong field count. It carries its own newline, so the rows
// below can join several complaints by plain concatenation.
const QByteArray kFieldsWanted
    = "se esperan 5 o 6: nombre, espesor, A420, A520, A620 y, si la hay, la dilución\n";

} // namespace

// Qt Test pairs each _data() table with the slot of the same name and runs that slot once per row.
// The rows hold command lines with placeholders, calc() resolves them and runs the program, and
// the slot compares both output streams and the exit code byte for byte.
class tst_IndicesCalc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lines_data();
    void lines();
    void spectra_data();
    void spectra();
    void help();

private:
    Run calc(const QStringList &arguments, const QByteArray &input = {}) const;
    // Lives as long as the test object and deletes its folder with it, so the file written in
    // initTestCase() is there for every row.
    QTemporaryDir m_dir;
};

void tst_IndicesCalc::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile file(m_dir.filePath(QStringLiteral("rosados.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes go out as written here, so the mark and the CR LF reach the program intact. The
    // file object closes at the end of this function, before the first run reads the file.
    file.write("\xEF\xBB\xBF# rosados\r\nRosado\t10\t0.41\t0.33\t0.05\r\n");
}

Run tst_IndicesCalc::calc(const QStringList &arguments, const QByteArray &input) const
{
    QStringList resolved;
    // QString::replace() changes its string in place, hence the copy of the const argument. An
    // argument without a placeholder passes through unchanged.
    for (const QString &argument : arguments)
        resolved << QString(argument)
                        .replace(QLatin1String("%DIR%"), m_dir.path())
                        .replace(QLatin1String("%SOURCE%"), QStringLiteral(ZINTRA_SOURCE_DIR));
    return runProgram(QStringLiteral(ZINTRA_CALC), resolved, input);
}

void tst_IndicesCalc::lines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    const QStringList indices {"--indices"};
    QTest::newRow("semicolons and decimal commas")
        << indices << QByteArray("Tinto joven;2;0,35;0,55;0,12\n") << kYoungRed << QByteArray() << 0;
    QTest::newRow("tabs, points, a dilution of 1 and an empty one")
        << indices << QByteArray("Tinto joven\t2\t0.35\t0.55\t0.12\t1\nTinto joven;2;0.35;0.55;0.12;\n")
        << QByteArray(kYoungRed + kYoungRed) << QByteArray() << 0;
    QTest::newRow("diluted twice, 1 mm")
        << indices << QByteArray("Diluido;1;0,20;0,31;0,065;2\n")
        << QByteArray("Diluido\t11.500\t0.645\t34.8\t53.9\t11.3\t57.3\n") << QByteArray() << 0;
    QTest::newRow("undefined figures are empty cells")
        << indices << QByteArray("Sin rojo;10;0.5;0;0.2\nCero;10;0;0;0\n")
        << QByteArray("Sin rojo\t0.700\t\t71.4\t0.0\t28.6\t\nCero\t0.000\t\t\t\t\t\n") << QByteArray() << 0;
    QTest::newRow("--precision for every cell")
        << QStringList {"--indices", "--precision", "5"} << QByteArray("Tinto joven;2;0,35;0,55;0,12\n")
        << QByteArray("Tinto joven\t5.10000\t0.63636\t34.31373\t53.92157\t11.76471\t57.27273\n")
        << QByteArray() << 0;
    QTest::newRow("--precision=0 before --indices")
        << QStringList {"--precision=0", "--indices"} << QByteArray("Tinto joven;2;0,35;0,55;0,12\n")
        << QByteArray("Tinto joven\t5\t1\t34\t54\t12\t57\n") << QByteArray() << 0;
    QTest::newRow("refused samples show the window's texts, the others are written")
        << indices
        << QByteArray("a;;0,4;0,5;0,3\n"
                      "b;2;0,4;;0,3\n"
                      "c;2,5;0,4;0,5;0,3\n"
                      "d;0;0,4;0,5;0,3\n"
                      "e;2;0,4;0,5;0,3;0\n"
                      "f;2;1.2.3;0,5;0,3\n"
                      "Tinto joven;2;0,35;0,55;0,12\n")
        << QByteArray("a\t¿Espesor de cubeta?\n"
                      "b\t¿Absorbancia a 520 nm?\n"
                      "c\t'2,5' is not a valid integer value.\n"
                      "d\tEl espesor debe ser mayor que 0.\n"
                      "e\tEl factor de dilución debe ser mayor que 0.\n"
                      "f\t'1,2.3' is not a valid floating point value.\n"
                      + kYoungRed)
        << QByteArray() << 1;
    QTest::newRow("a line with the wrong fields: its number on standard error")
        << indices << QByteArray("# muestras\nTinto joven;2;0,35;0,55;0,12\nx;2;0,4\ny;2;1;1;1;1;1\n")
        << kYoungRed
        << QByteArray("zintra-calc: (entrada estándar):3: hay 3 campos; " + kFieldsWanted
                      + "zintra-calc: (entrada estándar):4: hay 7 campos; " + kFieldsWanted)
        << 1;
    QTest::newRow("a file with a byte-order mark, a comment and CR LF")
        << QStringList {"--indices", "%DIR%/rosados.txt"} << QByteArray()
        << QByteArray("Rosado\t0.790\t1.242\t51.9\t41.8\t6.3\t30.3\n") << QByteArray() << 0;
    QTest::newRow("an absorbance line is refused in this mode")
        << indices << QByteArray("Garnacha;tinto;1;0,35;0,50;0,40;0,12\n") << QByteArray()
        << QByteArray("zintra-calc: (entrada estándar):1: hay 7 campos; " + kFieldsWanted) << 1;
    QTest::newRow("--reference has no colour to refer to")
        << QStringList {"--indices", "--reference", "x"} << QByteArray() << QByteArray()
        << QByteArray("zintra-calc: «--reference» no se usa con «--indices» sin «--spectra»\n"
                      "Pruebe «zintra-calc --help».\n")
        << 2;
    QTest::newRow("a bad precision")
        << QStringList {"--indices", "--precision", "11"} << QByteArray() << QByteArray()
        << QByteArray("zintra-calc: «--precision» espera un número entero de 0 a 10, no «11»\n"
                      "Pruebe «zintra-calc --help».\n")
        << 2;
    QTest::newRow("after --, --indices is a file name")
        << QStringList {"--", "--indices"} << QByteArray() << QByteArray()
        << QByteArray("zintra-calc: no se puede abrir «--indices»: no existe\n") << 2;
}

void tst_IndicesCalc::lines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    // QCOMPARE leaves the slot at the first mismatch. With the exit code last, a failing row
    // reports the differing text first.
    const Run run = calc(arguments, input);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, exitCode);
}

void tst_IndicesCalc::spectra_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");

    const QString file = QStringLiteral("%SOURCE%/docs/espectros-ejemplo.csv");
    // The sample file's wines, measured in 1 mm.
    const QByteArray red = "Tinto joven\t31.690\t20.110\t9.953\t52.0\t60.27\t26.24\t54.06\t26.65";
    const QByteArray rose = "Rosado\t71.977\t67.249\t66.449\t85.6\t18.68\t14.77\t18.06\t4.76";
    QTest::newRow("six cells after the colour")
        << QStringList {"--spectra", "--path", "1", "--reference-path", "2", "--indices", file}
        << QByteArray(red + "\t13.448\t0.854\t43.1\t50.4\t6.5\t50.9\t\n" + rose
                      + "\t2.689\t0.855\t43.1\t50.4\t6.5\t50.8\t\n");
    QTest::newRow("the path of the measurement counts, not the reference")
        << QStringList {"--spectra", "--path", "2", "--reference-path", "2", "--indices", file}
        << QByteArray("Tinto joven\t50.429\t39.820\t32.496\t69.3\t39.41\t19.01\t37.26\t12.84"
                      "\t6.724\t0.854\t43.1\t50.4\t6.5\t50.9\t\n"
                      "Rosado\t82.278\t81.634\t84.426\t92.4\t9.89\t13.41\t9.62\t2.29"
                      "\t1.344\t0.855\t43.1\t50.4\t6.5\t50.8\t\n");
    // The reference comes last, so the first row waits for it with its cells.
    QTest::newRow("after the ΔE cells, also for a row held for the reference")
        << QStringList {"--spectra", "--path",    "1", "--reference-path", "2", "--reference",
                        "Rosado",    "--indices", file}
        << QByteArray(red + "\t53.93\t30.69\t13.448\t0.854\t43.1\t50.4\t6.5\t50.9\t\n" + rose
                      + "\t0.00\t0.00\t2.689\t0.855\t43.1\t50.4\t6.5\t50.8\t\n");
    QTest::newRow("--precision for every cell")
        << QStringList {"--spectra", "--path", "1", "--indices", "--precision", "1", file}
        << QByteArray(
               "Tinto joven\t5.4\t2.4\t0.0\t17.4\t57.4\t31.5\t48.9\t30.0"
               "\t13.4\t0.9\t43.1\t50.4\t6.5\t50.9\t\n"
               "Rosado\t31.7\t20.1\t10.0\t52.0\t60.3\t26.2\t54.1\t26.7\t2.7\t0.9\t43.1\t50.4\t6.5\t50.8\t\n");
}

void tst_IndicesCalc::spectra()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);

    const Run run = calc(arguments);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
}

void tst_IndicesCalc::help()
{
    const Run run = calc({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("Uso: zintra-calc --indices [--precision N] [ARCHIVO]..."));
    QVERIFY(run.out.contains("  --indices            añade IC, tonalidad"));
    // The help's example is what the program writes.
    const Run example
        = calc({QStringLiteral("--indices")}, "Tinto joven;2;0,35;0,55;0,12\nRosado;10;0,41;0,33;0,05;1\n");
    QByteArray shown = "  " + example.out;
    // Indents every line by two spaces as the help does. The replacement also adds two after the
    // final newline, and chop(2) takes those off again.
    shown.replace("\n", "\n  ").chop(2);
    // The emptiness check matters: with no output, the string above shrinks to nothing, and
    // contains() finds an empty string in any text.
    QVERIFY2(!example.out.isEmpty() && run.out.contains(shown), example.out.constData());
}

// Creates no application object, so code added here must not rely on one.
QTEST_APPLESS_MAIN(tst_IndicesCalc)
#include "tst_indicescalc.moc"
