// The floating input window: typed into like a user would, sending to a
// real loopback peer.
#include "tests/unit/dialogs/dialog_fixture.h"

#include "app/keyboard/smartbuttons.h"
#include "app/session/commands.h"
#include "platform/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Each test runs the same order of calls: connect the peer, open the window, act on the editor,
// then read the wire. `Open` fills `dlg` and `editor`, so no other helper may touch them before it
// has run.
class FloatingInputTest : public DialogTest {
  protected:
    // An ASSERT in a helper returns from the helper alone, so tests wrap this call in
    // `ASSERT_NO_FATAL_FAILURE`; without that they would go on with a null editor.
    void Open() {
        SendMessage(hwnd, WM_COMMAND, CMD_FLOATING_INPUT, 0);
        dlg = FloatingInputDialog(ctx);
        ASSERT_NE(dlg, nullptr);
        editor = dlg->findChild<QPlainTextEdit*>("627");
        ASSERT_NE(editor, nullptr);
    }
    // Delivers the press straight to the editor, so the test does not depend on which widget has
    // the focus.
    void Key(int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(editor, &press);
    }
    // Takes lowercase letters only: the key code is counted from 'a', so 'l' gives `Key_A` + 11,
    // which is `Key_L`.
    void Type(const char* text) {
        for (const char* p = text; *p; ++p)
            Key(Qt::Key_A + (*p - 'a'), QString(QChar(*p)));
    }
    void Return() { Key(Qt::Key_Return, "\r"); }
    // What reached the peer: at least want's length (or a short wait for
    // nothing), then a moment more so extra bytes would show.
    std::string Wire(Peer& peer, const std::string& want) {
        PumpUntil(
            [&] {
                peer.Drain();
                return peer.received.size() >= want.size() && !want.empty();
            },
            want.empty() ? 100 : 10000);
        PumpUntil([] { return false; }, 50);
        peer.Drain();
        std::string got = peer.received;
        // Emptied so that the next call in the same test compares new bytes only.
        peer.received.clear();
        return got;
    }
    QDialog* dlg = nullptr;
    QPlainTextEdit* editor = nullptr;
};

TEST_F(FloatingInputTest, AutoSendsOnReturnOnceAndEmptiesTheField) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(dlg->windowTitle(), "Floating Input");
    EXPECT_TRUE(dlg->findChild<QCheckBox*>("628")->isChecked());
    Type("ls");
    EXPECT_EQ(Wire(peer, ""), "") << "nothing before Return";
    Return();
    EXPECT_EQ(Wire(peer, "ls\r"), "ls\r");
    EXPECT_EQ(editor->toPlainText(), "");
}

TEST_F(FloatingInputTest, WithoutAutoOnlySendSendsAddingCr) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    ASSERT_NO_FATAL_FAILURE(Open());
    // The window opens with the box checked, so one click turns sending on Return off.
    dlg->findChild<QCheckBox*>("628")->click();
    EXPECT_EQ(s->floatingAutoSend, 0);
    Type("pwd");
    Return();
    EXPECT_EQ(Wire(peer, ""), "");
    // Replaces whatever the Return above left in the field, so the expected bytes depend on this
    // text alone.
    editor->setPlainText("pwd");
    dlg->findChild<QPushButton*>("625")->click();
    EXPECT_EQ(Wire(peer, "pwd\r"), "pwd\r");
    EXPECT_EQ(editor->toPlainText(), "");
}

TEST_F(FloatingInputTest, ControlCharactersGoAtOnceAndCancelCloses) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    ASSERT_NO_FATAL_FAILURE(Open());
    Type("ab");
    Key(Qt::Key_C, QString(QChar(3)), Qt::ControlModifier);
    // Just the one byte arrives: the waiting "ab" is neither sent along with it nor lost.
    EXPECT_EQ(Wire(peer, "\x03"), "\x03");
    EXPECT_EQ(editor->toPlainText(), "ab") << "the control character is not put in the field";
    dlg->findChild<QPushButton*>("2")->click();
    EXPECT_EQ(s->hwndFloatingInput, nullptr);
    EXPECT_EQ(FloatingInputDialog(ctx), nullptr);
}

} // namespace
