/*
 * Checks how moving the view through saved lines changes the screen buffer, the view position and
 * the number of lines moved back. Tests save numbered lines first and write a "live" screen
 * second, because saving reuses row 0. Scroll_Lines then swaps saved rows in and live rows back
 * out, and the row text tells which of the two is showing.
 */
#include "screen_fixture.h"

#include "video/scrollback.h"
#include "video/scrollback_view.h"
#include "video/zelvideo.h"

#include <cstring>
#include <string>

namespace {

class ScrollbackView : public ScreenFixture {
  public:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Runs after the base SetUp, which creates the context, and sets the list capacity to 24 +
        // 1000.
        SetEmulatorDefaults(ctx.get(), int(kNormalAttrVt), 24, 80, 1000);
        ctx->cols = 80;
    }
    void WriteRow(int row, const std::string& text) {
        // Blanks the full stride first, so a shorter text leaves no tail of the previous one. The
        // text must fit in one stride.
        std::memset(ctx->chars + CellIndex(row, 0), ' ', kRowStride);
        std::memcpy(ctx->chars + CellIndex(row, 0), text.data(), text.size());
    }
    // Saves lines "line 0", "line 1", ... as the emulator does on index.
    void SaveLines(int n) {
        for (int i = 0; i < n; ++i) {
            // The append saves the row the cursor is on, so every line is written to row 0. The
            // running number keeps names unique over repeated calls.
            es->curRow = 0;
            WriteRow(0, "line " + std::to_string(saved++));
            AppendScrollbackLine(ctx.get());
        }
    }
    std::string Row(int row) const {
        std::string s(reinterpret_cast<const char*>(ctx->chars + CellIndex(row, 0)), 20);
        // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the result is
        // empty.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    void LiveScreen() {
        for (int r = 0; r < ctx->rows; ++r)
            WriteRow(r, "live " + std::to_string(r));
    }
    int saved = 0;
};

TEST_F(ScrollbackView, CapacityIsRowsPlusScrollLinesLessOne) {
    EXPECT_EQ(es->scrollbackCapacity, 1024);
    SaveLines(1024);
    EXPECT_EQ(es->scrollbackCount, 1023);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(GetScreenLineFromY(es.get(), 0)->chars), 6),
              "line 1");
    EXPECT_EQ(GetScreenLineFromY(es.get(), 1022), es->scrollbackNewest);
    EXPECT_EQ(GetScreenLineFromY(es.get(), 1023), nullptr);
}

TEST_F(ScrollbackView, MovesBackAtMostToTheFirstLine) {
    SaveLines(27); // scrollPos = 26 - 24 + 1 = 3
    ASSERT_EQ(ctx->scrollPos, 3);
    LiveScreen();
    // Asks for 5 lines, but only 3 lie above the view, so the move stops at 3.
    Scroll_Lines(es.get(), ctx.get(), -5);
    EXPECT_EQ(ctx->viewBackLines, 3);
    EXPECT_EQ(ctx->scrollPos, 0);
    EXPECT_EQ(Row(0), "line 0");
    EXPECT_EQ(Row(23), "line 23");
    // Forward again: the live screen comes back from the hold area.
    Scroll_Lines(es.get(), ctx.get(), es->scrollbackCount);
    // The 27 lines asked for are likewise cut to the 3 that were moved back.
    EXPECT_EQ(ctx->viewBackLines, 0);
    EXPECT_EQ(ctx->scrollPos, 3);
    EXPECT_EQ(Row(0), "live 0");
    EXPECT_EQ(Row(23), "live 23");
}

TEST_F(ScrollbackView, ForwardOnTheLiveScreenChangesNothing) {
    SaveLines(40);
    LiveScreen();
    int pos = ctx->scrollPos;
    Scroll_Lines(es.get(), ctx.get(), 10);
    EXPECT_EQ(ctx->viewBackLines, 0);
    EXPECT_EQ(ctx->scrollPos, pos);
    EXPECT_EQ(Row(5), "live 5");
}

TEST_F(ScrollbackView, FewerLinesThanAScreenLeaveNothingToMoveInto) {
    SaveLines(5); // scrollPos is negative
    LiveScreen();
    Scroll_Lines(es.get(), ctx.get(), -3);
    // The position is 5 - 24 = -19, so a backward move has no room and the live rows stay.
    EXPECT_EQ(ctx->viewBackLines, 0);
    EXPECT_EQ(Row(0), "live 0");
}

TEST_F(ScrollbackView, ScrollRegionLimitsTheRowsFilled) {
    SaveLines(60);
    LiveScreen();
    es->marginTop = 0;
    es->marginBottom = 20;
    Scroll_Lines(es.get(), ctx.get(), -10);
    EXPECT_EQ(ctx->viewBackLines, 10);
    EXPECT_EQ(Row(0), "line " + std::to_string(ctx->scrollPos));
    EXPECT_EQ(Row(19), "line " + std::to_string(ctx->scrollPos + 19));
    EXPECT_EQ(Row(20), "live 20");
    EXPECT_EQ(Row(23), "live 23");
}

TEST_F(ScrollbackView, RowsPastTheNewestLineAreBlanks) {
    SaveLines(30); // scrollPos 6
    LiveScreen();
    Scroll_Lines(es.get(), ctx.get(), -1); // shows lines 5 .. 28, then one blank row
    EXPECT_EQ(Row(0), "line 5");
    EXPECT_EQ(Row(22), "line 27");
    EXPECT_EQ(Row(23), "line 28");
    Scroll_Lines(es.get(), ctx.get(), -20);
    EXPECT_EQ(ctx->scrollPos, 0);
    EXPECT_EQ(ctx->attrs[CellIndex(0, 0)], ctx->blankAttr);
}

} // namespace
