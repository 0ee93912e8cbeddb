// Runs every transcript case through zelvideo-dump and checks what the
// case expects; unless a case says nosplit, the same bytes fed one at a
// time (and in blocks of three) must give the same dump.
#include "transcript_format.h"

#include "video/notify.h"
#include "video/tools/headless.h"
#include "video/zelvideo.h"

#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs while the list of tests is being built, before any test body, so a file that cannot be read
// becomes a case of its own that fails later.
std::vector<TranscriptCase> LoadAll() {
    std::vector<TranscriptCase> all;
    std::vector<std::string> files;
    if (DIR* d = opendir(TRANSCRIPT_DIR)) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // The length test keeps the substr start from wrapping below zero on short names.
            if (n.size() > 4 && n.substr(n.size() - 4) == ".txt" && n != "CMakeLists.txt")
                files.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order; sorting keeps the order of cases, and with it the index in their
    // names, the same from run to run.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        std::string error;
        if (!ReadTranscript(std::string(TRANSCRIPT_DIR) + "/" + f, &all, &error)) {
            TranscriptCase broken;
            broken.file = f;
            broken.name = "unreadable " + f;
            // Check turns the "error" word into a failure. ReadTranscript refuses that word in a
            // transcript, so it can only come from here. Cases read before the bad line stay in
            // the list and run as well.
            broken.expect.push_back("error " + error);
            all.push_back(broken);
        }
    }
    return all;
}

// Runs the dump tool on the bytes; returns its standard output.
std::string RunDump(const std::string& input, const std::vector<std::string>& args) {
    // Trouble is returned as text in place of the dump, so it appears in the "dump was" message
    // once an expectation fails.
    char path[] = "/tmp/transcriptXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "mkstemp failed";
    if (write(fd, input.data(), input.size()) != ssize_t(input.size())) return "write failed";
    close(fd);
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    std::vector<std::string> argv = {ZELVIDEO_DUMP, "--attrs", "--notify", "--printer"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(path);
    // The pointers lead into the strings of argv, so they are gathered only after the last
    // push_back and argv must not change until the spawn.
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent's copy of the write end has to go, or the read loop would never see the end of
    // the output.
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    // The output is drained before waitpid: a child blocked on a full pipe would never exit. After
    // a failed spawn nothing is read, as rc is tested first.
    while (rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    unlink(path);
    // Death by a signal counts as failure just as a nonzero exit does; the partial output is kept
    // for the message.
    if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "dump failed\n" + text;
    return text;
}

// The case inside this process, for what needs the records themselves.
struct InProcessRun {
    std::string dump;
    // What was kept after the first feed, before any resume.
    std::string held;
    int scrollbackCount = 0;
    // Oldest first, so an sbline number is an index into it.
    std::vector<std::string> scrollback;
    COLORREF palette[kPaletteSize] = {};
};

// Takes the full row width and cuts at the first null, if there is one, so the characters need not
// end in a null. Trailing blanks go, as they do from the expected text.
std::string LineText(const ScrollbackLine* line) {
    std::string s(reinterpret_cast<const char*>(line->chars), kRowStride);
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Feeds the case to a headless terminal and copies out what the checks need. The order matters:
// hold is set before the bytes arrive, the held bytes are copied before a resume feeds them, and
// everything is copied before HeadlessDestroy, so the result does not point into the terminal.
InProcessRun RunInProcess(const TranscriptCase& c) {
    HeadlessOptions o;
    int block = 0;
    for (size_t i = 0; i < c.args.size(); ++i) {
        const std::string& a = c.args[i];
        // The next argument as a number, worked out for each argument but used only by options
        // that take a value. With "-e 3 -r 5" the first step sets emulation 3, the "3" matches no
        // option, and the third step sets 5 rows. Arguments not listed here are ignored.
        int v = i + 1 < c.args.size() ? std::atoi(c.args[i + 1].c_str()) : 0;
        if (a == "-e") o.emulation = v;
        if (a == "-r") o.rows = v;
        if (a == "-c") o.cols = v;
        if (a == "-b") block = v;
        if (a == "--slow-scroll") o.fastScroll = false;
        if (a == "--status-bar") o.statusBar = true;
        if (a == "--alt-screen") o.altScreen = true;
        if (a == "--reverse-swaps") o.reverseSwaps = true;
        if (a == "--utf8") o.utf8 = true;
        if (a == "--xterm") o.xtermSequences = true;
    }
    InProcessRun run;
    HeadlessTerminal* t = HeadlessCreate(o);
    if (!t) return run;
    // A copy, because HeadlessFeed takes a pointer to bytes that are not const.
    std::string input = c.input;
    t->es->hold = c.hold ? 1 : 0;
    HeadlessFeed(t, reinterpret_cast<unsigned char*>(input.data()), int(input.size()), block);
    run.held.assign(reinterpret_cast<const char*>(t->es->heldData), size_t(t->es->heldLength));
    if (c.resume && t->es->heldLength > 0) {
        // Cleared before the kept bytes go in, so they are played rather than fed to a terminal
        // still on hold.
        t->es->hold = 0;
        HeadlessFeed(t, t->es->heldData, t->es->heldLength, 0);
    }
    // Handles messages still waiting in the queue before the state is dumped.
    PumpMessages();
    run.dump = HeadlessDump(t, DumpFlags{true, true, true});
    run.scrollbackCount = t->es->scrollbackCount;
    for (const ScrollbackLine* l = t->es->scrollbackOldest; l; l = l->next)
        run.scrollback.push_back(LineText(l));
    std::copy(t->ctx->palette, t->ctx->palette + kPaletteSize, run.palette);
    HeadlessDestroy(t);
    return run;
}

// Removes one pair of enclosing quotes if both are there, then decodes the escapes, so the result
// compares with raw bytes.
std::string Unquote(const std::string& text) {
    std::string inner = text;
    if (inner.size() >= 2 && inner.front() == '"' && inner.back() == '"')
        inner = inner.substr(1, inner.size() - 2);
    std::string bytes;
    Unescape(inner, &bytes);
    return bytes;
}

// Handles just the four words that Check passes over. A failed ASSERT leaves this function, so the
// case's later in-process expectations are then not looked at.
void CheckInProcess(const TranscriptCase& c, const InProcessRun& run) {
    for (const std::string& e : c.expect) {
        std::istringstream w(e);
        std::string head;
        w >> head;
        if (head == "held") {
            std::string rest;
            std::getline(w, rest);
            EXPECT_EQ(run.held, Unquote(rest.substr(rest.find('"')))) << "held bytes";
        } else if (head == "scrollback") {
            int n = -1;
            w >> n;
            EXPECT_EQ(run.scrollbackCount, n) << "scrollback lines";
        } else if (head == "sbline") {
            int i = -1;
            w >> i;
            std::string rest;
            std::getline(w, rest);
            size_t bar = rest.find('|');
            // Only the first and the last bar are delimiters: "|a|b|" gives "a|b".
            std::string text = bar == std::string::npos ? "" : rest.substr(bar + 1);
            if (!text.empty() && text.back() == '|') text.pop_back();
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            ASSERT_TRUE(i >= 0 && i < int(run.scrollback.size())) << "scrollback line " << i;
            EXPECT_EQ(run.scrollback[size_t(i)], text) << "scrollback line " << i;
        } else if (head == "palette") {
            int i = -1;
            std::string hex;
            w >> i >> hex;
            ASSERT_TRUE(i >= 0 && i < kPaletteSize);
            // The value is read as hex with red in the lowest byte: 00030201 is red 1, green 2,
            // blue 3.
            EXPECT_EQ(run.palette[i], COLORREF(std::stoul(hex, nullptr, 16))) << "palette " << i;
        }
    }
}

struct Dump {
    std::string size, cursor, printer;
    // Keyed by row number, so a row the dump lacks can be told from a blank one.
    std::map<int, std::string> rows;
    std::map<int, std::vector<std::string>> attrs;
    std::vector<std::string> notifications;
    std::vector<std::string> statusTexts;
};

// Sorts the dump's lines by their prefix and ignores those it does not know. Row lines carry no
// number and are counted from 0 in the order they come; of several printer lines the last one
// counts.
Dump ParseDump(const std::string& text) {
    Dump d;
    std::istringstream in(text);
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        if (line.rfind("size ", 0) == 0) {
            d.size = line.substr(5);
        } else if (!line.empty() && line[0] == '|') {
            // Drops the bar at each end: "|ab|" has size 4 and gives the 2 characters after the
            // first bar. A lone bar gives an empty row.
            d.rows[row++] = line.substr(1, line.size() >= 2 ? line.size() - 2 : 0);
        } else if (line.rfind("cursor ", 0) == 0) {
            d.cursor = line.substr(7);
        } else if (line.rfind("attrs ", 0) == 0) {
            std::istringstream w(line.substr(6));
            int r;
            char colon;
            // Reads the row number and the one character after it; each word that follows is the
            // attribute of the next column, starting at 0.
            w >> r >> colon;
            std::string a;
            while (w >> a)
                d.attrs[r].push_back(a);
        } else if (line.rfind("notify ", 0) == 0) {
            d.notifications.push_back(line.substr(7));
        } else if (line.rfind("status ", 0) == 0) {
            d.statusTexts.push_back(line.substr(7));
        } else if (line.rfind("printer ", 0) == 0) {
            d.printer = line.substr(8);
        }
    }
    return d;
}

std::string RightTrim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Notifications by name as well as number ("921 send-string ..."): the
// name must be the number's; the dump prints the number only.
const std::map<int, std::string>& NotificationNames() {
    static const std::map<int, std::string> names = {
        {NOTIFY_ZMODEM_SEND, "zmodem-send"},
        {NOTIFY_ZMODEM_RECEIVE, "zmodem-receive"},
        {NOTIFY_SEND_STRING, "send-string"},
        {NOTIFY_BELL, "bell"},
        {NOTIFY_KEYPAD, "keypad"},
        {NOTIFY_PRINTER, "printer"},
        {NOTIFY_PRINT_BUFFER_FULL, "print-buffer-full"},
        {NOTIFY_ROWS, "rows"},
        {NOTIFY_COLUMNS, "columns"},
        {NOTIFY_KEY_INDICATOR, "key-indicator"},
        {NOTIFY_FONT_COLUMNS, "font-columns"},
        {NOTIFY_LEDS, "leds"},
        {NOTIFY_HOST_STRING, "host-string"},
        {NOTIFY_KEY_DEFINITION, "key-definition"},
        {NOTIFY_DCS_END, "dcs-end"},
        {NOTIFY_LOCATOR, "locator"},
        {NOTIFY_SCO_SWITCH_WINDOW, "sco-switch-window"},
    };
    return names;
}

// Brings a written notification to the form the dump uses: 921 send-string "\e[0n" becomes 921
// "\e[0n". A wrong name is reported here but still removed, so the lists are compared by number
// and arguments.
std::string WithoutNotificationName(const std::string& expected) {
    std::istringstream in(expected);
    int id = 0;
    std::string name;
    // A number alone has no second word and is returned as it stands.
    if (!(in >> id >> name)) return expected;
    auto it = NotificationNames().find(id);
    // A quote, a digit or a minus sign starts an argument, not a name. Unknown numbers are left
    // alone too, as there is no name to check against.
    if (it == NotificationNames().end() || name.empty() || name[0] == '"' ||
        std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-')
        return expected;
    EXPECT_EQ(name, it->second) << "the name of notification " << id;
    std::string rest;
    std::getline(in, rest);
    // The rest still begins with its blank, so number and arguments stay one space apart.
    return std::to_string(id) + rest;
}

// Compares single values as it meets them but gathers notifications and status texts, whose number
// and order matter, and compares those as whole lists at the end.
void Check(const TranscriptCase& c, const Dump& d, const std::string& raw) {
    std::vector<std::string> wanted, wantedStatus;
    bool notifyChecked = false;
    for (const std::string& e : c.expect) {
        std::istringstream w(e);
        std::string head;
        w >> head;
        std::string rest;
        std::getline(w, rest);
        // Removes only the separating blank, so the rest lines up with what ParseDump keeps after
        // its prefixes.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (head == "held" || head == "scrollback" || head == "sbline" || head == "palette") {
            continue; // checked by CheckInProcess
        } else if (head == "error") {
            ADD_FAILURE() << rest;
        } else if (head == "size") {
            EXPECT_EQ(d.size, rest) << "size";
        } else if (head == "cursor") {
            EXPECT_EQ(d.cursor, rest) << "cursor";
        } else if (head == "row") {
            // atoi stops at the blank before the bar, leaving just the row number.
            int r = std::atoi(rest.c_str());
            size_t bar = rest.find('|');
            std::string text = bar == std::string::npos ? "" : rest.substr(bar + 1);
            if (!text.empty() && text.back() == '|') text.pop_back();
            EXPECT_EQ(RightTrim(d.rows.count(r) ? d.rows.at(r) : "<missing>"), RightTrim(text))
                << "row " << r;
        } else if (head == "attr") {
            int r = 0, col = 0;
            std::string hex;
            std::istringstream a(rest);
            a >> r >> col >> hex;
            auto it = d.attrs.find(r);
            std::string got =
                it != d.attrs.end() && col < int(it->second.size()) ? it->second[col] : "<missing>";
            // Exactly eight lowercase hex digits mean a raw value. Length alone would not do:
            // "fg=white" has eight characters as well.
            bool isHex = hex.size() == 8 && hex.find_first_not_of("0123456789abcdef") == hex.npos;
            if (isHex) {
                EXPECT_EQ(got, hex) << "attr of row " << r << " column " << col;
            } else {
                std::string words;
                std::getline(a, words);
                // Puts back the first word, already taken from the stream; the remainder starts
                // with its own blank.
                words = hex + words;
                std::string described =
                    got == "<missing>" ? got : DescribeAttr(unsigned(std::stoul(got, nullptr, 16)));
                // Both sides are sorted, so a transcript may give the words in any order, but it
                // has to name every flag that is set.
                EXPECT_EQ(SortedWords(described), SortedWords(words))
                    << "attr of row " << r << " column " << col << " (" << got << ")";
            }
        } else if (head == "notify") {
            notifyChecked = true;
            wanted.push_back(WithoutNotificationName(rest));
        } else if (head == "nonotify") {
            // Leaves the wanted list empty, so any notification in the dump fails the comparison
            // below.
            notifyChecked = true;
        } else if (head == "printer") {
            EXPECT_EQ(d.printer, rest) << "printer";
        } else if (head == "status") {
            wantedStatus.push_back(rest);
        }
    }
    // A case that mentions no notifications accepts whatever the dump has.
    if (notifyChecked) {
        EXPECT_EQ(d.notifications, wanted) << "notifications";
    }
    // Status texts are compared only when the case expects at least one; there is no word for
    // expecting none.
    if (!wantedStatus.empty()) {
        EXPECT_EQ(d.statusTexts, wantedStatus) << "status bar texts";
    }
    // Adds the dump to a failed case so the cause can be read from the log.
    if (testing::Test::HasFailure()) {
        ADD_FAILURE() << "dump was:\n" << raw;
    }
}

} // namespace

// Cases print as their place in the transcript, not as bytes.
void PrintTo(const TranscriptCase& c, std::ostream* os) {
    *os << c.file << ":" << c.line;
}

namespace {

class Transcript : public testing::TestWithParam<TranscriptCase> {};

// In-process cases are checked once and end there. The others run through the tool with all bytes
// at once, and that dump is then the reference for the split replays.
TEST_P(Transcript, MatchesDump) {
    const TranscriptCase& c = GetParam();
    SCOPED_TRACE(c.file + ":" + std::to_string(c.line) + " " + c.name);
    if (c.inProcess) {
        InProcessRun run = RunInProcess(c);
        Check(c, ParseDump(run.dump), run.dump);
        CheckInProcess(c, run);
        return;
    }
    std::string whole = RunDump(c.input, c.args);
    Check(c, ParseDump(whole), whole);
    // Fewer than two bytes cannot be split, so a replay would show nothing new.
    if (!c.split || c.input.size() < 2) return;
    // Blocks of one break a sequence at every byte; blocks of three put the breaks elsewhere and
    // leave short runs whole.
    for (const char* block : {"1", "3"}) {
        std::vector<std::string> args = c.args;
        args.push_back("-b");
        args.push_back(block);
        EXPECT_EQ(RunDump(c.input, args), whole) << "fed in blocks of " << block;
    }
}

std::string CaseName(const testing::TestParamInfo<TranscriptCase>& info) {
    std::string file = info.param.file.substr(info.param.file.rfind('/') + 1);
    std::string n = file.substr(0, file.find('.')) + "_" + info.param.name;
    for (char& ch : n) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return n + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Files, Transcript, testing::ValuesIn(LoadAll()), CaseName);

} // namespace
