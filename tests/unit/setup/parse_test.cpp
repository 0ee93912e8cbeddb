// setup.in lines, compressed names, setup.inf's numbered keys and the
// target directory rules.
#include "setup/file_list.h"
#include "setup/setup_inf.h"
#include "setup/target.h"
#include "tests/unit/setup/setup_fixture.h"

#include <gtest/gtest.h>

namespace {

// In rows where entry is false the two names stay empty and are not compared, because the loop
// moves on after checking the result.
struct LineCase {
    const char* line;
    bool entry;
    const char* name;
    const char* sourceName;
};

// The first character may vary, since D and x both pass, but a quote or an opening bracket there
// rules the line out, and the second must be 1. The name starts after the two blanks and runs to
// the comma. Names that are empty, start with a slash, or hold an empty, "." or ".." component are
// refused, so an entry can't name a place outside the directory it is joined to.
TEST(SetupFileList, LinesAreEntriesByTheirFirstCharacters) {
    const LineCase cases[] = {
        {"D1  kelvane.exe,1,2", true, "kelvane.exe", "kelvane.ex_"},
        {"D1  readme.txt,1 !DECOMPRESS", true, "readme.txt", "readme.txt"},
        {"x1  kelvane", true, "kelvane", "kelvane._"},
        {"x1  zelfont1/zel_ansi.ttf,", true, "zelfont1/zel_ansi.ttf", "zelfont1/zel_ansi.tt_"},
        {"\"1  quoted.exe,", false, "", ""},
        {"[1  section.exe,", false, "", ""},
        {"D2  second.exe,", false, "", ""},
        {"D1 ", false, "", ""},
        {"D1  ,empty name", false, "", ""},
        {"D1  ../escape.exe,", false, "", ""},
        {"D1  /etc/passwd,", false, "", ""},
        {"D1  a//b,", false, "", ""},
        {"D1  ./a,", false, "", ""},
    };
    for (const LineCase& c : cases) {
        FileEntry e{};
        EXPECT_EQ(ParseFileListLine(c.line, &e), c.entry) << c.line;
        if (!c.entry) continue;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.sourceName, c.sourceName) << c.line;
        // The flag has to agree with the names: only readme.txt, marked !DECOMPRESS, is stored
        // under its own name.
        EXPECT_EQ(e.compressed, e.name != e.sourceName) << c.line;
    }
}

TEST(SetupFileList, NamesStopAtEightyCharacters) {
    // An overlong name is cut, not refused: of the 100 letters before the comma 80 remain, and the
    // line still counts as an entry.
    std::string name(100, 'n');
    FileEntry e{};
    ASSERT_TRUE(ParseFileListLine("D1  " + name + ",x", &e));
    EXPECT_EQ(e.name, std::string(80, 'n'));
}

// Only an extension of two or more letters loses its last one, so ab.cd becomes ab.c_. A single
// letter is kept and the underscore added, as in a.c_, and a name without an extension gets "._".
// The dot in dir.d/file belongs to the directory and doesn't count as an extension.
TEST(SetupFileList, CompressedNamesReplaceTheLastLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"kelvane.exe", "kelvane.ex_"},
        {"zelvideo.dll", "zelvideo.dl_"},
        {"a.c", "a.c_"},
        {"ab.cd", "ab.c_"},
        {"kelvane", "kelvane._"},
        {"name.", "name._"},
        {"dir.d/file", "dir.d/file._"},
    };
    for (auto [name, stored] : cases)
        EXPECT_EQ(CompressedName(name), stored) << name;
}

TEST_F(SetupTest, ListLinesAreCutAt126Characters) {
    // The tail of a long line is never read as a line of its own.
    std::string tail = "D1  tail.exe,";
    // The line is 4 + 140 + 13 = 157 characters long. Cut at 126 it keeps 122 of the x's and no
    // comma, and the limit on names then brings those down to 80.
    std::string longLine = "D1  " + std::string(140, 'x') + tail;
    // The text mixes CRLF and LF endings and leaves the last line without one. The section line
    // and the quoted line yield no entry, which leaves three.
    Write(source + "setup.in",
          "[Files]\r\nD1  first.exe,1\r\n" + longLine + "\n\"D1  no.exe\nD1  last.txt !DECOMPRESS");
    std::vector<FileEntry> entries;
    ASSERT_EQ(ReadFileList((source + "setup.in").c_str(), &entries), ListResult::Ok);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "first.exe");
    EXPECT_EQ(entries[1].name, std::string(80, 'x'));
    // Only a comma ends a name, so without one the marker becomes part of it. The marker is still
    // recognised, and the entry stays uncompressed.
    EXPECT_EQ(entries[2].name, "last.txt !DECOMPRESS");
    EXPECT_FALSE(entries[2].compressed);
}

TEST_F(SetupTest, ListThatCannotBeOpenedOrRead) {
    std::vector<FileEntry> entries;
    EXPECT_EQ(ReadFileList((source + "missing.in").c_str(), &entries), ListResult::OpenFailed);
    // A directory can be opened for reading, but reading from it fails, which is how the second
    // error is reached without special permissions.
    EXPECT_EQ(ReadFileList(source.c_str(), &entries), ListResult::ReadFailed);
}

TEST_F(SetupTest, NumberedKeysStopAtTheFirstGap) {
    // The IniFile keys need no section header of their own because WriteInf's text ends inside
    // [Program]. Number 02 is absent, so the search ends there and IniFile03 is not reached.
    WriteInf("IniFile00=kelvane.ini\nIniFile01=modems.ini\nIniFile03=after-gap.ini\n"
             "[Windows]\nWindowsFile00=a.dl_,a.dll\n");
    EXPECT_EQ(ReadNumberedKeys("Program", "IniFile", 516, paths.infFile.c_str()),
              (std::vector<std::string>{"kelvane.ini", "modems.ini"}));
    EXPECT_EQ(ReadNumberedKeys("Windows", "WindowsFile", 516, paths.infFile.c_str()),
              (std::vector<std::string>{"a.dl_,a.dll"}));
    SetupInfo info{};
    ReadSetupInfo(paths.infFile.c_str(), &info);
    EXPECT_STREQ(info.headerText, "Kelvane");
    EXPECT_STREQ(info.directoryPrompt, "Kelvane");
    EXPECT_STREQ(info.version, "Kelvane 0.1");
}

TEST_F(SetupTest, LongInfValuesAreCutToTheirBuffers) {
    // The file is written directly because WriteInf would add a HeaderText and a DirectoryPrompt
    // of its own ahead of the long ones.
    Write(paths.infFile, "[Main Window]\nHeaderText=" + std::string(300, 'h') + "\n[Program]\n" +
                             "DirectoryPrompt=" + std::string(700, 'd') + "\n");
    SetupInfo info{};
    ReadSetupInfo(paths.infFile.c_str(), &info);
    // Building a string from the field stops at its null, so this also requires the terminator to
    // follow directly after the last character kept.
    EXPECT_EQ(std::string(info.headerText), std::string(126, 'h'));
    EXPECT_EQ(std::string(info.directoryPrompt), std::string(515, 'd'));
}

TEST_F(SetupTest, TargetRules) {
    // The proposed directory keeps the capitals of the name it is given, while the browsed one
    // gets a lower case kelvane and a closing slash. Browsing to "/" must not double the slash.
    EXPECT_EQ(ProposedDirectory(home, "Kelvane"), home + "/Kelvane");
    EXPECT_EQ(BrowsedDirectory(home), home + "/kelvane/");
    EXPECT_EQ(BrowsedDirectory("/"), "/kelvane/");

    // Existing directories keep their spelling; what the setup makes is
    // lower case.
    std::filesystem::create_directories(home + "/Mixed");
    // Only components that don't exist yet are lowered. The scratch directory's random suffix may
    // hold capitals too, and lowering those would point at another directory.
    EXPECT_EQ(LowerCaseNewComponents(home + "/Mixed/New/Dir"), home + "/Mixed/new/dir");
    EXPECT_EQ(LowerCaseNewComponents(home + "/KELVANE/"), home + "/kelvane/");

    std::string target = home + "/a/b/c";
    // All three missing levels are made in one call, and the caller's string gains the closing
    // slash that later joins with file names rely on.
    ASSERT_TRUE(CreateTargetDirectory(&target));
    EXPECT_EQ(target, home + "/a/b/c/");
    EXPECT_TRUE(std::filesystem::is_directory(target));
    // Only absolute paths are accepted. The tilde is not expanded, so "~/kelvane" is refused like
    // any other relative path.
    for (const char* refused : {"", "kelvane", "./kelvane", "~/kelvane"}) {
        std::string t = refused;
        EXPECT_FALSE(CreateTargetDirectory(&t)) << refused;
    }
    // A regular file in the middle of the path can't hold a subdirectory, so creation has to
    // report failure.
    Write(home + "/file", "x");
    std::string underFile = home + "/file/sub";
    EXPECT_FALSE(CreateTargetDirectory(&underFile));
}

} // namespace
