/*
 * Times how fast a text file printed by cat reaches a session's screen and relates that to a plain
 * reader's rate. RunCatBenchmarks makes the file, runs the registered benchmarks and removes it.
 * The size, path and plain rate are shared between the functions, so MakeCatData must run before
 * any timing, and SetPlainRate before TimeCatOnScreen if a ratio is wanted.
 */
#include "tests/bench/cat_stream.h"

#include "platform/msgbox.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// Written in two pieces so the echoed command line does not end the wait.
const char* const kCatMarker = "END-OF-"
                               "CAT-42";

namespace {

long fileBytes = 0;
std::string dataFile;
double plainRate = 0;

} // namespace

bool MakeCatData(const char* prefix, long defaultBytes) {
    fileBytes = defaultBytes;
    if (const char* mb = std::getenv("KELVANE_BENCH_MB")) fileBytes = std::atol(mb) * 1024L * 1024L;
    dataFile = std::string("/tmp/") + prefix + std::to_string(getpid()) + ".txt";
    std::FILE* f = std::fopen(dataFile.c_str(), "w");
    if (!f) return false;
    // Only whole lines are written, so the file can end slightly past fileBytes.
    for (long written = 0, n = 0; written < fileBytes; ++n) {
        char text[96];
        int len = std::snprintf(text, sizeof text,
                                "%08ld The quick brown fox jumps over the lazy dog; "
                                "\x1b[1mbold\x1b[0m and plain text.\n",
                                n);
        std::fwrite(text, 1, size_t(len), f);
        written += len;
    }
    std::fclose(f);
    return true;
}

long CatBytes() {
    return fileBytes;
}

std::string CatCommand() {
    // The shell works out 6*7, so the finished marker appears in its output but not in the echoed
    // command. The closing \r acts as Enter.
    return "cat " + dataFile + "; echo END-OF-CAT-$((6*7))\r";
}

double SecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The rate counts the file's bytes, as the session's does: what the reader
// received (line ends widened by the host's terminal, the echoed command)
// is only reported.
void SetPlainRate(benchmark::State& state, long bytes, double seconds) {
    // Counts only for benchmarks registered with UseManualTime.
    state.SetIterationTime(seconds);
    state.counters["bytes"] = double(bytes);
    plainRate = double(fileBytes) / seconds;
    state.counters["MB/s"] = plainRate / 1e6;
}

void TimeCatOnScreen(benchmark::State& state, TestSession& t) {
    auto start = std::chrono::steady_clock::now();
    t.Type(CatCommand());
    // The marker is on screen once everything before it was shown.
    bool done = t.WaitForScreen(kCatMarker, 600000);
    double s = SecondsSince(start);
    if (!done) {
        state.SkipWithError("the output did not end");
        return;
    }
    state.SetIterationTime(s);
    double rate = double(fileBytes) / s;
    state.counters["MB/s"] = rate / 1e6;
    // A ratio of 0.5 means half the plain reader's speed; without a plain run the counter is left
    // out.
    if (plainRate > 0) state.counters["ratio"] = rate / plainRate;
}

int RunCatBenchmarks(int argc, char** argv, const char* prefix, long defaultBytes) {
    // Must be set before QApplication is built, which reads it. The 0 keeps a value the caller has
    // already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string runtime = "/tmp/kelvane-bench-rt-" + std::to_string(getpid());
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    QApplication app(argc, argv);
    // Answers message boxes with Cancel, so an unattended run does not wait for a click.
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    if (!MakeCatData(prefix, defaultBytes)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(dataFile.c_str());
    return 0;
}
