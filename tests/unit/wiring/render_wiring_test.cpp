// What the main window does for the terminal library's drawing: the
// line-drawing fonts, the decfnt paths, the selection after a repaint and
// the library's resources at the end.
#include "tests/unit/app/mainwnd_fixture.h"

#include "app/settings/settings_file.h"
#include "platform/dc.h"
#include "platform/windir.h"
#include "platform/window.h"
#include "video/font.h"

#include <QImage>

#include <string>

namespace {

class RenderWiringTest : public MainWindowTest {
  protected:
    const QImage& Screen() { return *WindowBackBuffer(hwnd); }
    QImage Cell(int row, int col) {
        int top = ctx->toolbarHeight + ctx->buttonBarHeight;
        return Screen().copy(col * ctx->charWidth, top + row * ctx->charHeight, ctx->charWidth,
                             ctx->charHeight);
    }
    // Some pixel row in the middle third of the cell is one colour other
    // than the cell's corner (its background) all the way across: a drawn
    // line. A letter's bowl can touch both edges of a narrow cell, but only
    // through its smoothed edge pixels, never as one solid colour.
    bool HasMiddleLine(int row, int col) {
        QImage cell = Cell(row, col);
        QRgb bg = cell.pixel(0, 0);
        for (int y = cell.height() / 3; y < 2 * cell.height() / 3; ++y) {
            QRgb ink = cell.pixel(0, y);
            bool solid = ink != bg;
            for (int x = 1; x < cell.width() && solid; ++x)
                solid = cell.pixel(x, y) == ink;
            if (solid) return true;
        }
        return false;
    }
    // A headless window has no size of its own: room for 132 columns.
    void Connect(Peer& peer) {
        ConnectTo(peer);
        SetClientSize(hwnd, 1600, 900);
    }
    void Feed(Peer& peer, const std::string& bytes, int row, int col, unsigned char last) {
        peer.Send(bytes);
        ASSERT_TRUE(PumpUntil([&] { return ctx->chars[row * 132 + col] == last; }));
        PumpFor(20); // the repaint that follows the bytes
    }
};

TEST_F(RenderWiringTest, SpecialGraphicsFromTheHostDrawAsLines) {
    Peer peer;
    Connect(peer);
    ASSERT_NE(ctx->lineDrawFont, nullptr);
    ASSERT_NE(ctx->lineDrawUnderlineFont, nullptr);
    EXPECT_STREQ(FontResolvedFamily(ctx->lineDrawFont), "decfnt");
    EXPECT_EQ(ctx->emulator->lineDrawMode, 0);
    // The same letters as text and as graphics: only the graphics cross
    // their cells.
    Feed(peer, "\x1b[Hlqk\r\n\x1b(0lqk\x1b[4mq", 1, 3, 'q');
    EXPECT_FALSE(HasMiddleLine(0, 1));
    EXPECT_TRUE(HasMiddleLine(1, 1));
    EXPECT_TRUE(HasMiddleLine(1, 3)) << "underlined graphics keep their line";
}

TEST_F(RenderWiringTest, LineFontsFollowA132ColumnSwitch) {
    Peer peer;
    Connect(peer);
    int narrowWidth = ctx->charWidth;
    Feed(peer, "\x1b[?3h\x1b[H\x1b(0q", 0, 0, 'q');
    ASSERT_EQ(ctx->cols, 132);
    EXPECT_NE(ctx->charWidth, narrowWidth);
    EXPECT_STREQ(FontResolvedFamily(ctx->lineDrawFont), "decfnt");
    EXPECT_TRUE(HasMiddleLine(0, 0));
}

TEST_F(RenderWiringTest, ScreenFontDecidesLineDrawModeAndPoundSign) {
    struct Case {
        const char* font;
        int lineDrawMode;
        int poundLatin1;
    } cases[] = {
        {"-16,0,0,0,400,0,0,0,255,0,0,0,49[zel_vga]", 1, 0},
        {"-16,0,0,0,400,0,0,0,0,0,0,0,49[zel_ansi]", 0, 1},
        {"-16,0,0,0,400,0,0,0,255,0,0,0,49[zel_oem]", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        WriteSettings(std::string("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nFONT=") + c.font +
                      "\n");
        ASSERT_TRUE(Create());
        EXPECT_EQ(ctx->emulator->lineDrawMode, c.lineDrawMode);
        EXPECT_EQ(ctx->emulator->poundLatin1, c.poundLatin1);
        DestroyQuietly();
        if (QuitPending()) RunMessageLoop();
        ResetClosingDown();
        SetSettingsReadOnly(false);
    }
}

TEST_F(RenderWiringTest, SessionKeepsTheLineFontPaths) {
    ASSERT_TRUE(Create());
    EXPECT_STREQ(s->fontResourcePath, DecFontResourcePath());
    EXPECT_STREQ(s->fontFilePath, DecFontFilePath());
    std::string file = s->fontFilePath;
    EXPECT_EQ(file.rfind(WindowDirectoryPath() + "/decfnt-", 0), 0u) << "in the runtime directory";
    EXPECT_EQ(file.substr(file.size() - 4), ".ttf");
}

TEST_F(RenderWiringTest, SelectionStaysShownAfterARepaint) {
    Peer peer;
    Connect(peer);
    Feed(peer, "\x1b[HSelected Plain", 0, 13, 'n');
    int top = ctx->toolbarHeight + ctx->buttonBarHeight;
    auto at = [&](int row, int col) {
        return MAKELPARAM(unsigned(col * ctx->charWidth + 1),
                          unsigned(top + row * ctx->charHeight + 1));
    };
    SendMessage(hwnd, WM_LBUTTONDOWN, 1, at(0, 0));
    SendMessage(hwnd, WM_MOUSEMOVE, 1, at(0, 7));
    SendMessage(hwnd, WM_LBUTTONUP, 0, at(0, 7));
    ASSERT_EQ(s->selDone, 1);
    QImage selected = Cell(0, 2), plain = Cell(0, 11);
    ASSERT_NE(selected.pixel(0, 0), plain.pixel(0, 0)) << "the selection is shown inverted";
    InvalidateRect(hwnd, nullptr);
    PumpFor(50);
    EXPECT_EQ(Cell(0, 2), selected);
    EXPECT_EQ(Cell(0, 11), plain);
}

TEST_F(RenderWiringTest, HostDataReturnsAScrolledBackViewToTheLiveScreen) {
    Peer peer;
    Connect(peer);
    std::string lines;
    for (int i = 0; i < 60; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    Feed(peer, lines + "end", 23, 2, 'd');
    SendMessage(hwnd, WM_VSCROLL, 2 /* page up */, 0);
    ASSERT_GT(ctx->viewBackLines, 0);
    ASSERT_NE(std::string(reinterpret_cast<const char*>(ctx->chars) + 23 * 132, 3), "end");
    Feed(peer, " more", 23, 7, 'e');
    EXPECT_EQ(ctx->viewBackLines, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->chars) + 23 * 132, 8), "end more");
}

} // namespace
