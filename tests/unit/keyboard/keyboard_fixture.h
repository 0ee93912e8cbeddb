// A terminal context with its records, a sink standing in for the session's
// send operations, and helpers that press keys the way the platform widget
// reports them (key-down, characters, key-up).
#pragma once
#include "app/keyboard/keyout.h"
#include "app/keyboard/keystate.h"
#include "app/keyboard/keytable.h"
#include "app/keyboard/translate.h"
#include "app/session/session.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What reached the wire and the screen. On TCP/IP the telnet engine doubles
// IAC for single bytes (SendHostByte); data and strings go out raw.
struct KeySink {
    std::string wire;
    std::string local;
    std::string status;
    std::vector<std::string> strings; // SendHostString calls
    int helpOpened = 0;
    int abortOutput = 0;
    int suspended = -1;
    int liveScreen = 0;
};
KeySink& Sink();

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Presses and releases a key; text is what the key types (WM_CHAR bytes).
    void Press(int qtKey, unsigned mods = 0, const std::string& text = "");
    // A character message alone, with the given scan code.
    void Type(unsigned char ch, int scan = 0);
    // Sends the messages of one key through the window routing.
    LRESULT Route(UINT msg, WPARAM w, LPARAM l) {
        return RouteKeyboardMessage(window, ctx.get(), msg, w, l);
    }
    KeyboardState* keys() { return KeyboardStateOf(ctx.get()); }
    // WM_COMMAND messages the main window received (wParam, lParam).
    std::vector<std::pair<WPARAM, LPARAM>> commands();

    std::unique_ptr<TerminalContext> ctx;
    std::unique_ptr<EmulatorState> emu;
    std::unique_ptr<SessionRecord> session;
    HWND window = nullptr;
};

// Bytes from a string literal that may hold NULs: Bytes("\0a", 2).
inline std::string Bytes(const char* s, std::size_t n) {
    return std::string(s, n);
}
