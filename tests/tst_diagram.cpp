/*
 * Checks the a*-b* plane and the L* scale, and the number markers on them, down to single pixels.
 * Pictures are drawn into canvases in memory and read back: the empty ones are compared with
 * stored reference images and with tables of pixels, while markers are located by the
 * brush-coloured box they fill. The marker tests go from the position arithmetic through drawing
 * one marker to redrawing it from the text cells of a table row. Text extents and reference images
 * depend on the installed fonts, so initTestCase checks those first.
 */
#include "diagram/markers.h"
#include "diagram/plano.h"
#include "platform/canvas.h"
#include "platform/error.h"

#include <QDir>
#include <QFontInfo>
#include <QTest>

using platform::Canvas;

// Set ZINTRA_WRITE_REFERENCES to a folder to write the reference pictures
// there instead of comparing with them (after a deliberate change of the
// drawing, or of the fonts).

namespace {

const QRgb kCream = qRgb(255, 255, 220); // the plane's background
const QRgb kMint = qRgb(200, 255, 240); // the scale's background
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kNavy = qRgb(0, 0, 128);
const QRgb kRed = qRgb(255, 0, 0);

// The values must stay 0 and 1: the test tables carry them as int, and 1 - picture selects the
// other picture.
enum Picture { Plane, Scale };

QString colourName(QRgb rgb)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

void drawPicture(Canvas &canvas, Picture picture)
{
    if (picture == Plane)
        diagram::drawPlaneAB(canvas);
    else
        diagram::drawScaleL(canvas);
}

// Blank canvases in the state the empty pictures leave (background brush,
// bold font), so that every pixel a marker's box covers shows, and only those.
void prepareBlank(Canvas &plane, Canvas &scale)
{
    // 303 by 303 and 35 by 305 are the pictures' own sizes. The blank surface must not have the
    // brush colour, because paintedBox takes that colour for painted. Bold is set since it changes
    // the width of the text and with it the marker's box.
    plane.newBitmap(303, 303);
    plane.setBrushColor(QColor(kCream));
    plane.setFontBold(true);
    scale.newBitmap(35, 305);
    scale.setBrushColor(QColor(kMint));
    scale.setFontBold(true);
}

// The smallest rectangle holding every pixel in the brush colour or red;
// fails when that rectangle is not filled with those two colours only.
QRect paintedBox(const QImage &image, QRgb brush)
{
    // Starts as a null rectangle, which a union ignores, so the first pixel found sets the box.
    // With nothing painted it stays null, its bottom is -1, above its top of 0, and the loops
    // below do not run.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == brush || image.pixel(x, y) == kRed)
                box |= QRect(x, y, 1, 1);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixel(x, y) != brush && image.pixel(x, y) != kRed)
                return QRect(-1, -1, 0, 0); // a hole: not one box
    return box;
}

// Where a marker's box must fall: its top-left corner, the text's extent in
// the canvas's current font, and no further than the bitmap.
QRect expectedBox(const Canvas &canvas, QPoint topLeft, int n)
{
    // The canvas must already carry the marker's font, so call this after drawing. The
    // intersection cuts off what lies outside the bitmap: a box at x = -3 starts at 0 and is 3
    // pixels narrower, and one at (-60, 344) becomes empty.
    return QRect(topLeft, canvas.textExtent(QString::number(n))) & canvas.image().rect();
}

// Boxes are compared as text so that a failure shows place and size. A marker wholly outside the
// picture has an empty expected box, which reads as none.
QString rectText(const QRect &r)
{
    return r.isEmpty()
        ? QStringLiteral("none")
        : QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Columns 1 to 4 get 1.500 to 4.500, with full stops that must survive, since only columns 5 to 9
// (L*, C*, h*, a*, b*) have theirs turned into commas. The list must hold five texts.
void fillRow(platform::CellTable &cells, int row, const QStringList &columns5to9)
{
    for (int column = 1; column <= 4; ++column)
        cells.setCell(column, row, QStringLiteral("%1.500").arg(column));
    for (int column = 5; column <= 9; ++column)
        cells.setCell(column, row, columns5to9.at(column - 5));
}

QStringList rowTexts(const platform::CellTable &cells, int row)
{
    QStringList texts;
    for (int column = 1; column <= 9; ++column)
        texts << cells.cell(column, row);
    return texts;
}

// Must repeat the texts fillRow puts in columns 1 to 4; comparing whole rows then also shows that
// a redraw left those columns alone.
QStringList withFixedColumns(const QStringList &columns5to9)
{
    return QStringList {"1.500", "2.500", "3.500", "4.500"} + columns5to9;
}

} // namespace

class TestDiagram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyPicturesMatchReferences_data();
    void emptyPicturesMatchReferences();
    void onlyTheProgramsColours();
    void emptyPicturePixels_data();
    void emptyPicturePixels();
    void captionsBlankTheGrid_data();
    void captionsBlankTheGrid();
    void stateAfterDrawing();
    void markerPositions_data();
    void markerPositions();
    void markerPositionErrors_data();
    void markerPositionErrors();
    void markersOnPixels_data();
    void markersOnPixels();
    void markerOnEmptyPictures();
    void redraw_data();
    void redraw();
    void redrawErrors_data();
    void redrawErrors();
    void redrawCanStandOnePixelAway();
    void allMarkersAsClickingEachRow();
};

// Qt Test runs this slot before the others and runs none of them if it fails. A substituted font
// would otherwise show up as scattered pixel differences and changed box sizes, with the cause
// hidden.
void TestDiagram::initTestCase()
{
    // The reference pictures hold these fonts' glyphs.
    Canvas canvas;
    canvas.setFontName(QStringLiteral("Arial"));
    QCOMPARE(QFontInfo(canvas.font()).family(), QStringLiteral("Liberation Sans"));
    canvas.setFontName(QStringLiteral("Times"));
    QCOMPARE(QFontInfo(canvas.font()).family(), QStringLiteral("Liberation Serif"));
}

void TestDiagram::emptyPicturesMatchReferences_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<bool>("again");
    QTest::addColumn<QString>("reference");
    QTest::newRow("a*-b* plane") << int(Plane) << false << "plano_ab.png";
    QTest::newRow("L* scale") << int(Scale) << false << "escala_l.png";
    // A second run starts from fresh state, not from the markers' font.
    QTest::newRow("a*-b* plane over markers") << int(Plane) << true << "plano_ab.png";
    QTest::newRow("L* scale over markers") << int(Scale) << true << "escala_l.png";
}

void TestDiagram::emptyPicturesMatchReferences()
{
    QFETCH(int, picture);
    QFETCH(bool, again);
    QFETCH(QString, reference);

    Canvas canvas;
    // Leaves the canvas in a used state: a picture, a marker with its own font, and a pen and
    // brush in foreign colours. The second canvas is needed only because drawMarker writes to both
    // pictures.
    if (again) {
        Canvas other;
        drawPicture(canvas, Picture(picture));
        drawPicture(other, Picture(1 - picture));
        Canvas &plane = picture == Plane ? canvas : other;
        Canvas &scale = picture == Plane ? other : canvas;
        diagram::drawMarker(plane, scale, 7, 20.0L, 30.0L, 40.0L);
        canvas.setPenColor(QColor(kRed));
        canvas.setBrushColor(QColor(kNavy));
    }
    drawPicture(canvas, Picture(picture));
    const QImage image = canvas.image();

    // In writing mode the picture is saved before any comparison. The plain and the repeated run
    // of a picture share a file name, so the later one overwrites the earlier.
    if (const QByteArray folder = qgetenv("ZINTRA_WRITE_REFERENCES"); !folder.isEmpty()) {
        QVERIFY(image.save(QDir(QString::fromLocal8Bit(folder)).filePath(reference)));
        QSKIP("reference written");
    }
    const QString path = QFINDTESTDATA(QStringLiteral("data/") + reference);
    QVERIFY2(!path.isEmpty(), qPrintable(reference));
    const QImage expected = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), expected.size());
    // Counts the differing pixels, while the post-increment compared with 0 stores a description
    // of the first one only.
    int differing = 0;
    QString first;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != expected.pixel(x, y) && differing++ == 0)
                first = QStringLiteral("first at %1,%2: %3, expected %4")
                            .arg(x)
                            .arg(y)
                            .arg(colourName(image.pixel(x, y)), colourName(expected.pixel(x, y)));
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ, %2").arg(differing).arg(first)));
}

// Works in both directions: a pixel outside the palette would reveal smoothed lines or text, and a
// palette colour not found would reveal a part that was not drawn. The marker is there to bring in
// red.
void TestDiagram::onlyTheProgramsColours()
{
    Canvas plane, scale;
    diagram::drawPlaneAB(plane);
    diagram::drawScaleL(scale);
    diagram::drawMarker(plane, scale, 12, 40.0L, 0.5L, 51.5L);
    const QList<QRgb> planeColours {kCream, kBlack, kSilver, kNavy, kRed};
    const QList<QRgb> scaleColours {kMint, kBlack, kSilver, kNavy, kRed};
    for (const auto &[canvas, colours] :
         {std::pair {&plane, planeColours}, std::pair {&scale, scaleColours}}) {
        const QImage &image = canvas->image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(colours.contains(image.pixel(x, y)),
                         qPrintable(
                             QStringLiteral("%1 at %2,%3").arg(colourName(image.pixel(x, y))).arg(x).arg(y)));
        for (const QRgb colour : colours) {
            bool found = false;
            for (int y = 0; y < image.height() && !found; ++y)
                for (int x = 0; x < image.width() && !found; ++x)
                    found = image.pixel(x, y) == colour;
            QVERIFY2(found, qPrintable(colourName(colour) + QStringLiteral(" is missing")));
        }
    }
}

void TestDiagram::emptyPicturePixels_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QRgb>("colour");

    const auto plane = [](const QString &name, int x, int y, QRgb colour) {
        QTest::addRow("plane: %s (%d, %d)", qPrintable(name), x, y) << int(Plane) << x << y << colour;
    };
    const auto scale = [](const QString &name, int x, int y, QRgb colour) {
        QTest::addRow("scale: %s (%d, %d)", qPrintable(name), x, y) << int(Scale) << x << y << colour;
    };

    plane("b* axis starts at y = 2", 45, 2, kBlack);
    plane("background above the b* axis", 45, 1, kCream);
    plane("b* axis between ticks", 45, 30, kBlack);
    plane("b* axis reaches the last row", 45, 302, kBlack);
    // One unit of b* is 3.5 pixels: y = 255 stands for b* = 0, 220 for 10, 10 for 70 and 290 for
    // -10. The 255 line is left out because the a* axis runs there. The silver line starts on the
    // axis at x = 45 and covers the right half of the tick, so only x = 43 and 44 stay black.
    for (const int y : {10, 45, 80, 115, 150, 185, 220, 290}) {
        plane("grid turns the axis silver", 45, y, kSilver);
        plane("grid turns the tick silver", 46, y, kSilver);
        plane("grid turns the tick silver", 47, y, kSilver);
        plane("tick left of the axis stays black", 43, y, kBlack);
        plane("tick left of the axis stays black", 44, y, kBlack);
        plane("grid line runs to the last column", 302, y, kSilver);
        plane("left grid line starts at x = 2", 2, y, kSilver);
        plane("background left of the grid line", 1, y, kCream);
    }
    for (const int y : {10, 45, 80, 115, 150, 185, 220}) {
        plane("left grid line ends at x = 29", 29, y, kSilver);
        plane("gap for the b* labels", 30, y, kCream);
        plane("gap for the b* labels", 31, y, kCream);
    }
    plane("shorter grid line beside -10 ends at x = 25", 25, 290, kSilver);
    plane("gap beside -10", 26, 290, kCream);
    plane("gap beside -10", 28, 290, kCream);
    plane("b* = 0 tick is part of the black a* axis row", 43, 255, kBlack);
    plane("a* axis starts at x = 2", 2, 255, kBlack);
    plane("background left of the a* axis", 1, 255, kCream);
    // The end point of a line is not drawn, so the axis to x = 300 has its last pixel at 299. The
    // same holds for the L* axis at y = 300 and for its ticks at x = 18.
    plane("a* axis stops short of its end point", 299, 255, kBlack);
    plane("a* axis end point stays background", 300, 255, kCream);
    // The a* values step like those of b*, 35 pixels for 10 units from x = 45, so 10 stands for
    // -10 and 290 for 70. x = 45 is left out as the b* axis. The silver line covers the tick above
    // the axis, y = 253 and 254, and leaves 255 and 256 black.
    for (const int x : {10, 80, 115, 150, 185, 220, 255, 290}) {
        plane("grid turns the tick silver", x, 253, kSilver);
        plane("grid turns the tick silver", x, 254, kSilver);
        plane("tick on the axis stays black", x, 255, kBlack);
        plane("tick below the axis stays black", x, 256, kBlack);
        plane("grid line starts at y = 2", x, 2, kSilver);
        plane("background above the grid line", x, 1, kCream);
        plane("gap for the a* labels ends at y = 267", x, 267, kCream);
        plane("lower grid line starts at y = 268", x, 268, kSilver);
        plane("lower grid line reaches the last row", x, 302, kSilver);
    }
    plane("tick at y = 325 leaves the last row bare", 43, 302, kCream);
    plane("tick at y = 325 leaves the last row bare", 47, 302, kCream);
    plane("tick at x = 325 leaves the last column bare", 302, 253, kCream);
    plane("tick at x = 325 leaves the last column bare", 302, 257, kCream);
    plane("grid lines cross in silver", 80, 10, kSilver);

    scale("L* axis starts at y = 3", 15, 3, kBlack);
    scale("background above the L* axis", 15, 2, kMint);
    scale("L* axis stops short of y = 300", 15, 299, kBlack);
    scale("background below the L* axis", 15, 300, kMint);
    // Eleven ticks, 28 pixels for 10 units of L*: i = 0 is y = 9 for L* = 100 and i = 10 is y =
    // 289 for L* = 0. The next would be 9 + 28 × 11 = 317, below the last row, 304.
    for (int i = 0; i <= 10; ++i) {
        const int y = 9 + 28 * i;
        scale("tick on the axis", 15, y, kBlack);
        scale("tick's last pixel", 17, y, kBlack);
        scale("tick stops short of x = 18", 18, y, kMint);
        scale("grid line starts at x = 19", 19, y, kSilver);
        scale("grid line reaches the last column", 34, y, kSilver);
    }
    scale("tick at y = 317 leaves the last row bare", 15, 304, kMint);
    scale("tick at y = 317 leaves the last row bare", 17, 304, kMint);
}

void TestDiagram::emptyPicturePixels()
{
    QFETCH(int, picture);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QRgb, colour);
    Canvas canvas;
    drawPicture(canvas, Picture(picture));
    QCOMPARE(colourName(canvas.image().pixel(x, y)), colourName(colour));
}

void TestDiagram::captionsBlankTheGrid_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("background");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("line"); // the grid line crossing the box; -1: none

    QTest::newRow("b* blanks the grid line y = 115")
        << int(Plane) << QPoint(13, 106) << "b*" << kCream << true << 115;
    QTest::newRow("a* blanks the grid line x = 185")
        << int(Plane) << QPoint(181, 270) << "a*" << kCream << false << 185;
    QTest::newRow("L* stands between the ticks")
        << int(Scale) << QPoint(1, 155) << "L*" << kMint << false << -1;
}

void TestDiagram::captionsBlankTheGrid()
{
    QFETCH(int, picture);
    QFETCH(QPoint, at);
    QFETCH(QString, text);
    QFETCH(QRgb, background);
    QFETCH(bool, horizontal);
    QFETCH(int, line);

    Canvas canvas;
    drawPicture(canvas, Picture(picture));
    const QRect box(at, canvas.textExtent(text)); // the captions' font is still in force
    QCOMPARE(canvas.image().pixel(box.topLeft()), background); // the fill reaches the corner
    int navy = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb is = canvas.image().pixel(x, y);
            QVERIFY2(is == background || is == kNavy,
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(colourName(is)).arg(x).arg(y)));
            navy += is == kNavy;
        }
    QVERIFY(navy > 0);
    if (line < 0)
        return;
    // The line goes on, silver, on both sides of the box.
    const QPoint before = horizontal ? QPoint(box.left() - 1, line) : QPoint(line, box.top() - 1);
    // The pixels just outside the box prove that the fill stops at its edge and that the grid line
    // was interrupted, not left out.
    const QPoint after = horizontal ? QPoint(box.right() + 1, line) : QPoint(line, box.bottom() + 1);
    QCOMPARE(colourName(canvas.image().pixel(before)), colourName(kSilver));
    QCOMPARE(colourName(canvas.image().pixel(after)), colourName(kSilver));
}

// This end state is what a marker starts from: the brush fills its box and the bold weight affects
// its size. prepareBlank imitates the same brush and weight, so the two must change together.
void TestDiagram::stateAfterDrawing()
{
    for (const Picture picture : {Plane, Scale}) {
        Canvas canvas;
        drawPicture(canvas, picture);
        QCOMPARE(canvas.brushColor(), QColor(picture == Plane ? kCream : kMint));
        QCOMPARE(canvas.penColor(), QColor(kSilver));
        QCOMPARE(canvas.fontName(), QStringLiteral("Arial"));
        QCOMPARE(canvas.fontSize(), 10);
        QCOMPARE(canvas.fontBold(), true);
        QCOMPARE(canvas.fontColor(), QColor(kNavy));
    }
}

void TestDiagram::markerPositions_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("L");
    QTest::addColumn<QPoint>("plane");
    QTest::addColumn<QPoint>("scale");

    // a*, b*, L* as the colour computation gives them.
    const double redA = 40.74826695754091, redB = 0.5565914696687102, redL = 51.52753183713865;
    QTest::newRow("red wine in row 1") << 1 << redA << redB << redL << QPoint(186, 248) << QPoint(20, 138);
    QTest::newRow("red wine in row 9") << 9 << redA << redB << redL << QPoint(186, 248) << QPoint(20, 138);
    // From row 10 on the number has two digits, and both markers move 3 pixels to the left: 43
    // becomes 40 and 20 becomes 17.
    QTest::newRow("red wine in row 10") << 10 << redA << redB << redL << QPoint(183, 248) << QPoint(17, 138);
    QTest::newRow("red wine in row 50") << 50 << redA << redB << redL << QPoint(183, 248) << QPoint(17, 138);
    QTest::newRow("all absorbances 0") << 1 << -0.1397418055947286 << 0.2897633660819965 << 100.01481224955236
                                       << QPoint(43, 249) << QPoint(20, 2);
    QTest::newRow("dark sample") << 1 << -29.384041972304242 << -26.961007533536506 << -1.5167175972000044
                                 << QPoint(-60, 344) << QPoint(20, 286);
    // A half goes to the even neighbour: 10.5 becomes 10, so x = 43 + 10 = 53, and 3.5 becomes 4,
    // so y = 250 - 4 = 246. Rounding halves upwards would give 54 for x.
    QTest::newRow("halves to even: 10.5 and 3.5")
        << 1 << 3.0 << 1.0 << 50.0 << QPoint(53, 246) << QPoint(20, 142);
    QTest::newRow("halves to even: -10.5 and -3.5")
        << 1 << -3.0 << -1.0 << 50.0 << QPoint(33, 254) << QPoint(20, 142);
    QTest::newRow("halves to even: 17.5 and 24.5")
        << 10 << 5.0 << 7.0 << 0.0 << QPoint(58, 226) << QPoint(17, 282);
}

void TestDiagram::markerPositions()
{
    QFETCH(int, n);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, L);
    QFETCH(QPoint, plane);
    QFETCH(QPoint, scale);
    QCOMPARE(diagram::planeMarkerPosition(n, a, b), plane);
    QCOMPARE(diagram::scaleMarkerPosition(n, L), scale);
}

void TestDiagram::markerPositionErrors_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("L");
    QTest::addColumn<QString>("error");

    // 3.5 × 1e10 does not fit a 32-bit integer, so the rounding itself fails. The overflow rows
    // further down round successfully and fail in the addition or subtraction that follows, which
    // raises a different error.
    QTest::newRow("3.5 a* beyond 32 bits") << 1e10 << 0.0 << 50.0 << "Invalid floating point operation";
    QTest::newRow("3.5 b* beyond 32 bits") << 0.0 << -1e10 << 50.0 << "Invalid floating point operation";
    QTest::newRow("2.8 L* + 9 beyond 32 bits") << 0.0 << 0.0 << 1e10 << "Invalid floating point operation";
    // 3.5 x 613566756 = 2147483646: it rounds, but adding 43 overflows.
    QTest::newRow("x offset overflows") << 613566756.0 << 0.0 << 50.0 << "Integer overflow";
    QTest::newRow("250 - R(3.5 b*) overflows") << 0.0 << -613566756.0 << 50.0 << "Integer overflow";
    // 2.8 x -766958445 + 9 = -2147483637: it rounds, 291 minus it overflows.
    QTest::newRow("291 - R(2.8 L* + 9) overflows") << 0.0 << 0.0 << -766958445.0 << "Integer overflow";
}

void TestDiagram::markerPositionErrors()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, L);
    QFETCH(QString, error);
    QString raised;
    // The plane comes first, so the rows about L* need a* and b* that raise nothing; their 0
    // values do that. A row without an error leaves raised empty and fails.
    try {
        diagram::planeMarkerPosition(1, a, b);
        diagram::scaleMarkerPosition(1, L);
    } catch (const platform::Error &e) {
        raised = QString::fromStdString(e.text());
    }
    QCOMPARE(raised, error);
}

void TestDiagram::markersOnPixels_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("L");
    QTest::addColumn<QPoint>("plane");
    QTest::addColumn<QPoint>("scale");

    QTest::newRow("red wine in row 1")
        << 1 << 40.748 << 0.5566 << 51.528 << QPoint(186, 248) << QPoint(20, 138);
    QTest::newRow("red wine in row 10")
        << 10 << 40.748 << 0.5566 << 51.528 << QPoint(183, 248) << QPoint(17, 138);
    QTest::newRow("all absorbances 0")
        << 1 << -0.1397 << 0.2898 << 100.015 << QPoint(43, 249) << QPoint(20, 2);
    QTest::newRow("dark sample: nothing on the plane")
        << 1 << -29.384 << -26.961 << -1.5167 << QPoint(-60, 344) << QPoint(20, 286);
    // 3.5 × -13 = -45.5 goes to -46 and x = 43 - 46 = -3. On the scale 2.8 × 103 + 9 = 297.4 gives
    // y = 291 - 297 = -6.
    QTest::newRow("partly left of the plane, partly above the scale")
        << 1 << -13.0 << 20.0 << 103.0 << QPoint(-3, 180) << QPoint(20, -6);
    // 3.5 × 75 = 262.5 goes to 262, so x = 40 + 262 = 302, the last column; one column of the box
    // remains. Downwards, at most the rows 299 to 302 remain.
    QTest::newRow("partly right of and below the plane, partly below the scale")
        << 25 << 75.0 << -14.0 << -5.0 << QPoint(302, 299) << QPoint(17, 296);
}

void TestDiagram::markersOnPixels()
{
    QFETCH(int, n);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, L);
    QFETCH(QPoint, plane);
    QFETCH(QPoint, scale);

    Canvas planeCanvas, scaleCanvas;
    prepareBlank(planeCanvas, scaleCanvas);
    diagram::drawMarker(planeCanvas, scaleCanvas, n, a, b, L);

    // The expected box is measured after drawMarker has switched the canvas to its font; measured
    // earlier, the extent would be that of another font.
    QCOMPARE(rectText(paintedBox(planeCanvas.image(), kCream)), rectText(expectedBox(planeCanvas, plane, n)));
    QCOMPARE(rectText(paintedBox(scaleCanvas.image(), kMint)), rectText(expectedBox(scaleCanvas, scale, n)));
    for (const Canvas *canvas : {&planeCanvas, &scaleCanvas}) {
        QCOMPARE(canvas->fontName(), QStringLiteral("Times"));
        QCOMPARE(canvas->fontSize(), 8);
        QCOMPARE(canvas->fontColor(), QColor(kRed));
        QCOMPARE(canvas->fontBold(), true);
    }
}

void TestDiagram::markerOnEmptyPictures()
{
    Canvas plane, scale;
    diagram::drawPlaneAB(plane);
    diagram::drawScaleL(scale);
    // QImage shares pixels until one side is written to, so these copies keep the pictures as they
    // were before the marker.
    const QImage planeBefore = plane.image(), scaleBefore = scale.image();
    diagram::drawMarker(plane, scale, 1, 40.748, 0.5566, 51.528);

    for (const auto &[canvas, before, at, background] :
         {std::tuple {&plane, planeBefore, QPoint(186, 248), kCream},
          std::tuple {&scale, scaleBefore, QPoint(20, 138), kMint}}) {
        const QRect box(at, canvas->textExtent(QStringLiteral("1")));
        int red = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                const QRgb is = canvas->image().pixel(x, y);
                const QString where = QStringLiteral("%1 at %2,%3").arg(colourName(is)).arg(x).arg(y);
                if (box.contains(x, y)) {
                    QVERIFY2(is == background || is == kRed, qPrintable(where));
                    red += is == kRed;
                } else {
                    QVERIFY2(is == before.pixel(x, y), qPrintable(where));
                }
            }
        QVERIFY(red > 0);
    }
    // The box blanks the a* axis exactly over its width.
    const int right = 186 + plane.textExtent(QStringLiteral("1")).width();
    // The box covers the columns 186 to right - 1, so 185 and right are the nearest axis pixels on
    // either side and must still be black.
    QCOMPARE(colourName(plane.image().pixel(185, 255)), colourName(kBlack));
    QCOMPARE(colourName(plane.image().pixel(right, 255)), colourName(kBlack));
    QVERIFY(plane.image().pixel(186, 255) != kBlack);
}

void TestDiagram::redraw_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("filaActual");
    QTest::addColumn<QStringList>("cells"); // columns 5 to 9: L*, C*, h*, a*, b*
    QTest::addColumn<QStringList>("expected"); // the same after the selection
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QPoint>("plane");
    QTest::addColumn<QPoint>("scale");

    const QStringList red {"51.5", "40.79", "0.78", "40.75", "0.56"};
    const QStringList redCommas {"51,5", "40,79", "0,78", "40,75", "0,56"};
    // filaActual is the first row without a sample, so row 1 is drawn when it is 2. The rounded
    // cells lead to the same pixels as the full values: 3.5 × 40.75 = 142.6 and 3.5 × 0.56 = 1.96
    // round to 143 and 2.
    QTest::newRow("red wine in row 1, where it was calculated")
        << 1 << 2 << red << redCommas << true << QPoint(186, 248) << QPoint(20, 138);
    QTest::newRow("red wine in row 10")
        << 10 << 11 << red << redCommas << true << QPoint(183, 248) << QPoint(17, 138);
    QTest::newRow("commas already there")
        << 1 << 2 << redCommas << redCommas << true << QPoint(186, 248) << QPoint(20, 138);
    QTest::newRow("halves to even from the texts")
        << 1 << 2 << QStringList {"50.0", "3.16", "18.43", "3.00", "1.00"}
        << QStringList {"50,0", "3,16", "18,43", "3,00", "1,00"} << true << QPoint(53, 246)
        << QPoint(20, 142);
    QTest::newRow("dark sample: on the scale only")
        << 2 << 3 << QStringList {"-1.5", "39.90", "222.54", "-29.38", "-26.96"}
        << QStringList {"-1,5", "39,90", "222,54", "-29,38", "-26,96"} << true << QPoint(-60, 344)
        << QPoint(20, 286);
    // C* and h* are not read, so x and y do no harm. The numbers accept blanks around them, a sign
    // and an exponent: 4,075E1 is 40.75.
    QTest::newRow("blanks and an exponent")
        << 1 << 2 << QStringList {" 51.5", "x", "y", "4.075E1 ", "+5.6e-1"}
        << QStringList {" 51,5", "x", "y", "4,075E1 ", "+5,6e-1"} << true << QPoint(186, 248)
        << QPoint(20, 138);
    QTest::newRow("only the first full stop")
        << 1 << 2 << QStringList {"51.5", "1.2.3", "0.78", "40.75", "0.56"}
        << QStringList {"51,5", "1,2.3", "0,78", "40,75", "0,56"} << true << QPoint(186, 248)
        << QPoint(20, 138);
    // The commas are put in, but the numbers of this row are not read, so abc in a* raises
    // nothing.
    QTest::newRow("row at FilaActual: stops become commas, nothing drawn")
        << 3 << 3 << QStringList {"1.5", "", "", "abc", "7.25"} << QStringList {"1,5", "", "", "abc", "7,25"}
        << false << QPoint() << QPoint();
    QTest::newRow("row after FilaActual") << 5 << 3 << red << redCommas << false << QPoint() << QPoint();
    QTest::newRow("full table, row 50") << 50 << 50 << red << redCommas << false << QPoint() << QPoint();
}

void TestDiagram::redraw()
{
    QFETCH(int, row);
    QFETCH(int, filaActual);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, expected);
    QFETCH(bool, drawn);
    QFETCH(QPoint, plane);
    QFETCH(QPoint, scale);

    platform::CellTable table;
    fillRow(table, row, cells);
    // Selecting twice draws the same marker at the same place.
    for (int selection = 1; selection <= 2; ++selection) {
        // Fresh canvases for the second selection, while the table keeps its commas, so the second
        // pass reads text already converted.
        Canvas planeCanvas, scaleCanvas;
        prepareBlank(planeCanvas, scaleCanvas);
        diagram::redrawMarker(table, row, filaActual, planeCanvas, scaleCanvas);

        if (selection == 1) // a second selection may meet a second full stop
            QCOMPARE(rowTexts(table, row), withFixedColumns(expected));
        // Holds for undrawn rows too: the canvases take the marker's font even when no marker is
        // drawn.
        QCOMPARE(planeCanvas.fontName(), QStringLiteral("Times"));
        QCOMPARE(scaleCanvas.fontColor(), QColor(kRed));
        const QRect planeBox = drawn ? expectedBox(planeCanvas, plane, row) : QRect();
        const QRect scaleBox = drawn ? expectedBox(scaleCanvas, scale, row) : QRect();
        QCOMPARE(rectText(paintedBox(planeCanvas.image(), kCream)), rectText(planeBox));
        QCOMPARE(rectText(paintedBox(scaleCanvas.image(), kMint)), rectText(scaleBox));
    }
}

// The rows show the order of work: commas are written into the cells, then b* is read, then a*,
// the plane's marker is drawn, and L* is read last. An error stops the work where it stands, so
// cells already changed and a marker already drawn remain.
void TestDiagram::redrawErrors_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("planeDrawn");

    QTest::newRow("empty a*") << QStringList {"51.5", "40.79", "0.78", "", "0.56"}
                              << "'' is not a valid floating point value"
                              << QStringList {"51,5", "40,79", "0,78", "", "0,56"} << false;
    QTest::newRow("b* is read first")
        << QStringList {"51.5", "40.79", "0.78", "", "abc"} << "'abc' is not a valid floating point value"
        << QStringList {"51,5", "40,79", "0,78", "", "abc"} << false;
    QTest::newRow("second full stop in b*")
        << QStringList {"51.5", "40.79", "0.78", "40.75", "0.5.6"}
        << "'0,5.6' is not a valid floating point value"
        << QStringList {"51,5", "40,79", "0,78", "40,75", "0,5.6"} << false;
    // a* and b* are good, so the plane has its marker by the time 51,5 % is refused; the scale
    // stays blank.
    QTest::newRow("bad L* after the plane's marker")
        << QStringList {"51.5 %", "40.79", "0.78", "40.75", "0.56"}
        << "'51,5 %' is not a valid floating point value"
        << QStringList {"51,5 %", "40,79", "0,78", "40,75", "0,56"} << true;
    QTest::newRow("a* beyond 32 bits")
        << QStringList {"51.5", "", "", "1e10", "0.56"} << "Invalid floating point operation"
        << QStringList {"51,5", "", "", "1e10", "0,56"} << false;
    QTest::newRow("a* offset overflows")
        << QStringList {"51.5", "", "", "613566756", "0.56"} << "Integer overflow"
        << QStringList {"51,5", "", "", "613566756", "0,56"} << false;
    QTest::newRow("L* beyond 32 bits after the plane's marker")
        << QStringList {"1e10", "", "", "40.75", "0.56"} << "Invalid floating point operation"
        << QStringList {"1e10", "", "", "40,75", "0,56"} << true;
}

void TestDiagram::redrawErrors()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, error);
    QFETCH(QStringList, expected);
    QFETCH(bool, planeDrawn);

    platform::CellTable table;
    fillRow(table, 1, cells);
    Canvas plane, scale;
    prepareBlank(plane, scale);
    QString raised;
    try {
        diagram::redrawMarker(table, 1, 2, plane, scale);
    } catch (const platform::Error &e) {
        raised = QString::fromStdString(e.text());
    }
    QCOMPARE(raised, error);
    QCOMPARE(rowTexts(table, 1), withFixedColumns(expected));
    QCOMPARE(rectText(paintedBox(plane.image(), kCream)),
             rectText(planeDrawn ? expectedBox(plane, QPoint(186, 248), 1) : QRect()));
    QCOMPARE(rectText(paintedBox(scale.image(), kMint)), QStringLiteral("none"));
}

void TestDiagram::redrawCanStandOnePixelAway()
{
    // 3.5 x 0.7143 = 2.50005 rounds up; the table's 0.71 gives 2.485.
    platform::CellTable table;
    fillRow(table, 1, {"50.0", "0.71", "0.00", "0.71", "0.00"});
    Canvas plane, scale;
    prepareBlank(plane, scale);
    diagram::drawMarker(plane, scale, 1, 0.7143, 0.0, 50.0);
    QCOMPARE(rectText(paintedBox(plane.image(), kCream)), rectText(expectedBox(plane, QPoint(46, 250), 1)));

    // Clears the first marker, or paintedBox would join both boxes.
    prepareBlank(plane, scale);
    diagram::redrawMarker(table, 1, 2, plane, scale);
    QCOMPARE(rectText(paintedBox(plane.image(), kCream)), rectText(expectedBox(plane, QPoint(45, 250), 1)));
}

// Every marker at once draws what clicking the rows from the first to the
// last draws (overlaps included: rows 2 and 3 share a place), leaves every
// cell as it was, and skips whole the rows a click would refuse.
void TestDiagram::allMarkersAsClickingEachRow()
{
    platform::CellTable table;
    fillRow(table, 1, {"51.5", "40.79", "0.78", "40.75", "0.56"});
    fillRow(table, 2, {"80.0", "10", "30", "-10.5", "20.0"});
    fillRow(table, 3, {"80,0", "10", "30", "-10,5", "20,0"}); // the same place as row 2
    fillRow(table, 4, {"abc", "1", "1", "5.0", "5.0"}); // bad L*: not even the plane's marker
    fillRow(table, 5, {"60", "1", "1", "0.5.6", "5"}); // a second full stop stays a point
    fillRow(table, 6, {"60", "1", "1", "1e12", "5"}); // beyond the picture's integers
    // 3.5 × -30.5 = -106.75 gives x = 43 - 107 = -64, outside the plane, so this row shows only on
    // the scale. That is no reason to skip it.
    fillRow(table, 7, {" 20.25 ", "1", "1", "-30.5", "-45.25"});
    // The rows from 8 on hold readable numbers, but they must be neither drawn nor reported as
    // skipped.
    fillRow(table, 8, {"99", "1", "1", "30", "30"}); // row filaActual: no sample
    for (int row = 9; row <= 12; ++row)
        fillRow(table, row, {"50", "1", "1", "1", "1"});
    const platform::CellTable before = table;

    Canvas plane, scale;
    drawPicture(plane, Plane);
    drawPicture(scale, Scale);
    const std::vector<int> skipped = diagram::drawAllMarkers(table, 8, plane, scale);
    QCOMPARE(QList<int>(skipped.begin(), skipped.end()), QList<int>({4, 5, 6}));
    // Unlike redrawMarker, drawAllMarkers converts no full stops in the cells themselves, though
    // it reads rows that still contain them.
    for (int row = 1; row <= 12; ++row)
        QCOMPARE(rowTexts(table, row), rowTexts(before, row));

    platform::CellTable clicked = before;
    Canvas planeByClicks, scaleByClicks;
    drawPicture(planeByClicks, Plane);
    drawPicture(scaleByClicks, Scale);
    // The order matters, because a later box covers an earlier one: rows 2 and 3 fall on the same
    // spot and 3 must end on top. Rows 4 to 6 are left out, as a click on them would raise an
    // error, and on row 4 also leave a marker on the plane.
    for (const int row : {1, 2, 3, 7})
        diagram::redrawMarker(clicked, row, 8, planeByClicks, scaleByClicks);
    QVERIFY(plane.image() == planeByClicks.image());
    QVERIFY(scale.image() == scaleByClicks.image());
    QCOMPARE(plane.fontName(), QStringLiteral("Times"));
    QCOMPARE(scale.fontColor(), QColor(kRed));

    Canvas empty, emptyScale;
    drawPicture(empty, Plane);
    drawPicture(emptyScale, Scale);
    const QImage untouched = empty.image();
    // With filaActual at 1 there are no samples, so nothing is drawn and nothing is reported as
    // skipped.
    QVERIFY(diagram::drawAllMarkers(table, 1, empty, emptyScale).empty());
    QVERIFY(empty.image() == untouched);
}

// Fonts and text drawing need an application object, which this macro creates.
QTEST_MAIN(TestDiagram)
#include "tst_diagram.moc"
