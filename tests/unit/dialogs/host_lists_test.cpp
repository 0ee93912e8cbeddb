// The text files behind the host lists: the marker in the settings file and
// the fixed columns of bbs.txt.
#include "app/settings/dialogs/host_lists.h"
#include "app/ui/dialog_run.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Puts text in a new file under /tmp and returns its path; the caller unlinks it. A failed mkstemp
// is reported as a test failure, and the write is then skipped.
std::string writeTemp(const std::string& text) {
    // A writable array, because mkstemp replaces the X's in place.
    char name[] = "/tmp/kelvane-lists-XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        close(fd);
    }
    return name;
}

// Fills s with blanks up to n characters, and would cut a longer s. "Night Owl" has 9 characters,
// so padding to 54 adds 45 blanks and the address starts right at its column.
std::string pad(const std::string& s, std::size_t n) {
    std::string out = s;
    out.resize(n, ' ');
    return out;
}

// A file's whole content and the entries it should yield; what names the case when it fails.
struct BbsCase {
    const char* what;
    std::string file;
    std::vector<std::pair<std::string, std::string>> entries; // text, address
};

// A line holds 54 characters of text and then at most 21 of address. An empty or blank line ends
// the list, so "One\n   \nTwo\n" gives only "One", while a line too short for an address gives an
// empty one.
TEST(BbsFile, ColumnsAndEnd) {
    const std::string sixty = std::string(54, 'T') + "host.x";
    const BbsCase cases[] = {
        {"60 characters: 54 of text, 6 of address",
         sixty + "\n",
         {{std::string(54, 'T'), "host.x"}}},
        {"an empty line ends the list", "First BBS\n\nSecond BBS\n", {{"First BBS", ""}}},
        {"CR ignored, trailing blanks removed",
         pad("Night Owl", 54) + "owl.example.org   \r\nLast\r\n",
         {{"Night Owl", "owl.example.org"}, {"Last", ""}}},
        {"address at most 21 characters",
         pad("Long", 54) + std::string(30, 'a') + "\n",
         {{"Long", std::string(21, 'a')}}},
        {"a blank line ends it too", "One\n   \nTwo\n", {{"One", ""}}},
        {"no final line feed", "Only", {{"Only", ""}}},
    };
    for (const BbsCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = writeTemp(c.file);
        std::vector<BbsEntry> got;
        EXPECT_EQ(ReadBbsFile(path.c_str(), &got), 1);
        // Stops the test on a different count, as the loop below indexes both lists by the size of
        // got.
        ASSERT_EQ(got.size(), c.entries.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.entries[i].first);
            EXPECT_EQ(got[i].address, c.entries[i].second);
        }
        unlink(path.c_str());
    }
}

TEST(BbsFile, MissingFileFails) {
    // Starts with an entry in the list to show that a failed read also empties it.
    std::vector<BbsEntry> got{{"x", "y"}};
    EXPECT_EQ(ReadBbsFile("/nonexistent/bbs.txt", &got), 0);
    EXPECT_TRUE(got.empty());
}

// In the third case the carriage returns are dropped, "[no close" lacks its bracket and "
// [indented]" does not begin with one, which leaves only "With Space". Text after the marker on
// its line does no harm. A file without a marker still returns 1, with no hosts; only the missing
// file returns 0.
TEST(PhoneDirectoryHosts, HeadersAfterTheMarkerOnly) {
    struct Case {
        const char* file;
        std::vector<std::string> hosts;
    };
    const Case cases[] = {
        {"[TERM]\n[A]\n[Phone Directory]\n[B]\nx=1\n[KEYS-C]\n", {"B", "KEYS-C"}},
        {"[TERM]\n[A]\n", {}},
        {"[Phone Directory]\r\n[With Space]\r\n[no close\n [indented]\n", {"With Space"}},
        {"[Phone Directory] trailing\n[After]\n", {"After"}},
        {"[phone directory]\n[Lower]\n", {}}, // the marker is matched as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = writeTemp(c.file);
        std::vector<std::string> got;
        EXPECT_EQ(ReadPhoneDirectoryHosts(path.c_str(), &got), 1);
        EXPECT_EQ(got, c.hosts);
        unlink(path.c_str());
    }
    std::vector<std::string> got;
    EXPECT_EQ(ReadPhoneDirectoryHosts("/nonexistent/kelvane.ini", &got), 0);
}

TEST(PhoneDirectoryHosts, LongLinesAreCut) {
    std::string longName(300, 'h');
    // With its brackets the header is 302 characters long. "[Next]" after it shows that reading
    // carries on properly past a line that was cut.
    std::string path = writeTemp("[Phone Directory]\n[" + longName + "]\n[Next]\n");
    std::vector<std::string> got;
    ReadPhoneDirectoryHosts(path.c_str(), &got);
    // Cut at 254 characters the header has no "]" any more.
    EXPECT_EQ(got, (std::vector<std::string>{"Next"}));
    unlink(path.c_str());
}

} // namespace

// A control id a dialog does not have stops the program with the id named,
// rather than handing out a null control.
TEST(DialogControls, UnknownIdFailsLoudly) {
    // In this style the child process runs the test binary afresh and does not just continue from
    // a fork, which is more reliable if the process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QDialog dialog;
    MakeEdit(&dialog, "575", QString(), 10);
    EXPECT_NE(Control<QLineEdit>(&dialog, "575"), nullptr);
    // The second argument is a regular expression, so the parentheses are escaped.
    EXPECT_DEATH(Control<QLineEdit>(&dialog, "999"), "control 999 \\(QLineEdit\\) is missing");
    // 575 exists but is a QLineEdit, so an id of the wrong control type stops the program just
    // like an unknown one.
    EXPECT_DEATH(Control<QPushButton>(&dialog, "575"), "control 575 \\(QPushButton\\)");
}
