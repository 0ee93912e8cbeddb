// Scroll bars keep Windows' numbers: the position stays in the range, and
// the frame hears of real changes only.
#include "platform/scrollbar.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

LRESULT plainProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

class ScrollBarTest : public testing::Test {
  protected:
    void SetUp() override {
        static bool registered = RegisterWindowClass("ScrollBarTestClass", plainProc);
        ASSERT_TRUE(registered);
        hwnd = CreateWindowOf("ScrollBarTestClass", "", nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        SetScrollBarListener(hwnd, [this](int bar) { heard.push_back(bar); });
    }
    void TearDown() override {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    HWND hwnd = nullptr;
    std::vector<int> heard;
};

TEST_F(ScrollBarTest, PositionStaysInsideTheRange) {
    struct Case {
        int lo, hi, want, got;
    };
    const Case cases[] = {
        {0, 22, 5, 5}, {0, 22, 40, 22}, {0, 22, -3, 0}, {10, 20, 0, 10}, {0, 476, 476, 476}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        SetScrollRange(hwnd, SB_VERT, c.lo, c.hi, false);
        SetScrollPos(hwnd, SB_VERT, c.want, true);
        EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), c.got);
    }
    // A narrower range pulls the position in (476 to 100); SetScrollPos
    // returns the position it replaces.
    SetScrollRange(hwnd, SB_VERT, 0, 100, false);
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 90, true), 100);
    SetScrollRange(hwnd, SB_VERT, 0, 50, false);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 50);
    // An inverted range is empty at its minimum.
    SetScrollRange(hwnd, SB_HORZ, 7, 3, false);
    int lo = -1, hi = -1;
    GetScrollRange(hwnd, SB_HORZ, &lo, &hi);
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 7);
    EXPECT_EQ(GetScrollPos(hwnd, SB_HORZ), 7);
}

TEST_F(ScrollBarTest, ListenerHearsChangesOnlyAndBarsEndWithTheWindow) {
    EXPECT_FALSE(IsScrollBarShown(hwnd, SB_VERT));
    ShowScrollBar(hwnd, SB_VERT, true);
    ShowScrollBar(hwnd, SB_VERT, true);
    SetScrollRange(hwnd, SB_VERT, 0, 30, false);
    SetScrollRange(hwnd, SB_VERT, 0, 30, false);
    SetScrollPos(hwnd, SB_VERT, 30, true);
    SetScrollPos(hwnd, SB_VERT, 30, true);
    SetScrollPage(hwnd, SB_VERT, 24);
    SetScrollPage(hwnd, SB_VERT, 24);
    EXPECT_EQ(heard, (std::vector<int>{SB_VERT, SB_VERT, SB_VERT, SB_VERT}));
    EXPECT_TRUE(IsScrollBarShown(hwnd, SB_VERT));
    EXPECT_EQ(GetScrollPage(hwnd, SB_VERT), 24);
    // Bars of an unknown bar number or a gone window are nothing.
    EXPECT_EQ(SetScrollPos(hwnd, 5, 3, true), 0);
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsScrollBarShown(hwnd, SB_VERT));
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0);
}

} // namespace
