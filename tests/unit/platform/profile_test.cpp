/*
 * Checks the INI profile functions from reading and writing single values up to batches, splices
 * and left-over temporaries. Most tests use a fixture that owns a fresh directory with one
 * kelvane.ini: put() sets the starting text, a profile call works on it, and contents() or files()
 * shows what is on disk. Tables hold the reading and writing rules, one row for each rule. Since
 * text may be kept between calls, later tests change the file behind the profile code's back and
 * expect the next read to notice. Tests that change limits or the environment put them back.
 */
#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "platform/profile_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets its own directory, so files() can prove that nothing extra was left there. The
// ini file itself does not exist until put() or a write makes it.
class ProfileFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelvane-profile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/kelvane.ini";
    }
    void TearDown() override {
        // The names are gathered before the first unlink, so the directory does not change while
        // it is being read. unlink does not remove directories; a test that makes one must remove
        // it itself.
        for (const std::string& f : files())
            unlink((dir + "/" + f).c_str());
        rmdir(dir.c_str());
    }
    // A failed assertion here leaves put() only; the calling test goes on with the failure
    // recorded.
    void put(const std::string& text) { ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), text)); }
    std::string contents() {
        std::string s;
        ReadWholeFile(path.c_str(), &s);
        return s;
    }
    // readdir promises no order, so a test that expects several names has to sort them first.
    std::vector<std::string> files() {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        if (!d) return names;
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
        return names;
    }
    std::string dir, path;
};

// One read and its result. size is what the call is told about the buffer, terminator included,
// and expect gives both the text and, by its length, the return value.
struct ReadCase {
    const char* what;
    const char* file;
    const char* section;
    const char* key;
    const char* def;
    int size;
    const char* expect;
};

// The second [term] section is there to be ignored, as its name equals [TERM] when case is folded.
// The \xFC escape ends at the "l" because that is no hex digit; a letter from a to f in its place
// would be swallowed into the escape.
const char* const kSample = "; global settings\r\n"
                            "[TERM]\r\n"
                            "Port=COM2\r\n"
                            "  TITLE  =  Main host  \r\n"
                            "Empty=\r\n"
                            "Quoted=\"  padded  \"\r\n"
                            "Half=\"open\r\n"
                            "Long=abcdefghij\r\n"
                            "NoEquals\r\n"
                            "[Phone Directory]\r\n"
                            "[M\xFCller]\r\n" // Windows-1252 bytes
                            "Phone=host.example\r\n"
                            "[term]\r\n"
                            "Port=shadowed\r\n";

// Long has ten characters: size 11 holds them and the terminator, size 5 leaves "abcd", size 1
// leaves only the terminator. Defaults lose trailing blanks and are cut in the same way. A key
// that is present but empty gives "", not the default. In Windows-1252, \xDC is the capital of
// \xFC, so folding must go beyond ASCII.
const ReadCase kReads[] = {
    {"key case differs", kSample, "TERM", "PORT", "x", 80, "COM2"},
    {"section case differs", kSample, "Term", "port", "x", 80, "COM2"},
    {"blanks around name and value", kSample, "TERM", "Title", "", 80, "Main host"},
    {"empty value is not the default", kSample, "TERM", "Empty", "dflt", 80, ""},
    {"quotes dropped, inner blanks kept", kSample, "TERM", "Quoted", "", 80, "  padded  "},
    {"unpaired quote kept", kSample, "TERM", "Half", "", 80, "\"open"},
    {"missing key gives default", kSample, "TERM", "Nothing", "dflt", 80, "dflt"},
    {"default loses trailing blanks", kSample, "TERM", "Nothing", "dflt  ", 80, "dflt"},
    {"line without = is no key", kSample, "TERM", "NoEquals", "dflt", 80, "dflt"},
    {"missing section gives default", kSample, "Other", "Port", "dflt", 80, "dflt"},
    {"cut to size minus one", kSample, "TERM", "Long", "", 5, "abcd"},
    {"exact fit", kSample, "TERM", "Long", "", 11, "abcdefghij"},
    {"size one gives empty", kSample, "TERM", "Long", "", 1, ""},
    {"default cut too", kSample, "TERM", "Nothing", "defaultvalue", 4, "def"},
    {"Windows-1252 letters fold", kSample, "M\xDCLLER", "phone", "", 80, "host.example"},
    {"first section of a name wins", kSample, "TERM", "Port", "", 80, "COM2"},
    {"LF line ends", "[a]\nk=v\n", "A", "K", "", 80, "v"},
    {"no line end at all", "[a]\nk=v", "a", "k", "", 80, "v"},
    {"key before any section is in none", "k=top\n[a]\n", "a", "k", "d", 80, "d"},
    {"header without ] is no section", "[a\nk=v\n", "a", "k", "d", 80, "d"},
};

TEST_F(ProfileFile, ReadsValues) {
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.what);
        put(c.file);
        char buf[128];
        // With every byte set to X, an empty result passes only if the call really wrote a
        // terminator.
        std::memset(buf, 'X', sizeof buf);
        int n = ProfileGetString(c.section, c.key, c.def, buf, c.size, path.c_str());
        EXPECT_STREQ(buf, c.expect);
        // The count leaves out the terminator and is taken after cutting: 4 for "abcd", not 10.
        EXPECT_EQ(n, int(std::strlen(c.expect)));
    }
}

TEST_F(ProfileFile, MissingFileGivesDefaults) {
    char buf[16];
    // 10 is the length of "Modem Test": a default is counted just like a value from the file.
    EXPECT_EQ(ProfileGetString("TERM", "HOST", "Modem Test", buf, sizeof buf, path.c_str()), 10);
    EXPECT_STREQ(buf, "Modem Test");
    EXPECT_EQ(ProfileGetInt("TERM", "FTNDELAY", 200, path.c_str()), 200);
    EXPECT_TRUE(ProfileSectionNames(path.c_str()).empty());
    EXPECT_TRUE(files().empty()); // reading creates nothing
}

TEST_F(ProfileFile, ZeroSizeBufferIsUntouched) {
    put("[a]\nk=v\n");
    char buf[2] = {'X', 'X'};
    // At size 0 there is no room even for a terminator, so nothing may be written. A null buffer
    // gives 0 too, whatever size is claimed.
    EXPECT_EQ(ProfileGetString("a", "k", "", buf, 0, path.c_str()), 0);
    EXPECT_EQ(buf[0], 'X');
    EXPECT_EQ(ProfileGetString("a", "k", "", nullptr, 10, path.c_str()), 0);
}

struct IntCase {
    const char* value; // nullptr: key absent
    int expect;
};

TEST_F(ProfileFile, ReadsIntegers) {
    // Decimal digits are read up to the first other character: "12abc" gives 12, "3.5" gives 3 and
    // "0x10" gives 0. A present value without digits is 0; only an absent key gives the default,
    // 200. Numbers out of range stop at the limits of int. The lowest one is written as a
    // subtraction because 2147483648 does not fit an int.
    const IntCase cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+3", 3},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  9  ", 9},
        {"0x10", 0},
        {nullptr, 200},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"3.5", 3},
        {"\"15\"", 15},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        // For the absent case only the section header is written, so the section is found but the
        // key is not.
        put(c.value ? std::string("[TERM]\nFTNDELAY=") + c.value + "\n" : "[TERM]\n");
        EXPECT_EQ(ProfileGetInt("TERM", "FTNDELAY", 200, path.c_str()), c.expect);
    }
}

// One write and the whole file expected after it, byte for byte. A null value deletes the key; a
// null key as well deletes the section.
struct WriteCase {
    const char* what;
    const char* before; // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// A new key goes after the last line of its section that is not blank: z=3 lands behind x=1 and
// ahead of the blank line before [b]. A new section is set off by one blank line, unless the file
// already ends with one, and new lines take the file's own line ends. A value stops at its first
// line break, so the rest cannot become lines of its own. Writing changes the first section of a
// name only, while deleting a section removes every copy.
const WriteCase kWrites[] = {
    {"replace keeps key spelling and spacing", "; c\n[TERM]\n  Port = COM1\n", "term", "PORT",
     "COM3", "; c\n[TERM]\n  Port = COM3\n"},
    {"new key after last line of its section, before blank lines", "[a]\nx=1\n\n[b]\ny=2\n", "A",
     "z", "3", "[a]\nx=1\nz=3\n\n[b]\ny=2\n"},
    {"new key after a trailing comment of the section", "[a]\nx=1\n; note\n\n[b]\n", "a", "z", "3",
     "[a]\nx=1\n; note\nz=3\n\n[b]\n"},
    {"new key in empty section", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
    {"new key in last section without line end", "[a]\nx=1", "a", "y", "2", "[a]\nx=1\ny=2\n"},
    {"new section at end of file, blank line before", "[a]\nx=1\n", "New Host", "Phone", "h",
     "[a]\nx=1\n\n[New Host]\nPhone=h\n"},
    {"new section after trailing blank line", "[a]\nx=1\n\n", "b", "k", "v",
     "[a]\nx=1\n\n[b]\nk=v\n"},
    {"new section when last line has no line end", "[a]\nx=1", "b", "k", "v",
     "[a]\nx=1\n\n[b]\nk=v\n"},
    {"CRLF file gets CRLF lines", "[a]\r\nx=1\r\n", "b", "k", "v",
     "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
    {"CRLF file, new key", "[a]\r\nx=1\r\n\r\n[b]\r\n", "a", "k", "v",
     "[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\n"},
    {"write to missing file creates it", nullptr, "TERM", "HOST", "Modem Test",
     "[TERM]\nHOST=Modem Test\n"},
    {"empty value", "[a]\nk=old\n", "a", "k", "", "[a]\nk=\n"},
    {"value cut at a line break", "[a]\n", "a", "k", "safe\n[TERM]\nINIFILE=/x", "[a]\nk=safe\n"},
    {"delete key", "[a]\nx=1\n  K = 2\ny=3\n", "A", "k", nullptr, "[a]\nx=1\ny=3\n"},
    {"delete missing key changes nothing", "[a]\nx=1\n", "a", "k", nullptr, "[a]\nx=1\n"},
    {"delete section with its comments and blank lines",
     "; top\n[a]\nx=1\n\n[B]\n; in b\ny=2\n\n[c]\nz=3\n", "b", nullptr, nullptr,
     "; top\n[a]\nx=1\n\n[c]\nz=3\n"},
    {"delete section removes every copy", "[a]\n[b]\nx=1\n[A]\ny=2\n", "a", nullptr, nullptr,
     "[b]\nx=1\n"},
    {"odd spacing and comments elsewhere stay", "  ;;weird  \r\n[a]\n\tk\t=\tv\t\n[b]  \nq =w\n",
     "a", "k", "new", "  ;;weird  \r\n[a]\n\tk\t=\tnew\n[b]  \nq =w\n"},
    {"only the first section of a name is written", "[a]\nk=1\n[A]\nk=2\n", "a", "k", "9",
     "[a]\nk=9\n[A]\nk=2\n"},
};

TEST_F(ProfileFile, WritesChangeOnlyTheirLine) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.what);
        // The file of the row before must go, or the row without a starting file would find one.
        // On the first row there is nothing to remove, and the result is ignored.
        unlink(path.c_str());
        if (c.before) put(c.before);
        // Deleting a key that is not there also counts as success.
        EXPECT_EQ(ProfileWriteString(c.section, c.key, c.value, path.c_str()), 1);
        EXPECT_EQ(contents(), c.after);
    }
}

TEST_F(ProfileFile, WrittenValuesReadBack) {
    put("[TERM]\nPort=COM1\n");
    ASSERT_EQ(ProfileWriteString("TERM", "PORT", "COM2", path.c_str()), 1);
    ASSERT_EQ(ProfileWriteString("TERM", "baud", "19200", path.c_str()), 1);
    // PORT replaced the value of the existing Port line, and the lower-case names here find it
    // again.
    EXPECT_EQ(ProfileGetText("term", "port", "", path.c_str()), "COM2");
    EXPECT_EQ(ProfileGetInt("TERM", "BAUD", 0, path.c_str()), 19200);
}

TEST_F(ProfileFile, RejectsNamesThatWouldNotReadBack) {
    put("[a]\nk=v\n");
    // Each of these would be read as something else: "a=b" as key a, ";c" as a comment, "[s]" as a
    // header and "x\ny" as two lines. Blanks around a name are dropped, so "  " leaves no name at
    // all.
    const char* badKeys[] = {"", "  ", "a=b", "x\ny", ";c", "[s]"};
    for (const char* k : badKeys) {
        SCOPED_TRACE(k);
        EXPECT_EQ(ProfileWriteString("a", k, "v", path.c_str()), 0);
    }
    // The line break would split the section header into two lines.
    EXPECT_EQ(ProfileWriteString("a\n[b", "k", "v", path.c_str()), 0);
    EXPECT_EQ(ProfileWriteString(nullptr, "k", "v", path.c_str()), 0);
    EXPECT_EQ(contents(), "[a]\nk=v\n");
}

TEST_F(ProfileFile, ListsSectionsAndKeys) {
    // The key ahead of the first header belongs to no section. [term] and a=3 repeat earlier names
    // in another case, so they are not listed again; the first spelling is the one returned.
    put("k=0\n[TERM]\nA=1\nb=2\na=3\n[Phone Directory]\n[Host one]\n[term]\n");
    EXPECT_EQ(ProfileSectionNames(path.c_str()),
              (std::vector<std::string>{"TERM", "Phone Directory", "Host one"}));
    EXPECT_EQ(ProfileKeyNames("Term", path.c_str()), (std::vector<std::string>{"A", "b"}));
}

TEST_F(ProfileFile, WriteKeepsFileMode) {
    put("[a]\n");
    // 0640 differs from the 0600 that a new file gets, so the mode can only have come from the old
    // file.
    chmod(path.c_str(), 0640);
    ASSERT_EQ(ProfileWriteString("a", "k", "v", path.c_str()), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileFile, NewFileIsPrivate) {
    // There is no put() before this, so the write itself creates the file and chooses its mode.
    ASSERT_EQ(ProfileWriteString("a", "k", "v", path.c_str()), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(ProfileFile, WriteThroughSymlinkReplacesTarget) {
    std::string real = dir + "/real.ini";
    ASSERT_TRUE(ReplaceFileAtomically(real.c_str(), "[a]\n"));
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    ASSERT_EQ(ProfileWriteString("a", "k", "v", path.c_str()), 1);
    struct stat st;
    // lstat looks at the link itself. Renaming a new file onto path would have left a regular file
    // here and the target unchanged.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::string s;
    ReadWholeFile(real.c_str(), &s);
    EXPECT_EQ(s, "[a]\nk=v\n");
    unlink(real.c_str());
}

// A write that runs out of room half-way (here the file-size limit, which
// holds for root too) must leave the old file whole and no temporary behind.
TEST_F(ProfileFile, FailedWriteLeavesOldFileWhole) {
    const std::string old = "; keep me\n[TERM]\nHOST=old\n";
    put(old);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write that passes the limit fail
    // with an error, which is the case under test.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so it may be raised again without privileges. 4096 bytes
    // have room for the old text but not for the value of 20000.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int r = ProfileWriteString("TERM", "HOST", std::string(20000, 'x').c_str(), path.c_str());
    // Limit and signal handling are put back before the results are checked, so the rest of the
    // run can write as usual.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(contents(), old);
    EXPECT_EQ(files(), std::vector<std::string>{"kelvane.ini"});
}

TEST_F(ProfileFile, ReadOnlyFileIsNotReplaced) {
    // Permission bits do not hold root back, so the refusal cannot be seen when running as root.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    put("[a]\nk=v\n");
    // The directory stays writable, so renaming a new file over this one would succeed; the
    // refusal has to come from looking at the file's own mode.
    chmod(path.c_str(), 0444);
    EXPECT_EQ(ProfileWriteString("a", "k", "new", path.c_str()), 0);
    EXPECT_EQ(contents(), "[a]\nk=v\n");
}

TEST_F(ProfileFile, WriteIntoMissingDirectoryFails) {
    // Missing parent directories are not created for a write.
    std::string nowhere = dir + "/no/such/kelvane.ini";
    EXPECT_EQ(ProfileWriteString("a", "k", "v", nowhere.c_str()), 0);
}

TEST_F(ProfileFile, UnreadableFileIsNotReplaced) {
    // A directory in the file's place cannot be read as a file; a write must
    // fail rather than replace it with a profile of one key.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_EQ(ProfileWriteString("a", "k", "v", path.c_str()), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // TearDown cannot unlink a directory, so it is removed here.
    rmdir(path.c_str());
}

TEST_F(ProfileFile, UnchangedValueDoesNotRewrite) {
    put("[a]\nk=v\n");
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_EQ(ProfileWriteString("a", "K", "v", path.c_str()), 1);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // A rewrite puts a new file in place, which would show as another inode. "K" matches k and the
    // value is equal, so there is nothing to write.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

} // namespace

namespace {

TEST_F(ProfileFile, BareFileNameIsInTheWindowsDirectory) {
    const char* old = std::getenv("KELVANE_WINDOWS_DIR");
    // The text is copied because setenv may make the pointer from getenv invalid. After that, old
    // only tells whether the variable was set.
    std::string saved = old ? old : "";
    setenv("KELVANE_WINDOWS_DIR", dir.c_str(), 1);
    EXPECT_EQ(ProfileWriteString("default vars", "x", "1", "trumpwsk.ini"), 1);
    EXPECT_EQ(ProfileGetInt("default vars", "x", 0, "trumpwsk.ini"), 1);
    std::string s;
    // A name without a slash must have ended up in the directory that the variable names.
    EXPECT_TRUE(ReadWholeFile((dir + "/trumpwsk.ini").c_str(), &s));
    EXPECT_EQ(s, "[default vars]\nx=1\n");
    if (old)
        setenv("KELVANE_WINDOWS_DIR", saved.c_str(), 1);
    else
        unsetenv("KELVANE_WINDOWS_DIR");
}

// Files that are not small regular files are refused, never read whole.
TEST_F(ProfileFile, ReadWholeFileRefusesDevicesPipesDirectoriesAndHugeFiles) {
    // Opening a pipe for reading normally blocks until a writer comes, so this row also shows that
    // the call returns instead of hanging.
    std::string fifo = dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // This text is 4 + 13 = 17 bytes long, and the limits used below depend on that.
    put("[a]\nk=0123456789\n");
    struct Case {
        const char* what;
        std::string file;
        size_t limit;
        int error;
    };
    const Case cases[] = {
        {"endless device", "/dev/zero", kReadWholeFileLimit, EINVAL},
        {"pipe without a writer", fifo, kReadWholeFileLimit, EINVAL},
        {"directory", dir, kReadWholeFileLimit, EINVAL},
        {"over the limit", path, 8, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old content shows that a refused read empties the string, so a caller cannot take
        // stale text for the file's.
        std::string out = "stale";
        // Cleared so that an error left by an earlier call cannot pass for the expected one.
        errno = 0;
        EXPECT_FALSE(ReadWholeFile(c.file.c_str(), &out, c.limit));
        EXPECT_EQ(errno, c.error);
        EXPECT_TRUE(out.empty());
    }
    std::string out;
    EXPECT_TRUE(ReadWholeFile(path.c_str(), &out, 17)); // exactly the limit
    EXPECT_EQ(out, "[a]\nk=0123456789\n");
}

TEST_F(ProfileFile, RefusedFileReadsAsDefaultsAndIsNeverWritten) {
    EXPECT_FALSE(ProfileFileUsable("/dev/zero"));
    // For reading, a refused file acts like a missing one. The difference is in writing: a missing
    // file would be created, this one gives 0.
    EXPECT_EQ(ProfileGetText("TERM", "HOST", "dflt", "/dev/zero"), "dflt");
    EXPECT_EQ(ProfileGetInt("TERM", "QUICK", 7, "/dev/zero"), 7);
    EXPECT_TRUE(ProfileSectionNames("/dev/zero").empty());
    EXPECT_EQ(ProfileWriteString("TERM", "HOST", "x", "/dev/zero"), 0);
    // A missing file counts as usable, since a write can create it.
    EXPECT_TRUE(ProfileFileUsable((dir + "/missing.ini").c_str()));
    put("[a]\nk=v\n");
    EXPECT_TRUE(ProfileFileUsable(path.c_str()));
}

// The kept text follows every change another writer makes.
TEST_F(ProfileFile, KeptTextIsReadAgainWhenTheFileChanges) {
    // Opening with "r+" keeps the inode and does not shorten the file, so each text must be at
    // least as long as the one before, or a tail of the old text would remain. The time is set by
    // hand so that each step controls which properties change.
    auto inPlace = [&](const char* text, time_t when) {
        FILE* f = fopen(path.c_str(), "r+");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
        timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    put("[a]\nk=one\n");
    inPlace("[a]\nk=one\n", 1000000000); // an old file: its text is kept
    ASSERT_EQ(ProfileGetText("a", "k", "", path.c_str()), "one");
    // Same size and inode, written in place: the time tells.
    inPlace("[a]\nk=two\n", 1000000100);
    EXPECT_EQ(ProfileGetText("a", "k", "", path.c_str()), "two");
    // Another size.
    inPlace("[a]\nk=three\n", 1000000100);
    // The time is that of the step before, so only the size, two bytes more, gives the change
    // away.
    EXPECT_EQ(ProfileGetText("a", "k", "", path.c_str()), "three");
    // Another file renamed over it, with the same size and time.
    std::string other = dir + "/other.ini";
    // "seven" is as long as "three" and the time is set equal too, which leaves the file's
    // identity as the only difference.
    ASSERT_TRUE(ReplaceFileAtomically(other.c_str(), "[a]\nk=seven\n"));
    timespec times[2] = {{1000000100, 0}, {1000000100, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(ProfileGetText("a", "k", "", path.c_str()), "seven");
    // Our own write, then a read: the value written.
    EXPECT_EQ(ProfileWriteString("a", "k", "eight", path.c_str()), 1);
    EXPECT_EQ(ProfileGetText("a", "k", "", path.c_str()), "eight");
    unlink(path.c_str());
    // Once the file is gone, the kept text must not be used: the default comes back.
    EXPECT_EQ(ProfileGetText("a", "k", "gone", path.c_str()), "gone");
}

// A splice re-parses only the lines it touches: the result must equal a
// parse of the whole new text.
TEST(ProfileSplice, MatchesAFullParse) {
    // from and to are byte offsets, to being the first byte kept, and equal offsets insert. In
    // "[a]\nk=1\n" the header takes bytes 0 to 3 and the value is byte 6, so 6 to 7 replaces just
    // the "1". Likewise 8 to 16 covers the section "[b]\nx=2\n".
    struct Edit {
        const char* what;
        const char* text;
        size_t from, to;
        const char* with;
    };
    const Edit edits[] = {
        {"replace a value", "[a]\nk=1\n[b]\nx=2\n", 6, 7, "long value"},
        {"insert a line", "[a]\nk=1\n[b]\nx=2\n", 8, 8, "n=3\n"},
        {"append without a final line end", "[a]\nk=1", 7, 7, "\n[b]\nx=2\n"},
        {"text joining the next line", "[a]\nk=1\n[b]\n", 8, 8, "x"},
        {"erase a section", "[a]\nk=1\n[b]\nx=2\n[c]\n", 8, 16, ""},
        {"into an empty text", "", 0, 0, "[a]\r\nk=v\r\n"},
        {"erase everything", "[a]\nk=1\n", 0, 8, ""},
        {"turn a key into a section", "[a]\nk=1\nj=2\n", 4, 7, "[z]"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        ProfileText spliced{e.text, {}};
        // The splice updates existing line records, so the text has to be parsed before it.
        ParseProfile(&spliced);
        ProfileSplice(&spliced, e.from, e.to, e.with);
        // The full parse starts from the text the splice produced, so what is compared below is
        // the line records.
        ProfileText full{spliced.text, {}};
        ParseProfile(&full);
        // This has to end the test on a mismatch, because the loop uses one index for both lists.
        ASSERT_EQ(spliced.lines.size(), full.lines.size());
        for (size_t i = 0; i < full.lines.size(); i++) {
            const ProfileLine &a = spliced.lines[i], &b = full.lines[i];
            EXPECT_EQ(a.start, b.start);
            EXPECT_EQ(a.end, b.end);
            EXPECT_EQ(a.textEnd, b.textEnd);
            EXPECT_EQ(a.kind, b.kind);
            EXPECT_EQ(ProfileLineName(spliced, a), ProfileLineName(full, b));
            // The value offsets are compared for key lines only.
            if (b.kind == ProfileLineKind::Key) {
                EXPECT_EQ(a.valueStart, b.valueStart);
                EXPECT_EQ(a.valueEnd, b.valueEnd);
                EXPECT_EQ(a.afterEquals, b.afterEquals);
            }
        }
    }
}

TEST_F(ProfileFile, BatchWritesTheFileOnceAtItsEnd) {
    put("[TERM]\nHOST=a\n");
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        // The inner block sets the life of the batch: the file is written when batch is destroyed
        // at its closing brace.
        ProfileBatch batch;
        for (int i = 0; i < 50; i++)
            EXPECT_EQ(ProfileWriteString("TERM", ("K" + std::to_string(i)).c_str(),
                                         std::to_string(i).c_str(), path.c_str()),
                      1);
        EXPECT_EQ(ProfileWriteString("TERM", "HOST", nullptr, path.c_str()), 1);
        // Reads inside the batch see its writes; the file is still the old one.
        EXPECT_EQ(ProfileGetInt("TERM", "K49", -1, path.c_str()), 49);
        struct stat during;
        ASSERT_EQ(stat(path.c_str(), &during), 0);
        // The same inode and the old text show that no write has reached the disk yet, though the
        // read above already gave 49.
        EXPECT_EQ(during.st_ino, before.st_ino);
        EXPECT_EQ(contents(), "[TERM]\nHOST=a\n");
    }
    // HOST was deleted in the batch, so only the new keys follow the header, in the order they
    // were written.
    std::string expect = "[TERM]\n";
    for (int i = 0; i < 50; i++)
        expect += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    EXPECT_EQ(contents(), expect);
    EXPECT_EQ(files(), std::vector<std::string>{"kelvane.ini"}); // no temporary left
}

TEST_F(ProfileFile, BatchReportsAFailedWrite) {
    // Begin and end are called directly because the result of the end is needed, and a destructor
    // cannot return one.
    ProfileBeginBatch();
    // Inside a batch the write is only noted, so it gives 1 even for a directory that does not
    // exist. The failure comes out when the batch ends.
    EXPECT_EQ(ProfileWriteString("a", "k", "v", (dir + "/no/such/dir.ini").c_str()), 1);
    EXPECT_FALSE(ProfileEndBatch());
}

// What a rewrite killed half-way leaves is removed at the next start; only
// our own, old, regular files named as a rewrite names them.
TEST_F(ProfileFile, StaleTemporariesOfOurOwnAreRemoved) {
    put("[a]\nk=v\n");
    // age is in seconds before now and becomes the file's modification time, by which an abandoned
    // file is told from one in use.
    auto make = [&](const std::string& name, time_t age) {
        std::string file = dir + "/" + name;
        FILE* f = fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("[a]\nk=half", f);
        fclose(f);
        timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    // The name is a dot, the profile's file name, ".kelv" and six letters or digits. "Short" has
    // five and "12345!" ends in another character, so both stay.
    make(".kelvane.ini.kelvAb3xYz", 3600); // killed an hour ago
    make(".kelvane.ini.kelvNow123", 0);    // being written now
    make(".kelvane.ini.kelvShort", 3600);  // not our name
    make(".kelvane.ini.kelv12345!", 3600); // not our name
    make(".other.ini.kelvAb3xYz", 3600);   // another file's
    // This name has the right form, but it is a link and not a regular file, so it must stay.
    ASSERT_EQ(symlink("kelvane.ini", (dir + "/.kelvane.ini.kelvLinked").c_str()), 0);
    EXPECT_EQ(RemoveStaleTemporaries(path.c_str()), 1);
    std::vector<std::string> left = files();
    // Sorted by byte value, which puts the dot files first and digits ahead of capitals, as in the
    // list below.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".kelvane.ini.kelv12345!", ".kelvane.ini.kelvLinked",
                                              ".kelvane.ini.kelvNow123", ".kelvane.ini.kelvShort",
                                              ".other.ini.kelvAb3xYz", "kelvane.ini"}));
    EXPECT_EQ(contents(), "[a]\nk=v\n");
}

} // namespace
