// The main window's view of the scrollback: the bar's range follows the
// lines kept, the wheel and Shift+PgUp/PgDn move the view and keep the keys
// from the host while they page, and the frame counts the bar.
#include "tests/unit/app/mainwnd_fixture.h"

#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/scrollbar.h"
#include "platform/window.h"
#include "video/zelvideo.h"

#include <string>

namespace {

class ScrollViewTest : public MainWindowTest {
  protected:
    void Lines(Peer& peer, int n) {
        std::string lines;
        for (int i = 0; i < n; ++i)
            lines += "line " + std::to_string(i) + "\r\n";
        peer.Send(lines);
        ASSERT_TRUE(PumpUntil([&] { return ctx->emulator->scrollbackCount >= n; }));
    }
    void ShiftDown(bool down) {
        unsigned char state[256];
        GetKeyboardState(state);
        state[VK_SHIFT] = down ? KEYSTATE_DOWN : 0;
        SetKeyboardState(state);
    }
    // A key press of vk as the keyboard posts it.
    void Press(int vk) {
        bool extended = false;
        int scan = ScanCodeOf(vk, false, &extended);
        LPARAM data = LPARAM(1 | (scan << 16) | (extended ? 1 << 24 : 0));
        SendMessage(hwnd, WM_KEYDOWN, WPARAM(vk), data);
        SendMessage(hwnd, WM_KEYUP, WPARAM(vk), data | (LPARAM(3) << 30));
    }
};

TEST_F(ScrollViewTest, TheBarEndsAtTheLiveScreenAndFollowsTheView) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    EXPECT_TRUE(IsScrollBarShown(hwnd, SB_VERT));
    EXPECT_FALSE(IsScrollBarShown(hwnd, SB_HORZ));
    ASSERT_NO_FATAL_FAILURE(Lines(peer, 60));
    int lo = -1, hi = -1;
    GetScrollRange(hwnd, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, ctx->scrollPos);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), ctx->scrollPos);
    EXPECT_EQ(GetScrollPage(hwnd, SB_VERT), ctx->rows);
    const int live = ctx->scrollPos;
    SendMessage(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 4), 0);
    EXPECT_EQ(ctx->scrollPos, 4);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 4);
    SendMessage(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(ctx->scrollPos, live);
    EXPECT_EQ(ctx->viewBackLines, 0);
    SendMessage(hwnd, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(ctx->scrollPos, 0);
}

TEST_F(ScrollViewTest, TheWheelMovesThreeLinesANotch) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    ASSERT_NO_FATAL_FAILURE(Lines(peer, 60));
    struct Step {
        int delta;
        int wantBack;
    };
    // Small steps of a touch pad add up to whole notches.
    const Step steps[] = {{120, 3}, {240, 9}, {40, 9}, {40, 9}, {40, 12}, {-120, 9}, {-360, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.delta);
        SendMessage(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, unsigned(s.delta & 0xffff)), 0);
        EXPECT_EQ(ctx->viewBackLines, s.wantBack);
    }
}

TEST_F(ScrollViewTest, ShiftPageKeysPageTheViewInsteadOfReachingTheHost) {
    Peer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    // Nothing to page yet: the keys are the host's.
    ShiftDown(true);
    Press(VK_PRIOR);
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return !peer.received.empty();
    }));
    EXPECT_EQ(ctx->viewBackLines, 0);
    ShiftDown(false);
    ASSERT_NO_FATAL_FAILURE(Lines(peer, 100));
    peer.received.clear();
    ShiftDown(true);
    Press(VK_PRIOR);
    EXPECT_EQ(ctx->viewBackLines, ctx->rows - 1);
    Press(VK_PRIOR);
    EXPECT_EQ(ctx->viewBackLines, 2 * (ctx->rows - 1));
    Press(VK_NEXT);
    EXPECT_EQ(ctx->viewBackLines, ctx->rows - 1);
    Press(VK_NEXT);
    EXPECT_EQ(ctx->viewBackLines, 0);
    PumpFor(100);
    peer.Drain();
    EXPECT_EQ(peer.received, "") << "a paging key reached the host";
    // Back at the live screen, Shift+PgDn is the host's again.
    Press(VK_NEXT);
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return !peer.received.empty();
    }));
    ShiftDown(false);
}

TEST_F(ScrollViewTest, TheFrameCountsTheVerticalBar) {
    ASSERT_TRUE(Create());
    int frame = GetFrameMetric(FrameMetric::BorderWidth);
    int bar = GetFrameMetric(FrameMetric::ScrollBarWidth);
    EXPECT_EQ(ctx->hasVScroll, 1);
    EXPECT_EQ(ctx->frameWidth, 2 * frame + ctx->cols * ctx->charWidth + bar);
}

} // namespace
