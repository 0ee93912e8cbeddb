// Our Kermit against real ones (C-Kermit and G-Kermit) on a pty pair made by
// socat, both directions, and against our hostile peer
// (tests/peers/kermit_host.py): byte-identical files, text line ends,
// batches, aborts, E packets, a far end that goes away, hostile names.
#include "libs/zel500/xfer.h"
#include "tests/support/peers.h"
#include "tests/unit/zel500/far_program.h"
#include "tests/unit/zel500/socket_io.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// An unreadable file gives "<missing>" and not an empty string, so a file that never arrived
// differs from an empty one that did.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Size and hash: enough to tell files apart without printing them.
std::string digest(const fs::path& p) {
    std::string bytes = slurp(p);
    return std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes));
}

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The same n and seed give the same bytes on each run. The first 256 bytes are the values 0 to
// 255, the next 1000 are runs, and random bytes follow from offset 1256. The final resize also
// cuts: n = 123 keeps just the values 0 to 122, and n = 0 gives an empty string.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += char(i); // every byte value, and then some runs
    // Long runs of NUL, 0xff and '~' put load on Kermit's control, 8th-bit and repeat-count
    // prefixes; '~' is itself the usual repeat prefix and has to be quoted when it is data.
    s += std::string(500, '\0') + std::string(300, '\xff') + std::string(200, '~');
    while (s.size() < n)
        s += char(rng() & 0xff);
    s.resize(n);
    return s;
}

// The '#', '~' and '&' in each line are Kermit's usual prefix characters, so a missing quote on
// either side shows up as changed text.
std::string textLines(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i)
        s += "line " + std::to_string(i) + " of some text  with ## and ~~~~ and & in it\n";
    return s;
}

// The transfer callbacks are plain functions without a user pointer, so what they record has to be
// static. It is shared by all tests in the process, which is why SetUp calls Reset, and there is
// no lock, so only one transfer at a time may report here.
struct Progress {
    static inline int calls = 0;
    static inline int abortAfter = 0; // blocks; 0: never
    static inline long lastSize = 0;
    static inline long lastBytes = 0;
    static inline int errors = 0;
    static inline std::vector<std::string> messages;
    static void Reset() {
        calls = 0;
        abortAfter = 0;
        lastSize = lastBytes = 0;
        errors = 0;
        messages.clear();
    }
    // Each call overwrites the last values, so after a batch they describe the last file reported.
    // Writing to s->result is how a progress function asks the running transfer to stop.
    static void Report(XferState* s) {
        ++calls;
        EXPECT_EQ(s->protocol, XFER_PROTOCOL_KERMIT);
        lastSize = s->fileSize;
        lastBytes = s->bytes;
        errors = s->errors;
        // An abortAfter of 0 switches this off. The comparison is >=, so with 5 the abort still
        // happens if no call comes at exactly block 5.
        if (abortAfter && s->block >= abortAfter) s->result = XFER_ABORTED;
    }
    static void Message(const char* text) { messages.push_back(text); }
    // Looks for a part of the text in each message since the last Reset, so a loop of cases must
    // call Reset if an older message could match.
    static bool Said(const std::string& part) {
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
};

// A pty pair with our port on one end; received files land in down/, the
// far end's files are in far/ (its current directory).
class KermitLine : public testing::Test {
  protected:
    void SetUp() override {
        if (!pair.StartPtyPair()) GTEST_SKIP() << pair.Problem();
        root = pair.Directory();
        fs::create_directories(root / "down");
        fs::create_directories(root / "far");
        old = fs::current_path();
        // Received files are created relative to the current directory, so this decides where they
        // land. The old directory is saved first because the setting belongs to the whole process
        // and later tests would inherit it.
        fs::current_path(root / "down");
        // O_NOCTTY keeps the pty from becoming this process's controlling terminal, where a
        // hang-up of the line could send SIGHUP to the test program.
        int fd = ::open(pair.PtyA().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        port = PortOpenMSWin32Tapi(fd, 115200, 'N', 8, 1);
        ASSERT_EQ(port->status, PORT_OK);
        Progress::Reset();
    }
    // Runs after a skipped or failed SetUp too, when port may still be null and old still empty,
    // hence both checks.
    void TearDown() override {
        if (port) PortClose(port);
        if (!old.empty()) fs::current_path(old);
        SetXferFileOpenFunctionPtr(nullptr);
    }
    // A missing program fails the test and does not skip it. ADD_FAILURE does not leave the
    // function, so the caller goes on with an empty path.
    std::string Need(const char* program) {
        std::string path = FindProgram(program);
        if (path.empty()) ADD_FAILURE() << program << " is not installed";
        return path;
    }
    // C-Kermit on the far end of the line with extra arguments.
    std::vector<std::string> CKermit(std::vector<std::string> args) {
        // -Y keeps C-Kermit from reading an init file that could change its settings, and -l names
        // the device to open. G-Kermit has no such option, so its tests hand PtyB to FarProgram as
        // the third argument.
        std::vector<std::string> argv = {Need("kermit"), "-Y", "-q",    "-l",
                                         pair.PtyB(),    "-b", "115200"};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    int Receive(int mode = 0) {
        return KermitReceiveWithOptions(port, Progress::Message, Progress::Report, mode, 0);
    }
    int Send(const std::string& list, int mode = 0) {
        return KermitSendWithOptions(port, list.c_str(), Progress::Message, Progress::Report, mode,
                                     0);
    }
    std::string Log() { return slurp(root / "far" / "program.log"); }

    TestPeer pair;
    fs::path root, old;
    SerialPort* port = nullptr;
};

// Both directions, both far programs: file sizes of each case.
struct PeerCase {
    const char* peer;
    bool gkermit;
    std::vector<size_t> sizes;
};
// The cases run one after another on the same open port, so each batch must leave the line fit for
// the next. The empty file stands in the middle of its batch, so files have to keep coming after
// it.
const PeerCase kPeerCases[] = {
    {"C-Kermit, one file", false, {300000}},
    {"C-Kermit, a batch with an empty file", false, {1, 0, 20000, 123}},
    {"G-Kermit", true, {200000}},
    {"G-Kermit, a batch", true, {5000, 1}},
};

TEST_F(KermitLine, ReceivesFilesFromCKermitAndGKermit) {
    for (const PeerCase& c : kPeerCases) {
        SCOPED_TRACE(c.peer);
        std::vector<std::string> names;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            // Both C-Kermit cases use the name in0c.bin, first with 300000 bytes and then with 1.
            // The second receive therefore meets an existing file and must replace it, or the
            // digests below differ.
            names.push_back("in" + std::to_string(i) + (c.gkermit ? "g" : "c") + ".bin");
            spit(root / "far" / names.back(), randomBytes(c.sizes[i], unsigned(i + 1)));
        }
        // -i asks for a binary transfer. -s takes the file names that follow it, so it has to stay
        // last for the names appended below.
        std::vector<std::string> argv =
            c.gkermit ? std::vector<std::string>{Need("gkermit"), "-q", "-i", "-s"}
                      : CKermit({"-i", "-s"});
        argv.insert(argv.end(), names.begin(), names.end());
        FarProgram far(argv, root / "far", c.gkermit ? pair.PtyB() : "");
        ASSERT_TRUE(far.Started());
        EXPECT_EQ(Receive(), 0) << Log();
        EXPECT_EQ(far.Wait(30000), 0) << Log();
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(digest(root / "down" / names[i]), digest(root / "far" / names[i]))
                << names[i];
        // In the four-file batch this is 123, the size of the last file, and not the 20000 of the
        // one before it.
        EXPECT_EQ(Progress::lastSize, long(c.sizes.back())) << "the size attribute";
        EXPECT_TRUE(Progress::Said("Kermit: received " + names.back()));
    }
}

TEST_F(KermitLine, SendsFilesToCKermitAndGKermit) {
    for (const PeerCase& c : kPeerCases) {
        SCOPED_TRACE(c.peer);
        std::vector<std::string> names;
        std::string list;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            names.push_back("out" + std::to_string(i) + (c.gkermit ? "g" : "c") + ".bin");
            spit(root / "down" / names.back(), randomBytes(c.sizes[i], unsigned(i + 7)));
            // The names form one list with a blank after each. They are full paths, yet the far
            // end is checked for the bare name, so the directory part must not reach it.
            list += (root / "down" / names.back()).string() + " ";
        }
        std::vector<std::string> argv =
            c.gkermit ? std::vector<std::string>{Need("gkermit"), "-q", "-i", "-r"}
                      : CKermit({"-i", "-r"});
        FarProgram far(argv, root / "far", c.gkermit ? pair.PtyB() : "");
        ASSERT_TRUE(far.Started());
        EXPECT_EQ(Send(list), 0) << Log();
        EXPECT_EQ(far.Wait(30000), 0) << Log();
        for (const std::string& name : names)
            EXPECT_EQ(digest(root / "far" / name), digest(root / "down" / name)) << name;
        // The byte count has to start again with each file: the four-file batch must end at 123,
        // not at the sum 20124.
        EXPECT_EQ(Progress::lastBytes, long(c.sizes.back()));
    }
}

TEST_F(KermitLine, TextModeTurnsLineEndsIntoCrLfOnTheWireAndBack) {
    std::string text = textLines(3000);
    // What the text looks like on the wire: a CR before each LF, so 3000 bytes longer than the
    // text itself.
    std::string crlf;
    for (char ch : text)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    spit(root / "down" / "up.txt", text);
    spit(root / "far" / "wire.txt", crlf);
    spit(root / "far" / "lf.txt", text);
    struct Case {
        const char* what;
        bool send, gkermit;
        std::vector<std::string> args;
        const char* file;
        // Refers to text above, which outlives the table. The cases share one expected result,
        // because line ends are LF on disk at both ends and CR LF only in between.
        const std::string& expected;
    } cases[] = {
        // C-Kermit takes our type attribute and stores a text file of its own.
        {"to C-Kermit", true, false, {"-r"}, "up.txt", text},
        // CR LF on the wire comes back as LF.
        {"from C-Kermit in binary", false, false, {"-i", "-s", "wire.txt"}, "wire.txt", text},
        {"from G-Kermit in text", false, true, {"-s", "lf.txt"}, "lf.txt", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(root / "far" / "up.txt");
        std::vector<std::string> argv = c.args;
        if (c.gkermit)
            argv.insert(argv.begin(), {Need("gkermit"), "-q"});
        else
            argv = CKermit(argv);
        FarProgram far(argv, root / "far", c.gkermit ? pair.PtyB() : "");
        int r = c.send ? Send((root / "down" / "up.txt").string(), XFER_KERMIT_TEXT)
                       : Receive(XFER_KERMIT_TEXT);
        EXPECT_EQ(r, 0) << Log();
        EXPECT_EQ(far.Wait(30000), 0) << Log();
        std::string got = slurp(root / (c.send ? "far" : "down") / c.file);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts in full; the
        // sizes and the first 60 characters are shown instead.
        EXPECT_TRUE(got == c.expected) << got.size() << " bytes, " << c.expected.size()
                                       << " expected; starts " << got.substr(0, 60);
    }
}

// Each direction on a line of its own: what an aborted transfer leaves on a
// line must not reach the next one.
TEST_F(KermitLine, TheProgressFunctionAbortsAReceiveAndTheSenderIsTold) {
    // Large enough that block 5 lies far from the end: even Kermit's longest packets, 9024 bytes,
    // would need more than 200 for 2000000 bytes.
    spit(root / "far" / "big.bin", randomBytes(2000000, 3));
    Progress::abortAfter = 5;
    FarProgram far(CKermit({"-i", "-s", "big.bin"}), root / "far");
    EXPECT_EQ(Receive(), XFER_ABORTED);
    // An exit status of 0 would mean that the sender took the cut-off transfer for a complete one.
    EXPECT_NE(far.Wait(30000), 0) << "the sender was not stopped: " << Log();
}

TEST_F(KermitLine, TheProgressFunctionAbortsASendAndTheReceiverIsTold) {
    spit(root / "down" / "up.bin", randomBytes(2000000, 4));
    Progress::abortAfter = 5;
    FarProgram far(CKermit({"-i", "-r"}), root / "far");
    EXPECT_EQ(Send((root / "down" / "up.bin").string()), XFER_ABORTED) << Log();
    EXPECT_NE(far.Wait(30000), 0) << "the receiver was not stopped";
    // The receiver must have stopped before half of the 2000000 bytes. file_size throws if the
    // file does not exist, so the part that arrived has to be there as well.
    EXPECT_LT(fs::file_size(root / "far" / "up.bin"), 1000000u);
}

// The far end and its line go away a few packets in: an error, soon.
class KermitGone : public KermitLine {
  protected:
    // Starts a transfer in the given direction and destroys the far end from inside the progress
    // function, so our side is in the middle of its work when the line fails.
    void Run(bool send) {
        spit(root / "far" / "big.bin", randomBytes(3000000, 5));
        spit(root / "down" / "up.bin", randomBytes(3000000, 6));
        FarProgram far(send ? CKermit({"-i", "-r"}) : CKermit({"-i", "-s", "big.bin"}),
                       root / "far");
        // The killer must convert to a plain function pointer and so cannot capture; static locals
        // can be used without a capture. They point at objects that live only as long as this run,
        // and are set again on each call.
        static FarProgram* victim;
        static TestPeer* line;
        victim = &far;
        line = &pair;
        XferProgressFunction killer = [](XferState* s) {
            // Block 10 is early in a file of 3000000 bytes, so much is still to come when the line
            // goes.
            if (s->block != 10) return;
            victim->Kill();
            // Killing the program alone would leave a silent line that is still up, which ends in
            // a protocol error as in the "vanish" case below. Stopping the pty pair too makes it a
            // line failure.
            line->Stop();
        };
        long start = ElapsedTime();
        int r = send ? KermitSendWithOptions(port, (root / "down" / "up.bin").c_str(),
                                             Progress::Message, killer, 0, 0)
                     : KermitReceiveWithOptions(port, Progress::Message, killer, 0, 0);
        EXPECT_EQ(r, XFER_LINE_FAILED);
        EXPECT_LT(ElapsedTime() - start, 60000);
    }
};

TEST_F(KermitGone, WhileReceiving) {
    Run(false);
}

TEST_F(KermitGone, WhileSending) {
    Run(true);
}

// C-Kermit behind a line that loses and changes bytes
// (tests/peers/lossy_line.py between two pty pairs): retries still bring
// the right file, both ways.
TEST_F(KermitLine, ABadLineIsRiddenOutByRetries) {
    // The way of the bytes is our port on PtyA, the relay between PtyB and the second pair's PtyA,
    // and C-Kermit on the second pair's PtyB. Neither side can reach the other except through the
    // relay.
    TestPeer farPair;
    if (!farPair.StartPtyPair()) GTEST_SKIP() << farPair.Problem();
    std::string python = FindProgram("python3");
    ASSERT_FALSE(python.empty());
    FarProgram relay({python, KELVANE_PEERS_DIR "/lossy_line.py", "--a", pair.PtyB(), "--b",
                      farPair.PtyA(), "--drop", "40000", "--flip", "20000", "--seed", "3"},
                     root / "far");
    spit(root / "far" / "noisy.bin", randomBytes(200000, 12));
    spit(root / "down" / "up.bin", randomBytes(200000, 13));
    // CKermit() cannot be used here, because it puts the program on pair.PtyB(), which the relay
    // holds.
    std::vector<std::string> line = {Need("kermit"), "-Y", "-q",     "-l",
                                     farPair.PtyB(), "-b", "115200", "-i"};
    {
        std::vector<std::string> argv = line;
        argv.insert(argv.end(), {"-s", "noisy.bin"});
        FarProgram far(argv, root / "far");
        EXPECT_EQ(Receive(), 0) << Log();
        EXPECT_EQ(far.Wait(60000), 0) << Log();
        EXPECT_EQ(digest(root / "down" / "noisy.bin"), digest(root / "far" / "noisy.bin"));
        // Without this the test would also pass on a line that damages nothing, and would prove
        // nothing about retries.
        EXPECT_GT(Progress::errors, 0) << "the line did no harm";
        // Clears the error count, so the check after the send cannot pass on errors left from the
        // receive.
        Progress::Reset();
    }
    {
        std::vector<std::string> argv = line;
        argv.push_back("-r");
        FarProgram far(argv, root / "far");
        EXPECT_EQ(Send((root / "down" / "up.bin").string()), 0) << Log();
        EXPECT_EQ(far.Wait(60000), 0) << Log();
        EXPECT_EQ(digest(root / "far" / "up.bin"), digest(root / "down" / "up.bin"));
        EXPECT_GT(Progress::errors, 0) << "the line did no harm";
    }
}

// Our send to our receive through transfer channels on a socket pair, as
// a telnet connection carries them: both windows at once, both modes.
TEST_F(KermitLine, OurSendToOurReceiveThroughSocketChannels) {
    for (int mode : {0, int(XFER_KERMIT_TEXT)}) {
        SCOPED_TRACE(mode);
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        SerialPort* a = XferOpen(nullptr, sv[0], 100, SocketPairIo);
        SerialPort* b = XferOpen(nullptr, sv[1], 100, SocketPairIo);
        // Sender and receiver share one process and so one current directory, down/. The originals
        // need a directory of their own, or the receiver would write over the files being read.
        fs::create_directories(root / "out");
        std::string big = randomBytes(1000000, 31), text = textLines(2000);
        spit(root / "out" / "big.bin", big);
        spit(root / "out" / "empty.bin", "");
        spit(root / "out" / "lines.txt", text);
        // Starts at a value other than 0, so the check below passes only if the receive really
        // returned success.
        int received = 1;
        // Both transfers block until the batch is over, so one needs its own thread. It only
        // stores its result, which is read after join. Neither side gets callbacks, as Progress
        // could not serve two threads at once.
        std::thread receiver(
            [&] { received = KermitReceiveWithOptions(b, nullptr, nullptr, mode, 0); });
        std::string list = (root / "out" / "big.bin").string() + " " +
                           (root / "out" / "empty.bin").string() + " " +
                           (root / "out" / "lines.txt").string();
        EXPECT_EQ(KermitSendWithOptions(a, list.c_str(), nullptr, nullptr, mode, 0), 0);
        receiver.join();
        EXPECT_EQ(received, 0);
        // Random bytes must survive text mode too. The sender puts a CR before each LF even when
        // one is there, so "\r\n" travels as "\r\r\n" and becomes "\r\n" again when the receiver
        // takes one CR away.
        for (const char* name : {"big.bin", "empty.bin", "lines.txt"})
            EXPECT_EQ(digest(root / "down" / name), digest(root / "out" / name)) << name;
        // The channels work on these sockets, so they are closed first and the descriptors after
        // them.
        _XferClose(a);
        _XferClose(b);
        close(sv[0]);
        close(sv[1]);
    }
}

// Our hostile peer on the line: what it plays, what we must end with.
class KermitHostile : public KermitLine {
  protected:
    // Starts the peer on PtyB in the given role; more is appended after the fixed arguments. The
    // new peer is started before the assignment destroys an old one, so a test that plays twice
    // must call peer.reset() first, or two programs would share the line.
    bool Play(const std::string& play, const std::string& data = "hello\n",
              const std::vector<std::string>& more = {}) {
        std::string python = FindProgram("python3");
        if (python.empty()) return false;
        std::vector<std::string> argv = {python,     KELVANE_PEERS_DIR "/kermit_host.py",
                                         "--tty",    pair.PtyB(),
                                         "--play",   play,
                                         "--data",   data,
                                         "--linger", "30"};
        argv.insert(argv.end(), more.begin(), more.end());
        peer = std::make_unique<FarProgram>(argv, root / "far");
        return peer->Started();
    }
    std::unique_ptr<FarProgram> peer;
};

TEST_F(KermitHostile, NamesFromTheFarEndStayInsideTheDirectory) {
    fs::path outside = root / "outside";
    // Receiving happens one level deeper than usual, so a name that climbs one or two levels would
    // land in down/ or in root, still within the test's own tree and where the checks below look.
    fs::path inner = root / "down" / "inner";
    fs::create_directories(outside);
    fs::create_directories(inner);
    fs::current_path(inner);
    ASSERT_TRUE(Play("names"));
    EXPECT_EQ(Receive(), XFER_FILE_ERROR); // ".." at the end is refused
    EXPECT_TRUE(Progress::Said("refused a file name"));
    std::vector<std::string> inside;
    for (const auto& e : fs::directory_iterator(inner))
        inside.push_back(e.path().filename().string());
    // The four fixed names checked below and one that starts with "kelvane-kermit-abs-".
    EXPECT_EQ(inside.size(), 5u);
    for (const std::string& n : inside)
        EXPECT_EQ(n.find_first_of(std::string("\0\x01\x1b", 3)), std::string::npos) << n;
    EXPECT_FALSE(fs::exists(root / "down" / "up2"));
    EXPECT_FALSE(fs::exists(root / "up2"));
    EXPECT_EQ(slurp(inner / "up1"), "hello\n");
    EXPECT_EQ(slurp(inner / "up2"), "hello\n");
    // "[2J" is the printable rest of a clear-screen sequence; without its ESC it is ordinary text
    // and may stay in the name.
    EXPECT_EQ(slurp(inner / "nulctl[2Jname"), "hello\n");
    // 255 bytes is the longest file name that the usual Linux file systems accept.
    EXPECT_EQ(slurp(inner / std::string(255, 'x')), "hello\n");
    // This name has a varying tail, so it is found by its start. Were it absent, the loop would
    // check nothing, but the count of five above would already have failed.
    for (const std::string& n : inside)
        if (n.rfind("kelvane-kermit-abs-", 0) == 0) {
            EXPECT_EQ(slurp(inner / n), "hello\n");
            EXPECT_FALSE(fs::exists(fs::path("/tmp") / n));
        }
}

TEST_F(KermitHostile, ALinkInTheDirectoryIsNotFollowedOut) {
    fs::path outside = root / "outside";
    fs::create_directories(outside);
    // The link's target does not exist, so an open that followed the link would create it outside
    // the directory, and the check below would find it.
    fs::create_symlink(outside / "target", root / "down" / "up1");
    ASSERT_TRUE(Play("names"));
    EXPECT_EQ(Receive(), XFER_FILE_ERROR);
    EXPECT_TRUE(Progress::Said("cannot create up1"));
    EXPECT_FALSE(fs::exists(outside / "target"));
    // The link must also stay as it was, neither replaced by a regular file nor removed.
    EXPECT_TRUE(fs::is_symlink(root / "down" / "up1"));
}

TEST_F(KermitHostile, DamagedPacketsAreAskedForAgain) {
    // The data holds 0x01, which normally starts a Kermit packet, and the three usual prefix
    // characters. It reaches the peer as a program argument, so it cannot contain a NUL.
    ASSERT_TRUE(Play("damage", "every byte: \x01\x7f\xff#~& done\n"));
    EXPECT_EQ(Receive(), 0);
    EXPECT_EQ(slurp(root / "down" / "damaged.txt"), "every byte: \x01\x7f\xff#~& done\n");
}

// A far end on a 7-bit line asks for the 8th bit as a prefix, both ways.
TEST_F(KermitHostile, TheEighthBitGoesAsAPrefixWhenAsked) {
    // With '&' as the 8th-bit prefix, 0xe1 travels as "&a", and 0x80, which is a control character
    // as well, as "&#@". The plain '&' in the data has to be quoted as "#&" to be told from a
    // prefix.
    std::string high = "8 bits: \x80\x81\x9f\xa3\xff\xe1& #~ done\n";
    ASSERT_TRUE(Play("damage", high, {"--qbin"}));
    EXPECT_EQ(Receive(), 0);
    EXPECT_EQ(slurp(root / "down" / "damaged.txt"), high);
    peer.reset();

    std::string bytes = randomBytes(1200, 41); // fewer than 60 packets: the peer keeps no wrap
    spit(root / "down" / "up.bin", bytes);
    ASSERT_TRUE(Play("record", "", {"--out", (root / "far" / "wire.bin").string(), "--qbin"}));
    EXPECT_EQ(Send((root / "down" / "up.bin").string()), 0);
    // Waits in steps of 50 ms, as usleep counts microseconds, for at most 5 seconds. Running out
    // of time is no error here; the digest check after the loop reports it.
    for (int waited = 0; waited < 5000 && slurp(root / "far" / "wire.bin") != bytes; waited += 50)
        usleep(50000);
    EXPECT_EQ(digest(root / "far" / "wire.bin"), digest(root / "down" / "up.bin"));
}

TEST_F(KermitHostile, AWindowOfSendsSurvivesLostLateAndRefusedAnswers) {
    std::string bytes = randomBytes(2000, 21);
    spit(root / "down" / "up.bin", bytes);
    ASSERT_TRUE(
        Play("record", "", {"--out", (root / "far" / "wire.bin").string(), "--window", "4"}));
    EXPECT_EQ(Send((root / "down" / "up.bin").string()), 0);
    for (int waited = 0; waited < 5000 && slurp(root / "far" / "wire.bin") != bytes; waited += 50)
        usleep(50000);
    EXPECT_EQ(digest(root / "far" / "wire.bin"), digest(root / "down" / "up.bin"));
    // Shows that the peer's mishaps really reached the sender; an undisturbed transfer would also
    // give the right file.
    EXPECT_GE(Progress::errors, 2);
}

TEST_F(KermitHostile, PacketsOfAWindowAreTakenInOrderOnce) {
    ASSERT_TRUE(Play("window"));
    EXPECT_EQ(Receive(), 0);
    // Writing packets as they arrive, or writing a repeated one again, would give something like
    // "onethreetwo" or "oneonetwothree".
    EXPECT_EQ(slurp(root / "down" / "window.txt"), "onetwothree");
}

TEST_F(KermitHostile, AnEPacketOrSilenceMidFileEndsItWithAnError) {
    struct Case {
        const char* play;
        int result;
        const char* said;
    } cases[] = {
        {"error", XFER_PROTOCOL_ERROR, "Disk full on the host"},
        {"vanish", XFER_PROTOCOL_ERROR, "giving up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play);
        // Messages pile up across cases, so without this Said could match text from the case
        // before.
        Progress::Reset();
        ASSERT_TRUE(Play(c.play));
        long start = ElapsedTime();
        EXPECT_EQ(Receive(), c.result);
        // After the far end falls silent the receiver has to give up by itself, within a minute.
        EXPECT_LT(ElapsedTime() - start, 60000);
        EXPECT_TRUE(Progress::Said(c.said));
        // The size the peer announced, not what came: only 6 bytes are stored.
        EXPECT_EQ(Progress::lastSize, 99999);
        EXPECT_EQ(slurp(root / "down" / "partial.txt"), "hello\n"); // the part that came is kept
        peer.reset();
    }
    Progress::Reset();
    spit(root / "down" / "up.bin", randomBytes(50000, 9));
    // The other direction: here we send, and the peer's error must end our send and its text must
    // reach the message function.
    ASSERT_TRUE(Play("rxerror"));
    EXPECT_EQ(Send((root / "down" / "up.bin").string()), XFER_PROTOCOL_ERROR);
    EXPECT_TRUE(Progress::Said("Host says no more"));
}

TEST_F(KermitHostile, TextGoesOverTheWireWithCrLf) {
    spit(root / "down" / "up.txt", "one\ntwo\n\nthree\r\n");
    ASSERT_TRUE(Play("record", "", {"--out", (root / "far" / "wire.bin").string()}));
    EXPECT_EQ(Send((root / "down" / "up.txt").string(), XFER_KERMIT_TEXT), 0);
    // Each LF gets a CR, whatever stands before it: the empty line becomes "\r\n", and
    // "three\r\n", which already has a CR, becomes "three\r\r\n".
    std::string want = "one\r\ntwo\r\n\r\nthree\r\r\n";
    for (int waited = 0; waited < 5000 && slurp(root / "far" / "wire.bin") != want; waited += 50)
        usleep(50000); // the peer closes its file just after its last answer
    EXPECT_EQ(slurp(root / "far" / "wire.bin"), want);
}

} // namespace
