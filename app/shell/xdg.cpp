/*
 * Finds the program that opens a file or URL by running helper commands and reading desktop entry
 * files. Both xdg-mime queries go through one function that spawns a command, captures its output
 * under a deadline and yields an exit status, and they keep only the first line of a successful
 * answer. DesktopEntryCommand then takes an entry name, such as the one DefaultDesktopEntry
 * returns, searches the data directories in order and turns the entry's Exec line into arguments.
 * No results are kept between calls.
 */
#include "app/shell/xdg.h"

#include "app/session/program_args.h"
#include "platform/paths.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr size_t kMaxOutput = 64 * 1024;

// Uses the monotonic clock, so setting the system time neither stretches nor cuts short a running
// deadline.
long long nowMs() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

std::string firstLine(std::string s) {
    size_t nl = s.find_first_of("\r\n");
    if (nl != std::string::npos) s.erase(nl);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The order is the precedence: the user's directory comes first, so an entry there wins over a
// system one of the same name. Empty list items are skipped, so "/a::/b" adds /a/applications and
// /b/applications.
std::vector<std::string> dataDirectories() {
    std::vector<std::string> dirs{UserApplicationsDirectory()};
    const char* env = std::getenv("XDG_DATA_DIRS");
    std::string list = env && *env ? env : "/usr/local/share:/usr/share";
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t colon = list.find(':', pos);
        std::string d =
            list.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        if (!d.empty()) dirs.push_back(JoinPath(d, "applications"));
        if (colon == std::string::npos) break;
        pos = colon + 1;
    }
    return dirs;
}

// Only an Exec line inside the [Desktop Entry] group counts; other groups, such as desktop
// actions, can carry Exec lines of their own. An unreadable file gives an empty string, just like
// a missing key.
std::string execLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') inEntry = line.rfind("[Desktop Entry]", 0) == 0;
        if (inEntry && line.rfind("Exec=", 0) == 0) return firstLine(line.substr(5));
    }
    return std::string();
}

} // namespace

int RunForOutput(const std::vector<std::string>& argv, std::string* out, int timeoutMs) {
    if (out) out->clear();
    if (argv.empty()) return -1;
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copy that dup2 makes on
    // descriptor 1 does not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // posix_spawnp wants writable char pointers, so the strings are copied; args must stay
    // unchanged while p points into it.
    std::vector<std::string> args(argv);
    std::vector<char*> p;
    for (std::string& a : args)
        p.push_back(a.data());
    p.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, p[0], &actions, nullptr, p.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read below would never see end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    long long deadline = nowMs() + timeoutMs;
    std::string text;
    bool timedOut = false;
    for (;;) {
        long long left = deadline - nowMs();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        struct pollfd pfd {
            fds[0], POLLIN, 0
        };
        int r = poll(&pfd, 1, int(left));
        if (r < 0 && errno == EINTR) continue;
        // A poll that ran out goes back to the top, where the deadline check ends the loop.
        if (r <= 0) continue;
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the cap the output is still read but dropped, so the child does not block on a full
        // pipe. The last append can overshoot, which the substr below trims.
        if (text.size() < kMaxOutput) text.append(buf, size_t(n));
    }
    close(fds[0]);
    // The kill has to come before waitpid, which would otherwise wait for as long as the child
    // runs.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out) *out = text.substr(0, kMaxOutput);
    if (timedOut || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string DefaultDesktopEntry(const std::string& mimeType) {
    std::string out;
    if (RunForOutput({"xdg-mime", "query", "default", mimeType}, &out) != 0) return std::string();
    return firstLine(out);
}

std::string FileMimeType(const std::string& path) {
    std::string out;
    if (RunForOutput({"xdg-mime", "query", "filetype", path}, &out) != 0) return std::string();
    return firstLine(out);
}

std::vector<std::string> DesktopEntryCommand(const std::string& entry, const std::string& target) {
    // Only a bare file name is taken, so the lookup stays within the applications directories.
    if (entry.empty() || entry.find('/') != std::string::npos) return {};
    for (const std::string& dir : dataDirectories()) {
        std::string exec = execLine(JoinPath(dir, entry));
        if (exec.empty()) continue;
        std::vector<std::string> args;
        bool placed = false;
        for (std::string& a : SplitProgramArguments(exec.c_str())) {
            // With target "a.txt", "Exec=edit -n %f" becomes edit, -n, a.txt. With an empty target
            // the code simply vanishes.
            if (a == "%f" || a == "%F" || a == "%u" || a == "%U") {
                if (!target.empty()) args.push_back(target);
                placed = true;
            } else if (a.size() == 2 && a[0] == '%') {
                continue; // %i, %c, %k and the rest say nothing we need
            } else {
                args.push_back(a);
            }
        }
        // An Exec line without a file or URL code still gets the target, as its last argument.
        if (!placed && !target.empty()) args.push_back(target);
        return args;
    }
    return {};
}

std::string UserApplicationsDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base = data && *data ? std::string(data) : HomeDirectory() + ".local/share";
    return JoinPath(base, "applications");
}
