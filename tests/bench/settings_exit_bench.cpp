// Time of a window's exit (the write-back of the global settings) with a
// settings file padded to 1 MB and 10 MB by host sections.
#include "app/shell/mainwnd.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Set by main before the benchmarks run. The same path goes into KELVANE_WINDOWS_DIR.
std::string directory;

void WriteSettings(long bytes) {
    std::ofstream out(directory + "/kelvane.ini", std::ios::binary);
    std::string text = "[TERM]\nModemSetup=ATZ\nHOST=Telnet Default\n\n";
    // The first section is 62 bytes and later ones grow with the digits of n. The size is tested
    // before each section, so the text ends less than one section past the limit.
    for (long n = 0; long(text.size()) < bytes; ++n)
        text += "[Host " + std::to_string(n) + "]\nPhone=10.0.0." + std::to_string(n % 250) +
                "\nnetwork=2\nTELNETPORT=23\nemulation=13\n\n";
    out << text;
    // Closed before the time is set back, since a later flush would make the file new again.
    out.close();
    // A file written a while ago, as a user's settings file is.
    auto path = std::filesystem::path(directory) / "kelvane.ini";
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                               std::chrono::minutes(5));
}

void Exit(benchmark::State& state) {
    for (auto _ : state) {
        // The argument is in units of 1048576 bytes. The file is written afresh for each iteration
        // because the exit writes to it.
        WriteSettings(state.range(0) << 20);
        MainWindowParams params{SW_HIDE, false};
        HWND hwnd = CreateMainWindow(params);
        if (!hwnd) {
            state.SkipWithError("no window");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        // Sent rather than posted, so the close is handled before the clock is read.
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // A pending quit is taken up here, outside the clock, so that it does not reach the next
        // iteration's window.
        if (QuitPending()) RunMessageLoop();
        ResetClosingDown();
    }
}
BENCHMARK(Exit)->Arg(1)->Arg(10)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char tmpl[] = "/tmp/kelvane-bench-exit-XXXXXX";
    // mkdtemp fills in the X's of tmpl itself, so tmpl is the real path from here on.
    if (!mkdtemp(tmpl)) return 1;
    directory = tmpl;
    // Overwrites a value already set, unlike the platform above, so the run keeps to the scratch
    // directory.
    setenv("KELVANE_WINDOWS_DIR", tmpl, 1);
    QApplication app(argc, argv);
    // Nobody is there to press a button, so a message box gets Cancel at once.
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    RegisterMainWindowClass();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(directory);
    return 0;
}
