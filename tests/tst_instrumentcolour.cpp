// Every real instrument file a lab may bring, read as the Espectros window
// and zintra-calc --spectra read it: each sample reaches the colour its
// wavelengths allow (complete or abridged), or says which methods it still
// allows; a file refused says why and what to do. The files are the real
// ones in tests/data/instruments (PROVENANCE.md there).

#include "colour/formatocelda.h"
#include "platform/error.h"
#include "spectra/methods.h"
#include "spectra/reader.h"

#include <QTest>

#include <algorithm>
#include <string>

namespace {

const QString kData = QStringLiteral(ZINTRA_SOURCE_DIR "/tests/data/instruments/");

// One line for a file: each sample's method and L* (10 mm referred to
// 10 mm), or what it still allows; or the refusal, whose problems come
// one a line.
QString outcome(const QString &file)
{
    std::string text;
    try {
        for (const spectra::Spectrum &spectrum : spectra::readSpectrumFile((kData + file).toStdString())) {
            const spectra::Methods methods = spectra::methodsOf(spectrum);
            text += (text.empty() ? "" : "; ") + spectrum.name + ": ";
            if (!methods.hasColour()) {
                text += spectra::allowedText(methods);
                continue;
            }
            const colour::Coordenadas c = spectra::allowedColour(spectrum, methods, 10, 10);
            text += (methods.colour == spectra::ColourMethod::Full
                         ? std::string("completo")
                         : "abreviado " + spectra::rangeText(methods))
                + " L* " + colour::FormatoCelda(c.L, 3, 1);
        }
    } catch (const platform::Error &error) {
        // A long list of problems: its first and last lines and how many.
        text = error.text();
        if (const auto lines = std::count(text.begin(), text.end(), '\n') + 1; lines > 2)
            text = text.substr(0, text.find('\n')) + " […] " + text.substr(text.rfind('\n') + 1) + " ("
                + std::to_string(lines) + " líneas)";
        text = "rechazado: " + text;
    }
    return QString::fromStdString(text).replace(kData, QString());
}

} // namespace

class tst_InstrumentColour : public QObject
{
    Q_OBJECT

private slots:
    void everyRealFileReachesAColourOrSaysWhy_data();
    void everyRealFileReachesAColourOrSaysWhy();
};

void tst_InstrumentColour::everyRealFileReachesAColourOrSaysWhy_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Shimadzu UV-2600, 231-745 nm") << "UV-2600_labeled_DNA.spc"
                                                  << "RawData: abreviado 380–745 L* 92.0";
    QTest::newRow("Shimadzu's own text export of it") << "UV-2600_labeled_DNA.csv"
                                                      << "spc: abreviado 380–745 L* 92.0";
    QTest::newRow("JASCO V-730, 400-700 nm, baseline a hair below 0") << "uvvis_abs.jws"
                                                                      << "test: abreviado 400–700 L* 100.0";
    QTest::newRow("JASCO's text export of it") << "uvvis_abs.txt"
                                               << "uvvis_abs: abreviado 400–700 L* 100.0";
    QTest::newRow("JASCO %T") << "uvvis_trans.jws"
                              << "test: abreviado 400–700 L* 100.0";
    QTest::newRow("JASCO %R")
        << "uvvis_refl.jws"
        << "rechazado: «uvvis_refl.jws»: el eje Y del archivo JASCO está en reflectancia (%R); ZINTRA "
           "necesita absorbancia o transmitancia (elija qué son los valores)";
    QTest::newRow("JASCO CSV export, 500-1000 nm, baseline at -0.1")
        << "uvvis_test.csv"
        << "rechazado: «uvvis_test.csv», línea 19: absorbancia negativa (-0,09836), más allá del ruido de la "
           "línea base (-0,01) y 1000 puntos más — si son transmitancias, elija «Transmitancias (%)» en "
           "Valores (--transmittance en zintra-calc); si son absorbancias, repita el blanco y la medida";
    QTest::newRow("JASCO CD with HT and absorbance") << "001Hg.jws"
                                                     << "HK14_CN: no permite ningún método";
    QTest::newRow("JASCO CD with HT alone")
        << "BGR20190312_5294.jws"
        << "rechazado: «BGR20190312_5294.jws»: el archivo JASCO tiene los canales dicroísmo circular (mdeg) "
           "y tensión HT (V); ZINTRA necesita absorbancia o transmitancia";
    QTest::newRow("JASCO fluorescence")
        << "sample_fluorescence.jws"
        << "rechazado: «sample_fluorescence.jws»: el eje Y del archivo JASCO está en intensidad de "
           "fluorescencia; ZINTRA necesita absorbancia o transmitancia (elija qué son los valores)";
    QTest::newRow("JASCO .jwb of eight spectra")
        << "2022_05_14-1.jwb"
        << "2022_05_14-1 1: abreviado 400–780 L* 84.2; 2022_05_14-1 2: abreviado 400–780 L* 84.2; "
           "2022_05_14-1 3: abreviado 400–780 L* 82.1; 2022_05_14-1 4: abreviado 400–780 L* 80.0; "
           "2022_05_14-1 5: abreviado 400–780 L* 81.2; 2022_05_14-1 6: abreviado 400–780 L* 81.9; "
           "2022_05_14-1 7: abreviado 400–780 L* 82.2; 2022_05_14-1 8: abreviado 400–780 L* 82.1";
    QTest::newRow("JASCO infrared, cm-1")
        << "legacy_abs_512.jws"
        << "rechazado: «legacy_abs_512.jws»: el eje X del archivo JASCO está en cm-1; ZINTRA necesita nm";
    QTest::newRow("Cary dye, 200-900 nm") << "CuPCtS_H2O_vis.csv"
                                          << "sample1: completo L* 86.0";
    QTest::newRow("Cary filters, Abs and %T, opaque bands at -0.06 %T")
        << "filters.csv"
        << "600LP: completo L* 42.1; 600LP1: no permite ningún método; 600LP2: permite solo el método de 4 "
           "longitudes de onda; 550LP: permite solo el método de 4 longitudes de onda; 600SP800N: permite "
           "solo el método de 4 longitudes de onda; 600SP800N1: permite solo el método de 4 longitudes de "
           "onda; 530SP: permite solo el método de 4 longitudes de onda; GSBS: permite solo el método de 4 "
           "longitudes de onda; 550LP2: permite solo el método de 4 longitudes de onda; 530SP2: abreviado "
           "380–750 L* 61.7; 530SP_HI: no permite ningún método";
    QTest::newRow("GRAMS multifile in nm, baseline below -0.01")
        << "m_evenz.spc"
        << "rechazado: «m_evenz.spc», muestra «Multiple data arrays (multifile), even Z spacing, even X "
           "spacing 5»: absorbancia negativa (-0,01363), más allá del ruido de la línea base (-0,01) y 1 "
           "punto más […] «m_evenz.spc», muestra «Multiple data arrays (multifile), even Z spacing, even X "
           "spacing 31»: absorbancia negativa (-0,01163), más allá del ruido de la línea base (-0,01) — si "
           "son transmitancias, elija «Transmitancias (%)» en Valores (--transmittance en zintra-calc); si "
           "son absorbancias, repita el blanco y la medida (22 líneas)";
    QTest::newRow("GRAMS in cm-1")
        << "s_evenx.spc"
        << "rechazado: «s_evenx.spc»: el eje X del archivo GRAMS SPC está en cm-1; ZINTRA necesita nm";
    QTest::newRow("GRAMS in minutes")
        << "s_xy.spc"
        << "rechazado: «s_xy.spc»: el eje X del archivo GRAMS SPC está en minutos; ZINTRA necesita nm";
    QTest::newRow("GRAMS in m/z")
        << "m_xyxy.spc"
        << "rechazado: «m_xyxy.spc»: el eje X del archivo GRAMS SPC está en m/z; ZINTRA necesita nm";
}

void tst_InstrumentColour::everyRealFileReachesAColourOrSaysWhy()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QCOMPARE(outcome(file), expected);
}

QTEST_APPLESS_MAIN(tst_InstrumentColour)
#include "tst_instrumentcolour.moc"
