/*
 * Takes host sections through LoadHost and SaveHost and checks both sides: the records in memory
 * and the keys on disk. A typical test writes the settings text, names the current host, loads it,
 * and then either compares fields or changes some, saves and reads the file back. The loads of one
 * test share the fixture's records, so a value that a load leaves alone carries over to the next
 * one; tests that must rule this out clear the field or swap in fresh records first.
 */
#include "settings_fixture.h"

#include "app/settings/font_value.h"
#include "app/settings/global_settings.h"
#include "app/settings/host_profile.h"
#include "app/settings/pin_scramble.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>

namespace {

// Adds the two steps that come before most checks. LoadHost is given no name and works on the
// session's hostName, so useHost has to run before it.
class HostTest : public SettingsTest {
  protected:
    void useHost(const char* name) { CopyBounded(s()->hostName, sizeof s()->hostName, name); }
    // Tests that need just the parsed values pass 0 for apply. A failed ASSERT leaves this helper
    // but not the calling test, which then goes on with whatever the records hold.
    void load(const char* name, int apply = 1) {
        useHost(name);
        ASSERT_EQ(LoadHost(ctx(), apply), 1);
    }
};

// A section with only Phone and network=2 loads as a TCP/IP ANSI host on
// port 23, 24 by 80, blue background, white text, the built-in font.
TEST_F(HostTest, SparseSectionLoadsWithEveryDefault) {
    writeText(ini, "[Phone Directory]\n[example]\nPhone=example\nnetwork=2\n");
    load("example");
    // Widening to long long lets fields of different integer types, colours included, share one
    // table and one loop.
    struct Case {
        const char* what;
        long long got, want;
    } cases[] = {
        {"connectionType", ctx()->connectionType, 2},
        {"emulationSetting", ctx()->emulationSetting, 2},
        {"telnetPort", s()->telnetPort, 23},
        {"rows", ctx()->rows, 24},
        {"cols", ctx()->cols, 80},
        {"colorBg", s()->colorBg, RGB(0, 0, 255)},
        {"palette bg", ctx()->palette[14], RGB(0, 0, 255)},
        {"colorFg", s()->colorFg, RGB(255, 255, 255)},
        {"palette fg", ctx()->palette[15], RGB(255, 255, 255)},
        {"colorBold", s()->colorBold, RGB(255, 255, 0)},
        {"colorUnderline", s()->colorUnderline, RGB(255, 0, 0)},
        {"colorBlink", s()->colorBlink, RGB(0, 255, 0)},
        {"colorReverse", s()->colorReverse, RGB(255, 255, 0)},
        {"colorReverseBg", s()->colorReverseBg, RGB(0, 0, 255)},
        {"sshCipher", s()->sshCipher, 3},
        {"posX", s()->posX, -1},
        {"posY", s()->posY, -1},
        {"blockCursor", ctx()->blockCursor, 1},
        {"toneDial", ctx()->toneDial, 1},
        {"autoWrap", ctx()->autoWrap, 1},
        {"flowControl", ctx()->flowControl, 2},
        {"baud", ctx()->baud, 19200},
        {"scrollLines", ctx()->scrollLines, 1000},
        {"byteSize", ctx()->byteSize, 8},
        {"parity", ctx()->parity, 0},
        {"localEcho", ctx()->localEcho, 0},
        {"quickFlags", s()->quickFlags, 0},
        {"font height", ctx()->logFont.lfHeight, 12},
        {"font charset", ctx()->logFont.lfCharSet, 1},
        {"font pitch", ctx()->logFont.lfPitchAndFamily, 1},
        {"font weight", ctx()->logFont.lfWeight, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_STREQ(s()->phone, "example");
    EXPECT_STREQ(s()->keySetName, "DEFAULT");
    EXPECT_STREQ(s()->sshPort, "22");
    EXPECT_STREQ(ctx()->logFont.lfFaceName, "zel_oem");
    EXPECT_STREQ(ctx()->logFont80.lfFaceName, "zel_oem");
    EXPECT_STREQ(ctx()->logFont132.lfFaceName, "zel_132");
    // With no TITLE key the window title falls back to the section name.
    EXPECT_STREQ(s()->windowTitle, "example");
    ASSERT_NE(ctx()->backgroundBrush, nullptr);
}

TEST_F(HostTest, AnswerbackAndTermIdCarryOver) {
    // The second section lacks ANSWERBACK and has an empty TERMID. Neither resets the value loaded
    // from the first, and the save below then writes the inherited values into the second section.
    writeText(ini, "[first]\nANSWERBACK=hello\nTERMID=vt220\n[second]\nPhone=b\nTERMID=\n");
    load("first");
    load("second");
    EXPECT_STREQ(e()->answerback, "hello");
    EXPECT_STREQ(e()->termId, "vt220");
    ASSERT_EQ(SaveHost(ctx()), 1);
    EXPECT_EQ(value("second", "ANSWERBACK"), "hello");
    EXPECT_EQ(value("second", "TERMID"), "vt220");
}

TEST_F(HostTest, ReverseBackgroundDefaultsToBackground) {
    writeText(ini, "[h]\nbg=1,2,3\n[i]\nbg=1,2,3\nrev_color_bg=9,9,9\nrev_color=0,0,0\n");
    load("h");
    // No rev_color_bg is given, so the reverse background follows bg instead of a fixed colour,
    // while the reverse text colour keeps its own default of 255,255,0.
    EXPECT_EQ(s()->colorReverseBg, RGB(1, 2, 3));
    EXPECT_EQ(ctx()->palette[9], RGB(1, 2, 3));
    EXPECT_EQ(s()->colorReverse, RGB(255, 255, 0));
    load("i");
    EXPECT_EQ(s()->colorReverseBg, RGB(9, 9, 9));
    // Slot 8 of the palette holds the reverse text colour and slot 9 its background. A stored
    // 0,0,0 is a real colour here and does not bring back the default.
    EXPECT_EQ(ctx()->palette[8], RGB(0, 0, 0));
}

TEST_F(HostTest, WindowTitle) {
    struct Case {
        const char* section;
        const char* want;
    } cases[] = {{"[h]\nTITLE=\n", "h"}, {"[h]\n", "h"}, {"[h]\nTITLE=My Host\n", "My Host"}};
    for (const Case& c : cases) {
        writeText(ini, c.section);
        // Empties the title left in the shared record, so the result depends on this case's
        // section and not on an earlier load.
        s()->title[0] = '\0';
        load("h", 0);
        EXPECT_STREQ(s()->windowTitle, c.want) << c.section;
    }
}

TEST_F(HostTest, TitleShowsOnTheMainWindow) {
    RegisterWindowClass("SettingsTestMain",
                        [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    // The window has to exist before the load, because LoadHost itself sets the caption. It does
    // so even with apply 0.
    s()->hwndMain = CreateWindowOf("SettingsTestMain", "Kelvane", nullptr, nullptr);
    writeText(ini, "[h]\nTITLE=Shown\n");
    load("h", 0);
    EXPECT_EQ(GetWindowText(s()->hwndMain), "Shown");
    DestroyWindow(s()->hwndMain);
}

TEST_F(HostTest, RangesOfScreenAndLineValues) {
    // Out-of-range values take one of two ways: some are clamped, as MAXROWS=60 to 50 or
    // TELNETPORT=99999 to 65535, and others go back to the default, as MAXROWS=0 to 24 or
    // TELNETPORT=0 to 23. Field width comes before range: MAXROWS=100 is cut to the two digits
    // "10" and gives 10, not the cap of 50, and QUICK=21 is cut to 2.
    struct Case {
        const char* line;
        const char* what;
        // The getters capture nothing, so they convert to plain function pointers and take the
        // records as an argument.
        int (*get)(Records&);
        int want;
    } cases[] = {
        {"MAXROWS=60", "rows capped", [](Records& r) { return r.ctx->rows; }, 50},
        {"MAXROWS=0", "rows below 1", [](Records& r) { return r.ctx->rows; }, 24},
        {"MAXROWS=100", "two digits kept", [](Records& r) { return r.ctx->rows; }, 10},
        {"MAXCOLS=200", "cols capped", [](Records& r) { return r.ctx->cols; }, 132},
        {"MAXCOLS=-5", "cols below 1", [](Records& r) { return r.ctx->cols; }, 80},
        {"SCROLL_LINES=99999", "scrollback", [](Records& r) { return r.ctx->scrollLines; }, 32767},
        {"ByteSize=9", "data bits", [](Records& r) { return int(r.ctx->byteSize); }, 8},
        {"ByteSize=2", "data bits", [](Records& r) { return int(r.ctx->byteSize); }, 8},
        {"Parity=7", "parity", [](Records& r) { return int(r.ctx->parity); }, 4},
        {"FLOWCONTROL=4", "flow", [](Records& r) { return int(r.ctx->flowControl); }, 4},
        {"Baud=115200", "baud", [](Records& r) { return r.ctx->baud; }, 115200},
        {"FSECURETYPE=9", "cipher", [](Records& r) { return r.session->sshCipher; }, 3},
        {"QUICK=21", "one digit", [](Records& r) { return r.session->quickFlags; }, 2},
        {"CURSOR=0", "line cursor", [](Records& r) { return int(r.ctx->blockCursor); }, 0},
        {"TELNETPORT=0", "no port 0", [](Records& r) { return r.session->telnetPort; }, 23},
        {"TELNETPORT=99999", "a TCP port", [](Records& r) { return r.session->telnetPort; }, 65535},
    };
    for (const Case& c : cases) {
        writeText(ini, std::string("[h]\n") + c.line + "\n");
        load("h", 0);
        EXPECT_EQ(c.get(r), c.want) << c.line << ": " << c.what;
    }
}

// Saving a TCP/IP host writes none of the modem keys; those in the file stay.
TEST_F(HostTest, SavingTcpHostLeavesModemKeysAlone) {
    // Kept as one block, so that the search after saving proves the lines unchanged in value,
    // spelling and order at once.
    const char* modemLines = "PIN=\xe4\nBaud=2400\nParity=2\nByteSize=7\nStopBits=1\nTONE="
                             "0\nFLOWCONTROL=5\nPINFLAG=1\nDirect=1\n";
    writeText(ini, std::string("[h]\nnetwork=2\n") + modemLines + "[next]\nPhone=n\n");
    load("h");
    // Memory now differs from the file, 9600 against Baud=2400, and the PIN likewise. If the save
    // wrote modem keys for this host, the block would no longer be found.
    ctx()->baud = 9600;
    CopyBounded(s()->pin, sizeof s()->pin, "1234");
    ASSERT_EQ(SaveHost(ctx()), 1);
    std::string text = readText(ini);
    EXPECT_NE(text.find(modemLines), std::string::npos) << text;
    EXPECT_EQ(value("h", "TELNETPORT"), "23");
    EXPECT_EQ(value("next", "Phone"), "n");
}

// Builds the key order expected in a freshly written section. TELNETPORT appears only for TCP/IP
// and the group from PIN to Direct only for a modem, while FONT closes the list in both cases. A
// new key that is written unconditionally has to be added here at its place in the writing order.
std::vector<std::string> savedOrder(bool modem) {
    std::vector<std::string> keys = {"Title", "ANSWERBACK", "KEYNAME"};
    if (!modem) keys.push_back("TELNETPORT");
    for (const char* k : {"NOAPPMODE",
                          "FSECURE",
                          "TERMID",
                          "BOLDOVERRIDE",
                          "SCANCODES",
                          "TBI",
                          "LMC",
                          "QUICK",
                          "FIREWALL",
                          "TIME",
                          "CURSOR",
                          "MAXROWS",
                          "MAXCOLS",
                          "SCRIPT",
                          "Phone",
                          "SUFFIX",
                          "BackSpace",
                          "SCROLL_LINES",
                          "NEWLINE",
                          "AUTOWRAP",
                          "Duplex",
                          "network",
                          "emulation",
                          "Deslogin",
                          "FORCECR",
                          "FORCELF",
                          "LINEMODE",
                          "bg",
                          "fg",
                          "bold_color",
                          "underscore_color",
                          "blink_color",
                          "rev_color",
                          "rev_color_bg"})
        keys.push_back(k);
    if (modem)
        for (const char* k : {"PIN", "TONE", "FLOWCONTROL", "Baud", "Parity", "ByteSize",
                              "StopBits", "PINFLAG", "Direct"})
            keys.push_back(k);
    keys.push_back("FONT");
    return keys;
}

TEST_F(HostTest, SaveOrder) {
    for (bool modem : {false, true}) {
        std::filesystem::remove(ini);
        writeText(ini, std::string("[h]\nnetwork=") + (modem ? "1" : "2") + "\n");
        load("h");
        // An empty title is not written, so one is set to make Title appear in the list.
        CopyBounded(s()->title, sizeof s()->title, "T");
        // A null key drops the whole section. Otherwise the network line written above would keep
        // its old place at the top, and the file would not show the order in which SaveHost
        // creates the keys.
        ProfileWriteString("h", nullptr, nullptr, ini.c_str());
        ASSERT_EQ(SaveHost(ctx()), 1);
        EXPECT_EQ(ProfileKeyNames("h", ini.c_str()), savedOrder(modem))
            << (modem ? "modem" : "TCP/IP");
        // The dial prefix is shared by the hosts, so it goes to TERM and not into the host's
        // section.
        EXPECT_EQ(ProfileKeyNames("TERM", ini.c_str()), std::vector<std::string>{"PREFIX"});
    }
}

TEST_F(HostTest, EmptyTitleIsNotWritten) {
    writeText(ini, "[h]\nTITLE=old\n");
    load("h");
    s()->title[0] = '\0';
    ASSERT_EQ(SaveHost(ctx()), 1);
    // Clearing the title in memory leaves the stored one in place; saving is no way to erase it.
    EXPECT_EQ(value("h", "TITLE"), "old");
}

TEST_F(HostTest, SavedColoursComeFromTheColourTable) {
    writeText(ini, "[h]\nbg=1,1,1\n");
    load("h");
    // Changes the palette but not colorBg, which still holds 1,1,1 from the load. The saved 7,8,9
    // shows that a colour change reaches the file through the palette, not through the session's
    // colour fields.
    ctx()->palette[14] = RGB(7, 8, 9);
    ctx()->palette[9] = RGB(4, 5, 6);
    ASSERT_EQ(SaveHost(ctx()), 1);
    EXPECT_EQ(value("h", "bg"), "7,8,9");
    EXPECT_EQ(value("h", "rev_color_bg"), "4,5,6");
    EXPECT_EQ(value("h", "fg"), "255,255,255");
}

TEST_F(HostTest, SaveAndLoadRoundTrip) {
    writeText(ini, "[h]\nnetwork=1\n");
    load("h");
    ctx()->rows = 40;
    ctx()->cols = 132;
    ctx()->baud = 38400;
    ctx()->parity = 2;
    CopyBounded(s()->phone, sizeof s()->phone, "555-1234");
    CopyBounded(s()->dialPrefix, sizeof s()->dialPrefix, "9");
    CopyBounded(s()->pin, sizeof s()->pin, "0042#");
    CopyBounded(e()->answerback, sizeof e()->answerback, "kelv");
    // FONT is saved from logFont80, not from logFont. The load further down brings the same font
    // back in logFont, while logFont132 keeps the built-in face.
    ctx()->logFont80.lfHeight = -15;
    CopyBounded(ctx()->logFont80.lfFaceName, sizeof ctx()->logFont80.lfFaceName, "zel_vga");
    ASSERT_EQ(SaveHost(ctx()), 1);
    EXPECT_EQ(value("TERM", "PREFIX"), "9");
    EXPECT_NE(value("h", "PIN"), "0042#") << "the PIN is not stored readable";

    Records fresh;
    // Swapping in empty records makes sure that the values checked below come from the file. The
    // settings path lived in the old records too, so it must be set again before loading.
    std::swap(r, fresh);
    CopyBounded(s()->iniPath, sizeof s()->iniPath, ini.c_str());
    load("h");
    EXPECT_EQ(ctx()->rows, 40);
    EXPECT_EQ(ctx()->cols, 132);
    EXPECT_EQ(ctx()->baud, 38400);
    EXPECT_EQ(ctx()->parity, 2);
    EXPECT_STREQ(s()->phone, "555-1234");
    EXPECT_STREQ(s()->pin, "0042#");
    EXPECT_STREQ(e()->answerback, "kelv");
    EXPECT_EQ(ctx()->logFont.lfHeight, -15);
    EXPECT_STREQ(ctx()->logFont.lfFaceName, "zel_vga");
    EXPECT_STREQ(ctx()->logFont132.lfFaceName, "zel_132");
}

TEST_F(HostTest, PinRoundTripsThroughTheFile) {
    // Picks characters that a settings file treats specially: outer blanks and quotes, which
    // profile functions strip from a plain value, and the signs ; = [ ] that have a meaning in the
    // syntax.
    const std::string pins[] = {
        "1234", "0", "*67#,,9", " 12 ", "\"quoted\"", "p@ss;word=[x]", std::string(49, '7')};
    for (const std::string& pin : pins) {
        writeText(ini, "[m]\nnetwork=1\n");
        load("m", 0);
        CopyBounded(s()->pin, sizeof s()->pin, pin.c_str());
        ASSERT_EQ(SaveHost(ctx()), 1);
        std::string stored = value("m", "PIN");
        // The stored form must hold no blanks, quotes or digits. Without the first two, reading
        // the value back cannot trim it.
        EXPECT_EQ(stored.find_first_of(" \t\"'0123456789"), std::string::npos) << pin;
        // Cleared so that the PIN compared below has to come from the file and not from the copy
        // still in memory.
        s()->pin[0] = '\0';
        load("m", 0);
        EXPECT_EQ(std::string(s()->pin), pin);
    }
}

// One function serves both ways, for saving and for loading, so applying it twice must give back
// the input.
TEST_F(HostTest, PinScrambleIsItsOwnInverse) {
    char once[64], twice[64];
    ScramblePin("0123456789*#", once, sizeof once);
    ScramblePin(once, twice, sizeof twice);
    EXPECT_STRNE(once, "0123456789*#");
    EXPECT_STREQ(twice, "0123456789*#");
    // A size of 4 leaves room for three characters and the terminating zero, so "123456" is cut to
    // three.
    ScramblePin("123456", once, 4);
    EXPECT_EQ(std::strlen(once), 3u) << "cut to the buffer";
}

TEST_F(HostTest, FontFallsBackToScreenKeyThenBuiltIn) {
    const char* screenKey = "";
    int width = GetFrameMetric(FrameMetric::ScreenWidth);
    // Must agree with the choice made by the code under test: up to 640 wide is SMALLFONT, 641 to
    // 800 is MEDIUMFONT, and wider is LARGEFONT. A screen 1024 wide thus reads LARGEFONT.
    screenKey = width <= 640 ? "SMALLFONT" : width <= 800 ? "MEDIUMFONT" : "LARGEFONT";
    // Goes down the fallback chain: a well-formed FONT wins, a missing or malformed one such as
    // 1,2,3[bad] gives way to the screen key in TERM, and if that is unreadable or absent the
    // built-in font is used. The @ stands for the screen key's name.
    struct Case {
        const char* text;
        const char* wantFace;
    } cases[] = {
        {"[h]\nFONT=-16,0,0,0,700,0,0,0,255,0,0,0,49[zel_vga]\n", "zel_vga"},
        {"[h]\n[TERM]\n@=-13,0,0,0,400,0,0,0,0,0,0,0,1[screenface]\n", "screenface"},
        {"[h]\nFONT=1,2,3[bad]\n[TERM]\n@=-13,0,0,0,400,0,0,0,0,0,0,0,1[screenface]\n",
         "screenface"},
        {"[h]\nFONT=junk\n[TERM]\n@=junk\n", "zel_oem"},
        {"[h]\n[TERM]\nNOTTHISKEY=-13,0,0,0,400,0,0,0,0,0,0,0,1[other]\n", "zel_oem"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The last case has no @ on purpose: its font sits under a key that is never asked for, so
        // the text stays as it is.
        size_t at = text.find('@');
        if (at != std::string::npos) text.replace(at, 1, screenKey);
        writeText(ini, text);
        load("h");
        EXPECT_STREQ(ctx()->logFont.lfFaceName, c.wantFace) << text;
        EXPECT_STREQ(ctx()->logFont132.lfFaceName, "zel_132");
    }
    // Still the state after the last case, where the built-in font of height 12 was loaded.
    EXPECT_EQ(ctx()->logFont.lfHeight, 12);
}

TEST_F(HostTest, SaveFontWritesOnlyFont) {
    writeText(ini, "[h]\nPhone=x\n");
    load("h");
    // Orientation is the fourth number of the value. Setting 900 here and expecting 0 shows that
    // the field is not copied from the font.
    ctx()->logFont80.lfOrientation = 900;
    ASSERT_EQ(SaveHostFont(ctx()), 1);
    EXPECT_EQ(ProfileKeyNames("h", ini.c_str()), (std::vector<std::string>{"Phone", "FONT"}));
    // The numbers follow the order of LOGFONT: height 12 comes first, character set 1 is the ninth
    // and pitch 1 the thirteenth, with the face name in brackets.
    EXPECT_EQ(value("h", "FONT"), "12,0,0,0,0,0,0,0,1,0,0,0,1[zel_oem]")
        << "orientation written as 0";
}

TEST_F(HostTest, SaveWindowPositionFromTheWindow) {
    RegisterWindowClass("SettingsTestMain",
                        [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    s()->hwndMain = CreateWindowOf("SettingsTestMain", "Kelvane", nullptr, nullptr);
    MoveWindowTo(s()->hwndMain, 30, 40, 200, 100);
    writeText(ini, "[h]\n");
    load("h", 0);
    ASSERT_EQ(SaveWindowPosition(ctx()), 1);
    // Compares with where the window really is and not with the 30, 40 asked for, so the test
    // holds even if it was placed elsewhere.
    RECT rect = GetWindowRect(s()->hwndMain);
    EXPECT_EQ(s()->posX, rect.left);
    EXPECT_EQ(s()->posY, rect.top);
    EXPECT_EQ(value("h", "PosX"), std::to_string(rect.left));
    EXPECT_EQ(value("h", "PosY"), std::to_string(rect.top));
    DestroyWindow(s()->hwndMain);
}

TEST_F(HostTest, SelectHostMakesItCurrent) {
    writeText(ini, "[TERM]\nHOST=a\n[a]\nPhone=1\n[b]\nPhone=2\n");
    // Selecting does three things at once: it changes the current name, loads that section and
    // records the choice as HOST in TERM. An empty name is refused with 0.
    ASSERT_EQ(SelectHost(ctx(), "b", 1), 1);
    EXPECT_STREQ(s()->hostName, "b");
    EXPECT_STREQ(s()->phone, "2");
    EXPECT_EQ(value("TERM", "HOST"), "b");
    EXPECT_EQ(SelectHost(ctx(), "", 1), 0);
}

TEST_F(HostTest, ApplyHostSetsTheScreen) {
    writeText(ini, "[TERM]\nAnsiColor2=3,3,3\n[h]\nfg=1,1,1\nbold_color=2,2,2\n");
    ctx()->toolbarOn = 1;
    load("h", 1);
    // Applying fills the palette from two places: slot 2 comes from AnsiColor2 in the shared TERM
    // section, slots 15 and 10 from the host's own fg and bold_color.
    EXPECT_EQ(ctx()->palette[2], RGB(3, 3, 3));
    EXPECT_EQ(ctx()->palette[15], RGB(1, 1, 1));
    EXPECT_EQ(ctx()->palette[10], RGB(2, 2, 2));
    EXPECT_EQ(ctx()->palette[13], RGB(0, 0, 255));
    EXPECT_EQ(ctx()->toolbarHeight, 44 + GetFrameMetric(FrameMetric::BorderHeight));
    EXPECT_EQ(s()->screenWidth, GetFrameMetric(FrameMetric::ScreenWidth));
    ctx()->toolbarOn = 0;
    // A static can be used by the lambda without a capture. It outlives the test, hence the reset
    // on the next line, which keeps the count right when the test is repeated in one process.
    static int hookCalls;
    hookCalls = 0;
    SetHostApplyHook([](TerminalContext*) { ++hookCalls; });
    ApplyHost(ctx());
    // The hook is set outside the fixture's records, so it is taken out again before another test
    // applies a host.
    SetHostApplyHook(nullptr);
    EXPECT_EQ(ctx()->toolbarHeight, 0);
    EXPECT_EQ(hookCalls, 1);
}

TEST_F(HostTest, NoCurrentHostLoadsNothing) {
    s()->hostName[0] = '\0';
    EXPECT_EQ(LoadHost(ctx(), 1), 0);
    EXPECT_EQ(SaveHost(ctx()), 0);
    // A save without a current host must not even create the file.
    EXPECT_FALSE(exists(ini));
}

} // namespace

namespace {

// The options newer than the stored files: a host saved with an option at
// its default keeps its section as it was; once set, the key is written,
// and turning the option off again writes the off value over it.
TEST_F(HostTest, OptionKeysAreWrittenOnlyOnceChanged) {
    using Field = int& (*)(TerminalContext*);
    struct Case {
        const char* key;
        Field field;
    } cases[] = {
        {"BRACKETPASTE",
         [](TerminalContext* c) -> int& { return c->emulator->bracketedPasteAllowed; }},
        {"ALTSCREEN", [](TerminalContext* c) -> int& { return c->emulator->altScreenAllowed; }},
        {"REVERSESWAP", [](TerminalContext* c) -> int& { return c->emulator->reverseSwapsColors; }},
        {"ALTESC", [](TerminalContext* c) -> int& { return c->session->altSendsEscape; }},
        {"UTF8", [](TerminalContext* c) -> int& { return c->emulator->utf8Mode; }},
        {"XTERMSEQ", [](TerminalContext* c) -> int& { return c->emulator->xtermSequences; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::filesystem::remove(ini);
        writeText(ini, "[h]\nnetwork=2\n");
        load("h");
        EXPECT_EQ(c.field(ctx()), 0);
        ASSERT_EQ(SaveHost(ctx()), 1);
        auto keys = ProfileKeyNames("h", ini.c_str());
        EXPECT_EQ(std::count(keys.begin(), keys.end(), std::string(c.key)), 0);
        c.field(ctx()) = 1;
        ASSERT_EQ(SaveHost(ctx()), 1);
        EXPECT_EQ(value("h", c.key), "1");
        load("h");
        EXPECT_EQ(c.field(ctx()), 1);
        c.field(ctx()) = 0;
        ASSERT_EQ(SaveHost(ctx()), 1);
        // Leaving the key out at this point would not do: the earlier 1 would stay in the file and
        // turn the option on again at the next load.
        EXPECT_EQ(value("h", c.key), "0");
    }
}

} // namespace
