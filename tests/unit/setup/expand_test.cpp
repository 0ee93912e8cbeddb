// Copying distribution files: SZDD expansion against files made by
// our szdd-pack, plain copies, and what a failed copy leaves behind.
#include "setup/expand.h"
#include "tests/unit/setup/setup_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

namespace {

// The fixed seed makes each run produce the same bytes, and a shorter sample is the beginning of a
// longer one. One round in three on average adds a 17-character phrase, the others a single random
// byte, and the overshoot is trimmed at the end.
std::string sample(size_t size) {
    std::mt19937 rng(7);
    std::string s;
    // Repeats and noise, so the compressor finds matches and literals.
    while (s.size() < size) {
        if (rng() % 3 == 0)
            s += "kelvane terminal ";
        else
            s += char(rng() & 0xff);
    }
    s.resize(size);
    return s;
}

int modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST_F(SetupTest, CompressedFilesExpandByteForByte) {
    // SZDD matches are 3 to 18 bytes long within a 4096-byte window, so the sizes lie on and
    // around those limits, with the empty file as the lowest case.
    for (size_t size : {0, 1, 2, 3, 17, 18, 19, 4096, 4097, 200000}) {
        std::string original = sample(size);
        Compress("prog.exe", original);
        std::string target = home + "/prog.exe";
        CopyResult r = CopyExpanded(source + "prog.ex_", target);
        ASSERT_EQ(r.status, CopyStatus::Ok) << size << " code " << r.code;
        EXPECT_EQ(Read(target), original) << size;
        EXPECT_EQ(modeOf(target) & 0100, 0100) << "a program stays executable";
        // Tiny inputs need not shrink, so the ratio is checked on the largest one: below 150000
        // bytes proves that matches were really used.
        if (size == 200000) {
            EXPECT_LT(Read(source + "prog.ex_").size(), size * 3 / 4);
        }
    }
}

TEST_F(SetupTest, PlainFilesAreCopiedAsTheyAre) {
    std::string original = sample(70000);
    Write(source + "readme.txt", original, 0640);
    ASSERT_EQ(CopyExpanded(source + "readme.txt", home + "/readme.txt").status, CopyStatus::Ok);
    EXPECT_EQ(Read(home + "/readme.txt"), original);
    EXPECT_EQ(modeOf(home + "/readme.txt"), 0640);
}

TEST_F(SetupTest, TruncatedCompressedFileLeavesNothingShort) {
    std::string original = sample(50000);
    Compress("prog.exe", original);
    std::string stored = Read(source + "prog.ex_");
    // Half of the stored data is missing while the header still announces the full length, so the
    // expansion runs out of input midway.
    Write(source + "prog.ex_", stored.substr(0, stored.size() / 2));
    std::string target = home + "/prog.exe";
    Write(target, "the old program");

    CopyResult r = CopyExpanded(source + "prog.ex_", target);
    // The status names the copying stage and the code the cause, so a read error during expansion
    // still comes back as Write. The old target survives because it is not touched until the copy
    // is complete.
    EXPECT_EQ(r.status, CopyStatus::Write);
    EXPECT_EQ(r.code, LZERROR_READ);
    EXPECT_EQ(Read(target), "the old program");
    // No temporary file is left beside it either.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(home))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(SetupTest, HeaderOnlyAndDamagedHeadersAreRefused) {
    Compress("prog.exe", sample(1000));
    std::string stored = Read(source + "prog.ex_");
    // An SZDD header has 14 bytes, the first 8 being the signature. The cuts leave the signature
    // alone, a header one byte short, and a whole header with no data behind it.
    for (size_t keep : {size_t(8), size_t(13), size_t(14)}) {
        Write(source + "cut.ex_", stored.substr(0, keep));
        EXPECT_EQ(CopyExpanded(source + "cut.ex_", home + "/cut.exe").status, CopyStatus::Write)
            << keep;
        EXPECT_FALSE(Exists(home + "/cut.exe")) << keep;
    }
}

TEST_F(SetupTest, OpenFailuresNameTheirSide) {
    Write(source + "a.txt", "a");
    EXPECT_EQ(CopyExpanded(source + "missing.txt", home + "/a.txt").status, CopyStatus::OpenSource);
    // A directory given as the source counts as a source that cannot be opened. Missing target
    // directories are not created by the copy.
    EXPECT_EQ(CopyExpanded(source, home + "/a.txt").status, CopyStatus::OpenSource);
    EXPECT_EQ(CopyExpanded(source + "a.txt", home + "/no/such/dir/a.txt").status,
              CopyStatus::OpenTarget);
}

} // namespace
