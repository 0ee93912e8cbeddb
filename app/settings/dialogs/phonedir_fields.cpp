/*
 * Turns serial settings into short texts and back. Both directions share the two tables below,
 * where the position of a letter or text is the stored number, so their order must not change.
 */
#include "app/settings/dialogs/phonedir_fields.h"

#include "video/context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr char kParityLetters[] = "NOEMS";
const char* const kStopTexts[] = {"1.0", "1.5", "2.0"};
} // namespace

void ModemFieldsFromValues(int baud, int parity, int byteSize, int stopBits, ModemFieldTexts* out) {
    std::snprintf(out->baud, sizeof out->baud, "%d", baud);
    // Values out of range show as defaults: N, 8 data bits and 1.0 stop bits.
    out->parity[0] = parity >= 0 && parity <= 4 ? kParityLetters[parity] : 'N';
    out->parity[1] = 0;
    out->dataBits[0] = char('0' + (byteSize >= 5 && byteSize <= 8 ? byteSize : 8));
    out->dataBits[1] = 0;
    std::snprintf(out->stopBits, sizeof out->stopBits, "%s",
                  kStopTexts[stopBits >= 0 && stopBits <= 2 ? stopBits : 0]);
}

void ModemFieldsToContext(TerminalContext* ctx, const char* baud, const char* parity,
                          const char* dataBits, const char* stopBits) {
    long b = std::strtol(baud, nullptr, 10);
    if (b > 0 && b <= 1000000) ctx->baud = int(b);
    // The empty text is tested first because strchr also finds the closing null, which would give
    // parity 5.
    const char* p = parity[0] ? std::strchr(kParityLetters, parity[0]) : nullptr;
    if (p) ctx->parity = std::uint8_t(p - kParityLetters);
    if (dataBits[0] >= '5' && dataBits[0] <= '8') ctx->byteSize = std::uint8_t(dataBits[0] - '0');
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(stopBits, kStopTexts[i]) == 0) ctx->stopBits = std::uint8_t(i);
}
