// Kermit packets without a line: block checks, framing (normal and long),
// damage, the data encoding with each prefixing choice, and the send-init
// agreement.
#include "libs/zel500/kermit_packet.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Feeds bytes to a reader; the packets that pass the check.
std::vector<KermitPacket> readAll(const std::string& bytes, int chkt, int* damaged = nullptr) {
    KermitReader r;
    std::vector<KermitPacket> got;
    for (char c : bytes) {
        int v = r.Feed(static_cast<unsigned char>(c));
        KermitPacket p;
        // A frame whose check fails falls through to the next branch and counts as damaged, just
        // like a header the reader rejects.
        if (v == KermitReader::FRAME && KermitTakeFrame(r, chkt, &p))
            got.push_back(p);
        else if (v != KermitReader::NEED_MORE && damaged)
            ++*damaged;
    }
    return got;
}

// Zero for either character means that its prefix is not in use.
KermitLink linkWith(unsigned char qbin, unsigned char rept) {
    KermitLink l;
    l.qbin = qbin;
    l.rept = rept;
    return l;
}

std::string everyByte() {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += char(i);
    return s;
}

// The CRC 0x2189 is sent as 4, 6 and 6 bits: 2, 6 and 9. Adding 32 to each gives '"', '&' and ')'.
TEST(KermitCheck, KnownValues) {
    // CRC-CCITT as Kermit sends it: 0x2189 over "123456789".
    EXPECT_EQ(KermitBlockCheck("123456789", 9, 3), "\"&)");
    // "#N3": sum 35+78+51 = 164 -> (164 + 2) & 63 = 38 -> 'F'.
    EXPECT_EQ(KermitBlockCheck("#N3", 3, 1), "F");
    // Two characters: the 12-bit sum 164 as 2, 36.
    EXPECT_EQ(KermitBlockCheck("#N3", 3, 2), "\"D");
    // The type number is also the number of check characters.
    EXPECT_EQ(KermitCheckLength(1), 1);
    EXPECT_EQ(KermitCheckLength(3), 3);
}

TEST(KermitFrame, BuiltPacketsReadBackWithEachCheckAndLength) {
    struct Case {
        int chkt;
        size_t length;
    } cases[] = {{1, 0},  {1, 10}, {2, 89},  {3, 88},   {3, 89},
                 {1, 91}, {1, 92}, {3, 500}, {2, 4000}, {3, KERMIT_MAX_LONG - 3}};
    for (const Case& c : cases) {
        std::string data(c.length, 'a');
        // Runs through the 95 printable characters from the blank to '~', so the data needs no
        // prefixing.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = char(' ' + i % 95);
        std::string wire = KermitBuildPacket(63, 'D', data, c.chkt, 13);
        // The length digit counts sequence, type, data and check and ends at 94. With check type
        // 1, 91 data characters give 2 + 91 + 1 = 94 and still fit, while 92 need a long packet. A
        // blank in the length's place marks the long form.
        bool extended = 2 + c.length + size_t(c.chkt) > 94;
        EXPECT_EQ(wire[1] == ' ', extended) << c.length;
        auto got = readAll("noise\r" + wire, c.chkt);
        ASSERT_EQ(got.size(), 1u) << c.chkt << " " << c.length;
        EXPECT_EQ(got[0].seq, 63);
        EXPECT_EQ(got[0].type, 'D');
        EXPECT_EQ(got[0].data, data);
    }
}

TEST(KermitFrame, AnyChangedByteIsCaught) {
    std::string data = "Hello #J world ~~ & and more";
    for (int chkt : {1, 3})
        for (bool longPacket : {false, true}) {
            std::string payload = longPacket ? data + std::string(200, 'x') : data;
            std::string wire = KermitBuildPacket(5, 'D', payload, chkt, 13);
            // Leaves out the mark at the start and the carriage return at the end, which the check
            // does not cover.
            for (size_t i = 1; i + 1 < wire.size(); ++i) {
                std::string bad = wire;
                bad[i] = char(bad[i] ^ 0x04); // stays printable, like line noise that gets through
                int damaged = 0;
                auto got = readAll(bad, chkt, &damaged);
                bool same =
                    !got.empty() && got[0].data == payload && got[0].seq == 5 && got[0].type == 'D';
                EXPECT_FALSE(same) << "chkt " << chkt << " byte " << i;
                // A changed single-character check of a long packet may still
                // pass by chance; type 3 never lets one through.
                if (chkt == 3) {
                    EXPECT_TRUE(got.empty()) << "byte " << i;
                }
            }
        }
}

TEST(KermitFrame, AMarkRestartsAndBrokenHeadersAreReported) {
    // The first three characters are mark, length and sequence. The next mark has to discard them,
    // or the second packet would be read as the rest of the first.
    std::string good = KermitBuildPacket(1, 'Y', "", 1, 13);
    // A cut packet followed by a whole one: only the whole one counts.
    auto got = readAll(good.substr(0, 3) + good, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, 'Y');

    // A digit's value is its code less 32: '"' is 2, below the smallest length, and 0x7f is 95,
    // above 94. In the third case 'X' is not the check of the header before it. The last has a
    // correct header check, so the digit 0x80 is the sole reason to refuse it.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"length below three", std::string("\x01\"!Y", 4)},
        {"length out of range", std::string("\x01\x7f!Y", 4)},
        {"long header check wrong", std::string("\x01 !D!!X", 7)},
        {"long length digit past DEL", "\x01 !D\x80 " + KermitBlockCheck(" !D\x80 ", 5, 1) + "X"},
    };
    for (const Case& c : cases) {
        int damaged = 0;
        EXPECT_TRUE(readAll(c.bytes, 1, &damaged).empty()) << c.what;
        // Reported once, although more bytes may follow: the reader then skips them while it looks
        // for a mark.
        EXPECT_EQ(damaged, 1) << c.what;
    }
}

TEST(KermitFrame, SendInitKeepsTheSingleCheckAfterAgreement) {
    // An S packet is read with the single-character check even when type 3 is in force; a D packet
    // built the same way is refused.
    std::string s = KermitBuildPacket(0, 'S', "~* @-#Y3~", 1, 13);
    EXPECT_EQ(readAll(s, 3).size(), 1u);
    std::string d = KermitBuildPacket(0, 'D', "abc", 1, 13);
    EXPECT_TRUE(readAll(d, 3).empty());
}

TEST(KermitData, EveryByteSurvivesEachPrefixingChoice) {
    struct Case {
        unsigned char qbin, rept;
    } cases[] = {{0, 0}, {'&', 0}, {0, '~'}, {'&', '~'}};
    // The fixed seed gives the same bytes on every run.
    std::mt19937 rng(7);
    // The runs of 300 and 95 both exceed 94, the longest run one repeat count can hold, and the
    // prefix characters themselves appear as data.
    std::string input = everyByte() + std::string(300, '\0') + "##&&~~~~" + std::string(95, 'a');
    for (int i = 0; i < 3000; ++i)
        input += char(rng() % 4 == 0 ? 0xff : rng() & 0xff);
    for (const Case& c : cases) {
        KermitLink link = linkWith(c.qbin, c.rept);
        std::string out;
        size_t pos = 0;
        // One round is one packet of at most 90 characters, and used tells how many input bytes
        // went into it. If that were 0 the loop would never end, hence the assertion.
        while (pos < input.size()) {
            size_t used = 0;
            std::string data =
                KermitEncode(reinterpret_cast<const unsigned char*>(input.data()) + pos,
                             input.size() - pos, 90, link, &used);
            ASSERT_GT(used, 0u);
            ASSERT_LE(data.size(), 90u);
            for (char ch : data) {
                EXPECT_GE(static_cast<unsigned char>(ch), 32) << "a control byte on the wire";
                if (c.qbin) {
                    EXPECT_LT(static_cast<unsigned char>(ch), 128) << "8th bit on the wire";
                }
            }
            // Decoded packet by packet, so a prefix must not be parted from its character at a
            // packet's end. The result is appended to out.
            ASSERT_TRUE(KermitDecode(data, link, &out));
            pos += used;
        }
        EXPECT_EQ(out, input) << "qbin " << int(c.qbin) << " rept " << int(c.rept);
    }
}

TEST(KermitData, RepeatCountsShortenRuns) {
    KermitLink link = linkWith(0, '~');
    std::string run(200, 'x');
    size_t used = 0;
    std::string data = KermitEncode(reinterpret_cast<const unsigned char*>(run.data()), run.size(),
                                    1000, link, &used);
    EXPECT_EQ(used, 200u);
    // The count is sent as a character 32 above it: 94 becomes '~' and 12 becomes ','. The first
    // '~' of a group is the prefix.
    EXPECT_EQ(data, "~~x~~x~,x"); // 94 + 94 + 12
}

TEST(KermitData, CutOrBadPrefixesAreRefused) {
    KermitLink link = linkWith('&', '~');
    // The cut ones stop after a prefix or a count. "~ a" has the count 0 and 0x7f the count 95,
    // both out of range. That literal is split because the 'a' would otherwise be taken as a digit
    // of the hex escape.
    for (const char* bad : {"#", "ab#", "&", "~", "~!", "~ a",
                            "~\x7f"
                            "a",
                            "&#"}) {
        std::string out;
        EXPECT_FALSE(KermitDecode(bad, link, &out)) << bad;
    }
    std::string out;
    // '#' flips bit 64, so '@' gives 0, '_' 0x1f and '?' 0x7f, but before '&' or '~' it keeps the
    // character. '&' sets the top bit: "&#M" is 0x0d + 0x80 = 0x8d and "&a" is 0xe1.
    EXPECT_TRUE(KermitDecode("#@#_#?#&#~&#M&a", link, &out));
    EXPECT_EQ(out, std::string("\0\x1f\x7f&~\x8d\xe1", 7));
}

TEST(KermitParams, OursReadBackAndEmptyMeansDefaults) {
    KermitParams p;
    p.maxl = 94;
    p.time = 7;
    p.qbin = 'Y';
    p.chkt = 3;
    p.rept = '~';
    p.capas = KERMIT_CAP_LONG | KERMIT_CAP_ATTRIBUTES;
    p.maxlx = 9024;
    KermitParams back = KermitParseParams(KermitParamsData(p));
    EXPECT_EQ(back.maxl, 94);
    EXPECT_EQ(back.time, 7);
    // Not set above, so this is the default carriage return surviving the trip.
    EXPECT_EQ(back.eol, 13);
    EXPECT_EQ(back.qbin, 'Y');
    EXPECT_EQ(back.chkt, 3);
    EXPECT_EQ(back.rept, '~');
    EXPECT_EQ(back.capas, p.capas);
    EXPECT_EQ(back.maxlx, 9024);

    KermitParams none = KermitParseParams("");
    EXPECT_EQ(none.maxl, 80);
    EXPECT_EQ(none.chkt, 1);
    EXPECT_EQ(none.qctl, '#');
    EXPECT_EQ(none.maxlx, 0);
    // Hostile values stay in range.
    KermitParams odd = KermitParseParams(std::string("\x7f\x7f\x7f\x7f\x7f\x01\x01"
                                                     "9\x01\x7f\x7f"));
    // 0x7f would mean a length of 95, beyond 94, so the default 80 applies. A control byte is not
    // accepted as the prefix, nor '9' as a check type.
    EXPECT_EQ(odd.maxl, 80);
    EXPECT_EQ(odd.qctl, '#');
    EXPECT_EQ(odd.chkt, 1);
    EXPECT_LE(odd.window, 31);
}

// Different check types fall back to 1. 'Y' only agrees to prefix if the other side names a
// character, so 'Y' with 'Y' gives none, and '#' is not accepted as that character. A long packet
// leaves 9024 - 3 - 9 = 9012 for data, a normal one 80 - 2 - 1 = 77. The other side's long limit
// of 50 is below its normal 60, so the normal form is used.
TEST(KermitParams, Agreement) {
    struct Case {
        int myChkt, theirChkt;
        unsigned char myQbin, theirQbin, myRept, theirRept;
        int theirCapas, theirMaxlx, theirMaxl;
        int chkt;
        unsigned char qbin, rept;
        int sendData;
    } cases[] = {
        {3, 3, 'Y', 'Y', '~', '~', KERMIT_CAP_LONG, 9024, 94, 3, 0, '~', 9024 - 3 - 9},
        {3, 1, 'Y', '&', '~', ' ', 0, 0, 80, 1, '&', 0, 80 - 2 - 1},
        {3, 2, 'Y', 'N', '~', '~', KERMIT_CAP_LONG, 2000, 94, 1, 0, '~', 2000 - 1 - 9},
        {1, 1, '&', 'Y', ' ', ' ', KERMIT_CAP_LONG, 50, 60, 1, '&', 0, 60 - 2 - 1},
        {3, 3, 'Y', '#', '~', '~', 0, 0, 94, 3, 0, '~', 94 - 2 - 3},
    };
    for (const Case& c : cases) {
        KermitParams mine, theirs;
        mine.chkt = c.myChkt;
        mine.qbin = c.myQbin;
        mine.rept = c.myRept;
        mine.capas = KERMIT_CAP_LONG;
        mine.maxlx = 9024;
        theirs.chkt = c.theirChkt;
        theirs.qbin = c.theirQbin;
        theirs.rept = c.theirRept;
        theirs.capas = c.theirCapas;
        theirs.maxlx = c.theirMaxlx;
        theirs.maxl = c.theirMaxl;
        KermitLink l = KermitNegotiate(mine, theirs);
        EXPECT_EQ(l.chkt, c.chkt);
        EXPECT_EQ(l.qbin, c.qbin);
        EXPECT_EQ(l.rept, c.rept);
        EXPECT_EQ(l.sendData, c.sendData);
    }
}

// 16 against 30 gives 16. If one side lacks the capability the window is 1, even with 30 offered.
TEST(KermitParams, TheWindowIsTheSmallerOfferWhenBothSlide) {
    struct Case {
        int myCapas, myWindow, theirCapas, theirWindow, window;
    } cases[] = {
        {KERMIT_CAP_WINDOWS, 16, KERMIT_CAP_WINDOWS, 30, 16},
        {KERMIT_CAP_WINDOWS, 16, KERMIT_CAP_WINDOWS, 4, 4},
        {KERMIT_CAP_WINDOWS, 16, 0, 30, 1},
        {0, 1, KERMIT_CAP_WINDOWS, 30, 1},
    };
    for (const Case& c : cases) {
        KermitParams mine, theirs;
        mine.capas = c.myCapas;
        mine.window = c.myWindow;
        theirs.capas = c.theirCapas;
        theirs.window = c.theirWindow;
        EXPECT_EQ(KermitNegotiate(mine, theirs).window, c.window);
    }
}

} // namespace
