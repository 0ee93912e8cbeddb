/*
 * Keeps one small text file per registered window in a directory of the user's own and reads the
 * files of all processes back as a sorted list. Registration starts the message socket, installs
 * the window hooks and writes the entry; from then on the retitle hook rewrites it and the gone
 * hook removes it. The map of registered windows is what these steps share, and its window number
 * names the file. A reader checks each entry against the running processes and deletes the stale
 * ones, so a process that died without cleaning up leaves nothing for long.
 */
#include "platform/windir.h"

#include "platform/atomic_file.h"
#include "platform/process.h"
#include "platform/windir_internal.h"
#include "platform/window.h"
#include "platform/window_internal.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A host can change the title as fast as it sends: the entry is rewritten
// at most once a second, the last title always in the end.
constexpr long long kTitleIntervalMs = 1000;
// One interval before zero, so the first title change is written at once: at clock 5 the
// difference is 5 + 1000 = 1005, which is past the second.
constexpr long long kNeverMs = -kTitleIntervalMs;

struct Entry {
    ProgramWindow w;
    // Zero means not known; entryAlive then goes by the pid alone.
    unsigned long long start = 0; // the process's start time, against pid reuse
    unsigned long long order = 0; // registration time, for the system's order
};

struct Registered {
    unsigned id;
    unsigned long long order;
    std::string title; // as last written, so an unchanged title costs nothing
    long long titleWrittenMs = kNeverMs;
    bool titlePending = false; // changed since; written when the second is over
};

std::map<HWND, Registered>& registered() {
    static std::map<HWND, Registered> r;
    return r;
}

// Starts at 1 because number 0 stands for the process itself in ProgramWindow and in tokens.
unsigned nextId = 1;

// Creates the directory or accepts an existing one, but only a real directory owned by the
// effective user. lstat does not follow a symbolic link, so a link fails the S_ISDIR test.
bool safeDirectory(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // An existing directory with mode 0755 gives 055 here and is narrowed to 0700; if that fails
    // it is not used.
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

// Start time of a process in clock ticks since boot (field 22 of its stat).
unsigned long long processStartTime(int pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = std::fopen(path, "re");
    if (!f) return 0;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // The command name before this point stands in parentheses and may itself hold spaces or a
    // ')', so counting starts behind the last one.
    const char* p = std::strrchr(buf, ')');
    if (!p) return 0;
    p++;
    // p is on the space before field 3 and each round moves it to the next space; 19 rounds end on
    // the space before field 22. A line that is too short yields null and thus 0.
    for (int field = 3; field < 22 && p; field++)
        p = std::strchr(p + 1, ' ');
    return p ? std::strtoull(p + 1, nullptr, 10) : 0;
}

// Wall-clock time, because registration times of different processes are compared with each other.
unsigned long long realTimeNs() {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (unsigned long long)t.tv_sec * 1000000000ULL + (unsigned long long)t.tv_nsec;
}

// The pid keeps processes apart in the shared directory: window 3 of process 412 is 412-3.win.
std::string entryPath(const std::string& dir, int pid, unsigned id) {
    return dir + "/" + std::to_string(pid) + "-" + std::to_string(id) + ".win";
}

// The title comes last and runs to the end, so it may hold any byte.
std::string formatEntry(HWND hwnd, const Registered& r) {
    std::string cls = GetClassName(hwnd);
    // A newline in the class name would begin a new key line, so the name is cut there.
    cls = cls.substr(0, cls.find('\n'));
    return "pid=" + std::to_string(getpid()) + "\nid=" + std::to_string(r.id) +
           "\nstart=" + std::to_string(processStartTime(getpid())) +
           "\norder=" + std::to_string(r.order) + "\nclass=" + cls +
           "\ntitle=" + GetWindowText(hwnd);
}

// Succeeds only when the title line is reached after a class line and with a positive pid and id,
// so a cut-off file is refused. Unknown keys are passed over. On failure *e keeps what was read so
// far, and removeStale uses its pid.
bool parseEntry(const std::string& text, Entry* e) {
    size_t pos = 0;
    bool haveClass = false;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (line.rfind("title=", 0) == 0) {
            // Taken from the whole text, not from the line, so newlines inside the title survive;
            // 6 is the length of "title=".
            e->w.title = text.substr(pos + 6);
            return haveClass && e->w.pid > 0 && e->w.id > 0;
        }
        size_t eq = line.find('=');
        std::string key = line.substr(0, eq),
                    value = eq == std::string::npos ? "" : line.substr(eq + 1);
        if (key == "pid") e->w.pid = std::atoi(value.c_str());
        if (key == "id") e->w.id = unsigned(std::strtoul(value.c_str(), nullptr, 10));
        if (key == "start") e->start = std::strtoull(value.c_str(), nullptr, 10);
        if (key == "order") e->order = std::strtoull(value.c_str(), nullptr, 10);
        if (key == "class") {
            e->w.className = value;
            haveClass = true;
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return false;
}

// A running pid is not enough, since the system hands pids out again: an entry with start 8000 is
// dead when the process now starts at 9500. If either time is unknown, the entry counts as alive.
bool entryAlive(const Entry& e) {
    if (!ProcessRunning(e.w.pid)) return false;
    unsigned long long now = processStartTime(e.w.pid);
    return e.start == 0 || now == 0 || now == e.start;
}

void removeStale(const std::string& dir, const std::string& name, const Entry& e) {
    unlink((dir + "/" + name).c_str());
    // The socket goes only when no process has the pid; a new process that got the same pid may be
    // listening at this very path.
    if (e.w.pid > 0 && !ProcessRunning(e.w.pid)) unlink(DirectorySocketPath(e.w.pid).c_str());
}

bool isEntryName(const char* name) {
    size_t n = std::strlen(name);
    return n > 4 && std::strcmp(name + n - 4, ".win") == 0;
}

std::vector<Entry> readEntries(const std::string& dir) {
    std::vector<Entry> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* de = readdir(d)) {
        if (!isEntryName(de->d_name)) continue;
        std::string text;
        Entry e;
        // The file may have vanished since readdir named it, so a failed read only skips it.
        if (!ReadWholeFile((dir + "/" + de->d_name).c_str(), &text)) continue;
        if (!parseEntry(text, &e) || !entryAlive(e)) {
            removeStale(dir, de->d_name, e);
            continue;
        }
        if (e.w.pid == getpid()) e.w.local = LocalDirectoryWindow(e.w.id);
        if (e.w.pid == getpid() && !e.w.local) continue; // left over from a window now gone
        // Our own window's title as it is now, not as last written.
        if (e.w.local) e.w.title = GetWindowText(e.w.local);
        out.push_back(e);
    }
    closedir(d);
    // Pid and number break ties, so the result does not depend on the order in which the directory
    // lists its files.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.w.pid != b.w.pid) return a.w.pid < b.w.pid;
        return a.w.id < b.w.id;
    });
    return out;
}

bool writeEntry(HWND hwnd) {
    auto it = registered().find(hwnd);
    if (it == registered().end()) return false;
    std::string dir = WindowDirectoryPath();
    if (dir.empty()) return false;
    it->second.title = GetWindowText(hwnd);
    // The directory lives only while we run: atomic, but no need to sync.
    return ReplaceFileAtomically(entryPath(dir, getpid(), it->second.id).c_str(),
                                 formatEntry(hwnd, it->second), false);
}

// Unlike the wall clock it is not set back or forward, which would stretch or skip the title
// interval.
long long monotonicMs() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void writePendingTitles();

QTimer* titleTimer() {
    static QTimer* t = nullptr;
    if (!t) {
        t = new QTimer;
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, [] { writePendingTitles(); });
    }
    return t;
}

// One timer serves all windows, so it keeps the earliest due time: with 700 ms left, a wait of 200
// restarts it and a wait of 900 does not.
void scheduleTitleWrite(long long dueMs) {
    QTimer* t = titleTimer();
    int wait = int(std::max(0LL, dueMs - monotonicMs()));
    if (!t->isActive() || t->remainingTime() > wait) t->start(wait);
}

void writePendingTitles() {
    long long now = monotonicMs();
    for (auto& [hwnd, r] : registered()) {
        if (!r.titlePending) continue;
        long long due = r.titleWrittenMs + kTitleIntervalMs;
        // A title written at 4000 and changed again is due at 5000; if the timer fires for another
        // window at 4600, this one is scheduled again 400 ms on.
        if (now < due) {
            scheduleTitleWrite(due);
            continue;
        }
        r.titlePending = false;
        r.titleWrittenMs = now;
        writeEntry(hwnd);
    }
}

// Writes at once when the last title write is a second or more ago, otherwise marks the window for
// the timer. Further changes in that second cost no write, as writeEntry reads the title current
// at that time.
void onRetitled(HWND hwnd) {
    auto it = registered().find(hwnd);
    if (it == registered().end() || it->second.title == GetWindowText(hwnd)) return;
    Registered& r = it->second;
    long long now = monotonicMs();
    if (!r.titlePending && now - r.titleWrittenMs >= kTitleIntervalMs) {
        r.titleWrittenMs = now;
        writeEntry(hwnd);
        return;
    }
    r.titlePending = true;
    scheduleTitleWrite(r.titleWrittenMs + kTitleIntervalMs);
}

void onGone(HWND hwnd) {
    UnregisterTopLevelWindow(hwnd);
}

void installHooks() {
    // The hook lists take duplicates, so a second installation would run both hooks twice for each
    // event.
    static bool done = false;
    if (done) return;
    done = true;
    AddWindowRetitledHook(onRetitled);
    AddWindowGoneHook(onGone);
}

} // namespace

std::string WindowDirectoryPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (runtime && *runtime) {
        base = runtime;
    } else {
        // /tmp is shared by all users, so here the base directory must pass the same check as the
        // one below it.
        base = "/tmp/kelvane-" + std::to_string(geteuid());
        if (!safeDirectory(base)) return std::string();
    }
    std::string dir = base + "/kelvane";
    return safeDirectory(dir) ? dir : std::string();
}

std::string DirectorySocketPath(int pid) {
    std::string dir = WindowDirectoryPath();
    return dir.empty() ? dir : dir + "/" + std::to_string(pid) + ".sock";
}

HWND LocalDirectoryWindow(unsigned id) {
    for (const auto& [hwnd, r] : registered())
        if (r.id == id && IsWindow(hwnd)) return hwnd;
    return nullptr;
}

bool RegisterTopLevelWindow(HWND hwnd) {
    if (!IsWindow(hwnd) || GetParent(hwnd) || !QCoreApplication::instance()) return false;
    if (registered().count(hwnd)) return true;
    // The socket must listen before the entry appears, since another process may connect as soon
    // as it reads it.
    if (WindowDirectoryPath().empty() || !StartDirectoryServer()) return false;
    installHooks();
    // writeEntry looks the window up in the map, so it goes in first and is taken out again when
    // the write fails.
    registered()[hwnd] = Registered{nextId++, realTimeNs(), std::string()};
    if (writeEntry(hwnd)) return true;
    registered().erase(hwnd);
    return false;
}

void UnregisterTopLevelWindow(HWND hwnd) {
    auto it = registered().find(hwnd);
    if (it == registered().end()) return;
    std::string dir = WindowDirectoryPath();
    if (!dir.empty()) unlink(entryPath(dir, getpid(), it->second.id).c_str());
    registered().erase(it);
}

std::vector<ProgramWindow> EnumProgramWindows(const char* className) {
    std::vector<ProgramWindow> out;
    std::string dir = WindowDirectoryPath();
    if (dir.empty()) return out;
    for (Entry& e : readEntries(dir))
        if (!className || strcasecmp(className, e.w.className.c_str()) == 0)
            out.push_back(std::move(e.w));
    return out;
}

bool FindProgramWindow(const char* className, ProgramWindow* out) {
    std::vector<ProgramWindow> all = EnumProgramWindows(className);
    if (all.empty()) return false;
    if (out) *out = all.front();
    return true;
}

bool FindWindowOfProcess(int pid, ProgramWindow* out) {
    for (ProgramWindow& w : EnumProgramWindows(nullptr))
        if (w.pid == pid) {
            if (out) *out = std::move(w);
            return true;
        }
    return false;
}

ProgramWindow ProcessWindow(int pid) {
    ProgramWindow w;
    w.pid = pid;
    return w;
}

// The pid fills the upper 32 bits and the window number the lower: pid 5 and number 7 give
// 0x500000007.
LPARAM ProgramWindowToken(const ProgramWindow& w) {
    return LPARAM((std::uint64_t(std::uint32_t(w.pid)) << 32) | w.id);
}

// Looks the window up afresh, so a token kept past the window's end gives false. Number 0 asks
// only that the process runs.
bool ProgramWindowFromToken(LPARAM token, ProgramWindow* out) {
    int pid = int(std::uint64_t(token) >> 32);
    unsigned id = unsigned(std::uint64_t(token) & 0xffffffffu);
    if (pid <= 0) return false;
    if (id == 0) {
        if (!ProcessRunning(pid)) return false;
        if (out) *out = ProcessWindow(pid);
        return true;
    }
    for (ProgramWindow& w : EnumProgramWindows(nullptr))
        if (w.pid == pid && w.id == id) {
            if (out) *out = std::move(w);
            return true;
        }
    return false;
}
