#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;

// Wide enough for the products of two 32-bit coordinate differences.
__extension__ typedef __int128 Wide;

// Families that are on every machine we run on, standing in for the names
// the program asks for.
QString familyFor(const QString &name)
{
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (name.compare(QLatin1String("Times"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    return name;
}

} // namespace

Canvas::Canvas()
    : m_brush(kWhite), m_pen(kBlack), m_fontName(QStringLiteral("MS Sans Serif")), m_fontPoints(8),
      m_fontBold(false), m_fontColor(kBlack)
{ }

void Canvas::newBitmap(int width, int height)
{
    m_image = QImage(width, height, QImage::Format_RGB32);
    m_image.fill(kWhite);
    m_brush = kWhite;
    m_pen = kBlack;
    m_penX = m_penY = 0;
    m_fontName = QStringLiteral("MS Sans Serif");
    m_fontPoints = 8;
    m_fontBold = false;
    m_fontColor = kBlack;
    changed();
}

void Canvas::floodFill(int x, int y)
{
    const int w = m_image.width();
    const int h = m_image.height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    // Raw rows, fetched once: the fill runs at every start-up and Clear.
    uchar *const bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    const auto row = [bits, stride](int py) { return reinterpret_cast<QRgb *>(bits + py * stride); };
    if (row(y)[x] == kBlack)
        return;
    // Without a black pixel the bitmap is one region, filled whole: the case
    // of the empty pictures drawn at every start-up and Clear.
    bool anyBlack = false;
    for (int py = 0; py < h && !anyBlack; ++py)
        anyBlack = std::find(row(py), row(py) + w, kBlack) != row(py) + w;
    if (!anyBlack) {
        m_image.fill(m_brush);
        changed();
        return;
    }
    // The brush colour may itself be black, or already lie in the region:
    // remember which pixels were reached instead of looking at their colour.
    std::vector<std::uint8_t> reached(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const auto seenRow = [&reached, w](int py) { return reached.data() + static_cast<std::size_t>(py) * w; };
    // Span fill: each seed grows into the whole run of fillable pixels on its
    // row, then seeds the runs directly above and below it (4-connected).
    std::vector<std::pair<int, int>> pending {{x, y}};
    while (!pending.empty()) {
        const auto [sx, sy] = pending.back();
        pending.pop_back();
        QRgb *const line = row(sy);
        std::uint8_t *const seen = seenRow(sy);
        if (seen[sx] || line[sx] == kBlack)
            continue;
        int left = sx;
        while (left > 0 && !seen[left - 1] && line[left - 1] != kBlack)
            --left;
        int right = sx;
        while (right < w - 1 && !seen[right + 1] && line[right + 1] != kBlack)
            ++right;
        for (int i = left; i <= right; ++i) {
            line[i] = m_brush;
            seen[i] = 1;
        }
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const QRgb *const next = row(ny);
            const std::uint8_t *const nextSeen = seenRow(ny);
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool fillable = !nextSeen[i] && next[i] != kBlack;
                if (fillable && !inRun)
                    pending.emplace_back(i, ny);
                inRun = fillable;
            }
        }
    }
    changed();
}

void Canvas::moveTo(int x, int y)
{
    m_penX = x;
    m_penY = y;
}

void Canvas::lineTo(int x, int y)
{
    // Pixel i of the line (i = 0 for the start pixel) steps once along the
    // major axis and round(i * minor / major) along the other, halves away
    // from the start. Only the steps that fall inside the bitmap along the
    // major axis are visited, so far-away end points cost nothing.
    const std::int64_t x1 = m_penX, y1 = m_penY;
    m_penX = x;
    m_penY = y;
    const std::int64_t dx = x - x1, dy = y - y1;
    const std::int64_t adx = std::abs(dx), ady = std::abs(dy);
    if (adx == 0 && ady == 0)
        return;
    const bool xMajor = adx >= ady;
    const std::int64_t major = xMajor ? adx : ady;
    const std::int64_t minor = xMajor ? ady : adx;
    const std::int64_t majorStart = xMajor ? x1 : y1;
    const std::int64_t minorStart = xMajor ? y1 : x1;
    const int majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int minorStep = (xMajor ? dy : dx) >= 0 ? 1 : -1;
    const std::int64_t majorSize = xMajor ? m_image.width() : m_image.height();
    const std::int64_t minorSize = xMajor ? m_image.height() : m_image.width();

    // Steps i in [0, major) whose major coordinate lies in [0, majorSize).
    std::int64_t first = 0, last = major - 1;
    if (majorStep > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, majorSize - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (majorSize - 1));
        last = std::min(last, majorStart);
    }
    bool drawn = false;
    for (std::int64_t i = first; i <= last; ++i) {
        const Wide offset = (Wide(2) * i * minor + major) / (Wide(2) * major);
        const std::int64_t m = majorStart + majorStep * i;
        const Wide n = Wide(minorStart) + minorStep * offset;
        if (n < 0 || n >= minorSize)
            continue;
        const int px = static_cast<int>(xMajor ? m : static_cast<std::int64_t>(n));
        const int py = static_cast<int>(xMajor ? static_cast<std::int64_t>(n) : m);
        reinterpret_cast<QRgb *>(m_image.scanLine(py))[px] = m_pen;
        drawn = true;
    }
    if (drawn)
        changed();
}

void Canvas::line(int x1, int y1, int x2, int y2)
{
    moveTo(x1, y1);
    lineTo(x2, y2);
}

int Canvas::pixelHeight(int points)
{
    // round(points * 96 / 72), halves up, in whole numbers.
    return (points * 96 * 2 + 72) / (72 * 2);
}

QFont Canvas::font() const
{
    QFont font(familyFor(m_fontName));
    font.setPixelSize(pixelHeight(m_fontPoints));
    font.setBold(m_fontBold);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    // Nothing is left to the application's font (italic, spacing, style
    // hint...): a painter would take it from there while the metrics do not,
    // and the text drawn would not be the text measured.
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

QSize Canvas::textExtent(const QString &text) const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void Canvas::textOut(int x, int y, const QString &text)
{
    const QFont textFont = font();
    const QFontMetrics metrics(textFont);
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.height();
    // A box that misses the bitmap leaves no trace; one that meets it lies
    // within a few hundred pixels of it, far from the painter's limits.
    if (std::int64_t(x) + width <= 0 || std::int64_t(y) + height <= 0 || x >= m_image.width()
        || y >= m_image.height())
        return;
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.fillRect(QRect(x, y, width, height), QColor(m_brush));
    painter.setFont(textFont);
    painter.setPen(QColor(m_fontColor));
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    painter.end();
    changed();
}

void Canvas::changed()
{
    if (m_changed)
        m_changed();
}

} // namespace platform
