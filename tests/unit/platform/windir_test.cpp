/*
 * Checks that programs find each other's top-level windows through entry files in a runtime
 * directory and can exchange messages. The fixture switches to a private directory, registers a
 * probe window, and starts the peer program where a test needs a second process. A peer answers a
 * send with a result and a ping with a posted pong, which probeProc stores in a global that the
 * test waits on by pumping. The directory must be set before the first window registers.
 */
#include "platform/atomic_file.h"
#include "platform/process.h"
#include "platform/windir.h"
#include "platform/window.h"
#include "windir_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Pong {
    int count = 0;
    WPARAM w = 0;
    LPARAM l = 0;
};
Pong pong;

LRESULT probeProc(HWND, UINT msg, WPARAM w, LPARAM l) {
    // The count tells an arrived pong from the zeroed start state, even if its numbers were 0.
    if (msg == kPeerPong) pong = Pong{pong.count + 1, w, l};
    if (msg == kPeerDouble) return LRESULT(w) * 2 + l;
    return 0;
}

// Pumps our queue until done() or about 30 s have passed.
template <class F> bool pumpUntil(F done) {
    // 600 rounds of 50 ms make the 30 s. done() is asked before each round, so a condition that
    // already holds costs no wait, and once more after the last.
    for (int i = 0; i < 600 && !done(); i++)
        PumpFor(50);
    return done();
}

class WindowDirectory : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { UsePrivateRuntimeDirectory(); }
    void SetUp() override {
        RegisterWindowClass(kProbeClass, probeProc);
        SetOutsideMessageFilter(kProbeClass, ProbeTakesFromOutside);
        probe = CreateWindowOf(kProbeClass, "Probe", nullptr, nullptr);
        ASSERT_TRUE(RegisterTopLevelWindow(probe));
        pong = Pong{};
    }
    void TearDown() override {
        DestroyWindow(probe);
        // Peers that a test left running are killed and waited for, so none stays behind as a
        // zombie.
        for (int pid : peers)
            if (ProcessRunning(pid)) kill(pid, SIGKILL), WaitForProcess(pid, 10000, nullptr);
    }
    // Starts a peer with a window of cls and waits until it is registered.
    ProgramWindow startPeer(const char* cls, const char* title) {
        int pid = 0;
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_EQ(StartProcess(KELVANE_WINDIR_PEER, {"window", cls, title}, SW_SHOW, &pid), 1);
        peers.push_back(pid);
        EXPECT_EQ(WaitForInputIdle(pid, 30000), 1);
        ProgramWindow w;
        EXPECT_TRUE(FindWindowOfProcess(pid, &w));
        return w;
    }
    std::vector<std::string> entryFiles() {
        std::vector<std::string> names;
        DIR* d = opendir(WindowDirectoryPath().c_str());
        // With d null the condition is false at once and the list stays empty. The search accepts
        // .win anywhere in a name, so writtenTitle checks the ending again.
        while (dirent* e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name).find(".win") != std::string::npos)
                names.push_back(e->d_name);
        if (d) closedir(d);
        return names;
    }
    // The title in our one entry file, as other processes read it.
    std::string writtenTitle() {
        // Entry names start with the process id; the dash keeps id 12 from matching a file of
        // process 123.
        std::string mine = std::to_string(getpid()) + "-", text;
        std::vector<std::string> names;
        for (const std::string& n : entryFiles())
            if (n.rfind(mine, 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".win") == 0)
                names.push_back(n);
        if (names.size() != 1 ||
            !ReadWholeFile((WindowDirectoryPath() + "/" + names[0]).c_str(), &text))
            return "?";
        size_t at = text.find("\ntitle=");
        // The searched text, line break included, is 7 characters long. The rest of the file is
        // taken, so the title has to be the last field.
        return at == std::string::npos ? "?" : text.substr(at + 7);
    }
    HWND probe = nullptr;
    std::vector<int> peers;
};

TEST_F(WindowDirectory, PeerIsFoundByClassAndPostsGoBothWays) {
    ProgramWindow started = startPeer(kPeerClass, "Kelvane - peer");
    ProgramWindow w;
    ASSERT_TRUE(FindProgramWindow("kelvaneclass", &w)); // class names ignore case
    EXPECT_EQ(w.pid, started.pid);
    EXPECT_EQ(w.className, kPeerClass);
    EXPECT_EQ(w.title, "Kelvane - peer");
    EXPECT_EQ(w.local, nullptr);
    // The peer finds the probe by class and posts both numbers back plus one: 41 and -3 return as
    // 42 and -2.
    ASSERT_EQ(PostProgramMessage(w, kPeerPing, 41, -3), 1);
    ASSERT_TRUE(pumpUntil([] { return pong.count > 0; }));
    EXPECT_EQ(pong.w, 42u);
    EXPECT_EQ(pong.l, -2);
}

TEST_F(WindowDirectory, SendReturnsTheResultOfTheOtherProcess) {
    ProgramWindow w = startPeer(kPeerClass, "peer");
    LRESULT r = 0;
    ASSERT_EQ(SendProgramMessage(w, kPeerDouble, 20, 2, 30000, &r), 1);
    EXPECT_EQ(r, 42);
    // 0 * 2 - 5 gives -5, which shows that a negative result keeps its sign between processes.
    ASSERT_EQ(SendProgramMessage(w, kPeerDouble, 0, -5, 30000, &r), 1);
    EXPECT_EQ(r, -5);
}

TEST_F(WindowDirectory, MessagesThatCarryPointersAreRefused) {
    ProgramWindow w = startPeer(kPeerClass, "peer");
    LRESULT r = 0;
    EXPECT_EQ(SendProgramMessage(w, WM_SETTEXT, 0, 0x1234, 30000, &r), 0);
    EXPECT_EQ(SendProgramMessage(w, WM_GETTEXT, 10, 0x1234, 30000, &r), 0);
    EXPECT_EQ(SendProgramMessage(w, kPeerIgnored, 0, 0, 30000, &r), 0); // not in its filter
    EXPECT_EQ(SendProgramMessage(w, WM_CLOSE, 0, 0x1234, 30000, &r), 0);
    EXPECT_EQ(SendProgramMessage(w, WM_NULL, 0, 0, 30000, &r), 1); // the peer still answers
}

TEST_F(WindowDirectory, TitleFollowsSetWindowText) {
    ProgramWindow w = startPeer(kPeerClass, "before");
    LRESULT r = 0;
    ASSERT_EQ(SendProgramMessage(w, kPeerRetitle, 5, 0, 30000, &r), 1);
    ProgramWindow again;
    // The peer sets its title before it returns from the handler, so the lookup right after the
    // send must already show the new one.
    ASSERT_TRUE(FindWindowOfProcess(w.pid, &again));
    EXPECT_EQ(again.title, "title 5");

    SetWindowText(probe, "Probe\nwith a line break");
    ASSERT_TRUE(FindProgramWindow(kProbeClass, &again));
    EXPECT_EQ(again.title, "Probe\nwith a line break");
}

// A host may change the title many times a second: the entry is rewritten
// at most once a second, and the last title reaches it in the end.
TEST_F(WindowDirectory, TitleFloodRewritesTheEntryAtMostOnceASecond) {
    auto started = std::chrono::steady_clock::now();
    std::string seen;
    int rewrites = 0;
    for (int i = 0; i < 300; ++i) {
        SetWindowText(probe, ("flood " + std::to_string(i)).c_str());
        PumpMessages();
        std::string title = writtenTitle();
        // Counts the changes seen in the file, not the 300 calls. The first title read also
        // counts, as seen starts empty.
        if (title != seen) ++rewrites;
        seen = title;
    }
    long long elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count();
    // One rewrite is allowed per full second plus two for the edges: a run of 2500 ms may show 4.
    EXPECT_LE(rewrites, 2 + elapsedMs / 1000) << "in " << elapsedMs << " ms";
    EXPECT_TRUE(pumpUntil([&] { return writtenTitle() == "flood 299"; }));
}

TEST_F(WindowDirectory, CloseEndsThePeerAndItsEntry) {
    ProgramWindow w = startPeer(kPeerClass, "peer");
    ASSERT_EQ(CloseProgramWindow(w), 1);
    int code = -1;
    ASSERT_EQ(WaitForProcess(w.pid, 30000, &code), 1);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(FindWindowOfProcess(w.pid, nullptr));
    // w still names the ended process, and a post to it has to fail rather than be reported as
    // taken.
    EXPECT_EQ(PostProgramMessage(w, kPeerPing, 0, 0), 0);
}

TEST_F(WindowDirectory, ProgramWithoutWindowIsClosedBySignal) {
    for (bool byProcess : {false, true}) {
        SCOPED_TRACE(byProcess ? "CloseProgram" : "CloseProgramWindow");
        int pid = 0;
        ASSERT_EQ(StartProcess(KELVANE_WINDIR_PEER, {"sleep"}, SW_SHOW, &pid), 1);
        peers.push_back(pid);
        EXPECT_FALSE(FindWindowOfProcess(pid, nullptr));
        ASSERT_EQ(byProcess ? CloseProgram(pid) : CloseProgramWindow(ProcessWindow(pid)), 1);
        int code = -1;
        ASSERT_EQ(WaitForProcess(pid, 30000, &code), 1);
        // The sleeping peer does not handle SIGTERM, so the signal ends it and the code is 128 +
        // 15 = 143.
        EXPECT_EQ(code, 128 + SIGTERM);
    }
}

TEST_F(WindowDirectory, ProgramWithWindowIsClosedByItsWindow) {
    ProgramWindow w = startPeer(kPeerClass, "peer");
    ASSERT_EQ(CloseProgram(w.pid), 1);
    int code = -1;
    ASSERT_EQ(WaitForProcess(w.pid, 30000, &code), 1);
    EXPECT_EQ(code, 0); // ended by its own WM_CLOSE handling, not by a signal
}

TEST_F(WindowDirectory, OwnWindowsAreListedInRegistrationOrder) {
    HWND second = CreateWindowOf(kProbeClass, "Second", nullptr, nullptr);
    // Created but never registered, so it must be absent from the list below.
    HWND unlisted = CreateWindowOf(kProbeClass, "Headless", nullptr, nullptr);
    ASSERT_TRUE(RegisterTopLevelWindow(second));
    std::vector<ProgramWindow> all = EnumProgramWindows(kProbeClass);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].local, probe);
    EXPECT_EQ(all[1].local, second);
    LRESULT r = 0;
    // The probe's outside filter passes only kPeerPong, yet this send succeeds: windows of our own
    // process are not filtered. probeProc returns 3 * 2 + 1 = 7.
    ASSERT_EQ(SendProgramMessage(all[1], kPeerDouble, 3, 1, 1000, &r), 1);
    EXPECT_EQ(r, 7);
    DestroyWindow(second);
    DestroyWindow(unlisted);
    EXPECT_EQ(EnumProgramWindows(kProbeClass).size(), 1u);
}

TEST_F(WindowDirectory, EntriesOfEndedProcessesAreSkippedAndRemoved) {
    ProgramWindow w = startPeer(kPeerClass, "doomed");
    size_t before = entryFiles().size();
    kill(w.pid, SIGKILL); // no chance to remove its own entry
    ASSERT_EQ(WaitForProcess(w.pid, 30000, nullptr), 1);
    ASSERT_TRUE(ReplaceFileAtomically((WindowDirectoryPath() + "/junk-1.win").c_str(), "garbage"));
    // This lookup does the sweep, so it has to come before the count. With entries of the probe
    // and the peer, the junk file makes three; removing the dead and the junk one leaves 1, which
    // is before - 1.
    EXPECT_FALSE(FindProgramWindow(kPeerClass, nullptr));
    EXPECT_EQ(entryFiles().size(), before - 1);
}

TEST_F(WindowDirectory, TokensNameWindowsAcrossProcesses) {
    ProgramWindow w = startPeer(kPeerClass, "peer");
    ProgramWindow back;
    ASSERT_TRUE(ProgramWindowFromToken(ProgramWindowToken(w), &back));
    EXPECT_EQ(back.pid, w.pid);
    EXPECT_EQ(back.id, w.id);
    EXPECT_EQ(back.title, "peer");
    EXPECT_FALSE(ProgramWindowFromToken(0, &back));
}

} // namespace
