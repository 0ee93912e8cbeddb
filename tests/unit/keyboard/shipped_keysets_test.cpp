// The key sets of the shipped settings file against what the terminfo
// entries of their terminal types declare (read with infocmp at test time),
// and Alt sends ESC.
#include "keyboard_fixture.h"

#include "app/keyboard/keysets.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"

#include <QProcess>
#include <Qt>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A terminfo string value as bytes: \E, ^X, \\, \^, \, \: and octal.
std::string terminfoBytes(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '^' && i + 1 < v.size()) {
            char n = v[++i];
            out += n == '?' ? char(127) : char(n & 0x1f);
        } else if (c == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            if (n == 'E' || n == 'e') {
                out += '\x1b';
            } else if (n >= '0' && n <= '7') {
                int value = 0, digits = 0;
                for (; digits < 3 && i < v.size() && v[i] >= '0' && v[i] <= '7'; ++digits, ++i)
                    value = value * 8 + (v[i] - '0');
                --i;
                out += char(value == 0 ? 0200 : value);
            } else if (n == 's') {
                out += ' ';
            } else {
                out += n;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// The string capabilities of a terminal type, extended ones included.
std::map<std::string, std::string> terminfoStrings(const char* type) {
    QProcess infocmp;
    infocmp.start("infocmp", {"-1", "-x", type});
    std::map<std::string, std::string> caps;
    if (!infocmp.waitForFinished(20000) || infocmp.exitCode() != 0) return caps;
    for (const QByteArray& raw : infocmp.readAllStandardOutput().split('\n')) {
        std::string line = raw.trimmed().toStdString();
        if (line.empty() || line[0] == '#' || line.back() != ',') continue;
        line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        caps[line.substr(0, eq)] = terminfoBytes(line.substr(eq + 1));
    }
    return caps;
}

struct KeyCase {
    int key;
    unsigned mods;
    const char* cap;
};

constexpr unsigned S = KEYMOD_SHIFT, C = KEYMOD_CONTROL, A = KEYMOD_ALT;

// Each key of the sets with the capability that names its sequence.
std::vector<KeyCase> xtermCases() {
    std::vector<KeyCase> cases = {
        {Qt::Key_Home, 0, "khome"},   {Qt::Key_End, 0, "kend"},
        {Qt::Key_PageUp, 0, "kpp"},   {Qt::Key_PageDown, 0, "knp"},
        {Qt::Key_Insert, 0, "kich1"}, {Qt::Key_Delete, 0, "kdch1"},
        {Qt::Key_Up, 0, "kcuu1"},     {Qt::Key_Down, 0, "kcud1"},
        {Qt::Key_Left, 0, "kcub1"},   {Qt::Key_Right, 0, "kcuf1"},
        {Qt::Key_Backtab, S, "kcbt"}, {Qt::Key_Backspace, 0, "kbs"},
        {Qt::Key_Up, S, "kUP"},       {Qt::Key_Down, S, "kDN"},
        {Qt::Key_Left, S, "kLFT"},    {Qt::Key_Right, S, "kRIT"},
        {Qt::Key_Up, C, "kUP5"},      {Qt::Key_Down, C, "kDN5"},
        {Qt::Key_Left, C, "kLFT5"},   {Qt::Key_Right, C, "kRIT5"},
        {Qt::Key_Up, C | S, "kUP6"},  {Qt::Key_Left, C | S, "kLFT6"},
        {Qt::Key_Home, S, "kHOM"},    {Qt::Key_End, S, "kEND"},
        {Qt::Key_Home, C, "kHOM5"},   {Qt::Key_End, C, "kEND5"},
        {Qt::Key_PageUp, S, "kPRV"},  {Qt::Key_PageDown, S, "kNXT"},
        {Qt::Key_PageUp, C, "kPRV5"}, {Qt::Key_PageDown, C, "kNXT5"},
        {Qt::Key_Delete, S, "kDC"},   {Qt::Key_Delete, C, "kDC5"},
        {Qt::Key_Insert, C, "kIC5"},  {Qt::Key_Delete, C | S, "kDC6"},
    };
    static std::vector<std::string> names;
    names.clear();
    names.reserve(60);
    // F1 to F12 plain, Shift, Ctrl, Ctrl+Shift and Alt: kf1 to kf60.
    const unsigned modSets[] = {0, S, C, C | S, A};
    for (int m = 0; m < 5; ++m)
        for (int f = 0; f < 12; ++f) {
            names.push_back("kf" + std::to_string(m * 12 + f + 1));
            cases.push_back({Qt::Key_F1 + f, modSets[m], names.back().c_str()});
        }
    return cases;
}

std::vector<KeyCase> linuxCases() {
    std::vector<KeyCase> cases = {
        {Qt::Key_Home, 0, "khome"},
        {Qt::Key_End, 0, "kend"},
        {Qt::Key_PageUp, 0, "kpp"},
        {Qt::Key_PageDown, 0, "knp"},
        {Qt::Key_Insert, 0, "kich1"},
        {Qt::Key_Delete, 0, "kdch1"},
        {Qt::Key_Up, 0, "kcuu1"},
        {Qt::Key_Down, 0, "kcud1"},
        {Qt::Key_Left, 0, "kcub1"},
        {Qt::Key_Right, 0, "kcuf1"},
        {Qt::Key_Backspace, 0, "kbs"},
        // The console's own back-tab is ESC Tab; the entry also names CSI Z.
        {Qt::Key_Backtab, S, "kcbt2"},
    };
    static std::vector<std::string> names;
    names.clear();
    names.reserve(20);
    for (int f = 0; f < 12; ++f) {
        names.push_back("kf" + std::to_string(f + 1));
        cases.push_back({Qt::Key_F1 + f, 0, names.back().c_str()});
    }
    // Shift+F1 to F8 are the console's F13 to F20.
    for (int f = 0; f < 8; ++f) {
        names.push_back("kf" + std::to_string(f + 13));
        cases.push_back({Qt::Key_F1 + f, S, names.back().c_str()});
    }
    return cases;
}

class ShippedKeySetTest : public KeyboardTest {
  protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        ctx->emulationSetting = emu->emulation = EMU_VT220;
        std::snprintf(session->iniPath, sizeof session->iniPath, "%s", KELVANE_SHIPPED_INI);
        SetMessageBoxHook([this](const MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
        KeyboardTest::TearDown();
    }
    std::string Sent(const KeyCase& c) {
        Sink().wire.clear();
        Press(c.key, c.mods);
        return Sink().wire;
    }
    void CheckAgainst(const char* type, const std::vector<KeyCase>& cases) {
        std::map<std::string, std::string> caps = terminfoStrings(type);
        if (caps.empty()) GTEST_SKIP() << "infocmp " << type << " gave nothing";
        for (const KeyCase& c : cases) {
            ASSERT_TRUE(caps.count(c.cap)) << type << " has no " << c.cap;
            EXPECT_EQ(testing::PrintToString(Sent(c)), testing::PrintToString(caps[c.cap]))
                << type << " " << c.cap << " (key " << std::hex << c.key << " mods " << c.mods
                << ")";
        }
    }
    std::vector<std::string> boxes;
};

// xterm's entry describes the keys after its keypad-transmit string (the
// cursor keys in application mode), which programs send first.
TEST_F(ShippedKeySetTest, XtermSetSendsWhatInfocmpXtermDeclares) {
    SelectKeySet(ctx.get(), "xterm");
    EXPECT_TRUE(boxes.empty());
    std::map<std::string, std::string> caps = terminfoStrings("xterm");
    if (caps.empty()) GTEST_SKIP() << "no infocmp";
    ASSERT_EQ(caps["smkx"], "\x1b[?1h\x1b=");
    emu->cursorKeysApp = 1;
    emu->keypadApp = 1;
    CheckAgainst("xterm", xtermCases());
    // Before it, in normal mode, the plain cursor keys are CSI ones.
    emu->cursorKeysApp = emu->keypadApp = 0;
    const std::pair<KeyCase, const char*> normal[] = {
        {{Qt::Key_Up, 0, ""}, "\x1b[A"},    {{Qt::Key_Left, 0, ""}, "\x1b[D"},
        {{Qt::Key_Home, 0, ""}, "\x1b[H"},  {{Qt::Key_End, 0, ""}, "\x1b[F"},
        {{Qt::Key_Up, S, ""}, "\x1b[1;2A"}, {{Qt::Key_Delete, 0, ""}, "\x1b[3~"},
        {{Qt::Key_F1, 0, ""}, "\x1bOP"},    {{Qt::Key_F5, 0, ""}, "\x1b[15~"},
        {{Qt::Key_Tab, 0, ""}, "\t"},
    };
    for (const auto& [key, want] : normal)
        EXPECT_EQ(testing::PrintToString(Sent(key)), testing::PrintToString(std::string(want)))
            << std::hex << key.key << " " << key.mods;
    // VT52 mode: the arrows as a VT52 sends them.
    emu->vt52Mode = 1;
    EXPECT_EQ(Sent({Qt::Key_Up, 0, ""}), "\x1b"
                                         "A");
    EXPECT_EQ(Sent({Qt::Key_Up, S, ""}), "\x1b[1;2A");
}

// The console's entry has no keypad-transmit string: its keys as they are.
TEST_F(ShippedKeySetTest, LinuxSetSendsWhatInfocmpLinuxDeclares) {
    SelectKeySet(ctx.get(), "linux");
    EXPECT_TRUE(boxes.empty());
    std::map<std::string, std::string> caps = terminfoStrings("linux");
    if (caps.empty()) GTEST_SKIP() << "no infocmp";
    EXPECT_EQ(caps.count("smkx"), 0u);
    CheckAgainst("linux", linuxCases());
    // The console too switches its arrows in application cursor mode.
    emu->cursorKeysApp = 1;
    EXPECT_EQ(Sent({Qt::Key_Up, 0, ""}), "\x1bOA");
    EXPECT_EQ(Sent({Qt::Key_Home, 0, ""}), "\x1b[1~");
}

// Both sets are listed for the keyboard dialog's Load.
TEST_F(ShippedKeySetTest, TheShippedFileListsBothSets) {
    std::vector<std::string> names = ListKeySets(KELVANE_SHIPPED_INI, 0);
    EXPECT_EQ(names, (std::vector<std::string>{"KEYS-XTERM", "KEYS-LINUX"}));
}

// A set of the user's own keeps the described rule: a redefined plain text
// ignores the emulator's modes.
TEST_F(ShippedKeySetTest, AUserSetWithoutTheModeKeyIgnoresApplicationMode) {
    char tmpl[] = "/tmp/kelvane-keysets-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl, path = dir + "/kelvane.ini";
    ASSERT_TRUE(ReplaceFileAtomically(
        path.c_str(), "[TERM]\n[End of Main]\n[KEYS-MINE]\n38[Up]=^[[A\n36[Home]=^[[H\n"));
    std::snprintf(session->iniPath, sizeof session->iniPath, "%s", path.c_str());
    LoadKeySet(ctx.get(), "MINE");
    emu->cursorKeysApp = 1;
    EXPECT_EQ(Sent({Qt::Key_Up, 0, ""}), "\x1b[A");
    EXPECT_EQ(Sent({Qt::Key_Home, 0, ""}), "\x1b[H");
    // Saved under a new name, a set that follows the mode keeps following it.
    std::string text;
    ASSERT_TRUE(ReadWholeFile(KELVANE_SHIPPED_INI, &text));
    ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), text));
    LoadKeySet(ctx.get(), "XTERM");
    ASSERT_EQ(SaveKeySet(ctx.get(), "COPY"), 1);
    LoadKeySet(ctx.get(), "COPY");
    EXPECT_EQ(keys()->followCursorMode, 1);
    EXPECT_EQ(Sent({Qt::Key_Up, 0, ""}), "\x1bOA");
    unlink(path.c_str());
    rmdir(dir.c_str());
}

TEST_F(ShippedKeySetTest, AltSendsEscapeBeforeTheCharacter) {
    struct Case {
        int altSendsEscape;
        int key;
        unsigned mods;
        const char* typed;
        std::string wire;
        LRESULT handled;
    };
    const Case cases[] = {
        {1, Qt::Key_B, A, "b",
         "\x1b"
         "b",
         1},
        {1, Qt::Key_B, A | S, "B",
         "\x1b"
         "B",
         1},
        {1, Qt::Key_Period, A, ".", "\x1b.", 1},
        {0, Qt::Key_B, A, "b", "", 0}, // off: the menus keep Alt
    };
    for (const Case& c : cases) {
        session->altSendsEscape = c.altSendsEscape;
        Sink().wire.clear();
        VirtualKey k;
        ASSERT_TRUE(TranslateQtKey(c.key, c.mods, 0, false, false, &k));
        Route(WM_SYSKEYDOWN, WPARAM(k.vk), LPARAM(k.keyData));
        int ch = WindowsCharacter(k, c.mods, (unsigned char)c.typed[0]);
        EXPECT_EQ(Route(WM_SYSCHAR, WPARAM(ch), LPARAM(k.keyData)), c.handled) << c.typed;
        EXPECT_EQ(Sink().wire, c.wire) << c.typed;
        Press(Qt::Key_Shift); // lets the modifiers go
    }
    // Not connected: nothing is sent and the menus get the key.
    session->altSendsEscape = 1;
    ctx->connected = 0;
    Sink().wire.clear();
    EXPECT_EQ(Route(WM_SYSCHAR, WPARAM('b'), 0), 0);
    EXPECT_EQ(Sink().wire, "");
}

} // namespace
