#!/usr/bin/python3
"""Build-time font generation.

  make_fonts.py decfnt SRC.ttf OUT.ttf
      the line-drawing face "decfnt": the monospaced source face cut to
      ASCII and Latin-1, with line-drawing shapes at the DEC special-graphics
      letters 0x5F..0x7E.
  make_fonts.py rename SRC.ttf OUT.ttf FAMILY [pc-graphics]
      a copy of the source face under another family name; with pc-graphics
      the bytes 0x80..0xFF of Windows text (code page 1252) show the PC
      (code page 437) characters, box drawing among them.
  make_fonts.py embed IN.ttf OUT.cpp KEY
      a C++ source holding the file XOR-scrambled with the one-byte KEY.
"""
import sys

from fontTools import subset
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

# Shapes run past the cell so neighbouring cells join whatever the pixel
# rounding; the painter clips every run to its cells.
OVERLAP = 80
# Keep in step with the face's own extra glyphs used below.
EXTRA = [0xB0, 0xB1, 0xA3, 0xB7, 0x3C0, 0x2260, 0x2264, 0x2265]


def set_family(font, family):
    name = font["name"]
    for rec in list(name.names):
        if rec.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22):
            name.removeNames(nameID=rec.nameID)
    for plat, enc, lang in ((1, 0, 0), (3, 1, 0x409)):
        name.setName(family, 1, plat, enc, lang)
        name.setName("Regular", 2, plat, enc, lang)
        name.setName(family, 3, plat, enc, lang)
        name.setName(family, 4, plat, enc, lang)
        name.setName(family, 6, plat, enc, lang)


class Cell:
    def __init__(self, font):
        self.w = font["hmtx"]["M"][0]
        self.top = font["hhea"].ascent
        self.bottom = font["hhea"].descent  # negative
        self.h = self.top - self.bottom
        self.t = max(1, self.h // 14)  # stroke
        self.cx = self.w // 2
        self.cy = self.bottom + self.h // 2


def rect(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def hline(pen, c, y, x0, x1):
    rect(pen, x0, y - c.t // 2, x1, y - c.t // 2 + c.t)


def vline(pen, c, x, y0, y1):
    rect(pen, x - c.t // 2, y0, x - c.t // 2 + c.t, y1)


def box(pen, c, left, right, up, down):
    """Arms of a box-drawing character from the centre."""
    lo, hi = c.bottom - OVERLAP, c.top + OVERLAP
    x_lo, x_hi = -OVERLAP, c.w + OVERLAP
    half = c.t // 2
    if left or right:
        hline(pen, c, c.cy, x_lo if left else c.cx - half, x_hi if right else c.cx - half + c.t)
    if up or down:
        vline(pen, c, c.cx, lo if down else c.cy - half, hi if up else c.cy - half + c.t)


def scan(pen, c, k):
    """Horizontal scan line k of 1..9 counted from the top of the cell."""
    y = c.top - (c.h * (2 * k - 1)) // 18
    hline(pen, c, y, -OVERLAP, c.w + OVERLAP)


def draw_glyph(pen, glyphs, name, dx=0, dy=0, scale=1.0):
    glyphs[name].draw(TransformPen(pen, (scale, 0, 0, scale, dx, dy)))


def pair(pen, c, glyphs, cmap, a, b):
    """Two small capitals, one up left and one down right (HT, FF, ...)."""
    s = 0.5
    draw_glyph(pen, glyphs, cmap[ord(a)], 0, c.cy, s)
    draw_glyph(pen, glyphs, cmap[ord(b)], c.w * 0.45, c.bottom + c.h * 0.1, s)


def diamond(pen, c):
    r = min(c.w, c.h) * 2 // 5
    pen.moveTo((c.cx, c.cy - r))
    pen.lineTo((c.cx - r, c.cy))
    pen.lineTo((c.cx, c.cy + r))
    pen.lineTo((c.cx + r, c.cy))
    pen.closePath()


def checker(pen, c):
    cols, rows = 4, 8
    for j in range(rows):
        for i in range(cols):
            if (i + j) % 2 == 0:
                x0 = c.w * i // cols
                y0 = c.bottom + c.h * j // rows
                rect(pen, x0, y0, c.w * (i + 1) // cols, c.bottom + c.h * (j + 1) // rows)


BOXES = {  # left, right, up, down
    "j": (1, 0, 1, 0), "k": (1, 0, 0, 1), "l": (0, 1, 0, 1), "m": (0, 1, 1, 0),
    "n": (1, 1, 1, 1), "t": (0, 1, 1, 1), "u": (1, 0, 1, 1), "v": (1, 1, 1, 0),
    "w": (1, 1, 0, 1), "x": (0, 0, 1, 1),
}
SCANS = {"o": 1, "p": 3, "q": 5, "r": 7, "s": 9}
PAIRS = {"b": "HT", "c": "FF", "d": "CR", "e": "LF", "h": "NL", "i": "VT"}
BORROWED = {"f": 0xB0, "g": 0xB1, "y": 0x2264, "z": 0x2265, "{": 0x3C0, "|": 0x2260,
            "}": 0xA3, "~": 0xB7}


# The shapes for UTF-8 hosts at bytes 0x80..0x9F, which no DEC host uses.
# Keep in step with kExtraShapes in video/unicode_cells.cpp.
EXTRA_SHAPES = [
    0x2501, 0x2503, 0x250F, 0x2513, 0x2517, 0x251B,
    0x2550, 0x2551, 0x2554, 0x2557, 0x255A, 0x255D, 0x2560, 0x2563, 0x2566, 0x2569, 0x256C,
    0x2588, 0x2580, 0x2584, 0x258C, 0x2590, 0x2591, 0x2593,
    0x2190, 0x2191, 0x2192, 0x2193,
    0xFFFD, 0x2571, 0x2572, 0x2573,
]
# Windows-1252's own characters (0x80..0x9F there), at bytes 0x01..0x1B, so
# that a UTF-8 host's text shows them whatever the terminal font's code page.
# Keep in step with kWindowsOnly in video/unicode_cells.cpp.
WINDOWS_ONLY = [
    0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x017E, 0x0178,
]
# Drawn from the source face's own glyph.
EXTRA_BORROWED = {0x2190, 0x2191, 0x2192, 0x2193, 0xFFFD, 0x2571, 0x2572, 0x2573}
HEAVY = {  # left, right, up, down
    0x2501: (1, 1, 0, 0), 0x2503: (0, 0, 1, 1), 0x250F: (0, 1, 0, 1), 0x2513: (1, 0, 0, 1),
    0x2517: (0, 1, 1, 0), 0x251B: (1, 0, 1, 0),
}
DOUBLE = {
    0x2550: (1, 1, 0, 0), 0x2551: (0, 0, 1, 1), 0x2554: (0, 1, 0, 1), 0x2557: (1, 0, 0, 1),
    0x255A: (0, 1, 1, 0), 0x255D: (1, 0, 1, 0), 0x2560: (0, 1, 1, 1), 0x2563: (1, 0, 1, 1),
    0x2566: (1, 1, 0, 1), 0x2569: (1, 1, 1, 0), 0x256C: (1, 1, 1, 1),
}


def reach(c):
    """How far past the face's own height the shapes for UTF-8 hosts run:
    a cell may be taller than the face (leading), and the painter clips."""
    return c.bottom - c.h // 2, c.top + c.h // 2


def heavy_box(pen, c, left, right, up, down):
    t = c.t * 5 // 2
    lo, hi = reach(c)
    x_lo, x_hi = -OVERLAP, c.w + OVERLAP
    half = t // 2
    if left or right:
        rect(pen, x_lo if left else c.cx - half, c.cy - half,
             x_hi if right else c.cx - half + t, c.cy - half + t)
    if up or down:
        rect(pen, c.cx - half, lo if down else c.cy - half, c.cx - half + t,
             hi if up else c.cy - half + t)


def double_box(pen, c, left, right, up, down):
    """Two strokes per arm. Each quarter of the cell holds the inner corner
    of the strokes that bound it, or one stroke running past it: from the
    centre when the arm goes on beyond, else from the outer corner."""
    t, g = c.t, max(c.t * 2, c.w // 6)
    half = t // 2
    edge_x = {-1: -OVERLAP, 1: c.w + OVERLAP}
    edge_y = dict(zip((-1, 1), reach(c)))
    arm_x = {-1: left, 1: right}
    arm_y = {-1: down, 1: up}

    def h(y, x0, x1):
        rect(pen, min(x0, x1), y - half, max(x0, x1), y - half + t)

    def v(x, y0, y1):
        rect(pen, x - half, min(y0, y1), x - half + t, max(y0, y1))

    for sx in (-1, 1):
        for sy in (-1, 1):
            x, y = c.cx + sx * g, c.cy + sy * g
            if arm_x[sx] and arm_y[sy]:
                h(y, x - sx * half, edge_x[sx])
                v(x, y - sy * half, edge_y[sy])
            elif arm_x[sx]:
                start = c.cx if arm_x[-sx] else c.cx - sx * (g + half)
                h(y, start, edge_x[sx])
            elif arm_y[sy]:
                start = c.cy if arm_y[-sy] else c.cy - sy * (g + half)
                v(x, start, edge_y[sy])


def shade(pen, c, keep):
    cols, rows = 4, 8
    for j in range(rows):
        for i in range(cols):
            if keep(i, j):
                x0 = c.w * i // cols
                y0 = c.bottom + c.h * j // rows
                rect(pen, x0, y0, c.w * (i + 1) // cols, c.bottom + c.h * (j + 1) // rows)


def block(pen, c, code):
    lo, hi = reach(c)
    x_lo, x_hi = -OVERLAP, c.w + OVERLAP
    if code == 0x2588:
        rect(pen, x_lo, lo, x_hi, hi)
    elif code == 0x2580:
        rect(pen, x_lo, c.cy, x_hi, hi)
    elif code == 0x2584:
        rect(pen, x_lo, lo, x_hi, c.cy)
    elif code == 0x258C:
        rect(pen, x_lo, lo, c.cx, hi)
    elif code == 0x2590:
        rect(pen, c.cx, lo, x_hi, hi)
    elif code == 0x2591:
        shade(pen, c, lambda i, j: i % 2 == 0 and j % 2 == 0)
    elif code == 0x2593:
        shade(pen, c, lambda i, j: not (i % 2 == 1 and j % 2 == 1))


def draw_extra(pen, code, c, glyphs, cmap):
    if code in HEAVY:
        heavy_box(pen, c, *HEAVY[code])
    elif code in DOUBLE:
        double_box(pen, c, *DOUBLE[code])
    elif code in EXTRA_BORROWED:
        name = cmap.get(code) or cmap[ord("?")]
        draw_glyph(pen, glyphs, name)
    else:
        block(pen, c, code)


def draw_dec(pen, ch, c, glyphs, cmap):
    if ch in BOXES:
        box(pen, c, *BOXES[ch])
    elif ch in SCANS:
        scan(pen, c, SCANS[ch])
    elif ch in PAIRS:
        pair(pen, c, glyphs, cmap, *PAIRS[ch])
    elif ch in BORROWED:
        draw_glyph(pen, glyphs, cmap[BORROWED[ch]])
    elif ch == "`":
        diamond(pen, c)
    elif ch == "a":
        checker(pen, c)
    # "_" stays blank


def make_decfnt(src, out):
    font = TTFont(src)
    opts = subset.Options()
    opts.hinting = False
    opts.layout_features = []
    opts.name_IDs = ["*"]
    opts.notdef_outline = True
    opts.glyph_names = True
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + EXTRA +
                 sorted(EXTRA_BORROWED) + WINDOWS_ONLY)
    sub.subset(font)
    cmap = font.getBestCmap()
    c = Cell(font)
    glyphs = font.getGlyphSet()
    made = {}
    for code in range(0x5F, 0x7F):
        pen = TTGlyphPen(glyphs)
        draw_dec(pen, chr(code), c, glyphs, cmap)
        made[cmap[code]] = pen.glyph()
    order = font.getGlyphOrder()
    added = {}
    for i, code in enumerate(EXTRA_SHAPES):
        pen = TTGlyphPen(glyphs)
        draw_extra(pen, code, c, glyphs, cmap)
        name = "zelx%02X" % (0x80 + i)
        made[name] = pen.glyph()
        added[0x80 + i] = name
    for i, code in enumerate(WINDOWS_ONLY):
        pen = TTGlyphPen(glyphs)
        draw_glyph(pen, glyphs, cmap[code])
        name = "zelx%02X" % (0x01 + i)
        made[name] = pen.glyph()
        added[0x01 + i] = name
    font.setGlyphOrder(order + sorted(added.values()))
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap.update(added)
            # Text layout drops controls: the painter asks for these.
            table.cmap.update({0xE000 + code: name for code, name in added.items()})
    glyf, hmtx = font["glyf"], font["hmtx"]
    for name, g in made.items():
        glyf[name] = g
        g.recalcBounds(glyf)
        hmtx[name] = (c.w, getattr(g, "xMin", 0))
    for table in ("hdmx", "LTSH", "VDMX", "GPOS", "GSUB", "GDEF", "FFTM"):
        if table in font:
            del font[table]
    set_family(font, "decfnt")
    font.save(out)


def pc_graphics_in_windows_text(font):
    best = font.getBestCmap()
    for b in range(0x80, 0x100):
        glyph = best.get(ord(bytes([b]).decode("cp437")))
        if glyph is None:
            continue
        codes = {b}  # Latin-1, for the five bytes code page 1252 leaves undefined
        try:
            codes.add(ord(bytes([b]).decode("cp1252")))
        except UnicodeDecodeError:
            pass
        for table in font["cmap"].tables:
            if table.isUnicode():
                for code in codes:
                    if code <= 0xFFFF or table.format in (12, 13):
                        table.cmap[code] = glyph


def rename(src, out, family, variant=None):
    font = TTFont(src)
    set_family(font, family)
    if variant == "pc-graphics":
        pc_graphics_in_windows_text(font)
    font.save(out)


def embed(src, out, key):
    data = open(src, "rb").read()
    k = int(key, 0) & 0xFF
    lines = [
        "// Generated from decfnt.ttf at build time; do not edit.",
        "#include <cstddef>",
        "extern const unsigned char kDecFontImage[];",
        "extern const std::size_t kDecFontSize;",
        "extern const unsigned char kDecFontKey;",
        "const unsigned char kDecFontKey = 0x%02X;" % k,
        "const std::size_t kDecFontSize = %d;" % len(data),
        "const unsigned char kDecFontImage[] = {",
    ]
    for i in range(0, len(data), 16):
        lines.append("  " + ",".join("0x%02X" % (b ^ k) for b in data[i:i + 16]) + ",")
    lines.append("};")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    if len(argv) == 4 and argv[1] == "decfnt":
        make_decfnt(argv[2], argv[3])
    elif len(argv) in (5, 6) and argv[1] == "rename":
        rename(argv[2], argv[3], argv[4], argv[5] if len(argv) == 6 else None)
    elif len(argv) == 5 and argv[1] == "embed":
        embed(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
