// The watched instrument folder on real files in a temporary folder: a file
// is reported once, whole, by its bytes; the state survives a restart.

#include "platform/error.h"
#include "spectra/folderwatch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Two samples on 380–780 nm every 5 nm, the second's absorbance `rose`.
QByteArray spectrumBytes(const char *rose = "0,1")
{
    QByteArray text = "nm;Tinto;Rosado\n";
    for (int nm = 380; nm <= 780; nm += 5)
        text += QByteArray::number(nm) + ";0,3;" + rose + '\n';
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_FolderWatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileWrittenInPiecesIsReadOnceWhole();
    void bytesDecideWhatIsNew();
    void refusedFileIsReportedWithItsMessage();
    void ignoredName_data();
    void ignoredName();
    void ignoredNamesAreNeverRead();
    void scanAloneFindsAFile();
    void restartReadsOnlyWhatCameMeanwhile();
    void missingFolderIsRefused();
    void summary_data();
    void summary();

private:
    // A watcher on m_folder whose reports land in m_reports.
    std::unique_ptr<spectra::FolderWatcher> watch(int settleMs = 60, bool notifications = true,
                                                  const QString &stateFile = {});
    QString file(const char *name) const { return m_folder.filePath(QString::fromUtf8(name)); }
    std::unique_ptr<QTemporaryDir> m_dir;
    QDir m_folder;
    QList<spectra::WatchedFile> m_reports;
};

void tst_FolderWatch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("equipo")));
    m_folder = QDir(m_dir->filePath(QStringLiteral("equipo")));
    m_reports.clear();
}

void tst_FolderWatch::cleanup()
{
    m_dir.reset();
}

std::unique_ptr<spectra::FolderWatcher> tst_FolderWatch::watch(int settleMs, bool notifications,
                                                               const QString &stateFile)
{
    spectra::WatchSettings settings;
    settings.folder = m_folder.path();
    settings.stateFile = stateFile;
    settings.settleMs = settleMs;
    settings.scanMs = 150;
    settings.notifications = notifications;
    auto watcher = std::make_unique<spectra::FolderWatcher>(
        settings, [this](const spectra::WatchedFile &file) { m_reports.append(file); });
    watcher->start();
    return watcher;
}

void tst_FolderWatch::fileWrittenInPiecesIsReadOnceWhole()
{
    // The instrument writes a third of the file every 300 ms: each pause is
    // well under the settle interval, so no part alone is ever read (a part
    // alone would be refused for not covering 380–780 nm).
    const auto watcher = watch(900);
    const QByteArray bytes = spectrumBytes();
    QFile out(file("muestra1.csv"));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const qsizetype third = bytes.size() / 3;
    for (int part = 0; part < 3; ++part) {
        out.write(bytes.mid(part * third, part == 2 ? -1 : third));
        QTest::qWait(300);
    }
    out.close();
    QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 1, 4000);
    QTest::qWait(1000); // and nothing more
    QCOMPARE(m_reports.size(), 1);
    const spectra::WatchedFile &report = m_reports.first();
    QCOMPARE(report.refusal, std::string());
    QVERIFY(report.read);
    QCOMPARE(report.read->spectra.size(), std::size_t(2));
    QCOMPARE(report.read->spectra[1].wavelengths->size(), std::size_t(81));
    QCOMPARE(report.path, file("muestra1.csv"));
    QCOMPARE(report.sha256,
             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString());
}

void tst_FolderWatch::bytesDecideWhatIsNew()
{
    const auto watcher = watch();
    QVERIFY(writeFile(file("a.csv"), spectrumBytes()));
    QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 1, 3000);

    // The same bytes again, as a copy and after a rename: nothing new.
    QVERIFY(writeFile(file("copia.csv"), spectrumBytes()));
    QVERIFY(QFile::rename(file("a.csv"), file("renombrado.csv")));
    QTest::qWait(500);
    QCOMPARE(m_reports.size(), 1);

    // Rewritten in place with other bytes, as an instrument saves a scan
    // again under the same name: read again.
    QVERIFY(writeFile(file("renombrado.csv"), spectrumBytes("0,2")));
    QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 2, 3000);
    QCOMPARE(m_reports[1].path, file("renombrado.csv"));
    QVERIFY(m_reports[1].read);
    QVERIFY(m_reports[1].sha256 != m_reports[0].sha256);
    // Back to the first bytes: those were read already.
    QVERIFY(writeFile(file("renombrado.csv"), spectrumBytes()));
    QTest::qWait(500);
    QCOMPARE(m_reports.size(), 2);
}

void tst_FolderWatch::refusedFileIsReportedWithItsMessage()
{
    const auto watcher = watch();
    QVERIFY(writeFile(file("mal.csv"), "hola\nesto no es un espectro\n"));
    QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 1, 3000);
    QVERIFY(!m_reports[0].read);
    QCOMPARE(QString::fromStdString(m_reports[0].refusal),
             QStringLiteral("«%1»: no se reconoce la disposición de los datos").arg(file("mal.csv")));
    // Reported once, not at every scan.
    QTest::qWait(500);
    QCOMPARE(m_reports.size(), 1);
}

void tst_FolderWatch::ignoredName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ignored");
    QTest::newRow("hidden") << ".muestra.csv" << true;
    QTest::newRow("office lock") << "~$informe.xlsx" << true;
    QTest::newRow("temporary") << "muestra.csv.tmp" << true;
    QTest::newRow("temporary in capitals") << "MUESTRA.TMP" << true;
    QTest::newRow("partial copy") << "muestra.csv.part" << true;
    QTest::newRow("tmp inside the name") << "muestra.tmp.csv" << false;
    QTest::newRow("tilde not at the start") << "a~$b.csv" << false;
    QTest::newRow("ordinary") << "muestra1.csv" << false;
}

void tst_FolderWatch::ignoredName()
{
    QFETCH(QString, name);
    QFETCH(bool, ignored);
    QCOMPARE(spectra::ignoredName(name), ignored);
}

void tst_FolderWatch::ignoredNamesAreNeverRead()
{
    const auto watcher = watch();
    for (const char *name : {".oculto.csv", "~$bloqueo.csv", "copia.tmp", "descarga.part"})
        QVERIFY(writeFile(file(name), spectrumBytes(name)));
    QTest::qWait(300);
    // Written after them, so that its report shows they were looked past.
    QVERIFY(writeFile(file("muestra.csv"), spectrumBytes()));
    QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 1, 3000);
    QTest::qWait(300);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports[0].path, file("muestra.csv"));
}

void tst_FolderWatch::scanAloneFindsAFile()
{
    // As on a network share that sends no notifications.
    const auto watcher = watch(60, false);
    QVERIFY(writeFile(file("red.csv"), spectrumBytes()));
    QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 1, 3000);
    QVERIFY(m_reports[0].read);
}

void tst_FolderWatch::restartReadsOnlyWhatCameMeanwhile()
{
    const QString state = m_dir->filePath(QStringLiteral("estado/espectros.txt"));
    // Months of old scans are there when the folder is first chosen.
    QVERIFY(writeFile(file("antiguo.csv"), spectrumBytes("0,5")));
    QVERIFY(writeFile(file("antiguo-mal.csv"), "no es un espectro\n"));
    {
        const auto first = watch(60, true, state);
        QCOMPARE(first->baseline(), 2);
        QVERIFY(writeFile(file("hoy.csv"), spectrumBytes()));
        QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 1, 3000);
        QTest::qWait(300);
        QCOMPARE(m_reports.size(), 1);
    }
    // While the program is closed: a new scan, and a copy of one read.
    QVERIFY(writeFile(file("mientras.csv"), spectrumBytes("0,7")));
    QVERIFY(writeFile(file("hoy-copia.csv"), spectrumBytes()));
    m_reports.clear();
    const auto second = watch(60, true, state);
    QCOMPARE(second->baseline(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 1, 3000);
    QTest::qWait(300);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports[0].path, file("mientras.csv"));
}

void tst_FolderWatch::missingFolderIsRefused()
{
    spectra::WatchSettings settings;
    settings.folder = m_dir->filePath(QStringLiteral("no-existe"));
    spectra::FolderWatcher watcher(settings, [](const spectra::WatchedFile &) {});
    try {
        watcher.start();
        QFAIL("started on a folder that is not there");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()),
                 QStringLiteral("«%1» no es una carpeta").arg(settings.folder));
    }
    QVERIFY(!watcher.running());
}

void tst_FolderWatch::summary_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("from"); // nm, every 5 nm
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    // A = 0.30 everywhere in 10 mm: L* 76,1 with a* = b* = 0 (the
    // reference method's worked example); a* and b* near 0 never "-0,0".
    const QString clear = QStringLiteral("L* 76,1 a* 0,0 b* 0,0 (espectro completo)");
    QTest::newRow("one sample") << 1 << 380 << 780 << QStringLiteral("1 muestra: m1 ") + clear;
    QTest::newRow("as many as are named")
        << 3 << 380 << 780 << QStringLiteral("3 muestras: m1 %1; m2 %1; m3 %1").arg(clear);
    QTest::newRow("the rest counted")
        << 5 << 380 << 780 << QStringLiteral("5 muestras: m1 %1; m2 %1; m3 %1; y 2 más").arg(clear);
    QTest::newRow("a 400-700 nm scan: the abridged colour, said")
        << 1 << 400 << 700
        << QStringLiteral("1 muestra: m1 L* 76,1 a* 0,0 b* 0,0 (espectro abreviado 400–700 nm)");
    QTest::newRow("no colour: what it allows")
        << 1 << 440 << 640
        << QStringLiteral("1 muestra: m1: sin color CIELab, permite solo el método de 4 longitudes de onda");
}

void tst_FolderWatch::summary()
{
    QFETCH(int, samples);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    auto wavelengths = std::make_shared<std::vector<double>>();
    for (int nm = from; nm <= to; nm += 5)
        wavelengths->push_back(nm);
    std::vector<spectra::Spectrum> samplesRead;
    for (int i = 0; i < samples; ++i) {
        spectra::Spectrum &spectrum = samplesRead.emplace_back();
        spectrum.name = "m" + std::to_string(i + 1);
        spectrum.wavelengths = wavelengths;
        spectrum.absorbances.assign(wavelengths->size(), 0.30);
    }
    QCOMPARE(QString::fromStdString(spectra::computedSummary(samplesRead, 10, 10)), expected);
}

QTEST_GUILESS_MAIN(tst_FolderWatch)
#include "tst_folderwatch.moc"
