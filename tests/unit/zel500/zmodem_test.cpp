// Our Zmodem against lrzsz's sz and rz on a pty pair and over a socket:
// both directions, several files, every byte value, crash recovery, the
// management options, aborts from either side.
#include "libs/zel500/xfer.h"
#include "tests/support/peers.h"
#include "tests/unit/zel500/socket_io.h"
#include "tests/unit/zel500/zmodem_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using namespace zmpeer;

namespace {

// A missing file gives a marker that differs from an empty file's "". For an empty file the
// insertion sets failbit on the string stream, but str() still returns the empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file is closed before a peer is started on it.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Messages and progress of the run in progress.
struct Watch {
    std::vector<std::string> messages;
    std::vector<long> firstBytes; // bytes at the first report of each file
    // Starts at -1, which no file size equals, so the first report counts as a change.
    long lastFileSize = -1;
    // Asked at each report. Returning true aborts the transfer. Some tests use it only as a place
    // to act in mid-file and return false.
    std::function<bool(const XferState&)> stopWhen;
    int reports = 0;
    // The highest error count in any report, kept even if the state's own count falls again.
    int mostErrors = 0;
};
// The callbacks carry no context argument, so they reach the running test's Watch through this
// pointer. Null makes both do nothing. It must be cleared before the Watch it points to goes out
// of scope.
Watch* watch = nullptr;

void onMessage(const char* text) {
    if (watch) watch->messages.push_back(text);
}

// Runs inside the transfer, on the transfer's own thread, so whatever stopWhen does holds up the
// protocol until it returns.
void onProgress(XferState* s) {
    if (!watch) return;
    ++watch->reports;
    watch->mostErrors = std::max(watch->mostErrors, s->errors);
    EXPECT_EQ(s->protocol, XFER_PROTOCOL_ZMODEM);
    if (s->fileSize != watch->lastFileSize || s->block == 0) {
        // On a resumed file the byte count at block 0 is the resume offset, not 0. A partial file
        // of 300000 bytes gives an entry of 300000.
        if (s->block == 0) watch->firstBytes.push_back(s->bytes);
        watch->lastFileSize = s->fileSize;
    }
    // The callback returns nothing, so the abort is passed back through the state's result field.
    if (watch->stopWhen && watch->stopWhen(*s)) s->result = XFER_ABORTED;
}

bool said(const Watch& w, const std::string& prefix) {
    // rfind with position 0 can only match at the very start, so this is a prefix test. Text after
    // the prefix is ignored.
    for (const std::string& m : w.messages)
        if (m.rfind(prefix, 0) == 0) return true;
    return false;
}

// A scratch tree: out/ holds what is sent, in/ is where files arrive (and
// the current directory while we receive).
class ZmodemTest : public ::testing::Test {
  protected:
    // GTEST_SKIP returns from here at once, so after a skip neither the directory nor the watch
    // has been changed.
    void SetUp() override {
        if (FindProgram("sz").empty() || FindProgram("rz").empty())
            GTEST_SKIP() << "lrzsz is not installed";
        if (!pair.StartPtyPair()) GTEST_SKIP() << pair.Problem();
        root = pair.Directory();
        fs::create_directories(root / "out");
        fs::create_directories(root / "in");
        old = fs::current_path();
        fs::current_path(root / "in");
        watch = &w;
        // With no hook set, received files go through the default open function and land in the
        // current directory, which is now in/.
        SetXferFileOpenFunctionPtr(nullptr);
    }
    void TearDown() override {
        watch = nullptr;
        // TearDown also runs after a skipped SetUp. An empty path means the directory was never
        // changed.
        if (!old.empty()) fs::current_path(old);
    }

    // Our receive on ttyB while sz sends from ttyA.
    int ReceiveFromSz(const std::vector<std::string>& szArgs,
                      ZmodemReceiveCodes codes = NoReceiveCodes(), int* szStatus = nullptr) {
        // Declared first so that its destructor stops sz and cat on the way out, however the
        // receive ended.
        SzOnPty sz;
        EXPECT_TRUE(sz.Start(pair.PtyA(), szArgs, (root / "out").string()));
        SerialPort* port = OpenOurEnd(pair.PtyB());
        int r = ZmodemReceiveWithOptions(port, onMessage, onProgress, codes, 0);
        // The port must stay open until after this wait, because the wait reads from it to let
        // sz's last bytes out. The status is -1 when sz had to be stopped.
        int st = sz.Wait(20000, port);
        if (szStatus) *szStatus = st;
        PortClose(port);
        return r;
    }

    // Our send on ttyB while rz receives into in/ from ttyA.
    int SendToRz(const std::string& list, const std::vector<std::string>& rzArgs = {},
                 ZmodemSendCodes codes = NoSendCodes(), int* rzStatus = nullptr) {
        Child rz = RzOnPty(pair.PtyA(), rzArgs, (root / "in").string());
        EXPECT_TRUE(rz.Running());
        SerialPort* port = OpenOurEnd(pair.PtyB());
        // list holds paths separated by spaces. The call returns our side's result, while rz's
        // exit status goes out through rzStatus, so a test can check both ends.
        int r = ZmodemSendWithOptions(port, list.c_str(), onMessage, onProgress, codes, 0);
        int st = rz.Wait(20000, port);
        if (rzStatus) *rzStatus = st;
        PortClose(port);
        return r;
    }

    // Gives a full path because the current directory is in/ during a test, not out/.
    std::string Out(const std::string& name) const { return (root / "out" / name).string(); }

    TestPeer pair;
    fs::path root, old;
    Watch w;
};

// The size also serves as the random seed, so the expected bytes can be generated again for the
// comparison instead of being kept.
struct Sample {
    const char* name;
    size_t size;
};
// Covers no data at all, a single byte, a mixed-case name and 1048576 bytes.
const Sample kSamples[] = {
    {"empty.bin", 0}, {"one.bin", 1}, {"Report.TXT", 3000}, {"every-byte.bin", 1 << 20}};

TEST_F(ZmodemTest, ReceivesSeveralFilesFromSzByteForByte) {
    std::vector<std::string> args;
    for (const Sample& s : kSamples) {
        writeFile(Out(s.name), EveryByte(s.size, unsigned(s.size)));
        args.push_back(s.name);
    }
    // Neither Wait nor an exit status gives -2, so a status that was never filled in would show.
    int szStatus = -2;
    EXPECT_EQ(ReceiveFromSz(args, NoReceiveCodes(), &szStatus), 0);
    EXPECT_EQ(szStatus, 0);
    // The comparison is made inside EXPECT_TRUE, so a mismatch prints the file's name and not a
    // megabyte of binary data.
    for (const Sample& s : kSamples)
        EXPECT_TRUE(readFile(root / "in" / s.name) == EveryByte(s.size, unsigned(s.size)))
            << s.name;
    EXPECT_TRUE(said(w, "Receiving every-byte.bin"));
    EXPECT_TRUE(said(w, "Transfer complete"));
}

// sz's ways of sending: escaped controls with CRC-16, a window acknowledged
// by ZCRCQ, frames ended by ZCRCW, 8 KB subpackets.
TEST_F(ZmodemTest, ReceivesWhateverWaySzSends) {
    const std::vector<std::string> ways[] = {
        {"-e", "-o"}, {"-w", "8192"}, {"-l", "4096", "-L", "1024"}, {"-8"}};
    writeFile(Out("a.bin"), EveryByte(300000));
    for (const auto& way : ways) {
        // The options come first and the file name last. The first option labels a failure.
        std::vector<std::string> args = way;
        args.push_back("a.bin");
        EXPECT_EQ(ReceiveFromSz(args), 0) << way[0];
        EXPECT_TRUE(readFile(root / "in" / "a.bin") == EveryByte(300000)) << way[0];
        // Removed so that the next way starts without an existing destination file, which would
        // bring the management rules into play.
        fs::remove(root / "in" / "a.bin");
        pair.Stop();
        ASSERT_TRUE(pair.StartPtyPair());
    }
}

TEST_F(ZmodemTest, SendsSeveralFilesToRzByteForByte) {
    std::string list;
    for (const Sample& s : kSamples) {
        writeFile(Out(s.name), EveryByte(s.size, unsigned(s.size) + 1));
        // Each name is followed by a space, the last one too, so the sender has to accept a
        // trailing separator.
        list += Out(s.name) + " ";
    }
    int rzStatus = -2;
    EXPECT_EQ(SendToRz(list, {}, NoSendCodes(), &rzStatus), 0);
    EXPECT_EQ(rzStatus, 0);
    for (const Sample& s : kSamples)
        EXPECT_TRUE(readFile(root / "in" / s.name) == EveryByte(s.size, unsigned(s.size) + 1))
            << s.name;
    EXPECT_TRUE(said(w, "Sending every-byte.bin"));
}

TEST_F(ZmodemTest, SendsToRzThatAsksForEscapedControls) {
    // EveryByte starts with all 256 values and then adds runs of CAN, XON and XOFF, so there are
    // plenty of controls to escape.
    writeFile(Out("b.bin"), EveryByte(100000, 3));
    EXPECT_EQ(SendToRz(Out("b.bin"), {"-e"}), 0);
    EXPECT_TRUE(readFile(root / "in" / "b.bin") == EveryByte(100000, 3));
}

TEST_F(ZmodemTest, AFolderGoesWithItsSubfoldersWhenAsked) {
    fs::create_directories(root / "out" / "docs" / "deep");
    writeFile(Out("docs/top.txt"), "top");
    writeFile(Out("docs/deep/low.bin"), EveryByte(5000));
    ZmodemSendCodes codes = NoSendCodes();
    // The other options stay at XFER_NOT_SET, so only the descent into subfolders is asked for.
    codes.subdirectories = XFER_SUBDIRECTORIES;
    EXPECT_EQ(SendToRz(Out("docs"), {}, codes), 0);
    EXPECT_EQ(readFile(root / "in" / "docs" / "top.txt"), "top");
    EXPECT_TRUE(readFile(root / "in" / "docs" / "deep" / "low.bin") == EveryByte(5000));
}

// sz -f offers "docs/deep/low.bin": its folders are kept only when full
// path names are asked for.
TEST_F(ZmodemTest, ReceivedFolderPartsOnlyWithFullPaths) {
    fs::create_directories(root / "out" / "docs" / "deep");
    writeFile(Out("docs/deep/low.bin"), "low");
    struct Case {
        int fullPath;
        const char* landsAs;
    } cases[] = {{XFER_NOT_SET, "low.bin"}, {XFER_FULL_PATH, "docs/deep/low.bin"}};
    // The two cases land in different places, in/low.bin and in/docs/deep/low.bin, so the first
    // result cannot stand in for the second.
    for (const Case& c : cases) {
        ZmodemReceiveCodes codes = NoReceiveCodes();
        codes.fullPath = c.fullPath;
        EXPECT_EQ(ReceiveFromSz({"-f", "docs/deep/low.bin"}, codes), 0) << c.landsAs;
        EXPECT_EQ(readFile(root / "in" / c.landsAs), "low");
        pair.Stop();
        ASSERT_TRUE(pair.StartPtyPair());
    }
}

TEST_F(ZmodemTest, CrashRecoveryResumesFromThePartialFile) {
    std::string whole = EveryByte(1 << 20, 11);
    writeFile(Out("big.bin"), whole);
    // The partial file is a true prefix, 300000 of 1048576 bytes, so the joined result can equal
    // the whole.
    writeFile(root / "in" / "big.bin", whole.substr(0, 300000));
    ZmodemReceiveCodes codes = NoReceiveCodes();
    codes.crashRecovery = XFER_CRASH_RECOVERY;
    EXPECT_EQ(ReceiveFromSz({"big.bin"}, codes), 0);
    EXPECT_TRUE(readFile(root / "in" / "big.bin") == whole);
    // Equal content would also result from sending everything again. The first progress report at
    // 300000 and the message show that the transfer really resumed.
    ASSERT_FALSE(w.firstBytes.empty());
    EXPECT_EQ(w.firstBytes[0], 300000);
    EXPECT_TRUE(said(w, "Resuming big.bin at 300000"));
}

TEST_F(ZmodemTest, CrashRecoveryOnSendResumesWhereRzHasIt) {
    std::string whole = EveryByte(1 << 20, 12);
    writeFile(Out("big.bin"), whole);
    // rz already holds the first 400000 bytes. Data continued from any other offset would leave a
    // gap or an overlap, and the comparison would fail.
    writeFile(root / "in" / "big.bin", whole.substr(0, 400000));
    ZmodemSendCodes codes = NoSendCodes();
    codes.crashRecovery = XFER_CRASH_RECOVERY;
    EXPECT_EQ(SendToRz(Out("big.bin"), {}, codes), 0);
    EXPECT_TRUE(readFile(root / "in" / "big.bin") == whole);
}

// What happens to an existing destination file under each option, with our
// receiver taking sz's options and rz taking ours.
struct Management {
    // One row serves both directions: szFlag is given to sz when we receive, while code and value
    // set our own option when we send.
    const char* label;
    const char* szFlag;
    // A pointer to member, so that a table row can name which field of ZmodemSendCodes it sets.
    int ZmodemSendCodes::*code;
    int value;
    // True makes the existing destination the newer of the two files, false the older.
    bool localNewer;
    const char* expect; // old, new or appended
};
// In the last row the file here is newer, but "old" has 3 bytes against 15 in "the new content",
// so the longer one offered wins. The same dates under plain "newer" keep "old".
const Management kManagement[] = {
    {"zmprot", "-p", &ZmodemSendCodes::protect, XFER_ZM_PROTECT, false, "old"},
    {"zmclob", "-y", &ZmodemSendCodes::clobber, XFER_ZM_CLOBBER, true, "new"},
    {"zmapnd", "-+", &ZmodemSendCodes::append, XFER_ZM_APPEND, false, "appended"},
    {"zmnew, older here", "-n", &ZmodemSendCodes::newer, XFER_ZM_NEWER, false, "new"},
    {"zmnew, newer here", "-n", &ZmodemSendCodes::newer, XFER_ZM_NEWER, true, "old"},
    {"zmnewl, newer here but shorter", "-N", &ZmodemSendCodes::newerOrLonger,
     XFER_ZM_NEWER_OR_LONGER, true, "new"},
};

// Anything other than "old" or "new" is taken as appended: the old bytes followed directly by the
// new ones.
std::string expected(const char* what) {
    if (std::string(what) == "old") return "old";
    if (std::string(what) == "new") return "the new content";
    return "oldthe new content";
}

// Sets the dates after both writes, since a write would reset them. With localNewer the source is
// dated two hours back and the destination now, otherwise the reverse. Two hours is far more than
// any rounding of file times to whole seconds.
void seedExisting(const fs::path& dest, const fs::path& source, bool localNewer) {
    writeFile(source, "the new content");
    writeFile(dest, "old");
    auto now = fs::file_time_type::clock::now();
    fs::last_write_time(source, now - std::chrono::hours(localNewer ? 2 : 0));
    fs::last_write_time(dest, now - std::chrono::hours(localNewer ? 0 : 2));
}

TEST_F(ZmodemTest, ManagementOptionsFromSzDecideWhatWeDoWithExistingFiles) {
    for (const Management& m : kManagement) {
        // Both files are made anew for each row, because the row before may have replaced or
        // extended the destination.
        seedExisting(root / "in" / "f.txt", Out("f.txt"), m.localNewer);
        // A file that is skipped because of its option is not an error: the result is 0 even where
        // "old" is expected to stay.
        EXPECT_EQ(ReceiveFromSz({m.szFlag, "f.txt"}), 0) << m.label;
        EXPECT_EQ(readFile(root / "in" / "f.txt"), expected(m.expect)) << m.label;
        // Each sz run ends the pty pair's transfer loop cleanly; a new
        // pair keeps the cases apart.
        pair.Stop();
        ASSERT_TRUE(pair.StartPtyPair());
    }
}

TEST_F(ZmodemTest, ManagementOptionsWeSendAreHonouredByRz) {
    for (const Management& m : kManagement) {
        seedExisting(root / "in" / "f.txt", Out("f.txt"), m.localNewer);
        ZmodemSendCodes codes = NoSendCodes();
        // The member access in m.code binds tighter than the .* operator, so this sets the field
        // of codes that the row points to.
        codes.*m.code = m.value;
        SendToRz(Out("f.txt"), {}, codes);
        EXPECT_EQ(readFile(root / "in" / "f.txt"), expected(m.expect)) << m.label;
        pair.Stop();
        ASSERT_TRUE(pair.StartPtyPair());
    }
}

TEST_F(ZmodemTest, ProgressAbortMidFileCancelsRz) {
    writeFile(Out("big.bin"), EveryByte(4 << 20));
    // 200000 of 4194304 bytes, so most of the file is still to come when the abort is raised.
    w.stopWhen = [](const XferState& s) { return s.bytes > 200000; };
    int rzStatus = 0;
    EXPECT_EQ(SendToRz(Out("big.bin"), {}, NoSendCodes(), &rzStatus), XFER_ABORTED);
    // rz must end by itself with a failure status. 0 would mean it believed the file complete, and
    // -1 that Wait had to kill it.
    EXPECT_NE(rzStatus, 0);
    EXPECT_NE(rzStatus, -1) << "rz did not see the cancel";
}

TEST_F(ZmodemTest, ProgressAbortMidFileCancelsSz) {
    writeFile(Out("big.bin"), EveryByte(4 << 20));
    w.stopWhen = [](const XferState& s) { return s.bytes > 200000; };
    int szStatus = 0;
    // The result is ours and the status is sz's: our side reports the abort, and sz must have
    // noticed it and left with an error.
    EXPECT_EQ(ReceiveFromSz({"big.bin"}, NoReceiveCodes(), &szStatus), XFER_ABORTED);
    EXPECT_NE(szStatus, 0);
    EXPECT_NE(szStatus, -1) << "sz did not see the cancel";
    // The part that came stays for a later resume.
    EXPECT_GT(fs::file_size(root / "in" / "big.bin"), 200000u);
}

TEST_F(ZmodemTest, CancelFromTheFarEndEndsOurReceive) {
    writeFile(Out("big.bin"), EveryByte(8 << 20));
    SzOnPty sz;
    ASSERT_TRUE(sz.Start(pair.PtyA(), {"big.bin"}, (root / "out").string()));
    SerialPort* port = OpenOurEnd(pair.PtyB());
    // The lambdas below capture nothing, so they reach the test's objects through these statics.
    // They are assigned on every run, as an initialiser would keep the first run's addresses.
    static SzOnPty* sender;
    static std::thread* canceller;
    static std::string ptyA;
    sender = &sz;
    ptyA = pair.PtyA();
    std::thread cancelling;
    canceller = &cancelling;
    // sz stops mid-file and its end of the line sends the cancel; from
    // another thread, since our receive must keep reading meanwhile.
    w.stopWhen = [](const XferState& s) {
        // The byte count stays above 300000 in later reports. Once the thread has been assigned it
        // is joinable, so the cancel is sent only once.
        if (s.bytes > 300000 && !canceller->joinable()) {
            // Stopped before the cancel is written, so that sz adds no new data behind it. cat may
            // still pass on what is already in the pipe.
            sender->sz.Signal(SIGSTOP);
            *canceller = std::thread([] {
                int tty = open(ptyA.c_str(), O_RDWR | O_NOCTTY);
                // Eight CANs and eight backspaces. The array also holds a closing zero, so sizeof
                // less one gives the 16 bytes to write.
                const char cans[] = "\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b";
                EXPECT_EQ(write(tty, cans, sizeof cans - 1), ssize_t(sizeof cans - 1));
                close(tty);
            });
        }
        return false;
    };
    EXPECT_EQ(ZmodemReceiveWithOptions(port, onMessage, onProgress, NoReceiveCodes(), 0),
              XFER_PROTOCOL_ERROR);
    EXPECT_TRUE(said(w, "Cancelled by the far end"));
    // Destroying a joinable thread would end the whole program. If the mark was never reached, no
    // thread was started and there is nothing to join.
    if (cancelling.joinable()) cancelling.join();
    // SIGKILL also ends a process held by SIGSTOP, so sz needs no SIGCONT first.
    sz.Stop();
    PortClose(port);
}

TEST_F(ZmodemTest, TheLineGoingMidFileLeavesAPartialFileAndAnError) {
    writeFile(Out("big.bin"), EveryByte(8 << 20));
    SzOnPty sz;
    ASSERT_TRUE(sz.Start(pair.PtyA(), {"big.bin"}, (root / "out").string()));
    SerialPort* port = OpenOurEnd(pair.PtyB());
    static SzOnPty* victim;
    static TestPeer* line;
    victim = &sz;
    line = &pair;
    w.stopWhen = [](const XferState& s) {
        // victim is set to null after the first time, since later reports would pass the byte test
        // again.
        if (s.bytes > 300000 && victim) {
            victim->Stop();
            line->Stop();
            victim = nullptr;
        }
        // Returning false leaves the state's result alone, so the transfer has to find the loss of
        // the line itself and end with XFER_LINE_FAILED, not XFER_ABORTED.
        return false;
    };
    long start = ElapsedTime();
    int r = ZmodemReceiveWithOptions(port, onMessage, onProgress, NoReceiveCodes(), 0);
    EXPECT_EQ(r, XFER_LINE_FAILED);
    EXPECT_LT(ElapsedTime() - start, 60000);
    uintmax_t kept = fs::file_size(root / "in" / "big.bin");
    EXPECT_GT(kept, 300000u);
    PortClose(port);

    // On a new line, crash recovery goes on from what was kept.
    w = Watch{};
    ASSERT_TRUE(pair.StartPtyPair());
    ZmodemReceiveCodes codes = NoReceiveCodes();
    codes.crashRecovery = XFER_CRASH_RECOVERY;
    EXPECT_EQ(ReceiveFromSz({"big.bin"}, codes), 0);
    ASSERT_FALSE(w.firstBytes.empty());
    // The resume offset equals the size on disk, so every byte kept from the broken run is counted
    // and none is asked for twice.
    EXPECT_EQ(w.firstBytes[0], long(kept));
    EXPECT_TRUE(readFile(root / "in" / "big.bin") == EveryByte(8 << 20));
}

// 50 MB each way, compared whole.
TEST_F(ZmodemTest, FiftyMegabytesEachWay) {
    // 52428800 bytes, held in memory so that both directions are compared with the same data.
    std::string data = EveryByte(50u << 20, 50);
    writeFile(Out("fifty.bin"), data);
    EXPECT_EQ(ReceiveFromSz({"fifty.bin"}), 0);
    EXPECT_TRUE(readFile(root / "in" / "fifty.bin") == data);
    // A directory of its own for rz, because in/ already holds the fifty.bin just received.
    fs::create_directories(root / "in" / "back");
    fs::current_path(root / "in" / "back");
    pair.Stop();
    ASSERT_TRUE(pair.StartPtyPair());
    // SendToRz lets rz write to in/, so the steps are spelled out here with the other directory.
    Child rz = RzOnPty(pair.PtyA(), {}, (root / "in" / "back").string());
    SerialPort* port = OpenOurEnd(pair.PtyB());
    EXPECT_EQ(ZmodemSendWithOptions(port, Out("fifty.bin").c_str(), onMessage, onProgress,
                                    NoSendCodes(), 0),
              0);
    EXPECT_EQ(rz.Wait(30000, port), 0);
    PortClose(port);
    EXPECT_TRUE(readFile(root / "in" / "back" / "fifty.bin") == data);
}

TEST_F(ZmodemTest, OverASocketChannelBothWays) {
    std::string data = EveryByte(1 << 20, 5);
    writeFile(Out("sock.bin"), data);
    {
        int sv[2];
        // SOCK_CLOEXEC keeps our end out of the child, which gets only its copies on stdin and
        // stdout. If the child also held sv[0], it would never see our side close.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        Child sz = Child::Start({"sz", "-q", "sock.bin"}, sv[1], sv[1], (root / "out").string());
        // With our copy closed, the child holds the only far end, so its exit shows on sv[0] as a
        // hang-up.
        close(sv[1]);
        SerialPort* port = XferOpen(nullptr, sv[0], 100, SocketPairIo);
        EXPECT_EQ(ZmodemReceiveWithOptions(port, onMessage, onProgress, NoReceiveCodes(), 0), 0);
        // Waits while the port is still open, because the wait reads from it. _XferClose leaves
        // the socket open, so it is closed separately.
        EXPECT_EQ(sz.Wait(20000, port), 0);
        _XferClose(port);
        close(sv[0]);
        EXPECT_TRUE(readFile(root / "in" / "sock.bin") == data);
    }
    {
        // A fresh directory, since in/ already holds the sock.bin from the first half.
        fs::create_directories(root / "in2");
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        Child rz = Child::Start({"rz", "-q"}, sv[1], sv[1], (root / "in2").string());
        close(sv[1]);
        SerialPort* port = XferOpen(nullptr, sv[0], 100, SocketPairIo);
        EXPECT_EQ(ZmodemSendWithOptions(port, Out("sock.bin").c_str(), onMessage, onProgress,
                                        NoSendCodes(), 0),
                  0);
        EXPECT_EQ(rz.Wait(20000, port), 0);
        _XferClose(port);
        close(sv[0]);
        EXPECT_TRUE(readFile(root / "in2" / "sock.bin") == data);
    }
}

TEST_F(ZmodemTest, AMissingFileIsReportedAndTheRestStillGoes) {
    writeFile(Out("here.txt"), "here");
    // One missing file makes the whole call return XFER_FILE_ERROR, although the second file is
    // sent and arrives.
    EXPECT_EQ(SendToRz(Out("nothere.txt") + " " + Out("here.txt")), XFER_FILE_ERROR);
    EXPECT_EQ(readFile(root / "in" / "here.txt"), "here");
    EXPECT_TRUE(said(w, "Cannot open"));
}

} // namespace

namespace {

// Our receive against tests/peers/zmodem_hostile.py over a socket channel,
// from a download directory two levels down in a scratch tree.
TEST(ZmodemHostileSender, NothingLandsOutsideAndTheGoodFileSurvivesBadFrames) {
    char tmpl[] = "/tmp/kelvane-zm-hostile-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    // Two levels down, so that "../../x" would resolve to root/x. That is still inside the scratch
    // tree, where the listing below would find it.
    fs::path down = root / "a" / "down";
    fs::create_directories(down);
    fs::path old = fs::current_path();
    fs::current_path(down);
    // The process id keeps runs at the same time apart. The path is handed to the peer and must
    // not exist afterwards.
    std::string absolute = "/tmp/kelvane-zm-abs-" + std::to_string(getpid());

    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    Child peer = Child::Start(
        {"/usr/bin/python3", std::string(KELVANE_TEST_PEERS) + "/zmodem_hostile.py", absolute},
        sv[1], sv[1]);
    close(sv[1]);
    ASSERT_TRUE(peer.Running());
    Watch w;
    watch = &w;
    SerialPort* port = XferOpen(nullptr, sv[0], 100, SocketPairIo);
    ZmodemReceiveCodes codes = NoReceiveCodes();
    // Folder parts of the offered names are kept in this mode, so the path itself has to be
    // checked and is not simply cut down to its last part.
    codes.fullPath = XFER_FULL_PATH;
    // The refused names leave their mark on the result even though good.bin arrives whole.
    EXPECT_EQ(ZmodemReceiveWithOptions(port, onMessage, onProgress, codes, 0), XFER_FILE_ERROR);
    _XferClose(port);
    close(sv[0]);
    peer.Wait(5000);
    // w is local to this test, so the pointer must not outlive it.
    watch = nullptr;
    fs::current_path(old);

    EXPECT_EQ(readFile(down / "good.bin"), "hello");
    std::vector<std::string> found;
    for (auto& e : fs::recursive_directory_iterator(root))
        found.push_back(fs::relative(e.path(), root).string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    // The list includes directories, and a stray folder would fail the test as well as a stray
    // file.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"a", "a/down", "a/down/good.bin"}));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_TRUE(said(w, "Refused ../../x"));
    EXPECT_TRUE(said(w, "Refused a file name of 4096 bytes"));
    EXPECT_TRUE(said(w, "Subpacket too long"));
    EXPECT_TRUE(said(w, "Bad data"));
    fs::remove_all(root);
}

// A receiver with a buffer (tests/peers/zmodem_window_rz.py) gets frames
// ended by ZCRCW and acknowledged before the buffer would overflow.
TEST(ZmodemWindowedReceiver, OurSendWaitsForEachAckWithinTheBuffer) {
    char tmpl[] = "/tmp/kelvane-zm-window-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    // 100000 bytes is more than 24 times the 4096 given to the peer, so the sender has to stop and
    // go on many times.
    std::string data = EveryByte(100000, 8);
    writeFile(root / "w.bin", data);
    fs::create_directories(root / "got");
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    Child peer =
        Child::Start({"/usr/bin/python3", std::string(KELVANE_TEST_PEERS) + "/zmodem_window_rz.py",
                      "4096", (root / "got").string()},
                     sv[1], sv[1]);
    close(sv[1]);
    SerialPort* port = XferOpen(nullptr, sv[0], 100, SocketPairIo);
    std::string file = (root / "w.bin").string();
    // Both callbacks are null here, so the send must also work with no one listening to messages
    // or progress.
    EXPECT_EQ(ZmodemSendWithOptions(port, file.c_str(), nullptr, nullptr, NoSendCodes(), 0), 0);
    _XferClose(port);
    close(sv[0]);
    EXPECT_EQ(peer.Wait(10000), 0);
    EXPECT_TRUE(readFile(root / "got" / "w.bin") == data);
    // The text after the check is evaluated only on failure, so the "overrun" file is read only
    // when there is one to show.
    EXPECT_FALSE(fs::exists(root / "got" / "overrun")) << readFile(root / "got" / "overrun");
    fs::remove_all(root);
}

// A far end that never stops talking and never sends a header: the idle
// function still runs, and its word ends the transfer.
TEST(ZmodemHostileSender, AFloodWithoutHeadersStillLetsTheUserStop) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    Child peer = Child::Start(
        {"/usr/bin/python3", std::string(KELVANE_TEST_PEERS) + "/zmodem_hostile.py", "--flood"},
        sv[1], sv[1]);
    close(sv[1]);
    // Static because the idle function is a lambda without captures. It is set on each run, one
    // second from the start.
    static long stopAt;
    stopAt = ElapsedTime() + 1000;
    SetPortIdleFunctionPtr(
        [](SerialPort*) -> int { return ElapsedTime() > stopAt ? PORT_GAVE_UP : 0; });
    SerialPort* port = XferOpen(nullptr, sv[0], 100, SocketPairIo);
    long start = ElapsedTime();
    EXPECT_EQ(ZmodemReceiveWithOptions(port, nullptr, nullptr, NoReceiveCodes(), 0), XFER_GAVE_UP);
    // Well before any header time-out.
    EXPECT_LT(ElapsedTime() - start, 3000);
    // stopAt has passed by now, so a function left in place would make later transfers give up at
    // once.
    SetPortIdleFunctionPtr(nullptr);
    _XferClose(port);
    close(sv[0]);
    // The flood does not end by itself, so the peer is killed and not waited for.
    peer.Kill();
}

} // namespace

namespace {

// A socket channel that spoils the line: about one byte in lossEvery is
// dropped, one in flipEvery has a bit flipped, in both directions.
struct Spoiler {
    // The fixed seed gives the same sequence of draws each time. Reads and writes share it, so
    // which bytes are hit still depends on how the two interleave.
    unsigned seed = 1;
    int lossEvery = 10000;
    int flipEvery = 20000;
    // Counts dropped and flipped bytes together.
    long spoiled = 0;
    // Steps a linear congruential generator, whose unsigned arithmetic wraps by design. Its low
    // bits repeat quickly, so the lowest eight are shifted out. From seed 1 the next seed is
    // 1103527590, which shifted is 4310654; modulo 10000 that is 654, so no hit. An every of 0 or
    // less never hits.
    bool Hit(int every) {
        seed = seed * 1103515245u + 12345u;
        return every > 0 && (seed >> 8) % unsigned(every) == 0;
    }
    // Spoils count bytes in place; the count left.
    int Spoil(unsigned char* bytes, int count) {
        // kept never runs ahead of i, so the bytes can be moved down in the same buffer without
        // overwriting any that are still to be read.
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (Hit(lossEvery)) {
                ++spoiled;
                continue;
            }
            unsigned char c = bytes[i];
            if (Hit(flipEvery)) {
                // The seed that gave the hit also picks the bit, and exactly one bit changes.
                c ^= static_cast<unsigned char>(1u << (seed % 8));
                ++spoiled;
            }
            bytes[kept++] = c;
        }
        return kept;
    }
};
// Global because the I/O function gets no context argument to carry it.
Spoiler spoiler;

int lossyIo(int kind, int socket, unsigned char* buffer, int count, int wait) {
    if (kind == 1) {
        int n = SocketPairIo(1, socket, buffer, count, wait);
        // If every byte read is dropped this returns 0, which means nothing has come yet. It must
        // not look like the -1 of a closed line.
        return n > 0 ? spoiler.Spoil(buffer, n) : n;
    }
    if (kind == 2) {
        // Works on a copy, so the caller's buffer stays as it was.
        std::vector<unsigned char> copy(buffer, buffer + count);
        int kept = spoiler.Spoil(copy.data(), count);
        int sent = 0;
        // SocketPairIo never blocks and may take only part of the bytes. 0 means the socket is
        // full, so the loop pauses a millisecond and tries the rest again.
        while (sent < kept) {
            int n = SocketPairIo(2, socket, copy.data() + sent, kept - sent, wait);
            if (n < 0) return n;
            if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sent += n;
        }
        // Returns the full count, not kept. Reporting a short write would tell the caller that
        // bytes were left over, and the loss has to go unnoticed on this side.
        return count;
    }
    // The number of bytes waiting is taken before any loss, so a read may deliver fewer.
    return SocketPairIo(kind, socket, buffer, count, wait);
}

TEST(ZmodemLossyLine, RetriesBringTheRightFileBothWays) {
    if (FindProgram("sz").empty() || FindProgram("rz").empty()) GTEST_SKIP() << "no lrzsz";
    char tmpl[] = "/tmp/kelvane-zm-lossy-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    fs::create_directories(root / "out");
    fs::create_directories(root / "in");
    // rz gets its own directory, because in/ holds the file from the first direction.
    fs::create_directories(root / "rz");
    std::string data = EveryByte(1 << 20, 21);
    writeFile(root / "out" / "lossy.bin", data);
    fs::path old = fs::current_path();
    fs::current_path(root / "in");
    Watch w;
    watch = &w;
    struct Direction {
        const char* label;
        bool weSend;
    } directions[] = {{"sz -> ours", false}, {"ours -> rz", true}};
    for (const Direction& d : directions) {
        // Starts each direction from the same seed with the count of spoiled bytes at 0.
        spoiler = Spoiler{};
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        Child peer = d.weSend ? Child::Start({"rz", "-q"}, sv[1], sv[1], (root / "rz").string())
                              : Child::Start({"sz", "-q", "lossy.bin"}, sv[1], sv[1],
                                             (root / "out").string());
        close(sv[1]);
        SerialPort* port = XferOpen(nullptr, sv[0], 100, lossyIo);
        std::string file = (root / "out" / "lossy.bin").string();
        int r =
            d.weSend
                ? ZmodemSendWithOptions(port, file.c_str(), onMessage, onProgress, NoSendCodes(), 0)
                : ZmodemReceiveWithOptions(port, onMessage, onProgress, NoReceiveCodes(), 0);
        _XferClose(port);
        close(sv[0]);
        peer.Wait(30000);
        fs::path got = d.weSend ? root / "rz" / "lossy.bin" : root / "in" / "lossy.bin";
        EXPECT_EQ(r, 0) << d.label;
        EXPECT_TRUE(readFile(got) == data) << d.label;
        // The errors were seen and counted, and the file still came whole.
        EXPECT_GT(w.mostErrors, 0) << d.label;
        // Both directions share w, so without this reset errors in the first would satisfy the
        // check for the second.
        w.mostErrors = 0;
        // 1048576 bytes at one drop in 10000 and one flip in 20000 make about 105 and 52, so some
        // 157 are expected and 50 leaves a wide margin.
        EXPECT_GT(spoiler.spoiled, 50) << d.label;
    }
    watch = nullptr;
    fs::current_path(old);
    fs::remove_all(root);
}

} // namespace
