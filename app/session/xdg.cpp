/*
 * Finds the default application for a type and builds the argument list that starts it. The two
 * type queries run xdg-mime through RunForOutput and keep its first line. DesktopEntryCommand then
 * searches the data directories for the entry, expands its Exec value and, if asked, wraps the
 * result for a terminal; it starts nothing itself. No step goes through a shell, so blanks and
 * quotes in file names need no escaping. Failures come back as an empty string or list, or as -1
 * from RunForOutput.
 */
#include "app/session/xdg.h"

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
constexpr int kMaxEntryLines = 4096; // a desktop entry is a few dozen lines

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

std::vector<std::string> dataDirectories() {
    // The user's directory comes first because DesktopEntryCommand takes the first usable entry,
    // which lets a user's copy override the system's.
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

// The [Desktop Entry] group's keys that a command line needs.
struct EntryKeys {
    std::string exec, icon, name, terminal;
};

EntryKeys entryKeys(const std::string& file) {
    std::ifstream in(file);
    EntryKeys keys;
    std::string line;
    bool inEntry = false;
    for (int lines = 0; std::getline(in, line) && lines < kMaxEntryLines; ++lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Other group headers switch the reading off, so the Exec of a [Desktop Action ...] group
        // is not taken for the entry's own.
        if (!line.empty() && line[0] == '[') inEntry = line == "[Desktop Entry]";
        if (!inEntry) continue;
        auto take = [&line](const char* key, std::string* value) {
            std::string k = std::string(key) + "=";
            // The = must follow the key directly, which passes over translations such as
            // Name[de]=. The first non-empty value wins.
            if (line.rfind(k, 0) == 0 && value->empty()) *value = line.substr(k.size());
        };
        take("Exec", &keys.exec);
        take("Icon", &keys.icon);
        take("Name", &keys.name);
        take("Terminal", &keys.terminal);
    }
    return keys;
}

// The escapes of a string value (\s \n \t \r \\); others stay for the
// quoting rules of Exec.
std::string unescapeString(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        char next = value[++i];
        switch (next) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // The backslash is kept so that \" still reaches splitExec as an escaped quote.
            out += '\\';
            out += next;
            break;
        }
    }
    return out;
}

struct ExecWord {
    std::string text;
    // Set if some part of the word was in quotes; its field codes then stay plain text.
    bool quoted;
};

// Splits at blanks; a double-quoted word keeps its blanks and takes \" \`
// \$ \\ as the character. False for an unterminated quote.
bool splitExec(const std::string& line, std::vector<ExecWord>* words) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        ExecWord w{std::string(), false};
        // A word ends at a blank outside quotes, and quoted parts join what touches them: a"b c"d
        // is the one word ab cd. A bare "" gives an empty word, kept as an empty argument.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] != '"') {
                w.text += line[i++];
                continue;
            }
            w.quoted = true;
            for (++i;; ++i) {
                // The words before the open quote are already in the list, so the caller must drop
                // it on false.
                if (i >= line.size()) return false;
                char c = line[i];
                if (c == '"') break;
                if (c == '\\' && i + 1 < line.size() &&
                    std::string("\"`$\\").find(line[i + 1]) != std::string::npos)
                    c = line[++i];
                w.text += c;
            }
            ++i;
        }
        words->push_back(w);
    }
    return true;
}

} // namespace

std::vector<std::string> ExpandDesktopExec(const std::string& exec, const DesktopExecFields& f) {
    std::vector<ExecWord> words;
    // Unescaping has to come before splitting: four backslashes inside quotes in the file become
    // two here and one after splitExec.
    if (!splitExec(unescapeString(exec), &words)) return {};
    std::vector<std::string> args;
    bool placed = false;
    for (const ExecWord& w : words) {
        if (w.quoted) {
            args.push_back(w.text);
            continue;
        }
        // A code that is the whole word may give several arguments or none.
        const std::string& t = w.text;
        if (t == "%F" || t == "%U" || t == "%f" || t == "%u") {
            placed = true;
            if (t == "%f" || t == "%u") {
                if (!f.files.empty()) args.push_back(f.files[0]);
            } else {
                args.insert(args.end(), f.files.begin(), f.files.end());
            }
            continue;
        }
        if (t == "%i") {
            if (!f.icon.empty()) args.insert(args.end(), {"--icon", f.icon});
            continue;
        }
        std::string out;
        bool onlyCodes = true;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] != '%' || i + 1 == t.size()) {
                out += t[i];
                onlyCodes = false;
                continue;
            }
            char code = t[++i];
            if (code == '%') {
                out += '%';
                onlyCodes = false;
            } else if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                placed = true;
                // Inside a word even %F and %U give just the first file, as one word can't become
                // several: --open=%U with files a and b gives --open=a.
                if (!f.files.empty()) out += f.files[0];
            } else if (code == 'c') {
                out += f.name;
            } else if (code == 'k') {
                out += f.location;
            }
            // %i inside a word, the deprecated %d %D %n %N %v %m and unknown
            // codes give nothing.
        }
        // A word whose codes gave nothing is dropped, not passed as an empty argument, while
        // --file=%f without a file still gives --file=.
        if (!out.empty() || !onlyCodes) args.push_back(out);
    }
    // With no arguments there is no program, and appending would make the first file the command.
    if (!placed && !args.empty()) args.insert(args.end(), f.files.begin(), f.files.end());
    return args;
}

int RunForOutput(const std::vector<std::string>& argv, std::string* out, int timeoutMs) {
    if (out) out->clear();
    if (argv.empty()) return -1;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 makes as its
    // standard output doesn't carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // A child that reads its input sees the end at once instead of waiting on ours.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // posix_spawnp wants writable strings and a null at the end. The pointers in p lead into args,
    // so args must not change before the call.
    std::vector<std::string> args(argv);
    std::vector<char*> p;
    for (std::string& a : args)
        p.push_back(a.data());
    p.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, p[0], &actions, nullptr, p.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our write end has to go, or read would never report the end of the output and the loop would
    // run to the deadline.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    // A fixed deadline, so output trickling in or an interrupted poll doesn't start the time anew.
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
        if (r <= 0) continue;
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the cap the output is still read but dropped, or the child would block on a full
        // pipe. The last append can overshoot by up to 4095 bytes, which substr cuts below.
        if (text.size() < kMaxOutput) text.append(buf, size_t(n));
    }
    close(fds[0]);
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
    if (entry.empty() || entry.find('/') != std::string::npos) return {};
    for (const std::string& dir : dataDirectories()) {
        std::string location = JoinPath(dir, entry);
        EntryKeys keys = entryKeys(location);
        // A missing file and one without Exec look alike here; both lead to the next directory.
        if (keys.exec.empty()) continue;
        DesktopExecFields fields;
        if (!target.empty()) fields.files.push_back(target);
        fields.icon = keys.icon;
        fields.name = keys.name;
        fields.location = location;
        std::vector<std::string> args = ExpandDesktopExec(keys.exec, fields);
        if (keys.terminal == "true" && !args.empty()) args = InTerminalEmulator(args);
        return args;
    }
    return {};
}

std::vector<std::string> InTerminalEmulator(const std::vector<std::string>& argv) {
    // Debian's name for the desktop's terminal; every one of them takes -e.
    static const char kTerminal[] = "x-terminal-emulator";
    std::vector<std::string> wrapped;
    if (argv.empty() || !ProgramInPath(kTerminal)) return wrapped;
    wrapped = {kTerminal, "-e"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

bool ProgramInPath(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* env = std::getenv("PATH");
    std::string list = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    for (size_t pos = 0; pos <= list.size();) {
        size_t colon = list.find(':', pos);
        std::string dir = list.substr(pos, colon == std::string::npos ? colon : colon - pos);
        // An empty part of PATH means the current directory, and the loop runs to pos == size so a
        // trailing colon counts: "/bin:" tries /bin, then ".".
        if (access(JoinPath(dir.empty() ? "." : dir, program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        pos = colon + 1;
    }
    return false;
}

std::string UserApplicationsDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Nothing goes between the two parts, so HomeDirectory() has to end in a slash.
    std::string base = data && *data ? std::string(data) : HomeDirectory() + ".local/share";
    return JoinPath(base, "applications");
}
