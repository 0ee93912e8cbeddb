// Host bytes into SetEmulatorData under every emulation number, in random
// block splits, with the switches the main program may flip between blocks.
//
// Input: byte 0 picks the emulation, byte 1 holds switches, byte 2 seeds
// the block sizes; the rest is the host data.
#include "video/tools/headless.h"
#include "video/zelvideo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const int kEmulations[] = {11, 1, 2, 3, 4, 5, 10, 12, 13, 14, 15, 16, 0, 7, 99, -1};

enum : std::uint8_t {
    SLOW_SCROLL = 1,
    HOLD = 2,
    C1_CONTROLS = 4,
    SMALL_SCREEN = 8,
    WIDE_SCREEN = 16,
    FORCE_CR = 32,
    BOLD_OVERRIDE = 64,
    DISCARD = 128,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    HeadlessOptions o;
    o.emulation = kEmulations[data[0] % (sizeof kEmulations / sizeof kEmulations[0])];
    std::uint8_t flags = data[1];
    std::uint32_t seed = data[2] | 0x100u;
    o.fastScroll = !(flags & SLOW_SCROLL);
    o.rows = flags & SMALL_SCREEN ? 3 : 24;
    o.cols = flags & WIDE_SCREEN ? 132 : (flags & SMALL_SCREEN ? 5 : 80);
    o.scrollLines = flags & SMALL_SCREEN ? 2 : 100;
    // The host options ride on the seed byte; the flags byte is full.
    o.altScreen = (data[2] & 1) != 0;
    o.reverseSwaps = (data[2] & 2) != 0;
    o.xtermSequences = (data[2] & 4) != 0;
    HeadlessTerminal* t = HeadlessCreate(o);
    if (!t) return 0;
    t->es->c1Controls = flags & C1_CONTROLS ? 1 : 0;
    t->es->forceCr = flags & FORCE_CR ? 1 : 0;
    t->es->boldOverride = flags & BOLD_OVERRIDE ? 1 : 0;
    std::vector<unsigned char> bytes(data + 3, data + size);
    std::size_t off = 0;
    int round = 0;
    while (off < bytes.size()) {
        seed = seed * 1103515245u + 12345u;
        std::size_t n = 1 + (seed >> 16) % 64;
        if (n > bytes.size() - off) n = bytes.size() - off;
        t->es->hold = (flags & HOLD) && (round % 3 == 0);
        if ((flags & DISCARD) && round % 5 == 4) t->ctx->discardInput = 1;
        HeadlessFeed(t, bytes.data() + off, int(n), 0);
        if (t->es->heldLength > 0) { // resume as the main program does
            t->es->hold = 0;
            HeadlessFeed(t, t->es->heldData, t->es->heldLength, 0);
        }
        off += n;
        ++round;
    }
    HeadlessDestroy(t);
    return 0;
}
