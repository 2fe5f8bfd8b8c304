// Spectrum files: every layout the reader recognises, the separators,
// decimal commas, line ends and orders, the kinds of value, and every
// refusal with the file and line it names.

#include "memorylimit.h"
#include "platform/error.h"
#include "spectra/fullspectrum.h"
#include "spectra/reader.h"
#include "spectra/textlayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

#include <sys/stat.h>

using Rows = std::function<QByteArray(int nm)>;

namespace {

// One line per wavelength from `from` to `to` (either way) by `step`.
QByteArray rows(int from, int to, int step, const Rows &row)
{
    // The step must be positive, since the direction comes from the order of the ends and a step
    // of 0 would never finish. A callback that returns an empty array drops its line altogether,
    // which refusals_data() uses to leave a wavelength out.
    QByteArray bytes;
    const int direction = from <= to ? 1 : -1;
    // Multiplying by the direction lets one test serve both ways and keeps both ends. From 780
    // down to 380 the product is 400 at the start and 0 at 380, which is still written, then -5 at
    // 375, which stops the loop; by 5 that makes 81 lines either way.
    for (int nm = from; direction * (to - nm) >= 0; nm += direction * step)
        bytes += row(nm);
    return bytes;
}

QByteArray num(double value)
{
    // Ten significant digits give 0.45 as "0.45" without binary noise, and the decimal point does
    // not depend on the locale. Rows that want a decimal comma replace it afterwards.
    return QByteArray::number(value, 'g', 10);
}

// The two samples most rows carry: A = λ/1000 (so A450 = 0.45, and linear
// interpolation is exact) and a constant 0.1.
QByteArray sloped(int nm)
{
    return num(nm / 1000.0);
}

// Keeps the order of the samples, so comparing the lists checks count, order and wording at once.
// Test functions with a local called names have to reach this one as ::names.
QStringList names(const std::vector<spectra::Spectrum> &spectra)
{
    QStringList result;
    for (const auto &s : spectra)
        result << QString::fromStdString(s.name);
    return result;
}

// Turns a read into text that can be compared: the error's message, or the fixed phrase below when
// nothing was thrown. A row can therefore also expect success by naming that phrase. Exceptions of
// other types pass through.
QString refusal(const std::function<void()> &read)
{
    try {
        read();
    } catch (const platform::Error &error) {
        return QString::fromStdString(error.text());
    }
    return QStringLiteral("(read without complaint)");
}

} // namespace

class tst_Spectra : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void refusals_data();
    void refusals();
    void baselineNoise_data();
    void baselineNoise();
    void unsortedIsSorted();
    void files();
    void cgats();
    void unitWordsAmongNames_data();
    void unitWordsAmongNames();
    void namesOverTheirColumns_data();
    void namesOverTheirColumns();
    void quotedFieldRefusals_data();
    void quotedFieldRefusals();
    void cgatsForms_data();
    void cgatsForms();
    void hostileFilesStayWithinMemory_data();
    void hostileFilesStayWithinMemory();
};

void tst_Spectra::layouts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("a450"); // per sample

    // The kind travels through the table as a plain int, matching the column's type, and layouts()
    // casts it back.
    const int detect = int(spectra::ValueKind::Detect);
    const QList<double> slopedAndFlat {0.45, 0.1};
    // 50 % and 0.5 are the same transmittance, and -log10(0.5) = log10(2), about 0.301, so the
    // percent and the fraction rows share this expected value.
    const double half = std::log10(2.0); // T = 50 %

    // The semicolon separates here, so the comma inside "0,45" has to be taken as a decimal mark.
    QTest::newRow("wavelength column and samples, semicolons, decimal commas") << "nm;Rioja 1;Rueda\n"
            + rows(380, 780, 5,
                   [](int nm) {
                       return QByteArray::number(nm) + ";" + sloped(nm).replace('.', ',') + ";0,1\n";
                   }) << detect << QStringList {"Rioja 1", "Rueda"} << slopedAndFlat;
    QTest::newRow("paired columns with a names row and a unit row")
        << "Tinto A,,Tinto B,\nWavelength (nm),Abs,Wavelength (nm),Abs\n"
            + rows(380, 780, 5,
                   [](int nm) {
                       return QByteArray::number(nm) + "," + sloped(nm) + "," + QByteArray::number(nm)
                           + ",0.1\n";
                   })
        << detect << QStringList {"Tinto A", "Tinto B"} << slopedAndFlat;
    // Up to 780 nm the second pair is filled only at multiples of 10, and beyond that not at all:
    // the line for 385 is "385;50;". Those gaps must not count as missing values. With nothing but
    // unit words in the header, the names come from the file.
    QTest::newRow("paired columns, the second sample ending first at a coarser step")
        << "Wavelength (nm);%T;Wavelength (nm);%T\n"
            + rows(380, 790, 5,
                   [](int nm) {
                       QByteArray line = QByteArray::number(nm) + ";50;";
                       if (nm % 10 == 0 && nm <= 780)
                           line += QByteArray::number(nm) + ";50";
                       return line + "\n";
                   })
        << detect << QStringList {"vino", "vino 2"} << QList<double> {half, half};
    // The date line has two tab-separated fields just like the data, yet must be passed over as a
    // title.
    QTest::newRow("two columns after title lines, tabs, unit header named after the file")
        << "Informe de espectro\nFecha\t12/03/2025\nnm\tAbs\n"
            + rows(380, 780, 5, [](int nm) { return QByteArray::number(nm) + "\t" + sloped(nm) + "\n"; })
        << detect << QStringList {"vino"} << QList<double> {0.45};
    QTest::newRow("no header, blanks, CR line ends, numbered after the file")
        << rows(380, 780, 5, [](int nm) { return QByteArray::number(nm) + "   " + sloped(nm) + " 0,1\r"; })
        << detect << QStringList {"vino", "vino 2"} << slopedAndFlat;
    // The byte-order mark sits right against "nm" and must not become part of the first header.
    QTest::newRow("byte-order mark, CR LF, %T in percent")
        << "\xEF\xBB\xBFnm,%T\r\n"
            + rows(380, 780, 5, [](int nm) { return QByteArray::number(nm) + ",50\r\n"; })
        << detect << QStringList {"vino"} << QList<double> {half};
    QTest::newRow("T as a fraction") << "nm;T\n"
            + rows(380, 780, 5, [](int nm) { return QByteArray::number(nm) + ";0,5\n"; })
                                     << detect << QStringList {"vino"} << QList<double> {half};
    // There is no header to say percent, so the scale has to come from the values themselves: 50
    // must be read as 50 %, not as a fraction.
    QTest::newRow("transmittance forced, percent")
        << rows(380, 780, 5, [](int nm) { return QByteArray::number(nm) + ";50\n"; })
        << int(spectra::ValueKind::Transmittance) << QStringList {"vino"} << QList<double> {half};
    // The caller's choice outranks the header: 0.1 stays an absorbance of 0.1 instead of being
    // converted from 0.1 %.
    QTest::newRow("absorbance forced over a %T header")
        << "nm,%T\n" + rows(380, 780, 5, [](int nm) { return QByteArray::number(nm) + ",0.1\n"; })
        << int(spectra::ValueKind::Absorbance) << QStringList {"vino"} << QList<double> {0.1};
    // Besides the value at 450 nm, layouts() checks that the wavelengths come out ascending, so
    // this run has to be turned round by the reader.
    QTest::newRow("descending wavelengths") << "nm,Blanco\n"
            + rows(780, 380, 5, [](int nm) { return QByteArray::number(nm) + "," + sloped(nm) + "\n"; })
                                            << detect << QStringList {"Blanco"} << QList<double> {0.45};
    // The steps of 60, 12 and 68 nm (300 to 360, 360 to 372, 782 to 850) lie wholly outside
    // 380-780. The one from 372 to 382 crosses the lower edge and is exactly 10 nm, the largest
    // allowed.
    QTest::newRow("irregular steps up to 10 nm, gaps outside 380-780 accepted")
        << QByteArray("nm,Muestra\n300,0.3\n360,0.36\n372,0.372\n")
            + rows(382, 782, 2, [](int nm) { return QByteArray::number(nm) + "," + sloped(nm) + "\n"; })
            + "850,0.85\n"
        << detect << QStringList {"Muestra"} << QList<double> {0.45};
    // The second sample's header is only a unit, so it takes the file's name with its own
    // position, hence "vino 2" although no "vino" exists. The trailing comma makes an empty fourth
    // column that must not become a sample.
    QTest::newRow("quoted headers, a trailing separator, a name and a unit-only column")
        << "\"nm\",\"Muestra 1\",\"Abs\",\n"
            + rows(380, 780, 5, [](int nm) { return QByteArray::number(nm) + "," + sloped(nm) + ",0.1,\n"; })
        << detect << QStringList {"Muestra 1", "vino 2"} << slopedAndFlat;
    // Most lines of a day's export are plain numbers and take a short way;
    // these lines must read exactly as the field-by-field reading does.
    QTest::newRow("descending, tabs, padded, signed and quoted values in two samples")
        << "nm\tTinto\tRosado\n"
            + rows(780, 380, 5,
                   [](int nm) {
                       // The three spellings alternate by wavelength: 385 gets the plus sign, 390
                       // the quotes, 400 the blanks and an extra tab at the end. At 450, where
                       // layouts() compares, the value is the quoted one.
                       const QByteArray flat = nm % 10 ? "+0.1" : nm % 20 ? "\"0.1\"" : " 0.1 \t";
                       return QByteArray::number(nm) + " \t" + sloped(nm) + "\t" + flat + "\n";
                   })
        << detect << QStringList {"Tinto", "Rosado"} << slopedAndFlat;
    QTest::newRow("blanks of every length between values") << rows(380, 780, 5, [](int nm) {
        // A run of blanks and tabs counts as one separator here, and leading or trailing blanks
        // make no empty column. At 385 the line starts with two blanks and has blank, tab, blank,
        // blank after the wavelength; at 400 it has no indent and a single blank.
        return (nm % 10 ? "  " : "") + QByteArray::number(nm) + (nm % 20 ? " \t  " : " ") + sloped(nm)
            + "   0.1  \n";
    }) << detect << QStringList {"vino", "vino 2"} << slopedAndFlat;
}

void tst_Spectra::layouts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, a450);

    std::vector<spectra::Spectrum> read;
    try {
        // The path has a directory and a suffix so that two uses of it can be told apart: the
        // samples are named from "vino" alone, while each one's file must keep the whole path.
        read = spectra::readSpectrumText(bytes.toStdString(), "datos/vino.csv", spectra::ValueKind(kind));
    } catch (const platform::Error &error) {
        QFAIL(error.what());
    }
    // This comparison also guards the loop below: once the counts agree, the index into a450 stays
    // in range, as long as a row lists as many values as names.
    QCOMPARE(::names(read), names);
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto &s = read[i];
        QCOMPARE(s.file, std::string("datos/vino.csv"));
        QVERIFY2(std::is_sorted(s.wavelengths->begin(), s.wavelengths->end()), s.name.c_str());
        const double a = spectra::absorbanceAt(s, 450);
        // The tolerance takes up rounding in the logarithm and the interpolation, nothing more.
        QVERIFY2(std::abs(a - a450[qsizetype(i)]) < 1e-12,
                 qPrintable(QStringLiteral("%1: A450 %2, expected %3")
                                .arg(s.name.c_str())
                                .arg(a)
                                .arg(a450[qsizetype(i)])));
    }
}

void tst_Spectra::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // A header on line 1, then 380 nm on line 2, 385 nm on line 3...
    const auto with = [](int badNm, const QByteArray &badRow) {
        return "nm;A\n" + rows(380, 780, 5, [=](int nm) {
                   return nm == badNm ? badRow : QByteArray::number(nm) + ";0,2\n";
               });
    };
    QTest::newRow("empty") << QByteArray() << "«vino.txt»: el archivo está vacío";
    QTest::newRow("only blank lines") << QByteArray("\n  \r\n\t\n") << "«vino.txt»: el archivo está vacío";
    QTest::newRow("no numeric rows") << QByteArray("Espectro\nsin datos\n")
                                     << "«vino.txt»: no se reconoce la disposición de los datos";
    QTest::newRow("one column of numbers")
        << rows(380, 780, 5, [](int nm) { return QByteArray::number(nm) + "\n"; })
        << "«vino.txt»: no se reconoce la disposición de los datos";
    // Ranges and steps are no refusal: spectra/methods.h judges them.
    QTest::newRow("starts at 400 nm, read")
        << "nm;A\n" + rows(400, 780, 5, [](int nm) { return QByteArray::number(nm) + ";0,2\n"; })
        << "(read without complaint)";
    QTest::newRow("step over 10 nm, read")
        << "nm;A\n" + rows(380, 500, 5, [](int nm) { return QByteArray::number(nm) + ";0,2\n"; })
            + rows(511, 780, 1, [](int nm) { return QByteArray::number(nm) + ";0,2\n"; })
        << "(read without complaint)";
    QTest::newRow("repeated wavelength")
        << with(390, "385;0,2\n")
        << "«vino.txt», línea 4: longitud de onda repetida (385 nm) — deje una sola medida de cada longitud "
           "de onda";
    QTest::newRow("repeated wavelength far from its twin, found once sorted")
        << with(600, "385;0,2\n")
        << "«vino.txt», línea 46: longitud de onda repetida (385 nm) — deje una sola medida de cada longitud "
           "de onda";
    QTest::newRow("value not a number")
        << with(450, "450;0,2x\n") << "«vino.txt», línea 16: «0,2x» no es un número";
    QTest::newRow("decimal comma with comma separators") << "nm,A\n"
            + rows(380, 780, 5, [](int nm) { return QByteArray::number(nm) + ",0.2\n"; })
                  .replace("450,0.2",
                           "450,0,2") << "«vino.txt», línea 16: sobran valores a partir de la columna 3";
    // Tab-separated lines with the decimal point, read the short way when
    // they are plain numbers.
    const auto tabbed = [](int badNm, const QByteArray &badRow) {
        return "nm\tA\tB\n" + rows(380, 780, 5, [=](int nm) {
                   return nm == badNm ? badRow : QByteArray::number(nm) + "\t0.2\t0.3\n";
               });
    };
    QTest::newRow("tabs: a leading tab leaves the wavelength empty")
        << tabbed(500, "\t500\t0.2\t0.3\n")
        << "«vino.txt», línea 26: sobran valores a partir de la columna 4";
    QTest::newRow("tabs: an empty value between two")
        << tabbed(500, "500\t\t0.3\n") << "«vino.txt», línea 26: falta el valor de la columna 2";
    QTest::newRow("tabs: two numbers in one field")
        << tabbed(500, "500\t0.2 0.25\t0.3\n") << "«vino.txt», línea 26: «0.2 0.25» no es un número";
    QTest::newRow("tabs: a value after a trailing tab")
        << tabbed(500, "500\t0.2\t0.3\t\t0.4\n")
        << "«vino.txt», línea 26: sobran valores a partir de la columna 4";
    QTest::newRow("tabs: the last value missing")
        << tabbed(500, "500\t0.2\n") << "«vino.txt», línea 26: falta el valor de la columna 3";
    QTest::newRow("tabs: a number with a tail")
        << tabbed(500, "500\t0.2e\t0.3\n") << "«vino.txt», línea 26: «0.2e» no es un número";
    QTest::newRow("missing value") << with(600, "600;\n")
                                   << "«vino.txt», línea 46: falta el valor de la columna 2";
    QTest::newRow("absorbance just beyond the baseline noise")
        << with(700, "700;-0,0101\n")
        << "«vino.txt», línea 66: absorbancia negativa (-0,0101), más allá del ruido de la línea base "
           "(-0,01) "
           "— si son transmitancias, elija «Transmitancias (%)» en Valores (--transmittance en zintra-calc); "
           "si son absorbancias, repita el blanco y la medida";
    QTest::newRow("infinite absorbance") << with(700, "700;inf\n")
                                         << "«vino.txt», línea 66: absorbancia no finita (inf) — repita la "
                                            "medida o quite ese punto del archivo";
    QTest::newRow("transmittance of 103 %")
        << "nm;%T\n"
            + rows(380, 780, 5,
                   [](int nm) { return QByteArray::number(nm) + (nm == 380 ? ";103\n" : ";50\n"); })
        << "«vino.txt», línea 2: transmitancia fuera de 0–100 % (103) — si son absorbancias, elija "
           "«Absorbancias» en Valores (--absorbance en zintra-calc); si no, repita el blanco y la medida";
    QTest::newRow("negative fractional transmittance, three points")
        << "nm;T\n"
            + rows(380, 780, 5,
                   [](int nm) { return QByteArray::number(nm) + (nm % 100 == 85 ? ";-0,1\n" : ";0,5\n"); })
        << "«vino.txt», línea 3: transmitancia fuera de 0–1 (-0,1) y 3 puntos más — si son absorbancias, "
           "elija «Absorbancias» en Valores (--absorbance en zintra-calc); si no, repita el blanco y la "
           "medida";
    // Every problem of every sample in one message, in the file's order of
    // samples.
    QTest::newRow("two samples, two problems") << "nm;A;B\n"
            + rows(380, 780, 5,
                   [](int nm) {
                       return QByteArray::number(nm)
                           + (nm == 400       ? ";-0,5;0,2\n"
                                  : nm == 500 ? ";0,2;nan\n"
                                              : ";0,2;0,2\n");
                   })
                                               << "«vino.txt», línea 6: absorbancia negativa (-0,5), más "
                                                  "allá del ruido de la línea base (-0,01) — si "
                                                  "son transmitancias, elija «Transmitancias (%)» en Valores "
                                                  "(--transmittance en zintra-calc); si son "
                                                  "absorbancias, repita el blanco y la medida\n"
                                                  "«vino.txt», línea 26: absorbancia no finita (nan) — "
                                                  "repita la medida o quite ese punto del archivo";
}

void tst_Spectra::baselineNoise_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("value"); // at 700 nm; 0,2 or 50 % elsewhere
    QTest::addColumn<double>("absorbance"); // read at 700 nm
    QTest::addColumn<QString>("note");

    QTest::newRow("-0.01 A, the noise floor itself") << QByteArray("nm;A") << QByteArray("-0,01") << -0.01
                                                     << "1 absorbancia negativa de -0,01 (ruido de la línea "
                                                        "base), conservada como se midió";
    QTest::newRow("-0.00006388 A") << QByteArray("nm;A") << QByteArray("-0,00006388") << -0.00006388
                                   << "1 absorbancia negativa de -0,00006388 (ruido de la línea base), "
                                      "conservada como se midió";
    QTest::newRow("102 %T") << QByteArray("nm;%T") << QByteArray("102") << -std::log10(1.02)
                            << "1 transmitancia por encima de 100 % hasta 102 % (ruido de la línea base), "
                               "conservada como se midió";
    QTest::newRow("fraction 1.0232, under 10^0.01")
        << QByteArray("nm;T") << QByteArray("1,0232") << -std::log10(1.0232)
        << "1 transmitancia por encima de 1 hasta 1,023 (ruido de la línea "
           "base), conservada como se midió";
    QTest::newRow("100 %T exactly: no note") << QByteArray("nm;%T") << QByteArray("100") << 0.0 << "";
    QTest::newRow("-0.06 %T, dark noise of an opaque band: opaque")
        << QByteArray("nm;%T") << QByteArray("-0,06") << qInf()
        << "1 transmitancia negativa de -0,06 % (ruido en torno a 0), tomada como 0";
    QTest::newRow("fraction -0.001, the dark-noise floor itself")
        << QByteArray("nm;T") << QByteArray("-0,001") << qInf()
        << "1 transmitancia negativa de -0,001 (ruido en torno a 0), tomada como 0";
}

void tst_Spectra::baselineNoise()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, value);
    QFETCH(double, absorbance);
    QFETCH(QString, note);
    const QByteArray usual = header.endsWith("%T") ? "50" : header.endsWith("T") ? "0,5" : "0,2";
    const QByteArray bytes = header + "\n" + rows(380, 780, 5, [&](int nm) {
                                 return QByteArray::number(nm) + ";" + (nm == 700 ? value : usual) + "\n";
                             });
    const std::vector<spectra::Spectrum> read = spectra::readSpectrumText(bytes.toStdString(), "vino.txt");
    QCOMPARE(read.size(), std::size_t(1));
    const double at700 = spectra::absorbanceAt(read.front(), 700);
    QVERIFY2(at700 == absorbance || std::abs(at700 - absorbance) < 1e-12,
             qPrintable(QString::number(at700, 'g', 17)));
    QCOMPARE(QString::fromStdString(read.front().notes.empty() ? std::string() : read.front().notes.front()),
             note);
}

void tst_Spectra::unsortedIsSorted()
{
    // 385 nm written after 400 nm: sorted, its value going with it, and said.
    QByteArray bytes = "nm;A;B\n";
    for (int nm = 380; nm <= 780; nm += 5)
        if (nm != 385)
            bytes += QByteArray::number(nm) + ";" + sloped(nm) + ";0,1\n"
                + (nm == 400 ? "385;0,385;0,9\n" : "");
    const std::vector<spectra::Spectrum> read = spectra::readSpectrumText(bytes.toStdString(), "vino.txt");
    QCOMPARE(read.size(), std::size_t(2));
    QVERIFY(std::is_sorted(read[0].wavelengths->begin(), read[0].wavelengths->end()));
    QCOMPARE(read[0].wavelengths, read[1].wavelengths); // still shared
    QCOMPARE((*read[0].wavelengths)[1], 385.0);
    QCOMPARE(read[0].absorbances[1], 0.385);
    QCOMPARE(read[1].absorbances[1], 0.9);
    QCOMPARE(read[0].absorbances[4], 0.4);
    for (const spectra::Spectrum &s : read)
        QCOMPARE(s.notes,
                 std::vector<std::string> {"longitudes de onda fuera de orden (385 nm tras 400 nm): "
                                           "ordenadas de menor a mayor"});
}

void tst_Spectra::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // The kind is left to its default and the whole text is compared, so any change of wording or
    // line number shows up.
    QCOMPARE(refusal([&] { spectra::readSpectrumText(bytes.toStdString(), "vino.txt"); }), message);
}

void tst_Spectra::files()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto path = [&](const char *name) { return dir.filePath(QString::fromUtf8(name)).toStdString(); };
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    write("vacío.csv", QByteArray());
    write("dos.txt", rows(380, 780, 5, [](int nm) { return QByteArray::number(nm) + "\t0,2\t0,3\n"; }));
    {
        QFile big(dir.filePath("grande.csv"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(spectra::kMaxFileBytes + 1));
    }
    QVERIFY(QDir(dir.path()).mkdir("carpeta.csv"));

    QCOMPARE(refusal([&] { spectra::readSpectrumFile(path("vacío.csv")); }),
             QString("«%1»: el archivo está vacío").arg(dir.filePath("vacío.csv")));
    QCOMPARE(refusal([&] { spectra::readSpectrumFile(path("grande.csv")); }),
             QString("«%1»: el archivo pasa de 64 MiB").arg(dir.filePath("grande.csv")));
    QCOMPARE(refusal([&] { spectra::readSpectrumFile(path("carpeta.csv")); }),
             QString("«%1» es una carpeta").arg(dir.filePath("carpeta.csv")));
    QCOMPARE(refusal([&] { spectra::readSpectrumFile(path("no-existe.csv")); }),
             QString("No se puede abrir «%1»: no existe").arg(dir.filePath("no-existe.csv")));

    const auto read = spectra::readSpectrumFile(path("dos.txt"));
    QCOMPARE(names(read), QStringList({"dos", "dos 2"}));
}

void tst_Spectra::cgats()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Two samples in proportion to SPECTRAL_NORM 1.
    QByteArray bytes = "CGATS.17\nORIGINATOR \"prueba\"\nKEYWORD \"SPECTRAL_NORM\"\nSPECTRAL_NORM \"1.0\"\n"
                       "NUMBER_OF_FIELDS 83\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME";
    // Written from 780 down, while the checks below expect 380 at the front. With SAMPLE_ID and
    // SAMPLE_NAME the 81 wavelengths make the 83 fields declared above.
    for (int nm = 780; nm >= 380; nm -= 5) // fields in any order
        bytes += " SPEC_" + QByteArray::number(nm);
    bytes += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 Claro";
    for (int nm = 780; nm >= 380; nm -= 5)
        bytes += " 0.5";
    bytes += "\n2 Limpio";
    for (int nm = 780; nm >= 380; nm -= 5)
        bytes += " 1.0";
    bytes += "\nEND_DATA\n";
    const QString path = dir.filePath("medidas.ti3");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing flushes the buffer; the reader opens the file by its path and would otherwise find
    // it incomplete.
    file.close();

    std::vector<spectra::Spectrum> read;
    try {
        read = spectra::readSpectrumFile(path.toStdString());
    } catch (const platform::Error &error) {
        QFAIL(error.what());
    }
    // The names come from SAMPLE_NAME, not from the ids 1 and 2. Against a norm of 1, the value
    // 0.5 is half the light, so log10(2), and 1.0 is an absorbance of 0.
    QCOMPARE(names(read), QStringList({"Claro", "Limpio"}));
    QCOMPARE(read[0].wavelengths->front(), 380.0);
    QCOMPARE(read[0].wavelengths->size(), std::size_t(81));
    QVERIFY(std::abs(spectra::absorbanceAt(read[0], 450) - std::log10(2.0)) < 1e-12);
    // QCOMPARE is relative for doubles, so against 0.0 it accepts nothing but zero.
    QCOMPARE(spectra::absorbanceAt(read[1], 450), 0.0);

    const QString broken = dir.filePath("roto.sp");
    QFile bad(broken);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The format section is never closed and no data follows.
    bad.write("CGATS.17\nBEGIN_DATA_FORMAT\nSPEC_380\n");
    bad.close();
    const QString message = refusal([&] { spectra::readSpectrumFile(broken.toStdString()); });
    // Only the path in front and some text after it are required, because the wording of a parse
    // error is not fixed here. A read without complaint fails too, as its phrase lacks the prefix.
    QVERIFY2(message.startsWith(QString("«%1»: ").arg(broken)) && message != QString("«%1»: ").arg(broken),
             qPrintable(message));
}

void tst_Spectra::unitWordsAmongNames_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("kinds"); // A or T per sample

    QTest::newRow("one-letter names, A among them")
        << QByteArray("nm;A;B;C") << QStringList {"A", "B", "C"} << "AAA";
    QTest::newRow("a sample called T is not a transmittance")
        << QByteArray("nm;R;S;T") << QStringList {"R", "S", "T"} << "AAA";
    // With no other word in the header, both are units, and the names fall back to the file's.
    QTest::newRow("a unit header of one letter")
        << QByteArray("nm;T;T") << QStringList {"vino", "vino 2"} << "TT";
    // The unit column is the second sample and is numbered as such, though the first has a name of
    // its own.
    QTest::newRow("a word that can only be a unit, among names")
        << QByteArray("nm;Rioja;%T") << QStringList {"Rioja", "vino 2"} << "AT";
}

void tst_Spectra::unitWordsAmongNames()
{
    QFETCH(QByteArray, header);
    QFETCH(QStringList, names);
    QFETCH(QString, kinds);
    const qsizetype samples = names.size();
    // 0.5 is acceptable both as an absorbance and as a transmittance, so the outcome hangs on the
    // header alone.
    const QByteArray bytes = header + "\n" + rows(380, 780, 5, [&](int nm) {
                                 return QByteArray::number(nm) + QByteArray(";0,5").repeated(samples) + "\n";
                             });
    std::vector<spectra::Spectrum> read;
    try {
        read = spectra::readSpectrumText(bytes.toStdString(), "datos/vino.csv");
    } catch (const platform::Error &error) {
        QFAIL(error.what());
    }
    QCOMPARE(::names(read), names);
    QString readAs;
    for (const auto &s : read)
        readAs += s.readAs == spectra::ValueKind::Transmittance ? QLatin1Char('T') : QLatin1Char('A');
    QCOMPARE(readAs, kinds);
}

// The samples a text file holds as the layout gives them, before the checks
// on their wavelengths, so that a few rows show where each name and value
// went.
void tst_Spectra::namesOverTheirColumns_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("firstValues"); // per sample
    QTest::addColumn<int>("firstLine"); // of the first sample's first point

    // Quoted fields: the separator and line breaks inside quotes belong to
    // the field, and "" stands for one quote, whichever the separator.
    QTest::newRow("commas inside quotes, doubled quotes")
        << QByteArray("nm,\"Tinto, 2023\",\"Morado \"\"X\"\"\",Teja\n380,0.1,0.2,0.3\n385,0.1,0.2,0.3\n")
        << QStringList {"Tinto, 2023", "Morado \"X\"", "Teja"} << QList<double> {0.1, 0.2, 0.3} << 2;
    QTest::newRow("semicolons inside quotes, a quoted decimal comma")
        << QByteArray("nm;\"Tinto; 2023\";Teja\n380;\"0,35\";0,2\n385;0,35;\"0,2\"\n")
        << QStringList {"Tinto; 2023", "Teja"} << QList<double> {0.35, 0.2} << 2;
    QTest::newRow("every field quoted, CR LF")
        << QByteArray("\"nm\",\"Rioja\"\r\n\"380\",\"0.1\"\r\n\"385\", \"0.1\" \r\n") << QStringList {"Rioja"}
        << QList<double> {0.1} << 2;
    QTest::newRow("a tab inside quotes")
        << QByteArray("nm\t\"Tinto\t2023\"\tTeja\n380\t0.1\t0.2\n385\t0.1\t0.2\n")
        << QStringList {"Tinto\t2023", "Teja"} << QList<double> {0.1, 0.2} << 2;
    QTest::newRow("blanks inside quotes when blanks separate")
        << QByteArray("nm  \"Rioja 1\" \"Rueda  B\" Toro\n380 0.1 0.2 0.3\n385 0.1 0.2 0.3\n")
        << QStringList {"Rioja 1", "Rueda  B", "Toro"} << QList<double> {0.1, 0.2, 0.3} << 2;
    // A name is one line wherever it is shown: a line break in it becomes a
    // blank. The points keep their physical lines.
    QTest::newRow("a line break inside a quoted name")
        << QByteArray("nm,\"Tinto\n2023\",Teja\n380,0.1,0.2\n385,0.1,0.2\n")
        << QStringList {"Tinto 2023", "Teja"} << QList<double> {0.1, 0.2} << 3;
    QTest::newRow("CR LF inside quoted names of paired columns")
        << QByteArray("\"Tinto\r\nA\",,\"Tinto\r\n\r\nB\",\r\nWavelength (nm),Abs,Wavelength (nm),Abs\r\n"
                      "380,0.1,380,0.2\r\n385,0.1,385,0.2\r\n")
        << QStringList {"Tinto A", "Tinto B"} << QList<double> {0.1, 0.2} << 6;
    QTest::newRow("a quote inside a field is a character")
        << QByteArray("nm;Rioja 5\";\"Rueda\"\n380;0,1;0,2\n385;0,1;0,2\n")
        << QStringList {"Rioja 5\"", "Rueda"} << QList<double> {0.1, 0.2} << 2;
    // A quote never closed holds no line break: the rest of the file is
    // read as it would be without it.
    QTest::newRow("a quote never closed in a title line")
        << QByteArray("\"Informe del d\xC3\xAD"
                      "a\nnm;Rioja\n380;0,1\n385;0,1\n")
        << QStringList {"Rioja"} << QList<double> {0.1} << 3;
    QTest::newRow("byte-order mark before a quoted heading")
        << QByteArray("\xEF\xBB\xBF\"nm\";\"Rioja\"\n380;0,1\n385;0,1\n") << QStringList {"Rioja"}
        << QList<double> {0.1} << 2;
    QTest::newRow("trailing separators, an empty quoted name last")
        << QByteArray("\"nm\",\"Rioja\",\"\",\n380,0.1,0.2,\n385,0.1,0.2,\n")
        << QStringList {"Rioja", "vino 2"} << QList<double> {0.1, 0.2} << 2;

    // Lines above the header are titles unless they are a names row of
    // paired columns: one name per pair, or Cary's export of one sample,
    // which begins with "sample1,,".
    QTest::newRow("a title and a date above a one-sample header, tabs")
        << QByteArray("Espectro del vino\nFecha: 2026-12-01\nnm\t%T\n380\t50\n385\t50\n")
        << QStringList {"vino"} << QList<double> {50} << 4;
    QTest::newRow("a date above a one-sample header, semicolons")
        << QByteArray("Fecha: 2026-12-01\nnm;Abs\n380;0,1\n385;0,1\n") << QStringList {"vino"}
        << QList<double> {0.1} << 3;
    QTest::newRow("a padded title and date above a one-sample header")
        << QByteArray("Informe;\nFecha: 2026-12-01;\nnm;Abs\n380;0,1\n385;0,1\n") << QStringList {"vino"}
        << QList<double> {0.1} << 4;
    QTest::newRow("a title above paired columns")
        << QByteArray("Informe de filtros\nWavelength (nm),Abs,Wavelength (nm),Abs\n380,0.1,380,0.2\n"
                      "385,0.1,385,0.2\n")
        << QStringList {"vino", "vino 2"} << QList<double> {0.1, 0.2} << 3;
    QTest::newRow("a padded date above paired columns")
        << QByteArray("Fecha,2026-12-01,,\nWavelength (nm),Abs,Wavelength (nm),Abs\n380,0.1,380,0.2\n"
                      "385,0.1,385,0.2\n")
        << QStringList {"vino", "vino 2"} << QList<double> {0.1, 0.2} << 3;
    QTest::newRow("one sample as Cary exports it")
        << QByteArray("sample1,,\r\nWavelength (nm),Abs,\r\n380,0.1,\r\n385,0.1,\r\n")
        << QStringList {"sample1"} << QList<double> {0.1} << 3;
}

void tst_Spectra::namesOverTheirColumns()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, firstValues);
    QFETCH(int, firstLine);

    std::vector<spectra::RawSpectrum> read;
    try {
        read = spectra::parseSpectrumText(bytes.toStdString(), "datos/vino.csv", "vino",
                                          spectra::ValueKind::Detect);
    } catch (const platform::Error &error) {
        QFAIL(error.what());
    }
    QStringList readNames;
    QList<double> readValues;
    for (const auto &s : read) {
        readNames << QString::fromStdString(s.name);
        readValues << s.values.front();
    }
    QCOMPARE(readNames, names);
    QCOMPARE(readValues, firstValues);
    QCOMPARE(read.front().lines->front(), firstLine);
    QCOMPARE(read.front().values.size(), std::size_t(2));
}

void tst_Spectra::quotedFieldRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("the line counts every line of a quoted header")
        << QByteArray("nm;\"Tinto\r\n2023\"\r\n380;0,1\r\n385;x\r\n")
        << "«vino.txt», línea 4: «x» no es un número";
    // With commas separating, "0,35" may be a decimal comma or a thousands
    // separator: refused rather than guessed.
    QTest::newRow("a quoted decimal comma where commas separate")
        << QByteArray("nm,A\n380,0.35\n385,\"0,35\"\n") << "«vino.txt», línea 3: «0,35» no es un número";
    // A field that goes on after its closing quote is shown as written.
    QTest::newRow("a value after a closing quote") << QByteArray("nm,A\n380,0.35\n385,\"0.35\"1\n")
                                                   << "«vino.txt», línea 3: «\"0.35\"1» no es un número";
    QTest::newRow("an unclosed quote in the data stays on its line")
        << QByteArray("nm;A\n380;0,35\n385;\"0,35\n390;0,35\n")
        << "«vino.txt», línea 3: «\"0,35» no es un número";
}

void tst_Spectra::quotedFieldRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(refusal([&] {
                 spectra::parseSpectrumText(bytes.toStdString(), "vino.txt", "vino",
                                            spectra::ValueKind::Detect);
             }),
             message);
}

namespace {

// A spectral CGATS file of one sample per value list, every 5 nm.
QByteArray cgatsFile(const QByteArray &sets, const QList<QByteArray> &values, const QByteArray &head = {})
{
    // The count goes in exactly as given and is not tied to the number of value lists, so callers
    // can pass a wrong, quoted or empty one. The head comes before the very first line. 82 fields
    // are the name and 81 wavelengths.
    QByteArray bytes = head + "CGATS.17\nNUMBER_OF_FIELDS 82\nBEGIN_DATA_FORMAT\nSAMPLE_NAME";
    for (int nm = 380; nm <= 780; nm += 5)
        bytes += " SPEC_" + QByteArray::number(nm);
    bytes += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + sets + "\nBEGIN_DATA\n";
    // Each set takes one line, named M1, M2 and so on, and repeats its single value at every
    // wavelength.
    for (qsizetype i = 0; i < values.size(); ++i)
        bytes += "M" + QByteArray::number(i + 1) + (" " + values[i]).repeated(81) + "\n";
    return bytes + "END_DATA\n";
}

} // namespace

void tst_Spectra::cgatsForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("outcome"); // the names read, or the refusal

    QTest::newRow("byte-order mark") << cgatsFile("1", {"50"}, "\xEF\xBB\xBF") << "M1";
    // 5e1 is 50 and 1E2 is 100. Only the names are compared, so this shows that such values are
    // accepted, not what they become.
    QTest::newRow("values with an exponent and no point") << cgatsFile("2", {"5e1", "1E2"}) << "M1|M2";
    QTest::newRow("a set count that is not a whole number, read as 1 by Little CMS")
        << cgatsFile("\"1e9\"", {"50"}) << "«f.sp»: NUMBER_OF_SETS dice «1e9» y hay 1 conjunto de datos";
    QTest::newRow("a set count above the sets, in Little CMS's words without its line end")
        << cgatsFile("3", {"50", "50"}) << "«f.sp»: Line 11, Count mismatch. NUMBER_OF_SETS was 3, found 2";
    // Little CMS aborts on an empty buffer: refused before it.
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << "«f.sp»: el archivo está vacío";
    QTest::newRow("no set count") << cgatsFile("", {"50"}).replace("NUMBER_OF_SETS \n", "")
                                  << "«f.sp»: Line 9, Count mismatch. NUMBER_OF_SETS was 0, found 1";
}

void tst_Spectra::cgatsForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, outcome);
    QString got;
    try {
        // Names and refusals share one string, so a row that should be read but is refused shows
        // the reason in the comparison.
        got = ::names(spectra::readCgatsBytes(bytes.toStdString(), "f.sp")).join('|');
    } catch (const platform::Error &error) {
        got = QString::fromStdString(error.text());
    }
    QCOMPARE(got, outcome);
}

void tst_Spectra::hostileFilesStayWithinMemory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // "fifo": a FIFO that no one writes
    QTest::addColumn<int>("repeat"); // the bytes, this many times
    QTest::addColumn<int>("budgetMiB");
    QTest::addColumn<QString>("message"); // %1 the file's path

    // Little CMS reads the quoted count as 1; it once sized a list of 1e9.
    QTest::newRow("CGATS declaring 1e9 sets") << "conjuntos.sp" << cgatsFile("\"1e9\"", {"50"}) << 1 << 48
                                              << "«%1»: NUMBER_OF_SETS dice «1e9» y hay 1 conjunto de datos";
    QTest::newRow("CGATS declaring 1e7 sets") << "conjuntos.sp" << cgatsFile("\"1e7\"", {"50"}) << 1 << 48
                                              << "«%1»: NUMBER_OF_SETS dice «1e7» y hay 1 conjunto de datos";
    // 20,001 columns × 20,000 rows was once sized before the second line.
    QTest::newRow("a line of 20,001 numbers, then short lines")
        << "ancho.csv" << QByteArray("1,").repeated(20000) + "1\n" + QByteArray("1\n").repeated(20000) << 1
        << 48 << "«%1», línea 2: falta el valor de la columna 2";
    // 32 Mi lines: a per-line index alone took 768 MB.
    QTest::newRow("64 MiB of one-value lines") << "corto.csv" << QByteArray("1\n").repeated(1 << 20) << 32
                                               << 200 << "«%1»: no se reconoce la disposición de los datos";
    // Its end never comes, so it has to be refused for its type and not after reading up to a
    // limit.
    QTest::newRow("a device that never ends")
        << "/dev/zero" << QByteArray() << 0 << 16 << "«%1»: no es un archivo normal";
    // Opening a FIFO for reading normally waits for a writer, so the reader must find out the type
    // without waiting.
    QTest::newRow("a FIFO without a writer")
        << "fifo.sp" << QByteArray("fifo") << 0 << 16 << "«%1»: no es un archivo normal";
}

void tst_Spectra::hostileFilesStayWithinMemory()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, repeat);
    QFETCH(int, budgetMiB);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An absolute name is used as it stands; the others are created in the temporary directory.
    const QString path = name.startsWith('/') ? name : dir.filePath(name);
    // A repeat of 0 writes nothing, which leaves the device alone.
    if (bytes == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (repeat > 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Repeating a block keeps the test's own memory small: the one-value lines are 2 MiB
        // written 32 times. That makes exactly 64 MiB, still within the size limit, so the refusal
        // has to come from the layout.
        for (int i = 0; i < repeat; ++i)
            QCOMPARE(file.write(bytes), bytes.size());
    }
    const QString expected = message.arg(path);
    // The budget is turned from MiB into bytes: 48 becomes 50,331,648. The comparison is made
    // inside the limited call, which hands back only how it ended.
    const QString outcome = testing::runLimited(std::size_t(budgetMiB) << 20, 300, [&] {
        const QString got = refusal([&] { spectra::readSpectrumFile(path.toStdString()); });
        if (got == expected)
            return 0;
        // The message goes in as an argument, not as the format, because it may itself contain a
        // percent sign.
        qWarning("%s", qPrintable(got));
        return 1;
    });
    // Anything but a clean exit with 0 fails, be it a different message or a run that ended in
    // another way.
    QCOMPARE(outcome, QStringLiteral("exit 0"));
}

// No application object is needed, as nothing here uses an event loop. The generated moc file has
// to be included after the class because the class is declared in this source file; without it the
// meta-object code would be missing at link time.
QTEST_APPLESS_MAIN(tst_Spectra)
#include "tst_spectra.moc"
