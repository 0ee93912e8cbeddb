// The X11 selection conventions on a real X server with a real telnetd:
// the mouse and keys come from xdotool, the selections are read and set by
// xsel as another client would, and pastes reach the shell on the host.
#include "tests/gui/frame_fixture.h"

#include "app/session/commands.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "platform/widget.h"
#include "platform/window.h"
#include "tests/support/peers.h"

#include <QProcess>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kWaitMs = 20000; // generous: the machine is shared

class SelectionTest : public FramedWindowTest {
  protected:
    void SetUp() override {
        FramedWindowTest::SetUp();
        for (const char* tool : {"xdotool", "xsel"})
            if (FindProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
        if (!telnet_.StartTelnet()) GTEST_SKIP() << telnet_.Problem();
    }
    void TearDown() override {
        for (auto& p : holders_) {
            p->kill();
            p->waitForFinished(5000);
        }
        holders_.clear();
        FramedWindowTest::TearDown();
    }
    // Connected to the telnet server's shell, the window away from the
    // screen's corner, the prompt shown.
    bool Connect(const std::string& termLines, const std::string& hostLines = "") {
        std::string host = termLines +
                           "HOST=Local\n[Local]\nPhone=127.0.0.1\nnetwork=2\nemulation=13\n"
                           "TERMID=xterm\nTELNETPORT=" +
                           std::to_string(telnet_.Port()) + "\n" + hostLines;
        if (!Create(host)) return false;
        Frame()->move(170, 130);
        if (!Settle()) return false;
        SendMessage(hwnd, WM_COMMAND, CMD_CONNECT_HOST, 0);
        return ctx->connected && PumpUntil([this] { return PromptShown(); }, kWaitMs);
    }
    void Type(const std::string& text) {
        for (unsigned char c : text) {
            if (c != '\r') {
                SendMessage(hwnd, WM_CHAR, c, 0);
                continue;
            }
            LPARAM data = (0x1C << 16) | 1;
            SendMessage(hwnd, WM_KEYDOWN, VK_RETURN, data);
            SendMessage(hwnd, WM_CHAR, '\r', data);
            SendMessage(hwnd, WM_KEYUP, VK_RETURN, data | (LPARAM(3) << 30));
        }
    }
    std::string Row(int row) const {
        std::string out;
        for (int c = 0; c < ctx->cols; ++c) {
            unsigned char ch = ctx->chars[row * 132 + c];
            out.push_back(ch ? char(ch) : ' ');
        }
        return out.substr(0, out.find_last_not_of(' ') + 1);
    }
    bool PromptShown() const {
        std::string row = Row(ctx->emulator->curRow);
        return !row.empty() && (row.back() == '#' || row.back() == '$');
    }
    // The row that is exactly text, or -1.
    int RowOf(const std::string& text) const {
        for (int r = 0; r < ctx->rows; ++r)
            if (Row(r) == text) return r;
        return -1;
    }
    bool ScreenHas(const std::string& text) const {
        for (int r = 0; r < ctx->rows; ++r)
            if (Row(r).find(text) != std::string::npos) return true;
        return false;
    }
    // The middle of a cell on the X screen.
    QPoint CellOnScreen(int row, int col) const {
        int top = ctx->toolbarHeight + ctx->buttonBarHeight;
        return Surface()->mapToGlobal(QPoint(col * ctx->charWidth + ctx->charWidth / 2,
                                             top + row * ctx->charHeight + ctx->charHeight / 2));
    }
    // Runs a program while the window keeps answering the X server (xsel
    // asks this window for the selection it owns); its standard output.
    std::string Run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForStarted(5000)) return "(not started)";
        if (!input.isEmpty()) p.write(input);
        p.closeWriteChannel();
        PumpUntil([&] { return p.state() == QProcess::NotRunning; }, kWaitMs);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
            return "(timed out)";
        }
        return p.readAllStandardOutput().toStdString();
    }
    std::string Xdotool(const QStringList& args) { return Run("xdotool", args); }
    std::string ReadSelection(const char* which) { return Run("xsel", {"-o", which}); }
    // xsel owns the selection with text until the test ends, as an editor
    // that copied it would.
    bool HoldSelection(const char* which, const std::string& text) {
        auto p = std::make_unique<QProcess>();
        p->start("xsel", {"--nodetach", "-i", which});
        if (!p->waitForStarted(5000)) return false;
        p->write(QByteArray::fromStdString(text));
        p->closeWriteChannel();
        holders_.push_back(std::move(p));
        return PumpUntil([&] { return ReadSelection(which) == text; }, kWaitMs);
    }
    void FocusWindow() {
        Xdotool({"windowfocus", "--sync", QString::number(Frame()->winId())});
        PumpUntil([this] { return GetFocus() == hwnd; }, 5000);
    }
    // Clicks button n at a cell, count times in a row.
    void ClickCell(int row, int col, int button, int count = 1) {
        QPoint at = CellOnScreen(row, col);
        // No --sync: it waits for a move, and the pointer may be there already.
        Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1",
                 "click", "--repeat", QString::number(count), "--delay", "80",
                 QString::number(button)});
        PumpFor(300);
    }
    bool FileExists(const std::string& name) const {
        return std::filesystem::exists(telnet_.Directory() + "/" + name);
    }
    std::string FileText(const std::string& name) const {
        std::ifstream in(telnet_.Directory() + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // A shell with readline (bash 5 asks for bracketed pastes), in the
    // server's directory.
    bool StartBash() {
        Type("cd '" + telnet_.Directory() + "' && exec bash --norc --noprofile\r");
        return PumpUntil([this] { return Row(ctx->emulator->curRow).find("bash") == 0; }, kWaitMs);
    }

    TestPeer telnet_;
    std::vector<std::unique_ptr<QProcess>> holders_;
};

} // namespace

TEST_F(SelectionTest, DragsAndClicksSetPrimaryAndCtrlShiftCTheClipboard) {
    ASSERT_TRUE(Connect("X11SELECT=1\n"));
    Type("echo one two:three\r");
    int row = -1;
    ASSERT_TRUE(PumpUntil(
        [&] {
            row = RowOf("one two:three");
            return row >= 0 && PromptShown();
        },
        kWaitMs));
    QPoint from = CellOnScreen(row, 0), to = CellOnScreen(row, 3);
    Xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
             "mousedown", "1", "sleep", "0.2", "mousemove", "--sync", QString::number(to.x()),
             QString::number(to.y()), "sleep", "0.2", "mouseup", "1"});
    ASSERT_TRUE(PumpUntil([&] { return s->selDone == 1 && s->selecting == 0; }, kWaitMs));
    EXPECT_EQ(ReadSelection("-p"), "one");
    Shot("selection-drag");

    FocusWindow();
    Xdotool({"key", "--clearmodifiers", "ctrl+shift+c"});
    EXPECT_TRUE(PumpUntil([&] { return ReadSelection("-b") == "one"; }, kWaitMs))
        << ReadSelection("-b");

    ClickCell(row, 5, 1, 2);
    EXPECT_EQ(ReadSelection("-p"), "two:three") << "double click: the word";
    PumpFor(int(GetDoubleClickTime()) + 300); // the next click starts afresh
    ClickCell(row, 5, 1, 3);
    EXPECT_EQ(ReadSelection("-p"), "one two:three") << "triple click: the row";
    // Ctrl+Shift+C typed no Ctrl+C: the shell's line holds no ^C.
    EXPECT_FALSE(ScreenHas("^C"));
}

TEST_F(SelectionTest, MiddleClickPastesPrimaryToTheHost) {
    ASSERT_TRUE(Connect("X11SELECT=1\n"));
    Type("cat > '" + telnet_.Directory() + "/pasted'\r");
    PumpFor(500);
    ASSERT_TRUE(HoldSelection("-p", "middle button text\n"));
    ClickCell(2, 2, 2);
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas("middle button text"); }, kWaitMs));
    Type("\x04");
    ASSERT_TRUE(PumpUntil([&] { return FileText("pasted") == "middle button text\n"; }, kWaitMs))
        << FileText("pasted");
}

TEST_F(SelectionTest, OffTheMiddleButtonAndCtrlShiftVPasteNothing) {
    ASSERT_TRUE(Connect(""));
    Type("cat > '" + telnet_.Directory() + "/pasted'\r");
    PumpFor(500);
    ASSERT_TRUE(HoldSelection("-p", "primary\n"));
    ASSERT_TRUE(HoldSelection("-b", "clipboard\n"));
    ClickCell(2, 2, 2);
    FocusWindow();
    Xdotool({"key", "--clearmodifiers", "ctrl+shift+v"});
    PumpFor(1000);
    // The host took Ctrl+V as its literal-next: one more Return ends the line.
    Type("\r\r\x04");
    ASSERT_TRUE(PumpUntil([&] { return FileExists("pasted") && PromptShown(); }, kWaitMs));
    PumpFor(500);
    // Ctrl+Shift+V is the host's Ctrl+V (a literal next), not a paste.
    EXPECT_EQ(FileText("pasted").find("primary"), std::string::npos) << FileText("pasted");
    EXPECT_EQ(FileText("pasted").find("clipboard"), std::string::npos) << FileText("pasted");
}

// bash's readline asks for bracketed pastes: with the option a pasted
// command line is edited, not run; without it the shell runs it.
struct BashPasteCase {
    const char* name;
    int option;
    bool runs;
};

class BashPaste : public SelectionTest, public testing::WithParamInterface<BashPasteCase> {};

TEST_P(BashPaste, MultiLinePasteRunsOnlyWithoutBrackets) {
    const BashPasteCase& c = GetParam();
    ASSERT_TRUE(Connect("X11SELECT=1\n", "BRACKETPASTE=" + std::to_string(c.option) + "\n"));
    ASSERT_TRUE(StartBash()) << Row(ctx->emulator->curRow);
    PumpFor(500);
    EXPECT_EQ(ctx->emulator->bracketedPasteMode, c.option) << "readline's CSI ? 2004 h";
    ASSERT_TRUE(HoldSelection("-p", "touch ran1\ntouch ran2\n"));
    ClickCell(2, 2, 2);
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas("touch ran2"); }, kWaitMs));
    if (c.runs) {
        EXPECT_TRUE(PumpUntil([&] { return FileExists("ran1") && FileExists("ran2"); }, kWaitMs));
    } else {
        PumpFor(1500);
        EXPECT_FALSE(FileExists("ran1"));
        EXPECT_FALSE(FileExists("ran2"));
    }
    Shot(c.option ? "bracketed-paste-in-bash" : "unbracketed-paste-in-bash");
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, BashPaste,
                         testing::Values(BashPasteCase{"bracketed", 1, false},
                                         BashPasteCase{"plain", 0, true}),
                         [](const testing::TestParamInfo<BashPasteCase>& i) {
                             return std::string(i.param.name);
                         });

// A clipboard that tries to end the bracket early and run the rest as
// typed: the end marker is removed, so the whole line stays in the editor.
TEST_F(SelectionTest, AHostileClipboardCannotEndTheBracket) {
    ASSERT_TRUE(Connect("X11SELECT=1\n", "BRACKETPASTE=1\n"));
    ASSERT_TRUE(StartBash()) << Row(ctx->emulator->curRow);
    PumpFor(500);
    ASSERT_EQ(ctx->emulator->bracketedPasteMode, 1);
    ASSERT_TRUE(HoldSelection("-b", "echo hi\x1b[201~; touch pwned\n"));
    FocusWindow();
    Xdotool({"key", "--clearmodifiers", "ctrl+shift+v"});
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas("touch pwned"); }, kWaitMs));
    PumpFor(1500);
    EXPECT_FALSE(FileExists("pwned"));
    EXPECT_FALSE(ScreenHas("201~"));
}
