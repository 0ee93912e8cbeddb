// The settings dialogs driven by their control numbers while they run.
#include "tests/unit/dialogs/dialog_fixture.h"

#include "app/modem/tapi.h"
#include "app/session/choosers.h"
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "app/settings/dialogs/derive_fonts.h"
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/settings/global_settings.h"
#include "app/settings/settings_file.h"
#include "app/ui/dialog_run.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

using SettingsDialogTest = DialogTest;

// The tests share one path: write a settings file, create the window, hand OnDialog a lambda that
// works the controls by number, then send the menu command that opens the dialog. The command
// returns once the dialog is done, so the session fields and the saved sections can be checked
// straight after it. OnDialog therefore has to come before SendMessage. This host starts with
// FSECURE and SCANCODES at 1 and has none of the newer option keys, which makes both a rewritten 0
// and a default of off visible.
const char kHost[] = "HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nemulation=13\n"
                     "FSECURE=1\nSCANCODES=1\n";

TEST_F(SettingsDialogTest, DesktopCapsRowsAndColumnsAndSavesTheHost) {
    struct Case {
        const char* rows;
        const char* cols;
        int wantRows;
        int wantCols;
    };
    // Rows above 50 are cut to 50 and columns above 132 to 132, so 60 by 200 becomes 50 by 132.
    // Zero or negative columns fall back to 80, while 30 and 10 rows are in range and stay.
    const Case cases[] = {{"60", "200", 50, 132}, {"30", "0", 30, 80}, {"10", "-5", 10, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + "x" + c.cols);
        WriteSettings(kHost);
        ASSERT_TRUE(Create());
        OnDialog([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Desktop");
            EXPECT_FALSE(d->findChild<QCheckBox*>("538")->isEnabled());
            EXPECT_TRUE(d->findChild<QPushButton*>("565")->isEnabled());
            EXPECT_TRUE(d->findChild<QRadioButton*>("542")->isChecked());
            SetText(d, "544", c.rows);
            SetText(d, "540", c.cols);
            Click(d, "1");
        });
        SendMessage(hwnd, WM_COMMAND, CMD_DESKTOP, 0);
        EXPECT_EQ(ctx->rows, c.wantRows);
        EXPECT_EQ(ctx->cols, c.wantCols);
        std::string near = Section("Near");
        EXPECT_NE(near.find("MAXROWS=" + std::to_string(c.wantRows) + "\n"), std::string::npos)
            << near;
        EXPECT_NE(near.find("MAXCOLS=" + std::to_string(c.wantCols) + "\n"), std::string::npos);
        // The file said 1 for both keys, so the zeros show that OK writes them anew and does not
        // just leave the old lines.
        EXPECT_NE(near.find("FSECURE=0\n"), std::string::npos);
        EXPECT_NE(near.find("SCANCODES=0\n"), std::string::npos);
        // The next pass writes its settings and calls Create again, so the old window has to be
        // dealt with first.
        Recreate();
    }
}

TEST_F(SettingsDialogTest, DesktopTakesItsBoxesAndRadios) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        // The radio button fills the column field itself; nothing is typed into 540, yet 132
        // columns are what OK applies.
        Click(d, "543");
        EXPECT_EQ(Text(d, "540"), "132");
        Click(d, "551");
        Click(d, "573");
        Click(d, "545");
        Click(d, "537");
        Click(d, "555");
        Click(d, "559");
        // The name has 27 characters and only the first 19 are kept, which cuts it right after the
        // third hyphen.
        SetText(d, "541", "XTERM-SPECIAL-NAME-TOO-LONG");
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_DESKTOP, 0);
    EXPECT_EQ(ctx->cols, 132);
    EXPECT_EQ(ctx->backSpaceSendsDel, 1);
    EXPECT_EQ(ctx->newLineSend, 2);
    EXPECT_EQ(ctx->localEcho, 1);
    EXPECT_EQ(ctx->emulator->fastScroll, 0);
    EXPECT_EQ(s->quickFlags, 2);
    EXPECT_EQ(ctx->blockCursor, 0);
    EXPECT_STREQ(ctx->emulator->termId, "XTERM-SPECIAL-NAME-");
}

// The terminal type is a drop-down of the usual names whose note says how
// far the emulation (VT220 here) matches the name shown; the alternate
// screen is a box of its own and is saved with the host.
TEST_F(SettingsDialogTest, DesktopOffersTerminalTypesAndTheAlternateScreen) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    struct Note {
        const char* name;
        const char* says;
    };
    // Each text is a part of the note expected for that name. The fifth shows a shortened name:
    // xterm-256color has 14 characters and the note tells the user that the host gets the first
    // 13.
    const Note notes[] = {
        {"", "Empty: the emulation's own name, vt220"},
        {"vt220", "what this emulation is"},
        {"ansi", "matched by the SCO-ANSI emulation, not by this one"},
        {"xterm", "close, not exact"},
        {"xterm-256color", "the host gets \"xterm-256colo\""},
        {"wyse60", "not a terminal the emulation knows"},
    };
    OnDialog([&](QDialog* d) {
        auto* box = d->findChild<QComboBox*>("5802");
        ASSERT_NE(box, nullptr);
        // The findText call gives -1 for a name that is not in the list, so any index from 0 up
        // means it is offered.
        for (const char* want : {"vt100", "vt220", "ansi", "xterm", "xterm-256color", "linux"})
            EXPECT_GE(box->findText(want), 0) << want;
        auto* note = d->findChild<QLabel*>("5803");
        for (const Note& n : notes) {
            // Typing a name has to renew the note at once, without leaving the field or closing
            // the dialog.
            SetText(d, "541", n.name);
            EXPECT_NE(note->text().toStdString().find(n.says), std::string::npos)
                << n.name << ": " << note->text().toStdString();
        }
        EXPECT_FALSE(d->findChild<QCheckBox*>("5801")->isChecked());
        EXPECT_FALSE(d->findChild<QCheckBox*>("5804")->isChecked());
        // Picking an entry replaces the text left by the last note, wyse60, so the terminal type
        // saved by OK is xterm.
        box->setCurrentIndex(box->findText("xterm"));
        Click(d, "5801");
        Click(d, "5804");
        // Off at first, because the host has no UTF8 key; one click turns it on and OK writes
        // UTF8=1.
        EXPECT_FALSE(d->findChild<QCheckBox*>("5822")->isChecked());
        Click(d, "5822");
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_DESKTOP, 0);
    EXPECT_STREQ(ctx->emulator->termId, "xterm");
    EXPECT_EQ(ctx->emulator->altScreenAllowed, 1);
    EXPECT_EQ(s->altSendsEscape, 1);
    std::string near = Section("Near");
    EXPECT_NE(near.find("TERMID=xterm\n"), std::string::npos) << near;
    EXPECT_NE(near.find("ALTSCREEN=1\n"), std::string::npos) << near;
    EXPECT_NE(near.find("ALTESC=1\n"), std::string::npos) << near;
    EXPECT_EQ(ctx->emulator->utf8Mode, 1);
    EXPECT_NE(near.find("UTF8=1\n"), std::string::npos) << near;
}

// Bracketed paste is a host option in the Desktop dialog, off for a host
// saved before it existed; the X11 conventions are global, on the General
// page of Global Settings, and written back with [TERM].
TEST_F(SettingsDialogTest, PasteOptionsLiveInTheirDialogs) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        auto* box = d->findChild<QCheckBox*>("5820");
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        Click(d, "5820");
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_DESKTOP, 0);
    EXPECT_EQ(ctx->emulator->bracketedPasteAllowed, 1);
    // The host option is in the file as soon as OK is pressed, unlike the global option below.
    EXPECT_NE(Section("Near").find("BRACKETPASTE=1\n"), std::string::npos) << Section("Near");
    OnDialog([&](QDialog* d) {
        auto* box = d->findChild<QCheckBox*>("5821");
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        Click(d, "5821");
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_GLOBAL_SETTINGS, 0);
    EXPECT_EQ(s->x11Selection, 1);
    EXPECT_EQ(Section("TERM").find("X11SELECT"), std::string::npos) << "written at exit";
    // Called directly to make the write that OK left out: until here the new value is only in the
    // session, and the section has no X11SELECT line.
    WriteBackGlobalSettings(ctx);
    EXPECT_NE(Section("TERM").find("X11SELECT=1\n"), std::string::npos) << Section("TERM");
}

// The xterm sequences are a host option beside the alternate screen: off
// for a host saved before it existed, on and saved once ticked, and off
// again written as 0.
TEST_F(SettingsDialogTest, XtermSequencesAreADesktopOption) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    // The window is kept between the passes, so the second one starts from what the first one
    // saved. The box must be off when it is to be turned on, and on when it is to be turned off;
    // that is why its expected state is the opposite of the wanted one.
    for (bool on : {true, false}) {
        OnDialog([&](QDialog* d) {
            auto* box = d->findChild<QCheckBox*>("5830");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), !on);
            Click(d, "5830");
            Click(d, "1");
        });
        SendMessage(hwnd, WM_COMMAND, CMD_DESKTOP, 0);
        EXPECT_EQ(ctx->emulator->xtermSequences, on ? 1 : 0);
        std::string near = Section("Near");
        EXPECT_NE(near.find(on ? "XTERMSEQ=1\n" : "XTERMSEQ=0\n"), std::string::npos) << near;
    }
}

TEST_F(SettingsDialogTest, DesktopCancelChangesNothing) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    // Taken after Create, so that only what the dialog does can make the file differ.
    std::string before = ReadFile(SettingsPath());
    OnDialog([&](QDialog* d) {
        SetText(d, "544", "40");
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_DESKTOP, 0);
    // The 40 typed into the row field is dropped, and the window keeps its 24 rows.
    EXPECT_EQ(ctx->rows, 24);
    EXPECT_EQ(ReadFile(SettingsPath()), before);
}

TEST_F(SettingsDialogTest, DesktopRowsOnATelnetHostSendTheNewSize) {
    Peer peer;
    // A fatal failure inside a helper only leaves the helper; the wrapper makes it end this test
    // too, before a dialog is opened on a session that is not connected.
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    OnDialog([&](QDialog* d) {
        SetText(d, "544", "30");
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_DESKTOP, 0);
    EXPECT_EQ(ctx->rows, 30);
    // The size goes over a socket and arrives some time after OK, so events are pumped and the
    // peer is drained until the message is there. The Telnet window size option gives columns
    // before rows, hence 80 and then 30.
    ASSERT_TRUE(PumpUntil([&] {
        peer.Drain();
        return peer.Has(Naws(80, 30));
    }));
}

TEST_F(SettingsDialogTest, NewScreenBackgroundPaintsTheWindowOutsideTheText) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    // The client area is made 60 pixels wider and 40 taller than the text needs, which leaves a
    // strip that only the background can fill.
    SetClientSize(hwnd, ctx->textWidth + 60, ctx->toolbarHeight + ctx->textHeight + 40);
    const COLORREF green = RGB(0, 160, 0);
    // The hook takes the place of the colour chooser: it puts in the colour and returns true, as
    // if the user had picked it and pressed OK.
    SetColorChooserHook([&](COLORREF* c) {
        *c = green;
        return true;
    });
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Screen Colors");
        // The background is the choice already marked, so 974 changes it without another radio
        // button being clicked first.
        EXPECT_TRUE(d->findChild<QRadioButton*>("972")->isChecked());
        Click(d, "974");
        const QImage* img = WindowBackBuffer(hwnd);
        ASSERT_NE(img, nullptr);
        // The point lies 30 pixels into the strip of 60 on the right, and 5 pixels below the
        // toolbar and the button bar, so neither text nor bars can cover it.
        int x = ctx->textWidth + 30, y = ctx->toolbarHeight + ctx->buttonBarHeight + 5;
        EXPECT_EQ(QColor(img->pixel(x, y)), QColor(0, 160, 0)) << "at once, beside the text";
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_SCREEN_COLORS, 0);
    EXPECT_EQ(ctx->palette[14], green);
    // The brush is held apart from the palette, so a new colour in slot 14 is not enough: the
    // brush has to carry it too, or the strip would be painted in the old one.
    ASSERT_NE(ctx->backgroundBrush, nullptr);
    EXPECT_EQ(ctx->backgroundBrush->color, green);
    EXPECT_NE(Section("Near").find("bg=0,160,0\n"), std::string::npos) << Section("Near");
}

TEST_F(SettingsDialogTest, ScreenColorsChangeTheChosenSlot) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    SetColorChooserHook([](COLORREF* c) {
        *c = RGB(1, 2, 3);
        return true;
    });
    OnDialog([&](QDialog* d) {
        Click(d, "962"); // bold text
        Click(d, "974");
        Click(d, "975");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_SCREEN_COLORS, 0);
    // The choice made with 962 sends the colour to slot 10, not to the background slot 14 that is
    // marked when the dialog opens. The host is saved although this lambda never clicks OK.
    EXPECT_EQ(ctx->palette[10], RGB(1, 2, 3));
    EXPECT_EQ(ctx->emulator->boldOverride, 1);
    std::string near = Section("Near");
    EXPECT_NE(near.find("bold_color=1,2,3\n"), std::string::npos) << near;
    EXPECT_NE(near.find("BOLDOVERRIDE=1\n"), std::string::npos);
}

// The preset menu sets the host's slots and the ANSI colours in one go,
// and the host is saved with them; Defaults brings back a fresh host's.
TEST_F(SettingsDialogTest, ScreenColorsPresetsAndReverseSwap) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        EXPECT_FALSE(d->findChild<QCheckBox*>("5807")->isChecked());
        // Triggering the action does what choosing the menu entry would do, so the menu need not
        // be opened.
        d->findChild<QAction*>("5806")->trigger();
        Click(d, "5807");
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_SCREEN_COLORS, 0);
    // Slots 14 and 10 are the ones saved as bg and bold_color. Slots 4, 6, 20 and 23 belong to the
    // ANSI colours, so the list covers both groups that a preset has to set.
    struct Slot {
        int entry;
        COLORREF want;
    } console[] = {{14, RGB(0, 0, 0)},      {15, RGB(170, 170, 170)}, {10, RGB(255, 255, 255)},
                   {8, RGB(0, 0, 0)},       {9, RGB(170, 170, 170)},  {11, RGB(170, 170, 170)},
                   {6, RGB(170, 85, 0)},    {4, RGB(170, 0, 0)},      {20, RGB(255, 85, 85)},
                   {23, RGB(255, 255, 255)}};
    for (const Slot& c : console)
        EXPECT_EQ(ctx->palette[c.entry], c.want) << "entry " << c.entry;
    // The brush has to follow the preset in the same way as it follows a single chosen colour.
    EXPECT_EQ(ctx->backgroundBrush->color, RGB(0, 0, 0));
    EXPECT_EQ(ctx->emulator->reverseSwapsColors, 1);
    std::string near = Section("Near");
    for (const char* line : {"bg=0,0,0\n", "fg=170,170,170\n", "bold_color=255,255,255\n",
                             "rev_color=0,0,0\n", "rev_color_bg=170,170,170\n", "REVERSESWAP=1\n"})
        EXPECT_NE(near.find(line), std::string::npos) << line << near;

    // The same window opens the dialog a second time, so the box for reversing must still be
    // ticked and the preset's colours are there to be replaced.
    OnDialog([&](QDialog* d) {
        EXPECT_TRUE(d->findChild<QCheckBox*>("5807")->isChecked());
        d->findChild<QAction*>("5805")->trigger();
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_SCREEN_COLORS, 0);
    near = Section("Near");
    for (const char* line : {"bg=0,0,255\n", "fg=255,255,255\n", "bold_color=255,255,0\n",
                             "rev_color=255,255,0\n", "rev_color_bg=0,0,255\n"})
        EXPECT_NE(near.find(line), std::string::npos) << line << near;
    // The preset had put 170,85,0 here, so this value shows that Defaults resets the ANSI colours
    // as well as the host's own slots.
    EXPECT_EQ(ctx->palette[6], RGB(128, 128, 0));
}

TEST_F(SettingsDialogTest, AnsiColorsMarkTheActiveBoxAndSetIt) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    SetColorChooserHook([](COLORREF* c) {
        *c = RGB(10, 20, 30);
        return true;
    });
    OnDialog([&](QDialog* d) {
        // Colour box n is the button numbered 1000 + n, so box 12 is control 1012.
        auto box = [d](int n) { return d->findChild<QPushButton*>(QString::number(1000 + n)); };
        EXPECT_EQ(box(0)->text(), "Active");
        Click(d, "1012");
        EXPECT_EQ(box(12)->text(), "Active");
        EXPECT_EQ(box(0)->text(), "");
        // The chooser works on whichever box is marked active, here 12. Its answer of 10, 20, 30
        // shows up in the style sheet in hexadecimal: 0a, 14 and 1e.
        Click(d, "1016");
        EXPECT_TRUE(box(12)->styleSheet().contains("#0a141e"))
            << box(12)->styleSheet().toStdString();
        // The label colour is picked for each box by itself: white on box 1, black on box 3.
        EXPECT_TRUE(box(1)->styleSheet().contains("color: white"));
        EXPECT_TRUE(box(3)->styleSheet().contains("color: black"));
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_ANSI_COLORS, 0);
    // Box 12 does not use slot 12 but the one 8 further on, since slots such as 10, 14 and 15 hold
    // the screen's own colours.
    EXPECT_EQ(ctx->palette[20], RGB(10, 20, 30)) << "bold red sits in slot 20";
}

TEST(LineDrawFont, CellDecidesFaceAndWidth) {
    struct Case {
        int w, h, trueType;
        const char* face;
        int width;
    };
    // The height is taken over from the cell, and so is the width, except that 8 becomes 9. That
    // holds for TrueType and other fonts alike, as the first and the last case show.
    const Case cases[] = {
        {8, 16, 0, "decfnt", 9},   {9, 16, 0, "decfnt", 9},   {12, 23, 0, "decfnt", 12},
        {15, 30, 0, "decfnt", 15}, {10, 20, 0, "decfnt", 10}, {8, 16, 1, "decfnt", 9},
    };
    // The host font is filled with values unlike the expected ones, so that a field copied by
    // mistake is noticed: bold has to become normal, and character set 255 has to become 1. Only
    // the italic flag may survive, and only when the font is not TrueType.
    LogFont host;
    host.lfHeight = 16;
    host.lfWeight = FW_BOLD;
    host.lfItalic = 1;
    host.lfCharSet = 255;
    std::strcpy(host.lfFaceName, "zel_oem");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        LogFont lf = LineDrawFontFor(host, c.trueType, c.w, c.h);
        EXPECT_STREQ(lf.lfFaceName, c.face);
        EXPECT_EQ(lf.lfWidth, c.width);
        EXPECT_EQ(lf.lfHeight, c.h);
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_EQ(lf.lfCharSet, 1);
        EXPECT_EQ(lf.lfItalic, c.trueType ? 0 : 1) << "a TrueType font starts from nothing";
    }
}

TEST_F(SettingsDialogTest, FontTallerThanTheScreenWarnsAndIsKept) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    SetFontChooserHook([](LogFont* f, COLORREF* color) {
        // A negative height is the usual way for a font record to give the character height
        // without the leading. The session stores it as a positive number, so -400 becomes 400.
        f->lfHeight = -400;
        std::strcpy(f->lfFaceName, "zel_vga");
        *color = RGB(200, 100, 50);
        return true;
    });
    SendMessage(hwnd, WM_COMMAND, CMD_FONT, 0);
    // The message is only a warning: the checks after it find the size, the face and the colour
    // all taken over and the host saved.
    EXPECT_TRUE(SawBox("Warning, Invalid font size!\nPlease select a smaller font."));
    EXPECT_EQ(ctx->logFont.lfHeight, 400) << "made positive and kept";
    EXPECT_STREQ(ctx->logFont.lfFaceName, "zel_vga");
    // The font chooser also returns a colour, and it goes to slot 15, the text colour.
    EXPECT_EQ(ctx->palette[15], RGB(200, 100, 50));
    EXPECT_EQ(ctx->emulator->lineDrawMode, 1) << "zel_vga draws line characters itself";
    EXPECT_NE(ctx->lineDrawFont, nullptr);
    EXPECT_NE(Section("Near").find("zel_vga"), std::string::npos) << Section("Near");
}

TEST_F(SettingsDialogTest, GlobalSheetHasSixPagesAndClicksTakeEffect) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    // 2145 is 2048 + 64 + 32 + 1. Clicking 611 must clear the 2048 alone and leave 97, so the
    // other bits are set here to show that they are not touched.
    s->transferOptions = 2145;
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Global Settings");
        auto* tabs = d->findChild<QTabWidget*>();
        ASSERT_EQ(tabs->count(), 6);
        const char* titles[] = {"General",      "Printing", "File Transfer",
                                "Applications", "Firewall", "Graphics"};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(tabs->tabText(i), titles[i]);
        EXPECT_EQ(tabs->currentIndex(), 0);
        auto* apply = d->findChild<QPushButton*>("12321");
        // Checked before the first click, while nothing has marked the sheet as changed.
        EXPECT_FALSE(apply->isEnabled());
        Click(d, "20101");
        EXPECT_EQ(ctx->bellOn, 1) << "at once";
        Click(d, "611");
        EXPECT_EQ(s->transferOptions, 2145 & ~2048);
        Click(d, "632");
        EXPECT_EQ(s->printOptions & 4, 0);
        // Showing the page is enough to enable Apply; no control on it has been used at this
        // point.
        tabs->setCurrentIndex(4);
        EXPECT_TRUE(apply->isEnabled()) << "the firewall page marks the sheet changed";
        Click(d, "887");
        SetText(d, "880", "gate.example");
        SetText(d, "622", "350");
        // Most clicks above changed the session immediately, but the firewall choice waits: 887 is
        // already clicked and the field is still 0 until 12321 is pressed.
        EXPECT_EQ(s->firewallSocks, 0) << "taken on apply";
        Click(d, "12321");
        EXPECT_EQ(s->firewallSocks, 1);
        EXPECT_EQ(s->firewallTis, 0);
        EXPECT_STREQ(s->firewallName, "gate.example");
        EXPECT_EQ(s->lineDelay, 350);
        tabs->setCurrentIndex(5);
        Click(d, "21001");
        // The graphics choice is in the session before OK, and Apply is not pressed again for it.
        EXPECT_EQ(s->graphicsSave, 2);
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_GLOBAL_SETTINGS, 0);
}

TEST_F(SettingsDialogTest, ApplicationsChoiceIsWrittenAtOnce) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    // The current hooks are copied and only chooseFile is replaced, so the others go on working
    // when the set is put back.
    SessionHooks hooks = GetSessionHooks();
    // Static, because the lambda below captures nothing and could not reach an ordinary local
    // variable.
    static int titleSeen;
    hooks.chooseFile = [](HWND, int titleId, char* path, int size) {
        titleSeen = titleId;
        std::snprintf(path, std::size_t(size), "/usr/bin/firefox");
        return true;
    };
    SetSessionHooks(hooks);
    OnDialog([&](QDialog* d) {
        // The page at index 3 is Applications.
        d->findChild<QTabWidget*>()->setCurrentIndex(3);
        Click(d, "20407");
        EXPECT_EQ(Text(d, "20408"), "/usr/bin/firefox");
        // The sheet is left with Cancel, yet the browser path is found in [TERM] afterwards: it
        // was written when the file was chosen.
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_GLOBAL_SETTINGS, 0);
    EXPECT_EQ(titleSeen, 3015);
    EXPECT_NE(Section("TERM").find("BROWSER=/usr/bin/firefox\n"), std::string::npos);
}

TEST_F(SettingsDialogTest, CommunicationsStoresTheLineAndOffersTheModemActions) {
    // Only COM2 is mapped under [Ports], so the list has to show the mapped device for COM2 and
    // the standard name for COM1.
    WriteSettings("PORT=1\nHOST=Dial\n[Dial]\nnetwork=1\nPhone=555\nBaud=2400\n"
                  "[Ports]\nCOM2=/dev/ttyUSB9\n");
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Communications Setup");
        auto* ports = d->findChild<QComboBox*>("800");
        EXPECT_EQ(ports->itemText(0), "COM1 (/dev/ttyS0)");
        EXPECT_EQ(ports->itemText(1), "COM2 (/dev/ttyUSB9)");
        EXPECT_TRUE(d->findChild<QLabel*>("serialDevices")->text().startsWith("Serial devices: "));
        for (const char* id : {"808", "811"})
            EXPECT_TRUE(d->findChild<QWidget*>(id)->isEnabled()) << id;
        for (const char* id : {"823", "824"})
            EXPECT_FALSE(d->findChild<QWidget*>(id)->isEnabled()) << id;
        EXPECT_EQ(d->findChild<QComboBox*>("801")->currentText(), "2400");
        d->findChild<QComboBox*>("801")->setCurrentIndex(8); // 19.2k
        // The position in the list is not the stored value: entry 1 is kept as parity 2, and entry
        // 2 of the next list as 7 bits.
        d->findChild<QComboBox*>("803")->setCurrentIndex(1); // Even
        d->findChild<QComboBox*>("802")->setCurrentIndex(2); // 7
        SetText(d, "814", "9");
        Click(d, "822");
        EXPECT_FALSE(d->findChild<QWidget*>("801")->isEnabled()) << "TAPI takes over";
        // The second click turns TAPI off again, so that OK takes the speed, parity and data bits
        // set above.
        Click(d, "822");
        Click(d, "1");
    });
    // Options > Setup > Modem is grayed until the modem is built; the
    // dialog itself also runs from the phone directory.
    CommunicationsDialog(hwnd, ctx, 1);
    EXPECT_EQ(ctx->baud, 19200);
    EXPECT_EQ(ctx->parity, 2);
    EXPECT_EQ(ctx->byteSize, 7);
    // The speed belongs to the host and is saved in its section, while the dialling prefix is
    // global and goes to [TERM].
    std::string dial = Section("Dial");
    EXPECT_NE(dial.find("Baud=19200\n"), std::string::npos) << dial;
    EXPECT_NE(Section("TERM").find("PREFIX=9\n"), std::string::npos);
}

TEST_F(SettingsDialogTest, TelephonyLinesAreListedByDeviceId) {
    // Three ports are given and the second is marked as a voice line, which leaves a gap in the
    // device numbers of the lines on offer.
    WriteSettings("PORT=1\nHOST=Dial\n[Dial]\nnetwork=1\nPhone=555\n"
                  "[Ports]\nCOM1=/dev/ttyS0\nCOM2=/dev/null\nCOM3=/dev/ttyS2\n"
                  "[Lines]\nCOM2=voice\n");
    ASSERT_TRUE(Create());
    // Telephony has to be running before the dialog opens, or there would be no lines to list.
    ASSERT_TRUE(TapiStart(ctx, KELVANE_TAPI_LIBRARY));
    // Device numbers count from 0 over all three ports, the voice line included, so COM3 is device
    // 2.
    s->tapiDevice = 2;
    OnDialog([&](QDialog* d) {
        auto* lines = d->findChild<QComboBox*>("823");
        ASSERT_EQ(lines->count(), 2); // the voice line is not offered
        EXPECT_EQ(lines->itemText(0), "COM1 /dev/ttyS0");
        EXPECT_EQ(lines->itemText(1), "COM3 /dev/ttyS2");
        EXPECT_EQ(lines->currentIndex(), 1); // device 2 is the second entry
        lines->setCurrentIndex(0);
        Click(d, "1");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_MODEM_SETUP, 0);
    // The device number is stored, not the position in the list. The first entry is COM1, whose
    // number is 0 as well; for COM3 the two differ, 2 against 1.
    EXPECT_EQ(s->tapiDevice, 0);
    TapiStop(ctx);
}

TEST_F(SettingsDialogTest, SelectModemTakesTheTypesResetString) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    // The modems.ini the program ships.
    std::snprintf(s->programDir, sizeof s->programDir, "%s/", KELVANE_MODEMS_DIR);
    // The order of the cases matters, because the setup string carries over from one to the next.
    // The second case sets the Hayes string, and the last two expect to find it unchanged, for two
    // different reasons.
    struct Case {
        const char* type;
        const char* button;
        const char* setup;
    } cases[] = {
        {"U.S. Robotics Sportster 28.8", "1", "AT&F1E1V1X4Q0&C1&D2&H1&R2&K1"},
        {"Hayes Compatible", "default", "AT&FE1V1X4Q0S0=0"},
        {"Null Modem Cable", "1", "AT&FE1V1X4Q0S0=0"},   // no ModemReset: unchanged
        {"Zoom V.34 Faxmodem", "2", "AT&FE1V1X4Q0S0=0"}, // Cancel
    };
    int reopened = 0;
    for (const Case& c : cases) {
        OnDialog([&](QDialog* d) {
            // The same lambda is called for both dialogs, and the object name tells them apart.
            // The second one is counted and cancelled, so that it does not stay open.
            if (d->objectName() == "TTY") { // the Communications Setup dialog comes back
                reopened++;
                Click(d, "2");
                return;
            }
            EXPECT_EQ(d->windowTitle(), "Select Modem");
            QListWidget* list = List(d, "list");
            auto found = list->findItems(c.type, Qt::MatchExactly);
            // Exactly one match is required, as the first one found is the one selected.
            ASSERT_EQ(found.size(), 1) << c.type;
            list->setCurrentItem(found[0]);
            Click(d, c.button);
        });
        // Noted before the command is sent, so that the second dialog is counted even if it
        // appears before SendMessage returns. It has to come back after Cancel as well.
        int before = reopened;
        SendMessage(hwnd, WM_COMMAND, CMD_CHOOSE_MODEM, 0);
        EXPECT_STREQ(s->modemSetup, c.setup) << c.type;
        EXPECT_TRUE(PumpUntil([&] { return reopened > before; }, 5000)) << c.type;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsDialogTest, NoModemMakesATelnetWindow) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    // Points at the test's own directory, where no modems.ini has been written.
    std::snprintf(s->programDir, sizeof s->programDir, "%s/", dir_.c_str());
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(List(d, "list")->count(), 0);
        Click(d, "nomodem");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_CHOOSE_MODEM, 0);
    // modems.ini is missing here: said, and the list is empty.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "An error occurred processing the following file!\n" + dir_ + "/modems.ini");
    // The window was set up for the host Near with a phone entry of its own; leaving the modem out
    // replaces the port and the name and clears the phone.
    EXPECT_EQ(ctx->port, 255);
    EXPECT_STREQ(s->hostName, "Telnet Default");
    EXPECT_STREQ(s->phone, "");
}

TEST_F(SettingsDialogTest, ExtendedDirectoryListsBbsTxt) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    std::snprintf(s->programDir, sizeof s->programDir, "%s/", dir_.c_str());
    {
        // The inner block closes the stream, so the whole file is on disk before the dialog reads
        // it.
        std::ofstream out(dir_ + "/bbs.txt");
        // The first 54 characters of a line are the name and the rest is the address. Second is
        // shorter than that, so its address is empty. The carriage return is dropped, and the
        // blank line ends the list, which keeps Hidden out.
        out << std::string(54, 'T') << "host.x\r\nSecond\n\nHidden\n";
    }
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Extended Phone Book");
        EXPECT_EQ(Items(List(d, "593")),
                  (std::vector<std::string>{std::string(54, 'T'), "Second"}));
        // Both lists have an entry for each line, even for an empty address, so the same row
        // number fits both.
        EXPECT_EQ(Items(List(d, "594")), (std::vector<std::string>{"host.x", ""}));
        EXPECT_FALSE(List(d, "594")->isVisibleTo(d));
    });
    SendMessage(hwnd, WM_COMMAND, CMD_EXTENDED_DIRECTORY, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsDialogTest, ExtendedDirectoryWithoutTheFileSaysSo) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    std::snprintf(s->programDir, sizeof s->programDir, "%s/", dir_.c_str());
    // No lambda is set here: the message box is all that is expected to appear.
    SendMessage(hwnd, WM_COMMAND, CMD_EXTENDED_DIRECTORY, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "An error occurred processing the following file!\n" + dir_ + "/bbs.txt");
}

} // namespace

namespace {

TEST_F(SettingsDialogTest, DialogsCentreOnTheWindowAndStayOnTheScreen) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The dialog is created but not run, so the test can place it itself and has to delete it at
    // the end.
    QDialog* d = CreateSshSetupDialog(hwnd, ctx);
    MoveWindowTo(hwnd, screen.left() + 40, screen.top() + 30, 500, 400);
    CentreDialog(hwnd, d);
    // The larger of the frame size and the plain size is used in each direction, so the rectangle
    // is never smaller than the dialog itself.
    QRect placed(d->pos(), d->frameSize().expandedTo(d->size()));
    // The window is 500 by 400 and starts 40 right and 30 down, so its centre is at 290 and 230
    // from the screen's corner. Two pixels are allowed for rounding.
    EXPECT_NEAR(placed.center().x(), screen.left() + 40 + 250, 2);
    EXPECT_NEAR(placed.center().y(), screen.top() + 30 + 200, 2);
    // A window mostly off the screen: the dialog is moved back inside.
    MoveWindowTo(hwnd, screen.right() - 20, screen.bottom() - 10, 500, 400);
    CentreDialog(hwnd, d);
    placed = QRect(d->pos(), d->frameSize().expandedTo(d->size()));
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    delete d;
}

} // namespace

namespace {

TEST_F(SettingsDialogTest, ThisHostShowsTheLocalNameAndCopiesIt) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    char name[256] = {};
    // One byte is held back and the buffer starts as zeros, so the name is terminated even when it
    // fills the space given.
    gethostname(name, sizeof name - 1);
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "This Host");
        EXPECT_EQ(Text(d, "671").toStdString(), name);
        Click(d, "683");
        // Read while the dialog is still open, so the copy is made by the click and not on
        // closing.
        EXPECT_EQ(GetClipboardText(), name);
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_THIS_HOST, 0);
}

// Connected, the address is the session socket's own, the one the host
// sees: here a socket bound to 127.0.0.3 before it connected.
TEST_F(SettingsDialogTest, ThisHostShowsTheSessionSocketsAddress) {
    WriteSettings(kHost);
    ASSERT_TRUE(Create());
    Peer peer;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7f000003);
    // Bound before connecting, because the system would otherwise pick the source address itself
    // and the test could not tell it from the usual loopback one. The port stays 0, which lets the
    // system choose a free one.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_port = htons(std::uint16_t(peer.port));
    far.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&far), sizeof far), 0);
    // The session is given the test's own socket in place of one it opened.
    s->netSocket = fd;
    std::string shown;
    OnDialog([&](QDialog* d) {
        shown = Text(d, "670").toStdString();
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_THIS_HOST, 0);
    // Taken back before the close below, so that the session does not keep the number of a closed
    // socket.
    s->netSocket = -1;
    ::close(fd);
    EXPECT_EQ(shown, "127.0.0.3");
}

// The one-line prompt shows its question in the dialog, not only in a title
// bar that cuts it off.
TEST_F(SettingsDialogTest, PromptShowsItsQuestionInTheDialog) {
    const char question[] = "Enter Telnet Network Host Name or IP Address";
    ChooserRequest r{ChooserRequest::Prompt, question, "", "", 0, false, false, false, false};
    QString label, title;
    // The call further down blocks until the dialog closes, so the checks are queued first and run
    // from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        // If there is no such label, the text stays empty and the comparison at the end fails.
        if (auto* l = d->findChild<QLabel*>("question")) label = l->text();
        // Rejecting closes the dialog and makes RunChooserDialog return false.
        d->reject();
    });
    std::string answer;
    EXPECT_FALSE(RunChooserDialog(&r, &answer));
    EXPECT_EQ(title, question);
    EXPECT_EQ(label, question);
}

} // namespace
