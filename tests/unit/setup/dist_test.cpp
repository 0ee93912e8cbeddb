// The distribution directory the build makes, installed by its setup into
// a scratch home: the installed program runs, its menu entries validate, and
// a damaged compressed file is refused without leaving a short copy.
#include "tests/unit/setup/setup_fixture.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// The base set-up has to run first because it provides the root that dist is built from. The paths
// it made are then replaced by the defaults for the copied distribution.
class DistTest : public SetupTest {
  protected:
    std::string dist;
    std::string cwd;
    void SetUp() override {
        SetupTest::SetUp();
        // A copy, so a test may spoil it; the setup reads setup.inf and
        // setup.bmp from the current directory, as when started from it.
        dist = root + "/dist/";
        std::filesystem::copy(KELVANE_DIST_DIR, dist,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        char buf[4096];
        cwd = getcwd(buf, sizeof buf) ? buf : "/";
        ASSERT_EQ(chdir(dist.c_str()), 0);
        paths = DefaultSetupPaths(dist);
    }
    void TearDown() override {
        // The working directory is inside the scratch tree, so it is restored before the base
        // clean-up runs.
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        SetupTest::TearDown();
    }
    // The answers are registered before the setup starts, because its dialogs are answered while
    // RunWholeSetup is running. The directory field is left untouched, so the files go to the
    // proposed place. Comparing rfind from position 0 with 0 tests that the label starts with the
    // text.
    void InstallAsProposed() {
        Expect("STARTUPDIALOG", [](QDialog* d) {
            EXPECT_EQ(Label(d, "130").rfind("Kelvane ", 0), 0u) << Label(d, "130");
            Click(d, "1");
        });
        Expect("INSTALLDIALOG", [](QDialog* d) { Click(d, "1"); });
        RunWholeSetup();
    }
};

TEST_F(DistTest, InstallsARunningProgramWithItsMenuGroup) {
    InstallAsProposed();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Kelvane Setup is complete!"});
    std::string target = home + "/kelvane/";

    QProcess program;
    program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    program.start(QString::fromStdString(target + "kelvane"), {"--version"});
    // The installed program gets up to 60 seconds; a hang fails the test instead of blocking the
    // run.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.readAllStandardOutput().left(8).toStdString(), "kelvane ");
    for (const char* face : {"zel_ansi", "zel_vga", "zel_oem", "zel_oem_linedraw", "zel_132"})
        EXPECT_TRUE(Exists(target + "zelfont1/" + face + ".ttf")) << face;

    std::vector<std::string> items = GroupItemFiles(paths.menus, "Kelvane");
    ASSERT_EQ(items.size(), 1u);
    std::string entry = Read(paths.menus.applications + "/" + items[0]);
    EXPECT_NE(entry.find("Exec=\"" + target + "kelvane\"\n"), std::string::npos) << entry;
    // A missing validator fails the test with a hint, so an unchecked menu entry cannot pass
    // unnoticed.
    ASSERT_TRUE(!FindProgram("desktop-file-validate").empty())
        << "desktop-file-validate (desktop-file-utils) is needed";
    EXPECT_EQ(RunProgram("desktop-file-validate",
                         {paths.menus.applications + "/" + items[0],
                          paths.menus.directories + "/kelvane-Kelvane.directory"}),
              0);
    EXPECT_TRUE(GroupExists(paths.menus, "Kelvane"));
}

TEST_F(DistTest, TruncatedProgramIsRefused) {
    std::string stored = Read(dist + "kelvane._");
    // The stored file must be longer than 1000 bytes, since the unsigned subtraction would
    // otherwise wrap and keep all of it.
    Write(dist + "kelvane._", stored.substr(0, stored.size() - 1000), 0755);
    InstallAsProposed();
    std::string target = home + "/kelvane/";
    // The first box reports the damaged file and the second the completion: one bad file does not
    // stop the installation. The -3 is LZERROR_READ, although the text speaks of writing.
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[0], "Error (-3) writing file " + target + "kelvane or disk full");
    EXPECT_FALSE(Exists(target + "kelvane"));
    EXPECT_TRUE(Exists(target + "libzelstat.so")) << "the other files are copied";
}

} // namespace
