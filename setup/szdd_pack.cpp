// szdd-pack SOURCE TARGET: stores a file SZDD-compressed, the form the setup
// expands. LZSS over a 4,096-byte window that starts filled with blanks at
// position 4,080; a flag byte announces eight items, bit set for a literal
// byte, clear for a two-byte match of 3 to 18 bytes. The stored file keeps
// the source's permission bits, so a program stays a program.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kWindow = 4096, kStart = 4096 - 16, kMinMatch = 3, kMaxMatch = 18;
// Farthest back a match may reach without the copy overwriting its source.
constexpr size_t kMaxDistance = kWindow - kMaxMatch;
constexpr int kChainSteps = 128;

std::uint32_t hash3(const std::uint8_t* p) {
    return (p[0] << 8 ^ p[1] << 4 ^ p[2]) & 0xfff;
}

std::string compress(const std::vector<std::uint8_t>& in) {
    std::string out("SZDD\x88\xf0\x27\x33"
                    "A",
                    9);
    out += '\0';
    for (int i = 0; i < 4; ++i)
        out += char((in.size() >> (8 * i)) & 0xff);

    std::vector<long> head(4096, -1), prev(in.size(), -1);
    size_t flagAt = 0;
    int items = 8;
    auto item = [&](bool literal) {
        if (items == 8) {
            flagAt = out.size();
            out += '\0';
            items = 0;
        }
        if (literal) out[flagAt] = char(out[flagAt] | (1 << items));
        ++items;
    };
    auto insert = [&](size_t i) {
        if (i + kMinMatch > in.size()) return;
        std::uint32_t h = hash3(&in[i]);
        prev[i] = head[h];
        head[h] = long(i);
    };
    size_t i = 0;
    while (i < in.size()) {
        size_t bestLength = 0, bestFrom = 0;
        if (i + kMinMatch <= in.size()) {
            long j = head[hash3(&in[i])];
            for (int step = 0; j >= 0 && step < kChainSteps; ++step, j = prev[size_t(j)]) {
                if (i - size_t(j) > kMaxDistance) break;
                size_t n = 0;
                while (n < kMaxMatch && i + n < in.size() && in[size_t(j) + n] == in[i + n])
                    ++n;
                if (n > bestLength) bestLength = n, bestFrom = size_t(j);
            }
        }
        if (bestLength >= kMinMatch) {
            item(false);
            size_t at = (bestFrom + kStart) % kWindow;
            out += char(at & 0xff);
            out += char(((at >> 4) & 0xf0) | (bestLength - kMinMatch));
            for (size_t k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        } else {
            item(true);
            out += char(in[i]);
            insert(i);
            ++i;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: szdd-pack SOURCE TARGET\n");
        return 2;
    }
    std::ifstream src(argv[1], std::ios::binary);
    if (!src) {
        std::fprintf(stderr, "szdd-pack: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> in((std::istreambuf_iterator<char>(src)), {});
    if (in.size() > 0xffffffffu) {
        std::fprintf(stderr, "szdd-pack: %s is too large\n", argv[1]);
        return 1;
    }
    std::string out = compress(in);
    std::ofstream dst(argv[2], std::ios::binary | std::ios::trunc);
    dst.write(out.data(), std::streamsize(out.size()));
    struct stat st;
    if (!dst.flush() || ::stat(argv[1], &st) != 0 || ::chmod(argv[2], st.st_mode & 0777) != 0) {
        std::fprintf(stderr, "szdd-pack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
