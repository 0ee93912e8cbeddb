// SetEmulatorData against libvterm on the same streams, fed in the same
// 4 KiB blocks a socket read delivers. Compare the bytes_per_second of a
// stream's two rows; nothing here is asserted. The window/ rows run the
// same blocks into a terminal with an (offscreen) window: its paint
// messages, once a frame as on the screen, are part of the time.
#include "streams.h"

#include "platform/widget.h"
#include "platform/window.h"
#include "video/font.h"
#include "video/render.h"
#include "video/selection.h"
#include "video/tools/headless.h"
#include "video/zelvideo.h"

#include <benchmark/benchmark.h>
#include <vterm.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// 4 << 20 is 4,194,304 bytes, or 1,024 blocks of kBlock.
constexpr size_t kStreamBytes = 4 << 20;
constexpr int kBlock = 4096;

// Builds each stream on first use and keeps it, so the rows compared for a stream read the same
// bytes. The enum value is the index, so a sixth stream needs a larger array.
const std::string& StreamBytes(Stream s) {
    static std::string cache[5];
    std::string& c = cache[int(s)];
    if (c.empty()) c = MakeStream(s, kStreamBytes);
    return c;
}

void Zelvideo(benchmark::State& state, Stream s) {
    // A copy, because SetEmulatorData takes a pointer to non-const bytes. It is made outside the
    // timed loop.
    std::string data = StreamBytes(s);
    HeadlessOptions o;
    o.recordNotifications = false;
    HeadlessTerminal* t = HeadlessCreate(o);
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    for (auto _ : state) {
        // The last block may be short: 10,000 bytes go in as 4,096, 4,096 and 1,808.
        for (size_t off = 0; off < data.size(); off += kBlock)
            SetEmulatorData(t->ctx, bytes + off, int(std::min<size_t>(kBlock, data.size() - off)));
    }
    // The total over all iterations, from which the library works out bytes_per_second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    HeadlessDestroy(t);
}

void Libvterm(benchmark::State& state, Stream s) {
    const std::string& data = StreamBytes(s);
    VTerm* vt = vterm_new(24, 80);
    // With UTF-8 off, libvterm takes the stream as single-byte characters.
    vterm_set_utf8(vt, 0);
    // Asking for the screen layer makes libvterm keep a cell buffer as well as parse. The layer
    // belongs to vt, and vterm_free releases it.
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        for (size_t off = 0; off < data.size(); off += kBlock)
            vterm_input_write(vt, data.data() + off, std::min<size_t>(kBlock, data.size() - off));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    vterm_free(vt);
}

// An 80x24 terminal in a window of its own, painted as the program paints.
struct WindowedTerminal {
    HWND hwnd = nullptr;
    TerminalContext ctx{};
    EmulatorState es{};
    // The context points into this object, at es, chars and attrs, so a WindowedTerminal must not
    // be copied or moved once it is built.
    unsigned char chars[kLiveCells] = {};
    CellAttr attrs[kLiveCells] = {};

    // The window procedure gets only a window handle and finds its terminal here, so only one
    // WindowedTerminal can be in use at a time.
    static WindowedTerminal*& Current() {
        static WindowedTerminal* t = nullptr;
        return t;
    }
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
        WindowedTerminal* t = Current();
        if (msg != WM_PAINT || !t) return 0;
        RECT area;
        HDC dc = BeginPaint(hwnd, &area);
        // Starts from all rows; an update area with some width narrows the range to the rows it
        // meets.
        int from = 0, to = t->ctx.rows;
        if (area.right > area.left) RowsMeeting(&t->ctx, area, &from, &to);
        PaintTTYRows(hwnd, dc, &t->ctx, from, to);
        EndPaint(hwnd, dc);
        ResetHighLightRows(hwnd, &t->ctx, from, to);
        return 0;
    }
    WindowedTerminal() {
        // A static local, so the class is registered once although each run of Windowed builds a
        // new terminal.
        static bool registered = RegisterWindowClass("BenchTerminal", Proc);
        (void)registered;
        // Set before the window exists, so Proc can find the terminal from the first message on.
        Current() = this;
        hwnd = CreateWindowOf("BenchTerminal", "bench", nullptr, nullptr);
        ctx.emulator = &es;
        ctx.charsBase = ctx.chars = chars;
        ctx.attrsBase = ctx.attrs = attrs;
        ctx.rows = 24;
        ctx.cols = 80;
        ctx.scrollLines = 100;
        ctx.autoWrap = 1;
        ctx.emulationSetting = EMU_VT100;
        ctx.logFont.lfHeight = -16;
        std::snprintf(ctx.logFont.lfFaceName, sizeof ctx.logFont.lfFaceName, "DejaVu Sans Mono");
        // Gives the entries differing colours by formula: entry 3 is RGB(30, 225, 111).
        for (int i = 0; i < kPaletteSize; ++i)
            ctx.palette[i] = RGB(i * 10, 255 - i * 10, (i * 37) & 255);
        es.hwndNotify = hwnd;
        es.fastScroll = 1;
        new SurfaceWidget(hwnd);
        SetClientSize(hwnd, 80 * 10, 24 * 19);
        CreateTTYInfo(hwnd, &ctx);
        InstallFont(&ctx);
        // The client size set above is provisional. After InstallFont the widget is fitted to the
        // context's text size.
        WindowWidget(hwnd)->resize(ctx.textWidth, ctx.textHeight);
        SetEmulatorMode(&es, EMU_VT100);
        ctx.blankAttr = kNormalAttrVt;
        SetEmulatorDefaults(&ctx, int(ctx.blankAttr), ctx.rows, ctx.cols, ctx.scrollLines);
        ctx.connected = 1;
        ctx.caretVisible = 1;
        CreateTheCurser(hwnd, &ctx);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        SetFocus(hwnd);
    }
    ~WindowedTerminal() {
        // Cleared first, so a WM_PAINT that arrives during the teardown returns without touching
        // the terminal. The window goes last because earlier steps still use its handle.
        Current() = nullptr;
        RemoveFont(&ctx);
        DestroyTTYInfo(hwnd, &ctx);
        CloseEmulatorScreen(&es);
        DestroyWindow(hwnd);
    }
};

void Windowed(benchmark::State& state, Stream s) {
    std::string data = StreamBytes(s);
    auto t = std::make_unique<WindowedTerminal>();
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    for (auto _ : state) {
        // A pass of the message pump after each block, as between socket
        // reads; the last frame is painted before the clock stops.
        for (size_t off = 0; off < data.size(); off += kBlock) {
            SetEmulatorData(&t->ctx, bytes + off, int(std::min<size_t>(kBlock, data.size() - off)));
            // Lets pending paint messages run inside the timed loop; without it the row would
            // measure little more than the emulator.
            PumpMessages();
        }
        UpdateWindow(t->hwnd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void Register() {
    // Registers three rows per stream under a shared ending, so --benchmark_filter can pick one
    // stream or one prefix such as "window/".
    for (Stream s : {Stream::PlainText, Stream::SgrAndAddressing, Stream::Scrolling,
                     Stream::MixedLog, Stream::DenseCells}) {
        std::string name = StreamName(s);
        benchmark::RegisterBenchmark(("zelvideo/" + name).c_str(), Zelvideo, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("libvterm/" + name).c_str(), Libvterm, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("window/" + name).c_str(), Windowed, s)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window rows create widgets, so the application object must exist before the benchmarks
    // run and outlive them.
    QApplication app(argc, argv);
    Register();
    // Takes the benchmark flags out of argv and must come before the run, which applies them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
