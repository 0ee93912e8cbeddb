/*
 * Checks the status bar as its parent sees it: position, pane texts, layout, lights, pictures,
 * clicks, fonts and destruction. Tests send the bar its messages and then compare the record
 * behind the window with the pixels in its back buffer, so both the stored state and the drawing
 * are covered. Pane positions depend on the texts and the font, so expected places are worked out
 * from the record's `charWidth` and `layout` after the text has been set. Pictures and fonts
 * belong to the test, which frees them after the bar has stopped using them.
 */
#include "fixture.h"

#include "statbar/layout.h"

#include <cstring>
#include <string>

TEST_F(StatbarTest, SitsAtTheBottomOfItsParentFullWidth) {
    ASSERT_TRUE(makeBar());
    int h = StatusGetSize(bar);
    EXPECT_GT(h, rec().textHeight);
    EXPECT_EQ(h % 2, 0) << "the bar height is rounded up to even";
    RECT r = GetWindowRect(bar);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, kHeight - h);
    EXPECT_EQ(r.right, kWidth);
    EXPECT_EQ(r.bottom, kHeight);
    EXPECT_EQ(GetClientRect(bar).right, kWidth);
    EXPECT_TRUE(IsWindowVisible(bar));

    SetClientSize(parent, 700, 300);
    // The height depends on the font and not on the parent, so the earlier `h` still holds: in a
    // parent 300 high the top moves to 300 - h.
    SendMessage(bar, WM_SIZE, 0, 0);
    r = GetWindowRect(bar);
    EXPECT_EQ(r.top, 300 - h);
    EXPECT_EQ(r.right, 700);
    EXPECT_EQ(pixels().width(), 700);
}

TEST_F(StatbarTest, InputBoxAddsItsHeightAboveTheBar) {
    ASSERT_TRUE(makeBar(1));
    const StatusBarRecord& r = rec();
    // Six border widths and four pixels are added to the height of the text, which leaves room for
    // the frame around the line.
    EXPECT_EQ(r.inputBoxHeight, 6 * r.border + r.textHeight + 4);
    EXPECT_EQ(StatusGetSize(bar), r.barHeight + r.inputBoxHeight);
    EXPECT_EQ(GetWindowRect(bar).top, kHeight - StatusGetSize(bar));
}

TEST_F(StatbarTest, NotABarHasNoSizeAndNoCreationWithoutParent) {
    // An ordinary window and no window at all both give 0, so a caller can subtract the result
    // without checking first.
    EXPECT_EQ(StatusGetSize(parent), 0);
    EXPECT_EQ(StatusGetSize(nullptr), 0);
    EXPECT_EQ(CreateStatbar(nullptr, 417, STATBAR_STYLE_VISIBLE, 308, 0), nullptr);
    ASSERT_TRUE(makeBar());
    // Pane numbers start at 1, so 0 is refused just as 10 is, and the answer 0 tells the sender.
    EXPECT_EQ(SendMessage(bar, STATBAR_SETPANE, 0, LPARAM("x")), 0);
    EXPECT_EQ(SendMessage(bar, STATBAR_SETPANE, 10, LPARAM("x")), 0);
}

TEST_F(StatbarTest, HiddenWhenTheStyleSaysSo) {
    bar = CreateStatbar(parent, 417, 0, 308, 0);
    ASSERT_TRUE(bar);
    EXPECT_FALSE(IsWindowVisible(bar));
}

TEST_F(StatbarTest, TextsAreCutToTheirPanes) {
    ASSERT_TRUE(makeBar());
    struct Case {
        int pane;
        size_t given;
        size_t kept;
    } cases[] = {
        {STATBAR_PANE_MESSAGE, 100, 82}, {STATBAR_PANE_MESSAGE, 82, 82},
        {STATBAR_PANE_MESSAGE, 10, 10},  {STATBAR_PANE_EMULATION, 12, 8},
        {STATBAR_PANE_LINE, 8, 8},       {STATBAR_PANE_CLOCK, 9, 8},
    };
    for (const Case& c : cases) {
        std::string text(c.given, 'A');
        setText(c.pane, text.c_str());
        // The short texts are stored from pane 3 on, so pane 3 is entry 0; the message has its own
        // longer field.
        const char* kept =
            c.pane == STATBAR_PANE_MESSAGE ? rec().messageText : rec().paneText[c.pane - 3];
        EXPECT_EQ(std::strlen(kept), c.kept) << "pane " << c.pane << " given " << c.given;
    }
    // A null text empties the pane.
    setText(STATBAR_PANE_MESSAGE, nullptr);
    EXPECT_STREQ(rec().messageText, "");
}

TEST_F(StatbarTest, AHundredCharacterMessageShowsEightyTwo) {
    ASSERT_TRUE(makeBar());
    std::string text(100, 'W');
    setText(STATBAR_PANE_MESSAGE, text.c_str());
    // The text starts 4 pixels inside the pane, and character n fills the columns from (n - 1) to
    // n character widths. The 82nd therefore lies between 81 and 82 widths, and a wide letter
    // makes sure that it leaves ink.
    int x0 = rec().layout.paneX[3] + 4, cw = rec().charWidth;
    // Without room for 90 characters the edge of the pane could cut the text, and the test would
    // pass for the wrong reason.
    ASSERT_LT(x0 + 90 * cw, kWidth - 37) << "the pane is wide enough to show more";
    EXPECT_GT(inkBetween(x0 + 81 * cw, x0 + 82 * cw), 0) << "the 82nd character is drawn";
    EXPECT_EQ(inkBetween(x0 + 82 * cw, kWidth - 37), 0) << "nothing after it";
}

TEST_F(StatbarTest, MessageStopsThirtySevenPixelsBeforeTheRightEdge) {
    SetClientSize(parent, 500, 300);
    ASSERT_TRUE(makeBar());
    std::string text(82, 'W');
    setText(STATBAR_PANE_MESSAGE, text.c_str());
    // At a width of 500 the pane ends at 463. The last character before it must show, and the
    // columns from 463 to 497 must be clean; the final two are left out because the bar's edge is
    // there.
    EXPECT_GT(inkBetween(500 - 37 - rec().charWidth, 500 - 37), 0);
    EXPECT_EQ(inkBetween(500 - 37, 500 - 2), 0);
}

TEST_F(StatbarTest, LongerEmulationNameMovesThePanesToItsRight) {
    ASSERT_TRUE(makeBar());
    setText(STATBAR_PANE_EMULATION, "VT52");
    setText(STATBAR_PANE_LINE, "TCP/IP");
    setText(STATBAR_PANE_MESSAGE, "hello");
    // A copy and not a reference, because the next text changes the layout in place.
    const StatusLayout before = rec().layout;
    int lineInk = inkBetween(before.paneX[1], before.paneX[1] + before.paneW[1]);
    ASSERT_GT(lineInk, 0);

    setText(STATBAR_PANE_EMULATION, "ANSI-BBS");
    const StatusLayout after = rec().layout;
    // "VT52" has four characters and "ANSI-BBS" eight, so everything to the right moves by four
    // character widths.
    int shift = 4 * rec().charWidth;
    EXPECT_EQ(after.paneX[0], before.paneX[0]) << "pane 3 itself stays";
    EXPECT_EQ(after.paneX[1], before.paneX[1] + shift);
    EXPECT_EQ(after.paneX[2], before.paneX[2] + shift);
    EXPECT_EQ(after.slotX[4], before.slotX[4] + shift);
    EXPECT_EQ(after.paneX[3], before.paneX[3] + shift);
    // The first four slots lie left of the emulation name, so its length must not move them.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(after.slotX[slot], before.slotX[slot]);
    EXPECT_EQ(inkBetween(after.paneX[1], after.paneX[1] + after.paneW[1]), lineInk)
        << "pane 4 was drawn again at its new place";
}

TEST_F(StatbarTest, PanesKeepTheirOrderAndSpacing) {
    ASSERT_TRUE(makeBar());
    setText(STATBAR_PANE_EMULATION, "VT100");
    setText(STATBAR_PANE_LINE, "Modem");
    const StatusLayout& l = rec().layout;
    int cw = rec().charWidth;
    // Each place is the one before plus its width and a gap of 4: the slots start at 4, 32, 60 and
    // 88, and the fourth is 34 wide, so the first text starts at 126.
    EXPECT_EQ(l.slotX[0], 4);
    EXPECT_EQ(l.slotX[1], 4 + 24 + 4);
    EXPECT_EQ(l.slotX[2], 32 + 24 + 4);
    EXPECT_EQ(l.slotX[3], 60 + 24 + 4);
    EXPECT_EQ(l.paneX[0], 88 + 34 + 4);
    EXPECT_EQ(l.paneX[1], l.paneX[0] + 5 * cw + 4);
    EXPECT_EQ(l.paneW[2], 5 * cw) << "an empty clock keeps the width of 00:00";
    EXPECT_EQ(l.slotX[4], l.paneX[2] + 5 * cw + 4);
    EXPECT_EQ(l.paneX[3], l.slotX[4] + 46 + 4);
    EXPECT_EQ(l.paneX[3] + l.paneW[3], kWidth - 37);
}

TEST_F(StatbarTest, WiderClockRedrawsTheWholeBar) {
    ASSERT_TRUE(makeBar());
    setText(STATBAR_PANE_CLOCK, "12:00");
    setText(STATBAR_PANE_MESSAGE, "text");
    int oldSlot5 = rec().layout.slotX[4];
    setText(STATBAR_PANE_CLOCK, "1:02:03");
    // The clock grows from five characters to seven, so the lights to its right move by two
    // character widths.
    EXPECT_EQ(rec().layout.slotX[4], oldSlot5 + 2 * rec().charWidth);
    int x = rec().layout.paneX[3] + 4;
    EXPECT_GT(inkBetween(x, x + 4 * rec().charWidth), 0) << "message drawn at its new place";
}

TEST_F(StatbarTest, IndicatorBitsLightRedSquares) {
    ASSERT_TRUE(makeBar());
    StatusPicture* panel = LoadStatusPicture(STATBAR_PIC_LIGHTS);
    ASSERT_TRUE(panel);
    SendMessage(bar, STATBAR_SETPANE, STATBAR_PANE_LIGHTS, LPARAM(panel));
    // Only the four lowest bits stand for lights: 0x30 lights none, and 0x25 lights the same two
    // as 5.
    struct Case {
        unsigned bits;
        int squares;
    } cases[] = {{0, 0}, {5, 2}, {1, 1}, {8, 1}, {15, 4}, {0x30, 0}, {0x25, 2}};
    const QRgb red = qRgb(255, 0, 0);
    RECT slot = StatusPaneRect(rec(), STATBAR_PANE_LIGHTS);
    for (const Case& c : cases) {
        SendMessage(bar, STATBAR_SETLIGHTS, c.bits, 0);
        // Counts over the whole bar, so a square drawn in a wrong place or left from the case
        // before would show. Each light is 4 by 4, which makes 16 red pixels.
        EXPECT_EQ(countColor(red, RECT{0, 0, kWidth, StatusGetSize(bar)}), 16 * c.squares)
            << "bits " << c.bits;
    }
    // Bits 5: lights 1 and 3, 4 x 4 each, 5 + 9 i right of the picture's
    // origin and 7 below its top.
    SendMessage(bar, STATBAR_SETLIGHTS, 5, 0);
    // The picture is centred in its slot, which is 46 wide, so half of the spare width comes
    // before it. The height is stored as a negative number and has to be turned round before the
    // same is done for the rows.
    int px = slot.left + (46 - panel->header.biWidth) / 2;
    int py = (rec().barHeight - (-panel->header.biHeight)) / 2;
    for (int light : {0, 2}) {
        RECT sq{px + 5 + 9 * light, py + 7, px + 9 + 9 * light, py + 11};
        EXPECT_EQ(countColor(red, sq), 16) << "light " << light + 1;
    }
    // The second light starts at 5 + 9 = 14 and ends before 18, between the two that are on.
    RECT second{px + 14, py + 7, px + 18, py + 11};
    EXPECT_EQ(countColor(red, second), 0) << "light 2 is off";

    SendMessage(bar, STATBAR_SETLIGHTS, 0, 0);
    RECT well{px + 5, py + 7, px + 9, py + 11};
    EXPECT_EQ(countColor(qRgb(0x40, 0, 0), well), 16) << "a light that goes off shows the panel";
    // The bar is destroyed before the picture it was given, so it cannot be asked to draw a
    // deleted one.
    DestroyWindow(bar);
    DeleteStatusPicture(panel);
}

TEST_F(StatbarTest, LightsShowWithoutAPictureToo) {
    ASSERT_TRUE(makeBar());
    SendMessage(bar, STATBAR_SETLIGHTS, 5, 0);
    // Two lights of 16 pixels each, drawn on the bare face.
    EXPECT_EQ(countColor(qRgb(255, 0, 0), RECT{0, 0, kWidth, StatusGetSize(bar)}), 32);
}

TEST_F(StatbarTest, ClickClearsTheMessageAndSendsTheCommand) {
    ASSERT_TRUE(makeBar());
    setText(STATBAR_PANE_MESSAGE, "Connecting..., Timeout=30");
    int x0 = rec().layout.paneX[3];
    ASSERT_GT(inkBetween(x0, kWidth - 37), 0);

    SendMessage(bar, WM_LBUTTONDOWN, 1, MAKELPARAM(300, 5));
    EXPECT_STREQ(rec().messageText, "");
    EXPECT_EQ(inkBetween(x0, kWidth - 37), 0) << "pane 6 is drawn empty";
    // The entry is there without pumping, so the command is sent directly, unlike the input box's
    // characters, which are posted.
    ASSERT_EQ(parentLog().size(), 1u);
    EXPECT_EQ(parentLog()[0].msg, UINT(WM_COMMAND));
    EXPECT_EQ(parentLog()[0].wParam, WPARAM(308));

    SendMessage(bar, STATBAR_SETCOMMAND, 555, 0);
    // This press is in the corner and the first was at 300, 5: the place does not matter, and the
    // new command replaces 308.
    SendMessage(bar, WM_LBUTTONDOWN, 1, 0);
    ASSERT_EQ(parentLog().size(), 2u);
    EXPECT_EQ(parentLog()[1].wParam, WPARAM(555));
}

TEST_F(StatbarTest, OtherPanesSurviveAClick) {
    ASSERT_TRUE(makeBar());
    setText(STATBAR_PANE_EMULATION, "VT220");
    SendMessage(bar, WM_LBUTTONDOWN, 1, 0);
    EXPECT_STREQ(rec().paneText[0], "VT220");
}

TEST_F(StatbarTest, PicturesAreCentredInTheirSlotsAndCanBeRemoved) {
    ASSERT_TRUE(makeBar());
    StatusPicture* pic = LoadStatusPicture(STATBAR_PIC_PRINT_WAITING);
    ASSERT_TRUE(pic);
    SendMessage(bar, STATBAR_SETPANE, STATBAR_PANE_PRINTER, LPARAM(pic));
    RECT slot = StatusPaneRect(rec(), STATBAR_PANE_PRINTER);
    int w = pic->header.biWidth, h = -pic->header.biHeight;
    // Spare room is halved on both axes: a picture 16 wide in the slot of 24 would start 4 pixels
    // in.
    int x = slot.left + (24 - w) / 2, y = (rec().barHeight - h) / 2;
    const int stride = (w * 3 + 3) / 4 * 4;
    int same = 0, checked = 0;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px, ++checked) {
            const std::uint8_t* s = pic->bits + py * stride + px * 3;
            same += pixels().pixel(x + px, y + py) == qRgb(s[2], s[1], s[0]);
        }
    EXPECT_EQ(same, checked);

    SendMessage(bar, STATBAR_SETPANE, STATBAR_PANE_PRINTER, 0);
    // The top and bottom rows are left out, so lines drawn along the slot's edges do not disturb
    // the count.
    RECT inner{slot.left, slot.top + 1, slot.right, slot.bottom - 1};
    EXPECT_EQ(countColor(qRgb(192, 192, 192), inner),
              (inner.right - inner.left) * (inner.bottom - inner.top))
        << "an empty slot shows the face";
    DeleteStatusPicture(pic);
}

TEST_F(StatbarTest, PaintDrawsEverythingAgain) {
    ASSERT_TRUE(makeBar());
    setText(STATBAR_PANE_MESSAGE, "ready");
    SendMessage(bar, STATBAR_SETLIGHTS, 2, 0);
    // A deep copy is needed because `pixels()` refers to the live buffer, which is about to be
    // painted black.
    QImage before = pixels().copy();
    HDC dc = GetDC(bar);
    RECT all{0, 0, kWidth, StatusGetSize(bar)};
    FillRect(dc, &all, RGB(0, 0, 0));
    ReleaseDC(bar, dc);
    // Marks the whole bar as needing paint, and `UpdateWindow` has it done at once, so the
    // comparison needs no message pump.
    InvalidateRect(bar, nullptr);
    UpdateWindow(bar);
    EXPECT_EQ(pixels(), before);
}

TEST_F(StatbarTest, BarIsARaisedPanel) {
    ASSERT_TRUE(makeBar());
    int h = StatusGetSize(bar);
    // Light along the top and left, dark along the bottom and right: the pair of colours that
    // makes a panel look raised.
    EXPECT_EQ(pixels().pixel(kWidth / 2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(pixels().pixel(0, h / 2), qRgb(255, 255, 255));
    EXPECT_EQ(pixels().pixel(kWidth / 2, h - 1), qRgb(128, 128, 128));
    EXPECT_EQ(pixels().pixel(kWidth - 1, h / 2), qRgb(128, 128, 128));
}

TEST_F(StatbarTest, FontMessageChangesTheHeight) {
    ASSERT_TRUE(makeBar());
    int small = StatusGetSize(bar);
    LogFont lf;
    // A negative height asks for the size of the characters themselves, not of the whole line
    // cell.
    lf.lfHeight = -30;
    std::strcpy(lf.lfFaceName, "DejaVu Sans Mono");
    HFONT big = CreateFontFrom(lf);
    SendMessage(bar, STATBAR_SETFONT, WPARAM(big), 0);
    EXPECT_GT(StatusGetSize(bar), small + 10);
    EXPECT_EQ(GetWindowRect(bar).top, kHeight - StatusGetSize(bar)) << "moved to the bottom";
    setText(STATBAR_PANE_EMULATION, "VT100");
    // Five characters at the new width show that the bar measured the new font and did not just
    // grow.
    EXPECT_EQ(rec().layout.paneW[0], 5 * rec().charWidth);
    // Passing no font brings back the bar's own, so the height has to return to exactly the first
    // value.
    SendMessage(bar, STATBAR_SETFONT, 0, 0);
    EXPECT_EQ(StatusGetSize(bar), small);
    DestroyWindow(bar);
    DeleteFont(big); // the caller's font outlives the bar
}

TEST_F(StatbarTest, DestroyedWithItsParent) {
    ASSERT_TRUE(makeBar(1));
    HWND box = StatusGetInputBox(bar);
    ASSERT_TRUE(box);
    // Destroying the parent takes the bar with it, and the bar takes its box. The saved handles
    // are then used only to ask whether the windows still exist.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_FALSE(IsWindow(box));
    // Cleared so that `TearDown` does not destroy the same handle a second time.
    parent = nullptr;
}
