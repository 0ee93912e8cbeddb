// The library's option codes from the transferOptions bits, and the texts
// the message list leaves out.
#include "app/transfer/transfer.h"

#include <cstring>

namespace {

// Turns the transferOptions bits into the serial library's option codes and picks out the messages
// not worth listing. The code helper takes a bit number, not a mask: options 8 with bit 3 gives
// XFER_CRASH_RECOVERY, options 0 gives XFER_NOT_SET. Nothing here keeps state.
int code(int options, int bit, int value) {
    return options & (1 << bit) ? value : XFER_NOT_SET;
}

} // namespace

ZmodemSendCodes ZmodemSendCodesFor(int options) {
    ZmodemSendCodes c{};
    c.noWindow = code(options, 0, XFER_NO_WINDOW);
    c.subdirectories = code(options, 1, XFER_SUBDIRECTORIES);
    c.fullPath = code(options, 2, XFER_FULL_PATH);
    c.crashRecovery = code(options, 3, XFER_CRASH_RECOVERY);
    c.blockBeforeWrite = code(options, 4, XFER_BLOCK_BEFORE_WRITE);
    c.newer = code(options, 7, XFER_ZM_NEWER);
    c.newerOrLonger = code(options, 8, XFER_ZM_NEWER_OR_LONGER);
    c.different = code(options, 9, XFER_ZM_DIFFERENT);
    c.protect = code(options, 10, XFER_ZM_PROTECT);
    c.clobber = code(options, 11, XFER_ZM_CLOBBER);
    c.append = code(options, 12, XFER_ZM_APPEND);
    return c;
}

// Reads bits 2 to 4 only; bits 7 to 12 affect sending alone.
ZmodemReceiveCodes ZmodemReceiveCodesFor(int options) {
    ZmodemReceiveCodes c{};
    c.fullPath = code(options, 2, XFER_FULL_PATH);
    c.crashRecovery = code(options, 3, XFER_CRASH_RECOVERY);
    c.blockBeforeWrite = code(options, 4, XFER_BLOCK_BEFORE_WRITE);
    return c;
}

// XOPT_KERMIT_TEXT is already a mask, so it is tested directly and not through code.
int KermitModeFor(int options) {
    return options & XOPT_KERMIT_TEXT ? XFER_KERMIT_TEXT : 0;
}

bool TransferMessageFiltered(const char* text) {
    static const char* const kChatter[] = {
        "Command Received", "Sending block",  "Read ",          "ReadFileData",
        "ReadCrc32",        "SendDataFrame",  "Sending a ZACK", "Read 128",
        "Sending packet",   "Received block", "BackChannel",
    };
    // Null counts as filtered, which lets TransferMessage drop it without a check of its own.
    if (!text) return true;
    for (const char* prefix : kChatter)
        if (std::strncmp(text, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}
