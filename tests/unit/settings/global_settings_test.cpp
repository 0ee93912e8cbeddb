/*
 * Checks how the settings file is read into the session, context and emulator records and how it
 * is written back. A typical test puts a small ini file in place, reads it with ReadGlobalSettings
 * in one or more phases and compares record fields. The write-back tests then look at the file
 * itself for its keys, their order and their values. The records and paths belong to the fixture,
 * so a test that wants clean records partway through must replace them and set the paths again.
 * Colours, user fonts and a start without a host have tests of their own.
 */
#include "settings_fixture.h"

#include "app/settings/ansi_colors.h"
#include "app/settings/global_settings.h"
#include "app/settings/host_font.h"
#include "app/settings/host_profile.h"
#include "app/settings/user_fonts.h"
#include "platform/fontreg.h"

#include <cstring>

namespace {

// What one kept value looks like, whichever record holds it.
struct Kept {
    // Used only as the label of a failed comparison, so it need not be a real key: "TOOLBAR shown"
    // is a second field checked beside TOOLBAR.
    const char* key;
    // A plain function pointer, so the lambdas made by the macros below must not capture anything.
    std::string (*get)(Records&);
    const char* want;
};

std::string num(int v) {
    return std::to_string(v);
}

// Each macro turns one field into a function that returns it as text, so numbers and strings can
// share a table. The argument is pasted behind the record pointer, which lets a nested field such
// as logo.logoFile work too.
#define S_INT(m) [](Records& r) { return num(int(r.session->m)); }
#define S_TEXT(m) [](Records& r) { return std::string(r.session->m); }
#define C_INT(m) [](Records& r) { return num(int(r.ctx->m)); }
#define E_INT(m) [](Records& r) { return num(int(r.emu->m)); }

// Every global default, as the program starts with no settings file at all.
TEST_F(SettingsTest, NoFileGivesEveryDefault) {
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    ReadGlobalSettings(ctx(), ReadPhase::Printing);
    // Some of these values are derived from others: the trace file is the log directory with
    // trace.txt added, so the default directory / gives /trace.txt.
    const Kept kept[] = {
        {"FTDELAY", S_INT(charDelay), "0"},
        {"FTNDELAY", S_INT(lineDelay), "200"},
        {"LK450", S_INT(lk450Keyboard), "0"},
        {"HSCROLL", S_INT(hScroll132), "0"},
        {"MAPPING", E_INT(mapAllowed), "0"},
        {"TOOLBAR", C_INT(toolbarOn), "1"},
        {"TOOLBAR shown", S_INT(toolbarShown), "1"},
        {"ButtonBar", S_INT(buttonBarWanted), "1"},
        {"KEYPAD", S_INT(ignoreKeypad), "0"},
        {"HOST", S_TEXT(hostName), "Modem Test"},
        {"Zmodem", S_INT(transferOptions), "2145"},
        {"GC", S_INT(graphicsSave), "1"},
        {"Bell", C_INT(bellOn), "0"},
        {"Port", C_INT(port), "0"},
        {"TPOPTIONS", S_INT(printOptions), "4"},
        {"DIALTIME", C_INT(dialTime), "60"},
        {"KeyPadSend", S_INT(floatingAutoSend), "1"},
        {"APE", S_INT(allowProgramCalls), "0"},
        {"EDITOR", S_TEXT(editorProgram), "notepad"},
        {"PREFIX", S_TEXT(dialPrefix), ""},
        {"FIREWALL_PORT", S_TEXT(firewallPort), "1080"},
        {"FastScroll", E_INT(fastScroll), "1"},
        {"USETAPI", S_INT(useTapi), "0"},
        {"MODEMSETUP", S_TEXT(modemSetup), "ATE1V1X6Q0S0=0S7=255S11=55"},
        {"MODEMHANGUP", S_TEXT(modemHangup), ""},
        {"logging", S_TEXT(logDir), "/"},
        {"trace file", S_TEXT(traceFile), "/trace.txt"},
        {"DOWNLOAD", S_TEXT(downloadDir), "/"},
        {"UPLOAD", S_TEXT(uploadDir), "/"},
        {"PROTECT", S_INT(protect), "0"},
        {"LOCALPRINT", E_INT(printMode), "0"},
        {"LOGO", S_TEXT(logo.logoFile), ""},
    };
    for (const Kept& k : kept)
        EXPECT_EQ(k.get(r), k.want) << k.key;
    EXPECT_EQ(std::string(s()->ftpServerProgram), progDir + "kelftpd");
    EXPECT_FALSE(exists(ini)) << "reading creates nothing";

    // The checks above had to come first, because this call creates the file whose absence they
    // test.
    WriteBackGlobalSettings(ctx());
    EXPECT_TRUE(exists(ini)) << "written at exit into the program directory";
    EXPECT_EQ(value("TERM", "HOST"), "Modem Test");
    EXPECT_EQ(value("TERM", "FTPSERVER"), progDir + "kelftpd");
}

TEST_F(SettingsTest, GlobalValueRules) {
    // FTDELAY counts only when FTNDELAY is present: FTDELAY=50 alone leaves the delays at 0 and
    // 200, and an empty FTNDELAY is present and reads as 0. An empty Zmodem keeps the default
    // 2145, while a non-numeric one becomes 0. A firewall port of 0 or without digits falls back
    // to 1080. Key names are matched without regard to case.
    struct Case {
        const char* term; // lines of [TERM]
        const char* what;
        std::string (*get)(Records&);
        // The value held in the record, which can differ from the text in the file: LOCALPRINT=1
        // is held as 2, PREFIX keeps one character, and a directory gains a closing slash unless
        // it has one already or is a single character long.
        const char* want;
    } cases[] = {
        {"FTDELAY=50\n", "charDelay", S_INT(charDelay), "0"},
        {"FTDELAY=50\n", "lineDelay", S_INT(lineDelay), "200"},
        {"FTDELAY=50\nFTNDELAY=7\n", "charDelay", S_INT(charDelay), "50"},
        {"FTDELAY=50\nFTNDELAY=\n", "lineDelay (present, empty)", S_INT(lineDelay), "0"},
        {"FIREWALL_PORT=0\n", "firewallPort", S_TEXT(firewallPort), "1080"},
        {"FIREWALL_PORT=junk\n", "firewallPort", S_TEXT(firewallPort), "1080"},
        {"FIREWALL_PORT=8080\n", "firewallPort", S_TEXT(firewallPort), "8080"},
        {"FIREWALL_PORT=12345678901\n", "firewallPort cut to 9", S_TEXT(firewallPort), "123456789"},
        {"Zmodem=\n", "transferOptions", S_INT(transferOptions), "2145"},
        {"Zmodem=3\n", "transferOptions", S_INT(transferOptions), "3"},
        {"Zmodem=x\n", "transferOptions (non-numeric)", S_INT(transferOptions), "0"},
        {"FastScroll=\n", "fastScroll", E_INT(fastScroll), "1"},
        {"FastScroll=0\n", "fastScroll", E_INT(fastScroll), "0"},
        {"Port=3\n", "port", C_INT(port), "3"},
        {"PORT=4\n", "port", C_INT(port), "4"},
        {"port=999\n", "port saturates", C_INT(port), "255"},
        {"DOWNLOAD=/data\n", "downloadDir", S_TEXT(downloadDir), "/data/"},
        {"DOWNLOAD=/data/\n", "downloadDir", S_TEXT(downloadDir), "/data/"},
        {"UPLOAD=a\n", "one character stays", S_TEXT(uploadDir), "a"},
        {"logging=/var/log\n", "traceFile", S_TEXT(traceFile), "/var/log/trace.txt"},
        {"PREFIX=98\n", "one character kept", S_TEXT(dialPrefix), "9"},
        {"LOCALPRINT=1\n", "printMode", E_INT(printMode), "2"},
        {"FTPSERVER=/usr/bin/ftpd\n", "ftpServerProgram", S_TEXT(ftpServerProgram),
         "/usr/bin/ftpd"},
        {"DIALTIME=45s\n", "stops at the first non-digit", C_INT(dialTime), "45"},
        {"SECURE_USER=joe\n", "loginUser", S_TEXT(loginUser), "joe"},
        {"HOST=abc\n", "hostName", S_TEXT(hostName), "abc"},
    };
    for (const Case& c : cases) {
        // A value left over from the previous case could pass for a default, so each case starts
        // with new records. The swap also takes away the two paths, which have to be copied in
        // again before anything is read.
        Records fresh;
        std::swap(r, fresh);
        r.session->iniPath[0] = '\0';
        CopyBounded(s()->iniPath, sizeof s()->iniPath, ini.c_str());
        CopyBounded(s()->programDir, sizeof s()->programDir, progDir.c_str());
        writeText(ini, std::string("[TERM]\n") + c.term);
        ReadGlobalSettings(ctx(), ReadPhase::Start);
        ReadGlobalSettings(ctx(), ReadPhase::Printing);
        EXPECT_EQ(c.get(r), c.want) << c.term << " -> " << c.what;
    }
}

TEST_F(SettingsTest, LongValuesAreCutToTheirLimit) {
    std::string longName(400, 'h');
    // Each value is longer than its field allows, so the lengths checked below are the limits
    // themselves: 254, 514 and 142 characters.
    writeText(ini, "[TERM]\nHOST=" + longName + "\nPROTECTFILE=" + std::string(600, 'p') +
                       "\n[UserFonts]\nFON2=" + std::string(300, 'f') + "\n");
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    EXPECT_EQ(std::strlen(s()->hostName), 254u);
    EXPECT_EQ(std::strlen(s()->protectFile), 514u);
    // The keys count from 1 and the array from 0, so FON2 lands in entry 1. Entry 0 stays empty
    // because there is no FON1.
    EXPECT_EQ(std::strlen(s()->userFonts[1]), 142u);
    EXPECT_EQ(s()->userFonts[0][0], '\0');
}

TEST_F(SettingsTest, LogoKeysOnlyWithALogo) {
    writeText(ini, "[TERM]\nLogox=5\nLogoy=6\nMASK=1,2,3\n");
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    ReadGlobalSettings(ctx(), ReadPhase::Logo);
    EXPECT_EQ(s()->logo.logoX, 0) << "untouched without LOGO";

    writeText(ini, "[TERM]\nLOGO=/x.bmp\nLogox=5\nMASK=1,2,3\n");
    // Set before the read because the logo's background is taken from the session's background
    // colour and not from a key of its own.
    s()->colorBg = RGB(0, 0, 255);
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    ReadGlobalSettings(ctx(), ReadPhase::Logo);
    EXPECT_EQ(s()->logo.logoX, 5);
    // With a logo but no Logoy the position becomes -1; without a logo the fields are not touched
    // at all, as the first half shows.
    EXPECT_EQ(s()->logo.logoY, -1);
    EXPECT_EQ(s()->logo.logoMask, RGB(1, 2, 3));
    EXPECT_EQ(s()->logo.logoBackground, RGB(0, 0, 255));
}

TEST_F(SettingsTest, ScreenWidthChoosesTheFontKey) {
    // The widths lie on both sides of each limit: 640 still gives the small font and 641 the
    // medium one, 800 the medium one and 801 the large one.
    struct Case {
        int width;
        const char* key;
    } cases[] = {{320, "SMALLFONT"},  {640, "SMALLFONT"}, {641, "MEDIUMFONT"},
                 {800, "MEDIUMFONT"}, {801, "LARGEFONT"}, {1920, "LARGEFONT"}};
    for (const Case& c : cases)
        EXPECT_STREQ(ScreenFontKey(c.width), c.key) << c.width;
}

// The write-back writes exactly these keys, in this order, and nothing else.
TEST_F(SettingsTest, WriteBackOrder) {
    // The file does not exist before the write-back, so the order of the keys in it is the order
    // in which they were written. A key added to the write-back must be added here in the same
    // place.
    std::vector<std::string> want = {"FSECUREDIR",
                                     "APE",
                                     "Bell",
                                     "LK450",
                                     "FastScroll",
                                     "KeyPadSend",
                                     "GC",
                                     "TAPIDEVICE",
                                     "USETAPI",
                                     "USERPRINTFILE",
                                     "FTDELAY",
                                     "FTNDELAY",
                                     "LOCALPRINT",
                                     "USERPRINTFILE_TYPE",
                                     "FIREWALL",
                                     "FIREWALLSOCKS",
                                     "FIREWALL_NAME",
                                     "FIREWALL_PORT",
                                     "FIREWALL_SCRIPT",
                                     "FIREWALL_USER",
                                     "MAPPING",
                                     "HSCROLL",
                                     "ButtonBar",
                                     "Accelerators",
                                     "KEYPAD",
                                     "TOOLBAR",
                                     "WAVFILE",
                                     "DIALTIME",
                                     "TPOPTIONS",
                                     "Zmodem",
                                     "PORT",
                                     "HOST",
                                     "DOWNLOAD",
                                     "UPLOAD",
                                     "MODEMSETUP",
                                     "MODEMHANGUP",
                                     "PREFIX",
                                     "FTPSERVER",
                                     "FTPPROGRAM",
                                     "PRINTER",
                                     "BROWSER",
                                     "EDITOR"};
    // The sixteen colours follow the other keys, numbered from 0 without padding.
    for (int n = 0; n < 16; ++n)
        want.push_back("AnsiColor" + std::to_string(n));
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    WriteBackGlobalSettings(ctx());
    EXPECT_EQ(ProfileKeyNames("TERM", ini.c_str()), want);
    EXPECT_EQ(ProfileSectionNames(ini.c_str()), std::vector<std::string>{"TERM"});
}

TEST_F(SettingsTest, WriteBackInTwoParts) {
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    // Positions count from 1 and the end is included: the first part covers three keys, and the
    // second call starts one past it and runs to the end.
    WriteBackGlobalSettings(ctx(), 1, kWriteBackFirstPart);
    EXPECT_EQ(ProfileKeyNames("TERM", ini.c_str()),
              (std::vector<std::string>{"FSECUREDIR", "APE", "Bell"}));
    WriteBackGlobalSettings(ctx(), kWriteBackFirstPart + 1);
    // The 42 named keys and 16 colours are the whole list, so the seam between the two parts
    // neither skips a key nor adds one twice.
    EXPECT_EQ(ProfileKeyNames("TERM", ini.c_str()).size(), 42u + 16u);
}

TEST_F(SettingsTest, WriteBackValues) {
    // The write-back stores what the records hold, not the text that was read: LOCALPRINT returns
    // as 2, the empty Zmodem as 2145 and /dl with its closing slash.
    writeText(ini,
              "[TERM]\nPort=3\nLOCALPRINT=1\nZmodem=\nDOWNLOAD=/dl\nINIFILE=\nBBScript=b.scr\n");
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    ReadGlobalSettings(ctx(), ReadPhase::Printing);
    // Colours 8 to 15 sit in palette entries 16 to 23, so entry 20 is written as AnsiColor12.
    ctx()->palette[16 + 4] = RGB(1, 2, 3);
    WriteBackGlobalSettings(ctx());
    EXPECT_EQ(value("TERM", "PORT"), "3");
    // The file was made with Port and the write-back uses PORT. Counting without regard to case
    // would show 2 if a second key had been added instead of the first being updated.
    int ports = 0;
    for (const std::string& k : ProfileKeyNames("TERM", ini.c_str()))
        ports += strcasecmp(k.c_str(), "port") == 0;
    EXPECT_EQ(ports, 1) << "Port and PORT are one key";
    EXPECT_EQ(value("TERM", "LOCALPRINT"), "2");
    EXPECT_EQ(value("TERM", "Zmodem"), "2145");
    EXPECT_EQ(value("TERM", "DOWNLOAD"), "/dl/");
    EXPECT_EQ(value("TERM", "AnsiColor12"), "1,2,3");
    EXPECT_EQ(value("TERM", "BBScript"), "b.scr") << "never written, left as it was";
    EXPECT_EQ(value("TERM", "FIREWALL_PORT"), "1080");
}

TEST_F(SettingsTest, DialogWritesOneKeyAtOnce) {
    CopyBounded(s()->wavFile, sizeof s()->wavFile, "/s/done.wav");
    // Returns 1 for a key that was written and 0 for a refused one. The key list checked below
    // shows that the two refused names left nothing in the file.
    EXPECT_EQ(WriteGlobalKey(ctx(), "WAVFILE"), 1);
    EXPECT_EQ(WriteGlobalKey(ctx(), "logging"), 0) << "never written";
    EXPECT_EQ(WriteGlobalKey(ctx(), "nosuchkey"), 0);
    EXPECT_EQ(ProfileKeyNames("TERM", ini.c_str()), std::vector<std::string>{"WAVFILE"});
    EXPECT_EQ(value("TERM", "WAVFILE"), "/s/done.wav");
}

TEST_F(SettingsTest, AnsiColorsDefaultsAndKeys) {
    // Colours 1 and 9 are the normal and bold form of the same colour, so giving them different
    // values shows that neither overwrites the other.
    writeText(ini, "[TERM]\nAnsiColor1=9,8,7\nAnsiColor9=1,1,1\nAnsiColor3=broken\n");
    ApplyAnsiColors(ctx(), ini.c_str());
    EXPECT_EQ(ctx()->palette[0], RGB(0, 0, 0));
    EXPECT_EQ(ctx()->palette[1], RGB(9, 8, 7));
    EXPECT_EQ(ctx()->palette[3], RGB(0, 128, 128)) << "a malformed colour keeps the default";
    EXPECT_EQ(ctx()->palette[7], RGB(192, 192, 192));
    EXPECT_EQ(ctx()->palette[16 + 1], RGB(1, 1, 1)) << "bold colours live in entries 16-23";
    EXPECT_EQ(ctx()->palette[16 + 7], RGB(255, 255, 255));
}

} // namespace

namespace {
TEST_F(SettingsTest, PhoneDirectoryColors) {
    // The starting value 1 is neither default, so the first check fails if the call leaves either
    // colour unset when there is no file.
    COLORREF bg = 1, fg = 1;
    ReadPhoneDirectoryColors(ini.c_str(), &bg, &fg);
    EXPECT_EQ(bg, RGB(0, 0, 0));
    EXPECT_EQ(fg, RGB(0, 255, 0));
    writeText(ini, "[Phone Directory]\nBackgroundColor=1,2,3\nForegroundColor=bad\n");
    ReadPhoneDirectoryColors(ini.c_str(), &bg, &fg);
    EXPECT_EQ(bg, RGB(1, 2, 3));
    EXPECT_EQ(fg, RGB(0, 255, 0));
}
} // namespace

namespace {
TEST_F(SettingsTest, UserFontsAreRegisteredAndRemoved) {
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!exists(font)) GTEST_SKIP() << "needs fonts-dejavu-core";
    // FON2 is left out and FON3 names a file that does not exist; neither adds to the count of 1
    // expected below.
    writeText(ini, std::string("[UserFonts]\nFON1=") + font + "\nFON3=/no/such.ttf\n");
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    EXPECT_EQ(RegisterUserFonts(ctx()), 1);
    EXPECT_TRUE(FontFamilyAvailable("DejaVu Sans Mono"));
    RemoveUserFonts();
    // The second call finds nothing left to remove and must simply return.
    RemoveUserFonts();
}
} // namespace

namespace {
// With no host to load the colour table is never applied; the ANSI colours
// written at exit are still the user's.
TEST_F(SettingsTest, AnsiColorsSurviveAStartWithoutHost) {
    // HOST has to be present and empty here, because a missing key would give the default host
    // name. The empty name makes LoadHost return 0.
    writeText(ini, "[TERM]\nHOST=\nAnsiColor5=1,2,3\n");
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    EXPECT_EQ(LoadHost(ctx(), 1), 0);
    WriteBackGlobalSettings(ctx());
    EXPECT_EQ(value("TERM", "AnsiColor5"), "1,2,3");
    // AnsiColor15 is not in the file, so its default must have been filled in by the read at the
    // start.
    EXPECT_EQ(value("TERM", "AnsiColor15"), "255,255,255");
}
} // namespace
