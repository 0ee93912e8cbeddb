// The key-string notation on its own.
#include "app/keyboard/keystring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the key-string notation without a session or an emulator. A key's text holds up to six
// variants split by bars: the modifiers choose one, its opening characters decide its kind, and a
// converter turns its caret notation into bytes. The helpers pick, plain and control wrap the
// calls that fill a buffer, so the tests can compare strings.
TEST(KeyString, VariantChosenByFirstMatchingModifierRule) {
    // The rows follow the order in which the rules win: Ctrl with Shift 4, Shift 1, Ctrl 2,
    // NumLock 3, Alt 5, nothing 0. NumLock therefore hides Alt.
    struct Case {
        int ctrl, shift, numLock, alt, variant;
    } cases[] = {
        {1, 1, 1, 1, 4}, {0, 1, 1, 1, 1}, {1, 0, 1, 1, 2},
        {0, 0, 1, 1, 3}, {0, 0, 0, 1, 5}, {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseKeyVariant(c.ctrl, c.shift, c.numLock, c.alt), c.variant);
}

std::string pick(const char* text, int ctrl, int shift, int numLock, int alt) {
    char out[kKeyVariantSize];
    PickKeyVariant(text, ctrl, shift, numLock, alt, out, sizeof out);
    return out;
}

TEST(KeyString, EmptyVariantsFallBackExceptAlt) {
    EXPECT_EQ(pick("^[v||^[<", 1, 0, 0, 0), "^[<");
    EXPECT_EQ(pick("^[v||x", 0, 1, 0, 0), "^[v") << "empty Shift variant gives variant 0";
    EXPECT_EQ(pick("a|||||", 0, 0, 0, 1), "") << "empty Alt variant gives nothing";
    EXPECT_EQ(pick("a|b|c|d|e|f|g", 0, 0, 0, 1), "f") << "a seventh variant is ignored";
    EXPECT_EQ(pick("^[", 0, 0, 0, 0), "\x1b") << "exactly \"^[\" is the byte ESC";
}

TEST(KeyString, MaskAndJoin) {
    // Variants 0 and 2 are filled: 1 + 4 = 5.
    EXPECT_EQ(KeyVariantMask("a||c"), 0x5u);
    EXPECT_EQ(KeyVariantMask(""), 0u);
    char v[6][kKeyVariantSize] = {"x", "", "", "", "", "y"};
    char out[100];
    // One x, five bars between six variants and one y make 7.
    EXPECT_EQ(JoinKeyVariants(v, out, sizeof out), 7);
    EXPECT_STREQ(out, "x|||||y");
    // Four bytes leave room for three characters and the terminator.
    char small[4];
    JoinKeyVariants(v, small, sizeof small);
    EXPECT_STREQ(small, "x||");
}

// Kind 1 hands back the text without its leading ^[, and conversion with kind 1 puts the ESC in
// again.
TEST(KeyString, Classification) {
    struct Case {
        const char* text;
        int kind;
        const char* rest;
    } cases[] = {
        {"^[[A", 1, "[A"}, {"^M", 2, "^M"},   {"\\^x", 2, "\\^x"},
        {"^", 0, "^"},     {"abc", 0, "abc"}, {"\x1b", 0, "\x1b"},
    };
    for (const Case& c : cases) {
        const char* rest = nullptr;
        EXPECT_EQ(ClassifyKeyText(c.text, &rest), c.kind) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
}

std::string plain(int kind, const char* text) {
    unsigned char out[64];
    int n = ConvertPlainKeyText(kind, text, out, sizeof out);
    return std::string(reinterpret_cast<char*>(out), std::size_t(n));
}

std::string control(const char* text) {
    unsigned char out[64];
    int n = ConvertControlKeyText(text, out, nullptr, sizeof out);
    return std::string(reinterpret_cast<char*>(out), std::size_t(n));
}

TEST(KeyString, PlainConversion) {
    EXPECT_EQ(plain(0, "a^mb"), "a\rb");
    // The code of "?" is 63, and 63 less 64 wraps to 0xff; the control converter gives 0x7f for
    // the same text.
    EXPECT_EQ(plain(0, "^?"), "\xff") << "no DEL exception in plain texts";
    EXPECT_EQ(plain(0, "^X^@Z"), "\x18") << "output ends at a produced NUL";
    EXPECT_EQ(plain(0, "ab^"), "ab") << "a final caret ends the text";
    EXPECT_EQ(plain(0, "^"), "^") << "a lone caret is itself";
    EXPECT_EQ(plain(1, "[25~"), "\x1b[25~");
}

TEST(KeyString, ControlNotationConversion) {
    EXPECT_EQ(control("^?"), "\x7f");
    EXPECT_EQ(control("^d"), "\x04");
    // A backslash is dropped only before a caret, which it makes literal; elsewhere it stands for
    // itself.
    EXPECT_EQ(control("\\^x"), "^x");
    EXPECT_EQ(control("a\\b"), "a\\b");
    EXPECT_EQ(control("end\\"), "end\\");
    EXPECT_EQ(control("^M^J"), "\r\n");
    EXPECT_EQ(control("^X^@Y"), "\x18");
    unsigned char out[4];
    // All four bytes are filled, so there is no terminator and the caller must use the returned
    // count.
    EXPECT_EQ(ConvertControlKeyText("abcdef", out, nullptr, 4), 4) << "bounded by the buffer";
}

} // namespace
