// The main window's layout on a real X server: whatever the user does, the
// menu bar stays on top, the surface right below it (toolbar at its top,
// status bar at its bottom), the scroll bar beside it, and the frame stays
// where it was on the screen.
#include "tests/gui/frame_fixture.h"

#include "app/session/commands.h"
#include "app/shell/frame.h"
#include "app/ui/dialog_run.h"
#include "platform/window.h"

#include <QDialog>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace {

class LayoutTest : public FramedWindowTest {
  public:
    // Centred, shift pixels up and left, give or take the window manager's
    // decoration (which the window's reckoned size does not know).
    void ExpectCentred(int shift) const {
        QRect screen = Frame()->screen()->geometry();
        QRect frame = Frame()->frameGeometry();
        EXPECT_GT(frame.x(), 0);
        EXPECT_GT(frame.y(), 0);
        EXPECT_NEAR(frame.center().x(), screen.center().x() - shift, 16);
        EXPECT_NEAR(frame.center().y(), screen.center().y() - shift, 40);
    }
};

struct Trigger {
    const char* name;
    std::function<void(LayoutTest&)> run;
    const char* shot = nullptr;
    // A new screen size re-centres a window with no position of its own.
    bool recentres = false;
};

} // namespace

TEST_F(LayoutTest, FirstStartIsCentredAwayFromTheOrigin) {
    ASSERT_TRUE(Create());
    ExpectLaidOut();
    ExpectCentred(10);
    RECT r = GetWindowRect(hwnd);
    EXPECT_EQ(r.right - r.left, ctx->frameWidth);
    EXPECT_EQ(r.bottom - r.top, ctx->frameHeight);
}

TEST_F(LayoutTest, EveryTriggerKeepsTheFrameAndItsSurfaceInPlace) {
    const Trigger triggers[] = {
        {"Phone Directory > Cancel",
         [](LayoutTest& t) {
             t.OnDialog([](QDialog* d) { d->reject(); });
             SendMessage(t.hwnd, WM_COMMAND, CMD_PHONE_DIRECTORY, 0);
         },
         "after-phone-directory-cancel"},
        {"File > Connect",
         [](LayoutTest& t) {
             t.OnDialog([](QDialog* d) { d->reject(); });
             SendMessage(t.hwnd, WM_COMMAND, CMD_CONNECT, 0);
         }},
        {"Font OK",
         [](LayoutTest& t) {
             SetFontChooserHook([](LogFont* f, COLORREF*) {
                 f->lfHeight = -18;
                 return true;
             });
             SendMessage(t.hwnd, WM_COMMAND, CMD_FONT, 0);
             SetFontChooserHook(nullptr);
         },
         "after-font-change"},
        {"Desktop rows and columns OK",
         [](LayoutTest& t) {
             t.OnDialog([&t](QDialog* d) {
                 t.SetText(d, "544", "30");
                 t.SetText(d, "540", "100");
                 t.Click(d, "1");
             });
             SendMessage(t.hwnd, WM_COMMAND, CMD_DESKTOP, 0);
             EXPECT_EQ(t.ctx->rows, 30);
             EXPECT_EQ(t.ctx->cols, 100);
         },
         nullptr, true},
        {"SmartButton OK",
         [](LayoutTest& t) {
             t.OnDialog([&t](QDialog* d) {
                 t.SetText(d, "876", "Near");
                 t.SetText(d, "860", "Hello");
                 t.SetText(d, "868", "hi");
                 t.Click(d, "1");
             });
             SendMessage(t.hwnd, WM_COMMAND, CMD_SMARTBUTTONS, 0);
         }},
    };
    ASSERT_TRUE(Create());
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        const QPoint start = SurfaceOnScreen();
        trigger.run(*this);
        EXPECT_TRUE(Settle());
        if (trigger.shot) Shot(trigger.shot);
        ExpectLaidOut();
        if (trigger.recentres)
            ExpectCentred(0);
        else
            EXPECT_EQ(SurfaceOnScreen(), start) << "the frame moved on the screen";
        RECT r = GetWindowRect(hwnd);
        EXPECT_EQ(r.right - r.left, ctx->frameWidth) << "the window was not sized to the screen";
        EXPECT_EQ(r.bottom - r.top, ctx->frameHeight);
    }
}

// A resize by the user keeps the frame's corner and the layout; the terminal
// takes as many rows and columns as the new surface holds.
TEST_F(LayoutTest, AUserResizeResizesTheTerminalWithoutMovingAnything) {
    ASSERT_TRUE(Create());
    const QPoint start = SurfaceOnScreen();
    const int oldRows = ctx->rows, oldCols = ctx->cols;
    QWidget* frame = Frame();
    // Smaller, so that no window manager pushes it back onto the screen.
    ResizeFromOutside(frame->width() - 10 * ctx->charWidth + 3,
                      frame->height() - 5 * ctx->charHeight + 2);
    ASSERT_TRUE(PumpUntil([&] { return ctx->rows != oldRows; }));
    EXPECT_TRUE(Settle());
    Shot("after-user-resize");
    ExpectLaidOut();
    EXPECT_EQ(SurfaceOnScreen(), start);
    EXPECT_EQ(ctx->rows, oldRows - 5);
    EXPECT_EQ(ctx->cols, oldCols - 10);
    // The rows fit between the bars.
    int room = Surface()->height() - ctx->toolbarHeight - ctx->buttonBarHeight - ctx->statusHeight;
    EXPECT_LE(ctx->rows * ctx->charHeight, room + 1);
    EXPECT_GT((ctx->rows + 1) * ctx->charHeight, room + 1);
}

// Maximised, the frame keeps the window manager's size and the terminal
// takes the rows and columns it holds.
TEST_F(LayoutTest, AMaximisedWindowKeepsItsSizeAndTheTerminalFillsIt) {
    if (!UnderWindowManager()) GTEST_SKIP() << "only a window manager maximises";
    ASSERT_TRUE(Create());
    const int oldRows = ctx->rows;
    ShowMainFrame(hwnd, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->isMaximized() && ctx->rows > oldRows; }));
    EXPECT_TRUE(Settle());
    EXPECT_TRUE(Frame()->isMaximized());
    ExpectLaidOut();
    QRect screen = Frame()->screen()->availableGeometry();
    EXPECT_GT(Frame()->width(), screen.width() * 9 / 10);
    int room = Surface()->height() - ctx->toolbarHeight - ctx->buttonBarHeight - ctx->statusHeight;
    EXPECT_LE(ctx->rows * ctx->charHeight, room + 1);
    EXPECT_GT((ctx->rows + 1) * ctx->charHeight, room + 1);
}
