/*
 * Runs the main window headless for one test and gives it a loopback TCP peer to talk to. SetUp
 * points settings, temporary files, message boxes and dialogs at the test; the test then writes
 * settings, creates or connects the window, sends it messages and pumps the message loop while
 * draining the peer. Messages pass through a spy procedure that notes commands before handing them
 * to MainWndProc. The spy's list, the hooks, the environment and the read-only flag belong to the
 * whole process, so SetUp resets the list and TearDown puts the rest back. Settings have to be
 * written before the window is created.
 */
#include "tests/unit/app/mainwnd_fixture.h"
#include "tests/support/pump.h"

#include "app/settings/settings_file.h"
#include "app/standins/standins.h"
#include "app/ui/dialog_run.h"
#include "platform/keys.h"
#include "platform/window.h"

#include <QDialog>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::vector<WPARAM>& SpyCommands() {
    static std::vector<WPARAM> c;
    return c;
}

int& SpyHandlerDepth() {
    static int depth = 0;
    return depth;
}

namespace {

// The command is stored before the real procedure runs, so it counts even if handling it destroys
// the window. The depth goes up around the call: a handler that sends a second message to the
// window makes it 2 until the inner call returns.
LRESULT SpyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) SpyCommands().push_back(wParam);
    ++SpyHandlerDepth();
    LRESULT r = MainWndProc(hwnd, msg, wParam, lParam);
    --SpyHandlerDepth();
    return r;
}

} // namespace

Peer::Peer() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0 from the zeroed struct, so the kernel picks a free port and test runs
    // side by side do not collide; getsockname below reads the choice back.
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // With the port listening, the kernel completes a connect on its own, so the window can
    // connect on this same thread before Accept is called.
    listen(listener, 1);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
}

Peer::~Peer() {
    if (conn >= 0) close(conn);
    close(listener);
}

// Blocks until a connection is there, so call it only after the window has connected.
bool Peer::Accept() {
    conn = accept(listener, nullptr, nullptr);
    if (conn < 0) return false;
    // Without this, the read in Drain would block on an empty socket instead of ending the loop.
    fcntl(conn, F_SETFL, O_NONBLOCK);
    return true;
}

void Peer::Send(const std::string& bytes) {
    ssize_t n = write(conn, bytes.data(), bytes.size());
    (void)n;
}

// Appends, so a sequence split over several reads is still found whole by Has. Nothing pending, a
// closed connection and an error all end the loop alike.
void Peer::Drain() {
    char buf[4096];
    for (;;) {
        ssize_t n = read(conn, buf, sizeof buf);
        if (n <= 0) return;
        received.append(buf, size_t(n));
    }
}

// Each size goes out as two bytes, high byte first: 132 columns and 24 rows give 0, 132, 0, 24.
std::string Naws(int cols, int rows) {
    return std::string("\xff\xfa\x1f", 3) + char(cols >> 8) + char(cols & 255) + char(rows >> 8) +
           char(rows & 255) + std::string("\xff\xf0", 2);
}

void MainWindowTest::ConnectTo(Peer& peer, const std::string& hostLines) {
    // hostLines come last, so they fall into the [Near] section, while HOST=Near still belongs to
    // the [TERM] section that WriteSettings opens.
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nemulation=13\nTELNETPORT=" +
                  std::to_string(peer.port) + "\n" + hostLines);
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, 305, 0);
    ASSERT_EQ(ctx->connected, 1);
    ASSERT_TRUE(peer.Accept());
    peer.Send("\xff\xfd\x1f"); // DO NAWS
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.Has(Naws(80, 24));
    }));
    // Forgets the negotiation, so that a later check sees only what the test itself caused.
    peer.received.clear();
}

void MainWindowTest::SetUp() {
    // Static, so the class is registered once in the process and later tests reuse the result.
    static bool registered = RegisterWindowClass("KelvaneSpyClass", SpyProc);
    ASSERT_TRUE(registered);
    char tmpl[] = "/tmp/kelvane-mw-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("KELVANE_WINDOWS_DIR", dir_.c_str(), 1);
    // Print job files and other temporaries stay with the test.
    const char* tmp = std::getenv("TMPDIR");
    savedTmpDir_ = tmp ? tmp : "";
    setenv("TMPDIR", dir_.c_str(), 1);
    SetMessageBoxHook([this](const MessageBoxRecord& r) {
        boxes.push_back(r);
        return boxAnswer;
    });
    // A dialog the window opens is closed at once unless a test drives it.
    SetDialogHook([](QDialog* d) { d->done(0); });
    SetSettingsReadOnly(false);
    SetProgramCommandLine({});
    ResetClosingDown();
    ResetKeyboardState();
    SpyCommands().clear();
    RecordPendingCalls(true);
    ClearPendingCalls();
}

void MainWindowTest::TearDown() {
    // The window goes first, while this test's message box hook and directory still exist.
    DestroyQuietly();
    // A quit posted by the window's end must not reach the next test.
    if (QuitPending()) RunMessageLoop();
    ResetClosingDown();
    SetSettingsReadOnly(false);
    SetDialogHook(nullptr);
    // The hook from SetUp captures this fixture, which is about to be destroyed, so it must be
    // replaced.
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    if (savedTmpDir_.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", savedTmpDir_.c_str(), 1);
    std::filesystem::remove_all(dir_);
}

// Replaces the whole file. Text that starts without a section header continues [TERM], which is
// how "APE=1" gets there.
void MainWindowTest::WriteSettings(const std::string& text) {
    std::ofstream out(SettingsPath(), std::ios::binary);
    out << "[TERM]\nModemSetup=ATZ\n" << text;
}

std::string MainWindowTest::ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// On failure ctx and s are null, so a test must stop on a false result before it uses them.
bool MainWindowTest::Create() {
    MainWindowParams params{SW_HIDE, false};
    hwnd = CreateWindowOf("KelvaneSpyClass", kMainTitle, nullptr, &params);
    ctx = hwnd ? MainContext(hwnd) : nullptr;
    s = ctx ? ctx->session : nullptr;
    return ctx != nullptr;
}

// argsFile goes into the script unquoted, so its path may hold no spaces or shell characters.
void MainWindowTest::WriteArgumentRecorder(const std::string& program,
                                           const std::string& argsFile) const {
    {
        std::ofstream out(program);
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << argsFile
            << ".tmp\nmv " << argsFile << ".tmp " << argsFile << "\n";
    }
    // The block above has closed the stream, so the script is complete and no longer open for
    // writing when it is run.
    chmod(program.c_str(), 0700);
}

void MainWindowTest::DestroyQuietly() {
    // Does nothing for a test that already saw its window close.
    if (!IsWindow(hwnd)) return;
    if (TerminalContext* c = MainContext(hwnd)) {
        c->session->forceClose = 1;
        c->session->networkCallActive = 0;
    }
    // Set before the window ends, as that is when it could write its settings. It stays on until
    // TearDown clears it.
    SetSettingsReadOnly(true);
    DestroyWindow(hwnd);
    hwnd = nullptr;
}

bool MainWindowTest::PumpUntil(const std::function<bool()>& done, int ms) {
    return PumpUntilTrue(done, ms);
}

bool MainWindowTest::SawCommand(WPARAM command) const {
    const auto& c = SpyCommands();
    return std::find(c.begin(), c.end(), command) != c.end();
}

bool MainWindowTest::SawBox(const std::string& text) const {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const MessageBoxRecord& b) { return b.text == text; });
}
