// Transfer channels on a socket and the opening of received files.
#include "libs/zel500/xfer.h"
#include "libs/zel500/xfer_line.h"
#include "tests/unit/zel500/socket_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the test body in a fresh directory that is the current one.
struct TempCwd {
    // The download directory sits one level below the scratch root, so a name such as "../x" that
    // got through would land inside the tree, where the destructor removes it.
    TempCwd() {
        // This is an array, not a pointer to the literal, because mkdtemp writes the final name
        // over the X's.
        char tmpl[] = "/tmp/kelvane-xfer-XXXXXX";
        root = mkdtemp(tmpl);
        old = fs::current_path();
        fs::create_directory(root / "down");
        fs::current_path(root / "down");
    }
    // Steps back to the old directory before deleting. The other order would leave the process in
    // a directory that no longer exists, and later relative paths would fail.
    ~TempCwd() {
        fs::current_path(old);
        fs::remove_all(root);
    }
    fs::path root, old;
};

// A file that cannot be opened gives the marker "<missing>", so it never compares equal to an
// empty file.
std::string slurp(const fs::path& p) {
    FILE* f = fopen(p.c_str(), "rb");
    if (!f) return "<missing>";
    std::string s;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

} // namespace

TEST(XferChannel, BytesGoThroughTheIoFunctionBothWaysAndHangUpIsSeen) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    SerialPort* port = XferOpen(nullptr, sv[0], 100, SocketPairIo);
    ASSERT_EQ(port->status, PORT_OK);
    EXPECT_TRUE(port->Carrier());
    EXPECT_EQ(port->WriteBytes(reinterpret_cast<const unsigned char*>("hello"), 5), 5);
    char got[8] = {};
    ASSERT_EQ(read(sv[1], got, sizeof got), 5);
    EXPECT_STREQ(got, "hello");

    // Nothing has been written yet, so SocketPairIo reports 0 for EAGAIN and the wait runs out. A
    // quiet line must stay distinct from a closed one.
    EXPECT_EQ(port->ReadByteWait(50), PORT_TIMEOUT);
    ASSERT_EQ(write(sv[1], "abc", 3), 3);
    EXPECT_EQ(port->ReadByteWait(1000), 'a');
    // 'a' has been taken, so "bc" is left. The read that follows asks for four bytes and must come
    // back with two instead of waiting for the rest.
    EXPECT_EQ(port->BytesWaiting(), 2);
    unsigned char rest[4];
    EXPECT_EQ(port->Read(rest, 4), 2);
    EXPECT_EQ(port->lastCount, 2);

    // The byte is written before the close, so it must still be delivered. Only after it does recv
    // return 0, which SocketPairIo turns into -1 and the port into PORT_HUNG_UP.
    ASSERT_EQ(write(sv[1], "z", 1), 1);
    close(sv[1]);
    EXPECT_EQ(port->ReadByteWait(1000), 'z');
    EXPECT_EQ(port->ReadByteWait(1000), PORT_HUNG_UP);
    EXPECT_FALSE(port->Carrier());
    _XferClose(port);
    // The socket stays the caller's.
    EXPECT_NE(fcntl(sv[0], F_GETFD), -1);
    close(sv[0]);
}

TEST(XferChannel, WithoutIoFunctionThePortIsFailedAndInert) {
    SerialPort* port = XferOpen(nullptr, 5, 100, nullptr);
    EXPECT_LT(port->status, 0);
    EXPECT_EQ(port->WriteBytes(reinterpret_cast<const unsigned char*>("x"), 1), 0);
    EXPECT_EQ(port->BytesWaiting(), 0);
    // A failed open still hands back a port object, so it is closed like any other.
    _XferClose(port);
}

TEST(XferLine, IdleGivingUpEndsAWait) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    SerialPort* port = XferOpen(nullptr, sv[0], 100, SocketPairIo);
    // The setter takes no port, so the function applies to every port until it is reset to null
    // below. The far end sends nothing, and only the idle function can end the wait as
    // LINE_GAVE_UP.
    SetPortIdleFunctionPtr([](SerialPort*) -> int { return PORT_GAVE_UP; });
    XferLine line(port);
    EXPECT_EQ(line.ReadByte(5000), LINE_GAVE_UP);
    SetPortIdleFunctionPtr(nullptr);
    _XferClose(port);
    close(sv[0]);
    close(sv[1]);
}

// Names as a far end may send them, opened by the default function from
// the download directory (the current one).
TEST(XferDefaultOpen, FarEndNamesStayInsideTheCurrentDirectory) {
    TempCwd dir;
    fs::create_directory(dir.root / "outside");
    fs::create_directory_symlink(dir.root / "outside", dir.root / "down" / "linkdir");
    // The target does not exist. Opening "link" for writing and following it would create the file
    // in outside/, which the is_empty check at the end would show.
    symlink((dir.root / "outside" / "target").c_str(), (dir.root / "down" / "link").c_str());
    struct Case {
        const char* name;
        int mode;
        const char* landsAs; // relative to the download directory; null: refused
    } cases[] = {
        {"report.txt", 0, "report.txt"},
        {"sub/dir/a.bin", 0, "a.bin"},
        {"sub/dir/b.bin", XFER_NAME_FULL_PATH, "sub/dir/b.bin"},
        {"./c.bin", XFER_NAME_FULL_PATH, "c.bin"},
        {"../x", 0, nullptr},
        {"a/../../x", XFER_NAME_FULL_PATH, nullptr},
        {"/tmp/kelvane-abs-x", 0, nullptr},
        {"/tmp/kelvane-abs-x", XFER_NAME_FULL_PATH, nullptr},
        {"bad\x01name", 0, nullptr},
        {"link", 0, nullptr},
        {"linkdir/y", XFER_NAME_FULL_PATH, nullptr},
        {"", 0, nullptr},
        {"/", 0, nullptr},
    };
    // The name is copied into a writable buffer because the open function rewrites it to the place
    // where the file lands: with mode 0, "sub/dir/a.bin" comes back as "a.bin".
    for (const Case& c : cases) {
        char name[260];
        XferCopyText(name, sizeof name, c.name);
        XferState state{};
        FILE* f = _DefaultXferFileOpenFunction(&state, name, c.mode);
        if (!c.landsAs) {
            EXPECT_EQ(f, nullptr) << c.name;
            if (f) fclose(f);
            continue;
        }
        // Asserted, unlike the refusals above, because the writes below need a real stream.
        ASSERT_NE(f, nullptr) << c.name;
        fputs("data", f);
        fclose(f);
        EXPECT_STREQ(name, c.landsAs);
        EXPECT_STREQ(state.fileName, c.landsAs);
        EXPECT_EQ(slurp(dir.root / "down" / c.landsAs), "data") << c.name;
    }
    // A null result alone does not show that nothing was created on the way, so the places outside
    // are looked at too.
    EXPECT_TRUE(fs::is_empty(dir.root / "outside"));
    EXPECT_FALSE(fs::exists("/tmp/kelvane-abs-x"));
}

TEST(XferDefaultOpen, AppendKeepAndTruncateModes) {
    TempCwd dir;
    struct Case {
        int mode;
        const char* expect;
    } cases[] = {
        {0, "new"},
        {XFER_OPEN_APPEND, "oldnew"},
        {XFER_OPEN_KEEP, "newd"},
    };
    // fopen creates with 0666, and 0666 less 022 gives the 0644 checked below.
    umask(022);
    for (const Case& c : cases) {
        FILE* seed = fopen("f", "wb");
        // The seed is "oldd". Mode 0 empties it and leaves "new". XFER_OPEN_KEEP writes from the
        // start, so "new" covers "old" and the last "d" stays: "newd".
        fputs("old", seed);
        fputs("d", seed);
        fclose(seed);
        char name[260] = "f";
        FILE* f = _DefaultXferFileOpenFunction(nullptr, name, c.mode);
        ASSERT_NE(f, nullptr);
        // The file is cut to "old" and opened again, so the write must start at offset 3 and give
        // "oldnew".
        if (c.mode & XFER_OPEN_APPEND) {
            fclose(f);
            truncate("f", 3);
            f = _DefaultXferFileOpenFunction(nullptr, name, c.mode);
        }
        fputs("new", f);
        fclose(f);
        EXPECT_EQ(slurp("f"), c.expect) << c.mode;
        struct stat st {};
        stat("f", &st);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        unlink("f");
    }
}

TEST(XferDefaultOpen, AFinalNameIsUsedAsGivenWithItsDirectoriesMade) {
    TempCwd dir;
    std::string path = (dir.root / "chosen" / "deep" / "file.bin").string();
    char name[260];
    XferCopyText(name, sizeof name, path.c_str());
    XferState state{};
    // The default modes refuse an absolute path. XFER_NAME_FINAL takes it whole and creates
    // "chosen" and "deep" first.
    FILE* f = _DefaultXferFileOpenFunction(&state, name, XFER_NAME_FINAL);
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(state.fileName, path);
}

TEST(XferDefaultOpen, TheHookIsCalledInsteadWhenSet) {
    // Static because the hook is a lambda without captures, and set to 0 separately so that a
    // repeated run starts afresh.
    static int calls;
    calls = 0;
    SetXferFileOpenFunctionPtr([](XferState*, char*, int) -> FILE* {
        ++calls;
        return nullptr;
    });
    char name[260] = "x";
    // A null result could also come from a refused name, so the call count is what proves that the
    // hook ran.
    EXPECT_EQ(XferOpenReceivedFile(nullptr, name, 0), nullptr);
    EXPECT_EQ(calls, 1);
    SetXferFileOpenFunctionPtr(nullptr);
}
