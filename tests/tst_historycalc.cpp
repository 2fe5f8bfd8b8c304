// zintra-calc and the history, through the real program: --record from two
// programs at once into one SQLite file, killed mid-run and on a disk that
// fills up; --history and its filters, its dates and times in any time zone;
// --indices --record; and histories it cannot use.

#include "externalprogram.h"
#include "history/rescue.h"
#include "history/store.h"
#include "historyfixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What one zintra-calc run left behind, with both streams decoded as UTF-8. exitCode starts at -1,
// which differs from the codes 0 to 3 that the tests below expect.
struct Run
{
    int exitCode = -1;
    QString out, err;
};

// Runs the real program to its end with input on its standard input. Decoding puts U+FFFD in place
// of bytes that are not UTF-8, so a test that compares raw bytes has to drive QProcess itself, as
// the last one does.
Run zintraCalc(const QStringList &arguments, const QByteArray &input = {})
{
    const ProgramRun run = runProgram(QStringLiteral(ZINTRA_CALC), arguments, input, {}, 120000);
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

// Builds count input lines that differ only in the number after the name, counted from 0:
// samples("Control", 300) gives Control0 to Control299. The absorbances are the same on each line,
// so each result ends in the same b*, 0.56, which the full-disk test relies on.
QByteArray samples(const QString &name, int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += (name + QString::number(i) + QStringLiteral(";tinto;1;0,35;0,50;0,40;0,12\n")).toUtf8();
    return lines;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows of the slot it is named after. Each test works in a temporary directory
// of its own, so none depends on what an earlier one recorded.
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
    void aKilledRunKeepsEveryPrintedLine();
    void aFullDiskNeverMixesWithTheResults();
    void whatIsNoHistoryIsRefused_data();
    void whatIsNoHistoryIsRefused();
    void datesAndTimes_data();
    void datesAndTimes();
    void datesRefused_data();
    void datesRefused();
    void indicesAreRecorded();
    void namesThatAreNotUtf8AreReadAsWindows1252();
};

// Both programs are running before either gets any input, so two processes hold the same file. The
// exact totals at the end catch a lost sample as well as one stored twice.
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
    // The end of input is what lets each program finish. Without it both would wait for more lines
    // and waitForFinished would run into its two minutes. The channel closes only after the
    // pending bytes have been written.
    first.closeWriteChannel();
    second.closeWriteChannel();
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    history::Location location;
    location.sqlitePath = path;
    history::Store store(location, QStringLiteral("check"));
    // An empty filter counts everything. With 2000 in all and 1000 labelled "segundo", the other
    // 1000 must come from the first program, so neither lost samples to the other.
    QCOMPARE(store.count({}), 2000);
    history::Filter filter;
    filter.labelText = QStringLiteral("segundo");
    QCOMPARE(store.count(filter), 1000);
}

// The label with a tab and a NUL is expected in escaped form: a, backslash, t, b, backslash, 0, c,
// seven printable characters. A raw tab would add a column to the line.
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
    // No sample can be that old, so the list is empty. The run must still print its header, exit
    // with 0 and leave standard error empty.
    QTest::newRow("a day before today") << QStringList {"--to", "2000-01-01"} << QStringList {};
    // The date is taken before the test records its samples, so the row holds even if midnight
    // passes in between: the samples are then from the following day, which is still on or after
    // this one.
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
                       "etiqueta\tX\tY\tZ\tL*\tC*\th*\ta*\tb*\tsha256\tanulada\tuuid\tA420\tA620\tdilución"));
    QStringList found;
    for (const QString &line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 25);
        found << cells[10];
        // The instant with its offset, read back exactly.
        QVERIFY2(QDateTime::fromString(cells[0], Qt::ISODateWithMs).isValid(), qPrintable(cells[0]));
        if (cells[10] == QLatin1String("Garnacha")) {
            // The path and absorbances as typed, with a decimal point.
            QCOMPARE(
                cells.mid(3, 7),
                (QStringList {"4 longitudes de onda", "Tinto, Rosado", "1", "0.35", "0.50", "0.40", "0.12"}));
            QCOMPARE(
                cells.mid(11, 8).join(QLatin1Char(' ')),
                // Unrounded, each rounding to the table's cell: 27.710 19.724
                // 20.878 51.5 40.75 0.78 40.75 0.56.
                QStringLiteral("27.71027238291572 19.72419106020243 20.877706725965254 51.52753183717141 "
                               "40.752068096073344 0.7825696994523241 40.74826695752563 0.5565914696489926"));
            QCOMPARE(cells[20], QStringLiteral("0"));
            QCOMPARE(cells.mid(22), (QStringList {"", "", ""}));
        }
        if (cells[10] == QLatin1String("Verdejo"))
            QCOMPARE(cells[20], QStringLiteral("1"));
    }
    QCOMPARE(found, labels);
}

// The history is opened before any sample is computed: one valid sample is given, yet standard
// output stays empty. Computing first would print results that were never recorded although
// --record was asked for.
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

    // The port 99999 is above 65535, the highest there is, so the address itself is refused and
    // the test needs no server.
    const Run bad = zintraCalc({QStringLiteral("--history"), QStringLiteral("--database"),
                                QStringLiteral("postgresql://servidor:99999/x")});
    QCOMPARE(bad.exitCode, 2);
    QVERIFY2(bad.err.contains(QStringLiteral("dirección de base de datos no válida")), qPrintable(bad.err));
}

// Each row gives the whole of standard error, including the closing hint, so a second message or a
// missing hint fails the test.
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
    // The path is passed on each of these command lines, so a run that opened the history before
    // it checked its options would leave the file behind.
    QVERIFY(!QFile::exists(path));
}

void tst_HistoryCalc::controlAndSeriesReadTheHistory()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    // A control wine measured 24 times, the 23rd far off, and another wine.
    QByteArray input;
    // Five values around 0,350 give the baseline a small, regular spread. The 20 baseline runs are
    // four full cycles of them, and the outlier at i == 22 comes after the baseline, so it cannot
    // widen the limits it is judged by.
    const char *const a450[] = {"0,350", "0,352", "0,348", "0,351", "0,349"};
    for (int i = 0; i < 24; ++i)
        input += QByteArray("Control;tinto;1;") + (i == 22 ? "0,400" : a450[i % 5]) + ";0,50;0,40;0,12\n";
    input += "Otro;tinto;1;0,35;0,50;0,40;0,12\n";
    QCOMPARE(zintraCalc({QStringLiteral("--record"), QStringLiteral("--database"), path}, input).exitCode, 0);

    const Run control
        = zintraCalc({QStringLiteral("--control"), QStringLiteral("Control"), QStringLiteral("--database"),
                      path, QStringLiteral("--baseline"), QStringLiteral("20")});
    QCOMPARE(control.err, QString());
    // The run itself succeeded, as the empty standard error shows. The code 3 lets a calling
    // script tell an alarm from a normal result (0), an unknown label (1) and a wrong command line
    // (2).
    QCOMPARE(control.exitCode, 3); // an action rule fired
    const QStringList lines = control.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5); // the header and the 4 runs after the baseline
    // The lines after the header are i = 20, 21, 22 and 23, so lines[3] is the outlier 0,400. The
    // rule 1-3s fires when a single value lies more than three standard deviations from the mean.
    // Field 14 and what follows it hold the fired rules.
    QVERIFY2(lines[3].section(QLatin1Char('\t'), 14).contains(QStringLiteral("L*:1-3s")),
             qPrintable(lines[3]));
    // The first run after the baseline, 0,350, lies in the middle of the baseline values and must
    // fire nothing; a rule that fired on each line would otherwise pass.
    QCOMPARE(lines[1].section(QLatin1Char('\t'), 14), QString());

    const Run series = zintraCalc({QStringLiteral("--series=Otro"), QStringLiteral("--database"), path});
    QCOMPARE(series.exitCode, 0);
    // Two newlines are the header and the one "Otro" sample; the 24 control samples must stay out
    // of the series.
    QCOMPARE(series.out.count(QLatin1Char('\n')), 2);

    const Run unknown = zintraCalc(
        {QStringLiteral("--control"), QStringLiteral("Nadie"), QStringLiteral("--database"), path});
    QCOMPARE(unknown.exitCode, 1);
    const Run mixed = zintraCalc({QStringLiteral("--control"), QStringLiteral("Control"),
                                  QStringLiteral("--history"), QStringLiteral("--database"), path});
    QCOMPARE(mixed.exitCode, 2);
}

// Killed while it waits for more input: every line it printed is in the
// history (a sample is committed before its line is printed).
void tst_HistoryCalc::aKilledRunKeepsEveryPrintedLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    QProcess calc;
    calc.start(QStringLiteral(ZINTRA_CALC), {QStringLiteral("--record"), QStringLiteral("--database"), path});
    QVERIFY(calc.waitForStarted());
    // The write channel stays open on purpose: with no end of input the program cannot finish by
    // itself, so only the kill ends it.
    calc.write(samples(QStringLiteral("muestra "), 3000));
    QByteArray printed;
    while (printed.count('\n') < 1000) {
        QVERIFY(calc.waitForReadyRead(60000));
        printed += calc.readAllStandardOutput();
    }
    // On Unix this sends SIGKILL, which a program cannot catch, so it gets no chance to commit or
    // flush anything on its way out.
    calc.kill();
    QVERIFY(calc.waitForFinished(60000));
    // Output already in the pipe outlives the process. It was printed, so it has to be counted
    // before the comparison with the history.
    printed += calc.readAllStandardOutput();
    QCOMPARE(calc.exitStatus(), QProcess::CrashExit);
    const qsizetype lines = printed.count('\n');
    QVERIFY2(lines < 3000, "the run ended before it was killed");

    history::Store store(historyfixture::sqliteAt(path), QStringLiteral("check"), history::Access::ReadOnly);
    // At least as many, not exactly as many: samples can be committed whose lines had not been
    // printed when the kill came. The reverse, a printed line without its record, is what must
    // never happen.
    QVERIFY2(store.count({}) >= lines,
             qPrintable(QStringLiteral("%1 printed, %2 recorded").arg(lines).arg(store.count({}))));
}

// The disk fills up mid-run (a file-size limit on the child): the results
// stay clean tab-separated lines, the failure is said once on standard
// error, and every sample is in the history, in a rescue file or counted as
// in none; no rescue file is left empty.
void tst_HistoryCalc::aFullDiskNeverMixesWithTheResults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    // A run without input and without the limit creates the history first, so that the limited run
    // fails while adding samples and not while creating the database.
    QCOMPARE(zintraCalc({QStringLiteral("--record"), QStringLiteral("--database"), path}).exitCode, 0);
    QProcess calc;
    // The modifier runs in the child between fork and exec. The limit and the ignored signal both
    // survive exec, and the test's own process keeps its normal limits. It captures and allocates
    // nothing, as code at that point must not.
    calc.setChildProcessModifier([] {
        // Soft and hard limit in bytes. The limit holds for each file by itself, not for their
        // sum, so a rescue file can still grow after the history has reached its own.
        const rlimit limit {1'000'000, 1'000'000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
    });
    calc.start(QStringLiteral(ZINTRA_CALC), {QStringLiteral("--record"), QStringLiteral("--database"), path});
    QVERIFY(calc.waitForStarted());
    // As many samples as fill the history and fit in the rescue file after
    // it: each commit also writes the chain's head (a page more in the log).
    const int count = 3200;
    calc.write(samples(QStringLiteral("muestra "), count));
    calc.closeWriteChannel();
    QVERIFY(calc.waitForFinished(120000));
    const QString out = QString::fromUtf8(calc.readAllStandardOutput());
    const QString err = QString::fromUtf8(calc.readAllStandardError());
    QCOMPARE(calc.exitCode(), 2);

    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each sample is still computed and printed after recording has failed; only the exit code 2
    // and standard error tell that something was not saved.
    QCOMPARE(lines.size(), count);
    // Nine fields are the label and the eight results, and 0.56 is the b* of these samples. A line
    // cut short or with an error message inside it would fail one of the two checks.
    for (const QString &line : lines)
        QVERIFY2(line.split(QLatin1Char('\t')).size() == 9 && line.endsWith(QLatin1String("0.56")),
                 qPrintable(line));
    QCOMPARE(err.count(QStringLiteral("No se pudo guardar en el historial")), 1);

    const int inHistory
        = history::Store(historyfixture::sqliteAt(path), QStringLiteral("h"), history::Access::ReadOnly)
              .count({});
    // Guards the test itself: if all the samples fitted, the checks below would pass without a
    // full disk ever having been met.
    QVERIFY2(inHistory < count, "the disk never filled up");
    int kept = inHistory;
    for (const QString &rescue : history::rescueFilesFor(historyfixture::sqliteAt(path))) {
        const int n
            = history::Store(historyfixture::sqliteAt(rescue), QStringLiteral("r"), history::Access::ReadOnly)
                  .count({});
        QVERIFY2(n > 0, qPrintable(rescue));
        QVERIFY2(err.contains(QStringLiteral("%1 muestras en el archivo de rescate %2").arg(n).arg(rescue)),
                 qPrintable(err));
        kept += n;
    }
    // This message appears only if samples were lost altogether, so no match counts as 0 in the
    // sum below.
    const QRegularExpressionMatch lost
        = QRegularExpression(QStringLiteral("(\\d+) muestras calculadas no están en ningún historial"))
              .match(err);
    // Each sample must be in exactly one place. For instance, 2500 in the history, 690 rescued and
    // 10 reported lost make 3200. A smaller sum means a loss nobody reported, a larger one a
    // sample saved twice.
    QCOMPARE(kept + (lost.hasMatch() ? lost.captured(1).toInt() : 0), count);
}

void tst_HistoryCalc::whatIsNoHistoryIsRefused_data()
{
    // The number selects how the test prepares the path: 0 leaves it missing, 1 writes an empty
    // file, 2 makes a database with a foreign table, and 3 damages a real history.
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a missing file") << 0 << QStringLiteral("el archivo no existe");
    QTest::newRow("an empty file") << 1 << QStringLiteral("está vacío, no es un historial de ZINTRA");
    QTest::newRow("another program's database")
        << 2 << QStringLiteral("es otra base de datos, no un historial de ZINTRA; no se modifica");
    // The expected text stops at the parenthesis, since only the reason is fixed here and not the
    // detail that follows it.
    QTest::newRow("a flipped page") << 3 << QStringLiteral("está dañado (");
}

// --history, --series and --control read: they never make a history of what
// is none, and never list a damaged one as if complete.
void tst_HistoryCalc::whatIsNoHistoryIsRefused()
{
    QFETCH(int, file);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventario.db"));
    if (file == 1)
        QVERIFY(writeFile(path, {}));
    if (file == 2) {
        {
            // A connection name of its own keeps the default connection free. The inner block
            // destroys the query and the database handle before removeDatabase, which must not be
            // called while either is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE inventario (botella TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    if (file == 3) {
        QCOMPARE(zintraCalc({QStringLiteral("--record"), QStringLiteral("--database"), path},
                            samples(QStringLiteral("Control"), 300))
                     .exitCode,
                 0);
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        // Overwriting 200 bytes in the middle leaves the start of the file intact, so it still
        // looks like a SQLite database and the damage has to be found by checking its content.
        QVERIFY(damaged.seek(damaged.size() / 2));
        damaged.write(QByteArray(200, '\x5a'));
    }
    QFile original(path);
    // A missing file leaves the array empty, as does the same read after the runs, so one
    // comparison at the end serves all four cases.
    const QByteArray bytes = original.open(QIODevice::ReadOnly) ? original.readAll() : QByteArray();
    original.close();
    // Control1 is among the samples recorded for the damaged file, so there the refusal cannot
    // come from an unknown label, which also exits with 1.
    for (const QStringList &arguments :
         {QStringList {QStringLiteral("--history")},
          QStringList {QStringLiteral("--control"), QStringLiteral("Control1")}}) {
        const Run run = zintraCalc(arguments + QStringList {QStringLiteral("--database"), path});
        QCOMPARE(run.out, QString());
        // The end of the expected text is taken from the actual message, so this line fixes only
        // the opening, the path and the place. The reason is checked on the next line. If the
        // marker is absent, section() gives nothing and the comparison fails.
        QCOMPARE(run.err,
                 QStringLiteral("zintra-calc: No se puede abrir el historial %1 (en este equipo): ").arg(path)
                     + run.err.section(QStringLiteral("(en este equipo): "), 1));
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QCOMPARE(run.exitCode, 1);
    }
    // Only case 0 has no file, and reading must not create one, as opening a SQLite database for
    // writing would.
    QCOMPARE(QFile::exists(path), file != 0);
    QFile after(path);
    QCOMPARE(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), bytes);
}

void tst_HistoryCalc::datesAndTimes_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("labels");

    // a 03:30Z, b 03:31Z, c 03:32Z on 2026-04-05; d 03:59Z and e 04:00Z on
    // 2026-09-06, the instants around Santiago's clock going from 00:00
    // (-04:00) to 01:00 (-03:00).
    QTest::newRow("a time in UTC, to the minute")
        << QByteArray("UTC") << QStringList {"--from", "2026-04-05T03:31:00Z", "--to", "2026-04-05T03:31Z"}
        << QStringList {"b"};
    // 05:31 at +02:00 is 03:31Z, and the end 05:31:59 is 03:31:59Z, one second before c. The end
    // also shows that an offset may be given as hours alone.
    QTest::newRow("an offset, with seconds and milliseconds")
        << QByteArray("UTC")
        << QStringList {"--from", "2026-04-05T05:31:00.000+02:00", "--to", "2026-04-05T05:31:59+02"}
        << QStringList {"b"};
    // Madrid is at +02:00 on that date, so the day runs from 22:00Z on the 4th to 22:00Z on the
    // 5th and holds a, b and c.
    QTest::newRow("whole days in local time")
        << QByteArray("Europe/Madrid") << QStringList {"--from", "2026-04-05", "--to", "2026-04-05"}
        << QStringList {"a", "b", "c"};
    // The first instant of the 6th in Santiago is 01:00 at -03:00, which is 04:00Z, exactly e. One
    // minute earlier, d is still 23:59 on the 5th.
    QTest::newRow("a day whose midnight does not exist starts at 01:00")
        << QByteArray("America/Santiago") << QStringList {"--from", "2026-09-06"} << QStringList {"e"};
    QTest::newRow("the day before it ends at its last instant")
        << QByteArray("America/Santiago") << QStringList {"--from", "2026-09-05", "--to", "2026-09-05"}
        << QStringList {"d"};
    // 00:30 falls in the skipped hour and becomes 01:00 at -03:00, or 04:00Z. Read at the old
    // offset it would be 04:30Z and miss e; read at the new one it would be 03:30Z and take in d
    // too.
    QTest::newRow("a local time that does not exist is the first after it")
        << QByteArray("America/Santiago") << QStringList {"--from", "2026-09-06T00:30"} << QStringList {"e"};
}

void tst_HistoryCalc::datesAndTimes()
{
    QFETCH(QByteArray, zone);
    QFETCH(QStringList, options);
    QFETCH(QStringList, labels);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    {
        // The samples go in through the store because the test needs chosen instants, which
        // samples recorded by the program would not have. The block closes the store before the
        // program reads the file.
        history::Store store(historyfixture::sqliteAt(path), QStringLiteral("fill"));
        std::vector<history::Record> records;
        const std::pair<const char *, const char *> instants[] = {{"a", "2026-04-05T03:30:00Z"},
                                                                  {"b", "2026-04-05T03:31:00Z"},
                                                                  {"c", "2026-04-05T03:32:00Z"},
                                                                  {"d", "2026-09-06T03:59:00Z"},
                                                                  {"e", "2026-09-06T04:00:00Z"}};
        for (const auto &[label, instant] : instants) {
            history::Record r = historyfixture::fourWavelengths(QString::fromLatin1(label));
            r.label = r.labelTyped;
            r.instant = QDateTime::fromString(QString::fromLatin1(instant), Qt::ISODate);
            records.push_back(r);
        }
        store.insert(records);
    }
    const QByteArray tz = qgetenv("TZ");
    // The zone is set in the test's own environment, which the child inherits. The instants were
    // stored in UTC beforehand, so the zone affects only how the options are read and the list is
    // shown.
    qputenv("TZ", zone);
    const Run run
        = zintraCalc(QStringList {QStringLiteral("--history"), QStringLiteral("--database"), path} + options);
    qputenv("TZ", tz);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QStringList found;
    for (const QString &line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
        found << line.section(QLatin1Char('\t'), 10, 10);
    QCOMPARE(found, labels);
}

void tst_HistoryCalc::datesRefused_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("err");
    // The first three rows expect a cause after the quoted value, because the text has the form of
    // a date and time but one part is out of range. The last two expect the general message alone.
    QTest::newRow("an offset past +14:00")
        << QStringLiteral("2026-04-05T03:31:00+25:00")
        << QStringLiteral("«--from» espera una fecha AAAA-MM-DD, no "
                          "«2026-04-05T03:31:00+25:00»: el desfase +25:00 no "
                          "existe (va de -12:00 a +14:00)");
    // The three hours are within the range and only the 75 minutes are wrong, so checking the
    // hours alone would let this offset through.
    QTest::newRow("offset minutes past 59")
        << QStringLiteral("2026-04-05T03:31-03:75")
        << QStringLiteral("«--from» espera una fecha AAAA-MM-DD, no "
                          "«2026-04-05T03:31-03:75»: el desfase -03:75 no "
                          "existe (va de -12:00 a +14:00)");
    QTest::newRow("an hour that is not one") << QStringLiteral("2026-04-05T25:00")
                                             << QStringLiteral("«--from» espera una fecha AAAA-MM-DD, no "
                                                               "«2026-04-05T25:00»: la hora no existe");
    QTest::newRow("a day that is not one")
        << QStringLiteral("2026-02-30")
        << QStringLiteral("«--from» espera una fecha AAAA-MM-DD, no «2026-02-30»");
    QTest::newRow("text after the time") << QStringLiteral("2026-04-05T03:31:00Zx")
                                         << QStringLiteral("«--from» espera una fecha AAAA-MM-DD, no "
                                                           "«2026-04-05T03:31:00Zx»");
}

void tst_HistoryCalc::datesRefused()
{
    QFETCH(QString, option);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const Run run = zintraCalc({QStringLiteral("--history"), QStringLiteral("--from"), option,
                                QStringLiteral("--database"), dir.filePath(QStringLiteral("h.sqlite"))});
    QCOMPARE(run.err,
             QStringLiteral("zintra-calc: ") + err + QStringLiteral("\nPruebe «zintra-calc --help».\n"));
    QCOMPARE(run.exitCode, 2);
}

// --indices --record records each line as the OIV window records its rows.
void tst_HistoryCalc::indicesAreRecorded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    const Run record = zintraCalc(
        {QStringLiteral("--indices"), QStringLiteral("--record"), QStringLiteral("--database"), path},
        "Crianza;10;0,45;0,62;0,11\nJoven;2;0,3;0,5;0,1;2\n");
    QCOMPARE(record.err, QString());
    QCOMPARE(record.exitCode, 0);
    history::Store store(historyfixture::sqliteAt(path), QStringLiteral("check"), history::Access::ReadOnly);
    QCOMPARE(store.count({}), 2);
    history::Filter filter;
    filter.labelText = QStringLiteral("Joven");
    const history::Record joven = store.find(filter, 1).front().record;
    QCOMPARE(joven.method, QStringLiteral("OIV-MA-AS2-07B"));
    QCOMPARE(joven.pathText, QStringLiteral("2"));
    QCOMPARE(joven.pathMm, 2.0);
    QCOMPARE(joven.absorbanceTexts, (std::array<QString, 4> {"0,3", "0,5", "0,1", "2"}));
    QCOMPARE(joven.absorbances[3], 2.0);

    // --history lists A420, A620 and the dilution under their own headings,
    // A520 under its own; nothing under A450, A570 and A630. A dilution left
    // out reads 1, as computed.
    const Run listed = zintraCalc({QStringLiteral("--history"), QStringLiteral("--database"), path});
    QCOMPARE(listed.exitCode, 0);
    const QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const QStringList heading = lines[0].split(QLatin1Char('\t'));
    QCOMPARE(heading.mid(6, 4), (QStringList {"A450", "A520", "A570", "A630"}));
    QCOMPARE(heading.mid(22), (QStringList {"A420", "A620", "dilución"}));
    QStringList readings;
    for (const QString &line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 25);
        readings << cells[10] + QLatin1Char(':') + cells.mid(6, 4).join(QLatin1Char('|')) + QLatin1Char(':')
                + cells.mid(22).join(QLatin1Char('|'));
    }
    QCOMPARE(readings, (QStringList {"Crianza:|0.62||:0.45|0.11|1", "Joven:|0.5||:0.3|0.1|2"}));
}

// A Windows-1252 line and a spectrum file whose name is not UTF-8: recorded
// as Windows-1252 text, said once on standard error; the file's SHA-256 is
// that of its bytes.
void tst_HistoryCalc::namesThatAreNotUtf8AreReadAsWindows1252()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    // 0xF1 is ñ in Windows-1252 and is not valid UTF-8 before these letters. The literal is split
    // after it because a hexadecimal escape takes in all the hexadecimal digits that follow, and
    // "ada" consists of such digits.
    const Run lines
        = zintraCalc({QStringLiteral("--record"), QStringLiteral("--database"), path},
                     "A\xf1"
                     "ada Rioja;tinto;1;0,35;0,50;0,40;0,12\nB\xf1;tinto;1;0,35;0,50;0,40;0,12\n");
    QCOMPARE(lines.exitCode, 0);
    QCOMPARE(lines.err,
             QStringLiteral("zintra-calc: (entrada estándar):1: el nombre no es UTF-8; se registra "
                            "leído como Windows-1252\n"));

    // A spectrum of zeros from 380 to 780 nm in steps of 5, which is 81 rows. The column heading
    // "Claro" becomes the sample's label, while the file name is recorded separately.
    QByteArray spectrum = "nm;Claro\n";
    for (int nm = 380; nm <= 780; nm += 5)
        spectrum += QByteArray::number(nm) + ";0\n";
    const QByteArray name = QFile::encodeName(dir.path())
        + "/a\xf1"
          "ada.csv";
    // The file is created with the system call because QFile takes its name as a QString and
    // encodes it again, which would not give the single byte 0xF1.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, spectrum.constData(), size_t(spectrum.size())), ssize_t(spectrum.size()));
    ::close(fd);
    // The name's own bytes on the command line, as a shell passes them.
    QProcess calc;
    calc.setWorkingDirectory(dir.path());
    // QProcess encodes its arguments too, so the shell's printf makes the byte: octal 361 is 241,
    // or 0xF1. The program's path arrives as $0, and exec replaces the shell with it, so the exit
    // code and standard error read below are the program's own.
    calc.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("exec \"$0\" --spectra --record --database h.sqlite \"$(printf 'a\\361ada.csv')\""),
         QStringLiteral(ZINTRA_CALC)});
    QVERIFY(calc.waitForFinished(60000));
    // Compared as bytes, since the message repeats the file name exactly as it was given, and
    // decoding it would replace the 0xF1.
    QCOMPARE(calc.readAllStandardError(),
             QByteArray("zintra-calc: a\xf1"
                        "ada.csv: el nombre del archivo no es UTF-8; se registra "
                        "leído como Windows-1252\n"));
    QCOMPARE(calc.exitCode(), 0);

    history::Store store(historyfixture::sqliteAt(path), QStringLiteral("check"), history::Access::ReadOnly);
    QStringList labels;
    for (const history::CurrentRecord &found : store.find({}, 10)) {
        labels << found.label;
        if (found.record.method == history::kMethodFullSpectrum) {
            QCOMPARE(found.record.spectrumFile, QStringLiteral("añada.csv"));
            // The hash is taken from the bytes written above, so converting the file's text or its
            // line ends before hashing would be noticed.
            QCOMPARE(
                found.record.spectrumSha256,
                QString::fromLatin1(QCryptographicHash::hash(spectrum, QCryptographicHash::Sha256).toHex()));
        }
    }
    // find() returns the newest first, the reverse of the order in which --history lists. The
    // spectrum was recorded last and so leads.
    QCOMPARE(labels,
             (QStringList {QStringLiteral("Claro"), QStringLiteral("Bñ"), QStringLiteral("Añada Rioja")}));
}

// Provides a QCoreApplication without a display, which the SQL driver plugins need in order to
// load.
QTEST_GUILESS_MAIN(tst_HistoryCalc)
#include "tst_historycalc.moc"
