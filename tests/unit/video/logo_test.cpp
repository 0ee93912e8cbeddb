/*
 * Builds BMP files in memory, loads them as logos and checks both the bitmap that was read and the
 * pixels painted. The painting tests write the file to disk, load it with DoLogo, paint with
 * LogoPaint and read the window's back buffer. Their shared LogoRecord carries the settings in and
 * the bitmap and palette out, so colours and position have to be set before the call that uses
 * them. The reader tests skip the window and give ReadLogoBitmap the bytes directly, including
 * headers and lengths it must refuse.
 */
#include "platform/window.h"
#include "video/logo.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// BMP fields are stored low byte first, whatever the byte order of the machine.
void Put16(std::vector<std::uint8_t>& b, size_t at, unsigned v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// The values are written as they are, without checks, so that a test can describe a broken file.
// tableColors is the number of entries really stored and colorsUsed what the header claims;
// nothing makes them agree.
struct BmpSpec {
    int width = 100, height = 50, bits = 4;
    std::uint32_t headerSize = 40, colorsUsed = 0, imageSize = 0;
    int tableColors = 16;
    int fill = 1; // colour index of every pixel
};

// A BMP file: colour i of the table is RGB(i * 16, 0, 255 - i * 16).
std::vector<std::uint8_t> MakeBmp(const BmpSpec& s) {
    // Rows are padded to a multiple of four bytes. 100 pixels of 4 bits are 400 bits, which round
    // up to 13 words or 52 bytes, and 50 rows make 2600.
    size_t stride = ((size_t(s.bits) * s.width + 31) / 32) * 4;
    size_t bitsSize = stride * size_t(s.height);
    size_t table = size_t(s.tableColors) * 4;
    // The file header of 14 bytes comes first, then the info header, the colour table and the
    // pixels. The zero fill supplies the fields that are not set below.
    std::vector<std::uint8_t> b(14 + s.headerSize + table + bitsSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, std::uint32_t(b.size()));
    Put32(b, 10, std::uint32_t(14 + s.headerSize + table));
    Put32(b, 14, s.headerSize);
    // A 12-byte header ends at offset 26, so these fields would be written over the table. Only
    // its size field is set.
    if (s.headerSize >= 40) {
        Put32(b, 18, std::uint32_t(s.width));
        Put32(b, 22, std::uint32_t(s.height));
        Put16(b, 26, 1);
        Put16(b, 28, unsigned(s.bits));
        Put32(b, 34, s.imageSize);
        Put32(b, 46, s.colorsUsed);
    }
    for (int i = 0; i < s.tableColors; ++i) {
        size_t at = 14 + s.headerSize + size_t(i) * 4;
        // Table entries are stored as blue, green, red and a reserved byte. Entry 1 is RGB(16, 0,
        // 239), the colour the tests look for.
        b[at] = std::uint8_t(255 - i * 16); // blue
        b[at + 2] = std::uint8_t(i * 16);   // red
    }
    // At 4 bits a byte holds two pixels, so fill 1 becomes 0x11. At other depths fill is the whole
    // byte, and for 1 bit 0xFF sets eight pixels to colour 1.
    std::uint8_t byte = s.bits == 4 ? std::uint8_t(s.fill << 4 | s.fill) : std::uint8_t(s.fill);
    std::memset(b.data() + 14 + s.headerSize + table, byte, bitsSize);
    return b;
}

// Paints nothing itself, so the logo pixels in the back buffer come from the tests' own calls.
LRESULT Proc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

class Logo : public ::testing::Test {
  public:
    void SetUp() override {
        RegisterWindowClass("LogoTestClass", Proc);
        hwnd = CreateWindowOf("LogoTestClass", "", nullptr, nullptr);
        SetClientSize(hwnd, 640, 400);
        // The process number keeps test processes that run side by side from overwriting each
        // other's file.
        std::snprintf(path, sizeof path, "/tmp/kelvane-logo-%d.bmp", int(getpid()));
        logo.logoBackground = RGB(1, 2, 3);
        logo.logoMask = RGB(0, 0, 0);
        // An X of -1 asks for a centred logo; the tests with a fixed position replace it.
        logo.logoX = -1;
        std::snprintf(logo.logoFile, sizeof logo.logoFile, "%s", path);
    }
    void TearDown() override {
        CloseLogoDIB(&logo);
        DestroyWindow(hwnd);
        unlink(path);
    }
    void Write(const std::vector<std::uint8_t>& data) {
        std::FILE* f = std::fopen(path, "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    HWND hwnd = nullptr;
    LogoRecord logo{};
    char path[64];
};

TEST_F(Logo, SixteenColoursCentredInTheClientArea) {
    Write(MakeBmp(BmpSpec{}));
    ASSERT_EQ(DoLogo(hwnd, &logo), 1);
    EXPECT_EQ(logo.logoWidth, 100);
    EXPECT_EQ(logo.logoHeight, 50);
    auto* pal = static_cast<LogoPalette*>(logo.logoPalette);
    ASSERT_NE(pal, nullptr);
    // The background takes entry 0 and the 16 table colours follow, so colour 1 of the file is
    // entry 2.
    EXPECT_EQ(pal->count, 17);
    EXPECT_EQ(pal->entries[0], logo.logoBackground);
    EXPECT_EQ(pal->entries[2], RGB(16, 0, 239));

    HDC dc = GetDC(hwnd);
    LogoPaint(hwnd, dc, &logo, 30, 20);
    ReleaseDC(hwnd, dc);
    const QImage& img = *WindowBackBuffer(hwnd);
    QRgb colour = qRgb(16, 0, 239);
    int left = -1, top = -1;
    // Finds the first pixel of the logo's colour from the top left. The mask leaves out the alpha
    // byte.
    for (int y = 0; y < img.height() && top < 0; ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) {
                if (top < 0) top = y, left = x;
                break;
            }
    // Centred across the width: (640 - 100) / 2.
    EXPECT_EQ(left, 270);
    // The last two arguments of LogoPaint keep 30 pixels free at the top and 20 at the bottom. The
    // logo is centred in the 350 between them, so its top is at 180.
    EXPECT_EQ(top, 30 + (400 - 30 - 20 - 50) / 2);
}

TEST_F(Logo, FixedPositionAndMaskColour) {
    BmpSpec s;
    s.fill = 0; // colour 0 of the table is the mask colour (0, 0, 255)?
    std::vector<std::uint8_t> bmp = MakeBmp(s);
    Write(bmp);
    // The whole picture has colour 0, so with this mask the logo area must come out in the
    // background colour.
    logo.logoMask = RGB(0, 0, 255); // colour 0
    logo.logoX = 10;
    logo.logoY = 5;
    ASSERT_EQ(DoLogo(hwnd, &logo), 1);
    HDC dc = GetDC(hwnd);
    LogoPaint(hwnd, dc, &logo, 0, 0);
    ReleaseDC(hwnd, dc);
    const QImage& img = *WindowBackBuffer(hwnd);
    EXPECT_EQ(img.pixel(10, 5) & 0xffffff, qRgb(1, 2, 3) & 0xffffff)
        << "mask pixels show the background";
    // The table is put back to the mask colour after painting.
    auto* b = static_cast<LogoBitmap*>(logo.logoBitmap);
    EXPECT_EQ(b->colors[0].rgbBlue, 255);
}

TEST_F(Logo, BackgroundColouredEntryComesOutAsTheMask) {
    BmpSpec s;
    std::vector<std::uint8_t> bmp = MakeBmp(s);
    // Entry 3 equals the background before painting.
    size_t at = 14 + 40 + 3 * 4;
    // Blue comes first in the table, so these bytes are RGB(1, 2, 3), the background set in SetUp.
    bmp[at] = 3, bmp[at + 1] = 2, bmp[at + 2] = 1;
    Write(bmp);
    ASSERT_EQ(DoLogo(hwnd, &logo), 1);
    HDC dc = GetDC(hwnd);
    LogoPaint(hwnd, dc, &logo, 0, 0);
    ReleaseDC(hwnd, dc);
    auto* b = static_cast<LogoBitmap*>(logo.logoBitmap);
    // Painting does not give this entry its own colour back: whatever equals the background is
    // turned into the mask colour, here RGB(0, 0, 0).
    EXPECT_EQ(RGB(b->colors[3].rgbRed, b->colors[3].rgbGreen, b->colors[3].rgbBlue), logo.logoMask);
}

// A logo far larger than the window is decoded once, only as far as the
// window shows it; the paints after that decode nothing.
TEST_F(Logo, HugeLogoIsDecodedOnceToTheWindowSize) {
    BmpSpec s;
    // At 1 bit a row is 1024 bytes, so the file has 8 MB of pixels while the window shows 640 by
    // 400 of them.
    s.width = s.height = 8192;
    s.bits = 1;
    s.tableColors = 2;
    s.fill = 0xFF; // every pixel colour 1
    Write(MakeBmp(s));
    ASSERT_EQ(DoLogo(hwnd, &logo), 1);
    auto* b = static_cast<LogoBitmap*>(logo.logoBitmap);
    HDC dc = GetDC(hwnd);
    for (int i = 0; i < 5; ++i)
        LogoPaint(hwnd, dc, &logo, 0, 0);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(b->decodes, 1);
    // Only the size of the part is checked, since the logo is centred and the visible part does
    // not start at its corner.
    EXPECT_EQ(b->decodedPart.right - b->decodedPart.left, 640);
    EXPECT_EQ(b->decodedPart.bottom - b->decodedPart.top, 400);
    const QImage& img = *WindowBackBuffer(hwnd);
    QRgb one = qRgb(16, 0, 239) & 0xffffff;
    // Two opposite corners show that the decoded part covers the client area.
    EXPECT_EQ(img.pixel(0, 0) & 0xffffff, one);
    EXPECT_EQ(img.pixel(639, 399) & 0xffffff, one);

    // A new window size or a new background decodes once more.
    SetClientSize(hwnd, 300, 200);
    dc = GetDC(hwnd);
    LogoPaint(hwnd, dc, &logo, 0, 0);
    LogoPaint(hwnd, dc, &logo, 0, 0);
    // Two paints at the new size cost one decode, so the count goes from 1 to 2.
    EXPECT_EQ(b->decodes, 2);
    logo.logoBackground = RGB(9, 9, 9);
    LogoPaint(hwnd, dc, &logo, 0, 0);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(b->decodes, 3);
}

// A logo partly outside the window paints its visible part where a whole
// paint would have put it.
TEST_F(Logo, PartlyVisibleLogoPaintsAsAWholeOne) {
    BmpSpec s;
    s.width = 50;
    s.height = 40;
    std::vector<std::uint8_t> bmp = MakeBmp(s);
    // A colour per column band, so that an offset would show.
    size_t bits = 14 + 40 + 16 * 4, stride = 28;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 50; ++c) {
            std::uint8_t& byte = bmp[bits + size_t(r) * stride + size_t(c) / 2];
            // The colour changes every 5 columns and every 8 rows, so a shift in either direction
            // moves an edge.
            int index = (c / 5 + r / 8) % 16;
            // The even column is the high half of the byte and the odd one the low half; the other
            // half is kept.
            byte = std::uint8_t((c & 1) ? (byte & 0xF0) | index : (byte & 0x0F) | index << 4);
        }
    Write(bmp);
    SetClientSize(hwnd, 30, 20);
    logo.logoX = 10; // 20 columns of the 50 show
    logo.logoY = 5;
    ASSERT_EQ(DoLogo(hwnd, &logo), 1);
    HDC dc = GetDC(hwnd);
    LogoPaint(hwnd, dc, &logo, 0, 0);
    ReleaseDC(hwnd, dc);
    // A deep copy is needed because the reference below is drawn into the same back buffer.
    QImage painted = WindowBackBuffer(hwnd)->copy();
    auto* b = static_cast<LogoBitmap*>(logo.logoBitmap);
    dc = GetDC(hwnd);
    // Draws the whole bitmap at the logo's position and leaves the clipping to the window. If the
    // visible part had been painted elsewhere, this would change pixels and the images would
    // differ.
    DrawDib(dc, 10, 5, b->header, b->colors, b->colorCount, b->bits, b->bitsSize);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(painted, *WindowBackBuffer(hwnd));
}

struct HeaderCase {
    const char* name;
    BmpSpec spec;
    bool loads;
    int colors;
};

TEST(LogoReader, HeaderChecks) {
    BmpSpec core;
    core.headerSize = 12;
    BmpSpec mono;
    mono.bits = 1, mono.tableColors = 2, mono.fill = 0xff;
    BmpSpec used;
    // A count given in the header replaces the 256 colours that 8 bits would imply.
    used.bits = 8, used.colorsUsed = 5, used.tableColors = 5;
    BmpSpec truecolour;
    truecolour.bits = 24, truecolour.tableColors = 0;
    BmpSpec sized;
    sized.imageSize = 2600; // ((4 * 100 + 31) / 32) * 4 * 50
    BmpSpec tooManyColours;
    tooManyColours.bits = 8, tooManyColours.colorsUsed = 300, tooManyColours.tableColors = 300;
    BmpSpec badDepth;
    badDepth.bits = 3;
    const HeaderCase cases[] = {
        {"16 colours from the bit count", BmpSpec{}, true, 16},
        {"core header refused", core, false, 0},
        {"2 colours", mono, true, 2},
        {"colours used", used, true, 5},
        {"24 bits have no table", truecolour, true, 0},
        {"image size given", sized, true, 16},
        {"more than 256 colours", tooManyColours, false, 0},
        {"bit count 3", badDepth, false, 0},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bmp = MakeBmp(c.spec);
        LogoBitmap* b = ReadLogoBitmap(bmp.data(), bmp.size());
        EXPECT_EQ(b != nullptr, c.loads);
        if (b) {
            EXPECT_EQ(b->colorCount, c.colors);
            // The reader fills in the count even when the file leaves it at 0, so code that draws
            // from the header finds the real number.
            EXPECT_EQ(int(b->header.biClrUsed), c.colors);
            // Worked out from the dimensions, so the result is the same whether or not the file
            // gives an image size.
            EXPECT_EQ(b->bitsSize,
                      size_t(((c.spec.bits * c.spec.width + 31) / 32) * 4 * c.spec.height));
        }
        // The refused cases come here with null, which FreeLogoBitmap has to accept.
        FreeLogoBitmap(b);
    }
}

TEST(LogoReader, ShortFilesAreRefused) {
    std::vector<std::uint8_t> bmp = MakeBmp(BmpSpec{});
    EXPECT_NE(ReadLogoBitmap(bmp.data(), bmp.size()), nullptr);
    // Each cut removes only pixel bytes, of which there are 2600. The headers stay valid, so the
    // refusal must come from comparing lengths, and a single missing byte is enough.
    for (size_t cut : {size_t(1), size_t(100), size_t(13)}) {
        std::vector<std::uint8_t> shorter(bmp.begin(), bmp.end() - long(cut));
        EXPECT_EQ(ReadLogoBitmap(shorter.data(), shorter.size()), nullptr) << cut;
    }
    std::vector<std::uint8_t> notBmp = bmp;
    notBmp[0] = 'X';
    EXPECT_EQ(ReadLogoBitmap(notBmp.data(), notBmp.size()), nullptr);
}

TEST(LogoReader, MissingFileLeavesNoBitmap) {
    LogoRecord logo{};
    std::snprintf(logo.logoFile, sizeof logo.logoFile, "/nonexistent/logo.bmp");
    // The missing file is reported as 0 with no window at all, and painting a record without a
    // bitmap returns 0 as well.
    EXPECT_EQ(DoLogo(nullptr, &logo), 0);
    EXPECT_EQ(logo.logoBitmap, nullptr);
    EXPECT_EQ(LogoPaint(nullptr, nullptr, &logo, 0, 0), 0);
}

} // namespace
