#include "platform/canvas.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QSet>
#include <QTest>

#include <climits>

using platform::Canvas;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kCream = qRgb(255, 255, 220);

// The pixels of an image that differ from white, as "x,y" in reading order.
QStringList paintedPixels(const QImage &image)
{
    // Paint in white goes unnoticed here, so callers draw in another colour. The comparison
    // includes alpha: a pixel that is white but not opaque would count as painted.
    QStringList pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite)
                pixels << QStringLiteral("%1,%2").arg(x).arg(y);
    return pixels;
}

QStringList pixelList(const QString &text)
{
    // Skipping empty parts makes a text without pixels give an empty list. Otherwise it would give
    // one empty entry, and reading its y in lines() would go out of range.
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Turns a colour into readable text for failure messages. Alpha is left out, so comparisons made
// through it cover red, green and blue only.
QString colourName(QRgb rgb)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

} // namespace

class TestCanvas : public QObject
{
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void lineContinuesFromPen();
    void floodFill_data();
    void floodFill();
    void pixelHeights_data();
    void pixelHeights();
    void fontsStandIn_data();
    void fontsStandIn();
    void textBox_data();
    void textBox();
    void textIgnoresApplicationFont();
    void newBitmapResetsState();
    void reportsChanges();
};

void TestCanvas::lines_data()
{
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<int>("y2");
    QTest::addColumn<QString>("pixels");

    // On a 6 x 5 bitmap.
    QTest::newRow("rightwards: start covered, end left out") << 1 << 2 << 4 << 2 << "1,2 2,2 3,2";
    // The line runs through x = 4, 3, 2 and stops before 1. The list is in reading order, not
    // drawing order.
    QTest::newRow("leftwards: start covered, end left out") << 4 << 2 << 1 << 2 << "2,2 3,2 4,2";
    QTest::newRow("downwards") << 3 << 0 << 3 << 3 << "3,0 3,1 3,2";
    QTest::newRow("upwards") << 3 << 4 << 3 << 1 << "3,2 3,3 3,4";
    QTest::newRow("one pixel long") << 2 << 2 << 3 << 2 << "2,2";
    QTest::newRow("degenerate: nothing") << 2 << 2 << 2 << 2 << "";
    QTest::newRow("diagonal down-right") << 0 << 0 << 4 << 4 << "0,0 1,1 2,2 3,3";
    QTest::newRow("diagonal up-left") << 4 << 4 << 0 << 0 << "4,4 3,3 2,2 1,1";
    QTest::newRow("diagonal up-right") << 1 << 4 << 5 << 0 << "1,4 2,3 3,2 4,1";
    QTest::newRow("shallow slope, halves away from the start") << 0 << 0 << 4 << 2 << "0,0 1,1 2,1 3,2";
    // x grows by 1/4 per row: 1.25 at y = 1 rounds to 1, 1.5 at y = 2 goes up to 2, and 1.75 at y
    // = 3 gives 2.
    QTest::newRow("steep slope") << 1 << 0 << 2 << 4 << "1,0 1,1 2,2 2,3";
    QTest::newRow("start left of the bitmap") << -3 << 1 << 3 << 1 << "0,1 1,1 2,1";
    QTest::newRow("end right of the bitmap") << 3 << 1 << 9 << 1 << "3,1 4,1 5,1";
    QTest::newRow("end on the last column + 1 covers the last column")
        << 0 << 3 << 6 << 3 << "0,3 1,3 2,3 3,3 4,3 5,3";
    QTest::newRow("wholly below the bitmap") << 0 << 7 << 5 << 7 << "";
    QTest::newRow("crossing a corner from outside") << -2 << 2 << 3 << -3 << "-2,2 -1,1 0,0 1,-1 2,-2";
    // The distance, 2^32 - 1, does not fit in an int, and stepping through it pixel by pixel would
    // take over four billion steps. The line has to be clipped using wider arithmetic.
    QTest::newRow("full 32-bit range, horizontal")
        << INT_MIN << 1 << INT_MAX << 1 << "0,1 1,1 2,1 3,1 4,1 5,1";
    QTest::newRow("full 32-bit range, vertical") << 5 << INT_MAX << 5 << INT_MIN << "5,0 5,1 5,2 5,3 5,4";
    QTest::newRow("far diagonal clipped to the same pixels")
        << -1000000000 << -1000000000 << 1000000000 << 1000000000 << "0,0 1,1 2,2 3,3 4,4";
}

void TestCanvas::lines()
{
    QFETCH(int, x1);
    QFETCH(int, y1);
    QFETCH(int, x2);
    QFETCH(int, y2);
    QFETCH(QString, pixels);

    Canvas canvas;
    canvas.newBitmap(6, 5);
    canvas.line(x1, y1, x2, y2);

    // Expected pixels outside the bitmap are listed to show the line's
    // course; only those inside must be painted.
    QStringList expected;
    for (const QString &p : pixelList(pixels)) {
        const auto xy = p.split(QLatin1Char(','));
        const int x = xy[0].toInt(), y = xy[1].toInt();
        // Applies the 6 x 5 bounds to the listed course. "-2,2 -1,1 0,0 1,-1 2,-2" keeps just
        // "0,0".
        if (x >= 0 && y >= 0 && x < 6 && y < 5 && !expected.contains(p))
            expected << p;
    }
    // Sorts by row, then column, as numbers, to match the scan order of paintedPixels. "1,4 2,3
    // 3,2 4,1" becomes "4,1 3,2 2,3 1,4".
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        const auto pa = a.split(QLatin1Char(',')), pb = b.split(QLatin1Char(','));
        return std::pair(pa[1].toInt(), pa[0].toInt()) < std::pair(pb[1].toInt(), pb[0].toInt());
    });
    // Compares the complete set of painted pixels, so a stray extra pixel fails as surely as a
    // missing one. The loop below then checks that the colour is the black pen a new bitmap starts
    // with.
    QCOMPARE(paintedPixels(canvas.image()), expected);
    for (const QString &p : expected) {
        const auto xy = p.split(QLatin1Char(','));
        QCOMPARE(colourName(canvas.image().pixel(xy[0].toInt(), xy[1].toInt())), colourName(kBlack));
    }
}

// Checks that lineTo starts where moveTo or the previous lineTo ended, and that it leaves the pen
// at its own end point.
void TestCanvas::lineContinuesFromPen()
{
    Canvas canvas;
    canvas.newBitmap(6, 5);
    canvas.setPenColor(QColor(192, 192, 192));
    canvas.moveTo(1, 1);
    canvas.lineTo(4, 1);
    canvas.lineTo(4, 4);
    // The corner pixel is the second line's start; the final end stays bare.
    QCOMPARE(paintedPixels(canvas.image()), pixelList("1,1 2,1 3,1 4,1 4,2 4,3"));
    QCOMPARE(colourName(canvas.image().pixel(4, 1)), colourName(qRgb(192, 192, 192)));
}

void TestCanvas::floodFill_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QColor>("brush");
    // Number of pixels whose colour must differ after the fill, not the size of the region:
    // refilling white with white counts 0.
    QTest::addColumn<int>("changed");
    QTest::addColumn<bool>("outline");

    // On a 9 x 9 bitmap: a black square outline from (2, 2) to (6, 6) with
    // 3 x 3 pixels inside, and the black pair (0, 7), (1, 8) that shuts the
    // corner pixel (0, 8) off from every horizontal or vertical step.
    QTest::newRow("outside the square, not into the corner")
        << 0 << 0 << QColor(kCream) << 81 - 16 - 9 - 2 - 1 << true;
    QTest::newRow("inside the square") << 4 << 4 << QColor(kCream) << 9 << true;
    QTest::newRow("from a black pixel: nothing") << 2 << 2 << QColor(kCream) << 0 << true;
    QTest::newRow("outside the bitmap: nothing") << -1 << 0 << QColor(kCream) << 0 << true;
    // The brush has the border's colour, so filled pixels become borders themselves while the fill
    // is still running. The 3 x 3 inside must still be covered completely.
    QTest::newRow("black brush fills once and ends") << 4 << 4 << QColor(kBlack) << 9 << true;
    QTest::newRow("brush of the region's own colour ends") << 4 << 4 << QColor(kWhite) << 0 << true;
    // The same outline in silver: no black pixel, so everything is one region,
    // the 18 silver pixels and the 63 white ones alike.
    QTest::newRow("no black pixel: the whole bitmap") << 4 << 4 << QColor(kCream) << 81 << false;
    // The fill starts on white and spreads across silver too. White pixels stay as they were, so
    // just the 16 outline and 2 corner pixels count as changed.
    QTest::newRow("no black pixel, white brush: the silver ones")
        << 0 << 0 << QColor(kWhite) << 16 + 2 << false;
}

void TestCanvas::floodFill()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QColor, brush);
    QFETCH(int, changed);
    QFETCH(bool, outline);

    Canvas canvas;
    canvas.newBitmap(9, 9);
    if (!outline)
        canvas.setPenColor(QColor(192, 192, 192));
    // Four lines of four pixels each close the square: each omits its end, which the next one
    // paints as its start. That gives the 16 border pixels.
    canvas.moveTo(2, 2);
    canvas.lineTo(6, 2);
    canvas.lineTo(6, 6);
    canvas.lineTo(2, 6);
    canvas.lineTo(2, 2);
    // Paints (0, 7) and (1, 8); the end (2, 9) is left out. Pixel (0, 8) then touches the outer
    // region only diagonally, through (1, 7).
    canvas.line(0, 7, 2, 9);
    const QImage before = canvas.image();

    canvas.setBrushColor(brush);
    canvas.floodFill(x, y);

    int count = 0;
    for (int py = 0; py < 9; ++py)
        for (int px = 0; px < 9; ++px) {
            const QRgb was = before.pixel(px, py), is = canvas.image().pixel(px, py);
            if (was != is) {
                // Only black stops a fill, so a black pixel must never change, whatever the brush.
                QVERIFY2(was != kBlack,
                         qPrintable(QStringLiteral("border pixel %1,%2 changed").arg(px).arg(py)));
                QCOMPARE(colourName(is), colourName(brush.rgb()));
                ++count;
            }
        }
    QCOMPARE(count, changed);
    if (outline)
        QCOMPARE(colourName(canvas.image().pixel(0, 8)), colourName(kWhite));
}

void TestCanvas::pixelHeights_data()
{
    // Expected heights are points x 4/3, rounded to the nearest pixel: 7 gives 9.33, so 9; 8 gives
    // 10.67, so 11; 10 gives 13.33, so 13.
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pixels");
    QTest::newRow("7 pt labels") << 7 << 9;
    QTest::newRow("8 pt markers") << 8 << 11;
    QTest::newRow("10 pt captions") << 10 << 13;
    QTest::newRow("12 pt is exact") << 12 << 16;
}

void TestCanvas::pixelHeights()
{
    QFETCH(int, points);
    QFETCH(int, pixels);
    Canvas canvas;
    canvas.setFontName(QStringLiteral("Arial"));
    canvas.setFontSize(points);
    // QFontInfo describes the font actually matched, not the one requested, so a substitute of
    // another size would show up here.
    QCOMPARE(QFontInfo(canvas.font()).pixelSize(), pixels);
}

void TestCanvas::fontsStandIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::newRow("Arial") << "Arial"
                           << "Liberation Sans";
    QTest::newRow("Times, whatever the system maps it to") << "Times"
                                                           << "Liberation Serif";
}

// The requested name must still be reported by fontName() although another family does the
// drawing. The Liberation families have to be available when the test runs.
void TestCanvas::fontsStandIn()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    Canvas canvas;
    canvas.setFontName(name);
    QCOMPARE(QFontInfo(canvas.font()).family(), family);
    QCOMPARE(canvas.fontName(), name);
}

void TestCanvas::textBox_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("shows");

    QTest::newRow("inside") << 3 << 4 << false << true;
    QTest::newRow("inside, bold") << 3 << 4 << true << true;
    QTest::newRow("over the top-left corner") << -3 << -4 << true << true;
    QTest::newRow("over the bottom-right corner") << 33 << 12 << false << true;
    QTest::newRow("far left: no trace") << INT_MIN << 4 << false << false;
    QTest::newRow("far right: no trace") << INT_MAX << 4 << false << false;
    QTest::newRow("far below: no trace") << 3 << INT_MAX << false << false;
    // The box is 12 pixels high, so from y = -12 it covers rows -12 to -1 and ends right above row
    // 0.
    QTest::newRow("just above: no trace") << 3 << -12 << false << false;
}

void TestCanvas::textBox()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, bold);
    QFETCH(bool, shows);

    // Black stripes under the text, so that the box's fill shows everywhere.
    Canvas canvas;
    canvas.newBitmap(40, 20);
    // Stripes cover the even columns. The end y of 20 is left out, so each one reaches the last
    // row, 19.
    for (int sx = 0; sx < 40; sx += 2)
        canvas.line(sx, 0, sx, 20);
    const QImage before = canvas.image();

    canvas.setBrushColor(QColor(kCream));
    canvas.setFontName(QStringLiteral("Times"));
    canvas.setFontSize(8);
    canvas.setFontBold(bold);
    canvas.setFontColor(QColor(kRed));
    const QString text = QStringLiteral("10");
    canvas.textOut(x, y, text);

    const QSize extent = canvas.textExtent(text);
    QCOMPARE(extent.height(), 12); // 11-pixel characters on a 12-pixel line
    int red = 0;
    int boxed = 0;
    for (int py = 0; py < 20; ++py)
        for (int px = 0; px < 40; ++px) {
            const QRgb is = canvas.image().pixel(px, py);
            // The sums are made in 64 bits because x or y may be INT_MAX, where adding the extent
            // as an int would overflow.
            const bool inBox = px >= std::int64_t(x) && px < std::int64_t(x) + extent.width()
                && py >= std::int64_t(y) && py < std::int64_t(y) + extent.height();
            const QString where = QStringLiteral("%1 at %2,%3").arg(colourName(is)).arg(px).arg(py);
            if (inBox) {
                // Just the two pure colours pass. A stripe showing through fails, and so does a
                // blended edge from smoothed characters.
                QVERIFY2(is == kCream || is == kRed, qPrintable(where + QStringLiteral(" inside the box")));
                red += is == kRed;
                ++boxed;
            } else {
                QVERIFY2(is == before.pixel(px, py), qPrintable(where + QStringLiteral(" outside the box")));
            }
        }
    // Counts the box pixels that fall on the bitmap, worked out from position and extent. It
    // confirms that the row really tests a visible or an invisible box.
    QCOMPARE(boxed > 0, shows);
    if (shows)
        QVERIFY2(red > 0, "no character drawn");
}

void TestCanvas::textIgnoresApplicationFont()
{
    // The windows are built under the window font as the application's
    // (app/forms.cpp): the diagram's texts must not follow it.
    const auto drawn = [] {
        Canvas canvas;
        canvas.newBitmap(60, 20);
        canvas.setFontName(QStringLiteral("Arial"));
        canvas.setFontSize(7);
        canvas.textOut(2, 3, QStringLiteral("+b* 60"));
        return std::pair(canvas.image(), canvas.textExtent(QStringLiteral("+b* 60")));
    };
    const auto [usual, usualExtent] = drawn();
    const QFont saved = QGuiApplication::font();
    QFont odd(QStringLiteral("DejaVu Serif"));
    odd.setStyleHint(QFont::Serif);
    odd.setPixelSize(20);
    odd.setItalic(true);
    odd.setStretch(QFont::Condensed);
    odd.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    odd.setUnderline(true);
    QGuiApplication::setFont(odd);
    const auto [unusual, unusualExtent] = drawn();
    QGuiApplication::setFont(saved);
    QCOMPARE(unusualExtent, usualExtent);
    QCOMPARE(paintedPixels(unusual), paintedPixels(usual));
}

// Moves each setting away from its default first, so that the second newBitmap has something to
// undo. The new size differs as well, which shows that the old image is not kept.
void TestCanvas::newBitmapResetsState()
{
    Canvas canvas;
    canvas.newBitmap(4, 4);
    canvas.setBrushColor(QColor(kCream));
    canvas.setPenColor(QColor(kRed));
    canvas.setFontName(QStringLiteral("Times"));
    canvas.setFontSize(10);
    canvas.setFontBold(true);
    canvas.setFontColor(QColor(kRed));
    canvas.moveTo(3, 3);
    canvas.line(0, 0, 3, 0);

    canvas.newBitmap(5, 3);
    QCOMPARE(canvas.image().size(), QSize(5, 3));
    QCOMPARE(paintedPixels(canvas.image()), QStringList());
    QCOMPARE(canvas.brushColor(), QColor(kWhite));
    QCOMPARE(canvas.fontName(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(canvas.fontSize(), 8);
    QCOMPARE(canvas.fontBold(), false);
    QCOMPARE(canvas.fontColor(), QColor(kBlack));
    // The pen is black again and back at (0, 0).
    canvas.lineTo(2, 0);
    // Drawing is the check for the pen: a leftover position of (3, 0) or (3, 3), or a leftover
    // red, would give other pixels or another colour.
    QCOMPARE(paintedPixels(canvas.image()), pixelList("0,0 1,0"));
    QCOMPARE(colourName(canvas.image().pixel(0, 0)), colourName(kBlack));
}

void TestCanvas::reportsChanges()
{
    Canvas canvas;
    int changes = 0;
    // The handler is set before the first newBitmap, so that creating the bitmap is counted too.
    canvas.setChangedHandler([&] { ++changes; });
    canvas.newBitmap(10, 10);
    QCOMPARE(changes, 1);
    canvas.setPenColor(QColor(kRed));
    canvas.moveTo(1, 1);
    // Setting a colour or moving the pen alters no pixel and must not be reported.
    QCOMPARE(changes, 1);
    canvas.lineTo(5, 1);
    QCOMPARE(changes, 2);
    // Red is no border, so the default white brush spreads over the line drawn above and wipes it
    // out.
    canvas.floodFill(0, 5);
    QCOMPARE(changes, 3);
    canvas.textOut(0, 0, QStringLiteral("1"));
    // Filling the box and drawing the character together count as one change, not two.
    QCOMPARE(changes, 4);
}

// Creates the application object that Qt needs before fonts can be used.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
