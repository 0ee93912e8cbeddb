#include "platform/fontreg.h"
#include "video/font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DecFont : public ::testing::Test {
  public:
    void SetUp() override {
        char dir[] = "/tmp/kelvane-font-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        tempDir = dir;
        setenv("TMPDIR", dir, 1);
    }
    void TearDown() override {
        unlink((tempDir + "/decfnt.ttf").c_str());
        unlink((tempDir + "/decfnt.fon").c_str());
        rmdir(tempDir.c_str());
    }
    std::string Ttf() const { return tempDir + "/decfnt.ttf"; }
    std::string Fon() const { return tempDir + "/decfnt.fon"; }
    std::string tempDir;
    TerminalContext first{}, second{};
};

TEST_F(DecFont, ImageDescramblesToATrueTypeFile) {
    std::vector<unsigned char> image(DecFontImageSize());
    ASSERT_GT(image.size(), 1000u);
    CopyDecFontImage(image.data());
    const unsigned char sfnt[4] = {0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(image.data(), sfnt, 4), 0);
}

TEST_F(DecFont, TwoWindowsInstallOnceAndTheLastRemoves) {
    ASSERT_EQ(InstallFont(&first), 1);
    EXPECT_EQ(DecFontFilePath(), Ttf());
    EXPECT_EQ(DecFontResourcePath(), Fon());
    ASSERT_TRUE(Exists(Ttf()));
    ASSERT_TRUE(Exists(Fon()));
    EXPECT_TRUE(FontFamilyAvailable("decfnt"));
    std::string written = Slurp(Ttf());

    EXPECT_EQ(InstallFont(&second), 0) << "a second install finds the files";
    EXPECT_EQ(Slurp(Ttf()), written) << "and leaves them untouched";

    EXPECT_EQ(RemoveFont(&second), 0);
    EXPECT_TRUE(Exists(Ttf()));
    EXPECT_TRUE(Exists(Fon()));
    EXPECT_EQ(RemoveFont(&first), 1);
    EXPECT_FALSE(Exists(Ttf()));
    EXPECT_FALSE(Exists(Fon()));
}

TEST_F(DecFont, FilesAreWrittenPrivately) {
    ASSERT_EQ(InstallFont(&first), 1);
    struct stat st;
    ASSERT_EQ(stat(Ttf().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(size_t(st.st_size), DecFontImageSize());
    RemoveFont(&first);
}

TEST_F(DecFont, ALinkPlantedInTheTemporaryDirectoryIsNotFollowed) {
    std::string target = tempDir + "/elsewhere";
    ASSERT_EQ(symlink(target.c_str(), Ttf().c_str()), 0);
    EXPECT_EQ(InstallFont(&first), 0);
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(RemoveFont(&first), 1);
    struct stat st;
    EXPECT_EQ(lstat(Ttf().c_str(), &st), 0) << "a file that is not ours stays";
    unlink(Ttf().c_str());
}

} // namespace
