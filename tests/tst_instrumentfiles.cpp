// The instruments' own spectrum files, read by content: each reader against
// the instrument software's own text export of the same spectrum (the
// independent oracle), the GRAMS structure cases on the format's demo files
// and on small files built here from the format's public description, and
// every refusal of damaged or hostile files.

#include "history/record.h"
#include "memorylimit.h"
#include "platform/error.h"
#include "spectra/gramsspc.h"
#include "spectra/reader.h"
#include "tools/readspectrumcommand.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <functional>

#include <sys/stat.h>

namespace {

const QString kData = QStringLiteral(ZINTRA_SOURCE_DIR "/tests/data/instruments/");

QByteArray fileBytes(const QString &name)
{
    QFile file(kData + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString refusal(const std::function<void()> &read)
{
    try {
        read();
    } catch (const platform::Error &error) {
        return QString::fromStdString(error.text());
    }
    return QStringLiteral("(read without complaint)");
}

// An export's data lines as (wavelength, value) pairs: the lines of two
// numbers separated by `separator`, between the line `after` (or the file's
// start) and the first line that is not one.
QList<QPair<double, double>> exportPoints(const QByteArray &bytes, const QByteArray &after, char separator)
{
    QList<QPair<double, double>> points;
    bool inData = after.isEmpty();
    for (const QByteArray &raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!inData) {
            inData = line == after;
            continue;
        }
        const QList<QByteArray> fields = line.split(separator);
        bool okX = false, okY = false;
        const double x = fields.value(0).trimmed().toDouble(&okX);
        const double y = fields.value(1).trimmed().toDouble(&okY);
        if (fields.size() != 2 || !okX || !okY) {
            if (!points.isEmpty())
                break;
            continue;
        }
        points.append({x, y});
    }
    return points;
}

// A new-format GRAMS SPC file of one or more subfiles on an evenly spaced
// X, built from the format's public description: the 512-byte header, then
// per subfile a 32-byte subheader and its Y values. `y` holds each Y already
// encoded as the exponent says: float bits (exponent −128), or integers.
struct GramsFixture
{
    bool bigEndian = false;
    quint8 flags = 0;
    qint8 exponent = -128;
    quint8 xType = 3, yType = 2;
    double first = 380, last = 780;
    qint32 points = 0; // written as is, the bytes follow `y`
    qint32 subfiles = 1;
    QByteArray memo;
    QList<QList<double>> y; // per subfile
};

template<typename T> void put(QByteArray &bytes, qsizetype at, T value, bool bigEndian)
{
    if (bytes.size() < at + qsizetype(sizeof(T)))
        bytes.resize(at + qsizetype(sizeof(T)), '\0');
    auto *where = bytes.data() + at;
    if (bigEndian)
        qToBigEndian(value, where);
    else
        qToLittleEndian(value, where);
}

QByteArray gramsFile(const GramsFixture &f)
{
    QByteArray bytes(512, '\0');
    bytes[0] = char(f.flags);
    bytes[1] = char(f.bigEndian ? 0x4C : 0x4B);
    bytes[3] = char(f.exponent);
    put<qint32>(bytes, 4, f.points, f.bigEndian);
    put<double>(bytes, 8, f.first, f.bigEndian);
    put<double>(bytes, 16, f.last, f.bigEndian);
    put<qint32>(bytes, 24, f.subfiles, f.bigEndian);
    bytes[28] = char(f.xType);
    bytes[29] = char(f.yType);
    bytes.replace(88, f.memo.size(), f.memo);
    for (const QList<double> &values : f.y) {
        const qsizetype at = bytes.size();
        bytes.resize(at + 32, '\0');
        bytes[at + 1] = char(f.exponent);
        for (double v : values) {
            if (f.exponent == -128)
                put<float>(bytes, bytes.size(), float(v), f.bigEndian);
            else if (f.flags & 0x01)
                put<qint16>(bytes, bytes.size(), qint16(v), f.bigEndian);
            else
                put<qint32>(bytes, bytes.size(), qint32(v), f.bigEndian);
        }
    }
    return bytes;
}

} // namespace

class tst_InstrumentFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void againstTheInstrumentsExport_data();
    void againstTheInstrumentsExport();
    void gramsStructures_data();
    void gramsStructures();
    void gramsEncodings_data();
    void gramsEncodings();
    void caryExport_data();
    void caryExport();
    void toldByContentNotByName();
    void theHistoryKeepsTheReaderAndTheBytesHash();
    void readSpectrumTableOfAGramsFile();
    void readSpectrumTableOfSamplesOnOneAxis_data();
    void readSpectrumTableOfSamplesOnOneAxis();
    void refusals_data();
    void refusals();
    void hostileCountsStayWithinMemory_data();
    void hostileCountsStayWithinMemory();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

void tst_InstrumentFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString tst_InstrumentFiles::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_InstrumentFiles::againstTheInstrumentsExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QByteArray>("dataAfter"); // the export's line before the data
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("tolerance"); // the export's rounding

    QTest::newRow("Shimadzu UV-2600 .spc (OLE2) against UVProbe's text")
        << "UV-2600_labeled_DNA.spc"
        << "UV-2600_labeled_DNA.csv" << QByteArray(".wavelength, spc") << ',' << "Shimadzu UVProbe"
        << "RawData" << 5e-7;
    QTest::newRow("JASCO V-730 .jws against Spectra Manager's text")
        << "uvvis_abs.jws"
        << "uvvis_abs.txt" << QByteArray("XYDATA") << '\t' << "JASCO Spectra Manager"
        << "test" << 1e-9;
}

void tst_InstrumentFiles::againstTheInstrumentsExport()
{
    QFETCH(QString, file);
    QFETCH(QString, exported);
    QFETCH(QByteArray, dataAfter);
    QFETCH(char, separator);
    QFETCH(QString, reader);
    QFETCH(QString, name);
    QFETCH(double, tolerance);

    const spectra::ReadFile read = spectra::readRawSpectrumFile((kData + file).toStdString());
    QCOMPARE(QString::fromStdString(spectra::readerName(read.reader)), reader);
    QCOMPARE(read.samples.size(), std::size_t(1));
    const spectra::RawSpectrum &sample = read.samples.front();
    QCOMPARE(QString::fromStdString(sample.name), name);
    QCOMPARE(int(sample.scale), int(spectra::Scale::Absorbance));

    const QList<QPair<double, double>> expected = exportPoints(fileBytes(exported), dataAfter, separator);
    QVERIFY2(expected.size() > 50, qPrintable(QString::number(expected.size())));
    QCOMPARE(sample.wavelengths->size(), std::size_t(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const double nm = (*sample.wavelengths)[std::size_t(i)], value = sample.values[std::size_t(i)];
        QVERIFY2(std::abs(nm - expected[i].first) < 1e-9,
                 qPrintable(
                     QStringLiteral("point %1: %2 nm, export %3 nm").arg(i).arg(nm).arg(expected[i].first)));
        // The exports round: six decimals (Shimadzu), six significant digits (JASCO).
        const double allowed = std::max(tolerance, std::abs(expected[i].second) * 5e-6);
        QVERIFY2(std::abs(value - expected[i].second) <= allowed,
                 qPrintable(QStringLiteral("%1 nm: %2, export %3")
                                .arg(nm)
                                .arg(value, 0, 'g', 17)
                                .arg(expected[i].second)));
    }
}

void tst_InstrumentFiles::gramsStructures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("subfiles");
    QTest::addColumn<int>("points"); // of the first subfile
    QTest::addColumn<double>("firstX");
    QTest::addColumn<double>("lastX");
    QTest::addColumn<int>("xType");
    QTest::addColumn<QList<double>>("firstValues"); // of the first subfile

    // The values are the stored integers scaled by hand: 2^(exponent − 32)
    // or 2^(exponent − 16), the old format's words swapped.
    QTest::newRow("multifile, even X, 32-bit integers, exponent -1 (new format)")
        << "m_evenz.spc" << 32 << 171 << 200.0 << 800.0 << 3
        << QList<double> {0, -2576542 * std::ldexp(1.0, -33), 7079137 * std::ldexp(1.0, -33)};
    QTest::newRow("multifile, old format, words swapped")
        << "m_ordz.spc" << 10 << 857 << double(698.229736328125f) << double(4000.354736328125f) << 1
        << QList<double> {0.02219367027282715, 0.01990511268377304, -0.0015593171119689941};
    QTest::newRow("XYXY multifile, 16-bit integers, each subfile its own X")
        << "m_xyxy.spc" << 512 << 8 << double(43.900001525878906f) << double(0.0f) << 9
        << QList<double> {6823, 3188, 2498};
    QTest::newRow("single subfile, shared X array (XY)")
        << "s_xy.spc" << 1 << 512 << 0.0 << 0.0 << 5 << QList<double> {};
    QTest::newRow("single subfile, even X, exponent of the file")
        << "s_evenx.spc" << 1 << 1844 << 447.48406982421875 << 4002.28173828125 << 1 << QList<double> {};
}

void tst_InstrumentFiles::gramsStructures()
{
    QFETCH(QString, file);
    QFETCH(int, subfiles);
    QFETCH(int, points);
    QFETCH(double, firstX);
    QFETCH(double, lastX);
    QFETCH(int, xType);
    QFETCH(QList<double>, firstValues);

    const QByteArray bytes = fileBytes(file);
    QVERIFY(spectra::isGramsSpc(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
    const spectra::GramsFile parsed = spectra::parseGramsSpc(
        std::string_view(bytes.constData(), std::size_t(bytes.size())), file.toStdString(), "x");
    QCOMPARE(parsed.xType, xType);
    QCOMPARE(int(parsed.subfiles.size()), subfiles);
    const spectra::RawSpectrum &first = parsed.subfiles.front();
    QCOMPARE(int(first.values.size()), points);
    QCOMPARE(int(first.wavelengths->size()), points);
    if (firstX != 0) {
        QCOMPARE(first.wavelengths->front(), firstX);
        if (lastX != 0)
            QCOMPARE(first.wavelengths->back(), lastX);
    }
    for (qsizetype i = 0; i < firstValues.size(); ++i)
        QCOMPARE(first.values[std::size_t(i)], firstValues[i]);
}

void tst_InstrumentFiles::gramsEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("absorbances"); // the first subfile's, after the checks

    // Files built here from the format's public description: no real sample
    // covers these cases in nanometres.
    GramsFixture floats;
    floats.points = 3;
    floats.y = {{0.5, 0.25, 0.125}};
    QTest::newRow("floats, little-endian, named after the file")
        << gramsFile(floats) << int(spectra::ValueKind::Detect) << QStringList {"muestra"}
        << QList<double> {0.5, 0.25, 0.125};
    GramsFixture big = floats;
    big.bigEndian = true;
    big.memo = "A\xF1"
               "ada 2024  "; // Windows-1252, as the instruments' Windows write it
    QTest::newRow("floats, big-endian, named after the memo")
        << gramsFile(big) << int(spectra::ValueKind::Detect) << QStringList {"Añada 2024"}
        << QList<double> {0.5, 0.25, 0.125};
    GramsFixture shorts;
    shorts.flags = 0x01 | 0x04; // 16-bit, multifile
    shorts.exponent = 1; // 2^(1 − 16)
    shorts.points = 3;
    shorts.subfiles = 2;
    shorts.y = {{16384, 8192, 0}, {-1, 0, 1}};
    QTest::newRow("16-bit integers scaled by 2^(exponent - 16), two subfiles")
        << gramsFile(shorts) << int(spectra::ValueKind::Absorbance) << QStringList {"muestra", "muestra 2"}
        << QList<double> {0.5, 0.25, 0.0};
    GramsFixture transmittance;
    transmittance.exponent = 8; // 2^(8 − 32): 2^24 is 1 %
    transmittance.yType = 128;
    transmittance.points = 2;
    transmittance.y = {{100 * std::ldexp(1.0, 24), 10 * std::ldexp(1.0, 24)}};
    QTest::newRow("32-bit integers read as %T (Y type 128) and converted")
        << gramsFile(transmittance) << int(spectra::ValueKind::Detect) << QStringList {"muestra"}
        << QList<double> {0.0, 1.0};
    // 81 points of 2 bytes after the subheader, and nothing more: the
    // file's exact size, less than 4 bytes a point.
    GramsFixture exactShorts;
    exactShorts.flags = 0x01;
    exactShorts.exponent = 1;
    exactShorts.points = 81;
    exactShorts.y = {QList<double>(81, 8192)};
    QTest::newRow("16-bit integers, one subfile, the file ending with its last value")
        << gramsFile(exactShorts) << int(spectra::ValueKind::Absorbance) << QStringList {"muestra"}
        << QList<double>(81, 0.25);
}

void tst_InstrumentFiles::gramsEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, absorbances);

    // The points sit at 380 and 780 nm (the file's ends): the samples are
    // checked as the window checks them, but the steps are too coarse for
    // the colour, so only the reader's output is compared.
    const spectra::ReadFile read
        = spectra::readRawSpectrumBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                        "carpeta/muestra.spc", spectra::ValueKind(kind));
    QCOMPARE(read.reader, spectra::FileReader::Grams);
    QStringList readNames;
    for (const auto &s : read.samples)
        readNames << QString::fromStdString(s.name);
    QCOMPARE(readNames, names);
    const spectra::RawSpectrum &first = read.samples.front();
    QCOMPARE(first.wavelengths->front(), 380.0);
    QCOMPARE(first.wavelengths->back(), 780.0);
    for (qsizetype i = 0; i < absorbances.size(); ++i) {
        double value = first.values[std::size_t(i)];
        if (first.scale == spectra::Scale::PercentTransmittance)
            value = -std::log10(value / 100) + 0.0;
        QCOMPARE(value, absorbances[i]);
    }
}

void tst_InstrumentFiles::caryExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("samples"); // name and unit
    QTest::addColumn<int>("points"); // of the first sample
    QTest::addColumn<double>("lastWavelength"); // of the first sample, its last data line
    QTest::addColumn<double>("lastValue");

    // Cary WinUV exports: per sample a wavelength and a value column, each
    // with its own unit, the method's text after the data and an empty line.
    QTest::newRow("one sample, then the method's text")
        << "CuPCtS_H2O_vis.csv" << QStringList {"sample1 Abs"} << 141 << 200.0188751 << 0.6591586471;
    QTest::newRow("eleven samples, Abs and %T in one file, samples of different lengths")
        << "filters.csv"
        << QStringList {"600LP Abs", "600LP1 %T", "600LP2 %T", "550LP %T",  "600SP800N %T", "600SP800N1 %T",
                        "530SP %T",  "GSBS %T",   "550LP2 %T", "530SP2 %T", "530SP_HI %T"}
        << 121 << 199.9654236 << 3.411360502;
}

void tst_InstrumentFiles::caryExport()
{
    QFETCH(QString, file);
    QFETCH(QStringList, samples);
    QFETCH(int, points);
    QFETCH(double, lastWavelength);
    QFETCH(double, lastValue);

    const spectra::ReadFile read = spectra::readRawSpectrumFile((kData + file).toStdString());
    QCOMPARE(read.reader, spectra::FileReader::Text);
    QStringList names;
    for (const auto &s : read.samples)
        names << QString::fromStdString(s.name)
                + (s.scale == spectra::Scale::PercentTransmittance ? " %T" : " Abs");
    QCOMPARE(names, samples);
    const spectra::RawSpectrum &first = read.samples.front();
    QCOMPARE(int(first.values.size()), points);
    QCOMPARE(first.wavelengths->back(), lastWavelength);
    QCOMPARE(first.values.back(), lastValue);
}

void tst_InstrumentFiles::toldByContentNotByName()
{
    // An instrument's file under a text file's name is still read by its
    // reader; a text file named .spc goes to the text reader, whose
    // messages are today's.
    const QString grams = write("renombrado.csv", fileBytes("m_evenz.spc"));
    QCOMPARE(spectra::readRawSpectrumFile(grams.toStdString()).reader, spectra::FileReader::Grams);
    const QString shimadzu = write("renombrado.txt", fileBytes("UV-2600_labeled_DNA.spc"));
    QCOMPARE(spectra::readRawSpectrumFile(shimadzu.toStdString()).reader, spectra::FileReader::Shimadzu);
    const QString text = write("texto.spc", "Esto no es un espectro\n");
    QCOMPARE(refusal([&] { spectra::readRawSpectrumFile(text.toStdString()); }),
             "«" + text + "»: no se reconoce la disposición de los datos");
}

void tst_InstrumentFiles::theHistoryKeepsTheReaderAndTheBytesHash()
{
    GramsFixture fixture; // 380 to 780 nm every 5 nm: a sample the colour takes
    fixture.points = 81;
    fixture.y = {QList<double>(81, 0.25)};
    const QByteArray bytes = gramsFile(fixture);
    const QString path = write(QStringLiteral("rioja.spc"), bytes);
    const spectra::SpectrumFile read = spectra::readSpectrumFileWithSource(path.toStdString());
    QCOMPARE(QString::fromStdString(read.sha256),
             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    const history::Record record = history::spectrumRecord(
        read.spectra.front(), QString::fromStdString(read.sha256), 10, 10, colour::Coordenadas {});
    QCOMPARE(record.spectrumReader, QStringLiteral("GRAMS SPC"));
    QCOMPARE(record.spectrumFile, path);
    QCOMPARE(record.spectrumSha256, QString::fromStdString(read.sha256));
}

void tst_InstrumentFiles::readSpectrumTableOfSamplesOnOneAxis_data()
{
    // Samples sharing one axis are laid out from their own values; the rows
    // must be those of the general layout: by rising wavelength, a cell per
    // sample, a repeated wavelength's last value.
    QTest::addColumn<QList<double>>("nm");
    QTest::addColumn<QList<double>>("second");
    QTest::addColumn<QString>("table");
    QTest::newRow("rising axis") << QList<double> {400, 405} << QList<double> {10, 1}
                                 << "nm\ta\tb\n400\t0.1\t1\n405\t0.2\t2\n";
    QTest::newRow("falling axis, rows still rising")
        << QList<double> {405, 400} << QList<double> {10, 1} << "nm\ta\tb\n400\t0.2\t2\n405\t0.1\t1\n";
    QTest::newRow("a sample with a value past the axis")
        << QList<double> {400, 405} << QList<double> {10, 1, 100} << "nm\ta\tb\n400\t0.1\t1\n405\t0.2\t2\n";
    QTest::newRow("a sample short of the axis")
        << QList<double> {400, 405} << QList<double> {10} << "nm\ta\tb\n400\t0.1\t1\n405\t0.2\t\n";
    QTest::newRow("a repeated wavelength keeps its last value")
        << QList<double> {400, 400} << QList<double> {10, 1} << "nm\ta\tb\n400\t0.2\t2\n";
}

void tst_InstrumentFiles::readSpectrumTableOfSamplesOnOneAxis()
{
    QFETCH(QList<double>, nm);
    QFETCH(QList<double>, second);
    QFETCH(QString, table);
    const auto axis = std::make_shared<const std::vector<double>>(nm.begin(), nm.end());
    std::vector<spectra::RawSpectrum> samples(2);
    samples[0] = {"a", spectra::Scale::Absorbance, axis, {0.1, 0.2}, nullptr};
    samples[1] = {"b", spectra::Scale::PercentTransmittance, axis, {second.begin(), second.end()}, nullptr};
    QCOMPARE(QString::fromStdString(tools::spectrumTable(samples, "m.txt").text()), table);
}

void tst_InstrumentFiles::readSpectrumTableOfAGramsFile()
{
    // zintra-calc --read-spectrum's table: X from the header's ends, %T as
    // absorbance; a NaN X (a header the file's writer left undefined) has
    // no row to go to and is refused, not sorted at random.
    GramsFixture transmittance;
    transmittance.yType = 128;
    transmittance.first = 400;
    transmittance.last = 402.5;
    transmittance.points = 2;
    transmittance.y = {{100, 10}};
    const auto table = [&](const GramsFixture &fixture) {
        const QByteArray bytes = gramsFile(fixture);
        return QString::fromStdString(
            tools::spectrumTable(
                spectra::readRawSpectrumBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                              "t.spc", spectra::ValueKind::Detect)
                    .samples,
                "t.spc")
                .text());
    };
    QCOMPARE(table(transmittance), QStringLiteral("nm\tt\n400\t0\n402.5\t1\n"));
    GramsFixture undefined = transmittance;
    undefined.first = std::nan("");
    QCOMPARE(refusal([&] { table(undefined); }),
             QStringLiteral("«t.spc», muestra «t»: longitud de onda no válida (nan)"));
}

void tst_InstrumentFiles::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // after "«F»"

    const QByteArray evenz = fileBytes("m_evenz.spc");
    QTest::newRow("GRAMS X in cm-1") << fileBytes("s_evenx.spc")
                                     << ": el eje X del archivo GRAMS SPC está en cm-1; ZINTRA necesita nm";
    GramsFixture counts;
    counts.points = 3;
    counts.yType = 4;
    counts.y = {{1, 2, 3}};
    QTest::newRow("GRAMS Y in counts") << gramsFile(counts)
                                       << ": el eje Y del archivo GRAMS SPC está en cuentas; ZINTRA necesita "
                                          "absorbancia o transmitancia (elija qué "
                                          "son los valores)";
    // The subfiles a header declares must all fit before any is read.
    QTest::newRow("GRAMS multifile cut short")
        << evenz.left(2000) << ": archivo GRAMS SPC incompleto (declara 32 subarchivos)";
    // The old format does not count its subfiles: a file that ends inside
    // its last one is cut, not a file of one subfile fewer.
    const QByteArray ordz = fileBytes("m_ordz.spc"); // 10 subfiles of 32 + 857 * 4 bytes from 224
    QTest::newRow("GRAMS old format cut inside its last subfile")
        << ordz.chopped(100) << ": archivo GRAMS SPC incompleto (falta el final del subarchivo 10)";
    QTest::newRow("GRAMS old format cut inside the last subheader")
        << ordz.left(224 + 9 * (32 + 857 * 4) + 20)
        << ": archivo GRAMS SPC incompleto (falta el final del subarchivo 10)";
    const QByteArray xyxy = fileBytes("m_xyxy.spc"); // subfiles of 80, 68... bytes from 512
    QTest::newRow("GRAMS XYXY cut inside a subheader")
        << xyxy.left(600) << ": archivo GRAMS SPC incompleto (la subcabecera 2 pasa del final)";
    QTest::newRow("GRAMS XYXY cut inside a subfile's values")
        << xyxy.left(560) << ": archivo GRAMS SPC incompleto (faltan datos: declara 8 puntos)";
    GramsFixture manySubfiles = counts;
    manySubfiles.yType = 2;
    manySubfiles.flags = 0x04;
    manySubfiles.subfiles = 1000000000;
    QTest::newRow("GRAMS declaring 10^9 subfiles in a small file")
        << gramsFile(manySubfiles) << ": archivo GRAMS SPC incompleto (declara 1000000000 subarchivos)";
    GramsFixture manyPoints = counts;
    manyPoints.yType = 2;
    manyPoints.points = 1000000000;
    QTest::newRow("GRAMS declaring 10^9 points in a small file")
        << gramsFile(manyPoints)
        << ": archivo GRAMS SPC incompleto (faltan datos: declara 1000000000 puntos)";
    GramsFixture noSubfiles = manySubfiles;
    noSubfiles.subfiles = 0;
    // The second subfile shares the first one's wavelengths, so only its
    // values are checked: a fault among them is still found and named.
    GramsFixture second;
    second.flags = 0x04;
    second.subfiles = 2;
    second.points = 81;
    second.y = {QList<double>(81, 0.5), QList<double>(81, 0.5)};
    second.y[1][40] = -0.5;
    QTest::newRow("GRAMS negative absorbance in the second subfile")
        << gramsFile(second) << ", muestra «dañado 2»: absorbancia negativa (-0,5)";
    second.y[1][40] = std::nan("");
    QTest::newRow("GRAMS NaN in the second subfile")
        << gramsFile(second) << ", muestra «dañado 2»: absorbancia no finita (nan)";
    GramsFixture emptySubfile;
    emptySubfile.flags = 0x04 | 0x40 | 0x80; // XYXY
    emptySubfile.subfiles = 1;
    emptySubfile.y = {{}};
    QTest::newRow("GRAMS XYXY subfile of no points")
        << gramsFile(emptySubfile) << ": archivo GRAMS SPC dañado (el subarchivo 1 no tiene puntos)";
    QTest::newRow("GRAMS multifile of no subfiles")
        << gramsFile(noSubfiles) << ": archivo GRAMS SPC sin subarchivos";

    const QByteArray jasco = fileBytes("uvvis_abs.jws");
    QTest::newRow("JASCO cut inside the values")
        << jasco.left(1900) << ": archivo JASCO incompleto (declara 61 puntos)";
    QTest::newRow("JASCO cut inside the header")
        << jasco.left(1000) << ": archivo JASCO incompleto (falta la cabecera)";
    QByteArray jascoHuge = jasco;
    qToLittleEndian<quint32>(1000000000, jascoHuge.data() + 132);
    QTest::newRow("JASCO declaring 10^9 points")
        << jascoHuge << ": archivo JASCO incompleto (declara 1000000000 puntos)";
    QTest::newRow("JASCO OLE2 file in cm-1")
        << fileBytes("legacy_abs_512.jws") << ": el eje X del archivo JASCO está en cm-1; ZINTRA necesita nm";

    const QByteArray shimadzu = fileBytes("UV-2600_labeled_DNA.spc");
    QTest::newRow("OLE2 cut short") << shimadzu.left(4096) << ": el documento compuesto (OLE2) está dañado";
    // In the allocation table, the directory's first sector (named in the
    // header) made to point at itself: a chain that loops.
    QByteArray loop = shimadzu;
    const quint32 fatSector = qFromLittleEndian<quint32>(loop.constData() + 0x4C);
    const quint32 directory = qFromLittleEndian<quint32>(loop.constData() + 0x30);
    qToLittleEndian<quint32>(directory, loop.data() + 512 * (fatSector + 1) + 4 * directory);
    QTest::newRow("OLE2 sector chain pointing back") << loop << ": el documento compuesto (OLE2) está dañado";
    // Directory entries: the root's child made the root itself, and an
    // entry made its own right sibling.
    const quint32 directoryAt = 512 * (directory + 1);
    QByteArray rootLoop = shimadzu;
    qToLittleEndian<quint32>(0, rootLoop.data() + directoryAt + 0x4C);
    QTest::newRow("OLE2 directory whose root contains itself")
        << rootLoop << ": el documento compuesto (OLE2) está dañado (el directorio vuelve sobre sí mismo)";
    QByteArray siblingLoop = shimadzu;
    const quint32 child = qFromLittleEndian<quint32>(shimadzu.constData() + directoryAt + 0x4C);
    qToLittleEndian<quint32>(child, siblingLoop.data() + directoryAt + 128 * child + 0x48);
    QTest::newRow("OLE2 directory entry that is its own sibling")
        << siblingLoop << ": el documento compuesto (OLE2) está dañado (el directorio vuelve sobre sí mismo)";
}

void tst_InstrumentFiles::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = write(QStringLiteral("dañado.spc"), bytes);
    const QString text = refusal([&] { spectra::readSpectrumFile(path.toStdString()); });
    QVERIFY2(text.startsWith("«" + path + "»" + message), qPrintable(text));
}

void tst_InstrumentFiles::hostileCountsStayWithinMemory_data()
{
    QTest::addColumn<QByteArray>("bytes");
    GramsFixture xyxy;
    xyxy.flags = 0x04 | 0x40 | 0x80; // multifile, each subfile its own X
    xyxy.subfiles = 1000000000;
    QTest::newRow("GRAMS XYXY declaring 10^9 subfiles of 10^9 points") << [&] {
        QByteArray bytes = gramsFile(xyxy);
        for (int i = 0; i < 100; ++i) { // 100 subheaders of 10^9 points each
            QByteArray sub(32, '\0');
            qToLittleEndian<qint32>(1000000000, sub.data() + 16);
            bytes += sub;
        }
        return bytes;
    }();
}

void tst_InstrumentFiles::hostileCountsStayWithinMemory()
{
    QFETCH(QByteArray, bytes);
    const QString path = write(QStringLiteral("hostil.spc"), bytes);
    const QString fate = testing::runLimited(std::size_t(64) << 20, 20, [&] {
        return refusal([&] { spectra::readSpectrumFile(path.toStdString()); }).contains("incompleto") ? 0 : 1;
    });
    QCOMPARE(fate, QStringLiteral("exit 0"));
}

QTEST_APPLESS_MAIN(tst_InstrumentFiles)
#include "tst_instrumentfiles.moc"
