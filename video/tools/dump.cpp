// zelvideo-dump: feeds host bytes to a fresh terminal and prints the final
// screen, for transcript tests and for debugging a host's output.
#include "video/tools/headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Usage() {
    std::fputs(
        "usage: zelvideo-dump [-e EMULATION] [-r ROWS] [-c COLS] [-b BLOCK] [--slow-scroll]\n"
        "                     [--attrs] [--notify] [--printer] [--status-bar]\n"
        "                     [--alt-screen] [--reverse-swaps] [--utf8] [--xterm] [FILE]\n",
        stderr);
}

// Accepts s only when all of it is one decimal number within lo..hi, and writes *out only then.
// "12x" stops strtol at 'x' and fails; a number too big for long comes back as LONG_MAX or
// LONG_MIN, which lies outside the limits used here.
bool ParseInt(const char* s, int lo, int hi, int* out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // The s[0] test is for the empty string, where strtol converts nothing and *end is already the
    // terminator.
    if (!s[0] || *end || v < lo || v > hi) return false;
    *out = int(v);
    return true;
}

bool ReadAll(std::FILE* f, std::vector<unsigned char>* data) {
    unsigned char buf[65536];
    size_t n;
    // A short read does not end the loop, only a read of nothing does; that means end of file or
    // an error, and ferror tells them apart.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data->insert(data->end(), buf, buf + n);
    return !std::ferror(f);
}

} // namespace

int main(int argc, char** argv) {
    HeadlessOptions opt;
    DumpFlags flags;
    int block = 0;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        // Tested before the ++i below, because argv[argc] is a null pointer that ParseInt would
        // read through.
        if ((a == "-e" || a == "-r" || a == "-c" || a == "-b") && !hasValue) {
            Usage();
            return 2;
        }
        bool ok = true;
        if (a == "-e")
            ok = ParseInt(argv[++i], 0, 255, &opt.emulation);
        else if (a == "-r")
            ok = ParseInt(argv[++i], 1, 50, &opt.rows);
        else if (a == "-c")
            ok = ParseInt(argv[++i], 1, 132, &opt.cols);
        else if (a == "-b")
            ok = ParseInt(argv[++i], 1, 1 << 30, &block);
        else if (a == "--slow-scroll")
            opt.fastScroll = false;
        else if (a == "--attrs")
            flags.attrs = true;
        else if (a == "--notify")
            flags.notify = true;
        else if (a == "--printer")
            flags.printer = true;
        else if (a == "--status-bar")
            opt.statusBar = true;
        else if (a == "--alt-screen")
            opt.altScreen = true;
        else if (a == "--reverse-swaps")
            opt.reverseSwaps = true;
        else if (a == "--utf8")
            opt.utf8 = true;
        else if (a == "--xterm")
            opt.xtermSequences = true;
        else if (a.size() > 1 && a[0] == '-')
            ok = false;
        else if (!file)
            file = argv[i];
        else
            ok = false;
        // Reached for a bad number, an unknown option or a second file name. Status 2 means a bad
        // command line, 1 a failure while running.
        if (!ok) {
            Usage();
            return 2;
        }
    }
    std::FILE* in = file ? std::fopen(file, "rb") : stdin;
    if (!in) {
        std::perror(file);
        return 1;
    }
    std::vector<unsigned char> data;
    bool readOk = ReadAll(in, &data);
    if (file) std::fclose(in);
    if (!readOk) {
        std::perror(file ? file : "stdin");
        return 1;
    }
    HeadlessTerminal* t = HeadlessCreate(opt);
    if (!t) {
        std::fputs("zelvideo-dump: out of memory\n", stderr);
        return 1;
    }
    // Empty input skips the feed, so the dump shows the terminal as the reset left it. The cap
    // keeps the length within int, and since block is at most 1 << 30 too, the offset in
    // HeadlessFeed cannot overflow.
    if (!data.empty())
        HeadlessFeed(t, data.data(), int(std::min<size_t>(data.size(), 1u << 30)), block);
    std::string out = HeadlessDump(t, flags);
    std::fwrite(out.data(), 1, out.size(), stdout);
    HeadlessDestroy(t);
    return 0;
}
