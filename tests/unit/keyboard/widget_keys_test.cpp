// Qt key events into the platform widget of a terminal window whose
// procedure routes keyboard messages as the main window does: what the user
// types arrives on the wire, modifiers included.
#include "keyboard_fixture.h"

#include "platform/widget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <cstring>

namespace {

TerminalContext* routed;

LRESULT terminalProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (routed && IsKeyboardMessage(msg)) RouteKeyboardMessage(hwnd, routed, msg, w, l);
    return 0;
}

class WidgetKeysTest : public KeyboardTest {
  protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        RegisterWindowClass("KeyTestTerminal", terminalProc);
        terminal = CreateWindowOf("KeyTestTerminal", "", nullptr, nullptr);
        widget = new SurfaceWidget(terminal);
        routed = ctx.get();
    }
    void TearDown() override {
        routed = nullptr;
        delete widget;
        DestroyWindow(terminal);
        KeyboardTest::TearDown();
    }
    // One key as X11 reports it: native code = evdev code + 8.
    void key(int qtKey, Qt::KeyboardModifiers mods, int evdev, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, quint32(evdev + 8), 0, 0, text);
        QCoreApplication::sendEvent(widget, &press);
        PumpMessages();
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, quint32(evdev + 8), 0, 0, text);
        QCoreApplication::sendEvent(widget, &release);
        PumpMessages();
    }
    HWND terminal = nullptr;
    SurfaceWidget* widget = nullptr;
};

TEST_F(WidgetKeysTest, TypedAndSpecialKeysReachTheWire) {
    key(Qt::Key_A, Qt::NoModifier, 30, "a");
    key(Qt::Key_Up, Qt::NoModifier, 103);
    key(Qt::Key_F3, Qt::ShiftModifier, 61);
    key(Qt::Key_End, Qt::KeypadModifier, 79); // keypad 1 with NumLock off
    key(Qt::Key_Return, Qt::NoModifier, 28, "\r");
    EXPECT_EQ(Sink().wire, "a\x1b[A\x1b[25\x05\r");
}

TEST_F(WidgetKeysTest, RightCtrlAndKeypadEnterUseTheirOwnRows) {
    std::strcpy(FindKeyEntry(171)->text, "^[[rc");
    std::strcpy(FindKeyEntry(213)->text, "^[[ke");
    key(Qt::Key_Control, Qt::ControlModifier, 97);
    key(Qt::Key_Control, Qt::ControlModifier, 29); // left Ctrl sends nothing
    key(Qt::Key_Enter, Qt::KeypadModifier, 96, "\r");
    EXPECT_EQ(Sink().wire, "\x1b[rc\x1b[ke");
}

// Alt and a character: the menus' shortcut unless the window takes it.
bool takesAltKeys = false;
bool altKeysHook(HWND) {
    return takesAltKeys;
}

TEST_F(WidgetKeysTest, AltCharacterOverridesTheMenuShortcutOnlyWhenTaken) {
    SetAltKeysHook(altKeysHook);
    struct Case {
        bool taken;
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        bool overridden;
    } cases[] = {
        {true, Qt::Key_F, Qt::AltModifier, "f", true},
        {true, Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier, "F", true},
        {true, Qt::Key_F, Qt::AltModifier | Qt::ControlModifier, "\x06", false},
        {true, Qt::Key_F4, Qt::AltModifier, "", false},
        {false, Qt::Key_F, Qt::AltModifier, "f", false},
    };
    for (const Case& c : cases) {
        takesAltKeys = c.taken;
        QKeyEvent e(QEvent::ShortcutOverride, c.key, c.mods, QString::fromLatin1(c.text));
        e.ignore();
        QCoreApplication::sendEvent(widget, &e);
        EXPECT_EQ(e.isAccepted(), c.overridden) << c.text << " " << c.taken;
    }
    SetAltKeysHook(nullptr);
}

} // namespace
