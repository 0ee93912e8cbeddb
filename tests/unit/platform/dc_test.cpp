#include "platform/caret.h"
#include "platform/codepage.h"
#include "platform/dc.h"
#include "platform/widget.h"
#include "platform/window.h"

#include <QFontDatabase>
#include <QImage>
#include <QPaintEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
LogFont mono(int height, int width = 0, const char* face = "DejaVu Sans Mono") {
    LogFont lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return lf;
}
} // namespace

TEST(DeviceContext, OpaqueTextFillsItsRectangleAndDrawsGlyphs) {
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(Qt::black);
    HDC dc = CreateImageDC(&img);
    HFONT f = CreateFontFrom(mono(-16, 8));
    SelectFont(dc, f);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 255));
    RECT r{0, 0, 32, 20};
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, "\xdb", 1, nullptr);
    DeleteDC(dc);
    EXPECT_EQ(img.pixel(31, 19), qRgb(0, 0, 255)) << "background filled to the rectangle";
    EXPECT_EQ(img.pixel(40, 25), qRgb(0, 0, 0)) << "nothing outside it";
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 8; ++x)
            white += img.pixel(x, y) != qRgb(0, 0, 255);
    EXPECT_GT(white, 0) << "the glyph is drawn";
    DeleteFont(f);
}

TEST(DeviceContext, FontMetricsFollowTheRecord) {
    HFONT f = CreateFontFrom(mono(-16, 9));
    QImage img(8, 8, QImage::Format_RGB32);
    HDC dc = CreateImageDC(&img);
    SelectFont(dc, f);
    TextMetrics tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmAveCharWidth, 9);
    EXPECT_GE(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    DeleteDC(dc);
    DeleteFont(f);
}

// Windows faces stored in settings files ("Terminal", "Courier New") are
// not on this machine: they draw with the shipped face, whatever other
// monospaced fonts are installed, so cell sizes never depend on them.
TEST(DeviceContext, MissingFacesDrawWithTheShippedFace) {
    for (const char* face : {"Terminal", "Courier New", "No Such Face Anywhere", ""}) {
        HFONT f = CreateFontFrom(mono(-16, 0, face));
        EXPECT_STREQ(FontResolvedFamily(f), "DejaVu Sans Mono") << face;
        DeleteFont(f);
    }
}

TEST(DeviceContext, InvertRectFlipsPixels) {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 255));
    HDC dc = CreateImageDC(&img);
    RECT r{0, 0, 2, 2};
    InvertRect(dc, &r);
    DeleteDC(dc);
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(3, 3), qRgb(0, 0, 255));
}

TEST(DeviceContext, DibDrawsBottomUpWithPaletteAndRefusesShortData) {
    BitmapInfoHeader h{40, 2, 2, 1, 8, 0, 0, 0, 0, 2, 0};
    RgbQuad pal[2] = {{0, 0, 255, 0}, {255, 0, 0, 0}}; // red, blue
    std::uint8_t bits[8] = {0, 1, 0, 0, /* top row: */ 1, 1, 0, 0};
    QImage img(2, 2, QImage::Format_RGB32);
    HDC dc = CreateImageDC(&img);
    ASSERT_TRUE(DrawDib(dc, 0, 0, h, pal, 2, bits, sizeof bits));
    EXPECT_FALSE(DrawDib(dc, 0, 0, h, pal, 2, bits, 7));
    DeleteDC(dc);
    EXPECT_EQ(img.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255));
}

TEST(CodePage, OemAndWindowsTables) {
    EXPECT_EQ(ByteToUnicode(0xC4, CodePage::Cp437), u'\u2500');
    EXPECT_EQ(ByteToUnicode(0xDA, CodePage::Cp437), u'\u250C');
    EXPECT_EQ(ByteToUnicode(0xB3, CodePage::Cp437), u'\u2502');
    EXPECT_EQ(ByteToUnicode(0x80, CodePage::Cp1252), u'\u20AC');
    EXPECT_EQ(ByteToUnicode(0xE9, CodePage::Cp1252), u'\u00E9');
    EXPECT_EQ(ByteToUnicode('q', CodePage::Identity), u'q');
    EXPECT_EQ(UnicodeToByte(u'\u2500', CodePage::Cp437), 0xC4);
}

namespace {
LRESULT NullProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}
} // namespace

TEST(Caret, StartsHiddenAndCountsShowAndHide) {
    RegisterWindowClass("CaretTest", NullProc);
    HWND h = CreateWindowOf("CaretTest", "", nullptr, nullptr);
    ASSERT_TRUE(CreateCaret(h, 8, 2));
    EXPECT_EQ(GetCaretState().hideCount, 1);
    ShowCaret(h);
    EXPECT_EQ(GetCaretState().hideCount, 0);
    HideCaret(h);
    HideCaret(h);
    ShowCaret(h);
    EXPECT_EQ(GetCaretState().hideCount, 1);
    SetCaretPos(16, 32);
    EXPECT_EQ(GetCaretState().x, 16);
    DestroyWindow(h);
    EXPECT_EQ(GetCaretState().owner, nullptr) << "the caret goes with its window";
}

// Every character of a font stays inside its cell at every size the font
// chooser offers (the point sizes at 96 dpi, and the same numbers as
// pixels), so the next row's paint never cuts a descender or an accent;
// and the cell is no taller than its ink.
TEST(DeviceContext, GlyphsFitTheirCellAtEveryOfferedSize) {
    std::vector<int> pixels;
    for (int pt : QFontDatabase::standardSizes()) {
        pixels.push_back(pt);
        pixels.push_back((pt * 96 + 36) / 72);
    }
    for (int charSet : {0, 255}) {
        for (int px : pixels) {
            SCOPED_TRACE(std::to_string(px) + " px, character set " + std::to_string(charSet));
            LogFont lf = mono(-px);
            lf.lfCharSet = std::uint8_t(charSet);
            HFONT f = CreateFontFrom(lf);
            TextMetrics tm;
            QImage probe(8, 8, QImage::Format_RGB32);
            HDC measure = CreateImageDC(&probe);
            SelectFont(measure, f);
            ASSERT_TRUE(GetTextMetrics(measure, &tm));
            DeleteDC(measure);
            // The cell in the middle of three rows, every byte drawn in it.
            const int h = tm.tmHeight, w = tm.tmAveCharWidth;
            QImage img(3 * w, 3 * h, QImage::Format_RGB32);
            img.fill(Qt::black);
            HDC dc = CreateImageDC(&img);
            SelectFont(dc, f);
            SetTextColor(dc, RGB(255, 255, 255));
            // One opaque cell, then every byte over it.
            SetBkColor(dc, RGB(0, 0, 255));
            TextOut(dc, w, h, " ", 1);
            SetBkMode(dc, TRANSPARENT);
            for (int b = 0x21; b <= 0xFF; ++b) {
                char c = char(b);
                TextOut(dc, w, h, &c, 1);
            }
            DeleteDC(dc);
            // Rows are what the lines above and below paint over; columns
            // may overhang a little (the cells beside are drawn later). Ink
            // counts from a quarter of full strength.
            auto inked = [](QRgb p) { return qGray(p) >= 64 && p != qRgb(0, 0, 255); };
            int above = 0, below = 0, lowestInk = -1;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    QRgb p = img.pixel(x, y);
                    if (y < h) above += inked(p);
                    if (y >= 2 * h) below += inked(p);
                    if (y >= h && y < 2 * h && inked(p)) lowestInk = std::max(lowestInk, y);
                }
            EXPECT_EQ(above, 0) << "ink above the cell";
            EXPECT_EQ(below, 0) << "ink below the cell";
            EXPECT_EQ(lowestInk, 2 * h - 1) << "the lowest row holds ink";
            DeleteFont(f);
        }
    }
}

// Cells copied from the per-colour pictures must be the pixels the clipped
// run draws: one-cell runs always come from them, longer runs where every
// glyph keeps to its cell. The reference is the same call with a clip set,
// which always takes the drawing path.
TEST(DeviceContext, RunsFromCellPicturesMatchTheDrawnRuns) {
    struct Case {
        int height, width;
    } cases[] = {{-12, 7}, {-16, 8}, {-16, 0}, {-20, 0}, {-11, 6}};
    const std::string line = "Kelvane draws {every} printable byte: 0123456789 @#$%&*!? ~^`|";
    std::string all;
    for (int b = 0x20; b < 0x7F; ++b)
        all += char(b);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " px, width " + std::to_string(c.width));
        HFONT f = CreateFontFrom(mono(c.height, c.width));
        QImage probe(8, 8, QImage::Format_RGB32);
        HDC measure = CreateImageDC(&probe);
        SelectFont(measure, f);
        TextMetrics tm;
        ASSERT_TRUE(GetTextMetrics(measure, &tm));
        DeleteDC(measure);
        const int w = tm.tmAveCharWidth, h = tm.tmHeight + 1;
        auto paint = [&](bool reference) {
            QImage img(int(all.size()) * w, 3 * h, QImage::Format_RGB32);
            img.fill(Qt::darkGray);
            HDC dc = CreateImageDC(&img);
            RECT whole{0, 0, img.width(), img.height()};
            if (reference) SetClipRect(dc, &whole);
            SelectFont(dc, f);
            std::vector<int> dx(all.size(), w);
            for (size_t i = 0; i < all.size(); ++i) {
                SetTextColor(dc, i % 2 ? RGB(255, 255, 0) : RGB(20, 200, 90));
                SetBkColor(dc, i % 3 ? RGB(0, 0, 170) : RGB(170, 0, 0));
                int x = int(i) * w;
                RECT cell{x, 0, x + w, h};
                ExtTextOut(dc, x, 0, ETO_OPAQUE | ETO_CLIPPED, &cell, &all[i], 1, dx.data());
            }
            SetTextColor(dc, RGB(220, 220, 220));
            SetBkColor(dc, RGB(0, 0, 64));
            RECT run{0, h, int(line.size()) * w, 2 * h};
            ExtTextOut(dc, 0, h, ETO_OPAQUE | ETO_CLIPPED, &run, line.data(), int(line.size()),
                       dx.data());
            RECT every{0, 2 * h, int(all.size()) * w, 3 * h};
            ExtTextOut(dc, 0, 2 * h, ETO_OPAQUE | ETO_CLIPPED, &every, all.data(), int(all.size()),
                       dx.data());
            DeleteDC(dc);
            return img;
        };
        EXPECT_TRUE(paint(false) == paint(true));
        DeleteFont(f);
    }
}

// Two rows invalidated far apart: the paint is told the rows between are
// not owed, and only the two rows go to the screen, not their bounding box.
namespace {
struct PaintProbe : QObject {
    QRegion shown;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) shown += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};
std::vector<bool> owedRows;
LRESULT RowPainter(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_PAINT) return 0;
    RECT area;
    HDC dc = BeginPaint(hwnd, &area);
    owedRows.clear();
    for (int top = 0; top < 100; top += 10) {
        RECT row{0, top, 200, top + 10};
        owedRows.push_back(RectVisible(dc, &row));
        FillRect(dc, &row, RGB(0, 0, 255));
    }
    EndPaint(hwnd, dc);
    return 0;
}
} // namespace

TEST(DeviceContext, PaintOwesAndShowsOnlyWhatWasInvalidated) {
    RegisterWindowClass("RowPainter", RowPainter);
    HWND h = CreateWindowOf("RowPainter", "rows", nullptr, nullptr);
    auto* widget = new SurfaceWidget(h);
    widget->setGeometry(240, 180, 200, 100);
    widget->show();
    PumpFor(50);
    PaintProbe probe;
    widget->installEventFilter(&probe);
    RECT first{0, 10, 200, 20}, last{0, 80, 200, 90};
    InvalidateRect(h, &first);
    InvalidateRect(h, &last);
    UpdateWindow(h);
    PumpFor(50);
    std::vector<bool> want{false, true, false, false, false, false, false, false, true, false};
    EXPECT_EQ(owedRows, want);
    EXPECT_EQ(probe.shown, QRegion(0, 10, 200, 10) + QRegion(0, 80, 200, 10));
    // Outside a paint everything is owed.
    HDC dc = GetDC(h);
    RECT middle{0, 40, 200, 50};
    EXPECT_TRUE(RectVisible(dc, &middle));
    ReleaseDC(h, dc);
    delete widget;
    DestroyWindow(h);
}
