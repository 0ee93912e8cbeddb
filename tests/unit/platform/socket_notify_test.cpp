// Socket readiness as posted messages, over a real socket pair.
#include "platform/socket_notify.h"
#include "platform/window.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr UINT kSocketMessage = WM_USER + 24;

struct Event {
    WPARAM socket;
    LPARAM event;
};
// SocketProc is a plain function with no fixture to reach, so its messages go into this global;
// SetUp empties it before the window exists.
std::vector<Event> received;

LRESULT SocketProc(HWND, UINT msg, WPARAM w, LPARAM l) {
    if (msg == kSocketMessage) received.push_back({w, l});
    return 0;
}

class SocketNotify : public testing::Test {
  protected:
    void SetUp() override {
        RegisterWindowClass("SocketNotifyClass", SocketProc);
        received.clear();
        hwnd = CreateWindowOf("SocketNotifyClass", "s", nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    }
    void TearDown() override {
        // An empty event mask ends the watch. It comes before close(), after which the system may
        // hand the same descriptor number to another file.
        SocketNotifySelect(fds[0], hwnd, kSocketMessage, 0);
        close(fds[0]);
        // A test that closed the peer end itself set it to -1, so it is not closed twice.
        if (fds[1] >= 0) close(fds[1]);
        DestroyWindow(hwnd);
        PumpMessages();
    }
    bool PumpUntil(const std::function<bool()>& pred) { return PumpUntilTrue(pred); }
    int Count(LPARAM event) const {
        int n = 0;
        for (const Event& e : received)
            n += e.event == event && e.socket == WPARAM(fds[0]);
        return n;
    }
    void PeerWrites() { ASSERT_EQ(write(fds[1], "x", 1), 1); }
    void ReadAll() {
        char buf[64];
        // MSG_DONTWAIT makes recv return -1 on a drained socket, and 0 means the peer has closed,
        // so the loop ends without blocking. The read-done call that follows lets the next read
        // event be posted.
        while (recv(fds[0], buf, sizeof buf, MSG_DONTWAIT) > 0) {
        }
        SocketNotifyReadDone(fds[0]);
    }
    HWND hwnd = nullptr;
    int fds[2] = {-1, -1};
};

TEST_F(SocketNotify, ReadEventOnceUntilTheReadThenAgain) {
    ASSERT_EQ(SocketNotifySelect(fds[0], hwnd, kSocketMessage, FD_READ | FD_CLOSE), 0);
    PeerWrites();
    ASSERT_TRUE(PumpUntil([&] { return Count(FD_READ) == 1; }));
    PeerWrites();
    PumpFor(50);
    EXPECT_EQ(Count(FD_READ), 1) << "no second read event before the read";
    ReadAll();
    PeerWrites();
    EXPECT_TRUE(PumpUntil([&] { return Count(FD_READ) == 2; }));
}

TEST_F(SocketNotify, PeerCloseIsPostedOnceAfterTheDataIsRead) {
    ASSERT_EQ(SocketNotifySelect(fds[0], hwnd, kSocketMessage, FD_READ | FD_CLOSE), 0);
    PeerWrites();
    close(fds[1]);
    fds[1] = -1;
    ASSERT_TRUE(PumpUntil([&] { return Count(FD_READ) == 1; }));
    // The peer has already closed here, but its one byte is still unread and holds the close event
    // back.
    EXPECT_EQ(Count(FD_CLOSE), 0) << "data still waits";
    ReadAll();
    ASSERT_TRUE(PumpUntil([&] { return Count(FD_CLOSE) == 1; }));
    // Reporting another finished read after the close must not post the close a second time.
    SocketNotifyReadDone(fds[0]);
    PumpFor(50);
    EXPECT_EQ(Count(FD_CLOSE), 1);
}

TEST_F(SocketNotify, CloseOnlyWatchLeavesDataAndSeesTheClose) {
    ASSERT_EQ(SocketNotifySelect(fds[0], hwnd, kSocketMessage, FD_CLOSE), 0);
    PeerWrites();
    PumpFor(150);
    EXPECT_TRUE(received.empty());
    ReadAll();
    close(fds[1]);
    fds[1] = -1;
    EXPECT_TRUE(PumpUntil([&] { return Count(FD_CLOSE) == 1; }));
    EXPECT_EQ(Count(FD_READ), 0);
}

TEST_F(SocketNotify, StoppedWatchPostsNothing) {
    ASSERT_EQ(SocketNotifySelect(fds[0], hwnd, kSocketMessage, FD_READ | FD_CLOSE), 0);
    ASSERT_EQ(SocketNotifySelect(fds[0], hwnd, kSocketMessage, 0), 0);
    PeerWrites();
    PumpFor(50);
    EXPECT_TRUE(received.empty());
    // A descriptor of -1 is refused with -1, while starting and stopping a real watch return 0.
    EXPECT_EQ(SocketNotifySelect(-1, hwnd, kSocketMessage, FD_READ), -1);
}

} // namespace
