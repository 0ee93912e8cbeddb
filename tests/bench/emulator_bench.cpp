// SetEmulatorData against libvterm on the same streams, fed in the same
// 4 KiB blocks a socket read delivers. Compare the bytes_per_second of a
// stream's two rows; nothing here is asserted.
#include "streams.h"

#include "video/tools/headless.h"
#include "video/zelvideo.h"

#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <string>

namespace {

constexpr size_t kStreamBytes = 4 << 20;
constexpr int kBlock = 4096;

const std::string& StreamBytes(Stream s) {
    static std::string cache[4];
    std::string& c = cache[int(s)];
    if (c.empty()) c = MakeStream(s, kStreamBytes);
    return c;
}

void Zelvideo(benchmark::State& state, Stream s) {
    std::string data = StreamBytes(s);
    HeadlessOptions o;
    o.recordNotifications = false;
    HeadlessTerminal* t = HeadlessCreate(o);
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    for (auto _ : state) {
        for (size_t off = 0; off < data.size(); off += kBlock)
            SetEmulatorData(t->ctx, bytes + off, int(std::min<size_t>(kBlock, data.size() - off)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    HeadlessDestroy(t);
}

void Libvterm(benchmark::State& state, Stream s) {
    const std::string& data = StreamBytes(s);
    VTerm* vt = vterm_new(24, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        for (size_t off = 0; off < data.size(); off += kBlock)
            vterm_input_write(vt, data.data() + off, std::min<size_t>(kBlock, data.size() - off));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    vterm_free(vt);
}

void Register() {
    for (Stream s :
         {Stream::PlainText, Stream::SgrAndAddressing, Stream::Scrolling, Stream::MixedLog}) {
        std::string name = StreamName(s);
        benchmark::RegisterBenchmark(("zelvideo/" + name).c_str(), Zelvideo, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("libvterm/" + name).c_str(), Libvterm, s)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
