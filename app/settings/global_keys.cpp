// The global keys: one row per key of [TERM] (and [UserFonts]), with its
// type, longest value kept, default, home and place in the exit write-back.
// Location keys (ModemSetup, INIFILE, READONLYINI) are read while the file
// is located; the print font, finger history and Encrypted belong to their
// own parts of the program.
#include "app/settings/global_settings.h"

#include <iterator>
#include <strings.h>

namespace {
using T = SettingType;

// One key, one line.
// clang-format off
const SettingKey kGlobalKeys[] = {
    {.key = "FTDELAY", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(charDelay), .writeOrder = 11},
    {.key = "FTNDELAY", .type = T::Int, .limit = 0, .def = "200", .home = IN_SESSION(lineDelay), .writeOrder = 12},
    {.key = "LK450", .type = T::Int, .limit = 2, .def = "0", .home = IN_SESSION(lk450Keyboard), .writeOrder = 4},
    {.key = "KeyFile", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(phraseFile), .writeOrder = 0},
    {.key = "HSCROLL", .type = T::Int, .limit = 2, .def = "0", .home = IN_SESSION(hScroll132), .writeOrder = 22},
    {.key = "MAPPING", .type = T::Int, .limit = 2, .def = "0", .home = IN_EMULATOR(mapAllowed), .writeOrder = 21},
    {.key = "TOOLBAR", .type = T::Int, .limit = 2, .def = "1", .home = IN_CONTEXT(toolbarOn), .writeOrder = 26},
    {.key = "ButtonBar", .type = T::Int, .limit = 9, .def = "1", .home = IN_SESSION(buttonBarWanted), .writeOrder = 23},
    {.key = "KEYPAD", .type = T::Int, .limit = 2, .def = "0", .home = IN_SESSION(ignoreKeypad), .writeOrder = 25},
    {.key = "HOST", .type = T::Text, .limit = 254, .def = "Modem Test", .home = IN_SESSION(hostName), .writeOrder = 32},
    {.key = "WAVFILE", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(wavFile), .writeOrder = 27},
    {.key = "BBScript", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(bbsScript), .writeOrder = 0},
    {.key = "Zmodem", .type = T::Int, .limit = 9, .def = "2145", .home = IN_SESSION(transferOptions), .writeOrder = 30, .flags = kEmptyMeansDefault},
    {.key = "GC", .type = T::Int, .limit = 9, .def = "1", .home = IN_SESSION(graphicsSave), .writeOrder = 7},
    {.key = "Accelerators", .type = T::Int, .limit = 9, .def = "0", .home = IN_SESSION(editAccelerators), .writeOrder = 24},
    {.key = "Bell", .type = T::Int, .limit = 9, .def = "0", .home = IN_CONTEXT(bellOn), .writeOrder = 3},
    {.key = "Port", .type = T::Int, .limit = 9, .def = "0", .home = IN_CONTEXT(port), .writeOrder = 31, .writeKey = "PORT"},
    {.key = "TPOPTIONS", .type = T::Int, .limit = 9, .def = "4", .home = IN_SESSION(printOptions), .writeOrder = 29},
    {.key = "DIALTIME", .type = T::Int, .limit = 0, .def = "60", .home = IN_CONTEXT(dialTime), .writeOrder = 28},
    {.key = "KeyPadSend", .type = T::Int, .limit = 9, .def = "1", .home = IN_SESSION(floatingAutoSend), .writeOrder = 6},
    {.key = "APE", .type = T::Int, .limit = 9, .def = "0", .home = IN_SESSION(allowProgramCalls), .writeOrder = 2},
    {.key = "EDITOR", .type = T::Text, .limit = 254, .def = "notepad", .home = IN_SESSION(editorProgram), .writeOrder = 42},
    {.key = "X11SELECT", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(x11Selection), .writeOrder = 43, .flags = kOnlyWhenChanged},
    {.key = "PRINTER", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(printerProgram), .writeOrder = 40},
    {.key = "BROWSER", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(browserProgram), .writeOrder = 41},
    {.key = "PREFIX", .type = T::Text, .limit = 1, .def = "", .home = IN_SESSION(dialPrefix), .writeOrder = 37},
    {.key = "FTPSERVER", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(ftpServerProgram), .writeOrder = 38},
    {.key = "FTPPROGRAM", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(ftpClientProgram), .writeOrder = 39},
    {.key = "USERPRINTFILE", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(userPrintFile), .writeOrder = 10},
    {.key = "USERPRINTFILE_TYPE", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(userPrintAppend), .writeOrder = 14},
    {.key = "SECURE_USER", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(loginUser), .writeOrder = 0},
    {.key = "FIREWALL", .type = T::Int, .limit = 9, .def = "0", .home = IN_SESSION(firewallTis), .writeOrder = 15},
    {.key = "FIREWALLSOCKS", .type = T::Int, .limit = 9, .def = "0", .home = IN_SESSION(firewallSocks), .writeOrder = 16},
    {.key = "FIREWALL_NAME", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(firewallName), .writeOrder = 17},
    {.key = "FIREWALL_PORT", .type = T::Digits, .limit = 9, .def = "1080", .home = IN_SESSION(firewallPort), .writeOrder = 18},
    {.key = "FIREWALL_SCRIPT", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(firewallScript), .writeOrder = 19},
    {.key = "FIREWALL_USER", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(firewallUser), .writeOrder = 20},
    {.key = "FastScroll", .type = T::Int, .limit = 0, .def = "1", .home = IN_EMULATOR(fastScroll), .writeOrder = 5, .flags = kEmptyMeansDefault},
    {.key = "TAPIDEVICE", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(tapiDevice), .writeOrder = 8},
    {.key = "USETAPI", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(useTapi), .writeOrder = 9},
    {.key = "MODEMSETUP", .type = T::Text, .limit = 254, .def = "ATE1V1X6Q0S0=0S7=255S11=55", .home = IN_SESSION(modemSetup), .writeOrder = 35},
    {.key = "MODEMHANGUP", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(modemHangup), .writeOrder = 36},
    {.key = "logging", .type = T::Directory, .limit = 254, .def = "", .home = IN_SESSION(logDir), .writeOrder = 0},
    {.key = "PROTECT", .type = T::Int, .limit = 9, .def = "0", .home = IN_SESSION(protect), .writeOrder = 0},
    {.key = "PROTECTFILE", .type = T::Text, .limit = 514, .def = "", .home = IN_SESSION(protectFile), .writeOrder = 0},
    {.key = "LOGO", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(logo.logoFile), .writeOrder = 0},
    {.key = "DOWNLOAD", .type = T::Directory, .limit = 254, .def = "", .home = IN_SESSION(downloadDir), .writeOrder = 33},
    {.key = "UPLOAD", .type = T::Directory, .limit = 254, .def = "", .home = IN_SESSION(uploadDir), .writeOrder = 34},
    {.key = "FSECUREDIR", .type = T::Text, .limit = 1023, .def = "", .home = IN_SESSION(sshClientPath), .writeOrder = 1},
    {.key = "FON1", .type = T::Text, .limit = 142, .def = "", .home = IN_SESSION(userFonts[0]), .writeOrder = 0, .section = "UserFonts"},
    {.key = "FON2", .type = T::Text, .limit = 142, .def = "", .home = IN_SESSION(userFonts[1]), .writeOrder = 0, .section = "UserFonts"},
    {.key = "FON3", .type = T::Text, .limit = 142, .def = "", .home = IN_SESSION(userFonts[2]), .writeOrder = 0, .section = "UserFonts"},
    {.key = "Logox", .type = T::Int, .limit = 0, .def = "-1", .home = IN_SESSION(logo.logoX), .writeOrder = 0, .phase = ReadPhase::Logo},
    {.key = "Logoy", .type = T::Int, .limit = 0, .def = "-1", .home = IN_SESSION(logo.logoY), .writeOrder = 0, .phase = ReadPhase::Logo},
    {.key = "MASK", .type = T::Color, .limit = 0, .def = "0,0,0", .home = IN_SESSION(logo.logoMask), .writeOrder = 0, .phase = ReadPhase::Logo},
    {.key = "LOCALPRINT", .type = T::LocalPrint, .limit = 0, .def = "0", .home = IN_EMULATOR(printMode), .writeOrder = 13, .phase = ReadPhase::Printing},
};
// clang-format on
} // namespace

// The order of the rows and their writeOrder are independent. ReadGlobalSettings goes through the
// rows as they stand and picks those of one phase, while WriteBackGlobalSettings looks for places
// 1, 2, 3 and so on, wherever the rows are. Moving a row therefore changes when it is read, not
// when it is written. The places now run from 1 (FSECUREDIR) to 43 (X11SELECT) without a repeat;
// two rows sharing a place would be written in row order. Place 0 keeps a row out of the
// write-back, as with KeyFile and LOGO.
const SettingKey* GlobalKeys(int* count) {
    // Taken from the array itself, so a new row needs no count changed elsewhere. A caller that
    // passes null gets only the pointer.
    if (count) *count = int(std::size(kGlobalKeys));
    // The table has static storage and is constant: the pointer stays good for the whole run and
    // must not be freed. No end row marks where it stops, so a loop over it needs the count.
    return kGlobalKeys;
}

// Searches the rows from the top and returns the first match, so a new key must differ from the
// others by more than case. The section plays no part: "fon2" finds the FON2 row of [UserFonts]
// just as "bell" finds Bell of [TERM], and the caller takes the section from the row. The key must
// not be null, because strcasecmp reads it at once. The result points into the table and is not
// the caller's to free.
const SettingKey* FindGlobalKey(const char* key) {
    // A row can be found by the name it is read under or by its writeKey. Port is the one row with
    // a writeKey, and its two spellings differ only in case, so "port" already matches on the
    // first test. The null check is needed because the other rows leave writeKey unset.
    for (const SettingKey& k : kGlobalKeys)
        if (strcasecmp(k.key, key) == 0 || (k.writeKey && strcasecmp(k.writeKey, key) == 0))
            return &k;
    // WriteGlobalKey turns this null into a result of 0, the same as for a row with place 0. A
    // misspelt key in a caller therefore writes nothing and cannot be told from a key that is
    // never written.
    return nullptr;
}
