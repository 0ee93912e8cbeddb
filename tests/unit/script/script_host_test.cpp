// EXPECT and ADDRESS on data that comes over the socket and through the
// telnet engine.
#include "app/net/net.h"
#include "tests/unit/script/script_fixture.h"
#include "video/context.h"

#include <chrono>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct ExpectCase {
    const char* name;
    const char* host;
    const char* line;
    bool matched;
};

// In RestartSkipsTheUnequalByte the first a of aab matches, the second a is unequal to b and
// resets the match without being tried as a new start, and the b then matches nothing.
const ExpectCase kExpectCases[] = {
    {"FirstText", "Welcome\r\nlogin: ", "EXPECT 20 login: password:", true},
    {"SecondText", "Welcome\r\nPassword: ", "EXPECT 20 login: password:", true},
    {"WithoutRegardToCase", "LOGIN:", "EXPECT 20 login:", true},
    {"RestartSkipsTheUnequalByte", "aab", "EXPECT 2 ab", false},
    {"QuotedTextWithBlanks", "you are in", "EXPECT 20 'are in'", true},
    {"TimeOutZeroReadsNothing", "ok", "EXPECT 0 ok", false},
    {"NonNumericTimeOutIsZero", "ok", "EXPECT soon ok", false},
    {"TelnetCommandsAreNotData", "lo\xff\xfb\x01gin", "EXPECT 20 login", true},
};

class Expect : public ::testing::TestWithParam<ExpectCase> {};

TEST_P(Expect, Matches) {
    const ExpectCase& c = GetParam();
    ScriptSession t;
    t.HostSends(c.host);
    // The script reports the outcome itself by sending yes or no, so IF EXPECT is tested together
    // with the match.
    EXPECT_EQ(t.Run(std::string(c.line) + "\nIF EXPECT\nOUTPUT yes\nELSE\nOUTPUT no\nENDIF"), 1);
    std::string sent = t.Sent();
    std::string answer = c.matched ? "yes" : "no";
    // Without this check a short reply would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GE(sent.size(), answer.size());
    EXPECT_EQ(sent.substr(sent.size() - answer.size()), answer); // after any option replies
    EXPECT_EQ(t.State()->expectMatched, c.matched ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Script, Expect, ::testing::ValuesIn(kExpectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptHost, ReadDataIsShownAndWhatFollowsTheMatchStaysUnread) {
    ScriptSession t;
    t.HostSends("Host ready\r\nlogin: rest");
    EXPECT_EQ(t.Run("EXPECT 20 login:"), 1);
    EXPECT_NE(t.t.Screen().find("login:"), std::string::npos);
    EXPECT_EQ(t.t.Screen().find("rest"), std::string::npos);
    // The five bytes are the blank and "rest": reading stops at the byte that completes the match.
    EXPECT_EQ(NetBytesAvailable(t.t.s->netSocket), 5);
}

TEST(ScriptHost, TelnetOptionRequestsAreAnsweredWhileWaiting) {
    ScriptSession t;
    t.HostSends("\xff\xfd\x18login:"); // DO TERMINAL-TYPE
    EXPECT_EQ(t.Run("EXPECT 20 login:"), 1);
    std::string sent = t.Sent();
    // The middle byte, the telnet verb, is left open, so either an acceptance or a refusal of the
    // option passes.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], '\xff');
    EXPECT_EQ(sent[2], '\x18');
}

TEST(ScriptHost, AddressLineSetsIpAddress) {
    const struct {
        const char* host;
        const char* address;
    } cases[] = {
        {"Your address is 10.20.30.40 today\r\n", "10.20.30.40"},
        {"No address here\r\n", "keep"},
        {"\r\n10.0.0.1\r\n", "keep"}, // the first line is empty
    };
    for (const auto& c : cases) {
        ScriptSession t;
        std::snprintf(t.State()->ipAddress, sizeof t.State()->ipAddress, "keep");
        t.HostSends(c.host);
        EXPECT_EQ(t.Run("ADDRESS\nOUTPUT ^I"), 1);
        EXPECT_STREQ(t.State()->ipAddress, c.address) << c.host;
        EXPECT_EQ(t.Sent(), c.address);
    }
}

TEST(ScriptHost, ClosedConnectionAbortsTheWait) {
    ScriptSession t;
    // These bytes never complete the text, so the wait can end only by the time-out or by the
    // closed connection that follows them.
    t.HostSends("almost");
    ::shutdown(t.hostEnd, SHUT_WR);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(t.Run("EXPECT 60 never\nOUTPUT no"), SCRIPT_ABORTED);
    auto took = std::chrono::steady_clock::now() - start;
    // The limit lies below the 60 seconds given to EXPECT, so a wait that merely ran out would
    // fail here.
    EXPECT_LT(took, std::chrono::seconds(50));
    EXPECT_EQ(t.t.ctx->connected, 0);
    EXPECT_EQ(t.State()->running, 0);
}

} // namespace

namespace {

// A script that loops without waiting still lets the window handle the
// disconnect, which ends it.
TEST(ScriptHost, EndlessLoopEndsWhenTheConnectionCloses) {
    ScriptSession t;
    ::shutdown(t.hostEnd, SHUT_WR);
    // Neither COUNT nor GOTO reads from the socket, so the close has to be noticed between lines.
    EXPECT_EQ(t.Run("again:\nCOUNT 5\nGOTO again"), SCRIPT_ABORTED);
    EXPECT_EQ(t.t.ctx->connected, 0);
}

} // namespace
