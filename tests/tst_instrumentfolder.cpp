// The instrument's folder in the Espectros window, driven through its
// controls: the folder chosen, its files becoming rows, logged and
// recorded; the watch following the window or "siempre"; and the main
// window watching from after start-up with the Espectros window not made.

#include "app/windows/instrumentfolderpanel.h"
#include "app/windows/instrumentwatch.h"
#include "app/windows/spectrawindow.h"
#include "app/windows/statusline.h"
#include "fakeresultstable.h"
#include "platform/usersettings.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

QByteArray spectrumBytes(const char *rose)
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

QStringList logRow(const QTreeWidget *log, int row)
{
    QStringList texts;
    for (int c = 0; c < log->columnCount(); ++c)
        texts << log->topLevelItem(row)->text(c);
    return texts;
}

} // namespace

class tst_InstrumentFolder : public QObject, public MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void folderFilesBecomeRowsLoggedAndRecorded();
    void mnemonicsClashWithNone();
    void mainWindowWatchesAfterStartUp();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void tst_InstrumentFolder::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // settings and state stay out of the user's
}

void tst_InstrumentFolder::init()
{
    const std::unique_ptr<QSettings> settings = platform::openUserSettings();
    settings->remove(QStringLiteral("espectros"));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("equipo")));
    m_folder = m_dir->filePath(QStringLiteral("equipo"));
}

void tst_InstrumentFolder::cleanup()
{
    destroyWindow();
    platform::openUserSettings()->remove(QStringLiteral("espectros"));
    m_dir.reset();
}

void tst_InstrumentFolder::folderFilesBecomeRowsLoggedAndRecorded()
{
    QVERIFY(writeFile(m_folder + QStringLiteral("/ayer.csv"), spectrumBytes("0,5")));
    FakeMessages messages;
    FakeResultsTable table;
    table.referencePath = 2;
    QList<history::Record> records;
    SpectraWindow *window = nullptr;
    app::InstrumentWatch watch([&](const spectra::WatchedFile &file) { window->takeWatchedFile(file); },
                               nullptr);
    watch.setIntervals(60, 150);
    SpectraWindow spectra(
        table, [&](history::Record record) { records.append(std::move(record)); }, messages, nullptr);
    window = &spectra;
    spectra.attachInstrumentWatch(watch);
    app::InstrumentFolderPanel *panel = spectra.CarpetaInstrumento;
    QVERIFY(!panel->Dejar->isEnabled());

    spectra.show();
    messages.folderAnswers.enqueue(m_folder);
    QTest::mouseClick(panel->Carpeta, Qt::LeftButton);
    QVERIFY(watch.running());
    QCOMPARE(platform::openUserSettings()->value(QStringLiteral("espectros/carpeta")).toString(), m_folder);
    QCOMPARE(panel->CarpetaElegida->text(), m_folder);
    // The file already there is said, not imported.
    QCOMPARE(spectra.rows().size(), std::size_t(0));
    QCOMPARE(logRow(panel->Registro, 0).last(),
             QStringLiteral("1 archivo ya estaba en la carpeta: no se importa (se puede con Importar…)"));

    panel->Registrar->click();
    spectra.EspesorMedido->setText(QStringLiteral("1"));
    QVERIFY(writeFile(m_folder + QStringLiteral("/muestra1.csv"), spectrumBytes("0,1")));
    QTRY_COMPARE_WITH_TIMEOUT(spectra.rows().size(), std::size_t(2), 5000);
    // As an import by hand: the window's path, the table's wine type, selected.
    QCOMPARE(spectra.cellText(0, SpectraWindow::Nombre), QStringLiteral("Tinto"));
    QCOMPARE(spectra.cellText(0, SpectraWindow::Espesor), QStringLiteral("1"));
    QCOMPARE(spectra.rows()[0].referencePath, 2);
    QCOMPARE(spectra.cellText(1, SpectraWindow::L), QStringLiteral("83,5"));
    QCOMPARE(spectra.selectedRows(), QList<int>({0, 1}));
    const QString result = QStringLiteral("2 muestras: Tinto L* 57,2 a* 0,0 b* 0,0 (espectro completo); "
                                          "Rosado L* 83,5 a* 0,0 b* 0,0 (espectro completo)");
    QStringList row = logRow(panel->Registro, 0);
    row[0].clear(); // the time
    QCOMPARE(row, QStringList({QString(), "muestra1.csv", "texto", result}));
    QCOMPARE(panel->Estado->text(), QStringLiteral("Importado: muestra1.csv, ") + result);
    // Recorded at once, with the file's fingerprint.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].label, QStringLiteral("Rosado"));
    QCOMPARE(records[1].spectrumSha256, spectra.rows()[1].sourceSha256);
    QCOMPARE(records[1].referencePathMm, 2.0);
    QVERIFY(table.added.isEmpty()); // the results table is the user's to fill

    // A refusal is logged with the reader's message; however long, the
    // status line never widens the window (its tooltip has the whole).
    const QString bad = QStringLiteral("mal-%1.csv").arg(QString(150, QLatin1Char('x')));
    const int width = spectra.width();
    QVERIFY(writeFile(m_folder + QLatin1Char('/') + bad, "hola\n"));
    QTRY_COMPARE_WITH_TIMEOUT(panel->Registro->topLevelItemCount(), 3, 5000);
    QCOMPARE(panel->Estado->text(),
             QStringLiteral("Rechazado: %2: «%1/%2»: no se reconoce la disposición de los datos")
                 .arg(m_folder, bad));
    QCOMPARE(spectra.rows().size(), std::size_t(2));
    QApplication::processEvents();
    QCOMPARE(spectra.width(), width);

    // Closed, the window stops the watch, unless "siempre".
    spectra.close();
    QVERIFY(!watch.running());
    panel->Siempre->click();
    QVERIFY(watch.running());
    QCOMPARE(platform::openUserSettings()->value(QStringLiteral("espectros/vigilarSiempre")).toBool(), true);
    panel->Dejar->click();
    QVERIFY(!watch.running());
    QCOMPARE(panel->CarpetaElegida->text(), QStringLiteral("Ninguna"));
}

void tst_InstrumentFolder::mnemonicsClashWithNone()
{
    FakeMessages messages;
    FakeResultsTable table;
    SpectraWindow spectra(table, {}, messages, nullptr);
    QMap<QChar, QString> taken;
    const auto take = [&](const QString &text) {
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= text.size())
            return;
        const QChar key = text[at + 1].toLower();
        QVERIFY2(!taken.contains(key),
                 qPrintable(QStringLiteral("«%1» and «%2» share Alt+%3").arg(taken[key], text).arg(key)));
        taken[key] = text;
    };
    for (const QAbstractButton *button : spectra.findChildren<QAbstractButton *>())
        take(button->text());
    for (const QLabel *label : spectra.findChildren<QLabel *>())
        if (label->buddy())
            take(label->text());
    for (const QTabWidget *tabs : spectra.findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            take(tabs->tabText(i));
    for (const QChar key : {u'n', u'd', u's', u'h', u'g'})
        QVERIFY2(taken.contains(key), qPrintable(QStringLiteral("no control on Alt+%1").arg(key)));
}

void tst_InstrumentFolder::mainWindowWatchesAfterStartUp()
{
    {
        const std::unique_ptr<QSettings> settings = platform::openUserSettings();
        settings->setValue(QStringLiteral("espectros/carpeta"), m_folder);
        settings->setValue(QStringLiteral("espectros/vigilarSiempre"), true);
    }
    createWindow();
    m_form->show();
    m_form->watchInstrumentFolderSoon();
    QTest::qWait(0);
    QVERIFY(!m_form->watchingInstrumentFolder()); // not on the start-up path
    QTRY_VERIFY_WITH_TIMEOUT(m_form->watchingInstrumentFolder(), 5000);
    QVERIFY(!m_form->spectraWindow()); // made for the first file, not before
    QVERIFY(writeFile(m_folder + QStringLiteral("/muestra1.csv"), spectrumBytes("0,1")));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->spectraWindow() && m_form->spectraWindow()->rows().size() == 2, 5000);
    QVERIFY(!m_form->spectraWindow()->isVisible());
    QVERIFY2(m_form->statusBar()->currentMessage().startsWith(
                 QStringLiteral("Importado: muestra1.csv, 2 muestras: ")),
             qPrintable(m_form->statusBar()->currentMessage()));
}

QTEST_MAIN(tst_InstrumentFolder)
#include "tst_instrumentfolder.moc"
