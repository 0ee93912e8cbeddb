// File > Exit taken inside the nested waits of a handler: a SOCKS answer
// that does not come, a send the host does not read, a login script, and a
// modal box with the exit on disconnect. The window must end only after the
// handler below has returned; run under AddressSanitizer these catch every
// use of its freed blocks.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/script/script.h"
#include "app/session/commands.h"
#include "platform/window.h"

#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

namespace {

class CloseDuringWaitTest : public MainWindowTest {
  protected:
    // Posts File > Exit once when ready() holds inside a handler of the
    // window, so the exit is taken by the nested wait, not the test's pump.
    void ExitWhen(std::function<bool()> ready) {
        watch_ = std::make_unique<QTimer>();
        QObject::connect(watch_.get(), &QTimer::timeout, [this, ready] {
            if (!IsWindow(hwnd) || SpyHandlerDepth() == 0 || !ready()) return;
            exitPosted_ = true;
            watch_->stop();
            PostMessage(hwnd, WM_COMMAND, CMD_EXIT, 0);
        });
        watch_->start(10);
    }
    // Connects as the user would; returns when the connect handler has.
    void ConnectAndExpectTheEnd() {
        boxAnswer = IDYES; // "still connected, exit?"
        SendMessage(hwnd, WM_COMMAND, CMD_CONNECT_HOST, 0);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 60000));
        hwnd = nullptr;
        EXPECT_TRUE(exitPosted_) << "the exit came too late to test the wait";
        EXPECT_TRUE(QuitPending());
        EXPECT_TRUE(ClosingDown());
    }
    void TearDown() override {
        watch_.reset();
        MainWindowTest::TearDown();
    }

    std::unique_ptr<QTimer> watch_;
    bool exitPosted_ = false;
};

TEST_F(CloseDuringWaitTest, ExitWhileTheSocksServerDoesNotAnswer) {
    Peer socks; // takes the request and never answers
    WriteSettings(
        "FIREWALLSOCKS=1\nFIREWALL_NAME=127.0.0.1\nFIREWALL_PORT=" + std::to_string(socks.port) +
        "\nHOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nTELNETPORT=23\n");
    ASSERT_TRUE(Create());
    ExitWhen([&] { return s->firewallSocks == 2; });
    ConnectAndExpectTheEnd();
}

TEST_F(CloseDuringWaitTest, ExitWhileTheHostDoesNotReadOurAnswers) {
    Peer host;
    int small = 2048; // a tiny window: our answers fill the socket soon
    setsockopt(host.listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ConnectTo(host);
    ASSERT_FALSE(HasFatalFailure());
    // The host asks for the cursor position again and again and reads nothing.
    std::atomic<bool> stop{false};
    std::thread asker([&] {
        std::string requests;
        for (int i = 0; i < 4096; ++i)
            requests += "\x1b[6n";
        while (!stop) {
            pollfd p{host.conn, POLLOUT, 0};
            if (poll(&p, 1, 20) > 0) {
                ssize_t n = send(host.conn, requests.data(), requests.size(), MSG_NOSIGNAL);
                (void)n;
            }
        }
    });
    boxAnswer = IDYES;
    int sock = s->netSocket;
    ExitWhen([sock] {
        pollfd p{sock, POLLOUT, 0};
        return poll(&p, 1, 0) == 0; // our send waits for the host
    });
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 60000));
    hwnd = nullptr;
    stop = true;
    asker.join();
    EXPECT_TRUE(exitPosted_);
    EXPECT_TRUE(QuitPending());
}

TEST_F(CloseDuringWaitTest, ExitWhileTheLoginScriptWaitsForTheHost) {
    Peer host;
    std::string script = dir_ + "/login.scr";
    std::ofstream(script) << "expect 60 \"never sent\"\noutput \"after\\r\"\n";
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nTELNETPORT=" +
                  std::to_string(host.port) + "\nSCRIPT=" + script + "\n");
    ASSERT_TRUE(Create());
    ExitWhen([&] { return s->script && s->script->running; });
    ConnectAndExpectTheEnd();
}

// The box of a host's program request runs its own loop; the host hangs up,
// the exit on disconnect closes the window inside that loop. The box is a
// real one, a child of the real frame.
TEST_F(CloseDuringWaitTest, ExitOnDisconnectWhileAModalBoxIsOpen) {
    Peer host;
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nemulation=13\nQUICK=1\n"
                  "TELNETPORT=" +
                  std::to_string(host.port) + "\n");
    MainWindowParams params{SW_HIDE, true};
    hwnd = CreateWindowOf("KelvaneSpyClass", kMainTitle, nullptr, &params);
    ASSERT_NE(hwnd, nullptr);
    ctx = MainContext(hwnd);
    s = ctx->session;
    SendMessage(hwnd, WM_COMMAND, CMD_CONNECT_HOST, 0);
    ASSERT_EQ(ctx->connected, 1);
    ASSERT_TRUE(host.Accept());
    SetMessageBoxHook(nullptr);
    host.Send("\x1b[6i");
    close(host.conn);
    host.conn = -1;
    bool gone = PumpUntil([&] { return !IsWindow(hwnd); }, 30000);
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    ASSERT_TRUE(gone);
    hwnd = nullptr;
    EXPECT_TRUE(QuitPending());
    PumpFor(50); // the frame's deferred deletion
}

} // namespace
