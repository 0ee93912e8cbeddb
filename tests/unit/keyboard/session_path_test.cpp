// The same keys through the session controller's own send operations: a
// socket pair stands for the TCP/IP connection (the telnet engine doubles
// IAC), a modem write hook for the serial line.
#include "keyboard_fixture.h"

#include "app/modem/modem_transport.h"
#include "app/session/session_control.h"
#include "app/shell/session_hooks.h"

#include <Qt>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string modemLine;

class SessionPathTest : public KeyboardTest {
  protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        SetKeyboardOutput(nullptr); // the session's own operations
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        session->netSocket = fds[0];
        InstallTransports();
        // The modem line keeps what it is sent.
        static Transport line = ModemTransport();
        line.send = [](TerminalContext*, const unsigned char* b, int n) {
            modemLine.append(reinterpret_cast<const char*>(b), std::size_t(n));
            return n;
        };
        line.sendTyped = [](TerminalContext* c, unsigned char b) { return line.send(c, &b, 1); };
        RegisterTransport(CONNECTION_MODEM, &line);
        modemLine.clear();
    }
    void TearDown() override {
        RegisterTransport(CONNECTION_MODEM, &ModemTransport());
        close(fds[0]);
        close(fds[1]);
        KeyboardTest::TearDown();
    }
    std::string socketBytes() {
        std::string got;
        char buf[256];
        ssize_t n;
        while ((n = read(fds[1], buf, sizeof buf)) > 0)
            got.append(buf, std::size_t(n));
        return got;
    }
    int fds[2] = {-1, -1};
};

TEST_F(SessionPathTest, TcpIpDoublesTypedIacAndSendsKeysRaw) {
    Press(Qt::Key_ydiaeresis, 0, "\xff");
    Press(Qt::Key_Up);
    Press(Qt::Key_A, 0, "a");
    EXPECT_EQ(socketBytes(), "\xff\xff\x1b[Aa");
}

TEST_F(SessionPathTest, ModemLineSendsTypedIacOnce) {
    ctx->connectionType = 1;
    Press(Qt::Key_ydiaeresis, 0, "\xff");
    Press(Qt::Key_Up);
    EXPECT_EQ(modemLine, "\xff\x1b[A");
    EXPECT_EQ(socketBytes(), "");
}

} // namespace
