// The history's chain on SQLite: the content's byte form against digests
// worked out apart, every written column in the chain, a history written by
// the program that verifies, and a file changed with the sqlite3 tool in
// each way an editor could, found by zintra-calc --verify naming the row.
#include "chainfixture.h"
#include "externalprogram.h"
#include "history/chain.h"
#include "history/recordcolumns.h"
#include "history/store.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "{A}" … "{E}" in text replaced by the fixture's UUIDs, in their order.
QString withUuids(QString text, const QStringList &uuids)
{
    // The i-th UUID takes the i-th letter, so with five of them {A} is uuids[0] and {E} is
    // uuids[4]. Text without a placeholder comes back unchanged, which lets rows that name no
    // record share this path.
    for (int i = 0; i < uuids.size(); ++i)
        text.replace(QStringLiteral("{%1}").arg(QChar('A' + i)), uuids[i]);
    return text;
}

} // namespace

// Every test that needs a database makes its own temporary directory, so the tests share no state
// and can run in any order or alone.
class tst_HistoryChain : public QObject
{
    Q_OBJECT

private slots:
    void contentAndLinkAreTheWrittenForm();
    void everyWrittenColumnIsChained();
    void aHistoryWrittenByTheProgramVerifies();
    // Qt Test calls the _data slot first and then runs the slot of the same name once per row; the
    // two names must stay paired.
    void anEditWithAnotherToolIsFound_data();
    void anEditWithAnotherToolIsFound();
    void anUnreadableHistoryIsSaidSo();
    void twoProgramsRecordingMakeOneChain();
};

void tst_HistoryChain::contentAndLinkAreTheWrittenForm()
{
    // Text, integer, double and NULL, as PostgreSQL's convert_to, int8send
    // and float8send give them; the digests by Python's hashlib.
    const QByteArray content = history::chainContent(history::ChainTable::Audit,
                                                     {QStringLiteral("añ"), qint64(-2), 0.5, QVariant()});
    // The first byte is the table's letter, 61 for audit. Each value follows as a type byte, a
    // length of four bytes with the highest first, and its bytes: "añ" is 01, 00000003, 61c3b1,
    // since ñ takes two bytes in UTF-8. NULL has type 00 and length 0, so it stays distinct from
    // an empty text, whose type is 01.
    QCOMPARE(content.toHex(),
             QByteArray("61010000000361c3b10200000008fffffffffffffffe03000000083fe00000000000000000000000"));
    // A first row has no predecessor, so chainStart() stands in for the previous link.
    const QByteArray first = history::chainLink(history::chainStart(), content);
    QCOMPARE(first.toHex(), QByteArray("051cdaedc8bffe0781778450b656f72544231c4455ebfcca92f0152461e1764a"));
    // The previous link goes into the next one, so a change in one row's content alters the links
    // computed after it.
    QCOMPARE(history::chainLink(first, history::chainContent(history::ChainTable::BlendParts, {QVariant()}))
                 .toHex(),
             QByteArray("7974c0b683cbab9772a9bd6e2a0c18bccf9d507a9946b98444a587060b33b8ca"));
    // An int is an integer of 8 bytes too, and a text of digits is no number.
    QCOMPARE(history::chainContent(history::ChainTable::Records, {int(-2)}).toHex(),
             QByteArray("720200000008fffffffffffffffe"));
    // The text "2" gives type 01, length 1 and byte 32, where an integer would give type 02 and
    // eight bytes. Without the type byte a value could change its kind unseen.
    QCOMPARE(history::chainContent(history::ChainTable::Records, {QStringLiteral("2")}).toHex(),
             QByteArray("72010000000132"));
}

void tst_HistoryChain::everyWrittenColumnIsChained()
{
    // A column added to records without adding it to the chain would be
    // changeable unseen.
    const QRegularExpressionMatch columns
        = QRegularExpression(QStringLiteral("INSERT INTO records \\(([^)]*)\\)"))
              .match(history::recordInsertStatement());
    QVERIFY(columns.hasMatch());
    // The split relies on the statement separating its columns with a comma and exactly one space.
    QStringList written = columns.captured(1).split(QStringLiteral(", "));
    // recorded_by is chained but absent from the column list of the insert statement, so it is
    // added here, at the end. The comparison is of ordered lists: the chain's columns must follow
    // the order of the statement, not just be the same set.
    written << QStringLiteral("recorded_by");
    QCOMPARE(history::chainedColumns(history::ChainTable::Records), written);
}

void tst_HistoryChain::aHistoryWrittenByTheProgramVerifies()
{
    // Declared before the store so that it is destroyed after it: the database is closed before
    // its directory is removed.
    QTemporaryDir dir;
    history::Store store(historyfixture::sqliteAt(dir.filePath(QStringLiteral("h.sqlite"))),
                         QStringLiteral("t"));
    const QStringList uuids = chainfixture::fill(store);
    store.change(uuids[2], history::Field::Voided, QStringLiteral("1"), QStringLiteral("cubeta sucia"),
                 QStringLiteral("Luis"));
    // The record's state is the database's, from the audit rows.
    QCOMPARE(store.get(uuids[1])->label, QStringLiteral("Tempranillo 2"));
    QVERIFY(store.get(uuids[2])->voided);
    QCOMPARE(store.get(uuids[2])->voidReason, QStringLiteral("cubeta sucia"));
    // Sent twice, stored and linked once.
    store.insert({store.get(uuids[0])->record, historyfixture::fourWavelengths(QStringLiteral("otro"))});
    const history::ChainReport report = store.verifyChain();
    QVERIFY2(report.intact(),
             report.problems.empty() ? "cancelled"
                                     : qPrintable(history::problemText(report.problems.front())));
    // Four records from the fixture and the new one; the repeated uuids[0] adds none.
    QCOMPARE(report.records, qint64(5));
    // The fixture's label correction and the voiding above.
    QCOMPARE(report.auditRows, qint64(2));
    QCOMPARE(report.blendParts, qint64(2));
    // A SHA-256 digest is 32 bytes, written as 64 hexadecimal digits.
    QCOMPARE(report.lastLink.size(), 64);
    const history::ChainSeal seal = store.chainSeal();
    QCOMPARE(seal.records, qint64(5));
    QCOMPARE(seal.lastLink, report.lastLink);
    QCOMPARE(history::sealText(seal),
             QStringLiteral("Historial: 5 registros. Último eslabón (SHA-256): ") + report.lastLink);
}

void tst_HistoryChain::anEditWithAnotherToolIsFound_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected"); // lines of the report, {A}… the fixture's UUIDs

    const QString changed
        = QStringLiteral(": su contenido no es el que se registró (se cambió fuera del programa)");
    QTest::newRow("a measured value changed")
        << QStringLiteral("UPDATE records SET l = 45.3 WHERE uuid = '{B}'")
        << QStringList {QStringLiteral("Registro {B} (posición 2)") + changed};
    // The new text equals the label the correction already gives, so the record would read the
    // same as before; only the row's own content shows the edit.
    QTest::newRow("a label changed, its correction left")
        << QStringLiteral("UPDATE records SET label = 'Tempranillo 2' WHERE uuid = '{B}'")
        << QStringList {QStringLiteral("Registro {B} (posición 2)") + changed};
    // The gap is reported at the row that follows it, as the deleted one can no longer be named by
    // its UUID.
    QTest::newRow("a record deleted")
        << QStringLiteral("DELETE FROM records WHERE uuid = '{A}'")
        << QStringList {
               QStringLiteral("Registro {B} (posición 2): falta la fila anterior (posición 1): se borró")};
    // The fixture leaves one audit row, the last in the chain. No later row can reveal the gap, so
    // it is reported against the chain's end.
    QTest::newRow("the last audit row deleted")
        << QStringLiteral("DELETE FROM audit")
        << QStringList {QStringLiteral(
               "Final de la cadena (posición 7): falta la última fila (posición 7): se borró")};
    // A is parked at -1 first, so that at no step do two records hold the same position.
    QTest::newRow("two records swapped")
        << QStringLiteral("UPDATE records SET chain_position = -1 WHERE uuid = '{A}';"
                          " UPDATE records SET chain_position = 1 WHERE uuid = '{C}';"
                          " UPDATE records SET chain_position = 3 WHERE uuid = '{A}'")
        << QStringList {
               QStringLiteral("Registro {C} (posición 1): está fuera de su orden: se escribió detrás de la "
                              "posición 2"),
               QStringLiteral("Registro {A} (posición 3): está fuera de su orden: se escribió el primero")};
    QTest::newRow("a correction's reason changed")
        << QStringLiteral("UPDATE audit SET reason = 'otra'")
        << QStringList {QStringLiteral("Cambio {E} (posición 7)") + changed};
    // Here position is the part's own column in blend_parts, not its place in the chain, which is
    // 6.
    QTest::newRow("a trial's wine changed")
        << QStringLiteral("UPDATE blend_parts SET fraction = 0.5 WHERE position = 1")
        << QStringList {QStringLiteral("Vino del ensayo {D} (posición 6)") + changed};
    // The statement gives no chain columns, so the row has no link and the report names it without
    // a position.
    QTest::newRow("a record added")
        << QStringLiteral(
               "INSERT INTO records (uuid, measured_ms, utc_offset, analyst, workstation, instrument,"
               " program_version, method, wine_type, path_text, obs1_text, obs2_text, obs3_text,"
               " obs4_text, label_typed, label, spectrum_file, spectrum_sha256, spectrum, cells)"
               " VALUES ('añadido', 0, 0, '', '', '', '', '', '', '', '', '', '', '', '', '', '', '',"
               " '', '')")
        << QStringList {QStringLiteral("Registro añadido: no tiene eslabón: se añadió fuera del programa")};
}

void tst_HistoryChain::anEditWithAnotherToolIsFound()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    const QString sqlite3 = findProgram(QStringLiteral("sqlite3"));
    SKIP_OR_FAIL_IF_MISSING(sqlite3, "The sqlite3 command-line tool (Debian package sqlite3)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    QStringList uuids;
    {
        // The block closes the store before sqlite3 opens the file, so the edit meets no
        // connection of this test.
        history::Store store(historyfixture::sqliteAt(path), QStringLiteral("t"));
        uuids = chainfixture::fill(store);
    }
    const ToolResult edit = runTool(sqlite3, {path, withUuids(sql, uuids)});
    QVERIFY2(edit.exitCode == 0, qPrintable(edit.output));

    const ProgramRun run = runProgram(QStringLiteral(ZINTRA_CALC),
                                      {QStringLiteral("--verify"), QStringLiteral("--database"), path});
    // 4 means the history was read and found altered; one that cannot be opened gives 1, as
    // anUnreadableHistoryIsSaidSo checks.
    QCOMPARE(run.exitCode, 4);
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only the presence of the expected lines is required; further lines in the report do not fail
    // the test.
    for (const QString &line : expected)
        QVERIFY2(lines.contains(withUuids(line, uuids)), run.out.constData());
    // last() needs a list that is not empty, which the loop has established, as each data row
    // expects at least one line.
    QVERIFY2(lines.last().startsWith(QStringLiteral("Historial alterado: ")), run.out.constData());
}

void tst_HistoryChain::anUnreadableHistoryIsSaidSo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notas.txt"));
    QVERIFY(writeFile(path, "Garnacha;tinto;1;0,35;0,50;0,40;0,12\n"));
    const ProgramRun run = runProgram(QStringLiteral(ZINTRA_CALC),
                                      {QStringLiteral("--verify"), QStringLiteral("--database"), path});
    QCOMPARE(run.exitCode, 1);
    // The message goes to standard error alone, so a caller reading standard output cannot take it
    // for a report.
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("zintra-calc: No se puede abrir el historial"), run.err.constData());
}

void tst_HistoryChain::twoProgramsRecordingMakeOneChain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    QByteArray lines;
    for (int i = 0; i < 300; ++i)
        lines += "Muestra " + QByteArray::number(i) + "\tTinto\t10\t0,2\t0,1\t0,1\t0\n";
    QProcess first, second;
    // Both programs are started before either is waited for, so that their writes can overlap.
    // Neither finds a database made beforehand, so its creation is contended too.
    for (QProcess *process : {&first, &second}) {
        process->start(QStringLiteral(ZINTRA_CALC),
                       {QStringLiteral("--record"), QStringLiteral("--database"), path});
        QVERIFY(process->waitForStarted());
        process->write(lines);
        // Closing the channel marks the end of the input; a program still waiting for lines would
        // run into the time limit below.
        process->closeWriteChannel();
    }
    for (QProcess *process : {&first, &second}) {
        // The limit is two minutes for each wait, in milliseconds.
        QVERIFY(process->waitForFinished(120000));
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }
    history::Store store(historyfixture::sqliteAt(path), QStringLiteral("t"), history::Access::ReadOnly);
    const history::ChainReport report = store.verifyChain();
    QVERIFY2(report.intact(),
             report.problems.empty() ? "" : qPrintable(history::problemText(report.problems[0])));
    // Both programs send the same 300 lines, and all 600 must be stored: equal samples are
    // separate records, unlike a record sent twice under one UUID.
    QCOMPARE(report.records, qint64(600));
}

// No application object is created, so no event loop runs; the processes above are driven by
// QProcess's blocking waits.
QTEST_APPLESS_MAIN(tst_HistoryChain)
#include "tst_historychain.moc"
