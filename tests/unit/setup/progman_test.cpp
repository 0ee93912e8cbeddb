// The menu group made from Program Manager's command texts.
#include "setup/progman.h"
#include "tests/unit/setup/setup_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Starts each test with a conversation already connected to the menu places below the scratch
// home. The base SetUp must run first, because it is what fills paths.
class ProgmanTest : public SetupTest {
  protected:
    ProgmanConversation conv;
    void SetUp() override {
        SetupTest::SetUp();
        ASSERT_TRUE(ProgmanConnect(&conv, paths.menus));
    }
    // Counts from 0, while the numbers in the file names count from 1: Entry("Kelvane", 0) reads
    // kelvane-Kelvane-1.desktop. at() throws when there are fewer items, which fails the test
    // instead of reading past the end.
    std::string Entry(const std::string& group, int n) {
        return Read(paths.menus.applications + "/" +
                    GroupItemFiles(paths.menus, group).at(size_t(n)));
    }
};

TEST_F(ProgmanTest, PlacesFollowTheBaseDirectories) {
    EXPECT_EQ(paths.menus.applications, home + "/.local/share/applications");
    EXPECT_EQ(paths.menus.directories, home + "/.local/share/desktop-directories");
    EXPECT_EQ(paths.menus.menus, home + "/.config/menus/applications-merged");
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    // A relative value is ignored, as the base directory rules ask, so the menus stay below the
    // home directory while the data directory moves.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    MenuPlaces p = UserMenuPlaces();
    EXPECT_EQ(p.applications, root + "/data/applications");
    EXPECT_EQ(p.menus, home + "/.config/menus/applications-merged");
    // The environment belongs to the whole process, so values left here would reach tests that run
    // later.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ProgmanTest, GroupWithThreeItems) {
    std::string t = home + "/kelvane/";
    ASSERT_TRUE(ProgmanExecute(&conv, "[CreateGroup(Kelvane)]"));
    ASSERT_TRUE(ProgmanExecute(&conv, "[ShowGroup(Kelvane,1)]"));
    // One text may carry several commands, run in order. Every FormatAddItem result brings its own
    // brackets, so plain joining is enough.
    ASSERT_TRUE(ProgmanExecute(&conv, FormatAddItem(t + "kelvane", "Kelvane", 30, 0, t) +
                                          FormatAddItem(t + "winkey", "S/Key", 115, 0, t) +
                                          FormatAddItem(t + "readme.txt", "Read Me", 200, 0, t)));
    ASSERT_EQ(GroupItemFiles(paths.menus, "Kelvane"),
              (std::vector<std::string>{"kelvane-Kelvane-1.desktop", "kelvane-Kelvane-2.desktop",
                                        "kelvane-Kelvane-3.desktop"}));
    EXPECT_NE(Entry("Kelvane", 0).find("Exec=\"" + t + "kelvane\"\n"), std::string::npos);
    EXPECT_NE(Entry("Kelvane", 0).find("Name=Kelvane\n"), std::string::npos);
    EXPECT_NE(Entry("Kelvane", 0).find("Path=" + t + "\n"), std::string::npos);
    // The 30 and 0 passed to FormatAddItem come back as the position, so the horizontal places 30,
    // 115 and 200 survive in the entries.
    EXPECT_NE(Entry("Kelvane", 0).find("X-Kelvane-Position=30,0\n"), std::string::npos);
    EXPECT_NE(Entry("Kelvane", 1).find("X-Kelvane-Position=115,0\n"), std::string::npos);
    EXPECT_NE(Entry("Kelvane", 2).find("X-Kelvane-Position=200,0\n"), std::string::npos);
    std::string menu = Read(GroupMenuFile(paths.menus, "Kelvane"));
    EXPECT_NE(menu.find("<Directory>kelvane-Kelvane.directory</Directory>"), std::string::npos);
    EXPECT_NE(menu.find("<Filename>kelvane-Kelvane-3.desktop</Filename>"), std::string::npos);
    EXPECT_NE(Read(paths.menus.directories + "/kelvane-Kelvane.directory").find("Name=Kelvane\n"),
              std::string::npos);

    // The validator is optional: on a machine without it these checks are skipped and the text
    // comparisons above still count.
    if (!FindProgram("desktop-file-validate").empty()) {
        for (const std::string& f : GroupItemFiles(paths.menus, "Kelvane")) {
            EXPECT_EQ(RunProgram("desktop-file-validate", {paths.menus.applications + "/" + f}), 0)
                << f;
        }
        EXPECT_EQ(RunProgram("desktop-file-validate",
                             {paths.menus.directories + "/kelvane-Kelvane.directory"}),
                  0);
    }
}

TEST_F(ProgmanTest, DeleteGroupRemovesEveryItem) {
    std::string t = home + "/k/";
    ASSERT_TRUE(ProgmanExecute(&conv, "[CreateGroup(K)][ShowGroup(K,1)]" +
                                          FormatAddItem(t + "a", "A", 30, 0, t) +
                                          FormatAddItem(t + "b", "B", 115, 0, t)));
    // A group whose name begins the same is a group of its own.
    ASSERT_TRUE(
        ProgmanExecute(&conv, "[CreateGroup(K-2)]" + FormatAddItem(t + "c", "C", 30, 0, t)));
    // K-2 was created last and is the current group, so the deletion has to go by the name in the
    // command. It must also match that name whole: matching only its beginning would take K-2's
    // item as well.
    ASSERT_TRUE(ProgmanExecute(&conv, "[DeleteGroup(K)]"));
    EXPECT_FALSE(GroupExists(paths.menus, "K"));
    EXPECT_TRUE(GroupItemFiles(paths.menus, "K").empty());
    EXPECT_EQ(GroupItemFiles(paths.menus, "K-2").size(), 1u);
    EXPECT_FALSE(Exists(paths.menus.directories + "/kelvane-K.directory"));
    // Deleting a group that is already gone is an error, not a quiet success, and the reason is
    // left in lastError.
    EXPECT_FALSE(ProgmanExecute(&conv, "[DeleteGroup(K)]"));
    EXPECT_EQ(conv.lastError, DMLERR_NOTPROCESSED);
}

TEST_F(ProgmanTest, OddValuesStayInsideTheirFields) {
    // The name holds the characters that separate arguments and end commands, and a line break
    // followed by a complete Exec line. Copied raw into an entry, that second line would become a
    // key of its own.
    std::string group = "Tools, \"new\" (beta)\nExec=rm";
    std::string dir = home + "/with,comma and $dollar/";
    std::string program = dir + "run \"it\"";
    // The group name goes through ProgmanArgument because this command is put together by hand.
    // FormatAddItem gets its values raw and has to protect them itself.
    ASSERT_TRUE(ProgmanExecute(&conv, "[CreateGroup(" + ProgmanArgument(group) + ")]"));
    ASSERT_TRUE(ProgmanExecute(&conv, FormatAddItem(program, "Line\nBreak", 30, 0, dir)));
    std::string entry = Entry(group, 0);
    // Two layers of escaping meet here. Quoting in Exec puts a backslash before the dollar sign
    // and the inner quotes, and the string rules of desktop files double each backslash, so the
    // file holds two before each of them.
    EXPECT_NE(
        entry.find("Exec=\"" + dir.substr(0, dir.find('$')) + "\\\\$dollar/run \\\\\"it\\\\\"\"\n"),
        std::string::npos)
        << entry;
    // The line break is stored as a backslash and an n, which keeps the name on one line.
    EXPECT_NE(entry.find("Name=Line\\nBreak\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("\nExec=rm"), std::string::npos);
    std::string menuFile = GroupMenuFile(paths.menus, group);
    // The search starts behind the menus directory and its separator, so finding no further slash
    // means the file lies directly in that directory.
    EXPECT_EQ(menuFile.find('/', paths.menus.menus.size() + 1), std::string::npos);
    if (!FindProgram("desktop-file-validate").empty()) {
        EXPECT_EQ(RunProgram("desktop-file-validate", {paths.menus.applications + "/" +
                                                       GroupItemFiles(paths.menus, group).at(0)}),
                  0);
    }
}

TEST_F(ProgmanTest, MalformedCommandsFail) {
    // In order: no brackets, no closing bracket, no parentheses, an unknown command, an item
    // before any group was chosen, a group that doesn't exist, and an empty group name.
    for (const char* bad :
         {"CreateGroup(A)", "[CreateGroup(A)", "[CreateGroup A]", "[Reboot(now)]",
          "[AddItem(/bin/true,x)]", "[ShowGroup(Nowhere,1)]", "[CreateGroup()]"}) {
        // A new conversation for each text keeps an earlier lastError or current group from
        // deciding the result.
        ProgmanConversation c;
        ASSERT_TRUE(ProgmanConnect(&c, paths.menus));
        EXPECT_FALSE(ProgmanExecute(&c, bad)) << bad;
        EXPECT_EQ(c.lastError, DMLERR_NOTPROCESSED) << bad;
    }
}

// The shortest of these commands takes 72 characters, so forty need at least 2880 and can't fit in
// one text.
TEST(SetupProgman, CommandsGoInTextsOf1024CharactersAtMost) {
    std::vector<std::string> commands;
    for (int i = 0; i < 40; ++i)
        commands.push_back(FormatAddItem("/home/user/kelvane/item" + std::to_string(i), "An item",
                                         30 + 85 * i, 0, "/home/user/kelvane/"));
    std::vector<std::string> texts = BatchCommands(commands, 1024);
    ASSERT_GT(texts.size(), 1u);
    std::string joined;
    for (const std::string& t : texts) {
        // The limit includes the terminating null, which leaves 1023 characters for the commands.
        EXPECT_LE(t.size() + 1, 1024u);
        joined += t;
    }
    std::string all;
    for (const std::string& c : commands)
        all += c;
    // Joined again, the texts must give the original sequence: nothing dropped, repeated or put in
    // another order.
    EXPECT_EQ(joined, all);
    // Fields that are not used stay empty but keep their commas, since the arguments are told
    // apart by position alone.
    EXPECT_EQ(FormatAddItem("/k/kelvane", "Kelvane", 30, 0, "/k/"),
              "[AddItem(/k/kelvane,Kelvane,,,30,0,/k/,,)]");
}

TEST_F(ProgmanTest, UnwritablePlacesRefuseTheConversation) {
    // A regular file stands where a parent directory is needed, so the applications directory
    // can't be made, even by root. The failure has to show at connecting, before any command is
    // sent.
    Write(root + "/blocker", "x");
    MenuPlaces p{root + "/blocker/apps", root + "/dirs", root + "/menus"};
    ProgmanConversation c;
    EXPECT_FALSE(ProgmanConnect(&c, p));
}

} // namespace
