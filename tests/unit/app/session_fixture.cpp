/*
 * Runs session code in tests without a screen or a real modem, using two plain windows around a
 * headless terminal. The constructor builds the terminal, a zeroed session record and the windows,
 * and publishes the object through the file-wide pointer current, by which both window procedures
 * find it. Messages pumped by WaitFor reach SessionProc, which passes socket, modem and watchdog
 * messages to the session code and records or hands on the rest for the test. As current holds one
 * object, two TestSessions must not be alive at once.
 */
#include "tests/unit/app/session_fixture.h"

#include "app/modem/modem_transport.h"
#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/net/telnet_transport.h"
#include "app/net/trace.h"
#include "app/session/session_control.h"
#include "app/shell/session_hooks.h"
#include "platform/dc.h"
#include "platform/widget.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/zelvideo.h"

#include <chrono>
#include <cstring>

namespace {

TestSession* current = nullptr;

LRESULT SessionProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TestSession* t = current;
    // The window field stays null until CreateWindowOf returns, so whatever is sent during
    // creation is dropped here.
    if (!t || hwnd != t->window) return 0;
    switch (msg) {
    case WM_NET_SOCKET:
    case WM_NET_LOOKUP_DONE:
        SessionNetMessage(hwnd, t->ctx, msg, wParam, lParam);
        break;
    case WM_COMMNOTIFY: // the modem line's reader thread, as the main window routes it
        if (const Transport& line = TransportFor(CONNECTION_MODEM); line.receive)
            line.receive(hwnd, t->ctx, msg, wParam, lParam);
        break;
    case WM_TIMER:
        if (wParam == TIMER_BINARY_WATCHDOG) {
            // Killed before the tick, because a window timer repeats until it is stopped and the
            // watchdog must fire once per start.
            KillTimer(hwnd, TIMER_BINARY_WATCHDOG);
            TelnetWatchdogTick(t->ctx);
        } else if (t->onTimer) {
            t->onTimer(UINT(wParam));
        }
        break;
    case WM_CLOSE:
        t->closeMessages++;
        break;
    case WM_COMMAND:
        t->commands.push_back(wParam);
        break;
    case TestSession::kTestMessage:
        if (t->onTestMessage) t->onTestMessage();
        break;
    }
    return 0;
}

// Copies the text lParam points to, so a test can read it after the sender's buffer has gone.
LRESULT StatusProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (current && msg == STATBAR_SETPANE && wParam == STATBAR_PANE_MESSAGE)
        current->statusTexts.push_back(reinterpret_cast<const char*>(lParam));
    return 0;
}

} // namespace

TestSession::TestSession(int emulation) {
    // A static initialiser runs once per process, so later TestSessions do not register the same
    // class names again.
    static bool registered = RegisterWindowClass("KelvaneTestSession", SessionProc) &&
                             RegisterWindowClass("KelvaneTestStatus", StatusProc);
    (void)registered;
    current = this;
    HeadlessOptions o;
    o.emulation = emulation;
    term = HeadlessCreate(o);
    ctx = term->ctx;
    record = std::make_unique<SessionRecord>();
    std::memset(record.get(), 0, sizeof(SessionRecord));
    s = record.get();
    // Zero is a valid descriptor, so the zeroed record needs -1 to say that there is no socket.
    s->netSocket = -1;
    ctx->session = s;
    ctx->connected = 0;
    ctx->dialTime = 60;
    window = CreateWindowOf("KelvaneTestSession", "session", nullptr, nullptr);
    statusBar = CreateWindowOf("KelvaneTestStatus", "status", nullptr, nullptr);
    ctx->window = window;
    SetWindowData(window, ctx);
    s->hwndMain = window;
    s->hwndStatusBar = statusBar;
    SessionAttach(ctx);
    // Hooks, transports and these globals outlive a test. Setting them here stops one test from
    // leaking into the next, for example through a modem line whose FakeModem has gone out of
    // scope.
    SetSessionHooks(SessionHooks{});
    InstallTransports();
    NetGlobal().cancelRequest = 0;
    NetGlobal().socksWaitSeconds = 30;
    TelnetGlobal().transferWaitsForBinary = 0;
    SetMessageBoxHook([this](const MessageBoxRecord& r) {
        boxes.push_back(r);
        return IDOK;
    });
}

TestSession::~TestSession() {
    if (ctx->connected) CloseConnection(window, ctx);
    NetUnloadLibrary(ctx);
    TelnetRelease(ctx);
    TraceClose();
    // The constructor's hook captured this, so it must be replaced before the object dies.
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    SessionAttach(nullptr);
    DestroyWindow(window);
    DestroyWindow(statusBar);
    delete widget;
    // Drains the queue while current and ctx still exist, since the window procedures use both.
    PumpMessages();
    current = nullptr;
    ctx->window = nullptr;
    HeadlessDestroy(term);
}

void TestSession::TelnetHost(const char* name, const char* address, int port) {
    std::snprintf(s->hostName, sizeof s->hostName, "%s", name);
    std::snprintf(s->phone, sizeof s->phone, "%s", address);
    s->telnetPort = port;
    ctx->connectionType = CONNECTION_TCPIP;
}

std::string TestSession::Screen() const {
    return HeadlessDump(term, DumpFlags{});
}

// The condition is tested before the clock, so one that already holds succeeds even with ms at 0.
// Pumping goes in 20 ms slices, so a failing wait can overrun ms by about a slice.
bool TestSession::WaitFor(const std::function<bool()>& cond, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        PumpFor(20);
    }
    return true;
}

bool TestSession::WaitForScreen(const std::string& text, int ms) {
    return WaitFor([&] { return Screen().find(text) != std::string::npos; }, ms);
}

// Compares whole texts, unlike WaitForScreen, which accepts a match anywhere in the dump.
bool TestSession::SawStatus(const std::string& text) const {
    for (const std::string& t : statusTexts)
        if (t == text) return true;
    return false;
}

bool TestSession::SawBox(const std::string& text) const {
    for (const MessageBoxRecord& b : boxes)
        if (b.text == text) return true;
    return false;
}

void TestSession::Type(const std::string& text) {
    SendHostText(ctx, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), 1);
}

void TestSession::AttachScreen() {
    int width = ctx->cols * ctx->charWidth, height = ctx->rows * ctx->charHeight;
    widget = new SurfaceWidget(window);
    AttachWidget(window, widget);
    widget->resize(width, height);
    SetClientSize(window, width, height);
    widget->show();
}

namespace {
// The transport callbacks get no owner argument, so they find the installed modem through this
// pointer.
FakeModem* fakeModem;
}

void FakeModem::Install() {
    fakeModem = this;
    // Static because the registered address must stay valid after Install returns. Fields not
    // replaced below keep the functions of the standard modem transport.
    static Transport line = ModemTransport();
    line.open = [](HWND, TerminalContext*, const TransportTarget&) { return 1; };
    line.dial = [](TerminalContext*, const char* number) {
        fakeModem->dials++;
        fakeModem->number = number;
        return fakeModem->dialResult;
    };
    line.hangUp = [](TerminalContext*) { return 1; };
    line.send = [](TerminalContext*, const unsigned char* b, int n) {
        fakeModem->sent.append(reinterpret_cast<const char*>(b), size_t(n));
        return n;
    };
    line.sendTyped = [](TerminalContext* c, unsigned char b) { return line.send(c, &b, 1); };
    RegisterTransport(CONNECTION_MODEM, &line);
}
