// Zmodem throughput of a 20 MB random file (KELVANE_ZMODEM_BENCH_BYTES
// overrides) over a socat pty pair, each case on a fresh pair in the same
// run: lrzsz's sz into rz, sz into our receive, our send into rz. The time
// runs from the start until the receiving side has ended. The ratios to
// sz->rz are printed at the end.
#include "libs/zel500/xfer.h"
#include "tests/support/peers.h"
#include "tests/unit/zel500/zmodem_peer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;
using namespace zmpeer;

namespace {

// Made and filled by main before the cases run, and shared by them as the source of data.bin.
fs::path dataDir;
long dataBytes = 20L * 1024 * 1024;
// Bytes and seconds by case, over all iterations.
std::map<std::string, std::pair<double, double>> totals;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Compares the length only. A missing file does not throw but gives the largest uintmax_t, which
// counts as not arrived.
bool sameAsSent(const fs::path& got) {
    std::error_code ec;
    return fs::file_size(got, ec) == uintmax_t(dataBytes);
}

// A failed transfer is skipped and adds nothing to totals, so the closing ratios rest on whole
// files only.
void record(benchmark::State& state, const char* name, double seconds, bool ok) {
    if (!ok) {
        state.SkipWithError("the file did not arrive whole");
        return;
    }
    state.SetIterationTime(seconds);
    state.counters["MB/s"] = double(dataBytes) / seconds / 1e6;
    totals[name].first += double(dataBytes);
    totals[name].second += seconds;
}

// A fresh pair and an empty receiving directory for one case.
struct Case {
    TestPeer pair;
    fs::path in;
    // Reports nothing itself; on false the caller records the skip.
    bool Start() {
        if (!pair.StartPtyPair()) return false;
        in = fs::path(pair.Directory()) / "in";
        fs::create_directories(in);
        return true;
    }
};

void SzToRz(benchmark::State& state) {
    for (auto _ : state) {
        Case c;
        if (!c.Start()) return state.SkipWithError("no pty pair");
        // The receiver is launched before the clock starts, so only the start of sz is timed here.
        Child rz = RzOnPty(c.pair.PtyB(), {}, c.in.string());
        SzOnPty sz;
        auto start = std::chrono::steady_clock::now();
        sz.Start(c.pair.PtyA(), {"data.bin"}, dataDir.string());
        // The clock is read when rz has ended. sz is waited for afterwards, outside the time.
        rz.Wait(600000);
        double s = secondsSince(start);
        sz.Wait(10000, nullptr);
        record(state, "sz->rz", s, sameAsSent(c.in / "data.bin"));
    }
}

void SzToOurs(benchmark::State& state) {
    for (auto _ : state) {
        Case c;
        if (!c.Start()) return state.SkipWithError("no pty pair");
        fs::path old = fs::current_path();
        // Our receive takes no directory here, and the file is checked in c.in, so the process
        // moves there and goes back before the result is recorded.
        fs::current_path(c.in);
        SerialPort* port = OpenOurEnd(c.pair.PtyB());
        SzOnPty sz;
        auto start = std::chrono::steady_clock::now();
        sz.Start(c.pair.PtyA(), {"data.bin"}, dataDir.string());
        int r = ZmodemReceiveWithOptions(port, nullptr, nullptr, NoReceiveCodes(), 0);
        double s = secondsSince(start);
        // sz is waited for while our end is still open; the port is closed only after that.
        sz.Wait(10000, port);
        PortClose(port);
        fs::current_path(old);
        // The file is looked at only if our receive returned 0.
        record(state, "sz->ours", s, r == 0 && sameAsSent(c.in / "data.bin"));
    }
}

void OursToRz(benchmark::State& state) {
    for (auto _ : state) {
        Case c;
        if (!c.Start()) return state.SkipWithError("no pty pair");
        SerialPort* port = OpenOurEnd(c.pair.PtyB());
        std::string file = (dataDir / "data.bin").string();
        auto start = std::chrono::steady_clock::now();
        // Launched after the clock starts, so the start of rz is part of this case's time.
        Child rz = RzOnPty(c.pair.PtyA(), {}, c.in.string());
        int r = ZmodemSendWithOptions(port, file.c_str(), nullptr, nullptr, NoSendCodes(), 0);
        // Our send returning does not end the measurement: the time runs on until rz has finished.
        rz.Wait(600000);
        double s = secondsSince(start);
        PortClose(port);
        record(state, "ours->rz", s, r == 0 && sameAsSent(c.in / "data.bin"));
    }
}

} // namespace

// Times come from record(), not from the library's own clock.
BENCHMARK(SzToRz)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SzToOurs)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OursToRz)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Read before the file is made, because this value sets both its size and the size that
    // sameAsSent expects.
    if (const char* bytes = std::getenv("KELVANE_ZMODEM_BENCH_BYTES")) dataBytes = std::atol(bytes);
    char tmpl[] = "/tmp/kelvane-zmodem-bench-XXXXXX";
    dataDir = mkdtemp(tmpl);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the first transfer.
    std::ofstream(dataDir / "data.bin", std::ios::binary) << EveryByte(size_t(dataBytes), 99);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Total bytes over total seconds, so slow iterations weigh more than in a mean of rates: 20 MB
    // in 2 s and again in 3 s give 8 MB/s. A case that was filtered out or failed throughout has
    // no seconds and gives 0.
    auto rate = [](const char* name) {
        auto& t = totals[name];
        return t.second > 0 ? t.first / t.second : 0.0;
    };
    // Without a reference rate there is nothing to divide by, and no ratio is printed.
    if (rate("sz->rz") > 0)
        for (const char* name : {"sz->ours", "ours->rz"})
            std::printf("%s / sz->rz: %.2f\n", name, rate(name) / rate("sz->rz"));
    fs::remove_all(dataDir);
    return 0;
}
