// The library's option codes from the File Transfer bits, and the texts
// the message list leaves out.
#include "app/transfer/transfer.h"

#include <gtest/gtest.h>

namespace {

// Stands in the tables for an option whose code is not handed to the library.
constexpr int N = XFER_NOT_SET;

struct SendCase {
    int options;
    ZmodemSendCodes expected;
};

// Compares the eleven codes field by field. A field added to the struct has to be added here too,
// or a wrong value in it would go unnoticed.
bool operator==(const ZmodemSendCodes& a, const ZmodemSendCodes& b) {
    return a.noWindow == b.noWindow && a.subdirectories == b.subdirectories &&
           a.fullPath == b.fullPath && a.crashRecovery == b.crashRecovery &&
           a.blockBeforeWrite == b.blockBeforeWrite && a.newer == b.newer &&
           a.newerOrLonger == b.newerOrLonger && a.different == b.different &&
           a.protect == b.protect && a.clobber == b.clobber && a.append == b.append;
}

TEST(TransferOptions, ZmodemSendCodes) {
    // The first and last rows are no bits and all fifteen; the rows between split the bits into
    // groups, so a code in the wrong field shows. 2145 is 2048 + 64 + 32 + 1, and of these just 1
    // and 2048 produce a code.
    const SendCase cases[] = {
        {0, {N, N, N, N, N, N, N, N, N, N, N}},
        // The default: no window, strip and add CR (not the library's), zmclob.
        {2145, {1017, N, N, N, N, N, N, N, N, 1020, N}},
        {2 | 4 | 8 | 16, {N, 1009, 1005, 1014, 1015, N, N, N, N, N, N}},
        {128 | 256 | 512 | 1024 | 4096, {N, N, N, N, N, 1023, 1018, 1021, 1022, N, 1019}},
        {0x7fff, {1017, 1009, 1005, 1014, 1015, 1023, 1018, 1021, 1022, 1020, 1019}},
    };
    for (const SendCase& c : cases)
        EXPECT_TRUE(ZmodemSendCodesFor(c.options) == c.expected) << c.options;
}

TEST(TransferOptions, ZmodemReceiveAndKermitCodes) {
    // Bits 4, 8 and 16 give the same codes here as for sending. 8192 changes the Kermit mode
    // alone, and 2145 sets nothing on this side.
    struct Case {
        int options;
        int fullPath, crash, block, kermit;
    } cases[] = {
        {2145, N, N, N, 0},    {4, 1005, N, N, 0},  {8 | 16, N, 1014, 1015, 0},
        {8192, N, N, N, 1003}, {16384, N, N, N, 0},
    };
    for (const Case& c : cases) {
        ZmodemReceiveCodes r = ZmodemReceiveCodesFor(c.options);
        EXPECT_EQ(r.fullPath, c.fullPath) << c.options;
        EXPECT_EQ(r.crashRecovery, c.crash) << c.options;
        EXPECT_EQ(r.blockBeforeWrite, c.block) << c.options;
        EXPECT_EQ(KermitModeFor(c.options), c.kermit) << c.options;
    }
}

TEST(TransferOptions, MessageListLeavesOutTheChatter) {
    const char* dropped[] = {
        "Command Received ZRINIT", "Sending block 3",  "Read 1024 bytes", "ReadFileData",
        "ReadCrc32 bad",           "SendDataFrame",    "Sending a ZACK",  "Read 128",
        "Sending packet 4",        "Received block 9", "BackChannel data"};
    for (const char* t : dropped)
        EXPECT_TRUE(TransferMessageFiltered(t)) << t;
    // These sit close to the dropped texts: "Read 128" goes but "Reading" stays, and "read 5"
    // stays because case counts. Empty text is not filtered either.
    const char* kept[] = {"Receiving report.txt", "CRC error", "Reading", "read 5", ""};
    for (const char* t : kept)
        EXPECT_FALSE(TransferMessageFiltered(t)) << t;
}

} // namespace
