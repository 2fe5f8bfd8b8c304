// The table's ways out (tab-separated text, HTML, CSV) and the text files of
// the exchange commands, without a window.

#include "exchange/tableformats.h"
#include "exchange/textfile.h"
#include "platform/error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
    void textIsUtf8OrWindows1252_data();
    void textIsUtf8OrWindows1252();
    void filesAreWrittenWholeOrNotAtAll();
    void unreadableFilesAreRefusedByName();
};

void TestTableFormats::tabSeparatedKeepsEveryCellOneCell_data()
{
    QTest::addColumn<exchange::Rows>("rows");
    QTest::addColumn<QString>("text");

    QTest::newRow("cells as shown, blanks and points kept")
        << exchange::Rows {{"   Muestra", "     X"}, {"Tinto A", "27.710"}}
        << QStringLiteral("   Muestra\t     X\nTinto A\t27.710\n");
    QTest::newRow("empty cells keep their place")
        << exchange::Rows {{"", "a", ""}} << QStringLiteral("\ta\t\n");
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

void TestTableFormats::htmlEscapesTheCells()
{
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

void TestTableFormats::csvInBothStyles_data()
{
    QTest::addColumn<exchange::CsvStyle>("style");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("semicolon and decimal comma")
        << exchange::CsvStyle::SemicolonDecimalComma
        << bom + "Muestra;X;b*\r\nTinto A;27,710;-0,56\r\n\"a;b\";0,5;\"di \"\"x\"\"\"\r\nc,d;;\" e\"\r\n";
    QTest::newRow("comma and decimal point")
        << exchange::CsvStyle::CommaDecimalPoint
        << bom + "Muestra,X,b*\r\nTinto A,27.710,-0.56\r\na;b,0.5,\"di \"\"x\"\"\"\r\n\"c,d\",,\" e\"\r\n";
}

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

void TestTableFormats::textIsUtf8OrWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("UTF-8 with its byte-order mark") << QByteArray("\xEF\xBB\xBFRosado a\xC3\xB1"
                                                                  "ejo;x")
                                                    << QStringLiteral("Rosado añejo;x");
    QTest::newRow("UTF-8 without a mark") << QByteArray("a\xC3\xB1o") << QStringLiteral("año");
    QTest::newRow("Windows-1252 when not valid UTF-8")
        << QByteArray("a\xF1o \x80") << QStringLiteral("año €");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestTableFormats::textIsUtf8OrWindows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(exchange::decodeText(bytes), text);
}

void TestTableFormats::filesAreWrittenWholeOrNotAtAll()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabla.csv"));
    exchange::writeFileAtomically(path, "old");
    exchange::writeFileAtomically(path, "new\r\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new\r\n"));

    try {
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
        QVERIFY2(text.startsWith(QStringLiteral("No se puede guardar el archivo \"%1\": ").arg(missing))
                     && text.size() > missing.size() + 40,
                 qPrintable(text));
    }
}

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
}

QTEST_APPLESS_MAIN(TestTableFormats)
#include "tst_tableformats.moc"
