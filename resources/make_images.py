#!/usr/bin/env python3
"""Draws the program's logo and icon and writes them as PNG (and SVG) files.

The pictures say "wine colour": a glass of red wine in front of the CIELAB
a*-b* plane, whose hues run round the centre as the program's diagram shows
them (a* to the right, b* up, hue angle counted anticlockwise from +a*).

Outputs, all reproducible byte for byte (standard library only):
  logo.png          120 x 60, palette of at most 256 colours (8-bit indexed)
  icon.png          32 x 32, 16 colours, one of them transparent (4-bit indexed)
  icon-<n>.png      n x n full-colour renderings of the same icon (--sizes)
  icon.svg          the icon as a scalable drawing

Usage: make_images.py [--out DIR] [--sizes 48,64,128,256] [--svg] [--only-extra]

The committed files come from:
  resources/make_images.py
  resources/make_images.py --out packaging/icons --sizes 48,64,128,256 --svg --only-extra
"""

import argparse
import math
import os
import struct
import zlib

# --------------------------------------------------------------------------
# Colour


def lab_to_srgb(L, a, b):
    """CIELAB (D65 white) to 8-bit sRGB, clipped into the gamut."""
    fy = (L + 16.0) / 116.0
    fx = fy + a / 500.0
    fz = fy - b / 200.0

    def finv(t):
        return t ** 3 if t > 6.0 / 29.0 else 3.0 * (6.0 / 29.0) ** 2 * (t - 4.0 / 29.0)

    X, Y, Z = 0.95047 * finv(fx), 1.0 * finv(fy), 1.08883 * finv(fz)
    r = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z
    g = -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z
    bl = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z

    def gamma(c):
        c = min(max(c, 0.0), 1.0)
        return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055

    return tuple(int(round(gamma(c) * 255)) for c in (r, g, bl))


def hue_colour(hue_deg, L=70.0, chroma=45.0):
    h = math.radians(hue_deg)
    return lab_to_srgb(L, chroma * math.cos(h), chroma * math.sin(h))


# --------------------------------------------------------------------------
# Shapes, in the icon's 32-unit square (y down). The same shapes give the
# 16-colour icon, the larger renderings and the SVG.

OUTLINE = (58, 22, 36)
GLASS = (238, 242, 246)
GLASS_SHADE = (196, 206, 216)
WINE_DARK = (110, 8, 36)
WINE = (168, 18, 52)
WINE_LIGHT = (222, 96, 120)
WHEEL_CENTRE = (16.0, 16.0)
WHEEL_RADIUS = 15.5
WHEEL_SECTORS = 8  # CIELAB hues 0, 45, ... 315 degrees


def bowl_half_width(y):
    """Half width of the glass's bowl at height y (tulip: narrower at the rim)."""
    top, bottom = 4.5, 18.5
    t = (y - top) / (bottom - top)  # 0 at the rim, 1 at the bottom
    if t < 0 or t > 1:
        return None
    # A rounded bowl that closes in a bit towards the rim.
    return 7.4 * math.sin(math.pi * (0.18 + 0.82 * t)) ** 0.55 * (1.0 - 0.12 * (1 - t))


def bowl_polygon(steps=48):
    top, bottom = 4.5, 18.5
    left, right = [], []
    for i in range(steps + 1):
        y = top + (bottom - top) * i / steps
        w = bowl_half_width(y)
        left.append((16 - w, y))
        right.append((16 + w, y))
    return right + left[::-1]


def wine_polygon(level=10.5, steps=40):
    bottom = 18.5
    left, right = [], []
    for i in range(steps + 1):
        y = level + (bottom - level) * i / steps
        w = bowl_half_width(y)
        left.append((16 - w, y))
        right.append((16 + w, y))
    return right + left[::-1]


def ellipse_polygon(cx, cy, rx, ry, steps=48):
    return [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def sector_polygon(i, steps=16):
    """Hue sector i of the wheel, centred on hue i * 45 degrees (b* up)."""
    cx, cy = WHEEL_CENTRE
    span = 360.0 / WHEEL_SECTORS
    a0 = math.radians(i * span - span / 2)
    a1 = math.radians(i * span + span / 2)
    points = [(cx, cy)]
    for k in range(steps + 1):
        a = a0 + (a1 - a0) * k / steps
        points.append((cx + WHEEL_RADIUS * math.cos(a), cy - WHEEL_RADIUS * math.sin(a)))
    return points


STEM = [(15.0, 18.0), (17.0, 18.0), (17.0, 25.6), (15.0, 25.6)]
FOOT = ellipse_polygon(16.0, 26.6, 6.2, 1.7)
HIGHLIGHT = [(11.3, 12.2), (12.4, 12.2), (12.6, 16.0), (11.8, 16.0)]


def icon_layers():
    """(polygon, fill, outline) from back to front."""
    layers = []
    for i in range(WHEEL_SECTORS):
        layers.append((sector_polygon(i), hue_colour(i * 360.0 / WHEEL_SECTORS), None))
    layers.append((FOOT, GLASS_SHADE, OUTLINE))
    layers.append((STEM, GLASS_SHADE, OUTLINE))
    layers.append((bowl_polygon(), GLASS, OUTLINE))
    layers.append((wine_polygon(), WINE, None))
    layers.append((wine_polygon(15.0), WINE_DARK, None))
    layers.append((HIGHLIGHT, WINE_LIGHT, None))
    return layers


# --------------------------------------------------------------------------
# Rasterising


def inside(poly, x, y):
    result = False
    n = len(poly)
    j = n - 1
    for i in range(n):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def distance_to_outline(poly, x, y):
    best = float("inf")
    n = len(poly)
    for i in range(n):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % n]
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        best = min(best, px * px + py * py)
    return math.sqrt(best)


_bounds = {}


def bounds(poly, margin):
    key = (id(poly), margin)
    if key not in _bounds:
        xs = [p[0] for p in poly]
        ys = [p[1] for p in poly]
        _bounds[key] = (min(xs) - margin, min(ys) - margin, max(xs) + margin, max(ys) + margin, poly)
    return _bounds[key][:4]


def paint(layers, x, y, line_width, colour=None):
    """Colour at a point after painting the layers over colour."""
    for poly, fill, outline in layers:
        x0, y0, x1, y1 = bounds(poly, line_width)
        if x < x0 or x > x1 or y < y0 or y > y1:
            continue
        if inside(poly, x, y):
            colour = fill
        if outline is not None and distance_to_outline(poly, x, y) <= line_width / 2:
            colour = outline
    return colour


def sample_icon(layers, x, y, line_width):
    """Colour at a point of the 32-unit square, or None where transparent."""
    return paint(layers, x, y, line_width)


def render_icon(size, supersample):
    """RGBA rows of the icon at size x size pixels."""
    layers = icon_layers()
    scale = 32.0 / size
    # One icon pixel of outline at 32 x 32; thinner, relatively, when larger.
    line_width = 1.0 if size <= 32 else max(32.0 / size * 1.5, 0.45)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(supersample):
                for sx in range(supersample):
                    x = (px + (sx + 0.5) / supersample) * scale
                    y = (py + (sy + 0.5) / supersample) * scale
                    c = sample_icon(layers, x, y, line_width)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = supersample * supersample
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
        rows.append(row)
    return rows


def icon_svg():
    def path(poly):
        return "M" + " L".join("%.3f,%.3f" % p for p in poly) + " Z"

    def hexcolour(c):
        return "#%02x%02x%02x" % c

    parts = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">']
    for poly, fill, outline in icon_layers():
        # Fills without an outline are stroked in their own colour, so that
        # neighbouring hue sectors leave no hairline between them.
        stroke = ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (
            hexcolour(outline or fill), "0.8" if outline else "0.25")
        parts.append('  <path d="%s" fill="%s"%s/>' % (path(poly), hexcolour(fill), stroke))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


# --------------------------------------------------------------------------
# The logo: the a*-b* plane as a disc of hues and chromas, the L* bar beside
# it, and a large glass of red wine.


def logo_rgb(x, y):
    """Colour of the logo at a point (pixel units, y down)."""
    # Background: white fading to a pale rosé towards the right.
    t = x / 120.0
    colour = (255, round(255 - 14 * t), round(255 - 8 * t))

    # The a*-b* disc.
    cx, cy, radius = 29.0, 30.0, 27.0
    dx, dy = x - cx, cy - y
    d = math.hypot(dx, dy)
    if d <= radius:
        chroma = 62.0 * d / radius
        hue = math.atan2(dy, dx)
        colour = lab_to_srgb(68.0, chroma * math.cos(hue), chroma * math.sin(hue))
        # The axes, a thin grey cross.
        if abs(dx) < 0.5 or abs(dy) < 0.5:
            colour = (90, 90, 90)
    elif d <= radius + 1.0:
        colour = (90, 90, 90)
    # Where a young red wine lies on the plane (a* 45, b* 20), marked in its colour.
    mx, my = cx + 45.0 * radius / 62.0, cy - 20.0 * radius / 62.0
    m = math.hypot(x - mx, y - my)
    if m <= 2.6:
        colour = WINE if m <= 1.9 else OUTLINE

    # The L* bar: black at the bottom, white at the top, in a grey frame.
    if 61.0 <= x < 67.0 and 3.0 <= y < 57.0:
        if x < 62.0 or x >= 66.0 or y < 4.0 or y >= 56.0:
            colour = (90, 90, 90)
        else:
            L = 100.0 * (56.0 - y) / 52.0
            colour = lab_to_srgb(L, 0.0, 0.0)

    # The glass: the icon's glass, 2.1 times larger, at the right.
    fill = paint(GLASS_LAYERS, (x - 62.4) / 2.1, (y + 4.4) / 2.1, 0.6)
    if fill in (WINE, WINE_DARK):
        # The wine darkens with depth, as it does in a glass.
        depth = max(0.0, min(1.0, ((y + 4.4) / 2.1 - 10.5) / 8.0))
        fill = lab_to_srgb(38.0 - 22.0 * depth, 58.0 - 8.0 * depth, 20.0 - 6.0 * depth)
    if fill is not None:
        colour = fill
    return colour


GLASS_LAYERS = icon_layers()[WHEEL_SECTORS:]


def render_logo(supersample=4):
    rows = []
    for py in range(60):
        row = []
        for px in range(120):
            acc = [0.0, 0.0, 0.0]
            for sy in range(supersample):
                for sx in range(supersample):
                    c = logo_rgb(px + (sx + 0.5) / supersample, py + (sy + 0.5) / supersample)
                    for k in range(3):
                        acc[k] += c[k]
            n = supersample * supersample
            row.append(tuple(round(v / n) for v in acc))
        rows.append(row)
    return rows


# --------------------------------------------------------------------------
# Palettes


def median_cut(colours, count):
    """A palette of at most count colours for a {colour: weight} table."""
    boxes = [list(colours.items())]
    while len(boxes) < count:
        best, best_score, best_axis = None, -1, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for axis in range(3):
                values = [c[axis] for c, _ in box]
                spread = max(values) - min(values)
                score = spread * sum(w for _, w in box)
                if score > best_score:
                    best, best_score, best_axis = i, score, axis
        if best is None or best_score <= 0:
            break
        box = sorted(boxes.pop(best), key=lambda item: (item[0][best_axis], item[0]))
        total = sum(w for _, w in box)
        running, split = 0, 1
        for k, (_, w) in enumerate(box):
            running += w
            if running >= total / 2:
                split = min(max(k + 1, 1), len(box) - 1)
                break
        boxes.append(box[:split])
        boxes.append(box[split:])
    palette = []
    for box in boxes:
        total = sum(w for _, w in box)
        palette.append(tuple(round(sum(c[k] * w for c, w in box) / total) for k in range(3)))
    return sorted(set(palette))


def nearest(palette, colour, cache):
    if colour not in cache:
        cache[colour] = min(range(len(palette)),
                            key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))
    return cache[colour]


# --------------------------------------------------------------------------
# PNG


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, width, height, bit_depth, colour_type, raw_rows, palette=None, transparency=None):
    data = b"".join(b"\x00" + row for row in raw_rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0))
    if palette is not None:
        out += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if transparency is not None:
        out += png_chunk(b"tRNS", bytes(transparency))
    out += png_chunk(b"IDAT", zlib.compress(data, 9))
    out += png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def write_indexed(path, indices, palette, bit_depth, transparency=None):
    height, width = len(indices), len(indices[0])
    per_byte = 8 // bit_depth
    rows = []
    for row in indices:
        packed = bytearray()
        for x in range(0, width, per_byte):
            byte = 0
            for k in range(per_byte):
                value = row[x + k] if x + k < width else 0
                byte |= value << (8 - bit_depth * (k + 1))
            packed.append(byte)
        rows.append(bytes(packed))
    write_png(path, width, height, bit_depth, 3, rows, palette, transparency)


def write_rgba(path, rows):
    raw = [bytes(v for pixel in row for v in pixel) for row in rows]
    write_png(path, len(rows[0]), len(rows), 8, 6, raw)


# --------------------------------------------------------------------------


def make_logo(path):
    rows = render_logo()
    weights = {}
    for row in rows:
        for c in row:
            weights[c] = weights.get(c, 0) + 1
    palette = median_cut(weights, 256)
    cache = {}
    indices = [[nearest(palette, c, cache) for c in row] for row in rows]
    write_indexed(path, indices, palette, 8)


def make_icon(path):
    # Point-sampled: sharp pixels in exactly the drawing's own colours.
    rows = render_icon(32, 1)
    colours = sorted({p[:3] for row in rows for p in row if p[3] == 255})
    palette = [(0, 0, 0)] + colours  # index 0 is the transparent one
    if len(palette) > 16:
        raise SystemExit("icon needs %d colours, 16 allowed" % len(palette))
    palette += [(0, 0, 0)] * (16 - len(palette))
    index = {c: i for i, c in enumerate(palette) if i > 0}
    indices = [[index[p[:3]] if p[3] == 255 else 0 for p in row] for row in rows]
    write_indexed(path, indices, palette, 4, transparency=[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--sizes", default="", help="comma-separated sizes of full-colour icon renderings")
    parser.add_argument("--svg", action="store_true", help="also write icon.svg")
    parser.add_argument("--only-extra", action="store_true", help="write only the --sizes and --svg files")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    if not args.only_extra:
        make_logo(os.path.join(args.out, "logo.png"))
        make_icon(os.path.join(args.out, "icon.png"))
    for size in filter(None, args.sizes.split(",")):
        n = int(size)
        write_rgba(os.path.join(args.out, "icon-%d.png" % n), render_icon(n, 4))
    if args.svg:
        with open(os.path.join(args.out, "icon.svg"), "w", encoding="utf-8") as f:
            f.write(icon_svg())


if __name__ == "__main__":
    main()
