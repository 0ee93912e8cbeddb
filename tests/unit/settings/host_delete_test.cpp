/*
 * Runs DeleteHost on small settings files and compares the whole text before and after, so a stray
 * change to a neighbouring section shows up too. Each test sets up its input through the fixture,
 * makes the call, then checks the return value together with the file, the temporary copies left
 * behind or the recorded message boxes.
 */
#include "settings_fixture.h"

#include "app/settings/host_profile.h"

namespace {

TEST_F(SettingsTest, DeleteHostRemovesExactlyItsSection) {
    struct Case {
        const char* name;
        const char* remove;
        const char* before;
        const char* after;
    } cases[] = {
        {"a name that prefixes another", "abc",
         "[TERM]\nHOST=x\n[Phone Directory]\n[abc]\nPhone=1\n[abcd]\nPhone=2\n",
         "[TERM]\nHOST=x\n[Phone Directory]\n[abcd]\nPhone=2\n"},
        {"the longer name", "abcd", "[abc]\nPhone=1\n[abcd]\nPhone=2\n[z]\n",
         "[abc]\nPhone=1\n[z]\n"},
        {"the last host, to the end of the file", "z", "[a]\nx=1\n[z]\nPhone=9\n; note\n\n",
         "[a]\nx=1\n"},
        {"the only section", "a", "[a]\nx=1", ""},
        {"case does not matter", "Host One", "[HOST ONE]\nx=1\n[b]\n", "[b]\n"},
        {"CR LF lines stay", "b", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n[c]\r\n", "[a]\r\nx=1\r\n[c]\r\n"},
        {"comments before the next header go too", "a", "[a]\nx=1\n; about c\n[c]\n", "[c]\n"},
        {"blanks around the name, as the profile functions read it", "abc", "[ abc ]\nx=1\n[b]\n",
         "[b]\n"},
        {"any line beginning with [ ends the section", "a", "[a]\nx=1\n[broken\ny=2\n",
         "[broken\ny=2\n"},
        {"a host that is not there", "nope", "[a]\nx=1\n", "[a]\nx=1\n"},
        {"a repeated section goes entirely", "a", "[a]\nx=1\n[b]\n[a]\ny=2\n", "[b]\n"},
    };
    for (const Case& c : cases) {
        writeText(ini, c.before);
        // The result is 1 even for "nope", which matches no section: the file keeps its text and
        // the call still counts as done.
        EXPECT_EQ(DeleteHost(ctx(), c.remove), 1) << c.name;
        EXPECT_EQ(readText(ini), c.after) << c.name;
        EXPECT_TRUE(tempFiles().empty()) << c.name << ": the temporary copy is removed";
    }
    EXPECT_TRUE(boxes.empty());
}

// A line longer than 254 characters is one line: its tail is never taken
// for a section header.
TEST_F(SettingsTest, DeleteHostKeepsLongLinesWhole) {
    // "k=" and 252 x make 254 characters, so "[a]" starts just where a reader taking 254 at a time
    // would begin its next piece. Taken for a header there, it would cost the tail of this line
    // and after=1.
    std::string longLine = "k=" + std::string(252, 'x') + "[a]\n";
    writeText(ini, "[b]\n" + longLine + "after=1\n[a]\nx=1\n");
    EXPECT_EQ(DeleteHost(ctx(), "a"), 1);
    EXPECT_EQ(readText(ini), "[b]\n" + longLine + "after=1\n");
}

TEST_F(SettingsTest, DeleteHostWithoutASettingsFileFails) {
    EXPECT_EQ(DeleteHost(ctx(), "a"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Host Delete Failed!");
    EXPECT_EQ(boxRecords[0].caption, "Kelvane");
    EXPECT_EQ(boxRecords[0].flags & MB_ICONMASK, unsigned(MB_ICONERROR));
    EXPECT_TRUE(tempFiles().empty());
}

// When the new file cannot take the old one's place, the old file is whole
// and the copy without the host stays in the temporary file named in the box.
TEST_F(SettingsTest, FailedReplaceKeepsTheTemporaryCopy) {
    // /proc files can be read but nothing can be created beside them.
    CopyBounded(s()->iniPath, sizeof s()->iniPath, "/proc/self/status");
    // The status text has no section called Name, so nothing is cut and the copy holds the full
    // text.
    EXPECT_EQ(DeleteHost(ctx(), "Name"), 0);
    std::vector<std::string> temps = tempFiles();
    ASSERT_EQ(temps.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(temps[0].rfind(tempDir + "/kelv", 0), 0u) << temps[0];
    std::string status = readText("/proc/self/status");
    // Compares just the first five characters, "Name:", because figures further down can change
    // between two reads.
    EXPECT_EQ(readText(temps[0]).substr(0, 5), status.substr(0, 5)) << "holds the rewritten file";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Fatal Error updating Name, file " + temps[0] + " contains\na copy of your old Name");
}

TEST_F(SettingsTest, DeleteHostRefusesAnEmptyName) {
    writeText(ini, "[a]\n");
    EXPECT_EQ(DeleteHost(ctx(), ""), 0);
    EXPECT_EQ(readText(ini), "[a]\n");
}

} // namespace
