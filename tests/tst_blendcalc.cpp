// zintra-calc --blend run as a user runs it: the proportions it finds or is
// given, the blend's cells, ΔE00 to the target, its messages and exit codes.

#include "externalprogram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Always six decimals and a point, whatever the system's locale.
QByteArray absorbanceText(double a)
{
    return QByteArray::number(a, 'f', 6);
}

// A made-up red: a hump around 520 nm, a slope falling from 380 nm and a small constant. At 520 nm
// it gives 0.45 + 0.027 + 0.01, about 0.487.
double young(double nm)
{
    return 0.45 * std::exp(-std::pow((nm - 520) / 55, 2)) + 0.20 * std::exp(-(nm - 380) / 70) + 0.01;
}

// Not just a stronger version of the young wine: the extra hump around 620 nm changes the shape,
// so the two proportions show in the colour.
double press(double nm)
{
    return 1.10 * std::exp(-std::pow((nm - 520) / 55, 2)) + 0.55 * std::exp(-(nm - 380) / 70)
        + 0.35 * std::exp(-std::pow((nm - 620) / 60, 2));
}

} // namespace

class tst_BlendCalc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void run_data();
    void run();
    void targetReachedHasTheTargetsCells();
    void nameWithACommaIsQuoted_data();
    void nameWithACommaIsQuoted();
    void help();

private:
    // Removed with its contents when the test object goes.
    QTemporaryDir m_dir;
};

void tst_BlendCalc::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // Two wines and, as the target, their 60/40 blend, all read in 1 mm.
    QByteArray trial = "nm\tJoven\tPrensa\tObjetivo\n", shortRange = "nm;A;B\n";
    for (int nm = 380; nm <= 780; nm += 5) {
        const QByteArray a = absorbanceText(young(nm)), b = absorbanceText(press(nm));
        trial += QByteArray::number(nm) + '\t' + a + '\t' + b + '\t'
            + absorbanceText(0.6 * a.toDouble() + 0.4 * b.toDouble()) + '\n';
        if (nm >= 400 && nm <= 700)
            shortRange += QByteArray::number(nm) + ";0,2;0,3\n";
    }
    QByteArray comma = trial;
    comma.replace("\tJoven\t", "\tTinto, joven\t");
    const QList<QPair<QString, QByteArray>> files
        = {{"ensayo.tsv", trial}, {"corto.csv", shortRange}, {"coma.tsv", comma}};
    for (const auto &[name, bytes] : files) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QVERIFY(QFile::copy(QStringLiteral(ZINTRA_SOURCE_DIR "/docs/espectros-ejemplo.csv"),
                        "espectros-ejemplo.csv"));
}

void tst_BlendCalc::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    const QStringList example
        = {"--blend", "--spectra", "--path", "1", "--reference-path", "2", "espectros-ejemplo.csv"};
    QTest::newRow("given proportions with decimal commas, no target")
        << example + QStringList {"--mix", "Tinto joven=50,5,Rosado=49,5"}
        << QByteArray("Tinto joven\t50.50\nRosado\t49.50\n"
                      "Mezcla\t45.237\t33.894\t25.385\t64.9\t44.94\t20.53\t42.09\t15.76\t\n")
        << QByteArray() << 0;
    // The rosé's own cells typed as the target: ΔE00 is their rounding's.
    QTest::newRow("a wine left out is at 0 %, a target with commas")
        << example + QStringList {"--mix=Rosado=100", "--target-lab", "85,6/18,06/4,76"}
        << QByteArray("Tinto joven\t0.00\nRosado\t100.00\n"
                      "Mezcla\t71.977\t67.249\t66.449\t85.6\t18.68\t14.77\t18.06\t4.76\t0.02\n")
        << QByteArray() << 0;
    QTest::newRow("a target out of reach says what holds it back")
        << example + QStringList {"--target-lab", "60/40/15", "--limit", "Tinto joven=:30"}
        << QByteArray("Tinto joven\t30.00\nRosado\t70.00\n"
                      "Mezcla\t53.868\t43.911\t37.481\t72.2\t35.87\t18.15\t34.08\t11.17\t10.23\n")
        << QByteArray(
               "zintra-calc: Ninguna mezcla llega al objetivo: la mejor queda a ΔE00 10,23; la frena el "
               "máximo de «Tinto joven» (30 %): sin él quedaría a ΔE00 2,51\n")
        << 0;

    QTest::newRow("proportions that do not add up to 100")
        << example + QStringList {"--mix", "Tinto joven=50,Rosado=40"} << QByteArray()
        << QByteArray("zintra-calc: las proporciones suman 90 %, no 100 %\n") << 1;
    QTest::newRow("an unknown wine") << example + QStringList {"--mix", "Tinto=100"} << QByteArray()
                                     << QByteArray("zintra-calc: no hay ningún vino «Tinto» en "
                                                   "«espectros-ejemplo.csv»\n")
                                     << 1;
    QTest::newRow("an unknown target") << example + QStringList {"--target", "Blanco"} << QByteArray()
                                       << QByteArray("zintra-calc: no hay ninguna muestra «Blanco» en "
                                                     "«espectros-ejemplo.csv»\n")
                                       << 1;
    QTest::newRow("limits no blend can meet")
        << example
            + QStringList {"--target-lab", "50/40/10", "--limit", "Tinto joven=60:", "--limit", "Rosado=50:"}
        << QByteArray() << QByteArray("zintra-calc: Los mínimos suman 110 %: ninguna mezcla llega al 100 %\n")
        << 1;
    QTest::newRow("one wine limited twice")
        << example
            + QStringList {"--target-lab", "50/40/10", "--limit", "Rosado=0:50", "--limit", "Rosado=0:30"}
        << QByteArray() << QByteArray("zintra-calc: «Rosado» aparece dos veces en --limit\n") << 1;
    QTest::newRow("a target beyond any colour")
        << example + QStringList {"--target-lab", "50/1e308/10"} << QByteArray()
        << QByteArray("zintra-calc: El a* del objetivo debe estar entre -200 y 200\n") << 1;
    QTest::newRow("a target darker than black")
        << example + QStringList {"--target-lab", "-1/0/0"} << QByteArray()
        << QByteArray("zintra-calc: El L* del objetivo debe estar entre 0 y 100\n") << 1;
    QTest::newRow("a target lighter than white")
        << example + QStringList {"--target-lab", "120/0/0"} << QByteArray()
        << QByteArray("zintra-calc: El L* del objetivo debe estar entre 0 y 100\n") << 1;
    QTest::newRow("a spectrum covering 400-700 nm: the abridged colour, marked")
        << QStringList {"--blend", "--spectra", "corto.csv", "--mix", "A=50,B=50"}
        << QByteArray("A\t50.00\nB\t50.00\n"
                      "Mezcla\t53.317\t56.234\t60.353\t79.7\t0.00\t0.00\t0.00\t0.00\t\tabreviado 400-700\n")
        << QByteArray() << 0;

    QTest::newRow("no target and no proportions")
        << example << QByteArray()
        << QByteArray(
               "zintra-calc: --blend necesita --target, --target-lab o --mix\nPruebe «zintra-calc --help».\n")
        << 2;
    QTest::newRow("a target with two numbers")
        << example + QStringList {"--target-lab", "60/40"} << QByteArray()
        << QByteArray("zintra-calc: --target-lab espera L/a/b, por ejemplo 45/30,5/-2\n"
                      "Pruebe «zintra-calc --help».\n")
        << 2;
    QTest::newRow("a limit without its colon")
        << example + QStringList {"--target-lab", "60/40/1", "--limit", "Rosado=40"} << QByteArray()
        << QByteArray("zintra-calc: --limit espera NOMBRE=MÍN:MÁX, en %\nPruebe «zintra-calc --help».\n")
        << 2;
    QTest::newRow("limits beside given proportions")
        << example + QStringList {"--mix", "Rosado=100", "--limit", "Rosado=0:50"} << QByteArray()
        << QByteArray("zintra-calc: --limit no se usa con --mix\nPruebe «zintra-calc --help».\n") << 2;
}

// Standard error is compared first: a failed comparison ends the test, and the program's own
// message tells more than a missing table or a wrong exit code.
void tst_BlendCalc::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);
    const ProgramRun result = runProgram(QStringLiteral(ZINTRA_CALC), arguments);
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, out);
    QCOMPARE(result.exitCode, exitCode);
}

void tst_BlendCalc::targetReachedHasTheTargetsCells()
{
    // The target is a sample of the file, not a wine of the blend; the
    // blend found is its 60/40 and has the cells --spectra gives the target.
    const ProgramRun blend = runProgram(QStringLiteral(ZINTRA_CALC),
                                        {"--blend", "--spectra", "ensayo.tsv", "--path", "1",
                                         "--reference-path", "2", "--target", "Objetivo"});
    QCOMPARE(blend.err, QByteArray());
    QCOMPARE(blend.exitCode, 0);
    const QList<QByteArray> lines = blend.out.split('\n');
    QCOMPARE(lines.size(), 4); // two wines, the blend, the final line end
    QCOMPARE(lines[0], QByteArray("Joven\t60.00"));
    QCOMPARE(lines[1], QByteArray("Prensa\t40.00"));

    const ProgramRun target = runProgram(QStringLiteral(ZINTRA_CALC),
                                         {"--spectra", "ensayo.tsv", "--path", "1", "--reference-path", "2"});
    const QByteArray targetRow = target.out.split('\n').at(2);
    QVERIFY2(targetRow.startsWith("Objetivo\t"), targetRow.constData());
    QVERIFY2(targetRow.endsWith("\t"), targetRow.constData()); // the method's cell, empty for a full spectrum
    QCOMPARE(lines[2], "Mezcla" + targetRow.mid(int(qstrlen("Objetivo"))).chopped(1) + "\t0.00");
}

void tst_BlendCalc::nameWithACommaIsQuoted_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("firstLine"); // of standard output, or of standard error on a refusal
    const QStringList target = {"--target", "Objetivo"};
    QTest::newRow("given, with a decimal comma after it")
        << QStringList {"--mix", "\"Tinto, joven\"=60,0,Prensa=40"} + target << 0
        << QByteArray("Tinto, joven\t60.00");
    QTest::newRow("given last") << QStringList {"--mix", "Prensa=40,\"Tinto, joven\"=60"} + target << 0
                                << QByteArray("Tinto, joven\t60.00");
    QTest::newRow("limited") << QStringList {"--limit", "\"Tinto, joven\"=:50"} + target << 0
                             << QByteArray("Tinto, joven\t50.00");
    QTest::newRow("a quote left open") << QStringList {"--mix", "\"Tinto, joven=60,Prensa=40"} + target << 2
                                       << QByteArray("zintra-calc: --mix espera NOMBRE=PCT,NOMBRE=PCT,...");
    QTest::newRow("unquoted, the comma splits the name") << QStringList {"--mix", "Tinto, joven=60,Prensa=40"}
            + target << 2 << QByteArray("zintra-calc: --mix espera NOMBRE=PCT,NOMBRE=PCT,...");
}

void tst_BlendCalc::nameWithACommaIsQuoted()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, firstLine);
    const ProgramRun run = runProgram(
        QStringLiteral(ZINTRA_CALC),
        QStringList {"--blend", "--spectra", "--path", "1", "--reference-path", "2", "coma.tsv"} + options);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE((exitCode == 0 ? run.out : run.err).split('\n').value(0), firstLine);
}

void tst_BlendCalc::help()
{
    const ProgramRun help = runProgram(QStringLiteral(ZINTRA_CALC), {"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("Uso: zintra-calc --blend --spectra ARCHIVO [OPCIONES]"));
    // --blend on its own lacks a file and a target, yet asking for help must come before those
    // complaints and end with 0. The general help just has to mention the blend usage; the blend
    // help opens with it.
    const ProgramRun blendHelp = runProgram(QStringLiteral(ZINTRA_CALC), {"--blend", "--help"});
    QCOMPARE(blendHelp.exitCode, 0);
    QVERIFY(blendHelp.out.startsWith("Uso: zintra-calc --blend"));
}

// Gives the tests an application object without a graphical interface, so no display is needed.
QTEST_GUILESS_MAIN(tst_BlendCalc)
#include "tst_blendcalc.moc"
