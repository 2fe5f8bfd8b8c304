// The table's ways out (tab-separated text, HTML, CSV) and the text files of
// the exchange commands, without a window.

#include "exchange/measurementline.h"
#include "exchange/tableformats.h"
#include "exchange/textfile.h"
#include "platform/error.h"

#include "externalprogram.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Feeds small tables, texts and files to the exchange functions and compares the exact text, bytes
// or error message that comes back. The first half covers the ways out: rows of strings become
// tab-separated text, HTML, CSV or a workbook, with numbers told from labels by how they are
// written. The second half follows an import from the bytes of a file through decoding, splitting
// into lines and choosing the lines to offer, to the message shown when it stops. The tests share
// no state, and those that need files make their own temporary folder.
class TestTableFormats : public QObject
{
    Q_OBJECT

private slots:
    void tabSeparatedKeepsEveryCellOneCell_data();
    void tabSeparatedKeepsEveryCellOneCell();
    void htmlEscapesTheCells();
    void numbersAreRecognisedAsTheTableWritesThem_data();
    void numbersAreRecognisedAsTheTableWritesThem();
    void csvInBothStyles_data();
    void csvInBothStyles();
    void csvCellsNeverBecomeFormulas_data();
    void csvCellsNeverBecomeFormulas();
    void xlsxIsReadBackAsStringsAndNumbers();
    void xlsxCellsAreCutAtTheirLimit_data();
    void xlsxCellsAreCutAtTheirLimit();
    void textIsUtf8OrWindows1252_data();
    void textIsUtf8OrWindows1252();
    void importLinesEndAnyWay_data();
    void importLinesEndAnyWay();
    void importOffersAllButSkippedLines_data();
    void importOffersAllButSkippedLines();
    void importStopSaysWhatWasKept_data();
    void importStopSaysWhatWasKept();
    void filesAreWrittenWholeOrNotAtAll();
    void unreadableFilesAreRefusedByName();
};

// Every row ends with a line feed, the last one too, and three cells need two tabs even when the
// outer ones are empty. Blanks and decimals stay as shown.
void TestTableFormats::tabSeparatedKeepsEveryCellOneCell_data()
{
    QTest::addColumn<exchange::Rows>("rows");
    QTest::addColumn<QString>("text");

    QTest::newRow("cells as shown, blanks and points kept")
        << exchange::Rows {{"   Muestra", "     X"}, {"Tinto A", "27.710"}}
        << QStringLiteral("   Muestra\t     X\nTinto A\t27.710\n");
    QTest::newRow("empty cells keep their place")
        << exchange::Rows {{"", "a", ""}} << QStringLiteral("\ta\t\n");
    // Quotes go around a cell only if it would otherwise be read wrongly: it holds a tab or line
    // feed, or begins with a quote, and its own quotes are then doubled. A quote further in, as in
    // g"h, is left alone.
    QTest::newRow("a tab, a line feed or a leading quote is quoted")
        << exchange::Rows {{"a\tb", "c\nd", "\"e\" f", "g\"h"}}
        << QStringLiteral("\"a\tb\"\t\"c\nd\"\t\"\"\"e\"\" f\"\tg\"h\n");
}

void TestTableFormats::tabSeparatedKeepsEveryCellOneCell()
{
    QFETCH(exchange::Rows, rows);
    QFETCH(QString, text);
    QCOMPARE(exchange::toTabSeparated(rows), text);
}

// A number cell carries its value twice: as the text shown, and in sdval with a decimal point and
// no blanks. The format in sdnum has as many decimals as the text, so "-4,050" keeps its last zero
// with 0.000. Labels get neither attribute.
void TestTableFormats::htmlEscapesTheCells()
{
    // The first row needs every escape, and the second has a line feed, which becomes a br so that
    // the cell stays one cell.
    const QString html
        = exchange::toHtmlTable({{"A&B <1>", "\"x\""}, {"línea\nsegunda", "0.56", "-4,050", " 12"}});
    QVERIFY2(html.contains(QStringLiteral("charset=utf-8")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral(
                 "<tr><td>A&amp;B &lt;1&gt;</td><td>&quot;x&quot;</td></tr>\n"
                 "<tr><td>línea<br>segunda</td><td sdval=\"0.56\" sdnum=\"1033;0;0.00\">0.56</td>"
                 "<td sdval=\"-4.050\" sdnum=\"1033;0;0.000\">-4,050</td>"
                 "<td sdval=\"12\" sdnum=\"1033;0;0\"> 12</td></tr>\n</table>")),
             qPrintable(html));
}

// The result is the number as text, trimmed and with a point, or an empty string if the cell is no
// number. It stays text so that the decimals survive: "27.710" does not become 27.71. Anything
// beyond a sign, digits and one mark between digits makes the cell a label.
void TestTableFormats::numbersAreRecognisedAsTheTableWritesThem_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("number");

    QTest::newRow("a point") << "27.710"
                             << "27.710";
    QTest::newRow("a comma written by the selection hook") << "0,56"
                                                           << "0.56";
    QTest::newRow("negative with blanks around") << " -4,05 "
                                                 << "-4.05";
    QTest::newRow("an integer") << "12"
                                << "12";
    QTest::newRow("a label") << "Tinto A"
                             << "";
    QTest::newRow("two decimal marks") << "1.2.3"
                                       << "";
    QTest::newRow("exponent") << "1e5"
                              << "";
    QTest::newRow("no digits before the mark") << ",5"
                                               << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("digits and a name") << "12 B"
                                       << "";
}

void TestTableFormats::numbersAreRecognisedAsTheTableWritesThem()
{
    QFETCH(QString, cell);
    QFETCH(QString, number);
    QCOMPARE(exchange::numberIn(cell), number);
}

// Both styles start with the UTF-8 byte-order mark and end each line with CR LF.
void TestTableFormats::csvInBothStyles_data()
{
    QTest::addColumn<exchange::CsvStyle>("style");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray bom("\xEF\xBB\xBF");
    // Numbers take the style's decimal mark whichever one the table used: 27.710 is written 27,710
    // and -0,56 stays as it is, while the other style changes the second and keeps the first.
    QTest::newRow("semicolon and decimal comma")
        << exchange::CsvStyle::SemicolonDecimalComma
        << bom + "Muestra;X;b*\r\nTinto A;27,710;-0,56\r\n\"a;b\";0,5;\"di \"\"x\"\"\"\r\nc,d;;\" e\"\r\n";
    QTest::newRow("comma and decimal point")
        << exchange::CsvStyle::CommaDecimalPoint
        << bom + "Muestra,X,b*\r\nTinto A,27.710,-0.56\r\na;b,0.5,\"di \"\"x\"\"\"\r\n\"c,d\",,\" e\"\r\n";
}

// The rows are chosen so that the styles differ: "a;b" needs quotes only where the semicolon
// separates, "c,d" only where the comma does. A cell with quotes or a leading blank is quoted in
// both, and an empty cell is written as nothing.
void TestTableFormats::csvInBothStyles()
{
    QFETCH(exchange::CsvStyle, style);
    QFETCH(QByteArray, bytes);
    const exchange::Rows rows {{"Muestra", "X", "b*"},
                               {"Tinto A", "27.710", "-0,56"},
                               {"a;b", "0.5", "di \"x\""},
                               {"c,d", "", " e"}};
    QCOMPARE(exchange::toCsv(rows, style), bytes);
}

// A spreadsheet would take a cell starting with one of these characters for a formula, so an
// apostrophe is put before it to keep it text. Numbers are exempt, or every negative value would
// arrive as a label.
void TestTableFormats::csvCellsNeverBecomeFormulas_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("a formula") << "=1+1" << QByteArray("'=1+1");
    // The apostrophe is added first and the quoting done after it, so it ends up inside the quotes
    // and is still the first character of the cell once they are read away.
    QTest::newRow("a link, quoted for its quotes")
        << "=HYPERLINK(\"x\")" << QByteArray("\"'=HYPERLINK(\"\"x\"\")\"");
    QTest::newRow("a DDE call") << "=cmd|' /C calc'!A0" << QByteArray("'=cmd|' /C calc'!A0");
    QTest::newRow("plus") << "+A1" << QByteArray("'+A1");
    QTest::newRow("minus") << "-A1" << QByteArray("'-A1");
    QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
    QTest::newRow("a tab first") << "\t=1" << QByteArray("'\t=1");
    QTest::newRow("a CR first, quoted for the CR") << "\r=1" << QByteArray("\"'\r=1\"");
    QTest::newRow("a negative number is a number, untouched") << "-5" << QByteArray("-5");
    QTest::newRow("a signed number is a number, untouched") << "+0,5" << QByteArray("+0,5");
    QTest::newRow("an equals sign inside is harmless") << "a=b" << QByteArray("a=b");
}

void TestTableFormats::csvCellsNeverBecomeFormulas()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, written);
    // In this style the comma does not separate cells, so "+0,5" can stand without quotes.
    const QByteArray bytes
        = exchange::toCsv({{"Muestra"}, {cell}}, exchange::CsvStyle::SemicolonDecimalComma);
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBFMuestra\r\n") + written + "\r\n");
}

// The workbook as LibreOffice reads it: labels arrive as the strings they
// are, numbers as numbers with their decimals shown, the heading row frozen.
void TestTableFormats::xlsxCellsAreCutAtTheirLimit_data()
{
    // The limit is 32,767 UTF-16 code units, the most a workbook cell may hold.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("kept"); // UTF-16 code units
    const QString pair = QString::fromUtf8("\xF0\x9F\x8D\xB7"); // a wine glass, two code units
    QTest::newRow("at the limit: whole") << QString(32767, QLatin1Char('a')) << 32767;
    QTest::newRow("one over: cut") << QString(32768, QLatin1Char('a')) << 32767;
    QTest::newRow("40,000: cut") << QString(40000, QLatin1Char('a')) << 32767;
    // Here the text is 32766 + 4 = 32770 units long. A cut at 32767 would keep half of the first
    // pair, which is no valid character, so the cut moves back by one.
    QTest::newRow("a pair across the limit: left out whole")
        << QString(32766, QLatin1Char('a')) + pair + pair << 32766;
}

// cutLongCells shortens the rows it is given in place and returns the indexes of the rows it
// changed, with the heading row counted as 0. The long cell is in row 2, below a short one that
// must not be reported.
void TestTableFormats::xlsxCellsAreCutAtTheirLimit()
{
    QFETCH(QString, cell);
    QFETCH(int, kept);
    exchange::Rows rows {{QStringLiteral("Muestra")}, {QStringLiteral("corta")}, {cell}};
    const QList<int> cut = exchange::cutLongCells(rows);
    QCOMPARE(rows[2][0].size(), qsizetype(kept));
    QCOMPARE(rows[2][0], cell.left(kept));
    QCOMPARE(cut, kept < cell.size() ? QList<int> {2} : QList<int> {});
}

// Writes a workbook, has LibreOffice convert it to a flat XML sheet, and reads types and values
// from that text. Frozen row and column widths are then read from the workbook's own XML.
void TestTableFormats::xlsxIsReadBackAsStringsAndNumbers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Each row has a trap: a label that looks like a formula, a number with a comma, leading
    // zeros, two decimal marks, an empty cell.
    const exchange::Rows rows {{"Muestra", "X", "b*"},
                               {"=1+1", "27.710", "-0,56"},
                               {"007", "12", "1.2.3"},
                               {"-5", "", "=HYPERLINK(\"http://x\")"}};
    const QString path = dir.filePath(QStringLiteral("tabla.xlsx"));
    // Comes before the checks for LibreOffice, so making and saving the workbook is exercised even
    // on a machine that lacks it.
    exchange::writeFileAtomically(path, exchange::toXlsx(rows));

    SKIP_IF_LEFT_FOR_LATER(QStringLiteral("soffice"));
    const QString office = findProgram(QStringLiteral("soffice"));
    SKIP_OR_FAIL_IF_MISSING(office, "LibreOffice (soffice; Debian package libreoffice-calc-nogui)");

    QProcess convert;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With its home and its profile in the temporary folder, the conversion neither reads nor
    // changes the user's own settings and does not get caught up with an office already running.
    environment.insert(QStringLiteral("HOME"), dir.path());
    convert.setProcessEnvironment(environment);
    // Error output is merged in so that the message below shows whatever the converter had to say
    // if it produced no file.
    convert.setProcessChannelMode(QProcess::MergedChannels);
    convert.start(office,
                  {QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/lo"),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("fods"),
                   QStringLiteral("--outdir"), dir.path(), path});
    QVERIFY(convert.waitForFinished(120000));
    QFile fods(dir.filePath(QStringLiteral("tabla.fods")));
    // The converter's exit code is not consulted; the presence of the converted file decides.
    QVERIFY2(fods.open(QIODevice::ReadOnly), convert.readAll().constData());
    const QString sheet = QString::fromUtf8(fods.readAll());

    // Every cell in order: its type and what it holds.
    static const QRegularExpression cell(QStringLiteral(
        R"re(<table:table-cell[^>]*?office:value-type="(\w+)"(?:[^>]*?office:value="([^"]*)")?[^>]*>)re"
        R"re(\s*<text:p>(.*?)</text:p>)re"));
    // Each entry is the type and the text shown, with the stored value before an equals sign if
    // there is one, as in "float 27.71=27.710". The empty cell has no type, so the pattern passes
    // over it and 12 cells give 11 entries.
    QStringList cells;
    for (auto it = cell.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        cells << match.captured(1) + QLatin1Char(' ')
                + (match.captured(2).isEmpty() ? match.captured(3)
                                               : match.captured(2) + QLatin1Char('=') + match.captured(3));
    }
    // In the first column 007 and even -5 come back as strings, while 12 in the second is a float.
    QCOMPARE(cells,
             QStringList({"string Muestra", "string X", "string b*", "string =1+1", "float 27.71=27.710",
                          "float -0.56=-0.56", "string 007", "float 12=12", "string 1.2.3", "string -5",
                          "string =HYPERLINK(&quot;http://x&quot;)"}));
    // The strings above could still hide a formula whose result is text, so the attribute itself
    // must be absent.
    QVERIFY2(!sheet.contains(QStringLiteral("table:formula")), "a cell became a formula");
    // The heading row frozen and the columns' widths, in the sheet's own
    // XML (a headless conversion keeps no view settings).
    QProcess unzip;
    // A workbook is a zip archive, and -p writes the one entry asked for to standard output, so
    // nothing has to be unpacked to disk.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY2(unzip.waitForFinished(60000) && unzip.exitCode() == 0, "unzip (Debian unzip) is needed");
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    QVERIFY2(xml.contains(QStringLiteral(
                 R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)")),
             qPrintable(xml.left(2000)));
    // Each column as wide as its longest cell and two characters more (and
    // the 0.71 libxlsxwriter adds for the cell margins).
    static const QRegularExpression column(
        QStringLiteral(R"re(<col min="(\d+)" max="\d+" width="([0-9.]+)")re"));
    QStringList widths;
    for (auto it = column.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        widths << match.captured(1) + QLatin1Char(':')
                + QString::number(match.captured(2).toDouble(), 'f', 0);
    }
    // "Muestra" has 7 characters, so its column is 7 + 2 + 0.71 = 9.71 wide, rounded to 10. The
    // second column's longest cell has 6 characters and gives 8.71, and the third's has 22 and
    // gives 24.71.
    QCOMPARE(widths, QStringList({"1:10", "2:9", "3:25"}));
}

// badLine counts from 1, and 0 means that every byte could be read.
void TestTableFormats::textIsUtf8OrWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("badLine");

    // The literal is split after \xB1 because a hexadecimal escape takes in every hex digit that
    // follows, and the "e" of "ejo" is one. The split after \x91 further down has the same reason.
    QTest::newRow("UTF-8 with its byte-order mark") << QByteArray("\xEF\xBB\xBFRosado a\xC3\xB1"
                                                                  "ejo;x")
                                                    << QStringLiteral("Rosado añejo;x") << 0;
    QTest::newRow("UTF-8 without a mark") << QByteArray("a\xC3\xB1o") << QStringLiteral("año") << 0;
    QTest::newRow("Windows-1252 when not valid UTF-8")
        << QByteArray("a\xF1o \x80") << QStringLiteral("año €") << 0;
    QTest::newRow("UTF-8 but for one stray byte, on the third line (a lone CR ends the first)")
        << QByteArray("\xC3\x91"
                      "and\xC3\xBA\r\xC3\xB1\r\nx\xE9y\n")
        << QStringLiteral("Ñandú\rñ\r\nx\uFFFDy\n") << 3;
    QTest::newRow("empty") << QByteArray() << QString() << 0;
}

// decodeText gives the text alone; decodeTextFile also tells where the first trouble is, and is
// asked about the same bytes.
void TestTableFormats::textIsUtf8OrWindows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, badLine);
    QCOMPARE(exchange::decodeText(bytes), text);
    QCOMPARE(exchange::decodeTextFile(bytes).badLine, badLine);
}

// A line end at the very end of the text leaves an empty last item, and text without one does not.
// CR LF is one line end, while two CRs in a row are two, with a blank line between them that is
// kept so that later lines keep their numbers.
void TestTableFormats::importLinesEndAnyWay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("LF") << "a\nb\n" << QStringList {"a", "b", ""};
    QTest::newRow("CR LF") << "a\r\nb" << QStringList {"a", "b"};
    QTest::newRow("lone CRs, as old Mac files end them") << "a\rb\r" << QStringList {"a", "b", ""};
    QTest::newRow("mixed, a blank line kept in its place") << "a\r\rb\nc" << QStringList {"a", "", "b", "c"};
}

void TestTableFormats::importLinesEndAnyWay()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(exchange::measurementLines(text), lines);
}

// The result holds positions in the list, counted from 0, not the lines themselves. In the second
// row of data the samples stand at 1 and 4, and the skipped lines between them still count.
void TestTableFormats::importOffersAllButSkippedLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<qsizetype>>("offered");
    const QString sample = QStringLiteral("Garnacha;tinto;1;0,35;0,50;0,40;0,12");
    QTest::newRow("nothing") << QStringList {""} << QList<qsizetype> {};
    QTest::newRow("comment, empty and spreadsheet-empty lines skipped")
        << QStringList {"# muestras", sample, "", "\t\t \t", sample + '\r', ""} << QList<qsizetype> {1, 4};
    // Skipping is not judging: a line that cannot be a measurement is still offered, since
    // dropping it here would lose it without a word.
    QTest::newRow("refused lines are offered, to stop the import")
        << QStringList {"mal", sample, "Rueda;verde;1;0;0;0;0"} << QList<qsizetype> {0, 1, 2};
    // The # marks a comment only as the first character of the line; with a blank before it the
    // line is offered.
    QTest::newRow("a lone CR is an empty line")
        << QStringList {"\r", " # no es comentario"} << QList<qsizetype> {1};
}

void TestTableFormats::importOffersAllButSkippedLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<qsizetype>, offered);
    QCOMPARE(exchange::offeredLines(lines), offered);
}

// Spanish needs its own sentence for none, one and several, so the three rows cover each form. The
// line number and the question are passed through unchanged.
void TestTableFormats::importStopSaysWhatWasKept_data()
{
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("text");
    QTest::newRow("none")
        << 0 << "Importación detenida en la línea 7: ¿Espesor de cubeta? No se añadió ninguna muestra.";
    QTest::newRow("one")
        << 1
        << "Importación detenida en la línea 7: ¿Espesor de cubeta? Se añadió 1 muestra de las "
           "líneas anteriores.";
    QTest::newRow("several")
        << 12
        << "Importación detenida en la línea 7: ¿Espesor de cubeta? Se añadieron 12 muestras "
           "de las líneas anteriores.";
}

void TestTableFormats::importStopSaysWhatWasKept()
{
    QFETCH(int, kept);
    QFETCH(QString, text);
    QCOMPARE(exchange::importStopped(7, QStringLiteral("¿Espesor de cubeta?"), kept), text);
}

// The second write must replace the first completely, and a target that cannot be written must
// raise an error naming it.
void TestTableFormats::filesAreWrittenWholeOrNotAtAll()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabla.csv"));
    exchange::writeFileAtomically(path, "old");
    exchange::writeFileAtomically(path, "new\r\n");
    // Opened without text mode, so the comparison sees the CR LF exactly as it lies on disk.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new\r\n"));

    try {
        // The folder exists and is named as the file. If no error is thrown, QFAIL records the
        // failure and returns, so the catch below runs only for the expected error.
        exchange::writeFileAtomically(dir.path(), "x");
        QFAIL("a folder was written over");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()),
                 QStringLiteral("No se puede guardar el archivo \"%1\": es una carpeta").arg(dir.path()));
    }
    const QString missing = dir.filePath(QStringLiteral("no/such/folder.csv"));
    try {
        exchange::writeFileAtomically(missing, "x");
        QFAIL("a file was written into a missing folder");
    } catch (const platform::Error &error) {
        const QString text = QString::fromStdString(error.text());
        // The reason after the colon comes in words that may vary between systems, so only its
        // presence is checked. The fixed part around the path is 35 characters long, and more than
        // 40 means that at least 6 characters of reason follow.
        QVERIFY2(text.startsWith(QStringLiteral("No se puede guardar el archivo \"%1\": ").arg(missing))
                     && text.size() > missing.size() + 40,
                 qPrintable(text));
    }
}

// Three files that must be refused with a platform::Error naming the path: one that does not
// exist, one that is a byte too long and one that is not a regular file.
void TestTableFormats::unreadableFilesAreRefusedByName()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nada.txt"));
    try {
        exchange::readTextFile(missing);
        QFAIL("a missing file was read");
    } catch (const platform::Error &error) {
        QVERIFY2(QString::fromStdString(error.text())
                     .startsWith(QStringLiteral("No se puede leer el archivo \"%1\": ").arg(missing)),
                 error.text().c_str());
    }
    QFile big(dir.filePath(QStringLiteral("grande.txt")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Resizing gives the file its length without writing any content, and one byte over the limit
    // is the smallest size that has to be refused.
    QVERIFY(big.resize(exchange::kMaxImportBytes + 1));
    big.close();
    try {
        exchange::readTextFile(big.fileName());
        QFAIL("an oversized file was read");
    } catch (const platform::Error &error) {
        QCOMPARE(
            QString::fromStdString(error.text()),
            QStringLiteral("No se puede leer el archivo \"%1\": ocupa más de 4 MiB").arg(big.fileName()));
    }
    // A FIFO no one writes: opening it to read would wait for ever.
    const QString fifo = dir.filePath(QStringLiteral("tubo.txt"));
    // The encoded name is a temporary, which lives until the call is over, so the pointer into it
    // is good for mkfifo. A result other than 0 would mean that there is no FIFO to test with.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        exchange::readTextFile(fifo);
        QFAIL("a FIFO was read");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()),
                 QStringLiteral("No se puede leer el archivo \"%1\": no es un archivo normal").arg(fifo));
    }
}

// No application object is made, so the code under test has to work without one; QProcess does
// here because the test waits for it directly and needs no event loop.
QTEST_APPLESS_MAIN(TestTableFormats)
#include "tst_tableformats.moc"
