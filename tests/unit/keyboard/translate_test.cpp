// Keys pressed as the platform reports them, and the bytes that reach the
// wire, for the emulations and modes that change them.
#include "keyboard_fixture.h"

#include <Qt>
#include <cstring>

namespace {

using Setup = void (*)(TerminalContext*);

// One row of the table below: setup changes the context, the emulator or the session, then the key
// is pressed with its modifiers and typed characters, and everything that reached the wire is
// compared with the expected bytes. The key and modifiers are given as Qt reports them, so a row
// covers the whole way from the platform key to the sent bytes.
struct WireCase {
    const char* what;
    Setup setup;
    int qtKey;
    unsigned mods;
    const char* typed; // characters the key types
    // A std::string, because some keys send zero bytes; those rows build it with Bytes and a
    // length, as a plain literal would end at the first zero.
    std::string wire;
};

// Changes nothing: the fixture's own defaults serve as the VT100 case.
void vt100(TerminalContext*) {}
void appKeypad(TerminalContext* c) {
    c->emulator->keypadApp = 1;
}
// noAppMode overrules the application keypad: keypad 1 sends 0x05 again instead of ESC O q.
void appKeypadNoAppMode(TerminalContext* c) {
    c->emulator->keypadApp = 1;
    c->session->noAppMode = 1;
}
void numLockOn(TerminalContext* c) {
    KeyboardStateOf(c)->numLockOn = 1;
}
// NumLock wins over the application keypad, so keypad 0 sends the digit and not ESC O p.
void appKeypadNumLock(TerminalContext* c) {
    appKeypad(c);
    numLockOn(c);
}
void appCursor(TerminalContext* c) {
    c->emulator->cursorKeysApp = 1;
}
// The setting in the context and the emulator's current emulation are separate fields and are
// changed together, here and in the other emulation setups.
void vt52(TerminalContext* c) {
    c->emulationSetting = EMU_VT52;
    c->emulator->emulation = EMU_VT52;
    c->emulator->vt52Mode = 1;
}
void vt52AppKeypad(TerminalContext* c) {
    vt52(c);
    c->emulator->keypadApp = 1;
}
// With c1Controls on, the two-byte introducers shrink to one byte: ESC [ becomes 0x9b, as in Up,
// and ESC O becomes 0x8f, as in F1.
void vt220EightBit(TerminalContext* c) {
    c->emulationSetting = EMU_VT220;
    c->emulator->emulation = EMU_VT220;
    c->emulator->c1Controls = 1;
}
void backSpaceDel(TerminalContext* c) {
    c->backSpaceSendsDel = 1;
}
void newLine1(TerminalContext* c) {
    c->newLineSend = 1;
}
// With 2 a typed Return leaves as LF alone, while 1 sends CR LF. The setting touches the typed
// character, not the text of special keys such as Up.
void newLine2(TerminalContext* c) {
    c->newLineSend = 2;
}
// Here Return becomes five bytes, CR and LF with zeros before, between and after them.
void tcpNewLineMode(TerminalContext* c) {
    c->emulator->newLineMode = 1;
}
// 255 is telnet's IAC byte and has to be doubled on TCP/IP, the default of these tests; a modem
// line has no such escape and sends it once.
void modem(TerminalContext* c) {
    c->connectionType = 1;
}
void answerback(TerminalContext* c) {
    std::strcpy(c->emulator->answerback, "kelvane-42");
}
// The flag that loading the WORDPERFECT key set turns on. Alt+a then sends ESC ESC N a, where it
// otherwise sends nothing.
void wordPerfect(TerminalContext* c) {
    c->session->swallowSysKeys = 1;
}
void ansi(TerminalContext* c) {
    c->emulationSetting = EMU_ANSI;
    c->emulator->emulation = EMU_ANSI;
}

// Some expected strings are split in two, such as "\x1b" and "A", because a hex escape takes in
// every hex digit that follows it: "\x1bA" would be read as one number. "\x1b[A" needs no split,
// since "[" is not a hex digit.
const WireCase wireCases[] = {
    {"VT100 keypad 1, NumLock off", vt100, Qt::Key_End, KEYMOD_KEYPAD, "", "\x05"},
    {"keypad 1, application keypad", appKeypad, Qt::Key_End, KEYMOD_KEYPAD, "", "\x1bOq"},
    {"keypad 0, application keypad", appKeypad, Qt::Key_Insert, KEYMOD_KEYPAD, "", "\x1bOp"},
    {"keypad 1, application keypad, NOAPPMODE", appKeypadNoAppMode, Qt::Key_End, KEYMOD_KEYPAD, "",
     "\x05"},
    {"keypad 1, NumLock on", numLockOn, Qt::Key_1, KEYMOD_KEYPAD, "1", "1"},
    {"keypad +, NumLock on", numLockOn, Qt::Key_Plus, KEYMOD_KEYPAD, "+", ","},
    {"keypad -, application keypad", appKeypad, Qt::Key_Minus, KEYMOD_KEYPAD, "-", "\x1bOm"},
    {"keypad Enter, application keypad", appKeypad, Qt::Key_Enter, KEYMOD_KEYPAD, "\r", "\x1bOM"},
    {"keypad /", vt100, Qt::Key_Slash, KEYMOD_KEYPAD, "/", "/"},
    {"Ctrl+keypad *", vt100, Qt::Key_Asterisk, KEYMOD_KEYPAD | KEYMOD_CONTROL, "*", "*"},
    {"keypad 0, NumLock on, application keypad", appKeypadNumLock, Qt::Key_0, KEYMOD_KEYPAD, "0",
     "0"},
    {"Up", vt100, Qt::Key_Up, 0, "", "\x1b[A"},
    {"Up, application cursor keys", appCursor, Qt::Key_Up, 0, "", "\x1bOA"},
    {"Up, VT52 mode", vt52, Qt::Key_Up, 0, "",
     "\x1b"
     "A"},
    {"F1, VT52 mode", vt52, Qt::Key_F1, 0, "", "\x1bP"},
    {"VT52 keypad 5, application keypad", vt52AppKeypad, Qt::Key_Clear, KEYMOD_KEYPAD, "",
     "\x1b?u"},
    {"VT220 8-bit Up", vt220EightBit, Qt::Key_Up, 0, "",
     "\x9b"
     "A"},
    {"VT220 8-bit F1", vt220EightBit, Qt::Key_F1, 0, "", "\x8fP"},
    {"Del", vt100, Qt::Key_Delete, 0, "\x7f", "\x7f"},
    {"Del in ANSI", ansi, Qt::Key_Delete, 0, "\x7f", "\x7f"},
    {"Backspace", vt100, Qt::Key_Backspace, 0, "\b", "\b"},
    {"Backspace, BackSpace=1", backSpaceDel, Qt::Key_Backspace, 0, "\b", "\x7f"},
    {"Return", vt100, Qt::Key_Return, 0, "\r", "\r"},
    {"Return, NEWLINE=1", newLine1, Qt::Key_Return, 0, "\r", "\r\n"},
    {"Return, NEWLINE=2", newLine2, Qt::Key_Return, 0, "\r", "\n"},
    {"Up keeps its text, NEWLINE=2", newLine2, Qt::Key_Up, 0, "", "\x1b[A"},
    {"Return, TCP/IP new-line mode", tcpNewLineMode, Qt::Key_Return, 0, "\r",
     Bytes("\0\r\0\n\0", 5)},
    {"Shift+F3", vt100, Qt::Key_F3, KEYMOD_SHIFT, "", "\x1b[25"},
    {"Ctrl+F3", vt100, Qt::Key_F3, KEYMOD_CONTROL, "", "\x1b[5"},
    {"F13", vt100, Qt::Key_F13, 0, "", "\x1b[25~"},
    {"F21 has no text", vt100, Qt::Key_F21, 0, "", ""},
    {"Tab", vt100, Qt::Key_Tab, 0, "\t", "\t"},
    {"Esc", vt100, Qt::Key_Escape, 0, "\x1b", "\x1b"},
    {"letter", vt100, Qt::Key_P, 0, "p", "p"},
    {"Ctrl+Space", vt100, Qt::Key_Space, KEYMOD_CONTROL, " ", Bytes("\0", 1)},
    {"Ctrl+2", vt100, Qt::Key_2, KEYMOD_CONTROL, "", Bytes("\0", 1)},
    {"Ctrl+Backspace sends one BS", vt100, Qt::Key_Backspace, KEYMOD_CONTROL, "\b", "\b"},
    {"Ctrl+keypad Enter sends one CR", vt100, Qt::Key_Enter, KEYMOD_KEYPAD | KEYMOD_CONTROL, "\r",
     "\r"},
    {"Ctrl+Break sends the answer-back", answerback, Qt::Key_Pause, KEYMOD_CONTROL, "",
     "kelvane-42"},
    {"Alt-meta Alt+a", wordPerfect, Qt::Key_A, KEYMOD_ALT, "a", "\x1b\x1bNa"},
    {"Alt-meta Alt+Shift+a", wordPerfect, Qt::Key_A, KEYMOD_ALT | KEYMOD_SHIFT, "A", "\x1b\x1bNA"},
    {"Alt+a without Alt-meta", vt100, Qt::Key_A, KEYMOD_ALT, "a", ""},
    {"Alt+F3 has no Alt variant", vt100, Qt::Key_F3, KEYMOD_ALT, "", ""},
    {"typed 255 on TCP/IP is doubled", vt100, Qt::Key_ydiaeresis, 0, "\xff", "\xff\xff"},
    {"typed 255 on a modem line", modem, Qt::Key_ydiaeresis, 0, "\xff", "\xff"},
    {"modem Up", modem, Qt::Key_Up, 0, "", "\x1b[A"},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of WireCase; without it
// a failing row would be printed as raw bytes of the struct.
void PrintTo(const WireCase& c, std::ostream* os) {
    *os << c.what;
}

// WithParamInterface adds the parameter to a fixture that already derives from the test base
// class; TestWithParam would bring in that base a second time.
class KeysOnTheWire : public KeyboardTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(KeysOnTheWire, SendsTheExpectedBytes) {
    const WireCase& c = GetParam();
    // This runs after the fixture's SetUp and before the key, so it overrides the defaults for
    // this row only.
    c.setup(ctx.get());
    Press(c.qtKey, c.mods, c.typed);
    EXPECT_EQ(Sink().wire, c.wire) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, KeysOnTheWire, ::testing::ValuesIn(wireCases),
                         [](const ::testing::TestParamInfo<WireCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "keypad +, NumLock on" turns into "keypad____NumLock_on".
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum((unsigned char)*p) ? *p : '_';
                             // Different descriptions can collapse to the same name and names must
                             // be unique, hence the index. Inserting a row renames the tests after
                             // it.
                             return name + "_" + std::to_string(info.index);
                         });

TEST_F(KeyboardTest, UserRedefinedDelKeepsItsText) {
    KeyTableEntry* del = FindKeyEntry(46);
    std::strcpy(del->text, "^[[3~");
    // Marks variant 0 as redefined, the mask that loading a one-variant line from a key set gives.
    // The typed 0x7f must then not be sent, as it is for an untouched Del.
    del->definedVariants = 1;
    Press(Qt::Key_Delete, 0, "\x7f");
    EXPECT_EQ(Sink().wire, "\x1b[3~");
}

// In this emulation a redefined text of the form ESC [ number z is not sent. Its number, 3 here,
// arrives as the second value of a posted command.
TEST_F(KeyboardTest, ScoAnsiWindowSwitchKeySendsNothing) {
    ctx->emulationSetting = EMU_SCO_ANSI;
    emu->emulation = EMU_SCO_ANSI;
    KeyTableEntry* f5 = FindKeyEntry(116);
    std::strcpy(f5->text, "^[[3z");
    f5->definedVariants = 1;
    Press(Qt::Key_F5);
    EXPECT_EQ(Sink().wire, "");
    auto cmds = commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, 936u);
    EXPECT_EQ(cmds[0].second, 3);
}

TEST_F(KeyboardTest, LocalLineEditingSendsTheEditedLineOnce) {
    emu->lineMode = 1;
    Press(Qt::Key_A, 0, "a");
    Press(Qt::Key_B, 0, "b");
    Press(Qt::Key_Backspace, 0, "\b");
    Press(Qt::Key_C, 0, "c");
    EXPECT_EQ(Sink().wire, "") << "nothing leaves before Return";
    Press(Qt::Key_Return, 0, "\r");
    // The line leaves on Return without the b that Backspace took out, and with CR LF behind it.
    EXPECT_EQ(Sink().wire, "ac\r\n");
    // One string means the line went out in a single call, not character by character.
    ASSERT_EQ(Sink().strings.size(), 1u);
    // Backspace rubs out on the screen with BS, blank, BS.
    EXPECT_EQ(Sink().local, "ab\b \bc\r\n");
    EXPECT_EQ(emu->lineModeLength, 0);
}

// The 255 characters that fit are followed by one more, which starts the buffer again and leaves a
// length of 1.
TEST_F(KeyboardTest, LineBufferRestartsAfter255Characters) {
    emu->lineMode = 1;
    for (int i = 0; i < 256; ++i)
        Type('x');
    EXPECT_EQ(emu->lineModeLength, 1);
}

TEST_F(KeyboardTest, NoSessionReturnConnectsOnceAndF1OpensHelp) {
    ctx->connected = 0;
    Press(Qt::Key_Return, 0, "\r");
    auto cmds = commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, 305u);
    Press(Qt::Key_F1);
    EXPECT_EQ(Sink().helpOpened, 1);
    Press(Qt::Key_P, 0, "p");
    EXPECT_EQ(Sink().wire, "");
    // Return's command is still in the list, so a count of 1 shows that F1 and p posted nothing.
    EXPECT_EQ(commands().size(), 1u);
}

TEST_F(KeyboardTest, ScanCodesShownWithoutSession) {
    ctx->connected = 0;
    session->showScanCodes = 1;
    Press(Qt::Key_Q, 0, "q");
    // 16 is the scan code of Q and 113 the code of the typed "q".
    EXPECT_EQ(Sink().status, "Scan Code = 16, Key=113");
}

TEST_F(KeyboardTest, LockedKeyboardAndNetworkCallSwallowKeys) {
    emu->keyboardLocked = 1;
    Press(Qt::Key_A, 0, "a");
    // Unlocked before the second key, so that the network call alone has to swallow it.
    emu->keyboardLocked = 0;
    session->networkCallActive = 1;
    Press(Qt::Key_Up);
    EXPECT_EQ(Sink().wire, "");
}

// A DECUDK string as the emulator leaves it: clear parameter, modifier
// parameter and body.
void hostDefinition(EmulatorState* emu, int clear, int modifier, const char* body) {
    emu->dcsKind = 2;
    emu->dcsParams[0] = clear;
    emu->dcsParams[1] = 0;
    emu->dcsParams[2] = modifier;
    // The copy is not bounded: callers keep the body within dcsData, and the longest case is cut
    // to 1020 characters.
    std::strcpy(reinterpret_cast<char*>(emu->dcsData), body);
    emu->dcsLength = int(std::strlen(body));
}

// In "11/414243" the number before the slash names the key, F1, and the hex pairs after it are
// ABC. The zero behind them goes on the wire too.
TEST_F(KeyboardTest, HostDefinedF1SendsItsBytesAndAZero) {
    hostDefinition(emu.get(), 0, 1, "11/414243");
    DefineHostKeys(ctx.get());
    Press(Qt::Key_F1);
    EXPECT_EQ(Sink().wire, Bytes("ABC\0", 4));
    Sink().wire.clear();
    Press(Qt::Key_F1, KEYMOD_SHIFT);
    EXPECT_EQ(Sink().wire, "\x1bOP") << "shifted F1 is not defined";
}

// Modifier 3 selects Alt, where 1 in the test above selects the key alone; plain F1 keeps its
// built-in text.
TEST_F(KeyboardTest, HostDefinedAltF1OnlyChangesAltF1) {
    hostDefinition(emu.get(), 0, 3, "11/414243");
    DefineHostKeys(ctx.get());
    Press(Qt::Key_F1);
    EXPECT_EQ(Sink().wire, "\x1bOP");
    Sink().wire.clear();
    Press(Qt::Key_F1, KEYMOD_ALT);
    EXPECT_EQ(Sink().wire, Bytes("ABC\0", 4));
}

TEST_F(KeyboardTest, HostDefinitionsFilterClearAndBound) {
    // Lower-case hex, junk characters, the Alt-flag numbers and odd digits.
    hostDefinition(emu.get(), 1, 1, "1 7/6a6B7;25/41;99/41;12/414");
    // "1 7/6a6B7" loses its blank and becomes key 17, F6, with the bytes 6a and 6b. The entry for
    // 99 must not stop the one for 12 after it.
    DefineHostKeys(ctx.get());
    Press(Qt::Key_F6);
    EXPECT_EQ(Sink().wire, Bytes("jk\0", 3)) << "the odd digit is dropped";
    Sink().wire.clear();
    Press(Qt::Key_F3, KEYMOD_ALT);
    EXPECT_EQ(Sink().wire, Bytes("A\0", 2)) << "25 is Alt+F3";
    Sink().wire.clear();
    Press(Qt::Key_F2);
    EXPECT_EQ(Sink().wire, Bytes("A\0", 2)) << "\"414\" is one pair and an odd digit";
    // A clear parameter other than 1 drops everything before defining.
    hostDefinition(emu.get(), 0, 1, "13/42");
    DefineHostKeys(ctx.get());
    Sink().wire.clear();
    // The new string names only 13, so F6 falls back to its built-in text.
    Press(Qt::Key_F6);
    EXPECT_EQ(Sink().wire, "\x1bOu");
    // A body far longer than a slot is cut to 255 bytes and the zero.
    std::string huge = "11/";
    for (int i = 0; i < 500; ++i)
        huge += "41";
    // Behind "11/" remain 1017 digits, 508 pairs and one odd digit, well over the 255 that a slot
    // takes.
    hostDefinition(emu.get(), 0, 1, huge.substr(0, 1020).c_str());
    DefineHostKeys(ctx.get());
    EXPECT_EQ(emu->hostKeys[0].lengths[0], 256);
}

TEST_F(KeyboardTest, NumLockTogglesAndFollowsTheProgram) {
    Press(Qt::Key_NumLock);
    EXPECT_EQ(keys()->numLockOn, 1);
    EXPECT_TRUE(GetKeyState(VK_NUMLOCK) & 1) << "the light follows in a VT emulation";
    Press(Qt::Key_NumLock);
    EXPECT_EQ(keys()->numLockOn, 0);
    EXPECT_FALSE(GetKeyState(VK_NUMLOCK) & 1);
    session->pavoKeys = 1;
    // The light was left off above, so finding it still off shows that this call did not touch it.
    SetNumLockState(ctx.get(), 1);
    EXPECT_FALSE(GetKeyState(VK_NUMLOCK) & 1) << "PAVO leaves the light alone";
}

// The same key works as a switch. The first press holds the output and aborts what is under way;
// the second releases it and sends CR LF, to the host and to the local screen alike.
TEST_F(KeyboardTest, AltPauseHoldsAndReleasesOutput) {
    Press(Qt::Key_Pause, KEYMOD_ALT);
    EXPECT_EQ(session->outputHold, 1);
    EXPECT_EQ(Sink().suspended, 1);
    EXPECT_EQ(Sink().abortOutput, 1);
    Press(Qt::Key_Pause, KEYMOD_ALT);
    EXPECT_EQ(session->outputHold, 0);
    EXPECT_EQ(Sink().suspended, 0);
    EXPECT_EQ(Sink().wire, "\r\n");
    EXPECT_EQ(Sink().local, "\r\n");
}

TEST_F(KeyboardTest, KeyboardIndicatorsStayInsideTheKeyState) {
    // 0x14 is VK_CAPITAL, an index into the 256 key states.
    SetKeyboardIndicator(ctx.get(), 0x14, 1);
    EXPECT_TRUE(GetKeyState(VK_CAPITAL) & 1);
    // 70000 lies far outside the key states. The negative numbers are not indexes either: -1
    // suspends output and -2 shows the terminal's name in the status line.
    SetKeyboardIndicator(ctx.get(), 70000, 1); // from the host: ignored
    SetKeyboardIndicator(ctx.get(), -1, 1);
    EXPECT_EQ(Sink().suspended, 1);
    std::strcpy(emu->termId, "VT220");
    SetKeyboardIndicator(ctx.get(), -2, 0);
    EXPECT_EQ(Sink().status, "VT220");
}

TEST_F(KeyboardTest, LocalEchoOfTypedAndSpecialKeys) {
    ctx->localEcho = 1;
    Press(Qt::Key_A, 0, "a");
    Press(Qt::Key_Up);
    Press(Qt::Key_Backspace, 0, "\b");
    Press(Qt::Key_Return, 0, "\r");
    // Backspace is echoed as BS, blank, BS; Up adds nothing.
    EXPECT_EQ(Sink().local, "a\b \b\r\n") << "escape sequences are not echoed";
}

TEST_F(KeyboardTest, NestedTypedCharactersKeepTheirOrder) {
    // A character typed while the queue drains (from the message pump) is
    // only queued; the outer drain sends it after the first.
    static TerminalContext* nested;
    // The replacement function below captures nothing, so it reaches the context through a static.
    nested = ctx.get();
    // Starts from the current operations and swaps just one, so the others keep working as before.
    KeyboardOutput out = KeyOut();
    out.sendHostByte = [](TerminalContext* c, unsigned char b) {
        Sink().wire += char(b);
        // Runs while "a" is still being sent, just as a key arriving from the message pump would.
        if (b == 'a') SendTypedChar(nested, 'b');
        (void)c;
        return 1;
    };
    SetKeyboardOutput(&out);
    SendTypedChar(ctx.get(), 'a');
    EXPECT_EQ(Sink().wire, "ab");
    // The outer drain must leave the queue empty by both its count and its head, or the next key
    // would find stale entries.
    EXPECT_EQ(ctx->keyQueueCount, 0);
    EXPECT_EQ(ctx->keyQueueHead, nullptr);
}

TEST_F(KeyboardTest, ScoAltF9AndAltF11) {
    ctx->emulationSetting = EMU_SCO_ANSI;
    emu->emulation = EMU_SCO_ANSI;
    // Five bars put ^[[^ in variant 5, the Alt one. Its final caret has to reach the wire,
    // although plain conversion drops a caret at the end of a text.
    std::strcpy(FindKeyEntry(120)->text, "^[Ow|||||^[[^");
    std::strcpy(FindKeyEntry(122)->text, "^[Oy|||||^[k");
    Press(Qt::Key_F9, KEYMOD_ALT);
    EXPECT_EQ(Sink().wire, "\x1b[^");
    Sink().wire.clear();
    Press(Qt::Key_F11, KEYMOD_ALT);
    // The blank is not in the key's text; it is added for this key.
    EXPECT_EQ(Sink().wire, "\x1bk ");
}

TEST_F(KeyboardTest, Lk450ExtraKeys) {
    session->lk450Keyboard = 1;
    // Virtual key 255 with scan code 61 is F13; with 78 it is "Cut".
    Route(WM_KEYDOWN, 255, LPARAM(1 | (61u << 16)));
    // Both keys share virtual key 255, so the scan code, from bit 16 up in the key data, is all
    // that tells them apart.
    Route(WM_KEYDOWN, 255, LPARAM(1 | (78u << 16)));
    EXPECT_EQ(Sink().wire, "\x1b[25~\x1b[35~");
}

} // namespace
