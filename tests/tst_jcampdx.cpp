// JCAMP-DX files: one measured spectrum in every compression form read to the
// same values, the real files of other programs (a HP ChemStation LINK file,
// an ACD DIFDUP file, the compression set of cheminfo's converter), small
// files written here for each rule and refusal, and the writer's files read
// back. tst_jcampconverter has another program read what the writer wrote.

#include "externalprogram.h"
#include "platform/error.h"
#include "spectra/jcampdx.h"
#include "spectra/jcampwriter.h"
#include "spectra/reader.h"
#include "winespectrum.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

Q_DECLARE_METATYPE(std::vector<spectra::Spectrum>)

namespace {

const QString kData = QStringLiteral(ZINTRA_SOURCE_DIR "/tests/data/instruments/jcamp/");

std::string dataFile(const char *name)
{
    return (kData + QLatin1String(name)).toStdString();
}

std::string refusal(const std::function<void()> &read)
{
    try {
        read();
    } catch (const platform::Error &error) {
        return error.text();
    }
    return "(read without a refusal)";
}

spectra::ReadFile readText(const std::string &text, spectra::ValueKind kind = spectra::ValueKind::Detect)
{
    return spectra::readRawSpectrumBytes(text, "m.jdx", kind);
}

// A block around a data table, with the labels a row leaves out given.
std::string block(const std::string &labels, const std::string &data, const std::string &title = "Tinto")
{
    return "##TITLE=" + title + "\n##JCAMP-DX=5.01\n##DATA TYPE=UV/VIS SPECTRUM\n" + labels + data
        + "##END=\n";
}

const std::string kNm = "##XUNITS=NANOMETERS\n##YUNITS=ABSORBANCE\n";
// Room after a file's last line: the data lines within a few bytes of the
// end are read the full way, the others mostly in one pass, and the two
// must read and refuse alike.
const std::string kRoom = "$$" + std::string(40, ' ') + "\n";

// FNV-1a over each block's title and the bytes of its values, X and lines.
std::uint64_t digestOf(const std::vector<spectra::JcampBlock> &blocks)
{
    std::uint64_t hash = 14695981039346656037ULL;
    const auto add = [&](const void *data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char *>(data)[i];
            hash *= 1099511628211ULL;
        }
    };
    for (const spectra::JcampBlock &b : blocks) {
        add(b.title.data(), b.title.size());
        const spectra::RawSpectrum &s = b.spectrum;
        add(s.values.data(), s.values.size() * sizeof(double));
        if (s.wavelengths)
            add(s.wavelengths->data(), s.wavelengths->size() * sizeof(double));
        if (s.lines)
            add(s.lines->data(), s.lines->size() * sizeof(int));
    }
    return hash;
}

} // namespace

class TestJcampDx : public QObject
{
    Q_OBJECT

private slots:
    void everyFormReadsTheSameSpectrum_data();
    void everyFormReadsTheSameSpectrum();
    void chemstationLinkFile();
    void acdDifdupFile();
    void compressionSetAgrees();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void realFilesToTheBit_data();
    void realFilesToTheBit();
    void largeLinkFileToTheBit();
    void detection_data();
    void detection();
    void writerLiteral();
    void roundTrip_data();
    void roundTrip();
    void writerRefuses();
    void writeJcampCommand();
};

void TestJcampDx::everyFormReadsTheSameSpectrum_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line520"); // the line the 520 nm point is on
    QTest::newRow("AFFN, decimals") << "form-affn.jdx" << 33;
    QTest::newRow("PAC") << "form-pac.jdx" << 27;
    QTest::newRow("SQZ") << "form-sqz.jdx" << 26;
    QTest::newRow("DIF") << "form-dif.jdx" << 20;
    QTest::newRow("DIFDUP") << "form-difdup.jdx" << 20;
}

void TestJcampDx::everyFormReadsTheSameSpectrum()
{
    QFETCH(QString, file);
    QFETCH(int, line520);
    const spectra::ReadFile read = spectra::readRawSpectrumFile((kData + file).toStdString());
    QCOMPARE(read.reader, spectra::FileReader::Jcamp);
    QCOMPARE(spectra::readerName(read.reader), std::string("JCAMP-DX"));
    QCOMPARE(read.samples.size(), std::size_t(1));
    const spectra::RawSpectrum &s = read.samples[0];
    QCOMPARE(s.name.substr(0, 16), std::string("marstoja_XY1b_1 "));
    QCOMPARE(s.values.size(), std::size_t(401));
    QCOMPARE(s.wavelengths->size(), std::size_t(401));
    for (std::size_t i = 0; i < 401; ++i)
        QCOMPARE((*s.wavelengths)[i], 380.0 + double(i));
    // The AFFN form's decimals and the integers times YFACTOR 1E-4 of the
    // others give the very same doubles.
    const spectra::ReadFile affn = spectra::readRawSpectrumFile(dataFile("form-affn.jdx"));
    QCOMPARE(s.values, affn.samples[0].values);
    QCOMPARE(s.values[0], 0.0908);
    QCOMPARE(s.values[140], 0.2830); // 520 nm
    QCOMPARE(s.values[400], -0.0085);
    QCOMPARE((*s.lines)[140], line520);
    QCOMPARE(s.scale, spectra::Scale::Absorbance);
}

void TestJcampDx::chemstationLinkFile()
{
    // A LINK file of two blocks, "## TITLE = ..." with blanks, (XY..XY)
    // under ##XYDATA=, CR LF; its second block is the spectrum's VARIANCE,
    // which is no sample.
    const spectra::ReadFile read = spectra::readRawSpectrumFile(dataFile("hp-chemstation-link.jdx"));
    QCOMPARE(read.reader, spectra::FileReader::Jcamp);
    QCOMPARE(read.samples.size(), std::size_t(1));
    const spectra::RawSpectrum &s = read.samples[0];
    QCOMPARE(s.name, std::string("marstoja_XY1b_1@C5_RT_1cm_THF"));
    QCOMPARE(s.values.size(), std::size_t(911));
    QCOMPARE(s.wavelengths->front(), 190.0);
    QCOMPARE(s.wavelengths->back(), 1100.0);
    QCOMPARE(s.values.front(), 0.093345165253);
    QCOMPARE(s.values[330], 0.283042430878); // 520 nm
    QCOMPARE(s.lines->front(), 25);
    // Forced, the choice of blocks stays: still one sample.
    QCOMPARE(spectra::readRawSpectrumFile(dataFile("hp-chemstation-link.jdx"), spectra::ValueKind::Absorbance)
                 .samples.size(),
             std::size_t(1));
}

void TestJcampDx::acdDifdupFile()
{
    // ACD/SpecManager's DIFDUP ("%", DUP counts such as "S50", a last line
    // holding the check value alone) with NPOINTS=881, checked by the
    // reader; its X axis is labelled 1/CM, which the samples refuse.
    const std::string file = dataFile("acd-difdup-1cm.jdx");
    QFile f(QString::fromStdString(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const std::vector<spectra::JcampBlock> blocks = spectra::parseJcampDx(bytes.toStdString(), file);
    QCOMPARE(blocks.size(), std::size_t(1));
    const spectra::RawSpectrum &s = blocks[0].spectrum;
    QCOMPARE(s.values.size(), std::size_t(881));
    QCOMPARE(s.wavelengths->front(), 210.0);
    QCOMPARE((*s.wavelengths)[1], 210.5);
    QCOMPARE(s.wavelengths->back(), 650.0);
    QCOMPARE(s.values.front(), 2.92499995);
    QCOMPARE(s.values.back(), 0.003);
    QCOMPARE(blocks[0].xUnits, std::string("1/CM"));
    QCOMPARE(refusal([&] { spectra::readRawSpectrumFile(file); }),
             "«" + file + "», línea 21: el eje X está en cm-1 (número de onda); ZINTRA necesita nm");
}

void TestJcampDx::compressionSetAgrees()
{
    // cheminfo's four forms of one NMR spectrum's first points (no LASTX
    // nor NPOINTS: X from each line's X and DELTAX; no units).
    std::vector<std::vector<double>> values;
    for (const char *name : {"small-fix.dx", "small-packed.dx", "small-squeezed.dx", "small-difdup.dx"}) {
        QFile f(kData + QLatin1String(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const auto blocks = spectra::parseJcampDx(f.readAll().toStdString(), name);
        QCOMPARE(blocks.size(), std::size_t(1));
        const spectra::RawSpectrum &s = blocks[0].spectrum;
        QVERIFY2(std::abs(s.wavelengths->front() - 5592.84116331095) < 1e-9, name);
        QVERIFY2(std::abs((*s.wavelengths)[1] - (5592.84116331095 - 0.341380770512785)) < 1e-9, name);
        values.push_back(s.values);
    }
    QCOMPARE(values[0], (std::vector<double> {-10247, 1201, -5196, 7245, -5777, 5015, -8583, -3100}));
    for (const std::vector<double> &other : values) {
        QVERIFY(other.size() >= 8);
        QCOMPARE(std::vector<double>(other.begin(), other.begin() + 8), values[0]);
    }
    QCOMPARE(values[1].size(), std::size_t(30));
    QCOMPARE(values[1], std::vector<double>(values[2].begin(), values[2].begin() + 30));
    QCOMPARE(std::vector<double>(values[3].begin(), values[3].begin() + 30), values[1]);
}

void TestJcampDx::accepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("wavelengths"); // the first sample's
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<int>("scale"); // spectra::Scale of the first sample

    const auto row
        = [](const char *name, const std::string &text, QStringList names, QList<double> x, QList<double> y,
             QList<int> lines, spectra::Scale scale = spectra::Scale::Absorbance) {
              QTest::newRow(name) << QString::fromStdString(text) << names << x << y << lines << int(scale);
          };
    const std::string xy = "##FIRSTX=400\n##LASTX=404\n##NPOINTS=5\n";
    row("factors: X in half nm, Y in thousandths",
        block(kNm + "##XFACTOR=0.5\n##YFACTOR=0.001\n##FIRSTX=400\n##LASTX=401\n##NPOINTS=3\n",
              "##XYDATA=(X++(Y..Y))\n800 100 200\n802 300\n"),
        {"Tinto"}, {400, 400.5, 401}, {0.1, 0.2, 0.3}, {12, 12, 13});
    row("MICROMETERS converted to nm",
        block("##XUNITS=MICROMETERS\n##YUNITS=ABSORBANCE\n##FIRSTX=0.375\n##LASTX=0.5\n##NPOINTS=2\n",
              "##XYDATA=(X++(Y..Y))\n0.375 1 2\n"),
        {"Tinto"}, {375, 500}, {1, 2}, {10, 10});
    row("(XY..XY) pairs with semicolons, uneven X",
        block(kNm + "##NPOINTS=3\n##FIRSTX=400\n##LASTX=420.5\n",
              "##XYPOINTS=(XY..XY)\n400, 0.5; 410 0.25\n420.5,1\n"),
        {"Tinto"}, {400, 410, 420.5}, {0.5, 0.25, 1}, {10, 10, 11});
    row("labels in any case, blanks, hyphens and underscores; $$ comments",
        "## title = Rosado $$ del lote 3\n## jcamp_dx = 4.24\n##x units=nanometers\n##Y-UNITS= Absorbance\n"
        "##first_x=400\n##Last X=402\n##N POINTS=3\n##XYDATA=(X++(Y..Y)) $$ AFFN\n400 1 2 3 $$ end\n##END=\n",
        {"Rosado"}, {400, 401, 402}, {1, 2, 3}, {9, 9, 9});
    row("DUP of a value and of a difference; check values, one on a line of its own",
        block(kNm + "##FIRSTX=400\n##LASTX=407\n##NPOINTS=8\n",
              "##XYDATA=(X++(Y..Y))\n400AT%TJU\n406DJ\n407E\n"),
        {"Tinto"}, {400, 401, 402, 403, 404, 405, 406, 407}, {1, 1, 1, 1, 2, 3, 4, 5},
        {10, 10, 10, 10, 10, 10, 10, 11});
    row("transmittance as a fraction",
        block("##XUNITS=NANOMETERS\n##YUNITS=TRANSMITTANCE\n" + xy,
              "##XYDATA=(X++(Y..Y))\n400 1 0.5 0.25 0.1 1.001\n"),
        {"Tinto"}, {400, 401, 402, 403, 404}, {1, 0.5, 0.25, 0.1, 1.001}, {10, 10, 10, 10, 10},
        spectra::Scale::FractionTransmittance);
    row("TRANSMITTANCE holding percentages",
        block("##XUNITS=NANOMETERS\n##YUNITS=TRANSMITTANCE\n" + xy,
              "##XYDATA=(X++(Y..Y))\n400 100 50 25 10 1\n"),
        {"Tinto"}, {400, 401, 402, 403, 404}, {100, 50, 25, 10, 1}, {10, 10, 10, 10, 10},
        spectra::Scale::PercentTransmittance);
    row("%T by its label, however low the values",
        block("##XUNITS=NANOMETERS\n##YUNITS=%T\n" + xy, "##XYDATA=(X++(Y..Y))\n400 1 0.5 0.25 0.1 0\n"),
        {"Tinto"}, {400, 401, 402, 403, 404}, {1, 0.5, 0.25, 0.1, 0}, {10, 10, 10, 10, 10},
        spectra::Scale::PercentTransmittance);
    row("descending X, only DELTAX and the lines' X, CR line ends",
        "##TITLE=Blanco\r##XUNITS=NM\r##YUNITS=A\r##DELTAX=-5\r##XYDATA=(X++(Y..Y))\r780 1 2\r770 "
        "3\r##END=\r",
        {"Blanco"}, {780, 775, 770}, {1, 2, 3}, {6, 6, 7});
    row("LINK blocks, one sample each, untitled named after the file",
        "\xEF\xBB\xBF##TITLE=Lote\n##JCAMP-DX=5.01\n##DATA TYPE=LINK\n##BLOCKS=3\n"
            + block(kNm + "##BLOCK_ID=1\n" + xy, "##XYDATA=(X++(Y..Y))\n400 1 2 3 4 5\n", "")
            + block("##BLOCK_ID=2\n##DATA TYPE=STRUCTURE\n", "")
            + block(kNm + "##BLOCK_ID=3\n" + xy, "##XYDATA=(X++(Y..Y))\n400 5 4 3 2 1\n", "") + "##END=\n",
        {"m", "m 2"}, {400, 401, 402, 403, 404}, {1, 2, 3, 4, 5}, {15, 15, 15, 15, 15});
    row("labels before ##TITLE=, a peak table beside the spectrum",
        "##JCAMP-DX=4.24\n##TITLE=Tinto\n" + kNm + xy + "##XYDATA=(X++(Y..Y))\n400+1+2+3-4+5\n##END=\n"
            + block(kNm, "##PEAK TABLE=(XY..XY)\n520, 1.2\n", "Picos"),
        {"Tinto"}, {400, 401, 402, 403, 404}, {1, 2, 3, -4, 5}, {9, 9, 9, 9, 9});
    const std::string three = "##FIRSTX=400\n##LASTX=402\n##NPOINTS=3\n";
    row("an E after the X is a compressed 5, an E+ an exponent",
        block(kNm + three, "##XYDATA=(X++(Y..Y))\n400E5 6E+0\n4020E-1 e5\n"), {"Tinto"}, {400, 401, 402},
        {55, 6, -55}, {10, 10, 11});
    row("numbers of 10, 16 and 17 digits",
        block(kNm + three, "##XYDATA=(X++(Y..Y))\n400A123456789 1234567890123456 12345678901234567\n"),
        {"Tinto"}, {400, 401, 402}, {1123456789, 1234567890123456, 12345678901234567.0}, {10, 10, 10});
    row("a ##YFACTOR= after the data applies to it, the last of two",
        block(kNm + "##YFACTOR=10\n" + three, "##XYDATA=(X++(Y..Y))\n400 1 2 3\n##YFACTOR=0.001\n"),
        {"Tinto"}, {400, 401, 402}, {0.001, 0.002, 0.003}, {11, 11, 11});
    row("a ##YFACTOR= after the data alone",
        block(kNm + three, "##XYDATA=(X++(Y..Y))\n400A0J1J1\n##YFACTOR=2\n"), {"Tinto"}, {400, 401, 402},
        {20, 42, 64}, {10, 10, 10});
}

void TestJcampDx::accepted()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, wavelengths);
    QFETCH(QList<double>, values);
    QFETCH(QList<int>, lines);
    QFETCH(int, scale);
    const spectra::ReadFile read = readText(text.toStdString());
    QCOMPARE(read.reader, spectra::FileReader::Jcamp);
    QStringList readNames;
    for (const spectra::RawSpectrum &s : read.samples)
        readNames << QString::fromStdString(s.name);
    QCOMPARE(readNames, names);
    const spectra::RawSpectrum &s = read.samples.front();
    QCOMPARE(QList<double>(s.wavelengths->begin(), s.wavelengths->end()), wavelengths);
    QCOMPARE(QList<double>(s.values.begin(), s.values.end()), values);
    QCOMPARE(QList<int>(s.lines->begin(), s.lines->end()), lines);
    QCOMPARE(int(s.scale), scale);
    // The samples of a file with the same X share it.
    for (const spectra::RawSpectrum &other : read.samples)
        QCOMPARE(other.wavelengths, s.wavelengths);

    const spectra::ReadFile far = readText(text.toStdString() + kRoom);
    QCOMPARE(far.samples.size(), read.samples.size());
    for (std::size_t k = 0; k < far.samples.size(); ++k) {
        QCOMPARE(far.samples[k].name, read.samples[k].name);
        QCOMPARE(*far.samples[k].wavelengths, *read.samples[k].wavelengths);
        QCOMPARE(far.samples[k].values, read.samples[k].values);
        QCOMPARE(*far.samples[k].lines, *read.samples[k].lines);
        QCOMPARE(far.samples[k].scale, read.samples[k].scale);
    }
}

void TestJcampDx::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const auto row = [](const char *name, const std::string &text, const char *message) {
        QTest::newRow(name) << QString::fromStdString(text) << QString::fromUtf8(message);
    };
    const std::string xy = "##FIRSTX=400\n##LASTX=404\n##NPOINTS=5\n";
    const std::string data = "##XYDATA=(X++(Y..Y))\n";
    row("a peak table alone", block(kNm, "##PEAK TABLE=(XY..XY)\n520, 1.2\n"),
        "«m.jdx», línea 6: tabla de picos, no un espectro");
    row("NTUPLES", block(kNm, "##NTUPLES=UV/VIS SPECTRUM\n##VAR_NAME=X, Y\n##END NTUPLES=UV/VIS SPECTRUM\n"),
        "«m.jdx», línea 6: datos en ##NTUPLES=, que ZINTRA no lee");
    row("LASTX far from the lines' X",
        block(kNm + "##FIRSTX=400\n##LASTX=440\n##NPOINTS=5\n", data + "400 1 2\n402 3 4 5\n"),
        "«m.jdx», línea 11: la X de la línea (402) no es la de su primer punto (420)");
    row("FIRSTX not the first line's X",
        block(kNm + "##FIRSTX=380\n##LASTX=384\n##NPOINTS=5\n", data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 10: la X de la línea (400) no es la de su primer punto (380)");
    row("a point lost mid-file",
        block(kNm + "##FIRSTX=400\n##LASTX=409\n##NPOINTS=10\n", data + "400 1 2 3 4\n405 6 7 8 9 10\n"),
        "«m.jdx», línea 11: la X de la línea (405) no es la de su primer punto (404)");
    row("NPOINTS more than the data",
        block(kNm + "##FIRSTX=400\n##LASTX=405\n##NPOINTS=6\n", data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 9: ##NPOINTS= dice 6 puntos y los datos tienen 5");
    row("DELTAX against FIRSTX, LASTX and NPOINTS",
        block(kNm + xy + "##DELTAX=2\n", data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 9: ##DELTAX= (2) no concuerda con ##FIRSTX=, ##LASTX= y ##NPOINTS= (paso 1)");
    row("the DIF check value differs", block(kNm + xy, data + "400A0J0J0\n402C1J0J0\n"),
        "«m.jdx», línea 11: el valor de comprobación (31) no coincide con el último de la línea anterior "
        "(30)");
    row("a line begins with a difference", block(kNm + xy, data + "400A0J0\n401J0J0J0\n"),
        "«m.jdx», línea 11: la línea empieza con una diferencia (DIF) en lugar de un valor");
    row("DUP with nothing to repeat", block(kNm + xy, data + "400T\n"),
        "«m.jdx», línea 10: repetición (DUP) sin valor que repetir");
    row("DUP after DUP", block(kNm + xy, data + "400ATT\n"),
        "«m.jdx», línea 10: repetición (DUP) sin valor que repetir");
    row("DUP after the check value", block(kNm + xy, data + "400A0J1\n401B1T\n"),
        "«m.jdx», línea 11: repetición (DUP) sin valor que repetir");
    row("an unknown value", block(kNm + xy, data + "400 1 2 ? 4 5\n"),
        "«m.jdx», línea 10: valor desconocido («?»)");
    row("a character of no form", block(kNm + xy, data + "400 1 2 3 4 5x\n"),
        "«m.jdx», línea 10: «x» no es un número ni una cifra comprimida");
    row("a line without its X", block(kNm + xy, data + "A1 2 3 4 5\n"),
        "«m.jdx», línea 10: la línea no empieza con la X");
    row("DUP counts past 10 million points", block(kNm, "##DELTAX=1\n" + data + "400As9999999\n"),
        "«m.jdx», línea 8: más de 10 millones de puntos");
    row("1/CM", block("##XUNITS=1/CM\n##YUNITS=ABSORBANCE\n" + xy, data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 9: el eje X está en cm-1 (número de onda); ZINTRA necesita nm");
    row("another X unit", block("##XUNITS=HZ\n##YUNITS=ABSORBANCE\n" + xy, data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 9: el eje X está en «HZ»; ZINTRA necesita nm");
    row("no XUNITS", block("##YUNITS=ABSORBANCE\n" + xy, data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 8: falta ##XUNITS= (ZINTRA necesita el eje X en nm)");
    row("another Y unit alone",
        block("##XUNITS=NANOMETERS\n##YUNITS=ARBITRARY UNITS\n" + xy, data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 9: el eje Y está en «ARBITRARY UNITS»; ZINTRA necesita absorbancia o transmitancia "
        "(elija qué son los valores)");
    row("no YUNITS", block("##XUNITS=NANOMETERS\n" + xy, data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 8: falta ##YUNITS= (elija qué son los valores)");
    row("no X for the points", block(kNm + "##FIRSTX=400\n", data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 7: faltan ##FIRSTX=, ##LASTX= y ##NPOINTS= (o ##DELTAX=) para dar la X de cada "
        "punto");
    row("YFACTOR 0", block(kNm + "##YFACTOR=0\n" + xy, data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 6: ##YFACTOR= no puede ser 0");
    row("XFACTOR not a number", block(kNm + "##XFACTOR=uno\n" + xy, data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 6: ##XFACTOR= no es un número («uno»)");
    row("NPOINTS not a count", block(kNm + "##NPOINTS=4.5\n", data + "400 1 2 3 4 5\n"),
        "«m.jdx», línea 6: ##NPOINTS= no es un número de puntos («4.5»)");
    row("other variables", block(kNm + xy, "##XYDATA=(X++(R..R))\n400 1 2 3 4 5\n"),
        "«m.jdx», línea 9: ##XYDATA= con variables «(X++(R..R))»; ZINTRA lee (X++(Y..Y)) y (XY..XY)");
    row("an X without its Y", block(kNm, "##XYPOINTS=(XY..XY)\n400, 1\n401\n"),
        "«m.jdx», línea 8: falta la Y del último punto");
    row("XYPOINTS against LASTX", block(kNm + "##LASTX=402\n", "##XYPOINTS=(XY..XY)\n400, 1\n401, 2\n"),
        "«m.jdx», línea 6: ##LASTX= (402) no es la X del último punto (401)");
    row("no ##END=", "##TITLE=Tinto\n" + kNm + xy + data + "400 1 2 3 4 5\n",
        "«m.jdx», línea 1: el bloque «Tinto» no termina con ##END=");
    row("a second ##TITLE= in an open block",
        "##TITLE=Tinto\n" + kNm + xy + data + "400 1 2 3 4 5\n" + block(kNm, ""),
        "«m.jdx», línea 9: ##TITLE= dentro del bloque de la línea 1, que no tiene ##END=");
    row("BLOCKS more than the blocks",
        "##TITLE=Lote\n##DATA TYPE=LINK\n##BLOCKS=2\n" + block(kNm + xy, data + "400 1 2 3 4 5\n")
            + "##END=\n",
        "«m.jdx», línea 3: ##BLOCKS= dice 2 bloques y hay 1");
    row("a label without =", block(kNm + "##XFACTOR 1\n", ""),
        "«m.jdx», línea 6: etiqueta sin «=» (##XFACTOR 1)");
    row("no spectrum at all", block(kNm, ""),
        "«m.jdx»: no contiene ningún espectro (##XYDATA= o ##XYPOINTS=)");
}

void TestJcampDx::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(QString::fromStdString(refusal([&] { readText(text.toStdString()); })), message);
    QCOMPARE(QString::fromStdString(refusal([&] { readText(text.toStdString() + kRoom); })), message);
}

void TestJcampDx::realFilesToTheBit_data()
{
    // What the reader gave for these files when it read every line the
    // full way (little-endian bytes).
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<quint64>("digest");
    QTest::newRow("ACD DIFDUP") << "acd-difdup-1cm.jdx" << 1 << Q_UINT64_C(0x06422a03c12e1b24);
    QTest::newRow("AFFN") << "form-affn.jdx" << 1 << Q_UINT64_C(0x599963496fae22f7);
    QTest::newRow("DIF") << "form-dif.jdx" << 1 << Q_UINT64_C(0xc6d622c0ec68c242);
    QTest::newRow("DIFDUP") << "form-difdup.jdx" << 1 << Q_UINT64_C(0x7fc5b00e4dc1f1e4);
    QTest::newRow("PAC") << "form-pac.jdx" << 1 << Q_UINT64_C(0x7eed548e58efbc61);
    QTest::newRow("SQZ") << "form-sqz.jdx" << 1 << Q_UINT64_C(0x51a2933c7d7637fe);
    QTest::newRow("ChemStation LINK") << "hp-chemstation-link.jdx" << 2 << Q_UINT64_C(0xde7c881125990e5d);
    QTest::newRow("small DIFDUP") << "small-difdup.dx" << 1 << Q_UINT64_C(0xf40c481aebc885a1);
    QTest::newRow("small FIX") << "small-fix.dx" << 1 << Q_UINT64_C(0xf785c11400782f35);
    QTest::newRow("small PAC") << "small-packed.dx" << 1 << Q_UINT64_C(0x9fc3fed7bfa23f7e);
    QTest::newRow("small SQZ") << "small-squeezed.dx" << 1 << Q_UINT64_C(0x6255bded7693a3ef);
}

void TestJcampDx::realFilesToTheBit()
{
    QFETCH(QString, file);
    QFETCH(int, blocks);
    QFETCH(quint64, digest);
    QFile f(kData + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const std::vector<spectra::JcampBlock> read = spectra::parseJcampDx(f.readAll().toStdString(), "f");
    QCOMPARE(int(read.size()), blocks);
    QCOMPARE(digestOf(read), std::uint64_t(digest));
}

void TestJcampDx::largeLinkFileToTheBit()
{
    // The benchmark's file: 1,000 wines of 401 points in DIFDUP, YFACTOR
    // 1E-9. Each value is its written integer divided by 10^9, the double
    // nearest the decimal; each X the nm itself.
    const auto nm = std::make_shared<std::vector<double>>();
    for (int i = 0; i < 401; ++i)
        nm->push_back(380 + i);
    std::vector<spectra::Spectrum> wines(1000);
    for (int k = 0; k < 1000; ++k) {
        spectra::Spectrum &s = wines[std::size_t(k)];
        s.name = "Vino " + std::to_string(k + 1);
        s.wavelengths = nm;
        const double red = 0.3 + 0.001 * k, yellow = 0.2 + 0.0005 * k;
        for (const double x : *nm)
            s.absorbances.push_back(red * std::exp(-std::pow((x - 520) / 55, 2))
                                    + yellow * std::exp(-(x - 380) / 70) + 0.0001 * std::sin(x * 0.7 + k)
                                    + 0.02);
    }
    const std::string text = spectra::jcampDxText(wines, "lote");
    QVERIFY(text.find("##YFACTOR=1E-9") != std::string::npos);
    const std::vector<spectra::RawSpectrum> read
        = spectra::readJcampDx(text, "lote.jdx", "lote", spectra::ValueKind::Detect);
    QCOMPARE(read.size(), wines.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
        QCOMPARE(read[k].name, wines[k].name);
        QCOMPARE(*read[k].wavelengths, *nm);
        QCOMPARE(read[k].values.size(), nm->size());
        for (std::size_t i = 0; i < nm->size(); ++i)
            if (read[k].values[i] != double(std::llround(wines[k].absorbances[i] * 1e9)) / 1e9)
                QFAIL(qPrintable(QString("%1, %2 nm").arg(k).arg(380 + i)));
    }
}

void TestJcampDx::detection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("jcamp");
    QTest::newRow("##TITLE= first") << QByteArray("##TITLE=x\n") << true;
    QTest::newRow("blank lines, a comment and a BOM first")
        << QByteArray("\xEF\xBB\xBF\n  \n$$ x\n## Title = x\n") << true;
    QTest::newRow("##JCAMP-DX= among the first labels")
        << QByteArray("##ORIGIN=x\n##JCAMP-DX=5.01\n") << true;
    QTest::newRow("labels without ##JCAMP-DX=") << QByteArray("##ORIGIN=x\n##OWNER=y\n") << false;
    QTest::newRow("a text layout") << QByteArray("nm;Tinto\n400;0,5\n") << false;
    QTest::newRow("##TITLE= after text") << QByteArray("Espectros\n##TITLE=x\n") << false;
}

void TestJcampDx::detection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, jcamp);
    QCOMPARE(spectra::isJcampDx(bytes.toStdString()), jcamp);
}

void TestJcampDx::writerLiteral()
{
    spectra::Spectrum s;
    s.name = "Rosado $$ 3\nlote";
    s.wavelengths
        = std::make_shared<const std::vector<double>>(std::vector<double> {400, 401, 402, 403, 404});
    s.absorbances = {0.5, 0.5, 0.5, 0.25, 0.125};
    QCOMPARE(spectra::jcampDxText({&s, 1}, "no se usa"),
             std::string("##TITLE=Rosado $ $ 3 lote\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=UV/VIS SPECTRUM\r\n"
                         "##ORIGIN=ZINTRA\r\n##OWNER=\r\n##XUNITS=NANOMETERS\r\n##YUNITS=ABSORBANCE\r\n"
                         "##XFACTOR=1\r\n##YFACTOR=1E-3\r\n##FIRSTX=400\r\n##LASTX=404\r\n##DELTAX=1\r\n"
                         "##NPOINTS=5\r\n##FIRSTY=0.5\r\n##XYDATA=(X++(Y..Y))\r\n400E00%Tk50j25\r\n404A25\r\n"
                         "##END=\r\n"));
}

void TestJcampDx::roundTrip_data()
{
    QTest::addColumn<std::vector<spectra::Spectrum>>("spectra");
    QTest::addColumn<QString>("table"); // the data label written
    QTest::addColumn<double>("precision"); // the largest error allowed

    QTest::newRow("one wine every 5 nm, nine decimals")
        << std::vector<spectra::Spectrum> {testwines::wine("Tinto", 0.9, 0.5, 0.2)} << "##XYDATA=(X++(Y..Y))"
        << 5e-10;
    QTest::newRow("absorbances above 2.15 keep eight decimals")
        << std::vector<spectra::Spectrum> {testwines::wine("Denso", 4, 2, 1, 1)} << "##XYDATA=(X++(Y..Y))"
        << 5e-9;
    spectra::Spectrum half = testwines::wine("Medio", 0.3, 0.2, 0.1, 0.5);
    QTest::newRow("LINK of three, one every 0.5 nm")
        << std::vector<spectra::Spectrum> {testwines::wine("A", 0.9, 0.5, 0.2), half,
                                           testwines::wine("C", 0, 0, 0)}
        << "##DATA TYPE=LINK" << 5e-10;
    spectra::Spectrum uneven = testwines::wine("Irregular", 0.5, 0.3, 0.1);
    std::vector<double> x = *uneven.wavelengths;
    x[3] += 0.37;
    uneven.wavelengths = std::make_shared<const std::vector<double>>(x);
    QTest::newRow("uneven wavelengths as measured")
        << std::vector<spectra::Spectrum> {uneven} << "##XYPOINTS=(XY..XY)" << 0.0;
}

void TestJcampDx::roundTrip()
{
    QFETCH(std::vector<spectra::Spectrum>, spectra);
    QFETCH(QString, table);
    QFETCH(double, precision);
    const std::string text = spectra::jcampDxText(spectra, "Lote");
    QVERIFY(text.find(table.toStdString()) != std::string::npos);
    std::size_t start = 0, longest = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", start = end + 2))
        longest = std::max(longest, end - start);
    QVERIFY2(longest <= 80, qPrintable(QString::number(longest)));

    QTemporaryDir dir;
    const std::string file = (dir.path() + "/lote.jdx").toStdString();
    QFile f(QString::fromStdString(file));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
    f.close();
    // Through the common checks, as the window and zintra-calc read it.
    const std::vector<spectra::Spectrum> back = spectra::readSpectrumFile(file);
    QCOMPARE(back.size(), spectra.size());
    for (std::size_t k = 0; k < back.size(); ++k) {
        QCOMPARE(back[k].name, spectra[k].name);
        QCOMPARE(back[k].reader, spectra::FileReader::Jcamp);
        const std::vector<double> &x = *spectra[k].wavelengths, &bx = *back[k].wavelengths;
        QCOMPARE(bx.size(), x.size());
        double worstX = 0, worstY = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            worstX = std::max(worstX, std::abs(bx[i] - x[i]));
            worstY = std::max(worstY, std::abs(back[k].absorbances[i] - spectra[k].absorbances[i]));
        }
        QVERIFY2(worstX <= 1e-9, qPrintable(QString::number(worstX)));
        QVERIFY2(worstY <= precision * (1 + 1e-6), qPrintable(QString::number(worstY)));
    }
}

void TestJcampDx::writerRefuses()
{
    spectra::Spectrum opaque = testwines::wine("Opaco", 0.9, 0.5, 0.2);
    opaque.absorbances[28] = HUGE_VAL; // 520 nm
    QCOMPARE(refusal([&] {
                 spectra::jcampDxText({&opaque, 1}, "x");
             }),
             std::string("la muestra «Opaco» tiene una absorbancia infinita en 520 nm (transmitancia 0); "
                         "JCAMP-DX no puede guardarla"));
    QCOMPARE(refusal([&] { spectra::jcampDxText({}, "x"); }), std::string("no hay espectros que guardar"));
}

void TestJcampDx::writeJcampCommand()
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/vinos.jdx";
    const QString example = QStringLiteral(ZINTRA_SOURCE_DIR "/docs/espectros-ejemplo.csv");
    ProgramRun run = runProgram(ZINTRA_CALC, {"--spectra", "--write-jcamp", out, example});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    const std::vector<spectra::Spectrum> written = spectra::readSpectrumFile(out.toStdString());
    const std::vector<spectra::Spectrum> read = spectra::readSpectrumFile(example.toStdString());
    QCOMPARE(written.size(), std::size_t(2));
    for (std::size_t k = 0; k < 2; ++k) {
        QCOMPARE(written[k].name, read[k].name);
        QCOMPARE(*written[k].wavelengths, *read[k].wavelengths);
        QCOMPARE(written[k].absorbances, read[k].absorbances); // four decimals: YFACTOR 1E-4, exact
    }

    // A refused file: nothing written, the old file as it was.
    QVERIFY(writeFile(out, "antes"));
    const QString bad = dir.path() + "/malo.jdx";
    QVERIFY(writeFile(bad,
                      "##TITLE=x\n##XUNITS=1/CM\n##YUNITS=ABSORBANCE\n##DELTAX=1\n"
                      "##XYDATA=(X++(Y..Y))\n400 1\n##END=\n"));
    run = runProgram(ZINTRA_CALC, {"--spectra", "--write-jcamp=" + out, example, bad});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err),
             "zintra-calc: «" + bad
                 + "», línea 5: el eje X está en cm-1 (número de onda); ZINTRA necesita nm\n");
    QFile kept(out);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("antes"));

    run = runProgram(ZINTRA_CALC, {"--spectra", "--write-jcamp", dir.path(), example});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.err), "zintra-calc: «" + dir.path() + "» es una carpeta\n");
    run = runProgram(ZINTRA_CALC, {"--spectra", "--record", "--write-jcamp", out, example});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.startsWith(
        "zintra-calc: --write-jcamp no calcula colores: no admite --record, --reference ni "
        "--indices\n"));
}

QTEST_APPLESS_MAIN(TestJcampDx)
#include "tst_jcampdx.moc"
