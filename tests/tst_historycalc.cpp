// zintra-calc and the history, through the real program: --record from two
// programs at once into one SQLite file, --history and its filters, and a
// history it cannot use.

#include "externalprogram.h"
#include "history/store.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out, err;
};

Run zintraCalc(const QStringList &arguments, const QByteArray &input = {})
{
    const ProgramRun run = runProgram(QStringLiteral(ZINTRA_CALC), arguments, input, {}, 120000);
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

QByteArray samples(const QString &name, int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += (name + QString::number(i) + QStringLiteral(";tinto;1;0,35;0,50;0,40;0,12\n")).toUtf8();
    return lines;
}

} // namespace

class tst_HistoryCalc : public QObject
{
    Q_OBJECT

private slots:
    void twoProgramsRecordAtOnce();
    void historyListsWhatWasRecorded_data();
    void historyListsWhatWasRecorded();
    void aHistoryThatCannotBeUsedStopsBeforeComputing();
    void historyOptionsRefusedWithTheHint_data();
    void historyOptionsRefusedWithTheHint();
    void controlAndSeriesReadTheHistory();
};

void tst_HistoryCalc::twoProgramsRecordAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    QProcess first, second;
    for (QProcess *calc : {&first, &second}) {
        calc->start(QStringLiteral(ZINTRA_CALC),
                    {QStringLiteral("--record"), QStringLiteral("--database"), path});
        QVERIFY(calc->waitForStarted());
    }
    // Written a line at a time, so that the two interleave their batches.
    const QByteArray a = samples(QStringLiteral("primero "), 1000),
                     b = samples(QStringLiteral("segundo "), 1000);
    first.write(a);
    second.write(b);
    first.closeWriteChannel();
    second.closeWriteChannel();
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    history::Location location;
    location.sqlitePath = path;
    history::Store store(location, QStringLiteral("check"));
    QCOMPARE(store.count({}), 2000);
    history::Filter filter;
    filter.labelText = QStringLiteral("segundo");
    QCOMPARE(store.count(filter), 1000);
}

void tst_HistoryCalc::historyListsWhatWasRecorded_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("everything not voided, oldest first")
        << QStringList {} << QStringList {"Garnacha", "Rueda", "a\\tb\\0c"};
    QTest::newRow("voided too") << QStringList {"--include-voided"}
                                << QStringList {"Garnacha", "Rueda", "Verdejo", "a\\tb\\0c"};
    QTest::newRow("label text, any case") << QStringList {"--label", "RUE"} << QStringList {"Rueda"};
    QTest::newRow("label with =") << QStringList {"--label=garn"} << QStringList {"Garnacha"};
    QTest::newRow("a day before today") << QStringList {"--to", "2000-01-01"} << QStringList {};
    QTest::newRow("from today on") << QStringList {"--from", QDate::currentDate().toString(Qt::ISODate)}
                                   << QStringList {"Garnacha", "Rueda", "a\\tb\\0c"};
}

void tst_HistoryCalc::historyListsWhatWasRecorded()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, labels);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    QByteArray input("Garnacha;tinto;1;0,35;0,50;0,40;0,12\nRueda;blanco;10;0,2;0,1;0,1;0\n"
                     "Verdejo;blanco;10;0,2;0,1;0,1;0\n");
    input += QByteArray("a\tb", 3).replace('\t', ' '); // a tab would split the line's fields
    input += QByteArray("\0c;tinto;1;0,35;0,50;0,40;0,12\n", 31);
    QCOMPARE(zintraCalc({QStringLiteral("--record"), QStringLiteral("--database"), path}, input).exitCode, 0);
    {
        history::Location location;
        location.sqlitePath = path;
        history::Store store(location, QStringLiteral("void"));
        history::Filter filter;
        filter.labelText = QStringLiteral("Verdejo");
        const QString uuid = store.find(filter, 1).front().record.uuid;
        store.change(uuid, history::Field::Voided, QStringLiteral("1"), QStringLiteral("repetida"),
                     QStringLiteral("Luis"));
        // A tab in a label, as a correction may write it, stays on its line.
        filter.labelText = QStringLiteral("a b");
        store.change(store.find(filter, 1).front().record.uuid, history::Field::Label,
                     QString::fromUtf16(u"a\tb\u0000c", 5), QStringLiteral("como en el frasco"),
                     QStringLiteral("Luis"));
    }

    const Run run
        = zintraCalc(QStringList {QStringLiteral("--history"), QStringLiteral("--database"), path} + options);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(
        lines.value(0),
        QStringLiteral("instante\tanalista\tequipo\tmétodo\ttipo de vino\tespesor\tA450\tA520\tA570\tA630\t"
                       "etiqueta\tX\tY\tZ\tL*\tC*\th*\ta*\tb*\tsha256\tanulada\tuuid"));
    QStringList found;
    for (const QString &line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 22);
        found << cells[10];
        // The instant with its offset, read back exactly.
        QVERIFY2(QDateTime::fromString(cells[0], Qt::ISODateWithMs).isValid(), qPrintable(cells[0]));
        if (cells[10] == QLatin1String("Garnacha")) {
            QCOMPARE(cells.mid(3, 3), (QStringList {"4 longitudes de onda", "Tinto, Rosado", "1"}));
            QCOMPARE(
                cells.mid(11, 8).join(QLatin1Char(' ')),
                // Unrounded, each rounding to the table's cell: 27.710 19.724
                // 20.878 51.5 40.75 0.78 40.75 0.56.
                QStringLiteral("27.71027238291572 19.72419106020243 20.877706725965254 51.52753183717141 "
                               "40.752068096073344 0.7825696994523241 40.74826695752563 0.5565914696489926"));
            QCOMPARE(cells[20], QStringLiteral("0"));
        }
        if (cells[10] == QLatin1String("Verdejo"))
            QCOMPARE(cells[20], QStringLiteral("1"));
    }
    QCOMPARE(found, labels);
}

void tst_HistoryCalc::aHistoryThatCannotBeUsedStopsBeforeComputing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    QFile text(path);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no es una base de datos\n");
    text.close();
    const Run run = zintraCalc({QStringLiteral("--record"), QStringLiteral("--database"), path},
                               "Garnacha;tinto;1;0,35;0,50;0,40;0,12\n");
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(QStringLiteral("zintra-calc: No se puede abrir el historial")),
             qPrintable(run.err));

    const Run bad = zintraCalc({QStringLiteral("--history"), QStringLiteral("--database"),
                                QStringLiteral("postgresql://servidor:99999/x")});
    QCOMPARE(bad.exitCode, 2);
    QVERIFY2(bad.err.contains(QStringLiteral("dirección de base de datos no válida")), qPrintable(bad.err));
}

void tst_HistoryCalc::historyOptionsRefusedWithTheHint_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");

    QTest::newRow("--record with --history")
        << QStringList {"--history", "--record"}
        << "zintra-calc: «--record» no se usa con «--history»\nPruebe «zintra-calc --help».\n";
    QTest::newRow("a date that is not one") << QStringList {"--history", "--from", "2024-13-01"}
                                            << "zintra-calc: «--from» espera una fecha AAAA-MM-DD, no "
                                               "«2024-13-01»\nPruebe «zintra-calc --help».\n";
    QTest::newRow("an option of another mode")
        << QStringList {"--history", "--spectra"}
        << "zintra-calc: opción desconocida con «--history»: «--spectra»\nPruebe «zintra-calc --help».\n";
}

// Nothing is opened or written before the options are checked.
void tst_HistoryCalc::historyOptionsRefusedWithTheHint()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    const Run run = zintraCalc(arguments + QStringList {QStringLiteral("--database"), path});
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!QFile::exists(path));
}

void tst_HistoryCalc::controlAndSeriesReadTheHistory()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    // A control wine measured 24 times, the 23rd far off, and another wine.
    QByteArray input;
    const char *const a450[] = {"0,350", "0,352", "0,348", "0,351", "0,349"};
    for (int i = 0; i < 24; ++i)
        input += QByteArray("Control;tinto;1;") + (i == 22 ? "0,400" : a450[i % 5]) + ";0,50;0,40;0,12\n";
    input += "Otro;tinto;1;0,35;0,50;0,40;0,12\n";
    QCOMPARE(zintraCalc({QStringLiteral("--record"), QStringLiteral("--database"), path}, input).exitCode, 0);

    const Run control
        = zintraCalc({QStringLiteral("--control"), QStringLiteral("Control"), QStringLiteral("--database"),
                      path, QStringLiteral("--baseline"), QStringLiteral("20")});
    QCOMPARE(control.err, QString());
    QCOMPARE(control.exitCode, 3); // an action rule fired
    const QStringList lines = control.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5); // the header and the 4 runs after the baseline
    QVERIFY2(lines[3].section(QLatin1Char('\t'), 14).contains(QStringLiteral("L*:1-3s")),
             qPrintable(lines[3]));
    QCOMPARE(lines[1].section(QLatin1Char('\t'), 14), QString());

    const Run series = zintraCalc({QStringLiteral("--series=Otro"), QStringLiteral("--database"), path});
    QCOMPARE(series.exitCode, 0);
    QCOMPARE(series.out.count(QLatin1Char('\n')), 2);

    const Run unknown = zintraCalc(
        {QStringLiteral("--control"), QStringLiteral("Nadie"), QStringLiteral("--database"), path});
    QCOMPARE(unknown.exitCode, 1);
    const Run mixed = zintraCalc({QStringLiteral("--control"), QStringLiteral("Control"),
                                  QStringLiteral("--history"), QStringLiteral("--database"), path});
    QCOMPARE(mixed.exitCode, 2);
}

QTEST_GUILESS_MAIN(tst_HistoryCalc)
#include "tst_historycalc.moc"
