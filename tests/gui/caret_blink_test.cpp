// The caret of the focused window blinks while keys, clicks or host output
// move it, then stays on with no timer left running.
#include "platform/caret.h"
#include "platform/widget.h"
#include "platform/window.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <chrono>
#include <functional>

namespace {

LRESULT quietProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

class CaretBlinkTest : public testing::Test {
  protected:
    void SetUp() override {
        RegisterWindowClass("BlinkTest", quietProc);
        hwnd = CreateWindowOf("BlinkTest", "blink", nullptr, nullptr);
        widget = new SurfaceWidget(hwnd);
        widget->setGeometry(200, 150, 160, 80);
        widget->show();
        widget->activateWindow();
        widget->setFocus();
        // A short timeout lets settles() succeed quickly. The setting outlives the fixture, so
        // TearDown sets 10000 for whatever runs next.
        SetCaretBlinkTimeout(400);
        CreateCaret(hwnd, 8, 16);
        ShowCaret(hwnd);
        // Focus arrives through the event loop, and the tests read caretBlinking() soon after
        // this.
        ASSERT_TRUE(pumpUntil([&] { return widget->hasFocus(); }));
    }
    void TearDown() override {
        SetCaretBlinkTimeout(10000);
        DestroyCaret();
        // The widget was built on hwnd, so it goes first; the last pump handles what the two
        // removals left queued.
        delete widget;
        DestroyWindow(hwnd);
        PumpMessages();
    }
    bool pumpUntil(const std::function<bool()>& pred) { return PumpUntilTrue(pred); }
    bool settles() {
        return pumpUntil([&] { return !widget->caretBlinking(); });
    }
    HWND hwnd = nullptr;
    SurfaceWidget* widget = nullptr;
};

TEST_F(CaretBlinkTest, StopsWhenLeftAloneAndWakesOnActivity) {
    EXPECT_TRUE(widget->caretBlinking());
    ASSERT_TRUE(settles());

    SetCaretPos(16, 0); // host output moved it
    // The test pumps here because the move need not show in the widget at once.
    EXPECT_TRUE(pumpUntil([&] { return widget->caretBlinking(); }));
    ASSERT_TRUE(settles());

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // sendEvent delivers before it returns, so the blink is checked without pumping. Each wake
    // starts from a settled caret, so a blink left over from the step before cannot pass for a new
    // one.
    QCoreApplication::sendEvent(widget, &press);
    EXPECT_TRUE(widget->caretBlinking());
    ASSERT_TRUE(settles());
}

TEST_F(CaretBlinkTest, HiddenCaretRunsNoTimer) {
    ASSERT_TRUE(widget->caretBlinking());
    HideCaret(hwnd); // the host turned the cursor off
    EXPECT_TRUE(pumpUntil([&] { return !widget->caretBlinking(); }));
    ShowCaret(hwnd);
    EXPECT_TRUE(pumpUntil([&] { return widget->caretBlinking(); }));
}

TEST_F(CaretBlinkTest, WindowWithoutFocusRunsNoTimer) {
    widget->clearFocus();
    ASSERT_TRUE(pumpUntil([&] { return !widget->hasFocus(); }));
    EXPECT_FALSE(widget->caretBlinking());
    SetCaretPos(24, 0);
    // That nothing starts cannot be waited for as a condition, so events run for a fixed time
    // before the second look.
    PumpFor(100);
    EXPECT_FALSE(widget->caretBlinking());
}

} // namespace
