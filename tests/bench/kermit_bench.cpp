// Seconds for a 5 MB binary file (KELVANE_BENCH_MB to change it) over a
// socat pty pair: C-Kermit to C-Kermit first, then C-Kermit to our receive
// and our send to C-Kermit, each on a fresh pair in the same run. The ratio
// counter is our rate over C-Kermit's own.
#include "libs/zel500/xfer.h"
#include "tests/support/peers.h"
#include "tests/unit/zel500/far_program.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// report() sets this on each good iteration of the C-Kermit pair, so it holds the rate of the
// latest one. It stays 0 when that case is filtered out or skipped, and no ratio is given then.
double referenceRate = 0; // bytes per second, C-Kermit to C-Kermit

long dataBytes() {
    const char* mb = std::getenv("KELVANE_BENCH_MB");
    // atol turns text that is not a number into 0, so an unset, malformed, zero or negative value
    // all end at 5. A megabyte here is 1000000 bytes: the default gives 5000000.
    long n = mb ? std::atol(mb) : 5;
    return (n > 0 ? n : 5) * 1000000L;
}

// The data file in dir/name: random bytes, every value.
void makeData(const fs::path& file) {
    // The fixed seed gives the same bytes on each run, so every transfer has the same number of
    // control characters to quote.
    std::mt19937 rng(11);
    std::string s(size_t(dataBytes()), '\0');
    for (char& c : s)
        c = char(rng() & 0xff);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // sender opens it.
    std::ofstream(file, std::ios::binary) << s;
}

std::vector<std::string> ckermit(const std::string& line, std::vector<std::string> action) {
    // -Y leaves the user's init file unread, so personal settings do not change the figures. The
    // caller's action goes after the line and speed.
    std::vector<std::string> argv = {FindProgram("kermit"), "-Y", "-q", "-l", line, "-b", "115200"};
    argv.insert(argv.end(), action.begin(), action.end());
    return argv;
}

struct Bench {
    // Each case declares its Bench before its far programs, so they are destroyed first and the
    // pair outlives them.
    TestPeer pair;
    fs::path root;
    // On false the skip is already recorded, and the caller only has to return. root is set only
    // once the pair is up.
    bool Start(benchmark::State& state) {
        if (FindProgram("kermit").empty()) {
            state.SkipWithError("C-Kermit is not installed");
            return false;
        }
        if (!pair.StartPtyPair()) {
            state.SkipWithError(pair.Problem().c_str());
            return false;
        }
        root = pair.Directory();
        // The receiver works in a and the sender in b, so both can use the name data.bin without
        // meeting.
        fs::create_directories(root / "a");
        fs::create_directories(root / "b");
        makeData(root / "b" / "data.bin");
        return true;
    }
    bool Arrived(benchmark::State& state, const fs::path& file) {
        // With the error code a missing file does not throw: file_size returns the largest
        // uintmax_t, which differs from the wanted size. Only the length is compared, not the
        // bytes.
        std::error_code ec;
        if (fs::file_size(file, ec) == uintmax_t(dataBytes())) return true;
        state.SkipWithError("the file did not arrive whole");
        return false;
    }
};

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The counters are overwritten on each call, so the last iteration's values are shown. For example
// 5000000 bytes in 2 s give 2.5 MB/s, and with a reference of 5 MB/s the ratio is 0.5.
void report(benchmark::State& state, double seconds, bool reference) {
    state.SetIterationTime(seconds);
    double rate = double(dataBytes()) / seconds;
    state.counters["MB/s"] = rate / 1e6;
    if (reference)
        referenceRate = rate;
    else if (referenceRate > 0)
        state.counters["ratio"] = rate / referenceRate;
}

void CKermitToCKermit(benchmark::State& state) {
    for (auto _ : state) {
        Bench b;
        if (!b.Start(state)) return;
        FarProgram receiver(ckermit(b.pair.PtyA(), {"-i", "-r"}), b.root / "a");
        usleep(500000); // the receiver opens its line before the clock starts
        auto start = std::chrono::steady_clock::now();
        FarProgram sender(ckermit(b.pair.PtyB(), {"-i", "-s", "data.bin"}), b.root / "b");
        // Both ends are waited for before the clock is read, so the closing exchange is part of
        // the time.
        sender.Wait(600000);
        receiver.Wait(600000);
        double s = secondsSince(start);
        if (!b.Arrived(state, b.root / "a" / "data.bin")) return;
        report(state, s, true);
    }
}

SerialPort* openPort(const std::string& path) {
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the benchmark.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    return PortOpenMSWin32Tapi(fd, 115200, 'N', 8, 1);
}

void CKermitToOurReceive(benchmark::State& state) {
    for (auto _ : state) {
        Bench b;
        if (!b.Start(state)) return;
        fs::path old = fs::current_path();
        // Our receive is given no directory, and the file is looked for in a, so the process works
        // there during the transfer. The old directory is restored before either way out below.
        fs::current_path(b.root / "a");
        SerialPort* port = openPort(b.pair.PtyA());
        auto start = std::chrono::steady_clock::now();
        FarProgram sender(ckermit(b.pair.PtyB(), {"-i", "-s", "data.bin"}), b.root / "b");
        int r = KermitReceiveWithOptions(port, nullptr, nullptr, 0, 0);
        // Read as soon as our receive returns; the sender's own exit is not counted.
        double s = secondsSince(start);
        sender.Wait(30000);
        PortClose(port);
        fs::current_path(old);
        // A failed receive is reported first, and the || below then skips Arrived(), which would
        // report a second error.
        if (r != 0) state.SkipWithError("the receive failed");
        if (r != 0 || !b.Arrived(state, b.root / "a" / "data.bin")) return;
        report(state, s, false);
    }
}

void OurSendToCKermit(benchmark::State& state) {
    for (auto _ : state) {
        Bench b;
        if (!b.Start(state)) return;
        SerialPort* port = openPort(b.pair.PtyA());
        FarProgram receiver(ckermit(b.pair.PtyB(), {"-i", "-r"}), b.root / "a");
        usleep(500000);
        auto start = std::chrono::steady_clock::now();
        std::string file = (b.root / "b" / "data.bin").string();
        int r = KermitSendWithOptions(port, file.c_str(), nullptr, nullptr, 0, 0);
        // The receiver's end belongs to the time, as in the reference case: our send may return
        // before the other side has finished with the file.
        receiver.Wait(30000);
        double s = secondsSince(start);
        PortClose(port);
        if (r != 0) state.SkipWithError("the send failed");
        if (r != 0 || !b.Arrived(state, b.root / "a" / "data.bin")) return;
        report(state, s, false);
    }
}

} // namespace

// Benchmarks run in the order they are registered, so this one has to stay first for the ratios to
// have a reference. Manual time makes the library use the seconds given to SetIterationTime.
BENCHMARK(CKermitToCKermit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CKermitToOurReceive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OurSendToCKermit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
