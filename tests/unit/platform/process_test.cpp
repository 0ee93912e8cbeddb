/*
 * Starts real child processes and checks their arguments, exit codes, time-outs and clean-up. Most
 * tests run a helper program whose first argument picks its behaviour and whose second names a
 * file to write its findings to. The fixture gives each test a fresh directory for that file and
 * remembers the children begun through start(), so that TearDown can end those still running. A
 * test must wait for the child, or poll its output, before it relies on what was written.
 */
#include "platform/atomic_file.h"
#include "platform/process.h"
#include "platform/window.h"
#include "windir_peer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Process : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { UsePrivateRuntimeDirectory(); }
    void SetUp() override {
        char tmpl[] = "/tmp/kelvane-proc-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        out = dir + "/out";
    }
    void TearDown() override {
        // Survivors are killed and waited for before their output file and directory are removed.
        for (int pid : started)
            if (ProcessRunning(pid)) kill(pid, SIGKILL), WaitForProcess(pid, 10000, nullptr);
        unlink(out.c_str());
        rmdir(dir.c_str());
    }
    int start(const std::vector<std::string>& args, int showMode = SW_SHOW) {
        int pid = 0;
        EXPECT_EQ(StartProcess(KELVANE_WINDIR_PEER, args, showMode, &pid), 1);
        // Only positive pids are kept, because kill() takes 0 and negative numbers as process
        // groups.
        if (pid > 0) started.push_back(pid);
        return pid;
    }
    // Gives an empty string while the file is missing, which the polling loops take as "not
    // written yet".
    std::string output() {
        std::string s;
        ReadWholeFile(out.c_str(), &s);
        return s;
    }
    std::string dir, out;
    std::vector<int> started;
};

TEST_F(Process, ArgumentsArriveExactlyAsGiven) {
    const std::vector<std::string> words = {"two words", "\"quoted\"", "it's",        "",
                                            "$HOME",     "a;b|c&&d",   "back\\slash", "*"};
    std::vector<std::string> args{"args", out};
    args.insert(args.end(), words.begin(), words.end());
    int pid = start(args);
    int code = -1;
    ASSERT_EQ(WaitForProcess(pid, 30000, &code), 1);
    EXPECT_EQ(code, 7);
    std::string expect;
    // The NUL after each word keeps the empty argument visible and shows that "two words" arrived
    // as one.
    for (const std::string& w : words)
        expect += w + '\0';
    EXPECT_EQ(output(), expect);
}

TEST_F(Process, ProgramIsFoundInPath) {
    int pid = 0;
    ASSERT_EQ(StartProcess("true", {}, SW_SHOW, &pid), 1);
    int code = -1;
    EXPECT_EQ(WaitForProcess(pid, 30000, &code), 1);
    EXPECT_EQ(code, 0);
}

TEST_F(Process, MissingProgramIsNotStarted) {
    // The odd start value shows that a failed start sets the pid to 0.
    int pid = 99;
    EXPECT_EQ(StartProcess("/nonexistent/kelvane-nothing", {}, SW_SHOW, &pid), 0);
    EXPECT_EQ(pid, 0);
    EXPECT_EQ(StartProcess("kelvane-no-such-program-in-path", {}, SW_SHOW, &pid), 0);
    EXPECT_EQ(StartProcess("", {}, SW_SHOW, &pid), 0);
}

TEST_F(Process, ShowModeReachesTheProgram) {
    int pid = start({"showmode", out}, SW_SHOWMINNOACTIVE);
    ASSERT_EQ(WaitForProcess(pid, 30000, nullptr), 1);
    // SW_SHOWMINNOACTIVE is 7 in the Windows headers.
    EXPECT_EQ(output(), "7");
}

TEST_F(Process, WaitTimesOutUntilTerminated) {
    int pid = start({"sleep"});
    EXPECT_EQ(WaitForProcess(pid, 100, nullptr), 0);
    EXPECT_TRUE(ProcessRunning(pid));
    ASSERT_EQ(TerminateProcess(pid), 1);
    int code = -1;
    ASSERT_EQ(WaitForProcess(pid, 30000, &code), 1);
    // Death by signal is reported as the shell does it: 128 + 15 = 143 for SIGTERM.
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_FALSE(ProcessRunning(pid));
}

TEST_F(Process, EndedButUnreapedChildIsNotRunning) {
    int pid = start({"args", out, "done"});
    // Give it time to end; it stays a zombie because nobody waits for it.
    for (int i = 0; i < 600 && output().empty(); i++)
        usleep(50000);
    // Output appears before the child has ended, so its end needs a second wait, again at most 600
    // * 50 ms = 30 seconds.
    for (int i = 0; i < 600 && ProcessRunning(pid); i++)
        usleep(50000);
    EXPECT_FALSE(ProcessRunning(pid));
    // Asking whether it runs must not use up the exit: the child can still be collected here.
    EXPECT_EQ(WaitForProcess(pid, 30000, nullptr), 1);
}

TEST_F(Process, RefusesPidsThatNameGroups) {
    // To kill(), 0 means the caller's own group and -1 nearly every process, so both must be
    // refused.
    EXPECT_EQ(TerminateProcess(0), 0);
    EXPECT_EQ(TerminateProcess(-1), 0);
    EXPECT_EQ(WaitForProcess(0, 10, nullptr), -1);
    EXPECT_EQ(WaitForProcess(getpid(), 10, nullptr), -1); // not a child
}

TEST_F(Process, InputIdleWaitEndsWithTheProcessOrTheTimeOut) {
    int sleeper = start({"sleep"});
    EXPECT_EQ(WaitForInputIdle(sleeper, 200), 0); // never registers a window
    int quick = start({"args", out});
    EXPECT_EQ(WaitForInputIdle(quick, 30000), -1); // ended without a window
}

} // namespace

namespace {

TEST_F(Process, ForgottenProcessLeavesNoZombie) {
    int pid = start({"args", out, "x"});
    ForgetProcess(pid);
    for (int i = 0; i < 600 && output().empty(); i++)
        usleep(50000);
    // The next start collects it; after that the pid is no child of ours.
    bool collected = false;
    for (int i = 0; i < 600 && !collected; i++) {
        int other = 0;
        ASSERT_EQ(StartProcess("true", {}, SW_SHOW, &other), 1);
        WaitForProcess(other, 30000, nullptr);
        // With a zero time-out this only asks; -1 says the pid is no longer our child.
        collected = WaitForProcess(pid, 0, nullptr) == -1;
        if (!collected) usleep(50000);
    }
    EXPECT_TRUE(collected);
}

} // namespace
