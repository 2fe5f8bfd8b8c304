// The result file's bytes and the reading and writing of real files.

#include "files/resultfile.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QTest>

#include <QStringDecoder>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Cells = QList<QPair<QPoint, QString>>; // (column, row) and the text

// Each line costs two bytes besides its text, so lines(9) is the 18 bytes of an empty one-row
// table. Tests that need another line end spell out their bytes.
QByteArray lines(int count, const QByteArray &text = {})
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += text + "\r\n";
    return bytes;
}

// Turns a thrown platform::Error into its text, so that a test can compare whole messages. An
// exception of another type is not caught and passes on to the caller.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const platform::Error &error) {
        return QString::fromStdString(error.text());
    }
    // An action that succeeds gives this text, which matches no expected message, so a refusal
    // that does not happen shows up as a mismatch.
    return QStringLiteral("(no error)");
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives a text of its own; an empty array would look the same as
    // an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return "(cannot open)";
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every character the code page has, except the two that end a line or the
// input; the five undefined bytes are among them.
QString everyCharacter()
{
    QString text;
    for (int code = 0; code < 256; ++code) {
        if (code == '\r' || code == 0x1A)
            continue;
        const char byte = static_cast<char>(code);
        // The '%' in this text is followed by '&', the next code, so label.arg() in roundTrip()
        // finds no place marker except the %1 added at the end.
        text += QStringDecoder("windows-1252").decode(QByteArrayView(&byte, 1));
    }
    return text;
}

} // namespace

// QTest runs the private slots in the order declared. A slot with a _data partner runs once for
// each row the partner adds, so the names of a pair must change together.
class tst_ResultFile : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void cellsFollowColumnOrder_data();
    void cellsFollowColumnOrder();
    void refusedReads_data();
    void refusedReads();
    void writing_data();
    void writing();
    void roundTrip_data();
    void roundTrip();
    void refusedWrites_data();
    void refusedWrites();
    void tooLargeTableIsRefused();
    void fileRoundTrip();
    void refusedFiles_data();
    void refusedFiles();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
};

// The row counts fit (lineCount + 1) / 9 in whole numbers: 8 lines give 1, 26 give 27 / 9 = 3, 30
// give 3 and 35 give 4. A file may thus lack the last line of its table and still have that row
// counted.
void tst_ResultFile::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("firstLines"); // every later entry must be empty

    QTest::newRow("start-up table: nine empty lines") << lines(9) << 9 << 1 << QStringList();
    QTest::newRow("eight lines still give one row") << lines(8) << 8 << 1 << QStringList();
    QTest::newRow("CR alone ends a line")
        << QByteArray("a\rb\r") + lines(7) << 9 << 1 << QStringList {"a", "b"};
    // The first CR ends a; the second, with its LF, ends an empty line; b is the third. Six more
    // lines make nine.
    QTest::newRow("LF after CR is the line end, CR CR LF an empty line")
        << QByteArray("a\r\r\nb\r\n") + lines(6) << 9 << 1 << QStringList {"a", "", "b"};
    QTest::newRow("lone LF is text") << QByteArray("a\nb\n\r\n") + lines(8) << 9 << 1
                                     << QStringList {"a\nb\n"};
    QTest::newRow("LF opening a line is text")
        << QByteArray("x\r\n\ny\r\n") + lines(7) << 9 << 1 << QStringList {"x", "\ny"};
    QTest::newRow("last line without CR LF counts")
        << lines(8) + "b*" << 9 << 1 << QStringList {"", "", "", "", "", "", "", "", "b*"};
    // The 500 lines after 0x1A would break the limit of 450 if they counted. Nor may a 0x1A at the
    // start of a line add a tenth line.
    QTest::newRow("0x1A ends the input, nothing after it counts")
        << lines(9) + "\x1A" + lines(500, "junk") << 9 << 1 << QStringList();
    // The literal is split because a hex escape takes in all the hex digits that follow it, here c
    // and d.
    QTest::newRow("0x1A inside a line ends it") << lines(8) + "ab\x1A"
            + "cd\r\n" << 9 << 1 << QStringList {"", "", "", "", "", "", "", "", "ab"};
    QTest::newRow("26 lines give 3 rows") << lines(26) << 26 << 3 << QStringList();
    QTest::newRow("30 lines give 3 rows") << lines(30) << 30 << 3 << QStringList();
    QTest::newRow("35 lines give 4 rows") << lines(35) << 35 << 4 << QStringList();
    // 449 ended lines and an open one make 450, the largest count accepted. The null strings in
    // the list compare equal to empty lines.
    QTest::newRow("450 lines, the last without CR LF")
        << lines(449) + "z" << 450 << 50 << QStringList(449, QString()) + QStringList {"z"};
    QTest::newRow("450 lines and 0x1A") << lines(450) + "\x1A" + "more" << 450 << 50 << QStringList();
    // Byte 0x80 is the euro sign, U+20AC, so a reader that copied byte values into characters, as
    // Latin-1 does, would fail here.
    QTest::newRow("Spanish letters, one byte each")
        << QByteArray("\xE1\xE9\xED\xF3\xFA\xF1\xFC\xBA\xAA\xBF\xA1\x80\r\n") + lines(8) << 9 << 1
        << QStringList {QStringLiteral("áéíóúñüºª¿¡€")};
    QTest::newRow("undefined bytes read as C1 controls") << QByteArray("\x81\x8D\x8F\x90\x9D\r\n")
            + lines(8) << 9 << 1 << QStringList {QStringLiteral("\u0081\u008D\u008F\u0090\u009D")};
    // The lengths 5 and 3 are given because a constructor that looks for the terminating NUL would
    // stop after a.
    QTest::newRow("NUL is text") << QByteArray("a\0b\r\n", 5) + lines(8) << 9 << 1
                                 << QStringList {QString::fromUtf16(u"a\0b", 3)};
}

void tst_ResultFile::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lineCount);
    QFETCH(int, rows);
    QFETCH(QStringList, firstLines);

    const files::ResultFileContents contents = files::decodeResultFile(bytes, QStringLiteral("t.vld"));
    QCOMPARE(contents.lines, lineCount);
    QCOMPARE(contents.rows, rows);
    // All kMaxLines entries are checked, not just the lines read, so text in an entry past the end
    // of the file is caught too. buffer counts from 0, while cell() counts columns and rows from
    // 1.
    for (int i = 0; i < files::kMaxLines; ++i)
        QCOMPARE(contents.buffer[i], i < firstLines.size() ? firstLines[i] : QString());
}

void tst_ResultFile::cellsFollowColumnOrder_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");

    // Three samples and the next, empty row: R = 4.
    QTest::newRow("R 4: first label on line 1") << 36 << 1 << 1 << "L1";
    QTest::newRow("R 4: first X on line 5") << 36 << 2 << 1 << "L5";
    QTest::newRow("R 4: first L* on line 17") << 36 << 5 << 1 << "L17";
    QTest::newRow("R 4: first b* on line 33") << 36 << 9 << 1 << "L33";
    QTest::newRow("R 4: last b* on line 36") << 36 << 9 << 4 << "L36";
    // 26 lines give R = 3, and 8 * 3 + 3 = 27 is one past the last line read; the cell can still
    // be asked for and is empty.
    QTest::newRow("26 lines: row 3's b* is the empty entry 27") << 26 << 9 << 3 << "";
    QTest::newRow("26 lines: row 2's b* is line 26") << 26 << 9 << 2 << "L26";
    QTest::newRow("30 lines: row 3's b* is line 27") << 30 << 9 << 3 << "L27";
}

void tst_ResultFile::cellsFollowColumnOrder()
{
    QFETCH(int, lineCount);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, text);

    QByteArray bytes;
    // The text of a line is its own number, counted from 1, so a wrong cell tells which line it
    // was taken from.
    for (int i = 1; i <= lineCount; ++i)
        bytes += "L" + QByteArray::number(i) + "\r\n";
    QCOMPARE(files::decodeResultFile(bytes, QStringLiteral("t.vld")).cell(column, row), text);
}

void tst_ResultFile::refusedReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // %1 takes the count with its noun, because one line needs the singular. Seven lines are the
    // most that is refused: (7 + 1) / 9 gives no row, eight lines give one.
    const QString tooFew
        = QStringLiteral("Cannot read file \"t.vld\": it has %1, too few to hold a row of the table");
    const QString tooMany = QStringLiteral(
        "Cannot read file \"t.vld\": it has more than 450 lines; a result file has at most 450");

    QTest::newRow("empty file") << QByteArray() << tooFew.arg("0 lines");
    QTest::newRow("only 0x1A") << QByteArray("\x1A\r\n\r\n") << tooFew.arg("0 lines");
    QTest::newRow("seven lines") << lines(7) << tooFew.arg("7 lines");
    QTest::newRow("lines ended by LF alone are one line")
        << QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n9\n") << tooFew.arg("1 line");
    QByteArray junk; // every byte but CR and 0x1A, over and over
    for (int i = 0; i < 100000; ++i) {
        // 7919 is odd, so the low byte runs through all 256 values before it repeats; the largest
        // product, 99999 * 7919, is about 792 million and fits an int. The first value is 13, a
        // CR, which is then replaced by NUL.
        const char byte = static_cast<char>(i * 7919 + 13);
        junk += byte == '\r' || byte == '\x1A' ? '\0' : byte;
    }
    QTest::newRow("binary junk without CR, one huge line") << junk << tooFew.arg("1 line");
    QTest::newRow("an empty 451st line") << lines(451) << tooMany;
    QTest::newRow("a 451st line without CR LF") << lines(450) + "x" << tooMany;
    QTest::newRow("451 lines ended by CR alone") << QByteArray(451, '\r') << tooMany;
    // At 7 bytes a line this is 700,000 bytes, far below 16 MiB, so it is the number of lines that
    // is refused.
    QTest::newRow("lines by the thousand") << lines(100000, "1.000") << tooMany;
}

void tst_ResultFile::refusedReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(errorOf([&] { files::decodeResultFile(bytes, QStringLiteral("t.vld")); }), message);
}

void tst_ResultFile::writing_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("start-up table: nine empty lines, 18 bytes") << Cells() << 1 << lines(9);
    QTest::newRow("rows after FilaActual are not written")
        << Cells {{{1, 2}, "typed below"}, {{9, 2}, "1.00"}} << 1 << lines(9);
    QTest::newRow("column by column, row R included")
        << Cells {{{1, 1}, "Tinto A"}, {{1, 2}, "Tinto B"}, {{2, 1}, "10.500"}, {{9, 2}, "0,56"}} << 3
        << QByteArray("Tinto A\r\nTinto B\r\n\r\n10.500\r\n") + lines(20) + "\r\n0,56\r\n\r\n";
    // The literals are broken after \xF1 and \xBA because the e and the 1 that follow are hex
    // digits and would be taken into the escape.
    QTest::newRow("Spanish letters, one byte each") << Cells {{{1, 1}, QStringLiteral("Añejo ¿nº1?")}} << 1
                                                    << QByteArray("A\xF1"
                                                                  "ejo \xBFn\xBA"
                                                                  "1?\r\n")
            + lines(8);
    QTest::newRow("LF and blanks stay as they are")
        << Cells {{{1, 1}, " a\nb "}} << 1 << QByteArray(" a\nb \r\n") + lines(8);
}

void tst_ResultFile::writing()
{
    // The alias is needed here: QFETCH is a macro, and the comma inside the full template type
    // would split its arguments.
    QFETCH(Cells, cells);
    QFETCH(int, rows);
    QFETCH(QByteArray, bytes);

    platform::CellTable table;
    for (const auto &[at, text] : cells)
        table.setCell(at.x(), at.y(), text);
    QCOMPARE(files::encodeResultFile(table, rows, QStringLiteral("t.vld")), bytes);
}

void tst_ResultFile::roundTrip_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("label"); // %1: the row
    QTest::addColumn<bool>("decimalCommas");

    QTest::newRow("no sample") << 0 << "Tinto %1" << false;
    QTest::newRow("3 samples") << 3 << "Tinto %1" << false;
    QTest::newRow("12 samples") << 12 << "Rosado %1" << false;
    QTest::newRow("13 samples") << 13 << "Blanco %1" << false;
    QTest::newRow("49 samples") << 49 << "Brandy %1" << false;
    QTest::newRow("50 samples, row 50 is the last sample") << 50 << "Garnacha%1" << false;
    QTest::newRow("accented labels") << 4 << QStringLiteral("Añejo %1 ¿señal? ü º ª ¡sí! €") << false;
    QTest::newRow("decimal commas") << 5 << "Tinto %1" << true;
    QTest::newRow("every Windows-1252 character") << 2 << everyCharacter() + "%1" << false;
}

void tst_ResultFile::roundTrip()
{
    QFETCH(int, samples);
    QFETCH(QString, label);
    QFETCH(bool, decimalCommas);

    platform::CellTable table;
    for (int row = 1; row <= samples; ++row) {
        table.setCell(1, row, label.arg(row));
        for (int column = 2; column <= files::kDataColumns; ++column) {
            // Column 3, row 2 holds 32.2. With decimalCommas the columns from 5 on get a comma and
            // columns 2 to 4 keep the point, so one file mixes both and each must come back
            // unchanged.
            const QString number = QStringLiteral("%1.%2").arg(column * 10 + row).arg(row % 10);
            table.setCell(column, row,
                          decimalCommas && column >= 5 ? QString(number).replace('.', ',') : number);
        }
    }
    // The table is saved with the empty row that follows the samples: 3 samples give 4 rows, none
    // gives 1. With 50 samples there is no room for it and the count stops at kMaxRows.
    const int rows = std::min(samples + 1, files::kMaxRows);

    const QByteArray bytes = files::encodeResultFile(table, rows, QStringLiteral("t.vld"));
    qsizetype textLength = 0;
    for (int column = 1; column <= files::kDataColumns; ++column)
        for (int row = 1; row <= rows; ++row)
            textLength += table.cell(column, row).size();
    // Nine cells a row, each with a two-byte line end, add 18 bytes a row, 72 for 4 rows. size()
    // counts UTF-16 units, which equal characters here because the code page has none that needs a
    // surrogate pair.
    QCOMPARE(bytes.size(), textLength + 18 * rows); // one byte a character
    QCOMPARE(bytes.count("\r\n"), 9 * rows);

    const files::ResultFileContents contents = files::decodeResultFile(bytes, QStringLiteral("t.vld"));
    QCOMPARE(contents.rows, rows);
    for (int column = 1; column <= files::kDataColumns; ++column)
        for (int row = 1; row <= rows; ++row)
            QCOMPARE(contents.cell(column, row), table.cell(column, row));
}

void tst_ResultFile::refusedWrites_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // The message names the row before the column, while the data rows list the column first, so
    // the last two arg() calls are in the opposite order.
    const QString refused = QStringLiteral("Cannot save file \"t.vld\": the character %1 in row %2, column "
                                           "%3 cannot be stored in a result file");
    QTest::newRow("Greek letter in a label")
        << 1 << 3 << 4 << QStringLiteral("Vino α") << refused.arg(QStringLiteral("\"α\"")).arg(3).arg(1);
    QTest::newRow("Chinese letter in the last cell of a full table")
        << 9 << 50 << 50 << QStringLiteral("酒") << refused.arg(QStringLiteral("\"酒\"")).arg(50).arg(9);
    // ñ has a byte in the code page, so the search must pass it and stop at Ā, before it gets to
    // α.
    QTest::newRow("the first of several is named")
        << 2 << 1 << 1 << QStringLiteral("ñ Ā α") << refused.arg(QStringLiteral("\"Ā\"")).arg(1).arg(2);
    QTest::newRow("emoji, a surrogate pair")
        << 5 << 2 << 2 << QStringLiteral("😀") << refused.arg(QStringLiteral("\"😀\"")).arg(2).arg(5);
    // What cannot be shown, here half a surrogate pair and in the next rows two control codes, is
    // named by its code point instead of being quoted.
    QTest::newRow("lone surrogate, which the encoder drops silently")
        << 1 << 1 << 1 << QString(QChar(0xD800)) << refused.arg("U+D800").arg(1).arg(1);
    // CR and 0x1A do have bytes in the code page; they are refused because decodeResultFile()
    // would take them for the end of a line or of the input.
    QTest::newRow("CR would split the line") << 1 << 1 << 1 << "a\rb" << refused.arg("U+000D").arg(1).arg(1);
    QTest::newRow("0x1A would end the input")
        << 3 << 1 << 1 << "a\x1A" << refused.arg("U+001A").arg(1).arg(3);
}

void tst_ResultFile::refusedWrites()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, rows);
    QFETCH(QString, text);
    QFETCH(QString, message);

    platform::CellTable table;
    // A valid first cell gives the search something to pass before the bad one. Where the bad cell
    // is itself column 1, row 1, the second call must come later to overwrite it.
    table.setCell(1, 1, QStringLiteral("Tinto"));
    table.setCell(column, row, text);
    QCOMPARE(errorOf([&] { files::encodeResultFile(table, rows, QStringLiteral("t.vld")); }), message);
}

void tst_ResultFile::tooLargeTableIsRefused()
{
    // 450 cells of 40000 characters: 18 MB, more than any file the reader takes.
    platform::CellTable table;
    // With 900 bytes of line ends this comes to 18,000,900 bytes against 16 * 1024 * 1024 =
    // 16,777,216. The characters themselves can be stored, so size is the only ground for refusal.
    for (int column = 1; column <= files::kDataColumns; ++column)
        for (int row = 1; row <= files::kMaxRows; ++row)
            table.setCell(column, row, QString(40000, QLatin1Char('x')));
    QCOMPARE(errorOf([&] { files::encodeResultFile(table, files::kMaxRows, QStringLiteral("t.vld")); }),
             QStringLiteral(
                 "Cannot save file \"t.vld\": the table's text is larger than 16 MiB, the most a result "
                 "file may hold"));
}

void tst_ResultFile::fileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vino.vld"));
    QVERIFY(writeBytes(path, "an older, longer file that must be replaced entirely\r\n"));

    platform::CellTable table;
    table.setCell(1, 1, QStringLiteral("Tinto ñ"));
    table.setCell(9, 2, QStringLiteral("0,56"));
    files::writeResultFile(path, table, 3);
    // The file must hold exactly the encoder's bytes, which also rules out a remnant of the old
    // text.
    QCOMPARE(contentOf(path), files::encodeResultFile(table, 3, path));

    const files::ResultFileContents contents = files::readResultFile(path);
    QCOMPARE(contents.rows, 3);
    QCOMPARE(contents.cell(1, 1), QStringLiteral("Tinto ñ"));
    QCOMPARE(contents.cell(9, 2), QStringLiteral("0,56"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"vino.vld"});
}

void tst_ResultFile::refusedFiles_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("thing"); // what is at name before: "", "folder", "pipe", "large"
    QTest::addColumn<QString>("message"); // %1: the folder

    QTest::newRow("open a missing file") << false << "nada.vld"
                                         << ""
                                         << "Cannot open file \"%1/nada.vld\": No such file or directory";
    QTest::newRow("open a folder") << false << "carpeta.vld"
                                   << "folder"
                                   << "Cannot open file \"%1/carpeta.vld\": it is a folder";
    // A blocking open of a pipe for reading waits until someone opens it for writing, which no one
    // does here, so the refusal has to come before such an open or the test hangs.
    QTest::newRow("open a pipe, which would block")
        << false << "tubo.vld"
        << "pipe"
        << "Cannot open file \"%1/tubo.vld\": it is not a plain file";
    QTest::newRow("open a file past 16 MiB")
        << false << "grande.vld"
        << "large"
        << "Cannot read file \"%1/grande.vld\": it is larger than 16 MiB, too large for a result file";
    QTest::newRow("save into a missing folder")
        << true << "no/vino.vld"
        << ""
        << "Cannot save file \"%1/no/vino.vld\": No such file or directory";
    QTest::newRow("save over a folder") << true << "carpeta.vld"
                                        << "folder"
                                        << "Cannot save file \"%1/carpeta.vld\": it is a folder";
    QTest::newRow("save over a pipe, which must stay a pipe")
        << true << "tubo.vld"
        << "pipe"
        << "Cannot save file \"%1/tubo.vld\": it is not a plain file";
}

void tst_ResultFile::refusedFiles()
{
    QFETCH(bool, save);
    QFETCH(QString, name);
    QFETCH(QString, thing);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    if (thing == "folder")
        QVERIFY(QDir(dir.path()).mkdir(name));
    if (thing == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The content begins with a valid table and is 18 bytes over kMaxFileBytes, so the size alone
    // must cause the refusal.
    if (thing == "large")
        QVERIFY(writeBytes(path, lines(9) + QByteArray(files::kMaxFileBytes, 'x')));

    // An empty table of one row can be encoded, so an error from the save concerns the target and
    // not the cells.
    platform::CellTable table;
    const QString error = errorOf([&] {
        if (save)
            files::writeResultFile(path, table, 1);
        else
            files::readResultFile(path);
    });
    QCOMPARE(error, message.arg(dir.path()));
    // A save that put a new file in the pipe's place would leave a plain file under this name,
    // even if it reported an error.
    if (thing == "pipe") {
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }
}

void tst_ResultFile::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<long>("sizeLimit"); // bytes a process may write to one file; 0: no limit
    QTest::addColumn<QString>("message"); // %1: the file

    QTest::newRow("a label the file cannot carry") << QStringLiteral("Vino α") << 0L
                                                   << "Cannot save file \"%1\": the character \"α\" in row "
                                                      "1, column 1 cannot be stored in a result file";
    // Fifty labels of 5 bytes and 450 line ends of 2 make 1150 bytes, so a limit of 100 stops the
    // write partway. The values carry an L because QTest requires the column's exact type, long.
    QTest::newRow("the disk fills up midway") << "Tinto" << 100L << "Cannot save file \"%1\": File too large";
}

void tst_ResultFile::failedSaveKeepsOldFile()
{
    QFETCH(QString, label);
    QFETCH(long, sizeLimit);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vino.vld"));
    const QByteArray old = lines(9, "old");
    QVERIFY(writeBytes(path, old));

    platform::CellTable table;
    for (int row = 1; row <= files::kMaxRows; ++row)
        table.setCell(1, row, label);

    // A file size limit makes the write fail with EFBIG after its first bytes,
    // as a full disk would; the signal the kernel sends along is ignored.
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; once it is ignored, the write returns an error that can
    // be reported.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (sizeLimit > 0) {
        // Only the soft limit is lowered. A process without privileges may raise that again up to
        // the hard limit, but could not undo a lowered hard limit.
        rlimit limited = saved;
        limited.rlim_cur = static_cast<rlim_t>(sizeLimit);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    const QString error = errorOf([&] { files::writeResultFile(path, table, files::kMaxRows); });
    // Limit and handler go back before the comparisons, because a failing QCOMPARE returns at once
    // and would leave both in force for whatever the process writes next.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    QCOMPARE(error, message.arg(path));
    QCOMPARE(contentOf(path), old);
    // Hidden files are listed too, so a partly written helper file with a leading dot would be
    // noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"vino.vld"});
}

// The tests run without an application object. The .moc include that follows is needed because a
// class with Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(tst_ResultFile)
#include "tst_resultfile.moc"
