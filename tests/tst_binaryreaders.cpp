// The binary readers against hostile and damaged files: OLE2 directories
// built to exhaust libgsf's walk of them, damaged containers refused with
// their reason in Spanish and nothing on standard error, the checked field
// reads, the system's file errors in Spanish, and --read-spectrum's table of
// a GRAMS file of thousands of one-point subfiles.

#include "memorylimit.h"
#include "platform/error.h"
#include "spectra/binaryfields.h"
#include "spectra/reader.h"
#include "tools/readspectrumcommand.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>

#include <cstdio>
#include <functional>
#include <limits>

#include <unistd.h>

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

// What `body` writes to standard error (file descriptor 2), GLib's log
// included.
QByteArray standardErrorOf(const std::function<void()> &body)
{
    QTemporaryFile capture;
    if (!capture.open())
        qFatal("cannot capture standard error");
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    body();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}

// A figure of /proc/self/status, in KiB: "VmRSS:" now, "VmHWM:" the peak.
qint64 residentKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// An OLE2 compound document of version 4 (4096-byte sectors) holding only a
// directory, built from [MS-CFB]: the header, the allocation table's
// sectors, then the directory's sectors in one chain.
constexpr quint32 kNone = 0xFFFFFFFF;
struct Entry
{
    QString name;
    quint8 type; // 1 storage, 2 stream, 5 root
    quint32 left = kNone, right = kNone, child = kNone;
};

QByteArray compoundFile(const QList<Entry> &entries)
{
    constexpr qsizetype kSector = 4096, kPerFat = kSector / 4;
    const qsizetype directorySectors = (entries.size() * 128 + kSector - 1) / kSector;
    qsizetype fatSectors = 1;
    while ((fatSectors + directorySectors + kPerFat - 1) / kPerFat > fatSectors)
        ++fatSectors;
    Q_ASSERT(fatSectors <= 109);
    QByteArray bytes((1 + fatSectors + directorySectors) * kSector, '\0');
    char *const at = bytes.data();
    std::memcpy(at, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    qToLittleEndian<quint16>(0x3E, at + 0x18);
    qToLittleEndian<quint16>(4, at + 0x1A);
    qToLittleEndian<quint16>(0xFFFE, at + 0x1C);
    qToLittleEndian<quint16>(12, at + 0x1E); // sectors of 2^12 bytes
    qToLittleEndian<quint16>(6, at + 0x20);
    qToLittleEndian<quint32>(quint32(directorySectors), at + 0x28);
    qToLittleEndian<quint32>(quint32(fatSectors), at + 0x2C);
    qToLittleEndian<quint32>(quint32(fatSectors), at + 0x30); // the directory follows the table
    qToLittleEndian<quint32>(4096, at + 0x38);
    qToLittleEndian<quint32>(0xFFFFFFFE, at + 0x3C);
    qToLittleEndian<quint32>(0xFFFFFFFE, at + 0x44);
    for (qsizetype i = 0; i < 109; ++i)
        qToLittleEndian<quint32>(i < fatSectors ? quint32(i) : kNone, at + 0x4C + 4 * i);
    char *const fat = at + kSector;
    for (qsizetype s = 0; s < fatSectors * kPerFat; ++s) {
        quint32 next = kNone;
        if (s < fatSectors)
            next = 0xFFFFFFFD; // a FAT sector
        else if (s < fatSectors + directorySectors)
            next = s + 1 < fatSectors + directorySectors ? quint32(s + 1) : 0xFFFFFFFE;
        qToLittleEndian<quint32>(next, fat + 4 * s);
    }
    char *const directory = at + (1 + fatSectors) * kSector;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        char *const e = directory + 128 * i;
        const Entry &entry = entries[i];
        const QString name = entry.name.left(31);
        for (qsizetype c = 0; c < name.size(); ++c)
            qToLittleEndian<quint16>(name[c].unicode(), e + 2 * c);
        qToLittleEndian<quint16>(quint16(2 * (name.size() + 1)), e + 0x40);
        e[0x42] = char(entry.type);
        e[0x43] = 1; // black
        qToLittleEndian<quint32>(entry.left, e + 0x44);
        qToLittleEndian<quint32>(entry.right, e + 0x48);
        qToLittleEndian<quint32>(entry.child, e + 0x4C);
        qToLittleEndian<quint32>(0xFFFFFFFE, e + 0x74);
    }
    return bytes;
}

// Storages each inside the one before.
QList<Entry> nested(int count)
{
    QList<Entry> entries {{"Root Entry", 5, kNone, kNone, 1}};
    for (int i = 1; i <= count; ++i)
        entries.append({QStringLiteral("S%1").arg(i), 1, kNone, kNone, i < count ? quint32(i + 1) : kNone});
    return entries;
}

// The root's streams, each the right sibling of the one before.
QList<Entry> chained(int count)
{
    QList<Entry> entries {{"Root Entry", 5, kNone, kNone, 1}};
    for (int i = 1; i <= count; ++i)
        entries.append({QStringLiteral("E%1").arg(i), 2, kNone, i < count ? quint32(i + 1) : kNone});
    return entries;
}

// The root's streams as a balanced tree, as a writer keeps them.
QList<Entry> balanced(int count)
{
    QList<Entry> entries {{"Root Entry", 5}};
    for (int i = 1; i <= count; ++i)
        entries.append({QStringLiteral("E%1").arg(i, 6, 10, QLatin1Char('0')), 2});
    const std::function<quint32(int, int)> link = [&](int low, int high) -> quint32 {
        if (low > high)
            return kNone;
        const int middle = (low + high) / 2;
        entries[middle].left = link(low, middle - 1);
        entries[middle].right = link(middle + 1, high);
        return quint32(middle);
    };
    entries[0].child = link(1, count);
    return entries;
}

// A GRAMS SPC XYXY multifile (each subfile its own X) of one point per
// subfile, floats, built from the format's description.
QByteArray onePointSubfiles(const QList<QPair<float, float>> &points)
{
    QByteArray bytes(512, '\0');
    bytes[0] = char(0x04 | 0x40 | 0x80);
    bytes[1] = char(0x4B);
    bytes[3] = char(-128);
    qToLittleEndian<qint32>(qint32(points.size()), bytes.data() + 24);
    bytes[28] = 3; // nm
    bytes[29] = 2; // absorbance
    for (const auto &[x, y] : points) {
        QByteArray subfile(40, '\0');
        subfile[1] = char(-128);
        qToLittleEndian<qint32>(1, subfile.data() + 16);
        qToLittleEndian<float>(x, subfile.data() + 32);
        qToLittleEndian<float>(y, subfile.data() + 36);
        bytes += subfile;
    }
    return bytes;
}

} // namespace

class tst_BinaryReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void compoundDirectoryBounds_data();
    void compoundDirectoryBounds();
    void damagedCompoundDocumentSaysWhy_data();
    void damagedCompoundDocumentSaysWhy();
    void fieldReadsPastTheEndAreRefused();
    void fileErrorsInSpanish_data();
    void fileErrorsInSpanish();
    void tableOfSamplesOnDifferentWavelengths();
    void tableOfManyOnePointSubfilesStaysWithinMemory();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

void tst_BinaryReaders::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString tst_BinaryReaders::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_BinaryReaders::compoundDirectoryBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // after "«F»"

    const QString tooDeep
        = QStringLiteral(": el documento compuesto (OLE2) está dañado (directorio demasiado profundo)");
    const QString tooMany
        = QStringLiteral(": el documento compuesto (OLE2) tiene más de 10000 entradas en su directorio");
    // Read to the end: a container of neither instrument.
    const QString read = QStringLiteral(": documento compuesto (OLE2) que no es de Shimadzu ni de JASCO");
    QTest::newRow("50,000 nested storages") << compoundFile(nested(50000)) << tooDeep;
    QTest::newRow("a chain of 50,000 siblings") << compoundFile(chained(50000)) << tooDeep;
    QTest::newRow("a balanced directory of 100,000 entries") << compoundFile(balanced(100000)) << tooMany;
    // The root is at depth 1.
    QTest::newRow("storages nested to depth 256") << compoundFile(nested(255)) << read;
    QTest::newRow("storages nested to depth 257") << compoundFile(nested(256)) << tooDeep;
    QTest::newRow("a chain of 255 siblings") << compoundFile(chained(255)) << read;
    QTest::newRow("10,000 entries, the root counted") << compoundFile(balanced(9999)) << read;
    QTest::newRow("10,001 entries") << compoundFile(balanced(10000)) << tooMany;
}

void tst_BinaryReaders::compoundDirectoryBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = write(QStringLiteral("hostil.spc"), bytes);
    const QString said = m_dir.filePath(QStringLiteral("mensaje.txt"));
    // In a child process: a walk that overflows the stack is a failed row.
    const QString fate = testing::runLimited(std::size_t(512) << 20, 60, [&] {
        QFile out(said);
        return out.open(QIODevice::WriteOnly)
                && out.write(refusal([&] { spectra::readSpectrumFile(path.toStdString()); }).toUtf8()) >= 0
            ? 0
            : 1;
    });
    QCOMPARE(fate, QStringLiteral("exit 0"));
    QFile in(said);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(in.readAll()), "«" + path + "»" + message);
}

void tst_BinaryReaders::damagedCompoundDocumentSaysWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QByteArray shimadzu = fileBytes("UV-2600_labeled_DNA.spc"); // 512-byte sectors
    const quint32 directoryAt = 512 * (qFromLittleEndian<quint32>(shimadzu.constData() + 0x30) + 1);
    const qsizetype xData = shimadzu.indexOf(QByteArray("X\0 \0D\0a\0t\0a\0.\0\x31\0", 16));
    QVERIFY(xData > 0);

    // Found by libgsf as it reads the stream, and reported in its log.
    QByteArray longStream = shimadzu;
    qToLittleEndian<quint32>(3000, longStream.data() + xData + 0x78);
    QTest::newRow("a stream longer than its sectors")
        << longStream << "un flujo ocupa menos sectores de los que dice su tamaño";
    // Refused by libgsf as it opens the file.
    QByteArray miniSectors = shimadzu;
    qToLittleEndian<quint16>(10, miniSectors.data() + 0x20); // mini sectors larger than the sectors
    QTest::newRow("mini sectors larger than the sectors") << miniSectors << "tamaño de sector no válido";
    // Found before libgsf is given the file.
    QTest::newRow("cut inside the directory")
        << shimadzu.left(4096) << "el directorio pasa del final del archivo";
    QByteArray sectorSize = shimadzu;
    qToLittleEndian<quint16>(20, sectorSize.data() + 0x1E);
    QTest::newRow("sectors of 1 MiB") << sectorSize << "tamaño de sector no válido (2^20 bytes)";
    QByteArray nowhere = shimadzu;
    qToLittleEndian<quint32>(5000, nowhere.data() + xData + 0x48);
    QTest::newRow("a sibling link to no entry")
        << nowhere << "una entrada del directorio enlaza con otra que no existe";
    QByteArray unmarkedRoot = shimadzu;
    unmarkedRoot[directoryAt + 0x42] = 1;
    QTest::newRow("a root entry marked as a storage")
        << unmarkedRoot << "la raíz del directorio no está marcada como tal";
}

void tst_BinaryReaders::damagedCompoundDocumentSaysWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = write(QStringLiteral("dañado.spc"), bytes);
    QString text;
    const QByteArray logged
        = standardErrorOf([&] { text = refusal([&] { spectra::readSpectrumFile(path.toStdString()); }); });
    QCOMPARE(text, "«" + path + "»: el documento compuesto (OLE2) está dañado (" + reason + ")");
    QCOMPARE(logged, QByteArray());
}

void tst_BinaryReaders::fieldReadsPastTheEndAreRefused()
{
    const std::string bytes("\x01\x02\x03\x04\x05", 5);
    const spectra::BinaryFields fields(bytes, true, "«f»: archivo X incompleto");
    QCOMPARE(fields.get<std::uint32_t>(1), 0x02030405u); // the last four bytes, big-endian
    double values[2] = {};
    fields.getScaled<std::int16_t>(1, 2, 1.0, values);
    QCOMPARE(values[1], double(0x0405));

    const std::pair<const char *, std::function<void()>> overruns[] = {
        {"a number one byte past the end", [&] { fields.get<std::uint32_t>(2); }},
        {"a byte at the end", [&] { fields.get<std::uint8_t>(5); }},
        {"an offset near 2^64", [&] { fields.get<std::uint8_t>(std::numeric_limits<std::uint64_t>::max()); }},
        {"values whose last one overruns", [&] { fields.getScaled<std::int16_t>(0, 3, 1.0, values); }},
        {"a count whose bytes overflow 64 bits",
         [&] { fields.getScaled<float>(0, std::uint64_t(1) << 62, 1.0, values); }},
        {"a text field past the end", [&] { fields.text(3, 3); }},
    };
    for (const auto &[what, read] : overruns)
        QVERIFY2(refusal(read) == QStringLiteral("«f»: archivo X incompleto"), what);
}

void tst_BinaryReaders::fileErrorsInSpanish_data()
{
    QTest::addColumn<QString>("path"); // in the test's folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("ENOENT") << "falta.spc"
                            << "no existe";
    QTest::newRow("ENOTDIR") << "archivo.csv/muestra.spc"
                             << "una parte de la ruta no es una carpeta";
    QTest::newRow("ELOOP") << "bucle-a"
                           << "la ruta tiene demasiados enlaces simbólicos";
    QTest::newRow("ENAMETOOLONG") << QString(300, 'n') << "el nombre es demasiado largo";
}

void tst_BinaryReaders::fileErrorsInSpanish()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    write(QStringLiteral("archivo.csv"), "nm;A\n");
    QFile::link(m_dir.filePath("bucle-b"), m_dir.filePath("bucle-a"));
    QFile::link(m_dir.filePath("bucle-a"), m_dir.filePath("bucle-b"));
    const QString full = m_dir.filePath(path);
    QCOMPARE(refusal([&] { spectra::readSpectrumFile(full.toStdString()); }),
             "No se puede abrir «" + full + "»: " + reason);
}

void tst_BinaryReaders::tableOfSamplesOnDifferentWavelengths()
{
    // Each subfile its own wavelength, the third back at the first's: a
    // row per wavelength, a cell per sample, empty where it has none.
    const QByteArray bytes = onePointSubfiles({{401, 0.5f}, {400, 0.25f}, {401, 0.125f}});
    const spectra::ReadFile read = spectra::readRawSpectrumBytes(
        std::string_view(bytes.constData(), std::size_t(bytes.size())), "m.spc", spectra::ValueKind::Detect);
    QCOMPARE(QString::fromStdString(tools::spectrumTable(read.samples, "m.spc").text()),
             QStringLiteral("nm\tm\tm 2\tm 3\n"
                            "400\t\t0.25\t\n"
                            "401\t0.5\t\t0.125\n"));
}

void tst_BinaryReaders::tableOfManyOnePointSubfilesStaysWithinMemory()
{
    // 4,000 subfiles of 40 bytes: a table of 4,000 rows of 4,000 cells,
    // 16 MB of text, written as it is laid out; laid out whole, a cell of
    // 16 bytes each took 256 MB.
    QList<QPair<float, float>> points;
    for (int i = 0; i < 4000; ++i)
        points.append({380.0f + float(i) * 0.1f, 0.5f});
    const QString path = write(QStringLiteral("muchas.spc"), onePointSubfiles(points));
    const QString output = m_dir.filePath(QStringLiteral("tabla.txt"));
    // The sanitizers' allocator serves small blocks from address space it
    // reserved at start, out of reach of runLimited's limit: the child
    // measures its resident memory's growth as well.
    const QString fate = testing::runLimited(std::size_t(256) << 20, 60, [&] {
        const qint64 before = residentKiB("VmRSS:");
        std::FILE *out = std::fopen(output.toLocal8Bit().constData(), "w");
        const std::string file = path.toStdString();
        const std::string_view arguments[] = {"--read-spectrum", file};
        const int code = tools::runReadSpectrum(arguments, out, stderr);
        std::fclose(out);
        return code != 0 ? code : residentKiB("VmHWM:") - before > (32 << 10) ? 5 : 0;
    });
    QCOMPARE(fate, QStringLiteral("exit 0"));
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray table = file.readAll();
    QVERIFY(table.startsWith("nm\tmuchas\tmuchas 2\t"));
    QVERIFY(table.contains("\n380\t0.5" + QByteArray(3999, '\t') + "\n"));
    QCOMPARE(table.count('\n'), 4001);
    QCOMPARE(table.count('\t'), 4001 * 4000);
}

QTEST_APPLESS_MAIN(tst_BinaryReaders)
#include "tst_binaryreaders.moc"
