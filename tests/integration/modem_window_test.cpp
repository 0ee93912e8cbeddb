// The real main window dials the modem fixture from the settings file, as
// a user's dial-up host: the shell behind the modem answers on the screen.
#include "app/modem/modem_line.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/mainwnd_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

constexpr int kWaitMs = 20000;
constexpr WPARAM kConnectCommand = 305;
constexpr WPARAM kLongBreakCommand = 11007;

class ModemWindowTest : public MainWindowTest {
  protected:
    std::string Screen() const {
        return std::string(reinterpret_cast<const char*>(ctx->chars),
                           size_t(ctx->rows * ctx->cols));
    }
    bool WaitForScreen(const std::string& text) {
        return PumpUntil([&] { return Screen().find(text) != std::string::npos; }, kWaitMs);
    }
    TestPeer modem;
};

TEST_F(ModemWindowTest, ADialUpHostFromTheSettingsReachesTheShell) {
    if (!modem.StartHayesModem({"-e", "/bin/sh", "--delay", "0.2"}))
        GTEST_SKIP() << modem.Problem();
    WriteSettings("PORT=6\nMODEMSETUP=ATE1V1\nHOST=Dial\n[Dial]\nnetwork=1\nPhone=5551234\n"
                  "Baud=19200\nByteSize=8\nemulation=13\n[Ports]\nCOM6=" +
                  modem.PtyB() + "\n");
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, kConnectCommand, 0);
    ASSERT_EQ(ctx->connected, 1) << (boxes.empty() ? "" : boxes[0].text);
    ASSERT_TRUE(WaitForScreen("modem$ ")) << Screen();
    SendHostText(ctx, reinterpret_cast<const unsigned char*>("echo win''dow\r"), 14, 1);
    EXPECT_TRUE(WaitForScreen("window")) << Screen();
    // The Edit menu's long break holds the line for its 1500 ms.
    auto start = std::chrono::steady_clock::now();
    SendMessage(hwnd, WM_COMMAND, kLongBreakCommand, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    CloseConnection(hwnd, ctx);
    EXPECT_FALSE(TheModemLine().readerThread.joinable());
}

} // namespace
