// Pictures of a font's glyphs, each in its cell over its background, one
// strip per colour pair: a run of text is then copied cell by cell instead
// of blending every glyph again (a dense colour screen repaints hundreds of
// one-cell runs a frame).
#pragma once
#include <QImage>

#include <cstdint>
#include <functional>
#include <unordered_map>

class QPainter;

class GlyphTiles {
  public:
    static constexpr int kFirst = 0x20, kLast = 0x7E; // printable ASCII

    // Draws byte b's glyph with its baseline at (x, base), pen already set.
    using DrawGlyph = std::function<void(QPainter&, int x, int base, std::uint8_t b)>;

    // The strip of the pair, made on first use (every glyph clipped to its
    // own cell of width x height); the cache is bounded.
    const QImage& strip(QRgb fg, QRgb bg, int width, int height, int ascent, const DrawGlyph& draw);
    // Copies the cells of text (all within kFirst..kLast) to (x, y) of an
    // RGB32 image that holds them whole.
    static void copyRun(const QImage& strip, int width, int height, QImage& into, int x, int y,
                        const std::uint8_t* text, int count);

  private:
    static constexpr std::size_t kMaxPairs = 160;
    std::unordered_map<std::uint64_t, QImage> strips_;
};
