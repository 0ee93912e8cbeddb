// The DES functions against published DES vectors, and what the schedule
// flag and the stream position mean.
#include "libs/deslog/deslog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

// Runs the DES functions over one key, one start vector and one 24-byte text, and compares the
// results with fixed bytes. A schedule made from the key goes into DesBlock, where the schedule's
// own flag sets the direction, or into DesStream, where the last argument does. DesStream keeps
// its state in the caller's feedback register and in the position it returns, so both must be
// handed on from call to call. The tests free each schedule they make.
const unsigned char kKey[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
const unsigned char kIv[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xab, 0xcd, 0xef};
const char kPlain[] = "Now is the time for all ";

std::vector<unsigned char> bytes(const char* text) {
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

TEST(DesLibrary, BlockEnciphersWithFlagZeroAndDeciphersWithOtherFlags) {
    DesSchedule enc = DesMakeSchedule(0, kKey, 8, 0);
    DesSchedule dec = DesMakeSchedule(0, kKey, 8, 1);
    ASSERT_NE(enc, nullptr);
    ASSERT_NE(dec, nullptr);
    const unsigned char want[8] = {0x3f, 0xa4, 0x0e, 0x8a, 0x98, 0x4d, 0x48, 0x15};
    unsigned char out[8];
    unsigned char back[8];
    // Only the first 8 bytes of the text, "Now is t", are used. The same call deciphers below,
    // with nothing but the schedule changed.
    DesBlock(out, reinterpret_cast<const unsigned char*>(kPlain), enc);
    EXPECT_EQ(std::memcmp(out, want, 8), 0);
    DesBlock(back, out, dec);
    EXPECT_EQ(std::memcmp(back, kPlain, 8), 0);
    DesFreeSchedule(enc);
    DesFreeSchedule(dec);
}

TEST(DesLibrary, ScheduleNeedsAnEightByteKeyAndReservedZero) {
    // The arguments are the reserved zero, the key, its length and the flag. A wrong one gives a
    // null schedule, and freeing null is allowed.
    EXPECT_EQ(DesMakeSchedule(0, kKey, 7, 0), nullptr);
    EXPECT_EQ(DesMakeSchedule(1, kKey, 8, 0), nullptr);
    EXPECT_EQ(DesMakeSchedule(0, nullptr, 8, 0), nullptr);
    DesFreeSchedule(nullptr);
}

TEST(DesLibrary, StreamIsCfb64AndCarriesItsPositionAcrossCalls) {
    // The flag does not matter to the stream.
    for (int flag : {0, 1}) {
        DesSchedule s = DesMakeSchedule(0, kKey, 8, flag);
        const unsigned char want[24] = {0xf3, 0x09, 0x62, 0x49, 0xc7, 0xf4, 0x6e, 0x51,
                                        0xa6, 0x9e, 0x83, 0x9b, 0x1a, 0x92, 0xf7, 0x84,
                                        0x03, 0x46, 0x71, 0x33, 0x89, 0x8e, 0xa6, 0x22};
        // Pieces of odd sizes, in one buffer: the register and position carry on.
        std::vector<unsigned char> data = bytes(kPlain);
        unsigned char feedback[8];
        std::memcpy(feedback, kIv, 8);
        // Position 8 means the register is used up, so the first byte starts a new block.
        int position = 8;
        int at = 0;
        for (int piece : {3, 1, 7, 5, 8}) {
            // The pieces end at 3, 4, 11, 16 and 24, so the positions returned are 3, 4, 3, 8 and
            // 8: a full block gives 8, not 0.
            position = DesStream(&data[at], &data[at], piece, feedback, position, s, 0);
            at += piece;
            EXPECT_EQ(position, at % 8 == 0 ? 8 : at % 8);
        }
        EXPECT_EQ(std::memcmp(data.data(), want, 24), 0) << "flag " << flag;
        // The calls above changed the register, so deciphering has to start again from the
        // original vector.
        std::memcpy(feedback, kIv, 8);
        position = DesStream(data.data(), data.data(), 24, feedback, 8, s, 1);
        EXPECT_EQ(std::string(data.begin(), data.end()), kPlain);
        DesFreeSchedule(s);
    }
}

TEST(DesLibrary, StreamWithoutScheduleCopies) {
    std::vector<unsigned char> in = bytes("plain"), out(5);
    unsigned char feedback[8] = {};
    // The result is the position passed in, not the number of bytes copied.
    EXPECT_EQ(DesStream(out.data(), in.data(), 5, feedback, 8, nullptr, 0), 8);
    EXPECT_EQ(out, in);
}

TEST(DesLibrary, StringToKeyCountsOnlyTheFirstCharacters) {
    unsigned char a[8], b[8], c[8];
    // With a limit of 32, 40 characters give the same key as 32, while 31 give another.
    std::string longText(40, 'x');
    DesStringToKey(a, longText.c_str(), 32);
    DesStringToKey(b, std::string(32, 'x').c_str(), 32);
    DesStringToKey(c, std::string(31, 'x').c_str(), 32);
    EXPECT_EQ(std::memcmp(a, b, 8), 0);
    EXPECT_NE(std::memcmp(a, c, 8), 0);
    for (unsigned char k : a)
        EXPECT_EQ(__builtin_popcount(k) % 2, 1) << "odd parity";
}

TEST(DesLibrary, LoadsByNameWithAllFiveFunctions) {
    void* module = dlopen(DES_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    // dlsym looks for the plain names, so the functions must be exported with C linkage.
    for (const char* name :
         {"DesBlock", "DesStringToKey", "DesMakeSchedule", "DesFreeSchedule", "DesStream"})
        EXPECT_NE(dlsym(module, name), nullptr) << name;
    dlclose(module);
}

} // namespace
