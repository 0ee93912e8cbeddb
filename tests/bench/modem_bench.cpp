// Bytes per second of a 20 MB cat from the shell behind the modem fixture:
// once read by a plain reader of the pseudo-terminal, once shown by a
// headless session window (reader thread, port reads, emulator), each on a
// fresh call in the same run. The ratio is the window's share of the plain
// reader's rate.
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

long kFileBytes = 20L * 1024 * 1024;
// KELVANE_BENCH_MB overrides the size for a quick look.
const char* const kMarker = "END-OF-"
                            "CAT-42"; // what the shell prints after cat
const char* const kCommand = "cat %s; echo END-OF-CAT-$((6*7))\r";
const std::vector<std::string> kModem = {"-e", "/bin/sh", "--delay", "0.1"};

std::string dataFile;
double plainRate = 0;

bool MakeDataFile() {
    dataFile = "/tmp/kelvane-modem-bench-" + std::to_string(getpid()) + ".txt";
    std::FILE* f = std::fopen(dataFile.c_str(), "w");
    if (!f) return false;
    for (long written = 0, n = 0; written < kFileBytes; ++n) {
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

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reads fd until text came (or the line went); the bytes read.
long ReadUntil(int fd, const char* text, std::string* seen) {
    long total = 0;
    char buf[65536];
    std::string tail;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) break;
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got <= 0) break;
        total += got;
        tail.append(buf, size_t(got));
        if (seen) seen->append(buf, size_t(got));
        if (tail.find(text) != std::string::npos) break;
        if (tail.size() > 64) tail.erase(0, tail.size() - 64);
    }
    return total;
}

void PlainReader(benchmark::State& state) {
    for (auto _ : state) {
        TestPeer modem;
        if (!modem.StartHayesModem(kModem)) {
            state.SkipWithError("no modem fixture");
            return;
        }
        int fd = ::open(modem.PtyB().c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
        const char dial[] = "ATDT1\r";
        (void)!::write(fd, dial, sizeof dial - 1);
        ReadUntil(fd, "modem$ ", nullptr);
        char command[600];
        std::snprintf(command, sizeof command, kCommand, dataFile.c_str());
        auto start = std::chrono::steady_clock::now();
        (void)!::write(fd, command, std::strlen(command));
        long total = ReadUntil(fd, kMarker, nullptr);
        double s = Seconds(start);
        ::close(fd);
        state.SetIterationTime(s);
        state.counters["bytes"] = double(total);
        plainRate = double(total) / s;
        state.counters["MB/s"] = plainRate / 1e6;
    }
}

void SessionWindow(benchmark::State& state) {
    for (auto _ : state) {
        TestPeer modem;
        if (!modem.StartHayesModem(kModem)) {
            state.SkipWithError("no modem fixture");
            return;
        }
        std::string ini = modem.Directory() + "/kelvane.ini";
        std::ofstream(ini) << "[Ports]\nCOM6=" << modem.PtyB() << "\n";
        TestSession t(11);
        if (state.range(0)) t.AttachScreen();
        std::snprintf(t.s->iniPath, sizeof t.s->iniPath, "%s", ini.c_str());
        std::snprintf(t.s->hostName, sizeof t.s->hostName, "bench");
        std::snprintf(t.s->phone, sizeof t.s->phone, "1");
        std::snprintf(t.s->modemSetup, sizeof t.s->modemSetup, "ATE1V1");
        t.ctx->connectionType = CONNECTION_MODEM;
        t.ctx->port = 6;
        t.ctx->baud = 115200;
        t.ctx->byteSize = 8;
        t.ctx->toneDial = 1;
        t.ctx->dialTime = 20;
        if (ConnectCurrentHost(t.window, t.ctx) != 1 || !t.WaitForScreen("modem$ ", 20000)) {
            state.SkipWithError("no shell prompt");
            return;
        }
        char command[600];
        std::snprintf(command, sizeof command, kCommand, dataFile.c_str());
        auto start = std::chrono::steady_clock::now();
        t.Type(command);
        // The marker is on screen once everything before it was shown.
        bool done = t.WaitForScreen(kMarker, 600000);
        double s = Seconds(start);
        if (!done) {
            state.SkipWithError("the output did not end");
            return;
        }
        state.SetIterationTime(s);
        double rate = double(kFileBytes) / s;
        state.counters["MB/s"] = rate / 1e6;
        if (plainRate > 0) state.counters["ratio"] = rate / plainRate;
    }
}

} // namespace

BENCHMARK(PlainReader)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Argument 0: a window with no widget, which the emulator paints at once;
// 1: a window with a widget, as on screen, repainted through paint messages.
BENCHMARK(SessionWindow)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string runtime = "/tmp/kelvane-bench-rt-" + std::to_string(getpid());
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    QApplication app(argc, argv);
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    if (const char* mb = std::getenv("KELVANE_BENCH_MB"))
        kFileBytes = std::atol(mb) * 1024L * 1024L;
    if (!MakeDataFile()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(dataFile.c_str());
    return 0;
}
