// Bytes per second from a real telnet server running cat of a 50 MB file:
// once into a headless session window (telnet engine, emulator and all),
// once read by a plain socket reader, in the same run. The ratio is the
// session's share of the plain reader's rate.
#include "app/net/net.h"
#include "app/net/telnet.h"
#include "app/session/session_control.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "tests/bench/cat_stream.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TestPeer* server = nullptr;

// The telnet engine answers the negotiation, then the plain reader takes
// the raw stream.
struct NegotiatingLink {
    int fd;
    std::string shown;
};

void PlainReader(benchmark::State& state) {
    for (auto _ : state) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(server->Port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            state.SkipWithError("connect failed");
            return;
        }
        auto t = std::make_unique<TelnetState>();
        TelnetStateReset(t.get());
        TelnetStateSetWindowSize(t.get(), 80, 24);
        TelnetBuildTerminalType("", 11);
        NegotiatingLink n{fd, {}};
        TelnetLink link{};
        link.owner = &n;
        link.send = [](void* o, const unsigned char* b, int c) {
            return int(::send(static_cast<NegotiatingLink*>(o)->fd, b, size_t(c), 0));
        };
        link.deliver = [](void* o, const unsigned char* b, int c) {
            static_cast<NegotiatingLink*>(o)->shown.append(reinterpret_cast<const char*>(b),
                                                           size_t(c));
        };
        unsigned char buf[65536];
        while (n.shown.find("# ") == std::string::npos) {
            ssize_t got = ::recv(fd, buf, sizeof buf, 0);
            if (got <= 0) break;
            TelnetProcess(t.get(), &link, buf, int(got));
        }
        std::string command = CatCommand();
        ::send(fd, command.c_str(), command.size(), 0);
        auto start = std::chrono::steady_clock::now();
        long total = 0;
        std::string tail;
        for (;;) {
            ssize_t got = ::recv(fd, buf, sizeof buf, 0);
            if (got <= 0) break;
            total += got;
            tail.append(reinterpret_cast<char*>(buf), size_t(got));
            if (tail.find(kCatMarker) != std::string::npos) break;
            if (tail.size() > 64) tail.erase(0, tail.size() - 64);
        }
        double s = SecondsSince(start);
        ::close(fd);
        SetPlainRate(state, total, s);
    }
}

void SessionWindow(benchmark::State& state) {
    for (auto _ : state) {
        TestSession t(11);
        if (state.range(0)) t.AttachScreen();
        t.TelnetHost("bench", "127.0.0.1", server->Port());
        if (ConnectCurrentHost(t.window, t.ctx) != 1 || !t.WaitForScreen("# ", 20000)) {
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
    TestPeer peer;
    if (!peer.StartTelnet()) {
        std::fprintf(stderr, "cannot start the telnet server: %s\n", peer.Problem().c_str());
        return 1;
    }
    server = &peer;
    return RunCatBenchmarks(argc, argv, "kelvane-bench-", 50L * 1024 * 1024);
}
