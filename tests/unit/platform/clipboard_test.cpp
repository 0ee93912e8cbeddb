/*
 * Checks the conversion between Windows-1252 bytes and UTF-16 in both directions, then sends text
 * through the clipboard itself. The tables prove exact pairs, the round trip proves that no two
 * byte values merge, and characters with no byte must turn into a single fallback.
 */
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Conversion {
    const char* bytes;
    std::u16string text;
};

TEST(Clipboard, ConvertsWindows1252) {
    const Conversion cases[] = {
        {"plain ASCII", u"plain ASCII"},
        {"\x80 5", u"\u20AC 5"},                   // euro sign
        {"\x91quoted\x92", u"\u2018quoted\u2019"}, // single quotes
        {"\x96\x97\x85", u"\u2013\u2014\u2026"},   // dashes, ellipsis
        {"\x8A\x9A\x9F", u"\u0160\u0161\u0178"},
        {"caf\xE9 \xFF", u"caf\u00E9 \u00FF"}, // Latin-1 above 0x9F
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Cp1252ToUtf16(c.bytes), c.text);
        EXPECT_EQ(Utf16ToCp1252(c.text), c.bytes);
    }
}

TEST(Clipboard, EveryByteSurvivesARoundTrip) {
    std::string all;
    // Starts at 1, so NUL is not covered. The bytes Windows-1252 leaves unassigned, such as 0x81,
    // must also come back unchanged.
    for (int b = 1; b < 256; b++)
        all.push_back(char(b));
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
}

TEST(Clipboard, CharactersWithoutAByteBecomeTheFallback) {
    EXPECT_EQ(Utf16ToCp1252(u"a\u4E2Db"), "a?b");
    EXPECT_EQ(Utf16ToCp1252(u"\U0001F600!"), "?!"); // one character, two code units
    EXPECT_EQ(Utf16ToCp1252(u"\u0085", '_'), "_");  // a C1 control that 1252 gives a letter
}

TEST(Clipboard, TextGoesThroughTheClipboard) {
    ASSERT_TRUE(SetClipboardText("caf\xE9 \x80"));
    EXPECT_EQ(GetClipboardText(), "caf\xE9 \x80");
}

} // namespace
