#include "platform/dc.h"

#include "platform/codepage.h"
#include "platform/glyph_tiles.h"
#include "platform/window.h"
#include "platform/window_internal.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <strings.h>

// Text drawn with the font's own glyphs at fixed cell positions, without
// laying the text out on every call (most of a repaint's cost otherwise).
// Made on first use; off for a font where it would not draw exactly what
// drawText draws (fallback glyphs, synthetic styles), see glyphRunsMatch.
struct GlyphTable {
    enum State : std::uint8_t { Unknown, Usable, Unusable };
    State state = Unknown;
    QRawFont raw;
    quint32 glyph[256] = {}; // 0: the byte goes through drawText
    // Cell pictures: a one-cell run is its tile; a longer run is drawn from
    // tiles only where no glyph reaches out of its cell (checked per size).
    struct TileCheck {
        int width = 0, height = 0;
        State state = Unknown;
    };
    TileCheck tileChecks[4];
    GlyphTiles tiles;
};

struct FontRec {
    QFont font;
    CodePage page = CodePage::Cp1252;
    TextMetrics metrics;
    std::string family;
    GlyphTable glyphs;
};

struct DeviceContext {
    HWND hwnd = nullptr;
    QImage* image = nullptr;
    QPainter painter;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    RECT drawn; // bounding box of everything painted, for the widget update
    // A paint's context: only this area is owed to the screen; the rest of
    // the bounding box it may repaint is there already.
    bool inPaint = false;
    QRegion paintArea;
};

namespace {

QColor toQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRect toQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void addDrawn(HDC dc, int l, int t, int r, int b) {
    RECT& d = dc->drawn;
    if (d.right <= d.left) {
        d = RECT{l, t, r, b};
        return;
    }
    d.left = std::min(d.left, l);
    d.top = std::min(d.top, t);
    d.right = std::max(d.right, r);
    d.bottom = std::max(d.bottom, b);
}

bool isOemFace(const char* face) {
    return strcasecmp(face, "Terminal") == 0 || strcasestr(face, "oem") != nullptr;
}

CodePage pageFor(const LogFont& lf) {
    if (strcasecmp(lf.lfFaceName, "decfnt") == 0) return CodePage::Identity;
    if (lf.lfCharSet == OEM_CHARSET || isOemFace(lf.lfFaceName)) return CodePage::Cp437;
    return CodePage::Cp1252;
}

HFONT defaultFont() {
    static HFONT f = nullptr;
    if (!f) {
        LogFont lf;
        lf.lfHeight = -16;
        std::strcpy(lf.lfFaceName, "DejaVu Sans Mono");
        f = CreateFontFrom(lf);
    }
    return f;
}

// Rows of visible ink above and below the baseline (the baseline's own row
// counts below), over every character of the code page. A pixel counts from
// a quarter of full strength: fainter edge shading is not missed when cut.
struct Ink {
    int above = 0;
    int below = 0;
};
Ink visibleInk(const QFont& font, CodePage page, const QFontMetrics& m) {
    int span = m.ascent() + m.descent();
    int base = 2 * span;
    QImage img(3 * std::max(1, m.maxWidth()), 4 * span, QImage::Format_Grayscale8);
    img.fill(0);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::white);
    QString one(1, QChar(' '));
    for (int b = 0x21; b <= 0xFF; ++b) {
        // The line-drawing face's shapes there run past any cell on purpose.
        if (page == CodePage::Identity && b >= 0x80 && b < 0xA0) continue;
        char16_t u = ByteToUnicode(std::uint8_t(b), page);
        if (!u) continue;
        one[0] = QChar(u);
        p.drawText(QPoint(m.maxWidth(), base), one);
    }
    p.end();
    Ink ink;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* row = img.constScanLine(y);
        if (std::none_of(row, row + img.width(), [](uchar v) { return v >= 64; })) continue;
        if (y < base) ink.above = std::max(ink.above, base - y);
        if (y >= base) ink.below = std::max(ink.below, y - base + 1);
    }
    return ink;
}

void measure(FontRec* f, int wantWidth) {
    QFontMetrics m(f->font);
    if (wantWidth > 0) {
        int natural = std::max(1, m.horizontalAdvance(QLatin1Char('M')));
        if (natural != wantWidth)
            f->font.setStretch(std::clamp(wantWidth * 100 / natural, 1, 4000));
    }
    // Cells are whole pixels: the advance is made exactly the cell width
    // (stretch works in whole percents and advances are fractional), or
    // a run of text drifts out of its cells.
    qreal advance = QFontMetricsF(f->font).horizontalAdvance(QLatin1Char('M'));
    int cell = wantWidth > 0 ? wantWidth : std::max(1, qRound(advance));
    if (advance != cell) f->font.setLetterSpacing(QFont::AbsoluteSpacing, cell - advance);
    m = QFontMetrics(f->font);
    wantWidth = cell;
    TextMetrics& tm = f->metrics;
    // The font's rounded ascent and descent can cut the lowest row of '_'
    // or 'g' (and the top of accented capitals) at some sizes: the cell
    // holds the visible ink of every character the font draws.
    Ink ink = visibleInk(f->font, f->page, m);
    tm.tmAscent = std::max(m.ascent(), ink.above);
    tm.tmDescent = std::max(m.descent(), ink.below);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - f->font.pixelSize());
    tm.tmExternalLeading = std::max(0, m.leading());
    tm.tmAveCharWidth = wantWidth > 0 ? wantWidth : m.horizontalAdvance(QLatin1Char('x'));
    tm.tmMaxCharWidth = std::max(tm.tmAveCharWidth, m.maxWidth());
    tm.tmWeight = f->font.bold() ? FW_BOLD : FW_NORMAL;
}

// A face this machine lacks is drawn with the face the program depends on,
// not with whatever the font configuration substitutes: the substitute (and
// so every cell's size) would change with the fonts someone installs.
QString installedOrDefault(const QString& face) {
    static const QString fallback = QStringLiteral("DejaVu Sans Mono");
    if (face.isEmpty()) return fallback;
    return QFontDatabase::hasFamily(face) ? face : fallback;
}

} // namespace

CodePage FaceCodePage(const LogFont& lf) {
    return pageFor(lf);
}

HFONT CreateFontFrom(const LogFont& lf) {
    auto* f = new FontRec;
    QString face =
        QString::fromLatin1(lf.lfFaceName, int(strnlen(lf.lfFaceName, sizeof lf.lfFaceName)));
    f->font = QFont(installedOrDefault(face));
    int h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    f->font.setPixelSize(std::clamp(h ? h : 16, 1, 512));
    f->font.setBold(lf.lfWeight >= 600);
    f->font.setItalic(lf.lfItalic != 0);
    f->font.setUnderline(lf.lfUnderline != 0);
    f->font.setStrikeOut(lf.lfStrikeOut != 0);
    f->font.setFixedPitch(true);
    f->font.setKerning(false);
    f->page = pageFor(lf);
    measure(f, std::clamp(lf.lfWidth, 0, 512));
    f->family = QFontInfo(f->font).family().toStdString();
    return f;
}

void DeleteFont(HFONT font) {
    delete font;
}

const char* FontResolvedFamily(HFONT font) {
    return font ? font->family.c_str() : "";
}

void PlatformResizeBackBuffer(HWND hwnd) {
    int w = std::max(1, hwnd->clientWidth), h = std::max(1, hwnd->clientHeight);
    if (hwnd->backBuffer.width() == w && hwnd->backBuffer.height() == h) return;
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(Qt::black);
    if (!hwnd->backBuffer.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, hwnd->backBuffer);
    }
    hwnd->backBuffer = std::move(next);
}

static HDC contextOver(HWND hwnd, QImage* image) {
    auto* dc = new DeviceContext;
    dc->hwnd = hwnd;
    dc->image = image;
    dc->painter.begin(image);
    dc->font = defaultFont();
    return dc;
}

HDC GetDC(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    // A window on the screen paints owed repaints in its paint message, a
    // frame later. What is drawn now must land over them, as it would have
    // had they been painted at once: so they are painted first.
    static bool flushing = false;
    if (hwnd->widget && !flushing && GetUpdateRect(hwnd, nullptr)) {
        flushing = true;
        UpdateWindow(hwnd);
        flushing = false;
        if (!IsWindow(hwnd)) return nullptr;
    }
    if (hwnd->backBuffer.isNull()) PlatformResizeBackBuffer(hwnd);
    return contextOver(hwnd, &hwnd->backBuffer);
}

void ReleaseDC(HWND hwnd, HDC dc) {
    if (!dc) return;
    dc->painter.end();
    if (IsWindow(hwnd) && dc->drawn.right > dc->drawn.left) {
        RECT& d = hwnd->dirty;
        const RECT& n = dc->drawn;
        d = d.right > d.left ? RECT{std::min(d.left, n.left), std::min(d.top, n.top),
                                    std::max(d.right, n.right), std::max(d.bottom, n.bottom)}
                             : n;
        if (hwnd->widget) {
            if (dc->inPaint)
                hwnd->widget->update(dc->paintArea.intersected(toQRect(n)));
            else
                hwnd->widget->update(toQRect(n));
        }
    }
    delete dc;
}

HDC BeginPaint(HWND hwnd, RECT* paintRect) {
    if (!IsWindow(hwnd)) return nullptr;
    RECT r{};
    GetUpdateRect(hwnd, &r);
    QRegion area = hwnd->updateArea;
    ValidateRect(hwnd);
    if (paintRect) *paintRect = r;
    HDC dc = GetDC(hwnd);
    if (dc) {
        dc->inPaint = true;
        dc->paintArea = area;
    }
    return dc;
}

bool RectVisible(HDC dc, const RECT* rect) {
    if (!dc || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return false;
    return !dc->inPaint || dc->paintArea.intersects(toQRect(*rect));
}

void EndPaint(HWND hwnd, HDC dc) {
    ReleaseDC(hwnd, dc);
}

HDC CreateImageDC(QImage* image) {
    return image ? contextOver(nullptr, image) : nullptr;
}

void DeleteDC(HDC dc) {
    if (!dc) return;
    dc->painter.end();
    delete dc;
}

HFONT SelectFont(HDC dc, HFONT font) {
    if (!dc) return nullptr;
    HFONT old = dc->font;
    if (font) dc->font = font;
    return old;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!dc) return 0;
    std::swap(dc->textColor, color);
    return color;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!dc) return 0;
    std::swap(dc->bkColor, color);
    return color;
}

int SetBkMode(HDC dc, int mode) {
    if (!dc) return 0;
    std::swap(dc->bkMode, mode);
    return mode;
}

bool GetTextMetrics(HDC dc, TextMetrics* tm) {
    if (!dc || !tm) return false;
    *tm = dc->font->metrics;
    return true;
}

void SetClipRect(HDC dc, const RECT* rect) {
    if (!dc) return;
    if (rect)
        dc->painter.setClipRect(toQRect(*rect));
    else
        dc->painter.setClipping(false);
}

namespace {

constexpr int kMaxGlyphRun = 512;

// Every glyph of a run at its cell: the run's own offsets, made once.
const QPointF* cellPositions(int width) {
    static QPointF at[kMaxGlyphRun];
    static int made = -1;
    if (made != width) {
        for (int i = 0; i < kMaxGlyphRun; ++i)
            at[i] = QPointF(qreal(i) * width, 0);
        made = width;
    }
    return at;
}

void drawGlyphs(QPainter& p, const FontRec* f, int x, int base, const std::uint8_t* text,
                int count) {
    quint32 glyphs[kMaxGlyphRun];
    for (int i = 0; i < count; ++i)
        glyphs[i] = f->glyphs.glyph[text[i]];
    QGlyphRun run;
    run.setRawFont(f->glyphs.raw);
    run.setRawData(glyphs, cellPositions(f->metrics.tmAveCharWidth), count);
    run.setUnderline(f->font.underline());
    run.setStrikeOut(f->font.strikeOut());
    p.drawGlyphRun(QPointF(x, base), run);
}

// The glyph table is used only where it draws pixel for pixel what drawText
// draws: checked once per font on a line of every byte it maps.
bool glyphRunsMatch(const FontRec* f) {
    const TextMetrics& m = f->metrics;
    std::uint8_t sample[96];
    int n = 0;
    for (int b = 0x20; b < 0x7F; ++b)
        if (f->glyphs.glyph[b]) sample[n++] = std::uint8_t(b);
    if (n == 0) return false;
    QString s(n, QChar(' '));
    for (int i = 0; i < n; ++i)
        s[i] = QChar(ByteToUnicode(sample[i], f->page));
    QImage a(n * m.tmAveCharWidth, m.tmHeight, QImage::Format_RGB32), b = a;
    a.fill(Qt::black);
    b.fill(Qt::black);
    {
        QPainter p(&a);
        p.setFont(f->font);
        p.setPen(Qt::white);
        p.drawText(QPoint(0, m.tmAscent), s);
    }
    {
        QPainter p(&b);
        p.setPen(Qt::white);
        drawGlyphs(p, f, 0, m.tmAscent, sample, n);
    }
    return a == b;
}

bool glyphTableReady(FontRec* f) {
    GlyphTable& g = f->glyphs;
    if (g.state != GlyphTable::Unknown) return g.state == GlyphTable::Usable;
    g.state = GlyphTable::Unusable;
    if (f->metrics.tmAveCharWidth <= 0) return false;
    g.raw = QRawFont::fromFont(f->font);
    if (!g.raw.isValid()) return false;
    for (int b = 0; b < 256; ++b) {
        QChar c(ByteToUnicode(std::uint8_t(b), f->page));
        quint32 index = 0;
        int got = 1;
        // Printable ASCII only: what most host output is, and where the
        // faces draw alike (further bytes may be shaped or substituted).
        if (b >= 0x20 && b < 0x7F && g.raw.glyphIndexesForChars(&c, 1, &index, &got) && got == 1)
            g.glyph[b] = index;
    }
    if (glyphRunsMatch(f)) g.state = GlyphTable::Usable;
    return g.state == GlyphTable::Usable;
}

bool allHaveGlyphs(const FontRec* f, const char* text, int count) {
    for (int i = 0; i < count; ++i)
        if (!f->glyphs.glyph[std::uint8_t(text[i])]) return false;
    return true;
}

GlyphTiles::DrawGlyph glyphDrawer(const FontRec* f) {
    return [f](QPainter& p, int x, int base, std::uint8_t b) { drawGlyphs(p, f, x, base, &b, 1); };
}

// A run of cells drawn as ExtTextOut draws it: background, then the glyphs
// clipped to the run.
void drawClippedRun(QPainter& p, const FontRec* f, const QRect& cells, QRgb fg, QRgb bg,
                    const std::uint8_t* text, int count) {
    p.fillRect(cells, QColor(bg));
    p.save();
    p.setClipRect(cells, Qt::IntersectClip);
    p.setPen(QColor(fg));
    drawGlyphs(p, f, cells.left(), cells.top() + f->metrics.tmAscent, text, count);
    p.restore();
}

// Tiles are used only where they give the same pixels as the clipped run:
// no glyph reaches out of its cell. Each glyph is checked between blanks.
bool tilesMatch(FontRec* f, int width, int height) {
    std::uint8_t sample[2 * (GlyphTiles::kLast - GlyphTiles::kFirst + 1)];
    int n = 0;
    for (int b = GlyphTiles::kFirst + 1; b <= GlyphTiles::kLast; ++b) {
        if (!f->glyphs.glyph[b]) continue;
        sample[n++] = std::uint8_t(b);
        sample[n++] = ' ';
    }
    if (n == 0 || n > kMaxGlyphRun || !f->glyphs.glyph[' ']) return false;
    const QRgb fg = qRgb(0xC0, 0xC0, 0xC0), bg = qRgb(0, 0, 0x80);
    QImage a(n * width, height, QImage::Format_RGB32), b = a;
    {
        QPainter p(&a);
        drawClippedRun(p, f, a.rect(), fg, bg, sample, n);
    }
    const QImage& strip =
        f->glyphs.tiles.strip(fg, bg, width, height, f->metrics.tmAscent, glyphDrawer(f));
    GlyphTiles::copyRun(strip, width, height, b, 0, 0, sample, n);
    return a == b;
}

bool tilesReady(FontRec* f, int width, int height) {
    GlyphTable& g = f->glyphs;
    for (GlyphTable::TileCheck& c : g.tileChecks) {
        if (c.state != GlyphTable::Unknown && (c.width != width || c.height != height)) continue;
        if (c.state == GlyphTable::Unknown) {
            c = {width, height, GlyphTable::Unusable};
            if (tilesMatch(f, width, height)) c.state = GlyphTable::Usable;
        }
        return c.state == GlyphTable::Usable;
    }
    return false;
}

// The run can be copied from tiles: it is exactly its cells, lies wholly in
// an RGB32 image painted without clip or transform, and every byte has a
// printable ASCII glyph.
bool tilesFit(HDC dc, FontRec* f, int x, int y, const RECT& r, const char* text, int count,
              const int* dx) {
    int w = f->metrics.tmAveCharWidth, h = r.bottom - r.top;
    if (w <= 0 || h <= 0 || count > kMaxGlyphRun || r.left != x || r.top != y ||
        r.right != x + count * w)
        return false;
    if (dx && !std::all_of(dx, dx + count, [&](int d) { return d == w; })) return false;
    QImage* img = dc->image;
    const QPainter& p = dc->painter;
    if (!img || img->format() != QImage::Format_RGB32 || x < 0 || y < 0 || r.right > img->width() ||
        r.bottom > img->height() || p.hasClipping() || !p.transform().isIdentity() ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    for (int i = 0; i < count; ++i) {
        auto b = std::uint8_t(text[i]);
        if (b < GlyphTiles::kFirst || b > GlyphTiles::kLast) return false;
    }
    return glyphTableReady(f) && allHaveGlyphs(f, text, count) &&
           (count == 1 || tilesReady(f, w, h));
}

} // namespace

bool ExtTextOut(HDC dc, int x, int y, unsigned options, const RECT* rect, const char* text,
                int count, const int* dx) {
    if (!dc) return false;
    QPainter& p = dc->painter;
    constexpr unsigned kCells = ETO_OPAQUE | ETO_CLIPPED;
    if (rect && (options & kCells) == kCells && count > 0 && text &&
        tilesFit(dc, dc->font, x, y, *rect, text, count, dx)) {
        FontRec* f = dc->font;
        int h = rect->bottom - rect->top;
        const QImage& strip = f->glyphs.tiles.strip(
            toQColor(dc->textColor).rgb(), toQColor(dc->bkColor).rgb(), f->metrics.tmAveCharWidth,
            h, f->metrics.tmAscent, glyphDrawer(f));
        GlyphTiles::copyRun(strip, f->metrics.tmAveCharWidth, h, *dc->image, x, y,
                            reinterpret_cast<const std::uint8_t*>(text), count);
        addDrawn(dc, rect->left, rect->top, rect->right, rect->bottom);
        return true;
    }
    if (rect && (options & ETO_OPAQUE)) {
        p.fillRect(toQRect(*rect), toQColor(dc->bkColor));
        addDrawn(dc, rect->left, rect->top, rect->right, rect->bottom);
    }
    if (count <= 0 || !text) return true;
    FontRec* f = dc->font;
    bool clip = rect && (options & ETO_CLIPPED);
    if (clip) {
        p.save();
        p.setClipRect(toQRect(*rect), Qt::IntersectClip);
    }
    int width = 0;
    if (dx) {
        for (int i = 0; i < count; ++i)
            width += dx[i];
    } else {
        width = count * f->metrics.tmAveCharWidth;
    }
    if (dc->bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)))
        p.fillRect(QRect(x, y, width, f->metrics.tmHeight), toQColor(dc->bkColor));
    p.setPen(toQColor(dc->textColor));
    int base = y + f->metrics.tmAscent;
    bool uniform =
        !dx || std::all_of(dx, dx + count, [&](int d) { return d == f->metrics.tmAveCharWidth; });
    if (uniform && count <= kMaxGlyphRun && glyphTableReady(f) && allHaveGlyphs(f, text, count)) {
        drawGlyphs(p, f, x, base, reinterpret_cast<const std::uint8_t*>(text), count);
        if (clip) p.restore();
        addDrawn(dc, x, y, x + width, y + f->metrics.tmHeight);
        return true;
    }
    p.setFont(f->font);
    QString s(count, QChar(' '));
    for (int i = 0; i < count; ++i)
        s[i] = QChar(ByteToUnicode(std::uint8_t(text[i]), f->page));
    if (uniform) {
        p.drawText(QPoint(x, base), s);
    } else {
        int cx = x;
        for (int i = 0; i < count; ++i) {
            p.drawText(QPoint(cx, base), QString(s[i]));
            cx += dx[i];
        }
    }
    if (clip) p.restore();
    addDrawn(dc, x, y, x + width, y + f->metrics.tmHeight);
    return true;
}

bool TextOut(HDC dc, int x, int y, const char* text, int count) {
    return ExtTextOut(dc, x, y, 0, nullptr, text, count, nullptr);
}

void FillRect(HDC dc, const RECT* rect, COLORREF color) {
    if (!dc || !rect) return;
    dc->painter.fillRect(toQRect(*rect), toQColor(color));
    addDrawn(dc, rect->left, rect->top, rect->right, rect->bottom);
}

void InvertRect(HDC dc, const RECT* rect) {
    if (!dc || !rect) return;
    QPainter& p = dc->painter;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(toQRect(*rect), Qt::white);
    p.restore();
    addDrawn(dc, rect->left, rect->top, rect->right, rect->bottom);
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
    if (!dc) return;
    dc->painter.setPen(toQColor(color));
    dc->painter.drawLine(x1, y1, x2, y2);
    addDrawn(dc, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1);
}

constexpr int kMaxDibSide = 16384;

struct DecodedDib {
    QImage image;
};

DecodedDib* DecodeDib(const BitmapInfoHeader& h, const RgbQuad* palette, int paletteCount,
                      const std::uint8_t* bits, std::size_t bitsSize, int partX, int partY,
                      int partWidth, int partHeight) {
    if (!bits || h.biCompression != 0 || h.biWidth <= 0 || h.biHeight == 0) return nullptr;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return nullptr;
    if (bpp != 24 && (!palette || paletteCount <= 0)) return nullptr;
    int w = h.biWidth;
    std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    if (w > kMaxDibSide || height > kMaxDibSide) return nullptr;
    int rows = int(height);
    std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
    if (stride * std::size_t(rows) > bitsSize) return nullptr;
    int x0 = std::clamp(partX, 0, w), y0 = std::clamp(partY, 0, rows);
    int x1 = int(std::clamp(std::int64_t(partX) + std::max(partWidth, 0), std::int64_t(x0),
                            std::int64_t(w)));
    int y1 = int(std::clamp(std::int64_t(partY) + std::max(partHeight, 0), std::int64_t(y0),
                            std::int64_t(rows)));
    if (x1 <= x0 || y1 <= y0) return nullptr;
    auto* out = new DecodedDib{QImage(x1 - x0, y1 - y0, QImage::Format_RGB32)};
    for (int r = y0; r < y1; ++r) {
        const std::uint8_t* row = bits + stride * std::size_t(h.biHeight > 0 ? rows - 1 - r : r);
        auto* line = reinterpret_cast<QRgb*>(out->image.scanLine(r - y0)) - x0;
        for (int c = x0; c < x1; ++c) {
            if (bpp == 24) {
                line[c] = qRgb(row[c * 3 + 2], row[c * 3 + 1], row[c * 3]);
                continue;
            }
            int idx = bpp == 8   ? row[c]
                      : bpp == 4 ? (row[c / 2] >> ((c & 1) ? 0 : 4)) & 0xf
                                 : (row[c / 8] >> (7 - c % 8)) & 1;
            const RgbQuad& q = palette[std::min(idx, paletteCount - 1)];
            line[c] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
    }
    return out;
}

void DrawDecodedDib(HDC dc, int x, int y, const DecodedDib* d) {
    if (!dc || !d) return;
    dc->painter.drawImage(x, y, d->image);
    addDrawn(dc, x, y, x + d->image.width(), y + d->image.height());
}

void FreeDecodedDib(DecodedDib* d) {
    delete d;
}

bool DrawDib(HDC dc, int x, int y, const BitmapInfoHeader& h, const RgbQuad* palette,
             int paletteCount, const std::uint8_t* bits, std::size_t bitsSize) {
    if (!dc) return false;
    DecodedDib* d =
        DecodeDib(h, palette, paletteCount, bits, bitsSize, 0, 0, kMaxDibSide, kMaxDibSide);
    if (!d) return false;
    DrawDecodedDib(dc, x, y, d);
    FreeDecodedDib(d);
    return true;
}

int GetFrameMetric(FrameMetric which) {
    switch (which) {
    case FrameMetric::BorderWidth:
    case FrameMetric::BorderHeight:
        return 4;
    case FrameMetric::CaptionHeight:
        return 18;
    case FrameMetric::MenuHeight:
        return 19;
    case FrameMetric::ScrollBarWidth:
        return 16;
    case FrameMetric::ScreenWidth:
    case FrameMetric::ScreenHeight: {
        QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                         ? QGuiApplication::primaryScreen()
                         : nullptr;
        if (!s) return which == FrameMetric::ScreenWidth ? 1024 : 768;
        return which == FrameMetric::ScreenWidth ? s->geometry().width() : s->geometry().height();
    }
    }
    return 0;
}

const QImage* WindowBackBuffer(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    if (hwnd->backBuffer.isNull()) PlatformResizeBackBuffer(hwnd);
    return &hwnd->backBuffer;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return new BrushRec{color};
}
void DeleteBrush(HBRUSH brush) {
    delete brush;
}
void FillRectBrush(HDC dc, const RECT* rect, HBRUSH brush) {
    if (brush) FillRect(dc, rect, brush->color);
}
