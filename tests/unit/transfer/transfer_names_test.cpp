// Names of received files: the short form with its numbered variants, and
// names from a hostile host that must stay inside the download directory.
#include "app/transfer/transfer.h"
#include "app/transfer/transfer_internal.h"
#include "tests/unit/app/session_fixture.h"
#include "tests/unit/transfer/fake_xfer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A new directory for each object, removed with its contents when the object goes out of scope.
struct ScratchDir {
    ScratchDir() {
        // mkdtemp writes the unique letters over the X's in place, so this has to be a writable
        // array and not a pointer to a literal.
        char t[] = "/tmp/kelvane-names-XXXXXX";
        path = mkdtemp(t);
    }
    ~ScratchDir() { fs::remove_all(path); }
    // The temporary stream closes at the end of the statement, so the file is on disk when this
    // returns.
    void Touch(const std::string& name) const { std::ofstream(path + "/" + name) << "x"; }
    std::string path;
};

struct ShortCase {
    const char* name;
    std::vector<std::string> existing;
    const char* expected;
};

TEST(MakeShortName, CleansCutsAndNumbers) {
    std::vector<std::string> ext100;
    // Gives report.tx0 to report.tx9 and report.t10 to report.t99. With report.txt added, the
    // plain name and its one- and two-digit variants are taken, so 100 has to go on the base:
    // "report" is cut to "repor" to keep eight characters, and the extension is dropped.
    for (int i = 0; i < 100; ++i)
        ext100.push_back(i < 10 ? "report.tx" + std::to_string(i) : "report.t" + std::to_string(i));
    ext100.push_back("report.txt");
    // Names are lowered, cleaned of blanks and special characters, and cut to eight plus three: "A
    // Long File Name.Text" becomes alongfil.tex. A base left empty becomes "file". A number
    // overwrites the end of a full field, so longname turns into longnam0.
    const ShortCase cases[] = {
        {"Report.TXT", {}, "report.txt"},
        {"Report.TXT", {"report.txt"}, "report.tx0"},
        {"Report.TXT", {"report.txt", "report.tx0", "report.tx1"}, "report.tx2"},
        {"Report.TXT",
         {"report.txt", "report.tx0", "report.tx1", "report.tx2", "report.tx3", "report.tx4",
          "report.tx5", "report.tx6", "report.tx7", "report.tx8", "report.tx9"},
         "report.t10"},
        {"Report.TXT", ext100, "repor100"},
        {"A Long File Name.Text", {}, "alongfil.tex"},
        {"we\"ird*+,:;<=>?[]^|.c\r\n", {}, "weird.c"},
        {"..hidden", {}, "file.hid"},
        {"???", {}, "file"},
        // No extension: the counter goes on the base, and never runs out.
        {"README", {"readme"}, "readme0"},
        {"README", {"readme", "readme0", "readme1"}, "readme2"},
        {"longname", {"longname"}, "longnam0"},
    };
    for (const ShortCase& c : cases) {
        // A fresh directory per case, so the files of one row cannot take a name in the next.
        ScratchDir d;
        for (const std::string& e : c.existing)
            d.Touch(e);
        EXPECT_EQ(MakeShortName(d.path.c_str(), c.name), d.path + "/" + c.expected) << c.name;
    }
}

TEST(MakeShortName, AnExistingLinkCountsAsTaken) {
    ScratchDir d;
    // The target does not exist, so a test that follows links would call the name free, and
    // opening it would then write through the link.
    ASSERT_EQ(::symlink("/nonexistent/target", (d.path + "/x.txt").c_str()), 0);
    EXPECT_EQ(MakeShortName(d.path.c_str(), "x.txt"), d.path + "/x.tx0");
}

class ReceivedNameTest : public testing::Test {
  protected:
    void SetUp() override {
        // The naming code finds the session through this global, so it is set before a name is
        // received and cleared in TearDown, before the session object is destroyed.
        TransferContext() = t.ctx;
        std::snprintf(t.s->downloadDir, sizeof t.s->downloadDir, "%s/", inside.path.c_str());
        fs::create_directories(inside.path);
    }
    void TearDown() override { TransferContext() = nullptr; }
    // What NameReceivedFile did with name: the path written, "" when refused.
    std::string Receive(const std::string& name, int protocol = XFER_PROTOCOL_ZMODEM,
                        int mode = 0) {
        XferState st{};
        st.protocol = protocol;
        // NameReceivedFile reads the name from this buffer and writes the final path back into it.
        // Longer names are cut here to 259 characters.
        char buf[260];
        std::snprintf(buf, sizeof buf, "%s", name.c_str());
        FILE* f = NameReceivedFile(&st, buf, mode);
        if (!f) return "";
        std::fputs("data", f);
        std::fclose(f);
        return buf;
    }
    // Every file below the scratch root, outside the download directory too.
    std::vector<std::string> FilesOutside() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root.path))
            if (e.is_regular_file() && e.path().string().rfind(inside.path + "/", 0) != 0)
                out.push_back(e.path().string());
        return out;
    }
    TestSession t;
    ScratchDir root;
    // Initialised from root, so it has to be declared after it. The two levels below root matter:
    // "../../x" seen from here is still root/x, where FilesOutside can find it.
    struct Inside {
        std::string path;
    } inside{root.path + "/dl/deeper"};
};

TEST_F(ReceivedNameTest, ReportBesideReportGetsTheNumberedName) {
    std::ofstream(inside.path + "/report.txt") << "old";
    // The old file keeps its name and the new one takes the first free number. The session has to
    // remember the numbered name, not the one the host sent.
    EXPECT_EQ(Receive("Report.TXT"), inside.path + "/report.tx0");
    EXPECT_EQ(std::string(t.s->lastReceivedFile), inside.path + "/report.tx0");
}

TEST_F(ReceivedNameTest, HostileNamesLandInsideOrNowhere) {
    // Receive cuts this to 259 letters. The Zmodem short form reduces that to eight and succeeds,
    // while Kermit keeps the length, which is above the 255 bytes a Linux file name may have.
    std::string longName(4096, 'a');
    ::symlink((root.path + "/victim").c_str(), (inside.path + "/link.txt").c_str());
    // The names climb, start at the root, use backslashes or control bytes, or hit link.txt, a
    // link to a victim file that does not exist yet. Opening through that link would create the
    // file outside.
    const char* names[] = {"../x",       "../../x",  "/tmp/x",         "a/../../x", "..\\..\\x",
                           "x\x01\x02y", "link.txt", "sub/../../../x", "./../x"};
    for (const char* n : names) {
        std::string got = Receive(n);
        // Either outcome is accepted for these names: refused, or written below the download
        // directory.
        if (!got.empty()) {
            EXPECT_EQ(got.rfind(inside.path + "/", 0), 0u) << n << " -> " << got;
        }
    }
    EXPECT_NE(Receive(longName), "");
    EXPECT_EQ(Receive(longName, XFER_PROTOCOL_KERMIT), ""); // too long for a file name
    // The prefix check above compares text, which a path with ".." in it could pass. This looks at
    // where the files really are.
    EXPECT_TRUE(FilesOutside().empty());
    EXPECT_FALSE(fs::exists(root.path + "/victim"));
}

TEST_F(ReceivedNameTest, SubdirectoriesStayBelowTheDownloadDirectory) {
    // With this option the directory part of a name is kept and missing directories are made. A
    // name that climbs or is absolute is refused, where without the option it may be reduced to
    // its last part.
    t.s->transferOptions = XOPT_SUBDIRECTORIES;
    EXPECT_EQ(Receive("a/b/Note.txt"), inside.path + "/a/b/note.txt");
    EXPECT_EQ(Receive("../x"), "");
    EXPECT_EQ(Receive("/etc/x"), "");
    EXPECT_EQ(Receive("a/../../x"), "");
    // A directory that is a link to elsewhere is not entered.
    fs::create_directory(root.path + "/elsewhere");
    ::symlink((root.path + "/elsewhere").c_str(), (inside.path + "/out").c_str());
    // The path has no ".." and begins with the download directory as text; it leaves only through
    // the link.
    EXPECT_EQ(Receive("out/x.txt"), "");
    EXPECT_TRUE(FilesOutside().empty());
}

TEST_F(ReceivedNameTest, KermitNamesAreJoinedAsTheyAre) {
    // Kermit names skip the short form: case, blanks and the long extension stay. The directory
    // part and a leading dot are still removed.
    EXPECT_EQ(Receive("Mixed Case Name.data", XFER_PROTOCOL_KERMIT),
              inside.path + "/Mixed Case Name.data");
    EXPECT_EQ(Receive("dir/.profile", XFER_PROTOCOL_KERMIT), inside.path + "/profile");
}

TEST_F(ReceivedNameTest, AResumedFileKeepsItsName) {
    std::ofstream(inside.path + "/big.bin") << "part";
    // In append mode an existing file is the one to continue, so its name does not count as taken;
    // otherwise this would become big.bi0.
    EXPECT_EQ(Receive("BIG.BIN", XFER_PROTOCOL_ZMODEM, XFER_OPEN_APPEND), inside.path + "/big.bin");
    std::ifstream in(inside.path + "/big.bin");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "partdata");
}

TEST_F(ReceivedNameTest, AFinalNameOutsideIsRefused) {
    // With XFER_NAME_FINAL the name is already a full path and is not shortened or numbered, only
    // checked. The last case begins with the download directory as text but resolves to its
    // parent.
    EXPECT_EQ(Receive(inside.path + "/ok.bin", XFER_PROTOCOL_ZMODEM, XFER_NAME_FINAL),
              inside.path + "/ok.bin");
    EXPECT_EQ(Receive(root.path + "/x", XFER_PROTOCOL_ZMODEM, XFER_NAME_FINAL), "");
    EXPECT_EQ(Receive(inside.path + "/../x", XFER_PROTOCOL_ZMODEM, XFER_NAME_FINAL), "");
}

} // namespace
