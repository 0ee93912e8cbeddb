/*
 * Tables of inputs and wanted results pin down the helpers that turn settings text into values and
 * choose where the main window goes. Text is parsed into an integer, a colour or a font value, and
 * the font value is also carried into a LOGFONT and back. The window tests pass saved coordinates,
 * screen size and window size to the position functions and compare the point that comes out. Each
 * test builds its own inputs, so the order of the tests does not matter.
 */
#include "app/settings/font_value.h"
#include "app/settings/setting_values.h"
#include "app/settings/window_place.h"
#include "platform/dc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Parsing skips a leading blank, takes a sign and reads digits up to the first other character, so
// "12abc" gives 12 and "0x10" gives 0. Numbers too large for an int stop at INT_MAX or INT_MIN
// instead of wrapping. Text without a number gives 0, which a caller cannot tell from a real "0".
TEST(SettingValues, Decimal) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {{"", 0},
                 {"x", 0},
                 {"12", 12},
                 {"12abc", 12},
                 {" 7", 7},
                 {"-3", -3},
                 {"+4", 4},
                 {"1 2", 1},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN},
                 {"0x10", 0},
                 {"2147483647", INT_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseSettingInt(c.text), c.want) << c.text;
    EXPECT_EQ(ParseSettingInt(nullptr), 0);
}

// Components are clamped to 0..255 one by one: "300,-5,7" becomes 255, 0, 7. Fewer than three
// numbers is a failure, while a fourth number is ignored.
TEST(SettingValues, Colors) {
    struct Case {
        const char* text;
        bool ok;
        COLORREF want;
    } cases[] = {
        {"0,0,255", true, RGB(0, 0, 255)},
        {"255,255,0", true, RGB(255, 255, 0)},
        {"1, 2, 3", true, RGB(1, 2, 3)},
        {"300,-5,7", true, RGB(255, 0, 7)},
        {"1,2", false, 0},
        {"", false, 0},
        {"a,b,c", false, 0},
        {"1,2,3,4", true, RGB(1, 2, 3)},
    };
    for (const Case& c : cases) {
        // RGB values fit in the low 24 bits, so this marker cannot be mistaken for a parsed
        // colour. It shows that a failed parse keeps whatever default the caller had put there.
        COLORREF got = 0xdeadbeef;
        EXPECT_EQ(ParseSettingColor(c.text, &got), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(got, c.want) << c.text;
        else
            EXPECT_EQ(got, 0xdeadbeef) << c.text << ": left alone";
    }
    char text[16];
    FormatSettingColor(RGB(10, 20, 30), text, sizeof text);
    EXPECT_STREQ(text, "10,20,30");
}

TEST(SettingValues, BoundedCopiesAndDirectories) {
    // Four bytes hold three characters and the terminator. Once the copy is cut to "abc" the
    // buffer is full, so the append must drop "x" and still leave the string terminated.
    char small[4];
    CopyBounded(small, sizeof small, "abcdef");
    EXPECT_STREQ(small, "abc");
    AppendBounded(small, sizeof small, "x");
    EXPECT_STREQ(small, "abc");
    // An empty path becomes the root, and a separator that is already there is not doubled. The
    // single character "a" comes back unchanged, so a trailing separator is not promised for every
    // input.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", "/"}, {"a", "a"}, {"/", "/"}, {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}};
    for (const Case& c : cases) {
        char dir[16];
        CopyBounded(dir, sizeof dir, c.in);
        AddDirectorySeparator(dir, sizeof dir);
        EXPECT_STREQ(dir, c.out) << c.in;
    }
}

TEST(FontValue, Parse) {
    // A value is thirteen comma-separated numbers and then an optional face in brackets. A missing
    // or blank number fails the parse, but a missing face or closing bracket does not. The face
    // also ends at a comma, so "Courier New,Bold" keeps just the family name.
    struct Case {
        const char* text;
        bool ok;
        int height, charset, pitch;
        const char* face;
    } cases[] = {
        {"-16,0,0,0,700,0,0,0,255,0,0,0,49[zel_vga]", true, -16, 255, 49, "zel_vga"},
        {"12,0,0,0,0,0,0,0,1,0,0,0,1[zel_oem]", true, 12, 1, 1, "zel_oem"},
        {"12,0,0,0,0,0,0,0,1,0,0,0,1[Courier New,Bold]", true, 12, 1, 1, "Courier New"},
        {"12,0,0,0,0,0,0,0,1,0,0,0,1[no end", true, 12, 1, 1, "no end"},
        {"12,0,0,0,0,0,0,0,1,0,0,0,1", true, 12, 1, 1, ""},
        {"12,0,0,0,0,0,0,0,1,0,0,0[x]", false, 0, 0, 0, ""},
        {"12,0,0,0,0,0,0,0,1,0,0,,1[x]", false, 0, 0, 0, ""},
        {"", false, 0, 0, 0, ""},
        {"[zel_oem]", false, 0, 0, 0, ""},
        {"a,0,0,0,0,0,0,0,1,0,0,0,1[x]", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        FontValue v{};
        ASSERT_EQ(ParseFontValue(c.text, &v), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(v.numbers[0], c.height) << c.text;
        EXPECT_EQ(v.numbers[8], c.charset) << c.text;
        EXPECT_EQ(v.numbers[12], c.pitch) << c.text;
        EXPECT_STREQ(v.face, c.face) << c.text;
    }
    // Of the 80 letters 31 are kept, which leaves room for the terminator in a 32-character face.
    FontValue v{};
    ASSERT_TRUE(ParseFontValue(
        ("1,2,3,4,5,6,7,8,9,10,11,12,13[" + std::string(80, 'f') + "]").c_str(), &v));
    EXPECT_EQ(std::strlen(v.face), 31u) << "face cut to the record's size";
}

// Index 3 is written as 0 whatever it holds, here 4, so formatting and parsing again is not an
// exact round trip.
TEST(FontValue, FormatWritesOrientationZero) {
    FontValue v{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, "face"};
    char text[128];
    FormatFontValue(v, text, sizeof text);
    EXPECT_STREQ(text, "1,2,3,0,5,6,7,8,9,10,11,12,13[face]");
    FontValue back{};
    ASSERT_TRUE(ParseFontValue(text, &back));
    EXPECT_EQ(back.numbers[12], 13);
    // Ten bytes take nine characters and the terminator. The result is the length written, not the
    // length the whole text would need.
    char cut[10];
    EXPECT_EQ(FormatFontValue(v, cut, sizeof cut), 9);
}

TEST(FontValue, IntoTheFontRecord) {
    // Index 0 lands in the height, 4 in the weight, 5 in the italic flag and 8 in the character
    // set.
    FontValue v{{-14, 0, 0, 0, 700, 1, 300, 0, 255, 0, 0, 0, 49}, "zel_ansi"};
    LOGFONT lf{};
    FontValueToLogFont(v, &lf);
    EXPECT_EQ(lf.lfHeight, -14);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfCharSet, 255);
    EXPECT_STREQ(lf.lfFaceName, "zel_ansi");
    FontValue back = LogFontToFontValue(lf);
    EXPECT_EQ(back.numbers[4], 700);
    EXPECT_STREQ(back.face, "zel_ansi");
    FontValue builtIn = BuiltInFontValue();
    EXPECT_EQ(builtIn.numbers[0], 12);
    EXPECT_STREQ(builtIn.face, "zel_oem");
}

TEST(WindowPlace, StartupPosition) {
    // Centring gives (1024 - 600) / 2 - 10 = 202 and (768 - 400) / 2 - 10 = 174. A window larger
    // than the screen is centred at 0 before the shift, hence -10. A saved position wins over a
    // command line; without one, the command line means no move.
    struct Case {
        const char* name;
        int posX, posY, commandLine, screenW, screenH, winW, winH;
        int moves;
        int x, y;
    } cases[] = {
        {"saved position", 30, 40, 0, 1024, 768, 600, 400, 1, 30, 40},
        {"saved position with a command line", 0, 0, 1, 1024, 768, 600, 400, 1, 0, 0},
        {"centred, shifted 10", -1, -1, 0, 1024, 768, 600, 400, 1, 202, 174},
        {"one coordinate missing centres", 30, -1, 0, 1024, 768, 600, 400, 1, 202, 174},
        {"wider and taller than the screen", -1, -1, 0, 640, 480, 700, 500, 1, -10, -10},
        {"command line leaves it", -1, -1, 1, 1024, 768, 600, 400, 0, 0, 0},
    };
    for (const Case& c : cases) {
        POINT at{};
        EXPECT_EQ(StartupWindowPosition(c.posX, c.posY, c.commandLine, c.screenW, c.screenH, c.winW,
                                        c.winH, &at),
                  c.moves)
            << c.name;
        if (!c.moves) continue;
        EXPECT_EQ(at.x, c.x) << c.name;
        EXPECT_EQ(at.y, c.y) << c.name;
    }
}

TEST(WindowPlace, CopiesCascadeWhileTheyStayOnTheScreen) {
    // The step comes from the platform's metrics, so the table holds for any caption height as
    // long as three steps fit into 324 pixels, which the row for copy 3 needs.
    int step =
        GetFrameMetric(FrameMetric::CaptionHeight) + GetFrameMetric(FrameMetric::BorderHeight);
    struct Case {
        int copy, x, y;
    } cases[] = {
        {0, 100, 50},
        {1, 100 + step, 50 + step},
        {3, 100 + 3 * step, 50 + 3 * step},
        // 1024 - 600 - 100 leaves room for 324 / step more places.
        {324 / step + 1, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy);
        // Copy n is placed n steps right and down until the screen is used up, then the count
        // starts again. With a step of 30, 324 / 30 = 10, so copies 0 to 10 fit and copy 11 is
        // back at 100, 50. The height leaves 1024 - 400 - 50 = 574, so the width is the limit.
        POINT at = CascadePosition(POINT{100, 50}, c.copy, 1024, 1024, 600, 400);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
    // No room at all: every copy at the same place rather than off the screen.
    POINT at = CascadePosition(POINT{0, 0}, 2, 600, 400, 600, 400);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
}

TEST(WindowPlace, RecentreOnlyWithoutSavedPosition) {
    POINT at{};
    // There is no shift by 10 here, unlike at start-up: (1024 - 600) / 2 = 212 and (768 - 400) / 2
    // = 184. Both coordinates must be exactly -1, so -2 counts as a saved position.
    EXPECT_EQ(RecenterWindowPosition(-1, -1, 1024, 768, 600, 400, &at), 1);
    EXPECT_EQ(at.x, 212);
    EXPECT_EQ(at.y, 184);
    EXPECT_EQ(RecenterWindowPosition(-1, 5, 1024, 768, 600, 400, &at), 0);
    EXPECT_EQ(RecenterWindowPosition(-2, -1, 1024, 768, 600, 400, &at), 0);
    // Plain centring would give (500 - 600) / 2 = -50; the result is held at 0 so the left edge
    // stays visible.
    EXPECT_EQ(RecenterWindowPosition(-1, -1, 500, 300, 600, 400, &at), 1);
    EXPECT_EQ(at.x, 0);
}

} // namespace
