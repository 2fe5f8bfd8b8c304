// The history's records as rows of a table and as the CSV file the history
// window exports: every observation and the provenance in their columns,
// the time in the offset it was measured in, results unrounded and never in
// exponent form, empty cells where there is no value, and the CSV export's
// conventions (byte-order mark, separator and decimal mark by the style).

#include "exchange/tableformats.h"
#include "history/export.h"

#include <QTest>

#include <cmath>

using history::CurrentRecord;
using history::Record;

// QTest keeps the cells of a data table as variants, so CurrentRecord is declared as a metatype
// before rows_data() opens a column of that type and rows() fetches it. The macro specialises a Qt
// template and has to stand at global scope, which is why it comes before the unnamed namespace
// and not inside it.
Q_DECLARE_METATYPE(CurrentRecord)

namespace {

// Builds a record with almost every field set, and keeps the values that could be mixed up apart:
// typed, numbered and current label all differ, as do the analyst who measured and the current
// one. A column filled from the wrong field therefore changes the expected row. Both rows() and
// csv() use it, so a new value here must be carried into the row and into both CSV lines.
CurrentRecord fourWavelengths()
{
    CurrentRecord current;
    Record &r = current.record;
    r.uuid = QStringLiteral("0190f1a2-0000-7000-8000-000000000001");
    // The instant is held in UTC and the offset is added only for display: 04:31:02.250 plus 3600
    // seconds gives 05:31:02 in the row. The 250 ms are there to show that the fraction is dropped
    // from the text.
    r.instant = QDateTime(QDate(2026, 12, 17), QTime(4, 31, 2, 250), Qt::UTC);
    r.utcOffsetSeconds = 3600;
    r.analyst = QStringLiteral("ana");
    r.workstation = QStringLiteral("lab-1");
    r.instrument = QStringLiteral("Cary 60");
    r.programVersion = QStringLiteral("2.1.0");
    r.method = history::kMethodFourWavelengths;
    r.wineType = QStringLiteral("Tinto, Rosado");
    // The path as typed, the path in millimetres and the reference path fill three neighbouring
    // columns. The reference is 2 so that it can be told from the other two.
    r.pathText = QStringLiteral("1");
    r.pathMm = 1;
    r.referencePathMm = 2;
    // Comma, point and a leading space are mixed on purpose. The row must repeat each text
    // exactly, " 0.2" with its space included, while the CSV line must turn all four into the
    // style's decimal mark and lose the space.
    r.absorbanceTexts
        = {QStringLiteral("0,512"), QStringLiteral("0.745"), QStringLiteral("0,5"), QStringLiteral(" 0.2")};
    // The same readings as numbers. The expected row shows the typed texts instead: the third cell
    // is "0,5", which could not come from formatting 0.5 with a decimal point.
    r.absorbances = {0.512, 0.745, 0.5, 0.2};
    r.labelTyped = QStringLiteral("Crianza");
    r.label = QStringLiteral("Crianza 3");
    r.X = 27.710512345;
    // Small enough that the usual shortest formatting would switch to an exponent, as 1e+21 would
    // for the large value in a below.
    r.Y = 0.00001;
    r.Z = -3.5;
    r.L = 59.7;
    r.C = 40;
    r.h = 359.99;
    r.a = 1e21;
    r.b = -0.004;
    // Holds a semicolon and double quotes, the characters that force quoting and doubling in CSV.
    // In the plain row the label stays as it is.
    current.label = QStringLiteral("Crianza 3; lote \"B\"");
    current.analyst = QStringLiteral("luis");
    current.wineNote = QStringLiteral("tinto joven");
    current.login = QStringLiteral("lmartin");
    return current;
}

// Builds the opposite case: a voided spectrum with no typed readings, no instrument or program
// version, and X as its only result. The fields left alone must come out as empty cells, not as
// zeros, so the defaults of Record are under test here too.
CurrentRecord spectrumRecord()
{
    CurrentRecord current;
    Record &r = current.record;
    r.uuid = QStringLiteral("u-2");
    // Chosen to cross both a day and a year: 02:00 on 1 January 2026 UTC, less 12600 seconds (3 h
    // 30 min), is 22:30 on 31 December 2025.
    r.instant = QDateTime(QDate(2026, 1, 1), QTime(2, 0), Qt::UTC);
    r.utcOffsetSeconds = -12600;
    r.method = history::kMethodFullSpectrum;
    r.wineType = QStringLiteral("Blanco, Brandy");
    r.pathMm = 10;
    r.referencePathMm = 10;
    r.spectrumFile = QStringLiteral("/datos/m;1.csv");
    r.spectrumSha256 = QStringLiteral("ab12");
    r.spectrumReader = QStringLiteral("Cary CSV");
    r.labelTyped = r.label = QStringLiteral("m1");
    r.X = 90.25;
    current.label = QStringLiteral("m1");
    current.analyst = QStringLiteral("ana");
    // The void and its reason are separate fields. rows_data() later clears only the flag, to
    // check that the reason is shown by the flag and not merely because it has text.
    current.voided = true;
    current.voidReason = QStringLiteral("cubeta sucia");
    return current;
}

} // namespace

// Each test slot is paired with a slot of the same name ending in _data. QTest runs the _data slot
// first and then the test once for each row it added, so the column names given there must match
// the names in QFETCH.
class tst_HistoryExport : public QObject
{
    Q_OBJECT

private slots:
    void numberText_data();
    void numberText();
    void offsetText_data();
    void offsetText();
    void rows_data();
    void rows();
    void csv_data();
    void csv();
};

// Each row gives a double and the exact text its cell must hold, with a decimal point whatever the
// locale. The mark only changes later, when the CSV is written.
void tst_HistoryExport::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("unrounded, shortest") << 27.710512345 << "27.710512345";
    QTest::newRow("a tenth stays a tenth") << 0.1 << "0.1";
    QTest::newRow("small value not in exponent form") << 0.00001 << "0.00001";
    // The text is a 1 followed by 21 zeros, 22 digits in all, beyond what a 64-bit integer can
    // hold, so formatting through an integer would not pass.
    QTest::newRow("large value not in exponent form") << 1e21 << "1000000000000000000000";
    QTest::newRow("negative") << -3.5 << "-3.5";
    QTest::newRow("whole number without decimals") << 40.0 << "40";
    // The empty text also tells numberText() to leave out its reading back, since an empty string
    // does not convert to a number.
    QTest::newRow("no value is an empty cell") << history::kNoValue << "";
}

void tst_HistoryExport::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(history::numberText(value), text);
    if (!text.isEmpty())
        QCOMPARE(text.toDouble(), value); // reads back to the same double
}

// Offsets are whole seconds east of UTC, negative to the west. The text has a sign and two digits
// each for hours and minutes, and zero takes the plus sign.
void tst_HistoryExport::offsetText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTC") << 0 << "UTC+00:00";
    QTest::newRow("Madrid in winter") << 3600 << "UTC+01:00";
    // -12600 is -(3 × 3600 + 30 × 60). The sign must be taken off before dividing: rounding down
    // the negative value would give four hours instead of three.
    QTest::newRow("half an hour west") << -12600 << "UTC-03:30";
    // 45900 is 12 × 3600 + 45 × 60, an offset that is not a multiple of half an hour.
    QTest::newRow("Chatham, 45 minutes") << 45900 << "UTC+12:45";
}

void tst_HistoryExport::offsetText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(history::offsetText(seconds), text);
}

// Each expected row has 35 cells, in the order of the headings that rows() compares. A new column
// needs a cell at the same place in all three lists here, in the headings and in both CSV lines.
void tst_HistoryExport::rows_data()
{
    QTest::addColumn<CurrentRecord>("record");
    QTest::addColumn<QStringList>("row");

    QTest::newRow(
        "four wavelengths: texts as typed, current label, analyst and server login beside the measured ones")
        << fourWavelengths()
        << QStringList {"17/12/2026 05:31:02",
                        "UTC+01:00",
                        "Crianza 3; lote \"B\"",
                        "Crianza",
                        "Crianza 3",
                        "luis",
                        "ana",
                        "lmartin",
                        "Cary 60",
                        "lab-1",
                        "2.1.0",
                        "4 longitudes de onda",
                        "Tinto, Rosado",
                        "tinto joven",
                        "1",
                        "1",
                        "2",
                        "0,512",
                        "0.745",
                        "0,5",
                        " 0.2",
                        "",
                        "",
                        "",
                        "27.710512345",
                        "0.00001",
                        "-3.5",
                        "59.7",
                        "40",
                        "359.99",
                        "1000000000000000000000",
                        "-0.004",
                        "",
                        "",
                        "0190f1a2-0000-7000-8000-000000000001"};
    // The four reading cells are empty and the three spectrum cells filled, the reverse of the row
    // above. The state and its reason come just before the UUID.
    QTest::newRow("voided spectrum: its file and hash, no values where none, the void's reason")
        << spectrumRecord()
        << QStringList {"31/12/2025 22:30:00",
                        "UTC-03:30",
                        "m1",
                        "m1",
                        "m1",
                        "ana",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "Espectro completo (OIV-MA-AS2-11)",
                        "Blanco, Brandy",
                        "",
                        "",
                        "10",
                        "10",
                        "",
                        "",
                        "",
                        "",
                        "/datos/m;1.csv",
                        "ab12",
                        "Cary CSV",
                        "90.25",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "Anulada",
                        "cubeta sucia",
                        "u-2"};
    // Starts from the voided record and changes two flags, leaving voidReason at "cubeta sucia".
    // The state must become the pending one and the reason cell must be empty although the field
    // still has text.
    CurrentRecord unsent = spectrumRecord();
    unsent.voided = false;
    unsent.sent = false;
    const QStringList unsentRow = {"31/12/2025 22:30:00",
                                   "UTC-03:30",
                                   "m1",
                                   "m1",
                                   "m1",
                                   "ana",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "Espectro completo (OIV-MA-AS2-11)",
                                   "Blanco, Brandy",
                                   "",
                                   "",
                                   "10",
                                   "10",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "/datos/m;1.csv",
                                   "ab12",
                                   "Cary CSV",
                                   "90.25",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "Pendiente de envío",
                                   "",
                                   "u-2"};
    QTest::newRow("waiting for the server, the reason of an earlier void not shown") << unsent << unsentRow;
}

// Exports a list of one record and compares both the headings and the record's row, so a shift
// between the two cannot go unnoticed.
void tst_HistoryExport::rows()
{
    QFETCH(CurrentRecord, record);
    QFETCH(QStringList, row);
    const exchange::Rows rows = history::exportRows({record});
    // QCOMPARE leaves the function when it fails, so this check also protects the indexing of
    // rows[0] and rows[1] below.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0],
             (QStringList {"Fecha y hora",
                           "Desfase UTC",
                           "Etiqueta",
                           "Etiqueta escrita",
                           "Etiqueta numerada",
                           "Analista",
                           "Analista al medir",
                           "Usuario del servidor",
                           "Equipo",
                           "Estación de trabajo",
                           "Versión del programa",
                           "Método",
                           "Tipo de vino",
                           "Nota del tipo de vino",
                           "Espesor escrito",
                           "Espesor (mm)",
                           "Espesor de referencia (mm)",
                           "Lectura 1 (A450 o A420)",
                           "Lectura 2 (A520)",
                           "Lectura 3 (A570 o A620)",
                           "Lectura 4 (A630 o dilución)",
                           "Archivo del espectro",
                           "SHA-256 del espectro",
                           "Lector del espectro",
                           "X",
                           "Y",
                           "Z",
                           "L*",
                           "C*",
                           "h*",
                           "a*",
                           "b*",
                           "Estado",
                           "Motivo de la anulación",
                           "UUID"}));
    QCOMPARE(rows[1], row);
}

// The style travels as an int and is cast back in csv(), which spares registering the enum with
// QTest. Only texts that are numbers change their mark: "0.745" becomes "0,745" with the semicolon
// style, but the version "2.1.0" stays as it is.
void tst_HistoryExport::csv_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("line");
    // The absorbance texts are numbers and take the style's decimal mark;
    // the label with ';' and quotes is quoted only where ';' separates.
    QTest::newRow("semicolon, decimal comma")
        << int(exchange::CsvStyle::SemicolonDecimalComma)
        << QByteArray(
               "17/12/2026 05:31:02;UTC+01:00;\"Crianza 3; lote \"\"B\"\"\";Crianza;Crianza "
               "3;luis;ana;lmartin;Cary "
               "60;"
               "lab-1;2.1.0;4 longitudes de onda;Tinto, Rosado;tinto joven;1;1;2;0,512;0,745;0,5;0,2;;;;"
               "27,710512345;0,00001;-3,5;59,7;40;359,99;1000000000000000000000;-0,004;;;"
               "0190f1a2-0000-7000-8000-000000000001\r\n");
    // With commas separating, "Tinto, Rosado" needs quotes that it did not need above. The label
    // is quoted in this style as well, because it holds quote characters, and those are doubled.
    QTest::newRow("comma, decimal point")
        << int(exchange::CsvStyle::CommaDecimalPoint)
        << QByteArray(
               "17/12/2026 05:31:02,UTC+01:00,\"Crianza 3; lote \"\"B\"\"\",Crianza,Crianza "
               "3,luis,ana,lmartin,Cary "
               "60,"
               "lab-1,2.1.0,4 longitudes de onda,\"Tinto, Rosado\",tinto joven,1,1,2,0.512,0.745,0.5,0.2,,,,"
               "27.710512345,0.00001,-3.5,59.7,40,359.99,1000000000000000000000,-0.004,,,"
               "0190f1a2-0000-7000-8000-000000000001\r\n");
}

void tst_HistoryExport::csv()
{
    QFETCH(int, style);
    QFETCH(QByteArray, line);
    // Takes the whole path from record to bytes: exportRows() makes the heading and the row,
    // toCsv() applies the style.
    const QByteArray bytes
        = exchange::toCsv(history::exportRows({fourWavelengths()}), exchange::CsvStyle(style));
    // The file must begin with the three bytes of the UTF-8 byte-order mark and go straight on to
    // the first heading. The literal is split because a hex escape takes in every hex digit after
    // it: joined, the F of "Fecha" would be read as part of \xBF.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "Fecha y hora"));
    // The first CRLF ends the heading line, and the 2 steps over it. Everything from there to the
    // end is compared, so the record's own CRLF is required and nothing may follow it.
    const qsizetype second = bytes.indexOf("\r\n") + 2;
    QCOMPARE(bytes.mid(second), line);
}

QTEST_APPLESS_MAIN(tst_HistoryExport)

#include "tst_historyexport.moc"
