/*
 * Checks the one-line input box that can sit above the status bar, first with plain windows and
 * then with real Qt widgets. Characters go in as messages or key events; ordinary ones change the
 * line, while control characters are posted to the bar's parent and need `PumpMessages` before the
 * log shows them. The box never empties itself on Enter, since that is left to the program. The
 * widget tests add a surface for the parent, so the bar and the box get widgets whose text and
 * geometry must match the windows.
 */
#include "fixture.h"

#include "platform/widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstring>
#include <string>

namespace {

void typeChars(HWND box, const char* text) {
    // Going through an unsigned byte keeps characters above 127 positive: 0xE9 is sent as 233 and
    // not as a sign-extended huge value.
    for (const char* p = text; *p; ++p)
        SendMessage(box, WM_CHAR, WPARAM(std::uint8_t(*p)), 0);
}

} // namespace

TEST_F(StatbarTest, NoInputBoxUnlessAsked) {
    ASSERT_TRUE(makeBar(0));
    EXPECT_EQ(StatusGetInputBox(bar), nullptr);
    EXPECT_EQ(rec().inputBoxHeight, 0);
}

TEST_F(StatbarTest, InputBoxEditsItsLine) {
    ASSERT_TRUE(makeBar(1));
    HWND box = StatusGetInputBox(bar);
    ASSERT_TRUE(box);
    EXPECT_EQ(GetParent(box), bar);
    // The backspace takes the "x" away again, so "lsx\b -l" ends as "ls -l".
    typeChars(box, "lsx\b -l");
    EXPECT_EQ(GetWindowText(box), "ls -l");

    char buf[4];
    // The size counts the closing zero, so four bytes hold three characters, and the result is the
    // number copied without the zero.
    EXPECT_EQ(SendMessage(box, WM_GETTEXT, sizeof buf, LPARAM(buf)), 3);
    EXPECT_STREQ(buf, "ls ") << "cut to the caller's buffer";
    SendMessage(box, WM_SETTEXT, 0, LPARAM(""));
    EXPECT_EQ(GetWindowText(box), "");
    typeChars(box, "\b");
    EXPECT_EQ(GetWindowText(box), "") << "backspace on an empty line does nothing";

    // Typing past the limit is ignored rather than replacing anything: of 300 characters the first
    // 255 stay.
    std::string longText(300, 'x');
    typeChars(box, longText.c_str());
    EXPECT_EQ(GetWindowText(box).size(), 255u);
    EXPECT_TRUE(parentLog().empty()) << "ordinary characters stay in the box";
}

TEST_F(StatbarTest, InputBoxPassesControlCharactersToTheProgram) {
    ASSERT_TRUE(makeBar(1));
    HWND box = StatusGetInputBox(bar);
    typeChars(box, "ab");
    // Backspace, 8, is absent on purpose from this list of control characters, because the box
    // uses it for its own editing. Zero is included to show that it is passed on like the others.
    for (unsigned ch : {13u, 9u, 27u, 3u, 0u, 7u, 31u})
        SendMessage(box, WM_CHAR, ch, 0);
    EXPECT_TRUE(parentLog().empty()) << "posted, not sent";
    PumpMessages();
    ASSERT_EQ(parentLog().size(), 7u);
    unsigned expected[] = {13, 9, 27, 3, 0, 7, 31};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(parentLog()[i].msg, UINT(STATBAR_INPUTCHAR));
        EXPECT_EQ(parentLog()[i].wParam, WPARAM(expected[i]));
        // The box's handle comes with each character, so the receiver can read or replace the line
        // it belongs to.
        EXPECT_EQ(parentLog()[i].lParam, LPARAM(box));
    }
    EXPECT_EQ(GetWindowText(box), "ab") << "the program decides what the line becomes";
}

TEST_F(StatbarTest, InputBoxSitsAboveTheBar) {
    ASSERT_TRUE(makeBar(1));
    HWND box = StatusGetInputBox(bar);
    RECT r = GetWindowRect(box);
    // The line keeps 6 pixels free on either side: in a parent 1200 wide it is 1188 wide.
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right - r.left, kWidth - 12);
    EXPECT_LE(r.bottom, rec().inputBoxHeight);
    // One row inside the line shows the face colour and one row above it the dark edge, which
    // places the frame directly outside the line.
    EXPECT_EQ(pixels().pixel(kWidth / 2, rec().inputTop + 1), qRgb(192, 192, 192));
    EXPECT_EQ(pixels().pixel(kWidth / 2, rec().inputTop - 1), qRgb(128, 128, 128))
        << "sunken frame around the line";

    SetClientSize(parent, 600, 300);
    // The test's parent does nothing when its size changes, so the message that makes the bar
    // measure it again is sent by hand.
    SendMessage(bar, WM_SIZE, 0, 0);
    EXPECT_EQ(GetWindowRect(box).right - GetWindowRect(box).left, 600 - 12);
}

// With a parent shown by a widget the bar and its box get widgets of their own.
class StatbarWidgetTest : public StatbarTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because the surface is built on the parent window it makes.
        // The events are processed so that the surface has its size before a test creates a bar in
        // it.
        StatbarTest::SetUp();
        surface = new SurfaceWidget(parent);
        surface->resize(800, 300);
        surface->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The windows go first, while the surface that shows them still exists; only then is the
        // surface deleted.
        StatbarTest::TearDown();
        delete surface;
    }
    // Looked up at each call, so it follows the current bar; the result is null if the box has no
    // widget or one of another kind.
    QLineEdit* editor() { return qobject_cast<QLineEdit*>(WindowWidget(StatusGetInputBox(bar))); }
    void press(int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(editor(), &down);
    }
    SurfaceWidget* surface = nullptr;
};

TEST_F(StatbarWidgetTest, BarShowsInsideTheParentWithoutTakingFocus) {
    ASSERT_TRUE(makeBar(1));
    QWidget* w = WindowWidget(bar);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->parentWidget(), surface);
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(w->isVisible());
    // The surface's 800 by 300 counts here, not the size the base fixture gave the parent.
    EXPECT_EQ(w->geometry(), QRect(0, 300 - StatusGetSize(bar), 800, StatusGetSize(bar)));
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->parentWidget(), w);
    EXPECT_EQ(editor()->palette().color(QPalette::Base), QColor(192, 192, 192));
}

TEST_F(StatbarWidgetTest, TypingInTheEditorKeepsTheBoxTextAndSendsEnterOn) {
    ASSERT_TRUE(makeBar(1));
    HWND box = StatusGetInputBox(bar);
    press(Qt::Key_D, "d");
    press(Qt::Key_I, "i");
    press(Qt::Key_R, "r");
    EXPECT_EQ(GetWindowText(box), "dir");
    press(Qt::Key_Backspace, "\b");
    EXPECT_EQ(GetWindowText(box), "di");
    press(Qt::Key_Return, "\r");
    PumpMessages();
    ASSERT_EQ(parentLog().size(), 1u);
    EXPECT_EQ(parentLog()[0].wParam, WPARAM(13));
    // Enter reaches the parent as 13, yet the text stays in the editor until the program changes
    // it.
    EXPECT_EQ(editor()->text(), "di");

    // The window keeps one byte per character, so é is the single byte 0xE9 there and becomes a
    // Unicode character in the editor. The typed "!" then has to be added to the bytes without
    // disturbing it.
    SendMessage(box, WM_SETTEXT, 0, LPARAM("caf\xe9"));
    EXPECT_EQ(editor()->text(), QString::fromUtf8("caf\u00e9"));
    typeChars(box, "!");
    EXPECT_EQ(GetWindowText(box), "caf\xe9!");
}

TEST_F(StatbarWidgetTest, ClickOnTheBarWidgetReachesTheProgram) {
    ASSERT_TRUE(makeBar(0));
    setText(STATBAR_PANE_MESSAGE, "Error on connect request");
    QWidget* w = WindowWidget(bar);
    // The height is read from the bar, so the press lands halfway down it whatever font is in use.
    QPointF at(400, StatusGetSize(bar) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    PumpMessages();
    EXPECT_STREQ(rec().messageText, "");
    ASSERT_EQ(parentLog().size(), 1u);
    EXPECT_EQ(parentLog()[0].msg, UINT(WM_COMMAND));
    EXPECT_EQ(parentLog()[0].wParam, WPARAM(308));
}

TEST_F(StatbarWidgetTest, FollowsTheParentWhenItIsResized) {
    ASSERT_TRUE(makeBar(1));
    surface->resize(640, 200);
    QApplication::processEvents();
    SendMessage(bar, WM_SIZE, 0, 0); // the parent passes its size on
    // Read after the resize so that both checks use the bar's present height; at 200 high its top
    // is 200 - h.
    int h = StatusGetSize(bar);
    EXPECT_EQ(WindowWidget(bar)->geometry(), QRect(0, 200 - h, 640, h));
    EXPECT_EQ(editor()->geometry(), QRect(6, 6, 640 - 12, rec().inputHeight));
}
