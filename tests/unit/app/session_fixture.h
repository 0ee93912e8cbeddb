// A session window with no screen: the emulator of a headless terminal, a
// session record, a window that routes the socket messages as the main
// window does, and a status bar that records its message pane.
#pragma once
#include "app/session/session.h"
#include "platform/msgbox.h"
#include "platform/types.h"
#include "video/tools/headless.h"

class QWidget;

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A modem line for tests: it opens, keeps what it is sent, counts dials and
// answers them with dialResult. Install() makes it the session's modem line
// until the next TestSession.
struct FakeModem {
    std::string sent;
    int dials = 0;
    std::string number;
    int dialResult = 1;
    void Install();
};

struct TestSession {
    explicit TestSession(int emulation = 13);
    ~TestSession();
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    // A TCP/IP host: name, address and port.
    void TelnetHost(const char* name, const char* address, int port);
    std::string Screen() const;
    // Pumps messages until cond holds or ms pass.
    bool WaitFor(const std::function<bool()>& cond, int ms);
    bool WaitForScreen(const std::string& text, int ms);
    bool SawStatus(const std::string& text) const;
    bool SawBox(const std::string& text) const;
    void Type(const std::string& text); // through SendHostText with echo
    // Gives the window a widget, as the main window has: the emulator then
    // repaints through paint messages (a burst costs one repaint).
    void AttachScreen();

    HeadlessTerminal* term = nullptr;
    TerminalContext* ctx = nullptr;
    std::unique_ptr<SessionRecord> record;
    SessionRecord* s = nullptr;
    HWND window = nullptr;
    HWND statusBar = nullptr;
    QWidget* widget = nullptr;
    std::vector<std::string> statusTexts;
    std::vector<MessageBoxRecord> boxes;
    int closeMessages = 0;
    std::vector<WPARAM> commands;
    // Runs for message kTestMessage posted to the window.
    std::function<void()> onTestMessage;
    // Runs for WM_TIMER of any timer but the telnet watchdog.
    std::function<void(UINT)> onTimer;
    static constexpr UINT kTestMessage = 0x0400 + 500;
};
