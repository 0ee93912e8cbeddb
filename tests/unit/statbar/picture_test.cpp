/*
 * Checks the pictures of the status bar and the XPM reader. The first group loads pictures by
 * number and looks at their size, ownership and colours; the second gives the reader small images
 * written as strings, good and bad. Both read results through `pixelAt`, which relies on rows
 * stored from the top down. Every picture that is loaded by number has to be given back with
 * `DeleteStatusPicture`.
 */
#include "statbar/record.h"
#include "statbar/statbar.h"
#include "statbar/xpm.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

Pixel pixelAt(const StatusPicture& p, int x, int y) {
    // Rows of three-byte pixels are padded to a multiple of four: a width of 3 needs 9 bytes and
    // takes 12. Using the bare width would shift every row after the first.
    const int stride = (p.header.biWidth * 3 + 3) / 4 * 4;
    const std::uint8_t* s = p.bits + y * stride + x * 3;
    // The bytes lie in the order blue, green, red, so they are turned round here.
    return Pixel{s[2], s[1], s[0]};
}

} // namespace

TEST(StatusPictures, EveryPictureLoadsAndFitsItsSlot) {
    // The widths are those of the bar's slots, so a picture wider than its entry would run into
    // its neighbour.
    struct Case {
        int id;
        int slotWidth;
    } cases[] = {{320, 24}, {321, 24}, {322, 24}, {323, 24}, {324, 24},
                 {325, 34}, {326, 34}, {327, 34}, {328, 46}};
    for (const Case& c : cases) {
        StatusPicture* p = LoadStatusPicture(c.id);
        ASSERT_TRUE(p) << c.id;
        EXPECT_EQ(p->header.biBitCount, 24);
        EXPECT_LT(p->header.biHeight, 0) << "top-down rows";
        EXPECT_LE(p->header.biWidth, c.slotWidth) << c.id;
        EXPECT_LE(-p->header.biHeight, 16) << c.id << " fits the bar of the smallest font";
        DeleteStatusPicture(p);
    }
}

TEST(StatusPictures, UnknownNumbersGiveNone) {
    // 319 and 329 are the numbers directly outside the valid range of 320 to 328.
    for (int id : {0, 319, 329, -1})
        EXPECT_EQ(LoadStatusPicture(id), nullptr) << id;
}

TEST(StatusPictures, PicturesAreNewCopiesWithTheFaceForTransparency) {
    StatusPicture* a = LoadStatusPicture(321);
    StatusPicture* b = LoadStatusPicture(321);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b) << "each caller owns its picture";
    EXPECT_EQ(pixelAt(*a, 0, 0), (Pixel{192, 192, 192}));
    DeleteStatusPicture(a);
    DeleteStatusPicture(b);
}

TEST(StatusPictures, LightPanelHasDarkWellsWhereTheLightsGo) {
    StatusPicture* p = LoadStatusPicture(328);
    ASSERT_TRUE(p);
    // Covers every pixel of each light's square, since this dark red is what has to show when a
    // light is off.
    for (int i = 0; i < kLightCount; ++i)
        for (int dy = 0; dy < kLightSize; ++dy)
            for (int dx = 0; dx < kLightSize; ++dx)
                EXPECT_EQ(pixelAt(*p, kLightFirstX + kLightStep * i + dx, kLightY + dy),
                          (Pixel{0x40, 0, 0}))
                    << "light " << i;
    DeleteStatusPicture(p);
}

TEST(Xpm, ReadsColoursAndBothKeyWidths) {
    // The header gives width, height, number of colours and characters per pixel. "None" takes the
    // colour passed in, so the first row " .r" reads as (1, 2, 3), black and orange.
    const char* const one[] = {"3 2 3 1", "  c None", ". c #000000", "r c #FF8000", " .r", "r. "};
    StatusPicture p;
    ASSERT_TRUE(ParseXpm(one, int(std::size(one)), RGB(1, 2, 3), &p));
    EXPECT_EQ(p.header.biWidth, 3);
    EXPECT_EQ(p.header.biHeight, -2);
    EXPECT_EQ(pixelAt(p, 0, 0), (Pixel{1, 2, 3}));
    EXPECT_EQ(pixelAt(p, 1, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(pixelAt(p, 2, 0), (Pixel{255, 128, 0}));
    EXPECT_EQ(pixelAt(p, 0, 1), (Pixel{255, 128, 0}));

    // With two characters per pixel "abaa" is "ab" and then "aa", so green comes before blue
    // although blue is defined first. The tab and the lowercase digits must be accepted as well.
    const char* const two[] = {"2 1 2 2", "aa\tc #0000ff", "ab c #00FF00", "abaa"};
    ASSERT_TRUE(ParseXpm(two, int(std::size(two)), 0, &p));
    EXPECT_EQ(pixelAt(p, 0, 0), (Pixel{0, 255, 0}));
    EXPECT_EQ(pixelAt(p, 1, 0), (Pixel{0, 0, 255}));
}

TEST(Xpm, RejectsWhatItCannotRead) {
    struct Case {
        const char* why;
        std::vector<const char*> lines;
    } cases[] = {
        {"no header", {"garbage"}},
        {"row too short", {"2 1 1 1", ". c #000000", "."}},
        {"row too long", {"2 1 1 1", ". c #000000", "..."}},
        {"unknown key", {"2 1 1 1", ". c #000000", ".x"}},
        {"missing rows", {"1 2 1 1", ". c #000000", "."}},
        {"bad colour", {"1 1 1 1", ". c #00zz00", "."}},
        {"colour by name", {"1 1 1 1", ". c red", "."}},
        {"not a colour line", {"1 1 1 1", ". m #000000", "."}},
        {"three chars per pixel", {"1 1 1 3", "... c #000000", "..."}},
        {"too wide", {"65 1 1 1", ". c #000000", "."}},
        {"too high", {"1 33 1 1", ". c #000000", "."}},
        {"no colours", {"1 1 0 1", "."}},
        {"null row", {"1 1 1 1", ". c #000000", nullptr}},
    };
    for (const Case& c : cases) {
        // A new picture for each case, so nothing from an earlier one can affect the result.
        StatusPicture p;
        EXPECT_FALSE(ParseXpm(c.lines.data(), int(c.lines.size()), 0, &p)) << c.why;
    }
    StatusPicture p;
    // A missing array with a count of 0 must be refused without being read.
    EXPECT_FALSE(ParseXpm(nullptr, 0, 0, &p));
}
