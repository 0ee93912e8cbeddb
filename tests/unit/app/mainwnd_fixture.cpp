#include "tests/unit/app/mainwnd_fixture.h"

#include "app/settings/settings_file.h"
#include "app/shell/pending.h"
#include "platform/keys.h"
#include "platform/window.h"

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

namespace {

LRESULT SpyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) SpyCommands().push_back(wParam);
    return MainWndProc(hwnd, msg, wParam, lParam);
}

} // namespace

void MainWindowTest::SetUp() {
    static bool registered = RegisterWindowClass("KelvaneSpyClass", SpyProc);
    ASSERT_TRUE(registered);
    char tmpl[] = "/tmp/kelvane-mw-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("KELVANE_WINDOWS_DIR", dir_.c_str(), 1);
    SetMessageBoxHook([this](const MessageBoxRecord& r) {
        boxes.push_back(r);
        return boxAnswer;
    });
    SetSettingsReadOnly(false);
    SetProgramCommandLine("");
    ResetClosingDown();
    ResetKeyboardState();
    SpyCommands().clear();
    PendingCalls().clear();
}

void MainWindowTest::TearDown() {
    DestroyQuietly();
    // A quit posted by the window's end must not reach the next test.
    if (QuitPending()) RunMessageLoop();
    ResetClosingDown();
    SetSettingsReadOnly(false);
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    std::filesystem::remove_all(dir_);
}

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

bool MainWindowTest::Create() {
    MainWindowParams params{SW_HIDE, false};
    hwnd = CreateWindowOf("KelvaneSpyClass", kMainTitle, nullptr, &params);
    ctx = hwnd ? MainContext(hwnd) : nullptr;
    s = ctx ? ctx->session : nullptr;
    return ctx != nullptr;
}

void MainWindowTest::DestroyQuietly() {
    if (!IsWindow(hwnd)) return;
    if (TerminalContext* c = MainContext(hwnd)) {
        c->session->forceClose = 1;
        c->session->networkCallActive = 0;
    }
    SetSettingsReadOnly(true);
    DestroyWindow(hwnd);
    hwnd = nullptr;
}

bool MainWindowTest::PumpUntil(const std::function<bool()>& done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end)
        PumpFor(5);
    return done();
}

bool MainWindowTest::SawCommand(WPARAM command) const {
    const auto& c = SpyCommands();
    return std::find(c.begin(), c.end(), command) != c.end();
}

bool MainWindowTest::SawBox(const std::string& text) const {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const MessageBoxRecord& b) { return b.text == text; });
}
