/*
 * Checks marking cells by dragging, the inverted pixels that show the mark, and the text copied
 * from it. The mark is an attribute bit on each cell, which Selected collects and SelectionText
 * reads. Inversion is drawn separately onto the window, so the mark and the pixels can disagree
 * until ResetHighLight draws it again.
 */
#include "screen_fixture.h"

#include "platform/clipboard.h"
#include "video/selection.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class Selection : public ScreenFixture {
  public:
    void SetUp() override {
        ScreenFixture::SetUp();
        ctx->cols = 80;
        for (int n = 0; n < kLiveCells; ++n)
            ctx->attrs[n] = kNormalAttrVt;
    }
    void Text(int row, const char* text) {
        // Copies no terminator and leaves the rest of the row as it was.
        std::memcpy(ctx->chars + CellIndex(row, 0), text, std::strlen(text));
    }
    void Drag(int anchor, int row, int col) {
        HDC dc = GetDC(hwnd);
        // The anchor is a cell index counted over whole strides, while the end is a column and a
        // row, column first.
        Edit_DoSelect(hwnd, dc, ctx.get(), col, row, anchor);
        ReleaseDC(hwnd, dc);
    }
    std::vector<int> Selected() const {
        std::vector<int> cells;
        // Scans the whole stride, so marks beyond the 80 columns in use would show up as well.
        for (int n = 0; n < ctx->rows * kRowStride; ++n)
            if (ctx->attrs[n] & ATTR_SELECTED) cells.push_back(n);
        return cells;
    }
    std::string Copied() {
        // One char per cell, with cols + 1 extra for line ends: 24 * 132 + 81 = 3249.
        std::vector<char> out(size_t(ctx->rows * kRowStride + ctx->cols + 1));
        int n = SelectionText(ctx.get(), out.data(), int(out.size()));
        return std::string(out.data(), size_t(n));
    }
};

std::vector<int> Range(int from, int to) {
    // Both ends are included, so Range(10, 14) is five cells; from above to gives an empty list.
    std::vector<int> v;
    for (int n = from; n <= to; ++n)
        v.push_back(n);
    return v;
}

struct DragCase {
    const char* name;
    int anchor, end;
    std::vector<int> selected;
};

TEST_F(Selection, DragCases) {
    Text(0, "0123456789abcdefghijklmnop");
    const DragCase cases[] = {
        {"same cell selects nothing", 10, 10, {}},
        {"forward selects anchor to end - 1", 10, 15, Range(10, 14)},
        {"backward selects end - 1 to anchor - 1", 15, 10, Range(9, 14)},
        {"cell 0 is never an end", 5, 0, {}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one screen, so marks from the case before must go first.
        Edit_ClearSelection(hwnd, ctx.get());
        Drag(c.anchor, c.end / kRowStride, c.end % kRowStride);
        EXPECT_EQ(Selected(), c.selected);
    }
}

TEST_F(Selection, OnlyCellsWithCharactersAreSelectedOnOneRow) {
    Text(0, "abc");
    Drag(1, 0, 10);
    // The drag covers cells 1 to 9, but the text ends at cell 2.
    EXPECT_EQ(Selected(), Range(1, 2));
}

TEST_F(Selection, SelectedCellsAreShownInverted) {
    Text(0, "abcdef");
    Refresh();
    // Copies taken before any inversion. The first drag marks cells 2 and 3; the second keeps only
    // 2, so cell 3 must match its old pixels exactly.
    QImage before = Cell(0, 2), next = Cell(0, 3);
    Drag(2, 0, 4);
    QImage inverted = before;
    inverted.invertPixels();
    EXPECT_EQ(Cell(0, 2).convertToFormat(QImage::Format_RGB32),
              inverted.convertToFormat(QImage::Format_RGB32));
    // Shrinking the drag gives the cell back.
    Drag(2, 0, 3);
    EXPECT_EQ(Cell(0, 3), next) << "unselected cells are inverted back";
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

TEST_F(Selection, EmptyMiddleRowCopiesAsAnEmptyLine) {
    Text(0, "first row");
    Text(2, "third row");
    Drag(0 * kRowStride + 0, 2, 9);
    // Without this mark nothing in row 1 would be selected to stand for its line break.
    EXPECT_TRUE(ctx->attrs[CellIndex(1, 0)] & ATTR_SELECTED)
        << "the empty row is marked at column 0";
    EXPECT_EQ(Copied(), "first row\r\n\r\nthird row");
}

TEST_F(Selection, TrailingBlanksAreNotCopied) {
    Text(0, "abc      ");
    HighLightText(ctx.get(), 0, 0, 9);
    EXPECT_EQ(Copied(), "abc");
}

TEST_F(Selection, VideoMapAppliesToCopiedText) {
    Text(0, "abc");
    // An identity map, so only the changed 'b' can alter the copied text.
    for (int i = 0; i < 256; ++i)
        es->videoMap[i] = (unsigned char)i;
    es->videoMap['b'] = 'B';
    es->mapAllowed = es->mapLoaded = 1;
    HighLightText(ctx.get(), 0, 0, 3);
    EXPECT_EQ(Copied(), "aBc");
}

TEST_F(Selection, HighLightTextOnlyWithinOneRow) {
    Text(0, "abc");
    // Five cells from column 130 would run past the 132-cell row, and the whole request is
    // dropped, not clipped.
    HighLightText(ctx.get(), 130, 0, 5);
    EXPECT_TRUE(Selected().empty());
    HighLightText(ctx.get(), 1, 0, 2);
    EXPECT_EQ(Selected(), Range(1, 2));
}

TEST_F(Selection, SaveClipBoardCopiesAndClears) {
    Text(0, "hello world");
    Drag(6, 0, 11);
    SaveClipBoard(hwnd, ctx.get());
    // Dragging from 6 to 11 marks cells 6 to 10.
    EXPECT_EQ(GetClipboardText(), "world");
    EXPECT_TRUE(Selected().empty());
}

TEST_F(Selection, ResetHighLightRedrawsTheInversionAfterARepaint) {
    Text(0, "abcdef");
    Refresh();
    Drag(1, 0, 3);
    QImage selected = Cell(0, 1);
    // Repaints from the cells without the inversion, while the selected bits stay set for
    // ResetHighLight to use.
    Refresh(); // paints normal colours
    ASSERT_NE(Cell(0, 1), selected);
    ResetHighLight(hwnd, ctx.get());
    EXPECT_EQ(Cell(0, 1), selected);
}

} // namespace
