#include "platform/caret.h"
#include "platform/codepage.h"
#include "platform/dc.h"
#include "platform/window.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>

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
