// The telnet engine against a recording link: what it sends, what it hands
// to the screen.
#include "app/net/telnet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// Collects what the engine passes out through its link. The sendSizes entries, one per call, let a
// test tell one send of nine bytes from three sends of three. forceLf works the other way: the
// test sets it and the engine reads it.
struct Recorder {
    Bytes sent;
    Bytes shown;
    std::vector<int> sendSizes;
    int forceLf = 0;
    int watchdogStarts = 0;
    int watchdogStops = 0;
    int binaryReadyCalls = 0;
};

// The link keeps a bare pointer to r and gets it back as the first argument of each callback, so
// the recorder must outlive the link.
TelnetLink linkFor(Recorder* r) {
    TelnetLink link{};
    link.owner = r;
    link.send = [](void* o, const unsigned char* b, int n) {
        auto* rec = static_cast<Recorder*>(o);
        rec->sent.append(reinterpret_cast<const char*>(b), size_t(n));
        rec->sendSizes.push_back(n);
        // Reports the whole block as written, so the engine never meets a short send in these
        // tests.
        return n;
    };
    link.deliver = [](void* o, const unsigned char* b, int n) {
        static_cast<Recorder*>(o)->shown.append(reinterpret_cast<const char*>(b), size_t(n));
    };
    link.forceLf = [](void* o) { return static_cast<Recorder*>(o)->forceLf; };
    link.startWatchdog = [](void* o) { static_cast<Recorder*>(o)->watchdogStarts++; };
    link.stopWatchdog = [](void* o) { static_cast<Recorder*>(o)->watchdogStops++; };
    link.binaryReady = [](void* o) { static_cast<Recorder*>(o)->binaryReadyCalls++; };
    return link;
}

class TelnetTest : public testing::Test {
  protected:
    void SetUp() override {
        state = std::make_unique<TelnetState>();
        *state = TelnetState{};
        TelnetStateReset(state.get());
        TelnetStateSetWindowSize(state.get(), 80, 24);
        // The terminal type and the transfer flag live outside TelnetState, so a state reset alone
        // would not undo what an earlier test set. Emulation 13 with no name gives vt220, which
        // several replies below contain.
        TelnetBuildTerminalType("", 13);
        TelnetGlobal().transferWaitsForBinary = 0;
        link = linkFor(&rec);
    }
    void feed(const Bytes& b) {
        TelnetProcess(state.get(), &link, reinterpret_cast<const unsigned char*>(b.data()),
                      int(b.size()));
    }
    // Lets the host's ECHO through so the CR LF rule sees remote echo.
    void agreeRemoteEcho() {
        // The engine answers this WILL ECHO, so the recorded bytes are cleared to keep that answer
        // out of the test's own checks.
        feed("\xff\xfb\x01");
        rec.sent.clear();
    }
    std::unique_ptr<TelnetState> state;
    Recorder rec;
    TelnetLink link{};
};

// Built from a list of characters, not from a C string, so that option 0 is kept as a byte instead
// of ending the text.
Bytes iac(unsigned char verb, unsigned char opt) {
    return Bytes{'\xff', char(verb), char(opt)};
}

// Carriage-return rules, one case per row: blocks fed in turn, FORCELF,
// whether the host echoes, and the data that must reach the screen.
struct CrCase {
    const char* name;
    std::vector<Bytes> blocks;
    int forceLf;
    bool remoteEcho;
    Bytes shown;
};

// GoogleTest finds this by overload and prints the case name where it would otherwise dump the
// bytes.
void PrintTo(const CrCase& c, std::ostream* os) {
    *os << c.name;
}

class TelnetCrTest : public TelnetTest, public testing::WithParamInterface<CrCase> {};

TEST_P(TelnetCrTest, ShowsData) {
    const CrCase& c = GetParam();
    rec.forceLf = c.forceLf;
    if (c.remoteEcho) agreeRemoteEcho();
    for (const Bytes& b : c.blocks)
        feed(b);
    EXPECT_EQ(rec.shown, c.shown);
}

// What follows a CR decides its fate, and that byte may come only in the next block, so some cases
// split there. CR NUL loses the NUL: ab, CR, NUL, cd shows as ab, CR, cd, and with FORCELF as ab,
// CR LF, cd. CR LF passes unchanged unless FORCELF meets a host that echoes, when a second LF is
// added. Literals with a NUL need an explicit length, or they would end there.
INSTANTIATE_TEST_SUITE_P(
    Rules, TelnetCrTest,
    testing::Values(
        CrCase{"CrAtBlockEndThenNul", {"ab\r", Bytes("\0cd", 3)}, 0, false, "ab\rcd"},
        CrCase{"CrAtBlockEndThenNulForceLf", {"ab\r", Bytes("\0cd", 3)}, 1, false, "ab\r\ncd"},
        CrCase{"CrLfNoEcho", {"a\r\nb"}, 0, false, "a\r\nb"},
        CrCase{"CrLfNoEchoForceLf", {"a\r\nb"}, 1, false, "a\r\nb"},
        CrCase{"CrLfEchoingHost", {"a\r\nb"}, 0, true, "a\r\nb"},
        CrCase{"CrLfEchoingHostForceLf", {"a\r\nb"}, 1, true, "a\r\n\nb"},
        CrCase{"CrNulForceLf", {Bytes("\r\0x", 3)}, 1, false, "\r\nx"},
        CrCase{"CrNulNoForceLf", {Bytes("\r\0x", 3)}, 0, false, "\rx"},
        CrCase{"CrCrKeepsBoth", {"\r\rz"}, 0, false, "\r\rz"},
        CrCase{"CrThenIacIac", {"\r\xff\xff"}, 0, false, "\r\xff"},
        CrCase{"CrLfSplitAcrossBlocks", {"a\r", "\nb"}, 0, false, "a\r\nb"},
        CrCase{"IacIacInData", {"x\xff\xffy"}, 0, false, "x\xffy"},
        CrCase{"IacSplitAcrossBlocks", {"x\xff", "\xffy"}, 0, false, "x\xffy"},
        CrCase{"CommandsIgnored",
               {"a\xff\xf1\xff\xf3\xff\xf6\xff\xf2"
                "b"},
               0,
               false,
               "ab"}),
    [](const testing::TestParamInfo<CrCase>& i) { return std::string(i.param.name); });

// Our request alone switches the rules, as no answer from the host is fed. All four bytes must
// arrive, including the NUL that text mode would drop after a CR.
TEST_F(TelnetTest, BinaryModeKeepsCrUntouched) {
    TelnetStateRequestBinary(state.get(), &link);
    feed(Bytes("\r\0\r\n", 4));
    EXPECT_EQ(rec.shown, Bytes("\r\0\r\n", 4));
}

// Each 0xff is doubled in both modes, so the 7 input bytes with three of them grow to 10. Before
// the host agrees to binary, the CR also gets a NUL, which makes 11. The host's DO is what changes
// this, since it covers our sending direction.
TEST_F(TelnetTest, TransferDataIsFramedForTheWire) {
    auto frame = [&](const Bytes& in) {
        // Framing adds at most one byte per input byte, so 7 bytes need no more than 14.
        unsigned char out[64];
        int n = TelnetStateFrameData(state.get(), reinterpret_cast<const unsigned char*>(in.data()),
                                     int(in.size()), out);
        return Bytes(reinterpret_cast<char*>(out), size_t(n));
    };
    Bytes data("a\xff\r\n\0\xff\xff", 7);
    // Our side not yet binary: CR goes as CR NUL.
    EXPECT_EQ(frame(data), Bytes("a\xff\xff\r\0\n\0\xff\xff\xff\xff", 11));
    feed(Bytes("\xff\xfd\x00", 3)); // DO BINARY
    EXPECT_EQ(frame(data), Bytes("a\xff\xff\r\n\0\xff\xff\xff\xff", 10));
}

// Option policy: what one command from a freshly reset connection answers.
struct OptionCase {
    const char* name;
    Bytes in;
    Bytes reply;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class TelnetPolicyTest : public TelnetTest, public testing::WithParamInterface<OptionCase> {};

// Commands must leave no trace on the screen, whatever the answer is.
TEST_P(TelnetPolicyTest, Answers) {
    feed(GetParam().in);
    EXPECT_EQ(rec.sent, GetParam().reply);
    EXPECT_EQ(rec.shown, "");
}

// From the host, options 0, 1, 3 and 25 are accepted with DO and others offered here are refused
// with DONT, except the timing mark, which gets silence. Of our own side only 24 and 31 are agreed
// to in this table. WONT or DONT for an option that is already off needs no answer. The size that
// follows WILL 31 is two 16-bit numbers, high byte first: 00 50 is 80 columns and 00 18 is 24
// rows.
INSTANTIATE_TEST_SUITE_P(
    Policy, TelnetPolicyTest,
    testing::Values(OptionCase{"WillBinary", iac(TN_WILL, 0), iac(TN_DO, 0)},
                    OptionCase{"WillEchoAlsoAsksSga", iac(TN_WILL, 1),
                               iac(TN_DO, 1) + iac(TN_DO, 3)},
                    OptionCase{"WillSga", iac(TN_WILL, 3), iac(TN_DO, 3)},
                    OptionCase{"WillEor", iac(TN_WILL, 25), iac(TN_DO, 25)},
                    OptionCase{"WillStatusRefused", iac(TN_WILL, 5), iac(TN_DONT, 5)},
                    OptionCase{"WillAuthenticationRefused", iac(TN_WILL, 37), iac(TN_DONT, 37)},
                    OptionCase{"WillEncryptRefused", iac(TN_WILL, 38), iac(TN_DONT, 38)},
                    OptionCase{"WillTimingMarkIgnored", iac(TN_WILL, 6), ""},
                    OptionCase{"WontTimingMarkIgnored", iac(TN_WONT, 6), ""},
                    OptionCase{"DoTimingMarkRefused", iac(TN_DO, 6), iac(TN_WONT, 6)},
                    OptionCase{"DoTerminalType", iac(TN_DO, 24), iac(TN_WILL, 24)},
                    OptionCase{"DoEchoRefused", iac(TN_DO, 1), iac(TN_WONT, 1)},
                    OptionCase{"DoLinemodeRefused", iac(TN_DO, 34), iac(TN_WONT, 34)},
                    OptionCase{"DoTspeedRefused", iac(TN_DO, 32), iac(TN_WONT, 32)},
                    OptionCase{"DoNewEnvironRefused", iac(TN_DO, 39), iac(TN_WONT, 39)},
                    OptionCase{"DoNawsSendsSize", iac(TN_DO, 31),
                               iac(TN_WILL, 31) + Bytes("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 9)},
                    OptionCase{"WontUnknownNoAnswer", iac(TN_WONT, 5), ""},
                    OptionCase{"DontUnknownNoAnswer", iac(TN_DONT, 5), ""}),
    [](const testing::TestParamInfo<OptionCase>& i) { return std::string(i.param.name); });

// A remoteRepliesDue value of 1 is what a reset leaves, so the pair of commands must not disturb
// the count of answers still expected.
TEST_F(TelnetTest, TimingMarkLeavesNoState) {
    feed(iac(TN_WILL, 6) + iac(TN_WONT, 6));
    EXPECT_EQ(state->optionFlags[6], 0);
    EXPECT_EQ(state->remoteRepliesDue[6], 1);
}

// WILL is sent only when the option changes, but each DO 31 is also a request for the size.
TEST_F(TelnetTest, SecondDoNawsSendsSizeAgainWithoutWill) {
    feed(iac(TN_DO, 31));
    rec.sent.clear();
    feed(iac(TN_DO, 31));
    EXPECT_EQ(rec.sent, Bytes("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 9));
}

// Option 24 was agreed before, so its repeat is silent. DO 3 is new the first time and a repeat
// the second, which leaves exactly one answer for the three commands.
TEST_F(TelnetTest, RepeatedDoGetsNoAnswer) {
    feed(iac(TN_DO, 24));
    rec.sent.clear();
    feed(iac(TN_DO, 24) + iac(TN_DO, 3) + iac(TN_DO, 3));
    EXPECT_EQ(rec.sent, iac(TN_WILL, 3));
}

TEST_F(TelnetTest, RepeatedWillGetsNoAnswer) {
    feed(iac(TN_WILL, 3));
    rec.sent.clear();
    feed(iac(TN_WILL, 3));
    EXPECT_EQ(rec.sent, "");
}

// Differs from the policy table, where WILL ECHO on a fresh connection also brings DO 3. Here
// option 3 is already agreed, and asking again would be a needless request.
TEST_F(TelnetTest, EchoRequestsSgaOnlyWhenNotAgreed) {
    feed(iac(TN_WILL, 3));
    rec.sent.clear();
    feed(iac(TN_WILL, 1));
    EXPECT_EQ(rec.sent, iac(TN_DO, 1));
}

// Both flags must go. If the wanted flag stayed set, the option would still count as requested
// after the host had turned it off.
TEST_F(TelnetTest, DontAfterAgreementIsAcknowledged) {
    feed(iac(TN_DO, 24));
    rec.sent.clear();
    feed(iac(TN_DONT, 24));
    EXPECT_EQ(rec.sent, iac(TN_WONT, 24));
    EXPECT_EQ(state->optionFlags[24] & (TF_LOCAL_ON | TF_LOCAL_WANTED), 0);
}

TEST_F(TelnetTest, WontAfterAgreementIsAcknowledged) {
    feed(iac(TN_WILL, 3));
    rec.sent.clear();
    feed(iac(TN_WONT, 3));
    EXPECT_EQ(rec.sent, iac(TN_DONT, 3));
}

TEST_F(TelnetTest, RefusalThenRepeatedOfferIsNotAnsweredTwice) {
    // Our DONT is outstanding: the host's next WONT is its answer, not news.
    feed(iac(TN_WILL, 5));
    rec.sent.clear();
    feed(iac(TN_WONT, 5));
    EXPECT_EQ(rec.sent, "");
}

// Answers are queued while the block is parsed and flushed once at its end, so three commands make
// one send of nine bytes. The text behind them still reaches the screen.
TEST_F(TelnetTest, RepliesOfOneBlockGoOutInOneSend) {
    feed(iac(TN_DO, 24) + iac(TN_WILL, 3) + iac(TN_DO, 32) + "text");
    EXPECT_EQ(rec.sent, iac(TN_WILL, 24) + iac(TN_DO, 3) + iac(TN_WONT, 32));
    ASSERT_EQ(rec.sendSizes.size(), 1u);
    EXPECT_EQ(rec.shown, "text");
}

// The host's request is option 24 with the byte 1, and the reply is the same option with 0 and
// then the name.
TEST_F(TelnetTest, TerminalTypeSendAnsweredWithName) {
    TelnetBuildTerminalType("", 13);
    feed(iac(TN_DO, 24) + Bytes("\xff\xfa\x18\x01\xff\xf0", 6));
    // The reply goes out at once, ahead of the answers queued for the block.
    EXPECT_EQ(rec.sent, Bytes("\xff\xfa\x18\x00vt220\xff\xf0", 11) + iac(TN_WILL, 24));
    EXPECT_EQ(TelnetGlobal().terminalTypeSent, 1);
}

// A given name wins over the emulation's default and is cut after 13 of its 17 letters, making 4 +
// 13 + 2 = 19 bytes. No DO 24 was fed, so the request is answered even without an agreement.
TEST_F(TelnetTest, TermIdIsCutToThirteen) {
    TelnetBuildTerminalType("abcdefghijklmnopq", 11);
    feed(Bytes("\xff\xfa\x18\x01\xff\xf0", 6));
    EXPECT_EQ(rec.sent, Bytes("\xff\xfa\x18\x00"
                              "abcdefghijklm\xff\xf0",
                              19));
}

TEST_F(TelnetTest, DefaultTerminalTypes) {
    const std::pair<int, const char*> table[] = {{1, "vt100"},  {2, "vt100"},   {3, "ansi"},
                                                 {4, "vt100"},  {5, "ba80-08"}, {10, "vt52"},
                                                 {11, "vt100"}, {12, "vt102"},  {13, "vt220"},
                                                 {14, "vt320"}, {15, "vt100"},  {16, "ibm3101"}};
    for (auto [emulation, name] : table)
        EXPECT_STREQ(TelnetDefaultTerminalType(emulation), name) << emulation;
}

// The first block asks about option 24 with 5 where 1 would mean send, and the second names option
// 32. Both are read to their end without an answer.
TEST_F(TelnetTest, OtherSubnegotiationsIgnored) {
    feed(Bytes("\xff\xfa\x18\x05\xff\xf0", 6) + Bytes("\xff\xfa\x20\x01\xff\xf0", 6));
    EXPECT_EQ(rec.sent, "");
}

// The buffer starts with the option byte and leaves out the closing IAC SE, so 05 01 ff ff 02 is
// stored as the four bytes 05 01 ff 02. It stays readable after the end.
TEST_F(TelnetTest, IacIacInSubnegotiationStoresOne255) {
    feed(Bytes("\xff\xfa\x05\x01\xff\xff\x02\xff\xf0", 9));
    ASSERT_EQ(state->subnegEnd, 4);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(state->subnegBuffer), 4), Bytes("\x05\x01\xff\x02", 4));
}

// An IAC followed by neither IAC nor SE does not end the subnegotiation. Both bytes are stored,
// which gives 05 ff 07.
TEST_F(TelnetTest, IacOtherInSubnegotiationKeepsBoth) {
    feed(Bytes("\xff\xfa\x05\xff\x07\xff\xf0", 7));
    ASSERT_EQ(state->subnegEnd, 3);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(state->subnegBuffer), 3), Bytes("\x05\xff\x07", 3));
}

// The option byte, the 1 and 146 letters make 148 bytes, of which the first 100 are stored: the
// two leading bytes and 98 letters. The parser must go on looking for IAC SE beyond the limit, or
// the word after it would be swallowed too.
TEST_F(TelnetTest, LongSubnegotiationKeepsFirstHundred) {
    Bytes sb = "\xff\xfa\x18\x01";
    sb += Bytes(146, 'x');
    sb += "\xff\xf0"
          "after";
    feed(sb);
    EXPECT_EQ(state->subnegEnd, 100);
    EXPECT_EQ(state->subnegBuffer[0], 24);
    EXPECT_EQ(state->subnegBuffer[99], 'x');
    // Still handled: the terminal type goes out.
    EXPECT_EQ(rec.sent.substr(0, 4), Bytes("\xff\xfa\x18\x00", 4));
    EXPECT_EQ(rec.shown, "after");
}

// The parser state has to survive between calls at every position inside a command. The order also
// differs from a single block: each byte is a block of its own, so WILL 31 is flushed before the
// terminal type request is even complete.
TEST_F(TelnetTest, CommandsSplitByteByByte) {
    Bytes in = iac(TN_DO, 31) + Bytes("\xff\xfa\x18\x01\xff\xf0", 6) + "ok\r\n";
    for (char c : in)
        feed(Bytes(1, c));
    EXPECT_EQ(rec.shown, "ok\r\n");
    EXPECT_EQ(rec.sent, iac(TN_WILL, 31) + Bytes("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 9) +
                            Bytes("\xff\xfa\x18\x00vt220\xff\xf0", 11));
}

// Screen data is handed on whenever the engine's buffer is full, and the rest follows at the end
// of the block: one full buffer, then 10 bytes.
TEST_F(TelnetTest, LargeBlockReachesScreenInFullBuffers) {
    Bytes big(kTelnetDataSize + 10, 'a');
    std::vector<int> sizes;
    link.deliver = [](void* o, const unsigned char* b, int n) {
        auto* r = static_cast<Recorder*>(o);
        r->shown.append(reinterpret_cast<const char*>(b), size_t(n));
        // Borrows sendSizes for the deliveries. Plain data causes no sends, so the two cannot mix.
        r->sendSizes.push_back(n);
    };
    feed(big);
    EXPECT_EQ(rec.shown.size(), big.size());
    EXPECT_EQ(rec.sendSizes, (std::vector<int>{kTelnetDataSize, 10}));
}

// A single 0xff would be read by the host as the start of a command, so a typed one must go out
// twice.
TEST_F(TelnetTest, SendCharDoublesIac) {
    TelnetStateSendChar(state.get(), &link, 'a');
    TelnetStateSendChar(state.get(), &link, 255);
    EXPECT_EQ(rec.sent, Bytes("a\xff\xff", 3));
}

// Break is one command, ff f3. Aborting sends three: ff f4 (interrupt process), ff ee (abort) and
// ff f5 (abort output). It also sets discardInput, so what the host still sends is thrown away.
TEST_F(TelnetTest, BreakAndAbortOutput) {
    TelnetStateSendBreak(&link);
    TelnetStateAbortOutput(state.get(), &link);
    EXPECT_EQ(rec.sent, Bytes("\xff\xf3\xff\xf4\xff\xee\xff\xf5", 8));
    EXPECT_EQ(state->abortReceive, 1);
    EXPECT_EQ(state->discardInput, 1);
    feed("dropped");
    EXPECT_EQ(rec.shown, "");
}

// Telnet Synch: blocks read while the socket's urgent mark was unread drop
// their data; the DM at the mark ends that, a DM before it does not, and
// commands are still answered while data is dropped.
TEST_F(TelnetTest, SynchDropsDataUpToTheMark) {
    struct Block {
        // Whether the mark was still unread before and after the read that gave this block. True
        // then false means that the mark was reached within it.
        bool urgentBefore, urgentAfter;
        Bytes bytes;
        bool unread = false; // bytes a script read itself: no urgent state given
    };
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        Bytes shown;
        Bytes sent;
    } cases[] = {
        {"mark in the block", {{true, false, "old\xff\xf2new"}}, "new", ""},
        {"mark beyond the block",
         {{true, true,
           "a\xff\xf2"
           "b"},
          {true, false,
           "c\xff\xf2"
           "d"}},
         "d",
         ""},
        {"mark is the IAC ending a block",
         {{true, true, "x"}, {true, false, "\xff"}, {false, false, "\xf2ok"}},
         "ok",
         ""},
        {"urgent arrives during the read",
         {{false, true, "gone"}, {true, false, "\xff\xf2kept"}},
         "kept",
         ""},
        {"no urgent: a DM is a no-op",
         {{false, false,
           "a\xff\xf2"
           "b"}},
         "ab",
         ""},
        {"no DM at all ends with the mark",
         {{true, false, "lost"}, {false, false, "seen"}},
         "seen",
         ""},
        {"CR LF and IAC IAC dropped too", {{true, false, "\r\n\xff\xff\xff\xf2\r\n"}}, "\r\n", ""},
        {"a script's bytes: the next DM ends it",
         {{true, true, "a"},
          {false, false,
           "b\xff\xf2"
           "c",
           true}},
         "c",
         ""},
        {"commands answered meanwhile",
         {{true, false, "z\xff\xfd\x05\xff\xf2y"}},
         "y",
         "\xff\xfc\x05"},
    };
    // In the case with the mark beyond the block, a, DM and b are all dropped because the mark is
    // still ahead after that read. In the next block c is dropped, the DM ends the synch and d is
    // shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case needs its own reset. The recorder is
        // overwritten in place, which keeps the link's owner pointer valid.
        TelnetStateReset(state.get());
        rec = Recorder{};
        for (const Block& b : c.blocks) {
            // Has to come before feed, as the engine must know whether to drop the bytes before it
            // sees them.
            if (!b.unread) TelnetStateUrgent(state.get(), b.urgentBefore, b.urgentAfter);
            feed(b.bytes);
        }
        EXPECT_EQ(rec.shown, c.shown);
        EXPECT_EQ(rec.sent, c.sent);
        // The synch must be over at the end of each case, even where no DM came, or the connection
        // would stay silent.
        EXPECT_EQ(state->synch, 0);
    }
}

// Changing the size sends nothing by itself. The values 132 and 300 check the byte order: 00 84 is
// 132, and 01 2c is 256 + 44 = 300, which would not fit one byte.
TEST_F(TelnetTest, WindowSizeSentOnlyAfterAgreement) {
    TelnetStateSendWindowSize(state.get(), &link);
    EXPECT_EQ(rec.sent, "");
    feed(iac(TN_DO, 31));
    rec.sent.clear();
    TelnetStateSetWindowSize(state.get(), 132, 300);
    TelnetStateSendWindowSize(state.get(), &link);
    EXPECT_EQ(rec.sent, Bytes("\xff\xfa\x1f\x00\x84\x01\x2c\xff\xf0", 9));
}

// Binary counts as in effect as soon as it is requested, before the host has answered. While
// transferWaitsForBinary is set, the WILL and the DO each call binaryReady once, hence 2.
TEST_F(TelnetTest, RequestBinaryAndTransferWait) {
    TelnetGlobal().transferWaitsForBinary = 1;
    TelnetStateRequestBinary(state.get(), &link);
    EXPECT_EQ(rec.sent, iac(TN_DO, 0) + iac(TN_WILL, 0));
    EXPECT_TRUE(TelnetStateBinaryInEffect(state.get()));
    EXPECT_EQ(state->localRepliesDue[0], 1);
    rec.sent.clear();
    // The host's answers: each negotiation while waiting signals readiness.
    feed(iac(TN_WILL, 0) + iac(TN_DO, 0));
    EXPECT_EQ(rec.binaryReadyCalls, 2);
    EXPECT_EQ(TelnetGlobal().binaryOn, 1);
    TelnetGlobal().transferWaitsForBinary = 0;
}

// Any further input stops the watchdog, not just an answer about binary; here a single letter
// does. It runs only while the host is silent after its offer.
TEST_F(TelnetTest, BinaryWatchdogStartsAndNextBlockStopsIt) {
    feed(iac(TN_WILL, 0));
    EXPECT_EQ(rec.watchdogStarts, 1);
    EXPECT_EQ(state->binaryWatchdog, 1);
    feed("x");
    EXPECT_EQ(rec.watchdogStops, 1);
    EXPECT_EQ(state->binaryWatchdog, 0);
}

// A tick sends one ESC to a silent host, but not once the terminal type has been sent.
TEST_F(TelnetTest, WatchdogSendsEscUnlessTerminalTypeWentOut) {
    TelnetStateWatchdogTick(&link);
    EXPECT_EQ(rec.sent, "\x1b");
    rec.sent.clear();
    TelnetGlobal().terminalTypeSent = 1;
    TelnetStateWatchdogTick(&link);
    EXPECT_EQ(rec.sent, "");
}

TEST_F(TelnetTest, ResetClearsNegotiationState) {
    // Stops inside a subnegotiation on purpose. If the reset did not return the parser to TS_DATA,
    // the first bytes of the next connection would be stored instead of shown.
    feed(iac(TN_DO, 31) + "\xff\xfa\x18");
    TelnetStateReset(state.get());
    EXPECT_EQ(state->receiveState, TS_DATA);
    EXPECT_EQ(state->optionFlags[31], 0);
    EXPECT_EQ(state->localRepliesDue[31], 1);
    // Option 200 was never used, which shows that the reset fills the table beyond the options the
    // engine knows.
    EXPECT_EQ(state->remoteRepliesDue[200], 1);
}

} // namespace
