// Another program reads what the JCAMP-DX writer wrote: cheminfo's
// jcampconverter (npm, installed by scripts/install-deps.sh into
// tests/jcampcheck), run with node, must find the same samples, wavelengths
// and absorbances (to the written precision) in the files in DIFDUP form.
// (It reads no ##XYPOINTS= table, the standard's label for the uneven
// wavelengths the writer keeps as measured; only ##XYDATA= and
// ##PEAK TABLE=, so those files are not checked here.)

#include "externalprogram.h"
#include "spectra/jcampwriter.h"
#include "winespectrum.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(std::vector<spectra::Spectrum>)

namespace {

const QString kCheck = QStringLiteral(ZINTRA_SOURCE_DIR "/tests/jcampcheck");

} // namespace

class TestJcampConverter : public QObject
{
    Q_OBJECT

private slots:
    void readsOurFiles_data();
    void readsOurFiles();
};

void TestJcampConverter::readsOurFiles_data()
{
    QTest::addColumn<std::vector<spectra::Spectrum>>("spectra");
    QTest::addColumn<double>("precision"); // half the YFACTOR written

    QTest::newRow("LINK file, DIFDUP, 5, 0.5 and 1 nm, absorbances past 2.15")
        << std::vector<spectra::Spectrum> {testwines::wine("Tinto joven", 0.9, 0.5, 0.2),
                                           testwines::wine("Rosado", 0.3, 0.2, 0.1, 0.5),
                                           testwines::wine("Denso", 4, 2, 1, 1)}
        << 5e-9;
    QTest::newRow("one spectrum, no LINK block")
        << std::vector<spectra::Spectrum> {testwines::wine("Blanco", 0.05, 0.3, 0.01)} << 5e-10;
}

void TestJcampConverter::readsOurFiles()
{
    QFETCH(std::vector<spectra::Spectrum>, spectra);
    QFETCH(double, precision);
    const QString node = findProgram(QStringLiteral("node"));
    SKIP_OR_FAIL_IF_MISSING(node, "Node.js (Debian package nodejs)");
    SKIP_OR_FAIL_IF_MISSING(
        QDir(kCheck + "/node_modules/jcampconverter").exists() ? kCheck : QString(),
        "jcampconverter (npm; scripts/install-deps.sh installs it into tests/jcampcheck)");

    QTemporaryDir dir;
    const QString file = dir.path() + "/vinos.jdx";
    spectra::writeJcampDxFile(file.toStdString(), spectra);
    const ToolResult read = runTool(node, {kCheck + "/read.mjs", file});
    QVERIFY2(read.exitCode == 0, qPrintable(read.output));
    QJsonParseError error;
    const QJsonArray blocks = QJsonDocument::fromJson(read.output.toUtf8(), &error).array();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(read.output.left(500)));
    QCOMPARE(blocks.size(), qsizetype(spectra.size()));
    for (std::size_t k = 0; k < spectra.size(); ++k) {
        const QJsonObject block = blocks[qsizetype(k)].toObject();
        QCOMPARE(block["title"].toString(), QString::fromStdString(spectra[k].name));
        QCOMPARE(block["xUnits"].toString(), QString("NANOMETERS"));
        QCOMPARE(block["yUnits"].toString(), QString("ABSORBANCE"));
        const QJsonArray x = block["x"].toArray(), y = block["y"].toArray();
        const std::vector<double> &wavelengths = *spectra[k].wavelengths;
        QCOMPARE(x.size(), qsizetype(wavelengths.size()));
        QCOMPARE(y.size(), qsizetype(wavelengths.size()));
        double worstX = 0, worstY = 0;
        for (std::size_t i = 0; i < wavelengths.size(); ++i) {
            worstX = std::max(worstX, std::abs(x[qsizetype(i)].toDouble() - wavelengths[i]));
            worstY = std::max(worstY, std::abs(y[qsizetype(i)].toDouble() - spectra[k].absorbances[i]));
        }
        QVERIFY2(worstX <= 1e-9, qPrintable(QString::number(worstX)));
        // jcampconverter multiplies by YFACTOR rather than dividing: a last
        // bit's difference besides the rounding.
        QVERIFY2(worstY <= precision * (1 + 1e-6) + 1e-15, qPrintable(QString::number(worstY)));
    }
}

QTEST_APPLESS_MAIN(TestJcampConverter)
#include "tst_jcampconverter.moc"
