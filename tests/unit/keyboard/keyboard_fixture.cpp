/*
 * Runs the keyboard code without a real session: the output operations record into one shared
 * sink, and a small window procedure keeps the WM_COMMAND messages. SetUp builds a connected VT100
 * context, hooks in the sink and resets the keyboard state and key table, which live outside the
 * fixture. Press and Type then feed window messages through Route, and a test compares what Sink
 * and commands return. TearDown undoes the hooks while the context is still alive.
 */
#include "keyboard_fixture.h"

#include "app/shell/session_hooks.h"

#include <Qt>

namespace {

KeySink sink;
std::vector<std::pair<WPARAM, LPARAM>> received;

int sendByte(TerminalContext* ctx, unsigned char b) {
    sink.wire += char(b);
    if (ctx->connectionType != 1 && b == 255) sink.wire += char(b);
    if (ctx->localEcho) sink.local += char(b);
    return 1;
}
int sendData(TerminalContext*, const unsigned char* d, int n) {
    sink.wire.append(reinterpret_cast<const char*>(d), std::size_t(n));
    return n;
}
int sendString(TerminalContext*, const char* s) {
    sink.wire += s;
    sink.strings.push_back(s);
    return 1;
}
void showLocal(TerminalContext*, const unsigned char* d, int n) {
    sink.local.append(reinterpret_cast<const char*>(d), std::size_t(n));
}
void status(TerminalContext*, const char* t) {
    sink.status = t;
}
void abortOutput(TerminalContext*) {
    ++sink.abortOutput;
}
void suspended(TerminalContext*, int on) {
    sink.suspended = on;
}
void help(TerminalContext*) {
    ++sink.helpOpened;
}
void live(TerminalContext*) {
    ++sink.liveScreen;
}
void pump(TerminalContext*) {}

// The functions must follow the member order of KeyboardOutput: abortOutput, help, live and pump
// have the same signature, so the compiler would not notice a swap.
const KeyboardOutput sinkOutput = {sendByte,    sendData,  sendString, showLocal, status,
                                   abortOutput, suspended, help,       live,      pump};

LRESULT mainProc(HWND, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COMMAND) received.emplace_back(w, l);
    return 0;
}

} // namespace

KeySink& Sink() {
    return sink;
}

void KeyboardTest::SetUp() {
    InstallTransports(); // the lines decide which keys reach the telnet engine
    sink = KeySink();
    received.clear();
    ctx = std::make_unique<TerminalContext>();
    emu = std::make_unique<EmulatorState>();
    session = std::make_unique<SessionRecord>();
    ctx->emulator = emu.get();
    ctx->session = session.get();
    ctx->connected = 1;
    ctx->connectionType = 2;
    ctx->emulationSetting = EMU_VT100;
    emu->emulation = EMU_VT100;
    RegisterWindowClass("KeyTestMain", mainProc);
    window = CreateWindowOf("KeyTestMain", "", nullptr, nullptr);
    session->hwndMain = window;
    ctx->window = window;
    SetKeyboardOutput(&sinkOutput);
    ResetKeyboardState();
    ResetKeyTable();
}

void KeyboardTest::TearDown() {
    SetKeyboardOutput(nullptr);
    // Done while ctx still exists, since the state is looked up by the context.
    ForgetKeyboardState(ctx.get());
    DestroyWindow(window);
    ResetKeyboardState();
    ResetKeyTable();
}

void KeyboardTest::Press(int qtKey, unsigned mods, const std::string& text) {
    VirtualKey k;
    ASSERT_TRUE(TranslateQtKey(qtKey, mods, 0, false, false, &k)) << qtKey;
    bool sys = (mods & KEYMOD_ALT) != 0;
    Route(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(k.vk), LPARAM(k.keyData));
    for (char c : text) {
        // A negative result means the key types no character, so no character message is sent.
        int ch = WindowsCharacter(k, mods, (unsigned char)c);
        if (ch >= 0) Route(sys ? WM_SYSCHAR : WM_CHAR, WPARAM(ch), LPARAM(k.keyData));
    }
    VirtualKey up;
    TranslateQtKey(qtKey, mods, 0, true, false, &up);
    Route(sys ? WM_SYSKEYUP : WM_KEYUP, WPARAM(up.vk), LPARAM(up.keyData));
    // Modifiers are let go after the key.
    unsigned char state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = state[VK_CONTROL] = state[VK_MENU] = 0;
    SetKeyboardState(state);
}

void KeyboardTest::Type(unsigned char ch, int scan) {
    // The low word is a repeat count of 1 and the scan code starts at bit 16, so scan 0x1e gives
    // 0x001e0001.
    Route(WM_CHAR, WPARAM(ch), LPARAM(1 | (std::uint32_t(scan) << 16)));
}

std::vector<std::pair<WPARAM, LPARAM>> KeyboardTest::commands() {
    // Posted commands reach mainProc only when the queue is pumped.
    PumpMessages();
    return received;
}
