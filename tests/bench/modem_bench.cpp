// Bytes per second of a 20 MB cat from the shell behind the modem fixture:
// once read by a plain reader of the pseudo-terminal, once shown by a
// headless session window (reader thread, port reads, emulator), each on a
// fresh call in the same run. The ratio is the window's share of the plain
// reader's rate.
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "tests/bench/cat_stream.h"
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

const std::vector<std::string> kModem = {"-e", "/bin/sh", "--delay", "0.1"};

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
        std::string command = CatCommand();
        auto start = std::chrono::steady_clock::now();
        (void)!::write(fd, command.c_str(), command.size());
        long total = ReadUntil(fd, kCatMarker, nullptr);
        double s = SecondsSince(start);
        ::close(fd);
        SetPlainRate(state, total, s);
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
        TimeCatOnScreen(state, t);
    }
}

} // namespace

BENCHMARK(PlainReader)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Argument 0: a window with no widget, painted once per pass of the pump;
// 1: a window with a widget, as on screen, repainted through paint messages.
BENCHMARK(SessionWindow)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunCatBenchmarks(argc, argv, "kelvane-modem-bench-", 20L * 1024 * 1024);
}
