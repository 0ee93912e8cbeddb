// One transfer from the command to its end, with the test's stand-in
// library: the progress window's texts and bar, abort without the error
// box, dropped files sent without a dialog, ASCII send pacing and capture,
// and the channel on a telnet socket (binary wait, IAC framing, the drain
// and CR after a failure).
#include "app/modem/modem_line.h"
#include "app/net/net.h"
#include "app/net/telnet.h"
#include "app/session/choosers.h"
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "app/session/transport.h"
#include "app/transfer/transfer.h"
#include "app/transfer/transfer_internal.h"
#include "app/ui/dialog_run.h"
#include "libs/zel500/serial_port.h"
#include "libs/zel500/xfer_line.h"
#include "platform/window.h"
#include "tests/unit/app/session_fixture.h"
#include "tests/unit/transfer/fake_xfer.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 20000;

// Finds the visible progress window by its object name, and only while the session still holds a
// handle to it. Null means there is none, so callers check before reading controls.
QDialog* ProgressDialog(const TerminalContext* ctx) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "TRANSFER" && w->isVisible() && ctx->session->hwndTransfer)
            return static_cast<QDialog*>(w);
    return nullptr;
}

// The dialog's controls are looked up by their number, which serves as the object name.
std::string Label(QDialog* d, const char* id) {
    return Control<QLabel>(d, id)->text().toStdString();
}

std::vector<std::string> Messages(QDialog* d) {
    std::vector<std::string> out;
    auto* list = Control<QListWidget>(d, "661");
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

// The colour in the middle of the bar at x (0..1 of its width).
QColor BarAt(QDialog* d, double x) {
    // grab draws the widget into an image, so this works without reading the real screen. The
    // width less one keeps x = 1 on the last pixel.
    auto* bar = Control<QWidget>(d, "660");
    QImage img = bar->grab().toImage();
    return img.pixelColor(int(x * (img.width() - 1)), img.height() / 2);
}

// Milliseconds, moved by hand in the script, so rates and times do not depend on the machine's
// speed. A global because the clock is passed as a plain function.
long fakeNow = 0;
long FakeClock() {
    return fakeNow;
}

// A modem session whose port is an object of the test's library.
class ModemTransferTest : public testing::Test {
  protected:
    void SetUp() override {
        // The order matters: the fake modem has to be in place before connecting, and the line
        // gets the test's port only after the connection is made.
        ResetFake();
        modem.Install();
        std::snprintf(t.s->hostName, sizeof t.s->hostName, "modem host");
        t.ctx->connectionType = CONNECTION_MODEM;
        ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
        TheModemLine().port = &port;
        // Called while the library waits. Pumping messages lets a click on Abort be handled during
        // a transfer, and PORT_GAVE_UP then ends the wait. The lambda captures nothing, so that it
        // converts to a function pointer, and takes the session from the global context.
        SetPortIdleFunctionPtr([](SerialPort*) -> int {
            PumpMessages();
            TerminalContext* ctx = SessionContext();
            return ctx && ctx->session->transferAbort ? PORT_GAVE_UP : 0;
        });
        char d[] = "/tmp/kelvane-xfer-XXXXXX";
        dir = mkdtemp(d);
        std::snprintf(t.s->downloadDir, sizeof t.s->downloadDir, "%s/", dir.c_str());
        // Answers file choosers without showing them and keeps their titles. An empty answer acts
        // as a cancel.
        SetChooserHook([this](ChooserRequest* r, std::string* answer) {
            choosers.push_back(r->title);
            if (chooserAnswer.empty()) return false;
            *answer = chooserAnswer;
            return true;
        });
    }
    void TearDown() override {
        // The line, the idle function and the hook refer to this fixture or are global, so they
        // are taken back before its members are destroyed. A progress window left up after a
        // success is closed here too.
        TheModemLine().port = nullptr;
        SetPortIdleFunctionPtr(nullptr);
        SetChooserHook(nullptr);
        SetProgressClock(nullptr);
        if (t.s->hwndTransfer) DestroyWindow(t.s->hwndTransfer);
        PumpMessages();
        fs::remove_all(dir);
    }
    std::string File(const std::string& name, const std::string& text) const {
        std::string p = dir + "/" + name;
        // Binary, so CR and LF reach the file as given.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    TestSession t;
    FakeModem modem;
    SerialPort port;
    std::string dir;
    std::vector<std::string> choosers;
    std::string chooserAnswer;
};

TEST_F(ModemTransferTest, ProgressShowsCountersRateAndBar) {
    SetProgressClock(FakeClock);
    fakeNow = 1000;
    // Minimised, the main window's title carries the counters.
    t.AttachScreen();
    // Set before the transfer, so the test can tell that this very title comes back afterwards.
    SetWindowText(t.window, "the host's title");
    t.widget->showMinimized();
    std::vector<std::string> titles;
    struct Seen {
        std::string protocol, block, bytes, size, cps, elapsed, left, blockSize;
        QColor start, end;
    };
    std::vector<Seen> seen;
    Fake().script = [&](SerialPort* p, XferMessageFunction msg, XferProgressFunction progress) {
        XferState st{};
        std::snprintf(st.fileName, sizeof st.fileName, "data.bin");
        st.protocol = XFER_PROTOCOL_ZMODEM;
        st.port = p;
        st.fileSize = 10000;
        st.blockSize = 1024;
        // The clock moves before the callback runs, since the callback works out rate and elapsed
        // time from it. The window is read straight after, so each entry in seen is what the user
        // would see at that step.
        auto step = [&](long block, long bytes, long now) {
            fakeNow = now;
            st.block = block;
            st.bytes = bytes;
            progress(&st);
            titles.push_back(GetWindowText(t.window));
            QDialog* d = ProgressDialog(t.ctx);
            if (!d) return;
            seen.push_back({Label(d, "650"), Label(d, "652"), Label(d, "653"), Label(d, "654"),
                            Label(d, "657"), Label(d, "656"), Label(d, "658"), Label(d, "659"),
                            BarAt(d, 0.02), BarAt(d, 0.98)});
        };
        step(0, 0, 1000);     // a new file: nothing moved, all grey
        step(1, 1000, 1500);  // under a second: not shown yet
        step(2, 2000, 3000);  // two seconds: 1000 cps, 8 s left
        step(3, 2500, 3400);  // the same second: not shown
        step(4, 12000, 4000); // more than the size: the bar is full
        // The first text is one the filter drops, so the list checked below holds just the second.
        msg("Sending block 4");
        msg("Receiving data.bin");
        st.errors = 2;
        // The clock still stands at 4000, so no new second has begun, yet the error count has to
        // show.
        progress(&st);
        return 0;
    };
    TransferRun(t.ctx, CMD_RECEIVE_ZMODEM);
    // Fails when the window was missing at a step, before the entries are indexed.
    ASSERT_EQ(seen.size(), 5u);
    const QColor grey(192, 192, 192), green(0, 128, 0);
    EXPECT_EQ(seen[0].protocol, "ZMODEM");
    EXPECT_EQ(seen[0].start, grey);
    EXPECT_EQ(seen[1].bytes, "");
    // The step at 1500 comes half a second after the start, so the byte field is still blank.
    EXPECT_EQ(seen[2].block, "2");
    EXPECT_EQ(seen[2].bytes, "2000");
    EXPECT_EQ(seen[2].size, "10000");
    EXPECT_EQ(seen[2].cps, "1000 cps");
    EXPECT_EQ(seen[2].elapsed, "00:00:02");
    EXPECT_EQ(seen[2].left, "00:00:08");
    EXPECT_EQ(seen[2].blockSize, "1024");
    EXPECT_EQ(seen[2].start, green);
    EXPECT_EQ(seen[2].end, grey); // a fifth of the way
    // Clock 3400 is 2.4 seconds in, still second 2, so the figures of the step before stay. At
    // 4000 the third second begins and 12000 appears.
    EXPECT_EQ(seen[3].bytes, "2000");
    EXPECT_EQ(seen[4].bytes, "12000");
    EXPECT_EQ(seen[4].end, green);
    ASSERT_TRUE(t.widget->isMinimized());
    EXPECT_EQ(titles[1], "the host's title");
    EXPECT_EQ(titles[2], "modem host\n2000 @ 1000 cps");
    EXPECT_EQ(GetWindowText(t.window), "the host's title"); // back after the transfer
    QDialog* d = ProgressDialog(t.ctx);
    ASSERT_NE(d, nullptr); // stays up after success, until OK
    EXPECT_EQ(d->windowTitle().toStdString(), "File Download in Progress");
    EXPECT_EQ(Messages(d), std::vector<std::string>{"Receiving data.bin"});
    EXPECT_EQ(Label(d, "655"), "2");
    EXPECT_EQ(t.s->transferBusy, 0);
    EXPECT_TRUE(t.boxes.empty());
    // 662 is the OK button; pressing it closes the window and clears the session's handle.
    SendMessage(t.s->hwndTransfer, WM_COMMAND, 662, 0);
    EXPECT_EQ(t.s->hwndTransfer, nullptr);
}

TEST_F(ModemTransferTest, AbortStopsWithoutTheErrorBoxAFailureShowsIt) {
    struct Case {
        bool abort;
        int result; // what the library returns when it is not stopped
        bool box;
    } cases[] = {{true, 0, false}, {false, XFER_PROTOCOL_ERROR, true}};
    for (const Case& c : cases) {
        t.boxes.clear();
        // Starts at a value the progress callback has to overwrite, so the check for XFER_ABORTED
        // below cannot pass by accident.
        int progressResult = 1;
        Fake().script = [&](SerialPort* p, XferMessageFunction, XferProgressFunction progress) {
            XferState st{};
            st.protocol = XFER_PROTOCOL_ZMODEM;
            st.port = p;
            // In the abort case the button is pressed in round 10, and the progress call of round
            // 11 already reports XFER_ABORTED. In the other case the loop runs its 50 rounds and
            // returns the error.
            for (int i = 0; i < 50; ++i) {
                st.block = i;
                progress(&st);
                progressResult = st.result;
                // The lambda returns from several places, and its deduced type has to be the same
                // in each, hence the casts to int.
                if (st.result == XFER_ABORTED) return int(XFER_ABORTED);
                if (FakeIdle(p) == PORT_GAVE_UP) return int(PORT_GAVE_UP);
                if (i == 10 && c.abort)
                    SendMessage(t.s->hwndTransfer, WM_COMMAND, 663, 0); // the Abort button
            }
            // For the abort case this is 0. If the abort were ignored, the transfer would count as
            // a success and the window would stay up, which the check on the handle catches.
            return c.result;
        };
        TransferRun(t.ctx, CMD_RECEIVE_ZMODEM);
        EXPECT_EQ(t.SawBox("File Transfer Error!"), c.box) << c.abort;
        EXPECT_EQ(t.s->hwndTransfer, nullptr) << c.abort; // closed after a failure
        if (c.abort) {
            EXPECT_EQ(progressResult, int(XFER_ABORTED));
            EXPECT_TRUE(t.SawStatus("Aborting..."));
        }
        EXPECT_EQ(t.s->transferBusy, 0);
    }
}

TEST_F(ModemTransferTest, DroppedFilesGoWithoutADialog) {
    std::vector<std::string> files = {File("one.txt", "1"), File("two.bin", "22")};
    ASSERT_EQ(CollectDroppedFiles(t.ctx, &files), 1);
    TransferCommand(t.window, t.ctx, CMD_ZMODEM_SEND_NOTIFY); // the host's rz answered
    ASSERT_EQ(Fake().calls.size(), 1u);
    EXPECT_EQ(Fake().calls[0].name, "ZmodemSend");
    // The list is one text with a blank after each name, the last one included.
    EXPECT_EQ(Fake().calls[0].fileList, files[0] + " " + files[1] + " ");
    EXPECT_TRUE(choosers.empty());
    EXPECT_EQ(t.s->droppedFiles, nullptr); // used once
    // Without a list the chooser asks; a cancel sends nothing by name.
    ResetFake();
    TransferCommand(t.window, t.ctx, CMD_ZMODEM_SEND_NOTIFY);
    EXPECT_EQ(choosers, std::vector<std::string>{"Select Files(s) to send"});
    // The cancelled chooser still leads to one library call, with an empty list, because the
    // host's receiver is already waiting and has to be told to stop.
    ASSERT_EQ(Fake().calls.size(), 1u);
    EXPECT_EQ(Fake().calls[0].fileList, "");
    EXPECT_TRUE(t.SawStatus("Requesting an abort"));
}

TEST_F(ModemTransferTest, DroppedNamesTheListCannotCarryAreRefused) {
    // Blanks separate the names in the list, so "with blank.txt" would be read as two files. It
    // and the missing file each bring up a box, and the remaining good name is still collected.
    std::vector<std::string> files = {File("with blank.txt", "1"), dir + "/missing",
                                      File("fine.txt", "2")};
    ASSERT_EQ(CollectDroppedFiles(t.ctx, &files), 1);
    EXPECT_EQ(std::string(t.s->droppedFiles), files[2] + " ");
    EXPECT_EQ(t.boxes.size(), 2u);
    // No transfer has used up the list here, so it is dropped by hand.
    ForgetUploadList(t.ctx);
}

TEST_F(ModemTransferTest, CommandsPassTheOptionCodes) {
    // Kermit text mode, crash recovery and full path. Bit 16 is left out, which is why
    // blockBeforeWrite has to stay unset below.
    t.s->transferOptions = 8192 | 8 | 4;
    TransferCommand(t.window, t.ctx, CMD_RECEIVE_KERMIT);
    TransferCommand(t.window, t.ctx, CMD_RECEIVE_ZMODEM);
    ASSERT_EQ(Fake().calls.size(), 2u);
    EXPECT_EQ(Fake().calls[0].name, "KermitReceive");
    EXPECT_EQ(Fake().calls[0].mode, XFER_KERMIT_TEXT);
    EXPECT_EQ(Fake().calls[1].receiveCodes.fullPath, XFER_FULL_PATH);
    EXPECT_EQ(Fake().calls[1].receiveCodes.crashRecovery, XFER_CRASH_RECOVERY);
    EXPECT_EQ(Fake().calls[1].receiveCodes.blockBeforeWrite, XFER_NOT_SET);
    // Received names are checked on the modem too.
    ResetFake();
    std::string opened;
    Fake().script = [&](SerialPort*, XferMessageFunction, XferProgressFunction) {
        XferState st{};
        st.protocol = XFER_PROTOCOL_ZMODEM;
        // The opener writes the path it used back into this buffer, so it needs room for more than
        // the name. The directory part is dropped and outside.txt lands in the download directory.
        char name[260] = "../../outside.txt";
        if (FILE* f = XferOpenReceivedFile(&st, name, XFER_OPEN_KEEP)) {
            opened = name;
            std::fclose(f);
        }
        return 0;
    };
    TransferCommand(t.window, t.ctx, CMD_RECEIVE_ZMODEM);
    EXPECT_EQ(opened, dir + "/outside.txt");
    // Busy: a second command while one runs is ignored.
    t.s->transferBusy = 1;
    TransferCommand(t.window, t.ctx, CMD_RECEIVE_ZMODEM);
    // Still the one call from the transfer before.
    EXPECT_EQ(Fake().calls.size(), 1u);
    t.s->transferBusy = 0;
}

TEST_F(ModemTransferTest, ZmodemSendCommandAsksTheHostsReceiver) {
    TransferCommand(t.window, t.ctx, CMD_SEND_ZMODEM);
    // The command just types rz to the host. The library is not called until the host's answer
    // brings CMD_ZMODEM_SEND_NOTIFY.
    EXPECT_EQ(modem.sent, "rz\r");
    EXPECT_TRUE(Fake().calls.empty());
}

// The typed bytes with the time each went, through a line of the test's.
struct TimedLine {
    // Static because the sending function below is a lambda without captures and can reach nothing
    // else.
    static inline std::vector<std::pair<unsigned char, long>> sent;
    static void Install() {
        sent.clear();
        // A copy of the modem's transport with one function replaced, so the rest works as before.
        // It is registered by address and therefore has to outlive this call.
        static Transport line = TransportFor(CONNECTION_MODEM);
        line.sendTyped = [](TerminalContext*, unsigned char b) {
            sent.emplace_back(b, ElapsedTime());
            return 1;
        };
        RegisterTransport(CONNECTION_MODEM, &line);
    }
};

TEST_F(ModemTransferTest, AsciiSendPausesAfterCharactersAndLines) {
    TimedLine::Install();
    t.s->charDelay = 10;
    t.s->lineDelay = 200;
    chooserAnswer = File("send.txt", "ab\r\ncd\x1a\n");
    int handled = 0;
    // The message is posted before the send starts, so it can be handled in time only if the
    // pauses keep the window's messages going.
    t.onTestMessage = [&] { ++handled; };
    PostMessage(t.window, TestSession::kTestMessage, 0, 0);
    long start = ElapsedTime();
    TransferCommand(t.window, t.ctx, CMD_SEND_ASCII);
    long took = ElapsedTime() - start;
    std::string bytes;
    for (auto& [b, when] : TimedLine::sent)
        bytes += char(b);
    EXPECT_EQ(bytes, "ab\r\ncd\n"); // Ctrl-Z is not sent
    ASSERT_EQ(TimedLine::sent.size(), 7u);
    // Time between byte i and the next one. The bytes are a, b, CR, LF, c, d, LF, so gap(2)
    // follows the CR and gap(3) the LF. The limits lie slightly under 10 and 200 ms to allow for
    // clock rounding.
    auto gap = [](int i) { return TimedLine::sent[i + 1].second - TimedLine::sent[i].second; };
    // Sleeps are never shorter; a busy machine may make them longer.
    EXPECT_GE(gap(0), 9) << "after a";
    EXPECT_GE(gap(2), 9) << "after CR";
    EXPECT_GE(gap(3), 195) << "after LF";
    EXPECT_LT(took, 20000);
    EXPECT_EQ(handled, 1); // the window went on meanwhile
    std::printf("ascii send of 7 bytes: %ld ms (10 ms per character, 200 ms per line)\n", took);
    // Bit 5 leaves CR out.
    TimedLine::sent.clear();
    t.s->transferOptions = XOPT_STRIP_CR;
    // No pauses now, as this part looks at the bytes alone.
    t.s->charDelay = t.s->lineDelay = 0;
    TransferCommand(t.window, t.ctx, CMD_SEND_ASCII);
    bytes.clear();
    for (auto& [b, when] : TimedLine::sent)
        bytes += char(b);
    EXPECT_EQ(bytes, "ab\ncd\n");
}

TEST_F(ModemTransferTest, AsciiCaptureOpensWritesAndCloses) {
    // A wildcard is not a file name: it brings up a box and no capture starts.
    chooserAnswer = "*.*";
    TransferCommand(t.window, t.ctx, CMD_RECEIVE_ASCII);
    EXPECT_EQ(t.s->asciiCapture, nullptr);
    EXPECT_EQ(t.boxes.size(), 1u);
    chooserAnswer = dir + "/capture.txt";
    // The command is a switch: it opens the capture when none is running and closes it when one
    // is.
    TransferCommand(t.window, t.ctx, CMD_RECEIVE_ASCII);
    ASSERT_NE(t.s->asciiCapture, nullptr);
    EXPECT_EQ(choosers.back(), "Select local file name");
    // The CR and the bytes 0x01 and 0x90 are not expected in the file; the line ends stay as LF.
    std::string in = "line one\r\n\x01\x90two\n";
    ShowReceivedData(t.window, reinterpret_cast<const unsigned char*>(in.data()), int(in.size()));
    TransferCommand(t.window, t.ctx, CMD_RECEIVE_ASCII); // off again
    EXPECT_EQ(t.s->asciiCapture, nullptr);
    // Read after the capture has been closed, so buffered text has reached the disk.
    std::ifstream f(chooserAnswer, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "line one\ntwo\n");
}

TEST_F(ModemTransferTest, TheSoundStartsThePlayerWithTheFileAsOneArgument) {
    std::string bin = dir + "/bin";
    fs::create_directory(bin);
    std::string argsFile = dir + "/args";
    std::ofstream(bin + "/pw-play") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << argsFile << "\n";
    fs::permissions(bin + "/pw-play", fs::perms::owner_all);
    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    std::snprintf(t.s->wavFile, sizeof t.s->wavFile, "-done; rm x.wav");
    TransferRun(t.ctx, CMD_RECEIVE_ZMODEM);
    setenv("PATH", oldPath.c_str(), 1);
    // The player runs on its own, so the test waits. The shell creates the file before printf
    // fills it, hence the check on the size as well.
    ASSERT_TRUE(
        t.WaitFor([&] { return fs::exists(argsFile) && fs::file_size(argsFile) > 0; }, kWaitMs));
    std::ifstream in(argsFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The "./" keeps the leading dash from being read as an option, and the semicolon arrives as
    // plain text because no shell has parsed the name.
    EXPECT_EQ(text, "./-done; rm x.wav\n");
    // Neither player: nothing happens, and nothing is shown.
    setenv("PATH", (dir + "/none").c_str(), 1);
    t.boxes.clear();
    PlayTransferSound(t.ctx);
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(t.boxes.empty());
}

// A loopback host for the telnet channel: the test reads and writes its
// end directly.
struct LoopbackHost {
    LoopbackHost() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        // The port stays 0, so the system picks a free one; getsockname then tells which, and
        // tests running side by side do not collide.
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 1);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~LoopbackHost() {
        if (conn >= 0) ::close(conn);
        ::close(listener);
    }
    bool Accept() {
        // Waits for the client to connect. Afterwards the connection does not block, so Take
        // returns when there is nothing more to read.
        conn = ::accept(listener, nullptr, nullptr);
        if (conn >= 0) ::fcntl(conn, F_SETFL, O_NONBLOCK);
        return conn >= 0;
    }
    void Send(const std::string& b) { (void)!::write(conn, b.data(), b.size()); }
    // Returns the bytes kept in got followed by what has arrived since, and leaves got empty.
    std::string Take() {
        char buf[4096];
        for (ssize_t n; (n = ::read(conn, buf, sizeof buf)) > 0;)
            got.append(buf, size_t(n));
        std::string out;
        out.swap(got);
        return out;
    }
    int listener = -1, conn = -1, port = 0;
    std::string got;
};

// Builds the text byte by byte because the telnet sequences contain zeros, at which a string made
// from a literal would end.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s += char(c);
    return s;
}

TEST(SocketTransfer, WaitsForBinaryFramesIacAndEndsWithDrainAndCr) {
    TestSession t;
    ResetFake();
    LoopbackHost host;
    t.TelnetHost("loop", "127.0.0.1", host.port);
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(host.Accept());
    // A transfer on a socket is started from a timer message. The test window passes it on here;
    // without this the pending command would never run.
    t.onTimer = [&](UINT id) {
        if (id == TIMER_TRANSFER_START) StartPendingTransfer(t.ctx);
    };
    std::string fromChannel;
    Fake().script = [&](SerialPort* port, XferMessageFunction, XferProgressFunction) {
        unsigned char out[] = {'z', 0xff, 0x0d, 0x18};
        // The count returned is the caller's four bytes, although the doubled 255 makes it five on
        // the wire.
        EXPECT_EQ(port->WriteBytes(out, 4), 4);
        // Data with a doubled 255 and a command in the middle of it.
        host.Send(Bytes({'A', 0xff, 0xff, 'B', 0xff, 0xf1, 0x0d, 'C'}));
        // Eight bytes were sent and five should come out: the doubled 255 counts once and the
        // two-byte command 0xff 0xf1 vanishes. A negative result is skipped, and the number of
        // tries bounds the wait.
        for (int tries = 0; fromChannel.size() < 5 && tries < 500; ++tries) {
            int c = port->ReadByteWait(50);
            if (c >= 0) fromChannel += char(c);
        }
        // Nobody reads this during the transfer. It has to be drained afterwards and must not turn
        // up on the screen.
        host.Send("left over from the host");
        return XFER_PROTOCOL_ERROR;
    };
    TransferCommand(t.window, t.ctx, CMD_RECEIVE_ZMODEM);
    // Not binary yet: the program asks, and nothing runs until the host agrees.
    ASSERT_TRUE(t.WaitFor(
        [&] {
            // Take empties got and returns its old bytes with the new ones, so adding the result
            // puts everything back once, without doubling.
            host.got += host.Take();
            return host.got.size() >= 6;
        },
        kWaitMs));
    // DO BINARY and WILL BINARY: the program asks for both directions, since the transfer sends
    // and receives raw bytes.
    EXPECT_EQ(host.got, Bytes({0xff, 0xfd, 0x00, 0xff, 0xfb, 0x00}));
    host.got.clear();
    EXPECT_EQ(t.s->pendingTransfer, CMD_RECEIVE_ZMODEM);
    EXPECT_TRUE(Fake().calls.empty());
    // Agreement for both directions, which releases the pending command.
    host.Send(Bytes({0xff, 0xfb, 0x00, 0xff, 0xfd, 0x00})); // WILL and DO BINARY
    ASSERT_TRUE(
        t.WaitFor([&] { return !Fake().calls.empty() && t.s->transferBusy == 0; }, kWaitMs));
    EXPECT_EQ(fromChannel, Bytes({'A', 0xff, 'B', 0x0d, 'C'}));
    // Our 255 doubled; CR as it is in binary mode; then, after the
    // failure, the host's leftovers are drained and one CR goes out.
    ASSERT_TRUE(t.WaitFor(
        [&] {
            host.got += host.Take();
            return host.got.find('\r', 6) != std::string::npos;
        },
        kWaitMs));
    // (The engine's answer to DO BINARY comes first.)
    EXPECT_EQ(host.got.substr(0, 3), Bytes({0xff, 0xfb, 0x00}));
    // The four bytes written by the script arrive as five. The CR has no NUL or LF added after it,
    // as binary mode requires.
    EXPECT_EQ(host.got.substr(3, 5), Bytes({'z', 0xff, 0xff, 0x0d, 0x18}));
    EXPECT_EQ(host.got.substr(host.got.size() - 1), "\r");
    EXPECT_TRUE(t.SawBox("File Transfer Error!"));
    // Both flags have to be back at 0, or later data and commands would be treated as part of a
    // transfer.
    EXPECT_EQ(t.s->binaryTransferActive, 0);
    EXPECT_EQ(TelnetGlobal().transferWaitsForBinary, 0);
    // The screen has the socket again: what the host sends now is shown.
    EXPECT_EQ(t.Screen().find("left over"), std::string::npos);
    host.Send("back on screen");
    EXPECT_TRUE(t.WaitForScreen("back on screen", kWaitMs));
}

TEST(SocketTransfer, AHostGoneDuringTheTransferLeavesNoSocketBehind) {
    TestSession t;
    ResetFake();
    LoopbackHost host;
    t.TelnetHost("loop", "127.0.0.1", host.port);
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(host.Accept());
    host.Send(Bytes({0xff, 0xfb, 0x00, 0xff, 0xfd, 0x00})); // binary both ways at once
    // Waits until the program has taken in the agreement, so the command below finds binary mode
    // on and has nothing to negotiate.
    ASSERT_TRUE(t.WaitFor([&] { return TelnetGlobal().binaryOn != 0; }, kWaitMs));
    t.onTimer = [&](UINT id) {
        if (id == TIMER_TRANSFER_START) StartPendingTransfer(t.ctx);
    };
    Fake().script = [&](SerialPort* port, XferMessageFunction, XferProgressFunction) {
        ::close(host.conn);
        // Keeps the destructor from closing the same number again, which by then could belong to
        // another socket.
        host.conn = -1;
        // The library sees the line go; the window sees the close event.
        int c = port->ReadByteWait(kWaitMs);
        EXPECT_EQ(c, int(PORT_HUNG_UP));
        // Runs messages inside the script, so the window handles the close while the transfer is
        // still busy. This is the order under test: the session is disconnected before the library
        // call returns.
        t.WaitFor([&] { return t.ctx->connected == 0; }, kWaitMs);
        return int(XFER_LINE_FAILED);
    };
    TransferCommand(t.window, t.ctx, CMD_RECEIVE_ZMODEM);
    ASSERT_TRUE(t.WaitFor([&] { return !Fake().calls.empty() && !t.s->transferBusy; }, kWaitMs));
    EXPECT_EQ(t.ctx->connected, 0);
    // The end of the transfer gives the socket back to the window, but this one is already gone;
    // the session must not be left with its old number.
    EXPECT_EQ(t.s->netSocket, -1);
    EXPECT_EQ(t.s->binaryTransferActive, 0);
}

} // namespace
