// JASCO Spectra Manager files (.jws, .jwb), read through the one entry point
// the program uses. Real files of two public readers' repositories
// (tests/data/instruments/PROVENANCE.md): the expected values come from
// outside this reader (JASCO's own text export, the jws2txt project's tests).
// Where no public file shows a case (%T in the OLE2 container, a channel of
// unknown unit, damaged counts), a real file is patched here, one field at
// a time, so that everything else in it stays as JASCO wrote it.

#include "platform/error.h"
#include "spectra/reader.h"
#include "tools/readspectrumcommand.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <functional>

Q_DECLARE_METATYPE(spectra::ValueKind)
Q_DECLARE_METATYPE(spectra::Scale)

namespace {

const QString kData = QStringLiteral(ZINTRA_SOURCE_DIR "/tests/data/instruments/");

QByteArray fileBytes(const QString &name)
{
    QFile file(kData + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// The file's bytes with the 32-bit word at `offset` of its DataInfo stream
// set to `value`. DataInfo is found by its first 24 bytes (the version, the
// counts and the points, which differ between the files used here); the
// fields patched lie in its first 64 bytes, one sector of the mini-stream,
// so they are contiguous in the file.
QByteArray patchedDataInfo(const QString &name, const QList<QPair<int, quint32>> &words)
{
    QByteArray bytes = fileBytes(name);
    const QByteArray infoStart = [&] {
        // Where each file's DataInfo starts: version 3, then its own counts.
        QByteArray start(24, '\0');
        qToLittleEndian<quint32>(3, start.data());
        if (name == "001Hg.jws") {
            qToLittleEndian<quint32>(1, start.data() + 4);
            qToLittleEndian<quint32>(3, start.data() + 12);
            qToLittleEndian<quint32>(1201, start.data() + 20);
        } else if (name == "sample_fluorescence.jws") {
            qToLittleEndian<quint32>(1, start.data() + 4);
            qToLittleEndian<quint32>(1, start.data() + 12);
            qToLittleEndian<quint32>(301, start.data() + 20);
        } else { // 2022_05_14-1.jwb
            qToLittleEndian<quint32>(8, start.data() + 4);
            qToLittleEndian<quint32>(1, start.data() + 8);
            qToLittleEndian<quint32>(1, start.data() + 12);
            qToLittleEndian<quint32>(1001, start.data() + 20);
        }
        qToLittleEndian<quint32>(1, start.data() + 16);
        return start;
    }();
    const qsizetype at = bytes.indexOf(infoStart);
    if (at < 0 || bytes.indexOf(infoStart, at + 1) >= 0)
        qFatal("DataInfo not found once in %s", qPrintable(name));
    for (const auto &[offset, value] : words)
        qToLittleEndian<quint32>(value, bytes.data() + at + offset);
    return bytes;
}

QByteArray patchedPlain(const QString &name, int offset, quint32 value, int width = 4)
{
    QByteArray bytes = fileBytes(name);
    if (width == 2)
        qToLittleEndian<quint16>(quint16(value), bytes.data() + offset);
    else
        qToLittleEndian<quint32>(value, bytes.data() + offset);
    return bytes;
}

spectra::ReadFile readBytes(const QByteArray &bytes, const QString &file, spectra::ValueKind kind)
{
    return spectra::readRawSpectrumBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                         file.toStdString(), kind);
}

// An export's data lines after "XYDATA" as (wavelength, value) pairs.
QList<QPair<double, double>> exportPoints(const QByteArray &bytes)
{
    QList<QPair<double, double>> points;
    bool inData = false;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!inData) {
            inData = line == "XYDATA";
            continue;
        }
        const QList<QByteArray> fields = line.split('\t');
        bool okX = false, okY = false;
        const double x = fields.value(0).toDouble(&okX), y = fields.value(1).toDouble(&okY);
        if (fields.size() != 2 || !okX || !okY)
            break;
        points.append({x, y});
    }
    return points;
}

} // namespace

class tst_JascoJws : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reads_data();
    void reads();
    void againstJascosExport();
    void refusals_data();
    void refusals();
    void readSpectrumCommand_data();
    void readSpectrumCommand();

private:
    QTemporaryDir m_dir;
};

void tst_JascoJws::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_JascoJws::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("file"); // the name the samples without one are named after
    QTest::addColumn<spectra::ValueKind>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<spectra::Scale>("scale");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("firstNm");
    QTest::addColumn<double>("lastNm");
    QTest::addColumn<int>("spotSample"); // a value known from outside the reader
    QTest::addColumn<int>("spotPoint");
    QTest::addColumn<double>("spotValue");

    using spectra::Scale;
    using spectra::ValueKind;
    QTest::newRow("plain container in %T")
        << fileBytes("uvvis_trans.jws") << "uvvis_trans.jws" << ValueKind::Detect << QStringList {"test"}
        << Scale::PercentTransmittance << 61 << 700.0 << 400.0 << 0 << 0 << 100.03163146972656;
    // jws2txt's tests: the third point of the absorbance channel, and of
    // the seventh spectrum of the series.
    QTest::newRow("CD, HT and absorbance channels: the absorbance one, the stored name")
        << fileBytes("001Hg.jws") << "001Hg.jws" << ValueKind::Detect << QStringList {"HK14_CN"}
        << Scale::Absorbance << 1201 << 320.0 << 200.0 << 0 << 2 << 0.11851496249437332;
    QStringList series;
    for (int i = 1; i <= 8; ++i)
        series << QStringLiteral("2022_05_14-1 %1").arg(i);
    QTest::newRow(".jwb of eight spectra: eight samples named after the file")
        << fileBytes("2022_05_14-1.jwb") << "2022_05_14-1.jwb" << ValueKind::Detect << series
        << Scale::Absorbance << 1001 << 900.0 << 400.0 << 6 << 2 << 0.07367147505283356;
    QTest::newRow("the last spectrum of the .jwb ends the Y-Data stream")
        << fileBytes("2022_05_14-1.jwb") << "2022_05_14-1.jwb" << ValueKind::Detect << series
        << Scale::Absorbance << 1001 << 900.0 << 400.0 << 7 << 1000 << 0.3464525640010834;
    // The header's last X (400) is where the scan was to end; the step
    // gives where its 11 points are.
    QTest::newRow("scan stopped early: X from the step, not from the last X")
        << fileBytes("uvvis_refl.jws") << "uvvis_refl.jws" << ValueKind::Absorbance << QStringList {"test"}
        << Scale::Absorbance << 11 << 700.0 << 650.0 << 0 << 0 << 100.05195617675781;
    QTest::newRow("a single channel in another unit, read as the caller says")
        << fileBytes("sample_fluorescence.jws") << "sample_fluorescence.jws" << ValueKind::Transmittance
        << QStringList {"photonic wire"} << Scale::PercentTransmittance << 301 << 400.0 << 700.0 << 0 << 2
        << 24.556852340698242;
    QTest::newRow("absorbance forced over a %T channel")
        << fileBytes("uvvis_trans.jws") << "uvvis_trans.jws" << ValueKind::Absorbance << QStringList {"test"}
        << Scale::Absorbance << 61 << 700.0 << 400.0 << 0 << 0 << 100.03163146972656;
    QTest::newRow("OLE2 container in %T (the fluorescence file's codes made 0)")
        << patchedDataInfo("sample_fluorescence.jws", {{52, 0}, {60, 0}}) << "f.jws" << ValueKind::Detect
        << QStringList {"photonic wire"} << Scale::PercentTransmittance << 301 << 400.0 << 700.0 << 0 << 2
        << 24.556852340698242;
    QTest::newRow("the %T channel among CD and HT (the absorbance code made 0)")
        << patchedDataInfo("001Hg.jws", {{60, 0}}) << "f.jws" << ValueKind::Detect << QStringList {"HK14_CN"}
        << Scale::PercentTransmittance << 1201 << 320.0 << 200.0 << 0 << 2 << 0.11851496249437332;
    // Absorbance in the first channel: CD's values are then what is read.
    QTest::newRow("the first absorbance channel is taken, not the last")
        << patchedDataInfo("001Hg.jws", {{52, 3}}) << "f.jws" << ValueKind::Detect << QStringList {"HK14_CN"}
        << Scale::Absorbance << 1201 << 320.0 << 200.0 << 0 << 2 << 0.1975005567073822;
}

void tst_JascoJws::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, file);
    QFETCH(spectra::ValueKind, kind);
    QFETCH(QStringList, names);
    QFETCH(spectra::Scale, scale);
    QFETCH(int, points);
    QFETCH(double, firstNm);
    QFETCH(double, lastNm);
    QFETCH(int, spotSample);
    QFETCH(int, spotPoint);
    QFETCH(double, spotValue);

    const spectra::ReadFile read = readBytes(bytes, file, kind);
    QCOMPARE(QString::fromStdString(spectra::readerName(read.reader)),
             QStringLiteral("JASCO Spectra Manager"));
    QStringList readNames;
    for (const spectra::RawSpectrum &sample : read.samples)
        readNames << QString::fromStdString(sample.name);
    QCOMPARE(readNames, names);
    for (const spectra::RawSpectrum &sample : read.samples) {
        QCOMPARE(int(sample.scale), int(scale));
        QCOMPARE(sample.values.size(), std::size_t(points));
        QCOMPARE(sample.wavelengths->size(), std::size_t(points));
        QCOMPARE(sample.wavelengths->front(), firstNm);
        QVERIFY2(std::abs(sample.wavelengths->back() - lastNm) < 1e-9,
                 qPrintable(QString::number(sample.wavelengths->back(), 'g', 17)));
    }
    QCOMPARE(read.samples[std::size_t(spotSample)].values[std::size_t(spotPoint)], spotValue);
}

void tst_JascoJws::againstJascosExport()
{
    // Every point of the V-730 file against Spectra Manager's own text
    // export of it, which prints six significant digits (at most 5e-10
    // here, with values below 3e-4).
    const spectra::ReadFile read
        = readBytes(fileBytes("uvvis_abs.jws"), "uvvis_abs.jws", spectra::ValueKind::Detect);
    QCOMPARE(read.samples.size(), std::size_t(1));
    const spectra::RawSpectrum &sample = read.samples.front();
    QCOMPARE(int(sample.scale), int(spectra::Scale::Absorbance));
    const QList<QPair<double, double>> expected = exportPoints(fileBytes("uvvis_abs.txt"));
    QCOMPARE(expected.size(), 61);
    QCOMPARE(sample.values.size(), std::size_t(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const double nm = (*sample.wavelengths)[std::size_t(i)], value = sample.values[std::size_t(i)];
        QCOMPARE(nm, expected[i].first);
        QVERIFY2(std::abs(value - expected[i].second) <= 1e-9,
                 qPrintable(QStringLiteral("%1 nm: %2, export %3")
                                .arg(nm)
                                .arg(value, 0, 'g', 17)
                                .arg(expected[i].second)));
    }
}

void tst_JascoJws::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<spectra::ValueKind>("kind");
    QTest::addColumn<QString>("message"); // after "«f.jws»: "

    using spectra::ValueKind;
    const QString needs = "; ZINTRA necesita absorbancia o transmitancia";
    const QString choose = needs + " (elija qué son los valores)";
    QTest::newRow("CD and HT without absorbance, named")
        << fileBytes("BGR20190312_5294.jws") << ValueKind::Detect
        << "el archivo JASCO tiene los canales dicroísmo circular (mdeg) y tensión HT (V)" + needs;
    QTest::newRow("CD and HT: forcing the kind picks no channel")
        << fileBytes("BGR20190312_5294.jws") << ValueKind::Transmittance
        << "el archivo JASCO tiene los canales dicroísmo circular (mdeg) y tensión HT (V)" + needs;
    QTest::newRow("three channels, one of unknown unit")
        << patchedDataInfo("001Hg.jws", {{60, 0x77}}) << ValueKind::Detect
        << "el archivo JASCO tiene los canales dicroísmo circular (mdeg), tensión HT (V) y un canal de "
           "unidad "
           "desconocida"
            + needs;
    QTest::newRow("fluorescence alone")
        << fileBytes("sample_fluorescence.jws") << ValueKind::Detect
        << "el eje Y del archivo JASCO está en intensidad de fluorescencia" + choose;
    QTest::newRow("reflectance (plain container)")
        << fileBytes("uvvis_refl.jws") << ValueKind::Detect
        << "el eje Y del archivo JASCO está en reflectancia (%R)" + choose;
    QTest::newRow("single channel of unknown unit")
        << patchedPlain("uvvis_abs.jws", 164, 0x77) << ValueKind::Detect
        << "el eje Y del archivo JASCO está en una unidad desconocida" + choose;
    QTest::newRow("X in time") << patchedPlain("uvvis_abs.jws", 160, 0x20000103) << ValueKind::Detect
                               << "el eje X del archivo JASCO está en tiempo; ZINTRA necesita nm";
    QTest::newRow("X of unknown unit")
        << patchedPlain("uvvis_abs.jws", 160, 0x10000177) << ValueKind::Absorbance
        << "el eje X del archivo JASCO está en una unidad desconocida; ZINTRA necesita nm";
    QTest::newRow("plain container of three channels")
        << patchedPlain("uvvis_abs.jws", 130, 3, 2) << ValueKind::Detect
        << "archivo JASCO de 3 canales en el contenedor «L~S »; ZINTRA solo lee los de un canal";
    QTest::newRow("plain container of no channel")
        << patchedPlain("uvvis_abs.jws", 130, 0, 2) << ValueKind::Detect
        << "archivo JASCO dañado (declara 0 canales)";
    QTest::newRow("multi-channel file cut short")
        << patchedDataInfo("001Hg.jws", {{20, 1202}}) << ValueKind::Detect
        << "archivo JASCO incompleto (declara 3 canales de 1202 puntos)";
    QTest::newRow(".jwb declaring one spectrum more than it holds")
        << patchedDataInfo("2022_05_14-1.jwb", {{4, 9}}) << ValueKind::Detect
        << "archivo JASCO incompleto (declara 9 espectros de 1001 puntos)";
    QTest::newRow(".jwb declaring one spectrum less than it holds")
        << patchedDataInfo("2022_05_14-1.jwb", {{4, 7}}) << ValueKind::Detect
        << "archivo JASCO dañado (tiene más valores de los que declara)";
    QTest::newRow(".jws whose values hold a second spectrum")
        << patchedDataInfo("001Hg.jws", {{12, 1}, {52, 3}}) << ValueKind::Detect
        << "archivo JASCO dañado (tiene más valores de los que declara)";
    QTest::newRow(".jwb declaring 2^32 - 1 spectra of no points")
        << patchedDataInfo("2022_05_14-1.jwb", {{4, 0xFFFFFFFF}, {20, 0}}) << ValueKind::Detect
        << "archivo JASCO incompleto (declara 4294967295 espectros de 0 puntos)";
    QTest::newRow(".jwb of no spectra") << patchedDataInfo("2022_05_14-1.jwb", {{4, 0}}) << ValueKind::Detect
                                        << "archivo JASCO dañado (declara 0 espectros)";
    QTest::newRow("OLE2 file of no channel") << patchedDataInfo("001Hg.jws", {{12, 0}}) << ValueKind::Detect
                                             << "archivo JASCO dañado (declara 0 canales)";
    QTest::newRow("channel count past the end of DataInfo")
        << patchedDataInfo("001Hg.jws", {{12, 1000000}}) << ValueKind::Detect
        << "archivo JASCO incompleto (falta la cabecera)";
    QTest::newRow("series of multi-channel spectra, whose order nothing describes")
        << patchedDataInfo("2022_05_14-1.jwb", {{12, 2}}) << ValueKind::Detect
        << "archivo JASCO de 8 espectros de 2 canales; ZINTRA solo separa los espectros de un canal";
}

void tst_JascoJws::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(spectra::ValueKind, kind);
    QFETCH(QString, message);
    QString text = QStringLiteral("(read without complaint)");
    try {
        readBytes(bytes, "f.jws", kind);
    } catch (const platform::Error &error) {
        text = QString::fromStdString(error.text());
    }
    QCOMPARE(text, "«f.jws»: " + message);
}

void tst_JascoJws::readSpectrumCommand_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE stands for the file's path
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("out"); // its first two lines
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("exitCode");

    // −log10(100,05462646484375 / 100) = −0,0002372: %R forced as %T.
    QTest::newRow("--transmittance after the file reads the reflectance scan")
        << QStringList {"--read-spectrum", "FILE", "--transmittance"} << "uvvis_refl.jws"
        << "nm\ttest\n650\t-0.0002371749482266299\n"
        << QString() << 0;
    QTest::newRow("--absorbance between the option and its file")
        << QStringList {"--read-spectrum", "--absorbance", "FILE"} << "uvvis_refl.jws"
        << "nm\ttest\n650\t100.05462646484375\n"
        << QString() << 0;
    QTest::newRow("--absorbance before the option")
        << QStringList {"--absorbance", "--read-spectrum=FILE"} << "uvvis_refl.jws"
        << "nm\ttest\n650\t100.05462646484375\n"
        << QString() << 0;
    QTest::newRow("without an option the unit refuses the file")
        << QStringList {"--read-spectrum", "FILE"} << "uvvis_refl.jws" << QString()
        << "zintra-calc: «FILE»: el eje Y del archivo JASCO está en reflectancia (%R); ZINTRA necesita "
           "absorbancia o transmitancia (elija qué son los valores)\n"
        << 1;
    QTest::newRow("both kinds") << QStringList {"--read-spectrum", "FILE", "--absorbance", "--transmittance"}
                                << "uvvis_refl.jws" << QString()
                                << "zintra-calc: --absorbance y --transmittance se excluyen\n"
                                   "Pruebe «zintra-calc --help».\n"
                                << 2;
    QTest::newRow("a kind and no file")
        << QStringList {"--read-spectrum", "--absorbance"} << "uvvis_refl.jws" << QString()
        << "zintra-calc: «--read-spectrum» espera un archivo\n"
           "Pruebe «zintra-calc --help».\n"
        << 2;
}

void tst_JascoJws::readSpectrumCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, exitCode);

    const std::string path = (kData + file).toStdString();
    std::vector<std::string> texts;
    for (const QString &argument : arguments)
        texts.push_back(QString(argument).replace("FILE", QString::fromStdString(path)).toStdString());
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    std::FILE *outFile = std::tmpfile(), *errFile = std::tmpfile();
    QVERIFY(outFile && errFile);
    const int code = tools::runReadSpectrum(views, outFile, errFile);
    const auto contents = [](std::FILE *stream) {
        std::rewind(stream);
        QByteArray bytes;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
            bytes.append(buffer, qsizetype(n));
        std::fclose(stream);
        return QString::fromUtf8(bytes);
    };
    const QStringList lines = contents(outFile).split('\n');
    QCOMPARE(QStringList(lines.mid(0, 2)).join('\n') + (lines.size() > 2 ? "\n" : ""), out);
    QCOMPARE(contents(errFile), QString(err).replace("FILE", QString::fromStdString(path)));
    QCOMPARE(code, exitCode);
}

QTEST_APPLESS_MAIN(tst_JascoJws)
#include "tst_jascojws.moc"
