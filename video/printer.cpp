#include "video/printer.h"

#include "video/engine.h"
#include "video/notify.h"

#include <algorithm>
#include <cstring>

namespace {

// The sequences that end (or restart) printing, in the order they are
// tested, with the print mode each one leaves.
struct PrintEnd {
    const char* text;
    int length;
    int mode;
};
constexpr PrintEnd kPrintEnds[] = {
    {"\x1b[4i", 4, 0},
    {"\x1b[3i", 4, -3},
    {"\x1b[?4i", 5, 0},
    {"\x1b[5i", 4, 1},
};
constexpr int kPrintEndCount = 4;
constexpr int kLongestEnd = 5;

void ClearMatch(EmulatorState* es) {
    es->printMatchLength = 0;
    std::fill(es->printDetect, es->printDetect + kPrintEndCount, 0);
}

// The bytes of a partial match that did not become an end go to the
// printer after all: a controller passes everything but its end sequence.
void FlushPending(EmulatorState* es) {
    int n = std::clamp(es->printMatchLength, 0, kLongestEnd);
    for (int i = 0; i < n; ++i)
        PrinterPutByte(es, es->printPending[i]);
    ClearMatch(es);
}

void StartMatch(EmulatorState* es) {
    es->printPending[0] = kEsc;
    es->printMatchLength = 1;
    for (int k = 0; k < kPrintEndCount; ++k)
        es->printDetect[k] = 1;
}

// Tests b against the live candidates at the current position. Returns
// the index of a completed sequence, -1 while some are still alive and
// -2 when none is.
int MatchNext(EmulatorState* es, unsigned char b) {
    int m = es->printMatchLength;
    bool alive = false;
    for (int k = 0; k < kPrintEndCount; ++k) {
        if (!es->printDetect[k]) continue;
        const PrintEnd& e = kPrintEnds[k];
        if (m >= e.length || static_cast<unsigned char>(e.text[m]) != b) {
            es->printDetect[k] = 0;
            continue;
        }
        if (m == e.length - 1) return k;
        alive = true;
    }
    return alive ? -1 : -2;
}

void SetPrintMode(EmulatorState* es, int mode) {
    es->printMode = mode;
    SendNotify(es, NOTIFY_PRINTER, mode);
}

} // namespace

void PrinterPutByte(EmulatorState* es, unsigned char b) {
    if (es->printLength < 0) es->printLength = 0;
    if (es->printLength >= kPrintBufferSize) {
        SendNotify(es, NOTIFY_PRINT_BUFFER_FULL, 0);
        es->printLength = 0;
    }
    es->printBuffer[es->printLength++] = b;
}

int Vt220PrinterFilter(TerminalContext* ctx, const unsigned char* data, int length) {
    EmulatorState* es = ctx->emulator;
    if (!data || length <= 0) return 0;
    for (int i = 0; i < length; ++i) {
        unsigned char b = data[i];
        if (b == kEsc) {
            FlushPending(es);
            StartMatch(es);
            continue;
        }
        if (es->printMatchLength <= 0 || es->printMatchLength >= kLongestEnd) {
            FlushPending(es);
            PrinterPutByte(es, b);
            continue;
        }
        int k = MatchNext(es, b);
        if (k >= 0) {
            ClearMatch(es);
            SetPrintMode(es, kPrintEnds[k].mode);
            return i + 1;
        }
        if (k == -2) {
            FlushPending(es);
            PrinterPutByte(es, b);
        } else {
            es->printPending[es->printMatchLength++] = b;
        }
    }
    return length;
}

void Vt220MediaCopy(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    int at = std::clamp(es->paramIndex, 0, kParamLast);
    int last = es->params[at];
    ClearMatch(es);
    switch (last) {
    case 0:
        SendNotify(es, NOTIFY_PRINTER, 3);
        break;
    case 5:
        es->printLength = 0;
        SetPrintMode(es, at > 0 && es->params[at - 1] == -2 ? 2 : 1);
        break;
    case 4:
        SetPrintMode(es, 0);
        break;
    case 3:
        es->printMode = 0;
        SendNotify(es, NOTIFY_PRINTER, -3);
        break;
    case 6:
        // The host asks for a local program; the window decides.
        SendNotify(es, NOTIFY_PRINTER, -6);
        break;
    default:
        break;
    }
}
