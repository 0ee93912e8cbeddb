/*
 * Real files in the fixture's private directories show which settings file is chosen and when
 * writing to it is allowed. LocateSettingsFile leaves its choice in the session's iniPath, and
 * DecideReadOnly then reads that file and sets a process-wide flag. The write operations consult
 * the flag, so it has to be decided before anything is saved. Message boxes are collected by the
 * fixture, which lets a test prove both that a failure was reported and that a normal path stayed
 * silent.
 */
#include "settings_fixture.h"

#include "app/settings/global_settings.h"
#include "app/settings/host_profile.h"

namespace {

// Where the settings file is found: the Windows directory's file when its
// ModemSetup is set, else the program directory's; INIFILE followed once.
TEST_F(SettingsTest, LocatesTheSettingsFile) {
    // An empty body still creates a file holding the section line, which is not the same as null.
    // The row "INIFILE of the program file" uses this to give the redirect an existing but empty
    // target.
    struct Case {
        const char* name;
        const char* windowsFile; // [TERM] body, null: no file
        const char* programFile;
        const char* redirectFile; // written to root/redirect.ini
        const char* want;         // "win", "prog", "redirect"
    } cases[] = {
        {"no file anywhere", nullptr, nullptr, nullptr, "prog"},
        {"windows file with ModemSetup", "ModemSetup=ATZ\n", nullptr, nullptr, "win"},
        {"upper-case MODEMSETUP counts", "MODEMSETUP=ATZ\n", "x=1\n", nullptr, "win"},
        {"empty MODEMSETUP= gives the program file", "MODEMSETUP=\nHOST=a\n", "HOST=b\n", nullptr,
         "prog"},
        {"windows file without the key", "HOST=a\n", "HOST=b\n", nullptr, "prog"},
        {"INIFILE of the chosen file", "ModemSetup=ATZ\nINIFILE=@\n", nullptr, "INIFILE=/nowhere\n",
         "redirect"},
        {"INIFILE of the program file", "MODEMSETUP=\n", "INIFILE=@\n", "", "redirect"},
        {"INIFILE is followed once", nullptr, "INIFILE=@\n", "INIFILE=/elsewhere.ini\n",
         "redirect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string win = winDir + "/kelvane.ini", redirect = root + "/redirect.ini";
        // Files left by the previous row would change the choice, so all three places are cleared
        // before the row writes its own.
        std::filesystem::remove(win);
        std::filesystem::remove(ini);
        std::filesystem::remove(redirect);
        // The "@" stands for the redirect file's path, which is known only at run time because the
        // root directory is made fresh for each test.
        auto fill = [&](const char* body) {
            std::string text = std::string("[TERM]\n") + body;
            size_t at = text.find('@');
            if (at != std::string::npos) text.replace(at, 1, redirect);
            return text;
        };
        if (c.windowsFile) writeText(win, fill(c.windowsFile));
        if (c.programFile) writeText(ini, fill(c.programFile));
        if (c.redirectFile) writeText(redirect, fill(c.redirectFile));
        // The fixture presets iniPath to the program file. Clearing it makes sure a wanted "prog"
        // result was really written by the call.
        s()->iniPath[0] = '\0';
        ASSERT_EQ(LocateSettingsFile(ctx()), 1);
        std::string want = std::string(c.want) == "win"    ? win
                           : std::string(c.want) == "prog" ? ini
                                                           : redirect;
        EXPECT_EQ(std::string(s()->iniPath), want);
    }
    EXPECT_TRUE(boxes.empty());
}

// A program directory that cannot take a file (an installed program) leaves
// the settings in the Windows directory, where the exit can write them.
TEST_F(SettingsTest, UnwritableProgramDirectoryKeepsTheWindowsFile) {
    // This directory is never created, so no file could be written there. Neither place has a
    // settings file, yet the Windows path is chosen, where the same situation with a writable
    // program directory gives the program file.
    CopyBounded(s()->programDir, sizeof s()->programDir, (root + "/not-there/").c_str());
    ASSERT_EQ(LocateSettingsFile(ctx()), 1);
    EXPECT_EQ(std::string(s()->iniPath), winDir + "/kelvane.ini");
}

// The first start copies the program directory's default file into the
// Windows directory; an existing Windows file (even a broken link) is kept.
TEST_F(SettingsTest, FirstStartCopiesTheDefaultFileIntoTheWindowsDirectory) {
    struct Case {
        const char* name;
        const char* windowsFile; // null: none; "->" a dangling link
        const char* programFile; // null: none
        bool copied;
        const char* want; // "win" or "prog"
    } cases[] = {
        {"default beside the program", nullptr, "[TERM]\nModemSetup=ATZ\nHOST=x\n", true, "win"},
        {"windows file kept", "[TERM]\nModemSetup=AT\n", "[TERM]\nModemSetup=ATZ\n", false, "win"},
        {"windows file without the key kept", "[TERM]\nHOST=a\n", "[TERM]\nModemSetup=ATZ\n", false,
         "prog"},
        {"dangling link kept", "->", "[TERM]\nModemSetup=ATZ\n", false, "prog"},
        {"program file without ModemSetup", nullptr, "[TERM]\nHOST=b\n", false, "prog"},
        {"nothing to copy", nullptr, nullptr, false, "prog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string win = winDir + "/kelvane.ini";
        // This removes a link itself, not the file it points to, so the row with the dangling link
        // leaves nothing behind.
        std::filesystem::remove(win);
        std::filesystem::remove(ini);
        if (c.windowsFile && std::string(c.windowsFile) == "->")
            std::filesystem::create_symlink(root + "/nowhere.ini", win);
        else if (c.windowsFile)
            writeText(win, c.windowsFile);
        if (c.programFile) writeText(ini, c.programFile);
        s()->iniPath[0] = '\0';
        ASSERT_EQ(LocateSettingsFile(ctx()), 1);
        EXPECT_EQ(std::string(s()->iniPath), std::string(c.want) == "win" ? win : ini);
        if (c.copied) {
            EXPECT_EQ(readText(win), c.programFile);
            // The copy must be readable and writable by its owner and carry no other permission
            // bits, whatever mode the default file has.
            EXPECT_EQ(std::filesystem::status(win).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        } else if (!c.windowsFile) {
            EXPECT_FALSE(std::filesystem::exists(win));
        }
        // Copying through the dangling link would have created its target. Its absence shows that
        // the link itself counts as an existing file.
        EXPECT_FALSE(std::filesystem::exists(root + "/nowhere.ini"));
    }
}

TEST_F(SettingsTest, NoWindowsDirectoryIsFatal) {
    // A plain file stands where a parent directory is needed, so "plainfile/sub" can be neither
    // found nor created, even by a privileged user.
    writeText(root + "/plainfile", "");
    setenv("KELVANE_WINDOWS_DIR", (root + "/plainfile/sub").c_str(), 1);
    EXPECT_EQ(LocateSettingsFile(ctx()), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], kNoWindowsDirText);
}

TEST_F(SettingsTest, ProgramDirectoryIsFilledWhenMissing) {
    // An empty program directory is worked out by the call itself. The trailing separator matters
    // because file names are appended to it directly, as the fixture does for its own path.
    s()->programDir[0] = '\0';
    ASSERT_EQ(LocateSettingsFile(ctx()), 1);
    std::string dir = s()->programDir;
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
}

TEST_F(SettingsTest, ReadOnlyIsDecidedFromTheChosenFile) {
    // Any non-zero number counts as 1, so 7 gives 1, and text that is no number gives 0. The key
    // matches in either case. The last row follows rows that set the flag and so also proves that
    // it is cleared again.
    struct Case {
        const char* body;
        int want;
    } cases[] = {{"", 0},
                 {"READONLYINI=0\n", 0},
                 {"READONLYINI=1\n", 1},
                 {"readonlyini=7\n", 1},
                 {"READONLYINI=x\n", 0}};
    for (const Case& c : cases) {
        writeText(ini, std::string("[TERM]\n") + c.body);
        EXPECT_EQ(DecideReadOnly(ctx()), c.want) << c.body;
        EXPECT_EQ(SettingsReadOnly(), c.want == 1);
    }
}

// READONLYINI=1: no profile file is created or changed, whatever writes.
TEST_F(SettingsTest, ReadOnlyWritesNothing) {
    // The text is kept so that the file can be compared byte for byte at the end; even a rewrite
    // with equal values but another layout would show.
    const std::string before =
        "[TERM]\nREADONLYINI=1\nHOST=abc\n[Phone Directory]\n[abc]\nPhone=x\n";
    writeText(ini, before);
    ASSERT_EQ(DecideReadOnly(ctx()), 1);
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    ASSERT_EQ(LoadHost(ctx(), 1), 1);
    // A second file, without READONLYINI and not even existing, shows that the flag covers every
    // path and not just the settings file.
    std::string other = root + "/keys.ini";
    EXPECT_EQ(SettingsWrite("KEYS-VT", "F1", "x", ini.c_str()), 0);
    EXPECT_EQ(SettingsWrite("SSH", "Host", "x", other.c_str()), 0);
    EXPECT_EQ(SaveHost(ctx()), 0);
    EXPECT_EQ(SaveHostFont(ctx()), 0);
    EXPECT_EQ(SaveWindowPosition(ctx()), 0);
    // Selecting a host still succeeds because the change in memory is allowed, while the calls
    // that exist to change the file report 0.
    EXPECT_EQ(SelectHost(ctx(), "abc", 0), 1);
    EXPECT_EQ(DeleteHost(ctx(), "abc"), 0);
    WriteBackGlobalSettings(ctx());
    EXPECT_EQ(readText(ini), before);
    EXPECT_FALSE(exists(other));
    // A refused write must not get as far as a temporary file, and it is silent: no message box
    // appears either.
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsTest, WriteOperationPassesThrough) {
    // No settings file exists yet, so the first write also has to create it.
    EXPECT_EQ(SettingsWrite("TERM", "A", "1", ini.c_str()), 1);
    EXPECT_EQ(SettingsWriteInt("TERM", "B", -5, ini.c_str()), 1);
    EXPECT_EQ(value("TERM", "A"), "1");
    EXPECT_EQ(value("TERM", "B"), "-5");
    // A null text deletes the key rather than storing an empty value; the "<absent>" default tells
    // the two apart.
    EXPECT_EQ(SettingsWrite("TERM", "A", nullptr, ini.c_str()), 1);
    EXPECT_EQ(value("TERM", "A"), "<absent>");
}

} // namespace
