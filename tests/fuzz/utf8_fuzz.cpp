// The UTF-8 decoder on host bytes: every character it gives is a scalar
// value that encodes back to the bytes it came from (or U+FFFD), the result
// does not depend on where the reads were split, and the screen of a UTF-8
// host is the same whole and byte by byte.
#include "video/tools/headless.h"
#include "video/utf8_decode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::u32string Decode(const std::uint8_t* data, std::size_t size) {
    Utf8Decoder d{};
    std::u32string out;
    for (std::size_t i = 0; i < size; ++i) {
        char32_t c = 0;
        int r = Utf8Feed(&d, data[i], &c);
        if (r == UTF8_MORE) continue;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) std::abort();
        out.push_back(c);
        if (r == UTF8_RETRY) --i; // the byte again, now as a start
    }
    if (Utf8CutShort(&d)) out.push_back(kReplacementChar);
    return out;
}

// Valid input decodes to what encodes back to it.
void CheckRoundTrip(const std::u32string& chars, const std::uint8_t* data, std::size_t size) {
    if (chars.find(kReplacementChar) != std::u32string::npos) return;
    std::string again;
    for (char32_t c : chars) {
        char b[4];
        int n = Utf8Encode(c, b);
        if (n == 0) std::abort();
        again.append(b, std::size_t(n));
    }
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
}

std::string Screen(const std::uint8_t* data, std::size_t size, int block) {
    HeadlessOptions o;
    o.utf8 = true;
    o.recordNotifications = false;
    o.rows = 6;
    o.cols = 40;
    HeadlessTerminal* t = HeadlessCreate(o);
    if (!t) return {};
    std::vector<unsigned char> copy(data, data + size);
    HeadlessFeed(t, copy.data(), int(copy.size()), block);
    std::string dump = HeadlessDump(t, DumpFlags{true, false, false});
    HeadlessDestroy(t);
    return dump;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    std::u32string chars = Decode(data, size);
    CheckRoundTrip(chars, data, size);
    std::string whole = Screen(data, size, 0); // any bytes, sequences too
    // Escape sequences carry their own state; the split test covers text.
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] == 0x1B || data[i] == 0x05 || (data[i] >= 0x80 && data[i] < 0xA0)) return 0;
    if (whole != Screen(data, size, 1)) std::abort();
    return 0;
}
