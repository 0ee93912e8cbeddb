/*
 * Renders the printable characters once per colour pair and cell height into a cached strip, from
 * which runs of text are then copied as raw 4-byte pixels.
 */
#include "platform/glyph_tiles.h"

#include <QPainter>

#include <cstring>

const QImage& GlyphTiles::strip(QRgb fg, QRgb bg, int width, int height, int ascent,
                                const DrawGlyph& draw) {
    // Foreground sits in bits 40-63, background in 16-39, height in 0-15. Width, ascent and draw
    // are not in the key: a hit ignores them.
    std::uint64_t key = (std::uint64_t(fg & 0xFFFFFFu) << 40) |
                        (std::uint64_t(bg & 0xFFFFFFu) << 16) | std::uint64_t(height & 0xFFFF);
    auto it = strips_.find(key);
    if (it != strips_.end()) return it->second;
    // Drops every strip at once, which invalidates references returned earlier.
    if (strips_.size() >= kMaxPairs) strips_.clear();
    QImage img((kLast - kFirst + 1) * width, height, QImage::Format_RGB32);
    img.fill(QColor(bg));
    QPainter p(&img);
    p.setPen(QColor(fg));
    for (int b = kFirst; b <= kLast; ++b) {
        int x = (b - kFirst) * width;
        p.setClipRect(QRect(x, 0, width, height));
        draw(p, x, ascent, std::uint8_t(b));
    }
    // The painter must let go of the image before it is moved into the map.
    p.end();
    return strips_.emplace(key, std::move(img)).first->second;
}

void GlyphTiles::copyRun(const QImage& strip, int width, int height, QImage& into, int x, int y,
                         const std::uint8_t* text, int count) {
    std::size_t rowBytes = std::size_t(width) * 4;
    for (int line = 0; line < height; ++line) {
        const uchar* from = strip.constScanLine(line);
        // Written through the painter's own buffer: a detaching scanLine()
        // would leave the painter drawing into the old copy.
        auto* to = const_cast<uchar*>(into.constScanLine(y + line)) + std::size_t(x) * 4;
        // With width 8, 'A' (0x41) starts 33 * 32 = 1056 bytes into the row.
        for (int i = 0; i < count; ++i, to += rowBytes)
            std::memcpy(to, from + std::size_t(text[i] - kFirst) * rowBytes, rowBytes);
    }
}
