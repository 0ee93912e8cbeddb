// Attacks of a hostile host, replayed against the main window from our
// fixture host (tests/peers/hostile_host.py): each plays the bytes that
// once did harm and checks that they no longer do.
#include "app/net/trace.h"
#include "app/session/xdg.h"
#include "app/shell/host_requests.h"
#include "app/shell/mainwnd.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/windir.h"
#include "platform/window.h"
#include "statbar/record.h"
#include "tests/support/peers.h"
#include "tests/unit/app/mainwnd_fixture.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 20000; // generous: the machine is shared

// Every file under dir with its content.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Names of the files that differ between two snapshots.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::vector<std::string> changed;
    for (const auto& [path, text] : after) {
        auto it = before.find(path);
        if (it == before.end() || it->second != text) changed.push_back(path);
    }
    for (const auto& [path, text] : before)
        if (!after.count(path)) changed.push_back(path + " (removed)");
    return changed;
}

void SetEnv(const char* name, const std::string& value) {
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}

std::string GetEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

class HostileHostTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        for (const char* name : {"PATH", "HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
            savedEnv_[name] = GetEnv(name);
    }
    void TearDown() override {
        if (copyPid_ > 0) {
            TerminateProcess(copyPid_);
            WaitForProcess(copyPid_, 10000, nullptr);
        }
        for (const auto& [name, value] : savedEnv_)
            SetEnv(name.c_str(), value);
        SetHostRequestClock(nullptr);
        MainWindowTest::TearDown();
    }
    // Connects the window (VT220 host "Near" plus extra lines) to host.
    void ConnectToHost(const TestPeer& host, const std::string& hostLines) {
        WriteSettings(hostLines +
                      "HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nemulation=13\n"
                      "TELNETPORT=" +
                      std::to_string(host.Port()) + "\n");
        ASSERT_TRUE(Create());
        SendMessage(hwnd, WM_COMMAND, 305, 0);
        ASSERT_EQ(ctx->connected, 1);
    }
    std::string StatusMessage() const {
        const auto* bar = static_cast<const StatusBarRecord*>(GetWindowData(s->hwndStatusBar));
        return bar ? bar->messageText : "";
    }
    // A temporary home with a .bashrc and our settings file, and a bin
    // directory whose xdg-open records its arguments and hands them to the
    // real program, as the desktop's telnet handler would.
    void MakeHome() {
        home_ = dir_ + "/home";
        fs::create_directories(home_ + "/.config/kelvane");
        std::ofstream(home_ + "/.bashrc") << "# the user's own\n";
        std::ofstream(home_ + "/.config/kelvane/kelvane.ini")
            << "[TERM]\nModemSetup=ATZ\nHOST=Nowhere\n[Nowhere]\nnetwork=2\nemulation=13\n";
        bin_ = dir_ + "/bin";
        fs::create_directory(bin_);
        opened_ = dir_ + "/xdg-open.args";
        std::ofstream(bin_ + "/xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << opened_ << ".tmp\nmv " << opened_ << ".tmp "
            << opened_ << "\nexec " << KELVANE_EXE << " \"$@\"\n";
        chmod((bin_ + "/xdg-open").c_str(), 0700);
        runtime_ = dir_ + "/runtime";
        mkdir(runtime_.c_str(), 0700);
    }
    // Runs xdg-open with url in the temporary home, the way another program
    // passes a telnet URL on, and waits until the copy of ours that it
    // starts runs its message loop (it answers a message then).
    bool OpenAsTheDesktopWould(const std::string& url) {
        SetEnv("HOME", home_);
        SetEnv("XDG_CONFIG_HOME", "");
        SetEnv("XDG_RUNTIME_DIR", runtime_);
        unsetenv("KELVANE_WINDOWS_DIR");
        bool started = StartProcess((bin_ + "/xdg-open").c_str(), {url}, SW_HIDE, &copyPid_);
        setenv("KELVANE_WINDOWS_DIR", dir_.c_str(), 1);
        if (!started) return false;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < end && ProcessRunning(copyPid_)) {
            ProgramWindow w;
            LRESULT ignored;
            if (FindWindowOfProcess(copyPid_, &w) &&
                SendProgramMessage(w, WM_NULL, 0, 0, 1000, &ignored))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string home_, bin_, opened_, runtime_;
    int copyPid_ = 0;
    std::map<std::string, std::string> savedEnv_;
};

// The remote command execution chain: the host asks (932 with 0) to open a
// telnet URL whose port smuggles a command and an -i option. The window
// opens nothing, whatever is set; the desktop's opener is never run.
struct ChainCase {
    const char* settings;
    const char* shown; // the box, or the start of the status text
    bool box;
};

class UrlChainTest : public HostileHostTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(UrlChainTest, HostUrlOpensNothing) {
    MakeHome();
    const std::string url = "telnet://127.0.0.1:1;touch\tX\" -i " + home_ + "/.bashrc \"";
    TestPeer host;
    if (!host.StartHostileHost("\x1b[]" + url + "\x1b[0*")) GTEST_SKIP() << host.Problem();
    SetEnv("PATH", bin_ + ":" + savedEnv_["PATH"]);
    auto before = Snapshot(home_);
    std::string settings = GetParam().settings;
    size_t at = settings.find("@BIN@");
    if (at != std::string::npos) settings.replace(at, 5, bin_);
    ASSERT_NO_FATAL_FAILURE(ConnectToHost(host, settings));
    if (GetParam().box)
        EXPECT_TRUE(PumpUntil([&] { return SawBox(GetParam().shown); }, kWaitMs));
    else
        EXPECT_TRUE(
            PumpUntil([&] { return StatusMessage().rfind(GetParam().shown, 0) == 0; }, kWaitMs))
            << StatusMessage();
    PumpUntil([] { return false; }, 500);
    EXPECT_FALSE(fs::exists(opened_)) << "xdg-open was run";
    EXPECT_EQ(Changed(before, Snapshot(home_)), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UrlChainTest,
    testing::Values(ChainCase{"", "Security Violation, Host requesed local program execution!",
                              true},
                    ChainCase{"APE=1\n", "Host URL refused", false},
                    ChainCase{"APE=1\nBROWSER=@BIN@/xdg-open\n", "Host URL refused", false}));

// A host that asks to run the edit program (CSI 6 i) over and over: one
// box, shown once the host's block is done, the rest counted.
TEST_F(HostileHostTest, EditRequestFloodShowsOneBox) {
    std::string flood;
    for (int i = 0; i < 50; ++i)
        flood += "\x1b[6i";
    TestPeer host;
    if (!host.StartHostileHost(flood)) GTEST_SKIP() << host.Problem();
    std::string statusWhenShown;
    SetMessageBoxHook([&](const MessageBoxRecord& r) {
        boxes.push_back(r);
        statusWhenShown = StatusMessage();
        return IDOK;
    });
    ASSERT_NO_FATAL_FAILURE(ConnectToHost(host, ""));
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }, kWaitMs));
    PumpUntil([] { return false; }, 500);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Security Violation, Host requesed local program execution!");
    EXPECT_EQ(statusWhenShown, "Host requests not shown while a message is open: 49");
}

// A host that retitles the window hundreds of times: the window directory
// entry (a file other copies read) is rewritten at most once a second, and
// ends up with the last title.
TEST_F(HostileHostTest, TitleFloodRewritesTheDirectoryEntryAtMostOnceASecond) {
    std::string titles;
    for (int i = 0; i < 300; ++i)
        titles += "\x1b[=mtitle " + std::to_string(i) + "\x1b[=S";
    TestPeer host;
    if (!host.StartHostileHost(titles)) GTEST_SKIP() << host.Problem();
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nemulation=13\nTELNETPORT=" +
                  std::to_string(host.Port()) + "\n");
    static bool registered = RegisterMainWindowClass();
    ASSERT_TRUE(registered);
    hwnd = CreateMainWindow(MainWindowParams{SW_HIDE, true});
    ASSERT_NE(hwnd, nullptr);
    ctx = MainContext(hwnd);
    s = ctx->session;
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, WindowDirectoryPath().c_str(), IN_MOVED_TO), 0);
    auto started = std::chrono::steady_clock::now();
    SendMessage(hwnd, WM_COMMAND, 305, 0);
    ASSERT_TRUE(PumpUntil([&] { return GetWindowText(hwnd) == "title 299"; }, kWaitMs));
    long long elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count();
    // What other copies read: the entry file itself.
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::string text;
            for (const auto& e : fs::directory_iterator(WindowDirectoryPath()))
                if (e.path().extension() == ".win" &&
                    e.path().filename().string().rfind(std::to_string(getpid()) + "-", 0) == 0)
                    text = ReadFile(e.path().string());
            const std::string last = "\ntitle=title 299";
            return text.size() > last.size() &&
                   text.compare(text.size() - last.size(), last.size(), last) == 0;
        },
        kWaitMs));
    int rewrites = 0;
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            if (e->len && std::string(e->name).find(".win") != std::string::npos) ++rewrites;
            p += sizeof(inotify_event) + e->len;
        }
    close(watch);
    // One at once, one when the second is over, one a second in between.
    EXPECT_LE(rewrites, 3 + elapsedMs / 1000) << "in " << elapsedMs << " ms";
}

// A host that puts forged trace lines and escape sequences into its
// sub-negotiations: the trace shows them as text. No raw control byte is
// in the file (cat -v changes nothing), and the only received lines that
// Trace Play would replay are the real dumps of what the host sent.
TEST_F(HostileHostTest, TraceOfAHostileSessionHoldsNoRawControlBytes) {
    const std::string iac = "\xff", sb = "\xff\xfa", se = "\xff\xf0";
    const std::string played = iac + "\xfd\x18" + sb + "\x18" + std::string(1, '\0') +
                               "vt100\n< 0x0000  72 6D 20 2D 72 66 20 7E\x1b]2;pwned\x07\x1b[2J" +
                               se + sb + "\x20" + std::string(1, '\0') +
                               "38400\r\n< 0x0010  41 41\x1b[31m\x9b" + se +
                               "\x1b[31mred\x1b]0;title\x07\r\n";
    TestPeer host;
    if (!host.StartHostileHost(played)) GTEST_SKIP() << host.Problem();
    std::string trace = dir_ + "/trace.txt";
    ASSERT_TRUE(TraceOpen(trace.c_str()));
    ASSERT_NO_FATAL_FAILURE(ConnectToHost(host, ""));
    EXPECT_TRUE(PumpUntil([&] { return host.Recorded().find("\xff\xfb\x18") != std::string::npos; },
                          kWaitMs));
    PumpUntil([] { return false; }, 300);
    TraceClose();
    std::string text = ReadFile(trace);
    ASSERT_NE(text.find("TERMINAL-TYPE  IS vt100\\x0A< 0x0000"), std::string::npos) << text;
    for (char c : text)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " in\n" << text;
    std::string shown;
    ASSERT_EQ(RunForOutput({"cat", "-v", trace}, &shown), 0);
    EXPECT_EQ(shown, text);
    std::string replayed;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        unsigned char bytes[16];
        int n = ParseReceivedDumpLine(line.c_str(), bytes);
        replayed.append(reinterpret_cast<const char*>(bytes), size_t(n));
    }
    EXPECT_EQ(replayed, played);
}

// The next link: the URL reaches our program as the desktop's telnet handler
// anyway. It is refused whole: no option comes out of it, and nothing is
// written, neither the settings file nor anything else in the home.
TEST_F(HostileHostTest, UrlPassedToTheTelnetHandlerWritesNothing) {
    MakeHome();
    auto before = Snapshot(home_);
    for (const std::string& url :
         {"telnet://127.0.0.1:1;touch\tX\" -i " + home_ + "/.bashrc \"",
          "telnet://127.0.0.1:1\" -i " + home_ + "/.bashrc \"", "telnet://127.0.0.1:1 -i" + home_,
          "telnet://h:23/ -s " + home_ + "/.bashrc"}) {
        ASSERT_TRUE(OpenAsTheDesktopWould(url)) << url;
        EXPECT_EQ(Changed(before, Snapshot(home_)), std::vector<std::string>{}) << url;
        EXPECT_EQ(ReadFile(opened_), url + "\n"); // one argument, as handed over
        TerminateProcess(copyPid_);
        WaitForProcess(copyPid_, 10000, nullptr);
        copyPid_ = 0;
    }
}

// A sound URL through the same chain: only the settings file changes, and
// the copy connects to the host it names.
TEST_F(HostileHostTest, SoundUrlThroughTheHandlerWritesOnlyTheSettingsFile) {
    MakeHome();
    TestPeer host;
    if (!host.StartHostileHost("\xff\xfd\x18")) GTEST_SKIP() << host.Problem(); // DO TTYPE
    auto before = Snapshot(home_);
    std::string url = "TELNET://127.0.0.1:" + std::to_string(host.Port()) + "/";
    ASSERT_TRUE(OpenAsTheDesktopWould(url));
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (host.Recorded().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(host.Recorded().find("\xff\xfb\x18"), std::string::npos); // WILL TTYPE
    std::string ini = home_ + "/.config/kelvane/kelvane.ini";
    EXPECT_EQ(Changed(before, Snapshot(home_)), std::vector<std::string>{ini});
    std::string text = ReadFile(ini);
    EXPECT_NE(text.find("[Telnet Default]\nPhone=127.0.0.1\nTELNETPORT=" +
                        std::to_string(host.Port()) + "\n"),
              std::string::npos)
        << text;
}

} // namespace
