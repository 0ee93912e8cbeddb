/*
 * Calls the functions that work on a terminal's context directly and checks the fields they leave
 * in ctx and es. Text is fed in only where a test first needs an attribute set by an escape
 * sequence. The screen, cursor and colour tests read the cells, caret and attributes back, while
 * the frame and margin tests set the metrics by hand so that the expected sums can be worked out.
 */
#include "fixture.h"

#include "platform/dc.h"

namespace {

using ContextTest = TerminalTest;

TEST_F(ContextTest, ClearscreenholdKeepsAnsiColoursButNoCharacters) {
    Open(2);
    Feed("abc\e[44m");
    Clearscreenhold(ctx);
    for (int i = 0; i < kLiveCells; ++i) {
        ASSERT_EQ(ctx->chars[i], 0);
        ASSERT_EQ(ctx->attrs[i], es->attr);
    }
    // SGR 44 put blue, 1, in the background digit and left the foreground digit at F.
    EXPECT_EQ(es->attr, 0x1Fu);
}

TEST_F(ContextTest, ClearscreenholdUsesTheBlankAttributeForVt) {
    Feed("\e[44m");
    Clearscreenhold(ctx);
    EXPECT_EQ(ctx->attrs[100], ctx->blankAttr);
}

// Row 60 is off the 24-row screen and is stored as 23. The comparison uses the raw 60, which no
// stored row equals, so the same request is carried out each time.
TEST_F(ContextTest, SetTheCursorComparesBeforeClamping) {
    SetTheCursor(ctx, 60, 5);
    EXPECT_EQ(ctx->caretRow, 23);
    EXPECT_EQ(ctx->caretCol, 5);
    ctx->caretRow = 7; // a second call with (60, 5) places it again
    SetTheCursor(ctx, 60, 5);
    EXPECT_EQ(ctx->caretRow, 23);
    ctx->caretRow = 7;
    SetTheCursor(ctx, 7, 5); // unchanged position: nothing happens
    EXPECT_EQ(ctx->caretRow, 7);
}

TEST_F(ContextTest, SetEmulatorCursorOnlyWhileConnected) {
    ctx->connected = 0;
    SetEmulatorCursor(ctx, 3, 4);
    EXPECT_NE(ctx->caretRow, 3);
    ctx->connected = 1;
    SetEmulatorCursor(ctx, 3, 4);
    EXPECT_EQ(ctx->caretRow, 3);
    EXPECT_EQ(ctx->caretCol, 4);
}

TEST_F(ContextTest, SetEmulatorColorsSetsAllFourAttributes) {
    // Only the low byte of the colour argument is kept: 0x1234 becomes 0x34.
    EXPECT_EQ(SetEmulatorColors(ctx, 0x1234), 0x34);
    EXPECT_EQ(es->attr, 0x34u);
    EXPECT_EQ(es->normalAttr, 0x34u);
    EXPECT_EQ(es->eraseAttr, 0x34u);
    EXPECT_EQ(ctx->blankAttr, 0x34u);
}

TEST_F(ContextTest, DefaultsKeepTheGeometryInsideTheBuffers) {
    SetEmulatorDefaults(ctx, 239, 200, 500, -5);
    EXPECT_EQ(es->maxRows, 50);
    EXPECT_EQ(es->maxCols, 132);
    EXPECT_EQ(es->scrollbackCapacity, 50);
    EXPECT_EQ(es->printMode, 0);
}

TEST_F(ContextTest, AdjustFrameAddsFrameCaptionAndBars) {
    ctx->textWidth = 640;
    ctx->textHeight = 384;
    // With the bars at zero, only the text size and the frame metrics are left in the sums below.
    ctx->menuHeight = ctx->toolbarHeight = ctx->buttonBarHeight = ctx->statusHeight = 0;
    ctx->hasVScroll = ctx->hasHScroll = 0;
    int fx = GetFrameMetric(FrameMetric::BorderWidth);
    int fy = GetFrameMetric(FrameMetric::BorderHeight);
    int caption = GetFrameMetric(FrameMetric::CaptionHeight);
    // The height is the return value; the width is read from ctx->frameWidth.
    EXPECT_EQ(AdjustFrame(ctx), 384 + caption + 2 * fy - 1);
    EXPECT_EQ(ctx->frameWidth, 640 + 2 * fx);
}

TEST_F(ContextTest, SetScrollLimitsFollowsTheBottomMargin) {
    ctx->charHeight = 16;
    ctx->toolbarHeight = 44;
    ctx->buttonBarHeight = 24;
    es->marginBottom = 10;
    // Ten rows of 16 pixels make 160, and the two bars above them add 68.
    EXPECT_EQ(SetScrollLimits(es, ctx), 44 + 24 + 160);
}

TEST_F(ContextTest, ScoResetWrapsAndUsesReverseColours) {
    Open(3);
    EXPECT_EQ(es->wrapMode, 1);
    EXPECT_EQ(ctx->autoWrap, 1);
    EXPECT_EQ(es->scoColorFlags, 2);
    EXPECT_EQ(es->normalAttr, 7u);
}

} // namespace
