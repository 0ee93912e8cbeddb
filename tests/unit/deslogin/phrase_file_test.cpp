// The phrase file: which line gives the pass phrase, the file's own
// encipherment, and rewriting it without being able to lose it.
#include "app/net/cipher_stream.h"
#include "app/net/des_library.h"
#include "app/net/phrase_file.h"
#include "app/session/choosers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests how a user's pass phrase is found in the phrase file and how that file is enciphered and
// deciphered in place. The scan cases feed PhraseFileScan from a string, one byte per call, with
// no file or session involved. The fixture cases go through PhraseFileLookup and
// PhraseFileTransform on a real file in a scratch directory, where the ini file's Encrypted entry
// decides whether a password is asked for. A chooser hook answers those questions from the
// fixture's password and notes them down.
struct ScanCase {
    const char* name;
    std::string file;
    const char* user;
    bool found;
    std::string phrase;
};

// Bytes are passed as unsigned values, so 0xff arrives as 255 and cannot be taken for the -1 that
// marks the end. The phrase buffer is not initialised here, so the scan has to leave a terminated
// string even when it finds nothing.
std::string scan(const std::string& file, const char* user, bool* found) {
    size_t at = 0;
    char phrase[kPhraseLength + 1];
    *found = PhraseFileScan([&]() { return at < file.size() ? (unsigned char)file[at++] : -1; },
                            user, phrase);
    return phrase;
}

TEST(PhraseFileScan, FindsTheUsersLineByTheParsersRules) {
    const std::string longPhrase(300, 'p');
    // Lines of other users and comments are skipped, but some things end the whole search: the
    // user's name without a phrase, even if a later line has one, and a byte with the high bit
    // set, even in a comment. The phrase counts only once its LF is read. Blanks before it are
    // dropped and those after it kept, so "joe \t  two  words \t\n" gives "two  words \t".
    const ScanCase cases[] = {
        {"plain line", "joe secret\n", "joe", true, "secret"},
        {"blanks before dropped, inside and after kept", "joe \t  two  words \t\n", "joe", true,
         "two  words \t"},
        {"leading blanks on the line", " \t\vjoe\tpw\n", "joe", true, "pw"},
        {"name without its last letter skipped", "jo other\njoe right\n", "joe", true, "right"},
        {"name with more letters skipped", "joey other\njoe right\n", "joe", true, "right"},
        {"comment naming the user skipped", "#joe no\n  # joe no\njoe right\n", "joe", true,
         "right"},
        {"blank and empty lines", "\n   \n\t\njoe pw\n", "joe", true, "pw"},
        {"CR ignored everywhere", "jo\re se\rcret\r\n", "joe", true, "secret"},
        {"first matching line wins", "joe one\njoe two\n", "joe", true, "one"},
        {"phrase cut to 255", "joe " + longPhrase + "\n", "joe", true, longPhrase.substr(0, 255)},
        {"last line without LF", "joe secret", "joe", false, ""},
        {"name alone ends the search", "joe\njoe later\n", "joe", false, ""},
        {"name and blanks only", "joe \t \njoe later\n", "joe", false, ""},
        {"case matters", "Joe secret\n", "joe", false, ""},
        {"high-bit byte ends the search", "ann x\xe9y\njoe pw\n", "joe", false, ""},
        {"high-bit byte in a comment too", "# \x80\njoe pw\n", "joe", false, ""},
        {"high-bit byte inside the phrase", "joe the \xc1phrase\n", "joe", false, ""},
        {"file ends inside the phrase", "joe the phr", "joe", false, ""},
        {"no user name", "joe pw\n", "", false, ""},
        {"empty file", "", "joe", false, ""},
        {"word ends at a vertical tab", "joe\vpw\n", "joe", true, "pw"},
    };
    for (const ScanCase& c : cases) {
        bool found = false;
        std::string phrase = scan(c.file, c.user, &found);
        EXPECT_EQ(found, c.found) << c.name;
        // A failure leaves no part of a phrase behind.
        EXPECT_EQ(phrase, c.found ? c.phrase : "") << c.name;
    }
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk when the
    // function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// A session with the DES library and a phrase file in a scratch directory.
class PhraseFileTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelvane-phrases-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(DesLibraryLoad(t.ctx), 1);
        path = dir + "/phrases.txt";
        ini = dir + "/kelvane.ini";
        std::snprintf(t.s->phraseFile, sizeof t.s->phraseFile, "%s", path.c_str());
        std::snprintf(t.s->iniPath, sizeof t.s->iniPath, "%s", ini.c_str());
        std::snprintf(t.s->loginUser, sizeof t.s->loginUser, "joe");
        writeAll(path, kFile);
        // Starts the file readable by everyone, so that the mode check after a transform proves
        // the rewrite took those rights away.
        chmod(path.c_str(), 0644);
        // Stands in for the dialog: it records the title and whether input was masked, then
        // answers at once. It captures this, so TearDown must remove it before the fixture is
        // destroyed.
        SetChooserHook([this](ChooserRequest* r, std::string* answer) {
            questions.push_back(r->title + (r->masked ? " (masked)" : ""));
            *answer = password;
            return true;
        });
    }
    void TearDown() override {
        SetChooserHook(nullptr);
        CipherStreamRelease(t.s->fileEncryptStream, true);
        CipherStreamRelease(t.s->fileDecryptStream, true);
        // rmdir only removes an empty directory, so whatever a test left there goes first.
        for (const std::string& name : Files())
            std::remove((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }
    // Names starting with a dot are left out, which covers "." and "..". The order is whatever
    // readdir gives, so compare the result only when at most one file is expected.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    // The ini file is in the scratch directory and so appears in Files(). Tests that check the
    // directory's contents do not call this.
    void SetEncrypted(int on) { writeAll(ini, "[TERM]\nEncrypted=" + std::to_string(on) + "\n"); }

    // The two blanks after joe and the one at the end of the line are deliberate: the first are
    // dropped, the last belongs to the phrase.
    static constexpr const char* kFile = "# users\nann first\njoe  the phrase \n";
    TestSession t;
    std::string dir, path, ini;
    std::string password;
    std::vector<std::string> questions;
};

TEST_F(PhraseFileTest, PlainFileGivesThePhrase) {
    SetEncrypted(0);
    EXPECT_EQ(PhraseFileLookup(t.ctx), 1);
    EXPECT_STREQ(t.s->loginPhrase, "the phrase ");
    EXPECT_TRUE(questions.empty());
}

TEST_F(PhraseFileTest, MissingFileFails) {
    std::remove(path.c_str());
    EXPECT_EQ(PhraseFileLookup(t.ctx), -1);
}

TEST_F(PhraseFileTest, NoUserNameIsAskedForMasked) {
    t.s->loginUser[0] = '\0';
    password = "ann";
    EXPECT_EQ(PhraseFileLookup(t.ctx), 1);
    EXPECT_STREQ(t.s->loginUser, "ann");
    EXPECT_STREQ(t.s->loginPhrase, "first");
    // One question means that only the name was asked for: without an ini file the phrase file is
    // read as plain text.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Enter UserName (masked)");
}

TEST_F(PhraseFileTest, EncipherThenDecipherRestoresTheFileByteForByte) {
    const std::string before = readAll(path);
    ASSERT_TRUE(PhraseFileTransform(t.ctx, "file key", 0));
    const std::string enciphered = readAll(path);
    // The file has 35 bytes, not a multiple of the 8-byte DES block, so an equal size shows that
    // nothing is padded or added.
    EXPECT_EQ(enciphered.size(), before.size());
    EXPECT_NE(enciphered, before);
    ASSERT_TRUE(PhraseFileTransform(t.ctx, "file key", 1));
    EXPECT_EQ(readAll(path), before);
    // Only the phrase file is left, and nobody else may read it.
    EXPECT_EQ(Files(), std::vector<std::string>{"phrases.txt"});
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(PhraseFileTest, EncipheredFileReadsWithItsPasswordOnly) {
    ASSERT_TRUE(PhraseFileTransform(t.ctx, "file key", 0));
    struct Case {
        const char* name;
        int encrypted;
        const char* password;
        int result;
    } cases[] = {
        {"right password", 1, "file key", 1},
        {"wrong password: stops at the first high-bit byte", 1, "other key", -1},
        {"Encrypted=0: the stored bytes as they are", 0, "", -1},
    };
    for (const Case& c : cases) {
        SetEncrypted(c.encrypted);
        password = c.password;
        questions.clear();
        // Cleared for each case, so the phrase from an earlier one cannot satisfy the check below.
        t.s->loginPhrase[0] = '\0';
        EXPECT_EQ(PhraseFileLookup(t.ctx), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_STREQ(t.s->loginPhrase, "the phrase ") << c.name;
        }
        EXPECT_EQ(questions.size(), c.encrypted ? 1u : 0u) << c.name;
        // The file's password does not stay behind in the prompt's answer.
        EXPECT_EQ(std::string(t.s->promptAnswer), "") << c.name;
    }
}

TEST_F(PhraseFileTest, ReadErrorLeavesTheFileAndNoTemporary) {
    // Removing the file makes the transform fail at its source. It must report that in a box and
    // leave the directory empty, with no half-written copy.
    std::remove(path.c_str());
    EXPECT_FALSE(PhraseFileTransform(t.ctx, "key", 0));
    EXPECT_TRUE(t.SawBox("Operation Failed!"));
    EXPECT_TRUE(Files().empty());
}

TEST_F(PhraseFileTest, ALinkedPhraseFileIsRewrittenAtItsTarget) {
    std::string link = dir + "/link.txt";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    std::snprintf(t.s->phraseFile, sizeof t.s->phraseFile, "%s", link.c_str());
    ASSERT_TRUE(PhraseFileTransform(t.ctx, "k", 0));
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it. Replacing the file under the
    // link's own name would turn the link into a regular file and leave the target as it was, so
    // both are checked.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(readAll(path), kFile);
}

} // namespace
