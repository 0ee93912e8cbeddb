// Host files in the local editor, against a host on loopback: the edit
// print round trip (the editor stand-in edits or leaves the file), the
// bell that stops the return, and the received file opened with the
// desktop's editor for its type.
#include "app/keyboard/host_edit.h"
#include "tests/unit/print/print_fixture.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 30000;

// What the host got, as text: telnet's CR NUL and CR LF read as LF.
std::string Lines(std::string bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() &&
            (bytes[i + 1] == '\n' || bytes[i + 1] == '\0'))
            continue;
        if (bytes[i] == '\0') continue;
        out += bytes[i];
    }
    return out;
}

class HostEditTest : public PrintJobTest {
  protected:
    void SetUp() override {
        PrintJobTest::SetUp();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? v : ""});
        }
        // No desktop of the machine's: file types know no editor unless a
        // test registers one, so EDITOR is the one that runs.
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        setenv("XDG_DATA_DIRS", Path("nowhere").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        PrintJobTest::TearDown();
    }
    // The editor stand-in: records its arguments, marks its start, waits a
    // second when DIR/slow exists, replaces the file with DIR/newtext when
    // that exists, and marks its end.
    std::string Editor(const std::string& name) {
        std::string path = Path(name);
        std::ofstream out(path);
        out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << Path(name + ".args") << "\n"
            << "touch " << Path(name + ".started") << "\n"
            << "[ -f " << Path("slow") << " ] && sleep 1\n"
            << "[ -f " << Path("newtext") << " ] && cat " << Path("newtext") << " > \"$1\"\n"
            << "touch " << Path(name + ".done") << "\n";
        out.close();
        chmod(path.c_str(), 0700);
        return path;
    }
    // Connected to the peer (host "Near", VT220) with EDITOR set to the
    // stand-in and extra [TERM] lines.
    void ConnectWithEditor(Peer& peer, const std::string& extra = "") {
        SetSettingsReadOnly(false);
        WriteSettings("EDITOR=" + Editor("editor") + "\n" + extra +
                      "HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nemulation=13\nTELNETPORT=" +
                      std::to_string(peer.port) + "\n");
        ASSERT_TRUE(Create());
        SendMessage(hwnd, WM_COMMAND, 305, 0);
        ASSERT_EQ(ctx->connected, 1);
        ASSERT_TRUE(peer.Accept());
        peer.Send("\xff\xfd\x1f"); // DO NAWS: the answer shows the line is up
        ASSERT_TRUE(PumpUntil([&] {
            peer.Drain();
            return peer.Has(Naws(80, 24));
        }));
        peer.received.clear();
    }
    bool HostGot(Peer& peer, const std::string& text) {
        return PumpUntil(
            [&] {
                peer.Drain();
                return Lines(peer.received).find(text) != std::string::npos;
            },
            kWaitMs);
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(HostEditTest, AnUnchangedFileSendsOnlyTheStatusAndIsDeleted) {
    Peer peer;
    ConnectWithEditor(peer);
    peer.Send("\x1b[5iline one\r\nline two\r\n\x1b[3i");
    ASSERT_TRUE(HostGot(peer, "\x02\n"));
    PumpUntil([] { return false; }, 100);
    peer.Drain();
    EXPECT_EQ(Lines(peer.received), "\x02\n");
    std::string edited = ReadFile(Path("editor.args"));
    ASSERT_FALSE(edited.empty());
    edited.pop_back();
    EXPECT_EQ(fs::path(edited).filename().string().rfind("prn", 0), 0u);
    EXPECT_FALSE(fs::exists(edited));
    EXPECT_TRUE(JobFiles().empty());
    EXPECT_EQ(ctx->emulator->printMode, 0);
}

TEST_F(HostEditTest, AChangedFileGoesBackLineByLineThenStatusOne) {
    Peer peer;
    ConnectWithEditor(peer);
    std::ofstream(Path("newtext")) << "first edited\nsecond edited\nthird edited\n";
    peer.Send("\x1b[5iold text\r\n\x1b[3i");
    ASSERT_TRUE(HostGot(peer, "\x01\n"));
    EXPECT_EQ(Lines(peer.received), "first edited\nsecond edited\nthird edited\n\x01\n");
    EXPECT_TRUE(JobFiles().empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HostEditTest, ABellFromTheHostStopsTheReturnWithStatusTwo) {
    Peer peer;
    ConnectWithEditor(peer, "Bell=1\n");
    int bellBefore = ctx->bellOn;
    std::ofstream(Path("newtext")) << "short\nthis line is far too long for the host\n"
                                   << "third\nfourth\nfifth\n";
    // The host side on a thread of its own: it rings the bell as soon as
    // the long line has come, and keeps reading until the status line.
    std::string got;
    int fd = peer.conn;
    std::thread host([&] {
        bool rang = false;
        char buf[4096];
        for (int i = 0; i < 600; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, std::size_t(n));
            if (!rang && Lines(got).find("far too long for the host\n") != std::string::npos) {
                send(fd, "\a", 1, MSG_NOSIGNAL);
                rang = true;
            }
            if (Lines(got).find('\x02') != std::string::npos ||
                Lines(got).find('\x01') != std::string::npos)
                break;
        }
    });
    peer.Send("\x1b[5iold\r\n\x1b[3i");
    bool done = PumpUntil(
        [&] {
            return !boxes.empty() &&
                   Lines(got).find('\n', Lines(got).find_first_of("\x01\x02")) != std::string::npos;
        },
        kWaitMs);
    host.join();
    ASSERT_TRUE(done) << Lines(got);
    std::string text = Lines(got);
    // Whatever reached the host before the bell was seen, the return ends
    // at a whole line, names that line's length, and the status is 2.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\x02\n") << text;
    std::string sent = text.substr(0, text.size() - 2);
    EXPECT_NE(sent.find("short\nthis line is far too long for the host\n"), std::string::npos);
    EXPECT_EQ(sent.find("fifth"), std::string::npos) << sent;
    std::string last = sent.substr(sent.rfind('\n', sent.size() - 2) + 1);
    std::string box = "Fatal, line length of " + std::to_string(last.size()) +
                      " bytes overflowed host!\nPlease Ctrl-C host to terminate Kelvedit.\n"
                      "Type stty echo on host to recover.";
    EXPECT_TRUE(SawBox(box)) << sent;
    EXPECT_EQ(ctx->bellOn, bellBefore);
    EXPECT_TRUE(JobFiles().empty());
}

TEST_F(HostEditTest, TheWindowKeepsWorkingWhileTheEditorRuns) {
    Peer peer;
    ConnectWithEditor(peer);
    std::ofstream(Path("slow"));
    std::ofstream(Path("newtext")) << "edited slowly\n";
    std::atomic<int> ticksWhileEditing{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (fs::exists(Path("editor.started")) && !fs::exists(Path("editor.done")))
            ticksWhileEditing++;
    });
    timer.start(100);
    peer.Send("\x1b[5iold\r\n\x1b[3i");
    ASSERT_TRUE(HostGot(peer, "\x01\n"));
    EXPECT_GE(ticksWhileEditing.load(), 3);
    EXPECT_EQ(Lines(peer.received), "edited slowly\n\x01\n");
}

TEST_F(HostEditTest, AReceivedFileOpensInItsTypesEditorAndGoesBackByZmodem) {
    // The desktop's text editor is the stand-in, registered as "prog %f".
    std::string prog = Editor("prog");
    fs::create_directories(Path("data/applications"));
    fs::create_directories(Path("config"));
    std::ofstream(Path("data/applications/kelvtest-prog.desktop"))
        << "[Desktop Entry]\nType=Application\nName=Prog\nExec=" << prog
        << " %f\nMimeType=text/plain;\n";
    std::ofstream(Path("config/mimeapps.list"))
        << "[Default Applications]\ntext/plain=kelvtest-prog.desktop\n";
    Peer peer;
    ConnectWithEditor(peer, "APE=1\n");
    std::string received = Path("report.txt");
    std::ofstream(received) << "received from the host\n";
    std::snprintf(s->lastReceivedFile, sizeof s->lastReceivedFile, "%s", received.c_str());
    std::ofstream(Path("newtext")) << "changed here\n";

    SendMessage(hwnd, WM_COMMAND, 925, -6);
    ASSERT_TRUE(HostGot(peer, "rz\r"));
    EXPECT_EQ(ReadFile(Path("prog.args")), received + "\n");
    EXPECT_FALSE(fs::exists(Path("editor.args"))); // EDITOR was not the choice
    ASSERT_NE(s->droppedFiles, nullptr);
    EXPECT_STREQ(s->droppedFiles, received.c_str());
    EXPECT_EQ(ReadFile(received), "changed here\n");
}

TEST_F(HostEditTest, AnUnchangedReceivedFileIsNotSent) {
    Peer peer;
    ConnectWithEditor(peer, "APE=1\n");
    std::string received = Path("report.txt");
    std::ofstream(received) << "as received\n";
    std::snprintf(s->lastReceivedFile, sizeof s->lastReceivedFile, "%s", received.c_str());
    SendMessage(hwnd, WM_COMMAND, CMD_EDIT_HOST_FILE, 0);
    EXPECT_TRUE(fs::exists(Path("editor.done")));
    PumpUntil([] { return false; }, 200);
    peer.Drain();
    EXPECT_EQ(peer.received.find("rz"), std::string::npos);
    EXPECT_EQ(s->droppedFiles, nullptr);
}

TEST_F(HostEditTest, WithoutAllowProgramCallsTheHostsRequestRunsNothing) {
    Peer peer;
    ConnectWithEditor(peer, "APE=0\n");
    std::string received = Path("report.txt");
    std::ofstream(received) << "as received\n";
    std::snprintf(s->lastReceivedFile, sizeof s->lastReceivedFile, "%s", received.c_str());
    peer.Send("\x1b[6i");
    EXPECT_TRUE(PumpUntil(
        [&] { return SawBox("Security Violation, Host requesed local program execution!"); }));
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(fs::exists(Path("editor.started")));
    EXPECT_FALSE(SawCommand(CMD_EDIT_HOST_FILE));
}

} // namespace
