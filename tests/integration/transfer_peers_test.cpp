// Transfers through the real main window against lrzsz and gkermit: over inetutils
// telnetd, where the host's shell runs sz and rz and the emulator's detector
// starts our side, and over a pty pair on the modem path. Files are compared
// byte for byte; a hostile sz offering "../../x" writes only inside the
// download directory.
#include "app/session/choosers.h"
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "libs/zel500/xfer.h"
#include "platform/widget.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/mainwnd_fixture.h"
#include "tests/unit/zel500/zmodem_peer.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 60000; // generous: a shared machine, a megabyte each way
constexpr WPARAM kConnectCommand = 305;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every byte value, the Zmodem and telnet specials among them, then noise.
std::string Payload(std::size_t size) {
    std::string p;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            p += char(b);
    p += std::string("\x18\x18\x18\x18\x18\x11\x13\xff\xff\x0d\x40\x0d\x0a", 13);
    std::mt19937 rng(1234);
    while (p.size() < size)
        p += char(rng() & 0xff);
    p.resize(size);
    return p;
}

// Whether this build's library has its Zmodem yet: a real receiver waits
// for the far end (and so runs the idle function); the library's
// placeholder answers at once.
bool ZmodemInBuild() {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return false;
    static int idles = 0;
    idles = 0;
    auto io = [](int kind, int socket, unsigned char* b, int n, int) -> int {
        if (kind == 1) return int(::recv(socket, b, size_t(n), MSG_DONTWAIT) < 0 ? 0 : 1);
        if (kind == 2) return int(::send(socket, b, size_t(n), MSG_DONTWAIT));
        return 0;
    };
    SetPortIdleFunctionPtr([](SerialPort*) -> int {
        ++idles;
        return PORT_GAVE_UP;
    });
    SerialPort* port = XferOpen(nullptr, pair[0], 1, io);
    ZmodemReceiveWithOptions(port, nullptr, nullptr, ZmodemReceiveCodes{1001, 1001, 1001}, 0);
    _XferClose(port);
    SetPortIdleFunctionPtr(nullptr);
    ::close(pair[0]);
    ::close(pair[1]);
    return idles > 0;
}

class TransferPeersTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (FindProgram("sz").empty()) GTEST_SKIP() << "lrzsz is not installed";
        if (!ZmodemInBuild()) GTEST_SKIP() << "the serial library has no Zmodem in this build";
        host = dir_ + "/host";
        download = dir_ + "/dl";
        fs::create_directories(host);
        fs::create_directories(download);
    }
    // The screen's rows, for the search and for a failure's message; the
    // boxes shown follow.
    std::string Screen() const {
        std::string out;
        for (int r = 0; r < ctx->rows; ++r) {
            std::string row(reinterpret_cast<const char*>(ctx->chars) + r * kRowStride,
                            size_t(ctx->cols));
            for (char& c : row)
                if ((unsigned char)c < 32 || (unsigned char)c > 126) c = ' ';
            row.erase(row.find_last_not_of(' ') + 1);
            if (!row.empty()) out += row + "\n";
        }
        for (const MessageBoxRecord& b : boxes)
            out += "[box: " + b.text + "]\n";
        return out;
    }
    bool WaitForScreen(const std::string& text) {
        return PumpUntil([&] { return Screen().find(text) != std::string::npos; }, 20000);
    }
    void Type(const std::string& text) {
        SendHostText(ctx, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), 0);
    }
    bool WaitForFile(const std::string& path, std::size_t size) {
        return PumpUntil(
            [&] {
                std::error_code e;
                return !s->transferBusy && fs::exists(path, e) && fs::file_size(path, e) == size;
            },
            kWaitMs);
    }
    bool ConnectTelnet(const std::string& extra = "") {
        if (!telnet.StartTelnet()) return false;
        WriteSettings("DOWNLOAD=" + download + "/\n" + extra +
                      "HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nemulation=13\n"
                      "TELNETPORT=" +
                      std::to_string(telnet.Port()) + "\n");
        if (!Create()) return false;
        SendMessage(hwnd, WM_COMMAND, kConnectCommand, 0);
        if (ctx->connected != 1) return false;
        // Marks on the screen, so a prompt of any kind will do.
        Type("cd " + host + " && echo re''ady\r");
        return WaitForScreen("ready");
    }
    TestPeer telnet;
    std::string host, download;
};

TEST_F(TransferPeersTest, TelnetHostSendsWithSzAndTakesTwoDroppedFilesWithRz) {
    std::string payload = Payload(1 << 20);
    std::ofstream(host + "/payload.bin", std::ios::binary) << payload;
    ASSERT_TRUE(ConnectTelnet()) << telnet.Problem() << Screen();
    auto start = std::chrono::steady_clock::now();
    Type("sz -q payload.bin\r");
    ASSERT_TRUE(WaitForFile(download + "/payload.bin", payload.size())) << Screen();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(Slurp(download + "/payload.bin") == payload);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    std::printf("zmodem receive of 1 MiB over telnet: %.2f s, %.0f KiB/s\n", seconds,
                1024 / seconds);
    // Two files dropped on the window: "rz\r" goes out and both follow
    // without a dialog.
    fs::create_directories(host + "/up");
    Type("cd up\r");
    std::string small = "small\r\nfile\xff\x18\n";
    std::ofstream(dir_ + "/one.txt", std::ios::binary) << small;
    std::ofstream(dir_ + "/two.bin", std::ios::binary) << payload.substr(0, 300000);
    DroppedFiles files = {dir_ + "/one.txt", dir_ + "/two.bin"};
    start = std::chrono::steady_clock::now();
    SendMessage(hwnd, WM_DROPFILES, 0, reinterpret_cast<LPARAM>(&files));
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::error_code e;
            return !s->transferBusy && fs::exists(host + "/up/two.bin", e) &&
                   fs::file_size(host + "/up/two.bin", e) == 300000;
        },
        kWaitMs))
        << Screen();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("zmodem send of two files (300 kB) over telnet: %.2f s, %.0f KiB/s\n", seconds,
                (300000 + small.size()) / 1024.0 / seconds);
    EXPECT_EQ(Slurp(host + "/up/one.txt"), small);
    EXPECT_TRUE(Slurp(host + "/up/two.bin") == payload.substr(0, 300000));
    EXPECT_TRUE(boxes.empty());
    // The screen has the shell again.
    Type("echo ba''ck\r");
    EXPECT_TRUE(WaitForScreen("back")) << Screen();
}

TEST_F(TransferPeersTest, HostileNameFromSzLandsInsideTheDownloadDirectory) {
    fs::create_directories(host + "/one/two");
    std::ofstream(host + "/evil.txt") << "evil";
    ASSERT_TRUE(ConnectTelnet()) << telnet.Problem() << Screen();
    // -f sends the name as typed: "../../evil.txt".
    Type("cd one/two && sz -q -f ../../evil.txt\r");
    ASSERT_TRUE(WaitForFile(download + "/evil.txt", 4)) << Screen();
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
        if (!e.is_regular_file() || e.path().filename() != "evil.txt") continue;
        EXPECT_TRUE(e.path().string() == download + "/evil.txt" ||
                    e.path().string() == host + "/evil.txt")
            << e.path();
    }
}

// With "Process subdirectories" and "Use Full Pathname" the host's
// directories count, so "../../evil.txt" cannot be cut down: it is refused.
// The refusal is skipped so sz ends, the window's list says why, and
// nothing lands anywhere but the host's own copy.
TEST_F(TransferPeersTest, HostileNameWithSubdirectoriesAndFullPathIsSkippedAndSzEnds) {
    fs::create_directories(host + "/one/two");
    std::ofstream(host + "/evil.txt") << "evil";
    constexpr int kSubdirectoriesAndFullPath = 2145 | (1 << 1) | (1 << 2);
    ASSERT_TRUE(ConnectTelnet("Zmodem=" + std::to_string(kSubdirectoriesAndFullPath) + "\n"))
        << telnet.Problem() << Screen();
    ASSERT_EQ(s->transferOptions, kSubdirectoriesAndFullPath);
    // The Messages list, as the transfer window shows it before it closes.
    std::vector<std::string> messages;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!s->hwndTransfer) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* list =
                w->objectName() == "TRANSFER" ? w->findChild<QListWidget*>("661") : nullptr;
            if (!list) continue;
            messages.clear();
            for (int i = 0; i < list->count(); ++i)
                messages.push_back(list->item(i)->text().toStdString());
        }
    });
    watch.start(10);
    // sz's status goes to a file: the screen's part may be drained away.
    std::string status = host + "/sz.status";
    Type("cd one/two && sz -q -f ../../evil.txt; echo $? > " + status + "\r");
    // sz ends on its own (a hang would keep it waiting for our answer).
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(status) && fs::file_size(status) > 0; }, kWaitMs))
        << Screen() << ::testing::PrintToString(messages);
    EXPECT_TRUE(PumpUntil([&] { return !s->transferBusy; }, kWaitMs)) << Screen();
    watch.stop();
    // ZSKIP, not a cancel: sz moved on and ended well.
    EXPECT_EQ(Slurp(status), "0\n");
    bool told = false;
    for (const std::string& m : messages)
        told = told || m == "Refused ../../evil.txt";
    EXPECT_TRUE(told) << ::testing::PrintToString(messages);
    // The file did not come: the transfer is reported as failed, with the
    // list above showing why.
    EXPECT_EQ(boxes.size(), 1u) << Screen();
    if (!boxes.empty()) {
        EXPECT_EQ(boxes[0].text, "File Transfer Error!");
    }
    // Nothing of it was written: not in the download directory, not above
    // the host's directory, nowhere in the whole temporary tree.
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
        if (!e.is_regular_file() || e.path().filename() != "evil.txt") continue;
        EXPECT_EQ(e.path().string(), host + "/evil.txt");
    }
    for (const fs::path& up : {fs::path(dir_), fs::path(dir_).parent_path(),
                               fs::current_path().parent_path().parent_path()})
        EXPECT_FALSE(fs::exists(up / "evil.txt")) << up;
    EXPECT_TRUE(fs::is_empty(download));
    Type("echo ba''ck\r");
    EXPECT_TRUE(WaitForScreen("back")) << Screen();
}

TEST_F(TransferPeersTest, AbortMidFileShowsNoErrorAndGivesThePromptBack) {
    std::string payload = Payload(40 << 20);
    std::ofstream(host + "/big.bin", std::ios::binary) << payload;
    ASSERT_TRUE(ConnectTelnet()) << telnet.Problem() << Screen();
    // The transfer runs inside the window's messages: the Abort button is
    // clicked from there once part of the file is in.
    bool clicked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        std::error_code e;
        auto size = fs::file_size(download + "/big.bin", e); // -1 and e while not there
        if (clicked || !s->transferBusy || !s->hwndTransfer || e || size <= (1 << 20)) return;
        clicked = true;
        SendMessage(s->hwndTransfer, WM_COMMAND, 663, 0);
    });
    watch.start(10);
    Type("sz -q big.bin\r");
    ASSERT_TRUE(PumpUntil([&] { return clicked && !s->transferBusy; }, kWaitMs)) << Screen();
    EXPECT_LT(fs::file_size(download + "/big.bin"), payload.size());
    EXPECT_TRUE(boxes.empty()) << Screen();
    EXPECT_EQ(s->binaryTransferActive, 0);
    // The socket was drained and CR sent: the shell answers on the screen.
    Type("echo af''ter\r");
    EXPECT_TRUE(WaitForScreen("after")) << Screen();
}

TEST_F(TransferPeersTest, KermitBothWaysWithGKermitInTheTelnetShell) {
    if (FindProgram("gkermit").empty()) GTEST_SKIP() << "gkermit is not installed";
    std::string payload = Payload(150000);
    std::ofstream(host + "/k.bin", std::ios::binary) << payload;
    ASSERT_TRUE(ConnectTelnet()) << telnet.Problem() << Screen();
    // Kermit has no detector: the host's side first, then the menu.
    Type("gkermit -q -i -s k.bin\r");
    PumpUntil([] { return false; }, 500);
    SendMessage(hwnd, WM_COMMAND, CMD_RECEIVE_KERMIT, 0);
    ASSERT_TRUE(WaitForFile(download + "/k.bin", payload.size())) << Screen();
    EXPECT_TRUE(Slurp(download + "/k.bin") == payload);
    fs::create_directories(host + "/kin");
    Type("cd kin && gkermit -q -i -r\r");
    PumpUntil([] { return false; }, 500);
    SetChooserHook([&](ChooserRequest*, std::string* answer) {
        *answer = download + "/k.bin";
        return true;
    });
    // Over telnet the transfer (and its file dialog) comes with timer 5.
    SendMessage(hwnd, WM_COMMAND, CMD_SEND_KERMIT, 0);
    bool done = WaitForFile(host + "/kin/k.bin", payload.size());
    SetChooserHook(nullptr);
    ASSERT_TRUE(done) << Screen();
    EXPECT_TRUE(Slurp(host + "/kin/k.bin") == payload);
    EXPECT_TRUE(boxes.empty()) << Screen();
}

TEST_F(TransferPeersTest, ModemLineReceivesFromSzAndSendsToRz) {
    TestPeer pty;
    if (!pty.StartPtyPair()) GTEST_SKIP() << pty.Problem();
    std::string payload = Payload(200000);
    std::ofstream(host + "/line.bin", std::ios::binary) << payload;
    WriteSettings("DOWNLOAD=" + download + "/\nPORT=6\nHOST=Line\n[Line]\nnetwork=1\nPhone=\n" +
                  "Baud=115200\nByteSize=8\nemulation=13\n[Ports]\nCOM6=" + pty.PtyB() + "\n");
    ASSERT_TRUE(Create());
    SendMessage(hwnd, WM_COMMAND, kConnectCommand, 0);
    ASSERT_EQ(ctx->connected, 1) << (boxes.empty() ? "" : boxes[0].text);
    // The far end of the line: sz's output through a pipe (see peers.md).
    zmpeer::SzOnPty sz;
    ASSERT_TRUE(sz.Start(pty.PtyA(), {"line.bin"}, host));
    ASSERT_TRUE(WaitForFile(download + "/line.bin", payload.size())) << Screen();
    EXPECT_TRUE(Slurp(download + "/line.bin") == payload);
    PumpUntil([&] { return sz.sz.Poll() >= 0; }, kWaitMs);
    sz.Stop();
    // And back: rz on the far end, the upload from the Send menu's choice.
    fs::create_directories(host + "/in");
    zmpeer::Child rz = zmpeer::RzOnPty(pty.PtyA(), {}, host + "/in");
    DroppedFiles files = {host + "/line.bin"};
    SendMessage(hwnd, WM_DROPFILES, 0, reinterpret_cast<LPARAM>(&files));
    EXPECT_TRUE(PumpUntil(
        [&] {
            std::error_code e;
            return !s->transferBusy && fs::exists(host + "/in/line.bin", e) &&
                   fs::file_size(host + "/in/line.bin", e) == payload.size();
        },
        kWaitMs));
    EXPECT_TRUE(Slurp(host + "/in/line.bin") == payload);
    rz.Signal(SIGTERM);
    rz.Wait(5000);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
}

} // namespace
