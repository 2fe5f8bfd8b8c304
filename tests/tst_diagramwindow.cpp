// The pictures in the main window: the empty diagram at start, the markers
// of calculated samples, and the redraw when a cell of the results table is
// selected with the mouse, failures included.

#include "platform/imagecontrol.h"
#include "platform/stringgrid.h"
#include "windowfixture.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const QRgb kCream = qRgb(255, 255, 220);
const QRgb kMint = qRgb(200, 255, 240);
const QRgb kRed = qRgb(255, 0, 0);

QString colourName(QRgb rgb)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

QImage reference(const QString &name)
{
    return QImage(QFINDTESTDATA(QStringLiteral("data/") + name)).convertToFormat(QImage::Format_RGB32);
}

// Empty when `after` is `before` with one marker box added at `at`: only the
// background and red inside the box, some red, nothing changed outside it.
QString markerProblem(const QImage &before, const QImage &after, const QRect &box, QRgb background)
{
    int red = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb is = after.pixel(x, y);
            const QString where = QStringLiteral("%1 at %2,%3").arg(colourName(is)).arg(x).arg(y);
            if (box.contains(x, y)) {
                if (is != background && is != kRed)
                    return where + QStringLiteral(" inside the box");
                red += is == kRed;
            } else if (is != before.pixel(x, y)) {
                return where + QStringLiteral(" outside the box");
            }
        }
    return red > 0 ? QString() : QStringLiteral("no red in the box");
}

} // namespace

class TestDiagramWindow : public QObject, private MainWindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyPicturesAtStart();
    void controlsShowTheBitmapsUnscaled();
    void calculatedSampleIsMarked_data();
    void calculatedSampleIsMarked();
    void selectingARowDrawsItsMarkerAgain();
    void failedSelectionShowsTheErrorAndStays();
    void drawingRepaintsThePicture();

private:
    void calculateRedWine(int times);
    void clickCell(int column, int row);
    QRect markerBox(platform::ImageControl *picture, QPoint at, int n) const;
};

void TestDiagramWindow::init()
{
    createWindow();
    // Shown with the whole content in view, so that the grid has its real
    // size and the pictures are painted.
    m_form->resize(900, 700);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestDiagramWindow::cleanup()
{
    destroyWindow();
}

void TestDiagramWindow::calculateRedWine(int times)
{
    m_form->NomMuestra->setText(QStringLiteral("Tinto"));
    m_form->Espesor->setText(QStringLiteral("1"));
    m_form->PrimLong->setText(QStringLiteral("0.35"));
    m_form->SegLong->setText(QStringLiteral("0.50"));
    m_form->TercLong->setText(QStringLiteral("0.40"));
    m_form->CuartLong->setText(QStringLiteral("0.12"));
    for (int i = 0; i < times; ++i)
        m_form->Calcular->click();
    QCOMPARE(m_messages->errors(), QStringList());
}

void TestDiagramWindow::clickCell(int column, int row)
{
    const QRect cell = m_form->Resultados1->cellRect(column, row);
    QTest::mouseClick(m_form->Resultados1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

QRect TestDiagramWindow::markerBox(platform::ImageControl *picture, QPoint at, int n) const
{
    return QRect(at, picture->canvas().textExtent(QString::number(n)));
}

void TestDiagramWindow::emptyPicturesAtStart()
{
    QVERIFY(m_form->Imagen->image() == reference(QStringLiteral("plano_ab.png")));
    QVERIFY(m_form->Image2->image() == reference(QStringLiteral("escala_l.png")));
}

void TestDiagramWindow::controlsShowTheBitmapsUnscaled()
{
    // Columns and rows 301 and 302 of the plane, and rows 300 to 304 of the
    // scale, are drawn but not seen.
    QCOMPARE(m_form->Imagen->size(), QSize(301, 301));
    QCOMPARE(m_form->Image2->size(), QSize(38, 300));
    QVERIFY(m_form->Imagen->grab().toImage().convertToFormat(QImage::Format_RGB32)
            == m_form->Imagen->image().copy(0, 0, 301, 301));

    // The scale's control is 3 columns wider than its bitmap: there the
    // panel behind it shows.
    const QImage panel = m_form->Panel2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = m_form->Image2->pos();
    QVERIFY(panel.copy(QRect(origin, QSize(35, 300))) == m_form->Image2->image().copy(0, 0, 35, 300));
    for (int x = 35; x < 38; ++x)
        for (const int y : {0, 100, 299}) {
            const QRgb behind = panel.pixel(origin + QPoint(x, y));
            QVERIFY2(behind != kMint && behind != qRgb(192, 192, 192),
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(colourName(behind)).arg(x).arg(y)));
        }
}

void TestDiagramWindow::calculatedSampleIsMarked_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("plane");
    QTest::addColumn<QPoint>("scale");
    QTest::newRow("red wine in row 1") << 1 << QPoint(186, 248) << QPoint(20, 138);
    QTest::newRow("red wine in row 10") << 10 << QPoint(183, 248) << QPoint(17, 138);
}

void TestDiagramWindow::calculatedSampleIsMarked()
{
    QFETCH(int, row);
    QFETCH(QPoint, plane);
    QFETCH(QPoint, scale);

    calculateRedWine(row - 1);
    // The markers of the earlier rows stand where this one will fall.
    const QImage planeBefore = m_form->Imagen->image(), scaleBefore = m_form->Image2->image();
    calculateRedWine(1);
    QCOMPARE(m_form->filaActual(), row + 1);

    const QString planeProblem
        = markerProblem(planeBefore, m_form->Imagen->image(), markerBox(m_form->Imagen, plane, row), kCream);
    QVERIFY2(planeProblem.isEmpty(), qPrintable(planeProblem));
    const QString scaleProblem
        = markerProblem(scaleBefore, m_form->Image2->image(), markerBox(m_form->Image2, scale, row), kMint);
    QVERIFY2(scaleProblem.isEmpty(), qPrintable(scaleProblem));
}

void TestDiagramWindow::selectingARowDrawsItsMarkerAgain()
{
    calculateRedWine(2);
    m_form->DibujarPlanoAB();
    m_form->DibujarEscalaL();
    const QImage planeBefore = m_form->Imagen->image(), scaleBefore = m_form->Image2->image();
    const QStringList stops {m_form->Resultados1->cell(2, 1), m_form->Resultados1->cell(5, 1),
                             m_form->Resultados1->cell(9, 1)};
    // The commas change what Save would write: the table tells its followers
    // (the recovery copies) once, and not again when nothing more changes.
    QSignalSpy changed(m_form.get(), &TForm1::tableChanged);

    clickCell(3, 1);
    QCOMPARE(changed.count(), 1);
    clickCell(4, 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(m_form->Resultados1->currentRow(), 1);
    QCOMPARE(m_form->Resultados1->currentColumn(), 4);
    // X keeps its full stop; L* and b* now hold a comma.
    QCOMPARE(m_form->Resultados1->cell(2, 1), stops[0]);
    QCOMPARE(m_form->Resultados1->cell(5, 1), QString(stops[1]).replace(QLatin1Char('.'), QLatin1Char(',')));
    QCOMPARE(m_form->Resultados1->cell(9, 1), QString(stops[2]).replace(QLatin1Char('.'), QLatin1Char(',')));

    const QString planeProblem = markerProblem(planeBefore, m_form->Imagen->image(),
                                               markerBox(m_form->Imagen, {186, 248}, 1), kCream);
    QVERIFY2(planeProblem.isEmpty(), qPrintable(planeProblem));
    const QString scaleProblem
        = markerProblem(scaleBefore, m_form->Image2->image(), markerBox(m_form->Image2, {20, 138}, 1), kMint);
    QVERIFY2(scaleProblem.isEmpty(), qPrintable(scaleProblem));

    // Row 3 holds no sample (FilaActual is 3): nothing is drawn.
    const QImage planeAfter = m_form->Imagen->image();
    clickCell(3, 3);
    QCOMPARE(m_form->Resultados1->currentRow(), 3);
    QVERIFY(m_form->Imagen->image() == planeAfter);
}

void TestDiagramWindow::failedSelectionShowsTheErrorAndStays()
{
    calculateRedWine(2);
    clickCell(4, 2);
    m_form->DibujarPlanoAB();
    m_form->DibujarEscalaL();
    const QImage planeBefore = m_form->Imagen->image(), scaleBefore = m_form->Image2->image();
    m_form->Resultados1->setCell(8, 1, QString());

    clickCell(2, 1);
    QCOMPARE(m_messages->errors(), QStringList {QStringLiteral("'' is not a valid floating point value")});
    QCOMPARE(m_form->Resultados1->currentRow(), 2);
    QCOMPARE(m_form->Resultados1->currentColumn(), 4);
    QVERIFY(m_form->Imagen->image() == planeBefore);
    QVERIFY(m_form->Image2->image() == scaleBefore);
    QVERIFY2(m_form->Resultados1->cell(9, 1).contains(QLatin1Char(',')),
             qPrintable(m_form->Resultados1->cell(9, 1)));
}

void TestDiagramWindow::drawingRepaintsThePicture()
{
    class PaintCounter : public QObject
    {
    public:
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    QTest::qWait(50);
    m_form->Image2->installEventFilter(&counter);
    m_form->DibujarMarca(1, 40.75, 0.56, 51.5);
    QTRY_VERIFY(counter.paints > 0);
}

QTEST_MAIN(TestDiagramWindow)
#include "tst_diagramwindow.moc"
