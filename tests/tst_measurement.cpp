// The Calculate command's checks and conversions: which field is missing,
// the question asked for it, the reference path, and the entries' texts to
// numbers in the command's order; and the rows a multi-row add writes
// before the table's row-50 stop.

#include "colour/measurement.h"
#include "colour/resultstable.h"
#include "platform/error.h"

#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

// The strings are taken by position, so each data row must list path, 450, 520, 570 and 630 in
// that order. A row with fewer than five strings would index past the end of the list.
colour::MeasurementTexts textsOf(const QStringList &fields)
{
    return {fields[0].toStdString(), fields[1].toStdString(), fields[2].toStdString(),
            fields[3].toStdString(), fields[4].toStdString()};
}

} // namespace

// Qt Test pairs each slot with the one of the same name plus _data: the data slot fills the table,
// then the test slot runs once per row. A rename must therefore change both. questions() has no
// table and runs once.
class tst_Measurement : public QObject
{
    Q_OBJECT

private slots:
    void firstMissingField_data();
    void firstMissingField();
    void questions();
    void espesorRef_data();
    void espesorRef();
    void rowsToAddStopAtRow50_data();
    void rowsToAddStopAtRow50();
    void conversion_data();
    void conversion();
};

void tst_Measurement::firstMissingField_data()
{
    QTest::addColumn<QStringList>("fields"); // path, 450, 520, 570, 630
    QTest::addColumn<QString>("question"); // empty: nothing missing

    QTest::newRow("all empty asks for the path") << QStringList {"", "", "", "", ""} << "¿Espesor de cubeta?";
    QTest::newRow("path missing, absorbances filled")
        << QStringList {"", "0,1", "0,1", "0,1", "0,1"} << "¿Espesor de cubeta?";
    // 570 and 630 are empty here as well, so the row also fixes the order: the earliest gap is
    // asked for, not the last.
    QTest::newRow("450 empty, 520 filled")
        << QStringList {"1", "", "0,5", "", ""} << "¿Absorbancia a 450 nm?";
    QTest::newRow("520 missing") << QStringList {"1", "0,1", "", "0,1", "0,1"} << "¿Absorbancia a 520 nm?";
    QTest::newRow("570 missing") << QStringList {"1", "0,1", "0,1", "", "0,1"} << "¿Absorbancia a 570 nm?";
    QTest::newRow("630 missing") << QStringList {"1", "0,1", "0,1", "0,1", ""} << "¿Absorbancia a 630 nm?";
    // Only an empty string counts as missing. A single blank passes this check and is refused
    // later, by the conversion: see the "blank path" row there.
    QTest::newRow("blanks count as present") << QStringList {" ", " ", " ", " ", " "} << "";
    QTest::newRow("all filled") << QStringList {"1", "0,1", "0,1", "0,1", "0,1"} << "";
}

void tst_Measurement::firstMissingField()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, question);
    const auto missing = colour::firstMissingField(textsOf(fields));
    // With nothing missing the actual value is a null QString, which compares equal to the empty
    // string in the question column.
    QCOMPARE(missing ? QString::fromStdString(colour::missingFieldQuestion(*missing)) : QString(), question);
}

void tst_Measurement::questions()
{
    using colour::Field;
    // The questions contain a non-ASCII character, so the expected side is decoded with fromUtf8
    // to match fromStdString, which also reads UTF-8.
    const std::pair<Field, const char *> expected[] = {{Field::Espesor, "¿Espesor de cubeta?"},
                                                       {Field::PrimLong, "¿Absorbancia a 450 nm?"},
                                                       {Field::SegLong, "¿Absorbancia a 520 nm?"},
                                                       {Field::TercLong, "¿Absorbancia a 570 nm?"},
                                                       {Field::CuartLong, "¿Absorbancia a 630 nm?"}};
    for (const auto &[field, question] : expected)
        QCOMPARE(QString::fromStdString(colour::missingFieldQuestion(field)), QString::fromUtf8(question));
}

void tst_Measurement::espesorRef_data()
{
    QTest::addColumn<bool>("tintoRosado");
    QTest::addColumn<int>("mm");
    QTest::addColumn<QString>("wineType");
    QTest::addColumn<QString>("label");
    QTest::newRow("red and rosé wines: 2 mm") << true << 2 << "Tinto, Rosado"
                                              << "Tinto, Rosado (2 mm)";
    QTest::newRow("white wines and brandies: 10 mm") << false << 10 << "Blanco, Brandy"
                                                     << "Blanco, Brandy (10 mm)";
}

void tst_Measurement::espesorRef()
{
    QFETCH(bool, tintoRosado);
    QFETCH(int, mm);
    QFETCH(QString, wineType);
    QFETCH(QString, label);
    QCOMPARE(colour::espesorRefFor(tintoRosado), mm);
    // The texts go from the path back to the type.
    QCOMPARE(QString::fromStdString(colour::wineTypeText(mm)), wineType);
    QCOMPARE(QString::fromStdString(colour::referencePathLabel(mm)), label);
}

// The import, Espectros and the history's send share one row-50 stop.
void tst_Measurement::rowsToAddStopAtRow50_data()
{
    // The row the next sample goes to, not the number of samples: 48 samples give 49.
    QTest::addColumn<int>("filaActual");
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("full"); // row 50 written by them

    QTest::newRow("empty table takes all") << 1 << 3 << 3 << 0 << false;
    QTest::newRow("empty table, 300 offered: rows 1 to 50") << 1 << 300 << 50 << 250 << true;
    // From row 49 there is room for 50 - 49 + 1 = 2 samples, so 5 offered leave 3.
    QTest::newRow("48 samples + 5: rows 49 and 50") << 49 << 5 << 2 << 3 << true;
    // The one sample goes to row 49, so the table does not count as full although only one row
    // remains.
    QTest::newRow("48 samples + 1 leaves row 50 empty") << 49 << 1 << 1 << 0 << false;
    QTest::newRow("49 samples + 1 fills row 50") << 50 << 1 << 1 << 0 << true;
    QTest::newRow("49 samples + 2: one left") << 50 << 2 << 1 << 1 << true;
    // The position stays at 50 once the table is full, so this input looks the same as 49 samples.
    // One sample is taken either way, and a full table has its last row written again.
    QTest::newRow("full table + 3: one into row 50 again, two left") << 50 << 3 << 1 << 2 << true;
    QTest::newRow("nothing offered") << 7 << 0 << 0 << 0 << false;
    // 900 is treated as 50, which leaves room for one sample: 1 taken, 3 left.
    QTest::newRow("nonsense state beyond the table is held at row 50") << 900 << 4 << 1 << 3 << true;
}

void tst_Measurement::rowsToAddStopAtRow50()
{
    QFETCH(int, filaActual);
    QFETCH(int, offered);
    QFETCH(int, taken);
    QFETCH(int, left);
    QFETCH(bool, full);
    const colour::RowsToAdd rows = colour::rowsToAdd(filaActual, offered);
    QCOMPARE(rows.taken, qsizetype(taken));
    QCOMPARE(rows.left, qsizetype(left));
    // The start is capped at 50 as in rowsToAdd, then the last row follows from the count: 49 + 2
    // - 1 = 50. With nothing taken the formula names the row before the start (7 + 0 - 1 = 6),
    // hence the taken > 0 test below.
    const int lastWritten = std::min(filaActual, 50) + taken - 1;
    QCOMPARE(taken > 0 && colour::fillsTable(lastWritten), full);
}

void tst_Measurement::conversion_data()
{
    QTest::addColumn<QStringList>("fields"); // path, 450, 520, 570, 630
    QTest::addColumn<QString>("result"); // e and the four absorbances, or the error

    QTest::newRow("comma and point read alike")
        << QStringList {"1", "0.25", "0,25", "0.5", "0,5"} << "1 0.25 0.25 0.5 0.5";
    QTest::newRow("blanks around an absorbance")
        << QStringList {"1", " 0,3 ", "0", "0", "0"} << "1 0.3 0 0 0";
    // The path accepts blanks in front but not behind, unlike an absorbance, which accepts both:
    // compare "path with a trailing blank".
    QTest::newRow("path with a leading blank") << QStringList {" 2", "0", "0", "0", "0"} << "2 0 0 0 0";
    QTest::newRow("negative values are read")
        << QStringList {"-5", "-0,1", "1e-1", "+1", "0"} << "-5 -0.1 0.1 1 0";
    // A $ prefix marks hexadecimal, so $A is read as 10.
    QTest::newRow("path in hexadecimal") << QStringList {"$A", "0", "0", "0", "0"} << "10 0 0 0 0";
    // Too small a value becomes 0 without an error, while too large a one, such as 1e39 in the
    // last row, is an error.
    QTest::newRow("tiny absorbance is stored as 0")
        << QStringList {"1", "1e-40", "0", "0", "0"} << "1 0 0 0 0";

    QTest::newRow("path with a trailing blank")
        << QStringList {"2 ", "0", "0", "0", "0"} << "'2 ' is not a valid integer value";
    // The path is converted first, so its error hides the four bad absorbances.
    QTest::newRow("path 1.5 is refused before bad absorbances")
        << QStringList {"1.5", "x", "y", "z", "w"} << "'1.5' is not a valid integer value";
    QTest::newRow("path 2,5") << QStringList {"2,5", "0", "0", "0", "0"}
                              << "'2,5' is not a valid integer value";
    QTest::newRow("blank path") << QStringList {" ", "0", "0", "0", "0"}
                                << "' ' is not a valid integer value";
    // Only the first point is replaced: 1.2.3 becomes 1,2.3, and the message shows that text, not
    // what was typed.
    QTest::newRow("error quotes the text after the point became a comma")
        << QStringList {"1", "1.2.3", "0", "0", "0"} << "'1,2.3' is not a valid floating point value";
    QTest::newRow("the first bad absorbance in order")
        << QStringList {"1", "0,1", "abc", "x", "0"} << "'abc' is not a valid floating point value";
    QTest::newRow("blank absorbance")
        << QStringList {"1", "0", "0", "0", "   "} << "'   ' is not a valid floating point value";
    // The first point is replaced even when a comma comes before it, so 0,1.5 turns into 0,1,5 and
    // fails.
    QTest::newRow("630 after a comma")
        << QStringList {"1", "0", "0", "0", "0,1.5"} << "'0,1,5' is not a valid floating point value";
    // Each absorbance is stored as it is read: the one beyond the range
    // fails before the next field is converted.
    QTest::newRow("absorbance beyond the range before a bad one")
        << QStringList {"1", "1e39", "abc", "0", "0"} << "Floating point overflow";
}

void tst_Measurement::conversion()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, result);
    QString actual;
    try {
        const colour::Measurement m = colour::convertMeasurement(textsOf(fields));
        char text[160];
        // The L in each format requires long double members, and e is cast to match %d. Eleven
        // significant digits hide binary rounding, so 0,1 prints as 0.1.
        std::snprintf(text, sizeof text, "%d %.11Lg %.11Lg %.11Lg %.11Lg", int(m.e), m.a450, m.a520, m.a570,
                      m.a630);
        actual = QString::fromLatin1(text);
    } catch (const platform::Error &error) {
        // An error's text takes the place of the numbers, so one column serves both outcomes and a
        // row expecting numbers fails with the message shown.
        actual = QString::fromStdString(error.text());
    }
    QCOMPARE(actual, result);
}

// No application object is created, so tests added here cannot rely on one. The moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(tst_Measurement)
#include "tst_measurement.moc"
