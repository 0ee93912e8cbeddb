// The Zmodem receiver on whatever a far end sends: the first byte sets how
// the bytes are split into reads (random splits), the rest is the line.
// Received files go to anonymous temporary files.
#include "libs/zel500/xfer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

const uint8_t* line;
size_t lineLeft;
unsigned splitSeed;

// Reads hand out the input in pieces; writes vanish; the end of the input
// is the far end hanging up.
int fuzzIo(int kind, int, unsigned char* buffer, int count, int) {
    if (kind == 2) return count;
    if (kind != 1) return int(lineLeft);
    if (lineLeft == 0) return -1;
    splitSeed = splitSeed * 1103515245u + 12345u;
    size_t piece = 1 + (splitSeed >> 16) % 97;
    size_t n = std::min({size_t(count), lineLeft, piece});
    std::copy(line, line + n, buffer);
    line += n;
    lineLeft -= n;
    return int(n);
}

FILE* anonymousFile(XferState*, char*, int) {
    return tmpfile();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    splitSeed = data[0];
    line = data + 1;
    lineLeft = size - 1;
    SetXferFileOpenFunctionPtr(anonymousFile);
    SerialPort* port = XferOpen(nullptr, 0, 100, fuzzIo);
    ZmodemReceiveCodes codes{};
    codes.fullPath = XFER_FULL_PATH;
    codes.crashRecovery = (data[0] & 1) ? XFER_CRASH_RECOVERY : XFER_NOT_SET;
    codes.blockBeforeWrite = XFER_NOT_SET;
    ZmodemReceiveWithOptions(port, nullptr, nullptr, codes, 0);
    _XferClose(port);
    return 0;
}
