// The SmartButton bar of a host: built from its labels, clicked through the
// bar window, and its dialog.
#include "tests/unit/dialogs/dialog_fixture.h"

#include "app/keyboard/smartbuttons.h"
#include "app/session/commands.h"
#include "libs/zelbar/zelbar.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstring>
#include <fstream>

namespace {

// The bar window can vanish and come back within a test, so `bar()` reads the session's handle
// afresh at each use instead of keeping a copy.
class SmartButtonTest : public DialogTest {
  protected:
    HWND bar() const { return s->hwndButtonBar; }
    // A press and release in the middle of button i, as the mouse gives them.
    void ClickButton(int i) {
        // A missing button shows as an empty rectangle and stops the helper before it clicks
        // somewhere meaningless. The point is the mean of opposite edges, so a button from 10 to
        // 34 is hit at x = 22, packed with y into the two halves of the parameter.
        RECT r = BarButtonRect(bar(), i);
        ASSERT_LT(r.left, r.right) << "no button " << i;
        LPARAM at = MAKELPARAM(unsigned((r.left + r.right) / 2), unsigned((r.top + r.bottom) / 2));
        SendMessage(bar(), WM_LBUTTONDOWN, 1, at);
        SendMessage(bar(), WM_LBUTTONUP, 0, at);
    }
    // Connects to peer with the given host lines (network, port included).
    void ConnectWith(Peer& peer, const std::string& host) {
        // The given lines are appended last, so they fall into the [Near] section, and the port is
        // the one this peer listens on. Settings must be written before `Create`, and the window
        // must exist before the connect command can be sent to it.
        WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nTELNETPORT=" +
                      std::to_string(peer.port) + "\n" + host);
        ASSERT_TRUE(Create());
        SendMessage(hwnd, WM_COMMAND, CMD_CONNECT_HOST, 0);
        ASSERT_EQ(ctx->connected, 1);
        ASSERT_TRUE(peer.Accept());
    }
    // Draining happens inside the condition because the bytes arrive while the pump is running.
    // Nothing is emptied here, so a test that clicks repeatedly should look for different bytes
    // each time.
    bool Receives(Peer& peer, const std::string& bytes) {
        return PumpUntil([&] {
            peer.Drain();
            return peer.Has(bytes);
        });
    }
    // Empty cells hold 0 and are turned into spaces, so the result has exactly `cols` characters
    // and can be compared as plain text.
    std::string Row(int row) const {
        std::string out;
        for (int c = 0; c < ctx->cols; ++c) {
            unsigned char ch = ctx->chars[CellIndex(row, c)];
            out.push_back(ch ? char(ch) : ' ');
        }
        return out;
    }
};

TEST_F(SmartButtonTest, OneTitledButtonSendsTheUserNameEchoedLocally) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(
        ConnectWith(peer, "emulation=13\nDuplex=1\nButtonTitle0=Login\nButtonKey0=joe^M\n"));
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(s->buttonBarShown, 1);
    EXPECT_EQ(ctx->buttonBarHeight, 24);
    ASSERT_EQ(BarButtonCount(bar()), 8);
    EXPECT_STREQ(BarButton(bar(), 0)->label, "Login");
    EXPECT_EQ(BarButton(bar(), 0)->commandId, 451);
    EXPECT_EQ(BarButton(bar(), 0)->state, 4);
    EXPECT_STREQ(BarButton(bar(), 1)->label, "");
    // The settings spell the key as "joe^M"; the click turns the last two characters into one
    // carriage return, so four bytes reach the peer.
    ClickButton(0);
    EXPECT_TRUE(Receives(peer, "joe\r"));
    // The test has the peer send nothing back, so the three letters on the first row have to come
    // from this side.
    EXPECT_EQ(Row(0).substr(0, 3), "joe") << "local echo";
}

TEST_F(SmartButtonTest, TildeTextPostsTheMenuCommandEvenWithoutASession) {
    WriteSettings("HOST=Near\n[Near]\nnetwork=2\nButtonTitle0=Hello\nButtonKey0=hi\n"
                  "ButtonTitle1=Quit\nButtonKey1=~10016\n");
    ASSERT_TRUE(Create());
    // Forgets commands seen while the window was made, so that the checks below judge the clicks
    // alone.
    SpyCommands().clear();
    ClickButton(0);
    // The condition is never true, so the pump runs its whole time and a command posted by mistake
    // would have arrived before the check.
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(SpyCommands().empty()) << "key texts need a session";
    ClickButton(1);
    // The number after the tilde is the command itself: "~10016" comes out as `CMD_EXIT`. It is
    // posted, so messages have to be pumped before it can be seen.
    EXPECT_TRUE(PumpUntil([&] { return SawCommand(CMD_EXIT); }));
}

TEST_F(SmartButtonTest, AtTextRunsTheScriptOnlyWhileConnected) {
    // Without a session nothing runs: a run of a missing file would say so.
    WriteSettings("HOST=Near\n[Near]\nnetwork=2\nButtonTitle0=Run\nButtonKey0=@" + dir_ +
                  "/missing.scr\n");
    ASSERT_TRUE(Create());
    ClickButton(0);
    EXPECT_TRUE(boxes.empty());
    // `ConnectWith` writes new settings and calls `Create` itself, so the first window has to be
    // replaced before it runs.
    Recreate();
    std::string script = dir_ + "/button.scr";
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before the click reads it.
    std::ofstream(script) << "OUTPUT scripted^M\n";
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(
        ConnectWith(peer, "emulation=13\nButtonTitle0=Run\nButtonKey0=@" + script + "\n"));
    ClickButton(0);
    EXPECT_TRUE(Receives(peer, "scripted\r"));
}

TEST_F(SmartButtonTest, NoLabelsNoBarWhateverTheKeys) {
    struct Case {
        const char* what;
        std::string settings;
    };
    // The first case has two keys but no title; the second has a title, which would bring up the
    // bar if `ButtonBar=0` did not forbid it.
    const Case cases[] = {
        {"keys without labels",
         "HOST=Near\n[Near]\nnetwork=2\nButtonKey0=abc\nButtonKey3=~10016\n"},
        {"the bar switched off", "ButtonBar=0\nHOST=Near\n[Near]\nnetwork=2\nButtonTitle0=A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.settings);
        ASSERT_TRUE(Create());
        EXPECT_EQ(bar(), nullptr);
        EXPECT_EQ(s->buttonBarShown, 0);
        EXPECT_EQ(ctx->buttonBarHeight, 0);
        // Gives the next case a fresh start, because every pass calls `Create` again.
        Recreate();
    }
}

// This emulation brings its own buttons: the configured title does not appear, and each label is a
// single space rather than an empty string.
TEST_F(SmartButtonTest, Ba80HasNineBlankButtonsSendingTheirNumbers) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectWith(peer, "emulation=5\nButtonTitle0=Ignored\n"));
    ASSERT_NE(bar(), nullptr);
    ASSERT_EQ(BarButtonCount(bar()), 9);
    // Numbers sent to the host start at 1 and button positions at 0, so position 2 sends ESC [ = N
    // 3 and a carriage return. Each number differs, so bytes left from an earlier click cannot
    // satisfy a later check.
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        EXPECT_STREQ(BarButton(bar(), n - 1)->label, " ");
        ClickButton(n - 1);
        EXPECT_TRUE(Receives(peer, "\x1b[=N" + std::to_string(n) + "\r"));
    }
}

TEST_F(SmartButtonTest, HostProgrammedLabelsAndKeysRenewTheBar) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectWith(peer, "emulation=5\n"));
    EmulatorState* es = ctx->emulator;
    // Puts a definition into the emulator's capture fields by hand and then sends the command that
    // applies it. Kind 0 carries labels and kind 1 carries key texts. The copy includes the
    // closing zero while `keyDefLength` leaves it out, and the text has to fit into `keyDefText`.
    auto define = [&](int kind, const char* text) {
        es->captureKind = kind;
        es->keyDefLength = int(std::strlen(text));
        std::memcpy(es->keyDefText, text, std::strlen(text) + 1);
        SendMessage(hwnd, WM_COMMAND, 933, 4);
    };
    HWND before = bar();
    // Each entry takes ten characters: a digit for the button and nine of text, padded with
    // spaces. Here "3Quit" starts at offset 10 and names the third button, position 2; the padding
    // does not become part of the label.
    define(0, "1Mail     3Quit     ");
    define(1, "1mail^M   ");
    EXPECT_EQ(bar(), before) << "renewed, not made again";
    EXPECT_STREQ(BarButton(bar(), 0)->label, "Mail");
    EXPECT_STREQ(BarButton(bar(), 2)->label, "Quit");
    ClickButton(0);
    EXPECT_TRUE(Receives(peer, "mail\r"));
    // The kind is set again because `define` left it at 1. With 5 in place of 4 the labels are
    // emptied, while the nine buttons themselves stay.
    es->captureKind = 0;
    SendMessage(hwnd, WM_COMMAND, 933, 5);
    EXPECT_STREQ(BarButton(bar(), 2)->label, "");
    EXPECT_EQ(BarButtonCount(bar()), 9);
}

TEST_F(SmartButtonTest, DialogWritesTheNamedHostAndRenewsTheCurrentBar) {
    WriteSettings("HOST=Near\n[Near]\nnetwork=2\nButtonTitle0=Login\nButtonKey0=joe^M\n[Other]\n"
                  "network=2\n");
    ASSERT_TRUE(Create());
    // The handler has to be in place before the command below is sent, since it does its work
    // while the dialog is up.
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "SmartButtons");
        EXPECT_EQ(Text(d, "876"), "Near");
        EXPECT_EQ(Text(d, "860"), "Login");
        EXPECT_EQ(Text(d, "868"), "joe^M");
        // Only the host name changes, and the fields already filled from Near stay as they are.
        // That is why the untouched "Login" is also written to the other section.
        SetText(d, "876", "Other");
        SetText(d, "861", "Second");
        SetText(d, "869", "~12005");
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_SMARTBUTTONS, 0);
    std::string other = Section("Other");
    EXPECT_NE(other.find("ButtonTitle0=Login\n"), std::string::npos) << other;
    EXPECT_NE(other.find("ButtonTitle1=Second\n"), std::string::npos);
    EXPECT_NE(other.find("ButtonKey1=~12005\n"), std::string::npos);
    ASSERT_NE(bar(), nullptr);
    EXPECT_STREQ(BarButton(bar(), 1)->label, "") << "the current host keeps its buttons";
}

TEST_F(SmartButtonTest, ClickReportsNeedTheButtonBitsAndAButtonId) {
    WriteSettings("HOST=Near\n[Near]\nnetwork=2\nButtonTitle0=Quit\nButtonKey0=~10016\n");
    ASSERT_TRUE(Create());
    SpyCommands().clear();
    // The low half of the value is the button id and the high half holds the button bits, which
    // must be 3. The first two values have the right id with bits 0 and 1; the last two have the
    // right bits, but 450 lies just below the first button's 451 and 460 is too high.
    for (LPARAM data :
         {LPARAM(451), LPARAM(451) | (LPARAM(1) << 16), MAKELPARAM(450, 3), MAKELPARAM(460, 3)})
        SendMessage(hwnd, BAR_CLICKED, 450, data);
    PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(SawCommand(CMD_EXIT));
    // The same message with both halves right, which proves that the silence above came from the
    // values and not from a dead path.
    SendMessage(hwnd, BAR_CLICKED, 450, MAKELPARAM(451, 3));
    EXPECT_TRUE(PumpUntil([&] { return SawCommand(CMD_EXIT); }));
}

} // namespace

namespace {

TEST_F(SmartButtonTest, GlobalSettingsSwitchTheBarOffAndOn) {
    WriteSettings("HOST=Near\n[Near]\nnetwork=2\nButtonTitle0=Login\nButtonKey0=joe^M\n");
    ASSERT_TRUE(Create());
    ASSERT_NE(bar(), nullptr);
    OnDialog([&](QDialog* d) {
        // The box acts at the click, not when the dialog is accepted, so the results can be
        // checked while the dialog is still open.
        Click(d, "20103");
        EXPECT_EQ(bar(), nullptr);
        EXPECT_EQ(ctx->buttonBarHeight, 0);
        EXPECT_EQ(s->buttonBarWanted, 0);
        Click(d, "20103");
        ASSERT_NE(bar(), nullptr);
        EXPECT_STREQ(BarButton(bar(), 0)->label, "Login");
        EXPECT_EQ(ctx->buttonBarHeight, 24);
        // Without the toolbar the bar moves to the top.
        EXPECT_EQ(GetWindowRect(bar()).top, ctx->toolbarHeight);
        // Guards the next step: if the toolbar had no height to begin with, a bar at 0 would not
        // show that it had moved.
        ASSERT_GT(ctx->toolbarHeight, 0);
        Click(d, "20102");
        EXPECT_EQ(ctx->toolbarHeight, 0);
        EXPECT_EQ(s->hwndToolbar, nullptr);
        EXPECT_EQ(GetWindowRect(bar()).top, 0);
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_GLOBAL_SETTINGS, 0);
}

} // namespace
