/*
 * Starts child processes with posix_spawnp and follows them by polling, with pauses that double up
 * to 50 ms, so no wait blocks past its time-out by much. The show mode travels in an environment
 * variable: StartProcess writes it for the child and StartupShowMode reads it there. Children
 * nobody will wait for are held in one shared set, which is swept on each StartProcess and
 * ForgetProcess call.
 */
#include "platform/process.h"

#include "platform/windir.h"
#include "platform/window.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char kShowModeVariable[] = "KELVANE_SHOW_MODE";

// The environment of the child: ours, with its show mode in place of any
// inherited one.
std::vector<std::string> childEnvironment(int showMode) {
    std::vector<std::string> env;
    const size_t nameLen = sizeof kShowModeVariable - 1;
    // The '=' is checked as well, so a variable whose name merely begins with ours is passed on.
    for (char** e = environ; e && *e; e++)
        if (std::strncmp(*e, kShowModeVariable, nameLen) != 0 || (*e)[nameLen] != '=')
            env.emplace_back(*e);
    env.push_back(std::string(kShowModeVariable) + "=" + std::to_string(showMode));
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    // The pointers lead into the strings themselves, so the vector must stay alive and unchanged
    // until the spawn call has returned. The null at the end is what marks the end of argv and
    // envp.
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// The child starts with no blocked signals and the default action for the
// signals a parent commonly ignores or catches.
void childSignals(posix_spawnattr_t* attr) {
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Caught signals return to their default across exec anyway, but ignored ones stay ignored
    // unless listed here.
    for (int s : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(attr, &none);
    posix_spawnattr_setsigdefault(attr, &defaults);
    // Without these flags posix_spawn disregards the mask and the set stored above.
    posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

int exitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGTERM, signal 15, gives 143.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void sleepMs(int ms) {
    struct timespec t {
        ms / 1000, (ms % 1000) * 1000000L
    };
    // When interrupted, nanosleep leaves the remaining time in t, so the loop sleeps only for the
    // rest.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

long long nowMs() {
    struct timespec t;
    // The monotonic clock keeps deadlines right when the system time is changed.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

std::set<int>& forgotten() {
    static std::set<int> f;
    return f;
}

void reapForgotten() {
    for (auto it = forgotten().begin(); it != forgotten().end();) {
        int status;
        pid_t r = waitpid(pid_t(*it), &status, WNOHANG);
        // 0 means still running and keeps the entry; a collected child or an error drops it, so a
        // pid that is not our child does not linger.
        it = (r == 0) ? std::next(it) : forgotten().erase(it);
    }
}

} // namespace

void ForgetProcess(int pid) {
    // The sweep follows at once, so a child that has already ended is collected here.
    if (pid > 0) forgotten().insert(pid);
    reapForgotten();
}

int StartProcess(const char* program, const std::vector<std::string>& args, int showMode,
                 int* pid) {
    // Set first, so every failure leaves 0, which the functions taking a pid turn away or find no
    // process for.
    if (pid) *pid = 0;
    reapForgotten();
    if (!program || !*program) return 0;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = childEnvironment(showMode);
    std::vector<char*> argp = pointers(argv), envp = pointers(env);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    childSignals(&attr);
    pid_t child = 0;
    int rc = posix_spawnp(&child, program, nullptr, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return 0;
    if (pid) *pid = int(child);
    return 1;
}

int WaitForProcess(int pid, int timeoutMs, int* exitCode) {
    if (pid <= 0) return -1;
    long long deadline = nowMs() + timeoutMs;
    // The pauses run 1, 2, 4, 8, 16, 32, 50 ms. The child is checked before the deadline, so a
    // time-out of 0 makes one check, and an end during the last pause is still reported.
    for (int pause = 1;; pause = std::min(pause * 2, 50)) {
        int status = 0;
        pid_t r = waitpid(pid_t(pid), &status, WNOHANG);
        if (r == pid_t(pid)) {
            if (exitCode) *exitCode = exitStatus(status);
            return 1;
        }
        if (r < 0 && errno != EINTR) return -1;
        if (timeoutMs >= 0 && nowMs() >= deadline) return 0;
        sleepMs(pause);
    }
}

int TerminateProcess(int pid) {
    // pid 0 or -1 would signal a whole process group or every process.
    if (pid <= 0) return 0;
    return kill(pid_t(pid), SIGTERM) == 0 ? 1 : 0;
}

bool ProcessRunning(int pid) {
    if (pid <= 0) return false;
    // Signal 0 sends nothing and only tests for existence; EPERM means the process exists but we
    // may not signal it.
    if (kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = std::fopen(path, "re");
    if (!f) return true; // no /proc: kill() said it exists
    char buf[512];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // The state follows the command name, which ends at the last ')'.
    const char* close = std::strrchr(buf, ')');
    if (!close || close[1] != ' ') return true;
    // In "12 (a) b) S" the name itself holds a ')', yet the last one still leads to the state two
    // characters on.
    char state = close[2];
    return state != 'Z' && state != 'X' && state != 'x';
}

int WaitForInputIdle(int pid, int timeoutMs) {
    long long deadline = nowMs() + timeoutMs;
    for (int pause = 2;; pause = std::min(pause * 2, 50)) {
        ProgramWindow w;
        // The window is looked for before the deadline is tested, so even a time-out of 0 finds
        // one already there. A negative time-out also makes a single check here, unlike in
        // WaitForProcess.
        if (FindWindowOfProcess(pid, &w)) return 1;
        if (!ProcessRunning(pid)) return -1;
        if (nowMs() >= deadline) return 0;
        sleepMs(pause);
    }
}

int StartupShowMode() {
    const char* v = std::getenv(kShowModeVariable);
    if (!v || !*v) return SW_SHOWNORMAL;
    char* end = nullptr;
    long mode = std::strtol(v, &end, 10);
    // Trailing text such as "3x" or a number outside 0 to 11 counts as no mode given.
    if (*end || mode < 0 || mode > 11) return SW_SHOWNORMAL;
    return int(mode);
}
