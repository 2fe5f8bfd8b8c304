// zintra-calc --watch run as a lab runs it: started on the instrument's
// folder, fed a file, stopped with SIGTERM.

#include "externalprogram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray spectrumBytes(const char *rose)
{
    QByteArray text = "nm;Tinto;Rosado\n";
    for (int nm = 380; nm <= 780; nm += 5)
        text += QByteArray::number(nm) + ";0,3;" + rose + '\n';
    return text;
}

} // namespace

class tst_WatchCalc : public QObject
{
    Q_OBJECT

private slots:
    void picksUpAFileAndEndsOnSigterm();
    void refused_data();
    void refused();
};

void tst_WatchCalc::picksUpAFileAndEndsOnSigterm()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("equipo"));
    const QString folder = dir.filePath(QStringLiteral("equipo"));
    QVERIFY(writeFile(folder + QStringLiteral("/ayer.csv"), spectrumBytes("0,5")));

    QProcess watch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("datos")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    watch.setProcessEnvironment(environment);
    const QString history = dir.filePath(QStringLiteral("historial.sqlite"));
    watch.start(
        QStringLiteral(ZINTRA_CALC),
        {"--watch", folder, "--record", "--database", history, "--path", "1", "--reference-path", "2"});
    QVERIFY(watch.waitForStarted());
    // The file already there is said, not read; then the watch is on.
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += watch.readAllStandardError()).endsWith('\n'), 10000);
    QCOMPARE(QString::fromUtf8(err),
             QStringLiteral("zintra-calc: «%1»: 1 archivo que ya estaba no se lee; se leerán los nuevos\n")
                 .arg(folder));

    QVERIFY(writeFile(folder + QStringLiteral("/muestra1.csv"), spectrumBytes("0,1")));
    QVERIFY(writeFile(folder + QStringLiteral("/mal.csv"), "hola\n"));
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += watch.readAllStandardOutput()).endsWith('\n'), 10000);
    err.clear();
    QTRY_VERIFY_WITH_TIMEOUT((err += watch.readAllStandardError()).endsWith('\n'), 10000);
    watch.terminate(); // SIGTERM
    QVERIFY(watch.waitForFinished(10000));
    out += watch.readAllStandardOutput();
    QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch.exitCode(), 0);

    // 0.3 in 1 mm is 0.6 in 2 mm: L* 57,2; 0.1 is 0.2: L* 83,5.
    const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\tmuestra1.csv\ttexto\t2 muestras: "
                       "Tinto L\\* 57,2 a\\* 0,0 b\\* 0,0 \\(espectro completo\\); "
                       "Rosado L\\* 83,5 a\\* 0,0 b\\* 0,0 \\(espectro completo\\)\n$"));
    QVERIFY2(line.match(QString::fromUtf8(out)).hasMatch(), out.constData());
    const QRegularExpression refusal(
        QStringLiteral(
            "^zintra-calc: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\tmal.csv\t«%1»: no se reconoce "
            "la disposición de los datos\n$")
            .arg(QRegularExpression::escape(folder + QStringLiteral("/mal.csv"))));
    QVERIFY2(refusal.match(QString::fromUtf8(err)).hasMatch(), err.constData());

    // Both samples are in the history.
    const ProgramRun listed = runProgram(QStringLiteral(ZINTRA_CALC), {"--history", "--database", history});
    QCOMPARE(listed.exitCode, 0);
    const QList<QByteArray> records = listed.out.trimmed().split('\n');
    QCOMPARE(records.size(), 3); // the header and two records
    QCOMPARE(records[1].split('\t').value(10), QByteArray("Tinto"));
    QCOMPARE(records[2].split('\t').value(10), QByteArray("Rosado"));
}

void tst_WatchCalc::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");
    QTest::newRow("no folder") << QStringList {"--watch"}
                               << "zintra-calc: falta la carpeta tras «--watch»\n"
                                  "Pruebe «zintra-calc --help».\n";
    QTest::newRow("not a folder") << QStringList {"--watch", "/no/existe"}
                                  << "zintra-calc: «/no/existe» no es una carpeta\n";
    QTest::newRow("both kinds of value") << QStringList {"--watch", "/tmp", "--absorbance", "--transmittance"}
                                         << "zintra-calc: --absorbance y --transmittance se excluyen\n"
                                            "Pruebe «zintra-calc --help».\n";
}

void tst_WatchCalc::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    const ProgramRun run = runProgram(QStringLiteral(ZINTRA_CALC), arguments);
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.exitCode, 2);
}

QTEST_GUILESS_MAIN(tst_WatchCalc)
#include "tst_watchcalc.moc"
