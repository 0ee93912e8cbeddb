// Soak: a long stream of random escape grammar (500 MB unless
// KELVANE_SOAK_MB says otherwise) through a headless main window of the
// real class, with the resident set sampled every 10 MB. Reported: the
// resident size after a warm-up of 4 MB, at the end, the growth between
// them and the rate; the samples go to standard error. Nothing asserted.
#include "app/session/session_control.h"
#include "app/shell/mainwnd.h"
#include "app/ui/dialog_run.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "tests/support/escape_grammar.h"

#include <QApplication>
#include <QDialog>
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr long kMiB = 1 << 20;
constexpr long kWarmUp = 4 * kMiB;
constexpr long kSampleEvery = 10 * kMiB;
constexpr size_t kBlock = 4096;
// main may replace this before the benchmark starts.
long totalBytes = 500 * kMiB;

// The second field of statm is the resident set in pages. 25600 pages of 4096 bytes give 100. The
// result is 0 when the file cannot be opened or parsed.
double residentMiB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / double(kMiB);
}

// Messages are pumped after each block, so the work one block raises is handled before the next
// arrives. 10000 bytes go in as 4096, 4096 and 1808.
void feed(HWND hwnd, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += kBlock) {
        size_t n = std::min(kBlock, bytes.size() - at);
        ShowReceivedData(hwnd, reinterpret_cast<const unsigned char*>(bytes.data() + at), int(n));
        PumpMessages();
    }
}

void Soak(benchmark::State& state) {
    MainWindowParams params{SW_HIDE, false};
    HWND hwnd = CreateMainWindow(params);
    if (!hwnd) {
        state.SkipWithError("no main window");
        return;
    }
    // A fixed seed, so that runs can be compared with each other.
    EscapeGrammar grammar(20261225);
    double warm = 0, last = 0;
    long fed = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        while (fed < totalBytes) {
            std::string chunk = grammar.Next(kMiB);
            feed(hwnd, chunk);
            long before = fed;
            // Counts what the grammar really returned, which need not be exactly kMiB.
            fed += long(chunk.size());
            // True only for the chunk that carries the count across the warm-up mark, so the
            // baseline is taken once.
            if (before < kWarmUp && fed >= kWarmUp) warm = residentMiB();
            // The integer quotients differ when a multiple of 10 MB was reached: going from 9 to
            // 10 MB changes 0 to 1 and takes a sample.
            if (before / kSampleEvery != fed / kSampleEvery) {
                last = residentMiB();
                std::fprintf(stderr, "%8ld MB  rss %8.1f MB\n", fed / kMiB, last);
            }
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Read while the window still exists, so its memory counts at the end as it did at the
    // warm-up.
    last = residentMiB();
    state.counters["rss_warm_MB"] = warm;
    state.counters["rss_end_MB"] = last;
    state.counters["growth_MB"] = last - warm;
    state.counters["MB/s"] = double(fed) / double(kMiB) / seconds;
    DestroyWindow(hwnd);
}

} // namespace

// One iteration is the whole soak. The count of bytes fed is not reset inside the loop, so a
// second iteration would feed nothing.
BENCHMARK(Soak)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string scratch = "/tmp/kelvane-soak-" + std::to_string(getpid());
    mkdir(scratch.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", scratch.c_str(), 0);
    // This one replaces a value already set, while the two with a last argument of 0 keep the
    // user's.
    setenv("KELVANE_WINDOWS_DIR", scratch.c_str(), 1);
    // The temporary stream closes at the end of the statement, so the settings are on disk before
    // the window is created.
    std::ofstream(scratch + "/kelvane.ini")
        << "[TERM]\nModemSetup=ATZ\nHOST=Near\n[Near]\nnetwork=2\nemulation=13\n";
    if (const char* mb = std::getenv("KELVANE_SOAK_MB")) totalBytes = std::atol(mb) * kMiB;
    int result = 0;
    {
        // The inner block destroys the application before the scratch directory is removed.
        QApplication app(argc, argv);
        // Boxes and dialogs the host's sequences raise are answered at once.
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDOK; });
        SetDialogHook([](QDialog* d) { d->done(0); });
        if (!RegisterMainWindowClass()) {
            result = 1;
        } else {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    // With an error code a failed removal does not throw, and the exit status stays that of the
    // run.
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return result;
}
