// What the main window shows in its status bar: emulation and line at
// start-up, the clock on timer 7, the keyboard lights, the 80/132 font.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/shell/mainwnd_internal.h"
#include "app/shell/menu.h"
#include "platform/dc.h"
#include "platform/window.h"
#include "statbar/record.h"

#include <QImage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>
#include <string>

namespace {

// Looks the record up through the session at each call, so s must belong to a window that still
// exists.
const StatusBarRecord* bar(SessionRecord* s) {
    return static_cast<const StatusBarRecord*>(GetWindowData(s->hwndStatusBar));
}

// Both panes are filled from the settings alone; no connection is made here.
TEST_F(MainWindowTest, StartUpShowsEmulationAndLine) {
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nemulation=14\n");
    ASSERT_TRUE(Create());
    ASSERT_NE(bar(s), nullptr);
    EXPECT_STREQ(bar(s)->paneText[0], "VT320");
    EXPECT_STREQ(bar(s)->paneText[1], "TCP/IP");
    EXPECT_EQ(bar(s)->clickCommand, 308u);
}

TEST_F(MainWindowTest, ClockShowsTheTimeOfDay) {
    ASSERT_TRUE(Create());
    // Sent by hand, so the test need not wait for the real timer.
    SendMessage(hwnd, WM_TIMER, 7, 0);
    EXPECT_TRUE(std::regex_match(bar(s)->paneText[2], std::regex("[0-2][0-9]:[0-5][0-9]")))
        << bar(s)->paneText[2];
}

TEST_F(MainWindowTest, ElapsedClockCountsFromTheConnect) {
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nTIME=1\n");
    ASSERT_TRUE(Create());
    ASSERT_EQ(s->elapsedClock, 1);
    // Two hours, five minutes and seven seconds ago: the seconds are cut off, not rounded.
    // Starting at 7 leaves over 50 seconds before the display would turn to 02:06, so a slow run
    // does not matter.
    s->connectTime = int(std::time(nullptr)) - (2 * 3600 + 5 * 60 + 7);
    SendMessage(hwnd, WM_TIMER, 7, 0);
    EXPECT_STREQ(bar(s)->paneText[2], "02:05");
    // A clock set back never shows a negative time.
    s->connectTime = int(std::time(nullptr)) + 600;
    SendMessage(hwnd, WM_TIMER, 7, 0);
    EXPECT_STREQ(bar(s)->paneText[2], "00:00");
}

// The clock sleeps until its "hh:mm" turns, and lands just after the turn.
TEST(ClockWait, WakesJustAfterTheShownMinuteTurns) {
    // The wait is the time to the next turn of the minute plus 50 ms. One ms after a whole minute,
    // 59999 + 50 gives 60049. With an elapsed clock the minutes count from the connect: 12345 ms
    // after t and connected 7 s before it, 19345 ms of the minute are used up. A connect time 30 s
    // ahead gives 30000 + 50, the moment when the elapsed time leaves zero behind it.
    const long long minute = 60000, t = 1798200000LL * 1000; // a whole minute
    struct Case {
        long long nowMs, connectTime;
        bool elapsed;
        int wantMs;
    } cases[] = {
        {t, 0, false, 60050},
        {t + 1, 0, false, 60049},
        {t + minute - 10, 0, false, 60},                     // a tick that came early
        {t + 12345, t / 1000 - 7, true, 60000 - 19345 + 50}, // connected 7 s before t
        {t + 2000, t / 1000 + 2, true, 60050},               // connected just now
        {t, t / 1000 + 30, true, 30050},                     // clock set back under the connect
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClockWaitMs(c.nowMs, c.connectTime, c.elapsed), c.wantMs)
            << c.nowMs % minute << " elapsed " << c.elapsed;
}

TEST_F(MainWindowTest, LedNotificationLightsTheBar) {
    ASSERT_TRUE(Create());
    // The message carries no value of its own; the window takes the lights from the emulator, so
    // they have to be set first.
    ctx->emulator->leds = 5;
    SendMessage(hwnd, WM_COMMAND, 931, 0);
    EXPECT_EQ(bar(s)->indicatorBits, 5u);
}

TEST_F(MainWindowTest, ClickOnTheBarClearsTheMessage) {
    ASSERT_TRUE(Create());
    SendMessage(s->hwndStatusBar, 1025, 6, reinterpret_cast<LPARAM>("Connecting to x"));
    ASSERT_STREQ(bar(s)->messageText, "Connecting to x");
    SendMessage(s->hwndStatusBar, WM_LBUTTONDOWN, 1, 0);
    EXPECT_STREQ(bar(s)->messageText, "");
    // The click does two things: it empties the message and sends the bar's click command to the
    // main window.
    EXPECT_TRUE(SawCommand(308));
}

// A port nothing listens on: bound, never listening, so a connect is refused.
struct ClosedPort {
    ClosedPort() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // If either call fails, port stays 0 and the test stops at its first assertion instead of
        // trying a meaningless port.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    // The socket stays open for the whole test, so that no other process can take the port and
    // start listening on it.
    ~ClosedPort() { ::close(fd); }
    int fd = -1, port = 0;
};

TEST_F(MainWindowTest, RefusedConnectionSaysSoAndTheMessageStays) {
    ClosedPort closed;
    ASSERT_GT(closed.port, 0);
    WriteSettings("HOST=Shut\n[Shut]\nPhone=127.0.0.1\nnetwork=2\nTELNETPORT=" +
                  std::to_string(closed.port) + "\n");
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, 305, 0);
    EXPECT_EQ(ctx->connected, 0);
    EXPECT_STREQ(bar(s)->messageText, "Error on connect request: Connection refused");
    // The tick updates the clock pane and must leave the message alone, so the user still finds
    // the reason for the failure.
    SendMessage(hwnd, WM_TIMER, 7, 0);
    PumpFor(50);
    EXPECT_STREQ(bar(s)->messageText, "Error on connect request: Connection refused");
    EXPECT_TRUE(boxes.empty());
}

// 132 selects a font by name, while 80 goes back to the face kept in logFont80.
TEST_F(MainWindowTest, HostSelectsTheColumnFont) {
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, 930, 132);
    EXPECT_STREQ(ctx->logFont.lfFaceName, "zel_132");
    SendMessage(hwnd, WM_COMMAND, 930, 80);
    EXPECT_STREQ(ctx->logFont.lfFaceName, ctx->logFont80.lfFaceName);
}

} // namespace

namespace {

TEST_F(MainWindowTest, DroppedLineClosesAndSaysSo) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    // The peer is still connected, so the close can only come from this notification.
    SendMessage(hwnd, WM_COMMNOTIFY, 0, 32);
    EXPECT_EQ(ctx->connected, 0);
    EXPECT_STREQ(bar(s)->messageText, "Network Connection Closed!");
    EXPECT_TRUE(GetMenuState(static_cast<HMENU>(s->hMenu), 10001, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MainWindowTest, LineNotificationWhileIdleDoesNothing) {
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMNOTIFY, 0, 32);
    // The same notification as in the test above, but without a connection there is nothing to
    // close and so nothing to announce.
    EXPECT_STREQ(bar(s)->messageText, "");
}

} // namespace

namespace {

// A w x h 24-bit bitmap of one colour, bottom-up as the files are.
std::string SolidBmp(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    // Rows are padded to a multiple of 4 bytes: 16 pixels take 48 bytes and need no padding, 5
    // pixels take 15 and become 16.
    int row = (w * 3 + 3) / 4 * 4;
    // 54 is the file header of 14 bytes plus the info header of 40, so the pixels start there. A
    // 16 x 16 picture makes 54 + 768 = 822 bytes.
    int size = 54 + row * h;
    std::string f(size_t(size), '\0');
    // Writes the lowest byte first, as the format demands, whatever the byte order of the machine.
    auto put32 = [&](int at, int v) {
        for (int i = 0; i < 4; ++i)
            f[size_t(at + i)] = char((v >> (8 * i)) & 255);
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    // One plane and 24 bits a pixel. Both are 16-bit fields whose high byte stays zero, like the
    // compression field, which means uncompressed.
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t at = size_t(54 + y * row + x * 3);
            // The format stores blue first and red last.
            f[at] = char(b);
            f[at + 1] = char(g);
            f[at + 2] = char(r);
        }
    return f;
}

TEST_F(MainWindowTest, LogoIsPaintedWhileNotConnected) {
    std::string logo = dir_ + "/logo.bmp";
    {
        std::ofstream out(logo, std::ios::binary);
        out << SolidBmp(16, 16, 255, 0, 0);
    }
    WriteSettings("LOGO=" + logo + "\n");
    ASSERT_TRUE(Create());
    ASSERT_NE(s->logo.logoBitmap, nullptr);
    SetClientSize(hwnd, 400, 300); // a headless window has no size of its own
    InvalidateRect(hwnd, nullptr);
    // Paints at once, so the back buffer can be read without running the message loop.
    UpdateWindow(hwnd);
    const QImage* back = WindowBackBuffer(hwnd);
    ASSERT_NE(back, nullptr);
    int red = 0;
    for (int y = 0; y < back->height(); ++y)
        for (int x = 0; x < back->width(); ++x)
            if (back->pixel(x, y) == qRgb(255, 0, 0)) ++red;
    // Exactly 256 red pixels: the logo is drawn once, at its own size and not cut off.
    EXPECT_EQ(red, 16 * 16);
    // Connected, the terminal has the window: no logo.
    ctx->connected = 1;
    InvalidateRect(hwnd, nullptr);
    UpdateWindow(hwnd);
    red = 0;
    for (int y = 0; y < back->height(); ++y)
        for (int x = 0; x < back->width(); ++x)
            if (back->pixel(x, y) == qRgb(255, 0, 0)) ++red;
    EXPECT_EQ(red, 0);
    // No connection stands behind the flag, so it is cleared before TearDown destroys the window.
    ctx->connected = 0;
}

} // namespace
