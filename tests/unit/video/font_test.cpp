/*
 * Installs and removes the line-drawing font and checks the files this leaves in the runtime
 * directory. Each test gets temporary and runtime directories of its own through the environment,
 * which the child processes inherit too. Two contexts stand for two windows of one process, and
 * copies of the peer program for separate processes. The return values matter as much as the
 * files: InstallFont gives 1 when it wrote them and 0 when they were there already, and RemoveFont
 * gives 1 only when the last user is gone.
 */
#include "platform/fontreg.h"
#include "video/font.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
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
    // mkdtemp fills in the X characters in place, so both templates have to be writable arrays.
    // The variables must be set before the first InstallFont of a test, since the expected paths
    // are built from them.
    void SetUp() override {
        char dir[] = "/tmp/kelvane-font-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        tempDir = dir;
        setenv("TMPDIR", dir, 1);
        char run[] = "/tmp/kelvane-run-XXXXXX";
        ASSERT_NE(mkdtemp(run), nullptr);
        runtimeDir = run;
        setenv("XDG_RUNTIME_DIR", run, 1);
    }
    void TearDown() override {
        RemoveTree(tempDir);
        // FontDir lies inside runtimeDir, and rmdir only takes an empty directory, so it has to go
        // first.
        RemoveTree(FontDir());
        rmdir(runtimeDir.c_str());
    }
    // Goes one level deep and skips names that start with a dot. A directory that does not exist
    // is passed over.
    static void RemoveTree(const std::string& dir) {
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* de = readdir(d))
                if (de->d_name[0] != '.') unlink((dir + "/" + de->d_name).c_str());
            closedir(d);
        }
        rmdir(dir.c_str());
    }
    std::string FontDir() const { return runtimeDir + "/kelvane"; }
    static std::string Ttf() { return DecFontFilePath(); }
    static std::string Fon() { return DecFontResourcePath(); }
    std::string tempDir, runtimeDir;
    TerminalContext first{}, second{};
};

TEST_F(DecFont, ImageDescramblesToATrueTypeFile) {
    std::vector<unsigned char> image(DecFontImageSize());
    ASSERT_GT(image.size(), 1000u);
    CopyDecFontImage(image.data());
    // The version number 1.0 that opens a TrueType file, stored high byte first.
    const unsigned char sfnt[4] = {0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(image.data(), sfnt, 4), 0);
}

TEST_F(DecFont, TwoWindowsInstallOnceAndTheLastRemoves) {
    ASSERT_EQ(InstallFont(&first), 1);
    EXPECT_EQ(Ttf().rfind(FontDir() + "/decfnt-", 0), 0u) << Ttf();
    // The two paths differ only in their four-character extensions.
    EXPECT_EQ(Fon().substr(0, Fon().size() - 4), Ttf().substr(0, Ttf().size() - 4));
    ASSERT_TRUE(Exists(Ttf()));
    ASSERT_TRUE(Exists(Fon()));
    EXPECT_TRUE(FontFamilyAvailable("decfnt"));
    std::string written = Slurp(Ttf());

    // Copies of the paths, so that the checks after the removal do not depend on what the path
    // functions return by then.
    std::string ttf = Ttf(), fon = Fon();
    EXPECT_EQ(InstallFont(&second), 0) << "a second window uses the files";
    EXPECT_EQ(Ttf(), ttf);
    EXPECT_EQ(Slurp(Ttf()), written) << "and leaves them untouched";

    // The first window still uses the font, so nothing is deleted yet.
    EXPECT_EQ(RemoveFont(&second), 0);
    EXPECT_TRUE(Exists(ttf));
    EXPECT_TRUE(Exists(fon));
    EXPECT_EQ(RemoveFont(&first), 1);
    EXPECT_FALSE(Exists(ttf));
    EXPECT_FALSE(Exists(fon));
}

TEST_F(DecFont, FilesAreWrittenPrivately) {
    ASSERT_EQ(InstallFont(&first), 1);
    struct stat st;
    ASSERT_EQ(stat(Ttf().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The size is that of the whole image, so a partly written file would fail here.
    EXPECT_EQ(size_t(st.st_size), DecFontImageSize());
    struct stat dir;
    ASSERT_EQ(stat(FontDir().c_str(), &dir), 0);
    EXPECT_EQ(dir.st_mode & 0777, 0700u) << "the runtime directory is the user's alone";
    RemoveFont(&first);
}

// Another user's files in the shared temporary directory change nothing:
// the font is never looked for there.
TEST_F(DecFont, FilesPlantedInTheTemporaryDirectoryAreIgnored) {
    std::string target = tempDir + "/elsewhere";
    std::string planted = tempDir + "/decfnt.ttf";
    // The link points to a file that does not exist. Writing the font through it would create that
    // file, which is what the check on target below looks for.
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    { std::ofstream(tempDir + "/decfnt.fon") << "decfnt\n" << planted << "\n"; }
    EXPECT_EQ(InstallFont(&first), 1);
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(Ttf().rfind(FontDir() + "/", 0), 0u);
    EXPECT_EQ(RemoveFont(&first), 1);
    struct stat st;
    // lstat looks at the link itself; stat would follow it to the missing target and fail.
    EXPECT_EQ(lstat(planted.c_str(), &st), 0) << "a file that is not ours stays";
}

// Copies that start and end together (as test processes run side by side)
// each write and remove files of their own.
TEST_F(DecFont, ConcurrentCopiesNeverShareOrRemoveEachOthersFiles) {
    constexpr int kCopies = 6;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
        copies.push_back(std::make_unique<QProcess>());
        // The whole group is started before the first answer is read, so the copies run at the
        // same time and share one font directory.
        copies.back()->start(KELVANE_FONT_PEER, QStringList());
    }
    std::vector<unsigned char> image(DecFontImageSize());
    CopyDecFontImage(image.data());
    std::string expected(image.begin(), image.end());
    std::set<std::string> paths;
    for (auto& copy : copies) {
        ASSERT_TRUE(copy->waitForStarted(10000));
        // A peer prints its result and path and then waits for a line on its input, so its files
        // stay in place until the test writes to it.
        ASSERT_TRUE(copy->waitForReadyRead(10000));
        std::string line = copy->readLine().trimmed().toStdString();
        // The line is the return value, a space and the path, which therefore starts at offset 2.
        ASSERT_EQ(line.substr(0, 2), "1 ") << line;
        paths.insert(line.substr(2));
    }
    // The set drops duplicates, so two copies with the same path would make it smaller.
    ASSERT_EQ(int(paths.size()), kCopies) << "every copy has a file of its own";
    for (const std::string& p : paths) {
        EXPECT_EQ(p.rfind(FontDir() + "/decfnt-", 0), 0u) << p;
        EXPECT_EQ(Slurp(p), expected) << p;
    }
    // The first to end removes its own files only.
    copies[0]->write("quit\n");
    copies[0]->closeWriteChannel();
    ASSERT_TRUE(copies[0]->waitForFinished(10000));
    // The first line was read above, so what remains is the result of RemoveFont.
    EXPECT_EQ(copies[0]->readAll().trimmed().toStdString(), "1");
    int left = 0;
    for (const std::string& p : paths)
        left += Exists(p);
    EXPECT_EQ(left, kCopies - 1);
    for (int i = 1; i < kCopies; ++i) {
        copies[i]->write("quit\n");
        copies[i]->closeWriteChannel();
        ASSERT_TRUE(copies[i]->waitForFinished(10000));
    }
    for (const std::string& p : paths)
        EXPECT_FALSE(Exists(p)) << p;
}

// A copy that was killed leaves its files; the next install removes those
// of processes that no longer run, and nothing of a running one.
TEST_F(DecFont, FilesOfEndedCopiesAreRemovedAtInstall) {
    // Installing once creates the font directory, in which the files below are then planted.
    ASSERT_EQ(InstallFont(&first), 1);
    RemoveFont(&first);
    pid_t ended = fork();
    // _exit ends the child without running the exit handlers it inherited from the test process.
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    // Until it is waited for, an ended child remains as a zombie and its number still counts as a
    // process.
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    std::string stale = FontDir() + "/decfnt-" + std::to_string(ended) + "-0.ttf";
    // The parent of this process is still running, so a file that carries its number must be kept.
    // A name without a process number, like notes.txt, must be kept too.
    std::string live = FontDir() + "/decfnt-" + std::to_string(getppid()) + "-0.ttf";
    std::string other = FontDir() + "/notes.txt";
    for (const std::string& p : {stale, live, other})
        std::ofstream(p) << "x";
    ASSERT_EQ(InstallFont(&first), 1);
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(live));
    EXPECT_TRUE(Exists(other));
    RemoveFont(&first);
}

} // namespace
