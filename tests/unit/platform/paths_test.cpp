/*
 * Checks the path helpers: the text-only ones against literal strings, the others against real
 * files and directories under /tmp. Where a result depends on what exists, the test makes a fresh
 * directory first and looks at the disk afterwards. One test sets an environment variable and
 * removes it again at its end.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// A single character such as "a" is left alone, while "dl" becomes "dl/"; empty input becomes the
// root.
TEST(Paths, TrailingSeparatorRules) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "/"}, {"a", "a"}, {"/", "/"}, {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"dl", "dl/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithTrailingSeparator(c.in), c.out) << c.in;
}

TEST(Paths, JoinAndSplit) {
    // Both inputs bring a slash at the seam, and exactly one remains.
    EXPECT_EQ(JoinPath("/etc/", "/kelvane.ini"), "/etc/kelvane.ini");
    EXPECT_EQ(JoinPath("/", "x"), "/x");
    EXPECT_EQ(FileNamePart("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(DirectoryPart("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(DirectoryPart("c.txt"), "");
}

TEST(Paths, WindowsDirectoryFollowsTheOverride) {
    char tmpl[] = "/tmp/kelvwinXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string want = std::string(tmpl) + "/sub";
    setenv("KELVANE_WINDOWS_DIR", want.c_str(), 1);
    EXPECT_EQ(WindowsDirectory(), want);
    struct stat st;
    // mkdtemp made only the parent, so finding /sub proves that the call created it.
    EXPECT_EQ(stat(want.c_str(), &st), 0) << "created when missing";
    unsetenv("KELVANE_WINDOWS_DIR");
}

TEST(Paths, ProgramDirectoryHoldsThisExecutable) {
    std::string dir = ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(access((dir + "platform_basics_test").c_str(), X_OK), 0);
}

TEST(Paths, TempFilesAreUniqueAndPrivate) {
    std::string a = MakeTempFile("kelv"), b = MakeTempFile("kelv");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    // A search limited to position 0 returns 0 only if the name starts with the prefix.
    EXPECT_EQ(FileNamePart(a).rfind("kelv", 0), 0u);
    struct stat st;
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    unlink(a.c_str());
    unlink(b.c_str());
    EXPECT_EQ(MakeTempFile("x", "/nonexistent-dir-kelvane"), "");
}

// Shipped files sit beside a program in a build and in share/kelvane/ next
// to an installed program's bin/.
TEST(Paths, ShippedFilesBesideABuildAndInShareWhenInstalled) {
    char root[] = "/tmp/kelvane-shipped-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    std::string bin = std::string(root) + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    // With no share/kelvane yet, the answer is the program's own directory.
    EXPECT_EQ(ShippedFilesDirectory(bin), bin + "/");
    std::string share = std::string(root) + "/share";
    ASSERT_EQ(mkdir(share.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((share + "/kelvane").c_str(), 0700), 0);
    // The ".." stays in the result, so compare it as text, not as a resolved path.
    EXPECT_EQ(ShippedFilesDirectory(bin + "/"), bin + "/../share/kelvane/");
    // rmdir takes empty directories only, hence the innermost goes first.
    rmdir((share + "/kelvane").c_str());
    rmdir(share.c_str());
    rmdir(bin.c_str());
    rmdir(root);
}
