// The keys of a host section: one row per key in loading order, with its
// type, longest value kept, default, home and place in the save order.
#include "app/settings/host_profile.h"

#include "app/settings/settings_file.h"

#include <iterator>

namespace {
using T = SettingType;

// One key, one line.
// clang-format off
const SettingKey kHostKeys[] = {
    {.key = "FSECURETYPE", .type = T::Int, .limit = 0, .def = "3", .home = IN_SESSION(sshCipher), .writeOrder = 0, .lo = 1, .hi = 3},
    {.key = "FSECUREHOST", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(sshHost), .writeOrder = 0},
    {.key = "FSECUREPORT", .type = T::Text, .limit = 254, .def = "22", .home = IN_SESSION(sshPort), .writeOrder = 0},
    {.key = "FONT", .type = T::Font, .limit = 254, .def = "", .home = {}, .writeOrder = 49},
    {.key = "NOAPPMODE", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(noAppMode), .writeOrder = 5},
    {.key = "FSECURE", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(sshEnabled), .writeOrder = 6},
    {.key = "FTPCOMMAND", .type = T::Text, .limit = 1022, .def = "", .home = IN_SESSION(ftpCommand), .writeOrder = 0},
    {.key = "MAPPING", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(mappingFile), .writeOrder = 0},
    {.key = "User", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(loginUser), .writeOrder = 0},
    {.key = "ANSWERBACK", .type = T::Text, .limit = 29, .def = "", .home = IN_EMULATOR(answerback), .writeOrder = 2, .flags = kKeepWhenEmpty},
    {.key = "TERMID", .type = T::Text, .limit = 29, .def = "", .home = IN_EMULATOR(termId), .writeOrder = 8, .flags = kKeepWhenEmpty},
    {.key = "BOLDOVERRIDE", .type = T::Int, .limit = 0, .def = "0", .home = IN_EMULATOR(boldOverride), .writeOrder = 9},
    {.key = "SCANCODES", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(scanCodes), .writeOrder = 10},
    {.key = "TBI", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(statusInputWindow), .writeOrder = 11},
    {.key = "LMC", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(leftClickMode), .writeOrder = 12, .lo = 0, .hi = 2},
    {.key = "Direct", .type = T::Int, .limit = 0, .def = "0", .home = IN_CONTEXT(directLine), .writeOrder = 48, .flags = kModemOnly},
    {.key = "PosX", .type = T::Int, .limit = 0, .def = "-1", .home = IN_SESSION(posX), .writeOrder = 0},
    {.key = "PosY", .type = T::Int, .limit = 0, .def = "-1", .home = IN_SESSION(posY), .writeOrder = 0},
    {.key = "Deslogin", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(desloginEnabled), .writeOrder = 29},
    {.key = "KEYNAME", .type = T::Text, .limit = 254, .def = "DEFAULT", .home = IN_SESSION(keySetName), .writeOrder = 3},
    {.key = "QUICK", .type = T::Int, .limit = 1, .def = "0", .home = IN_SESSION(quickFlags), .writeOrder = 13},
    {.key = "CURSOR", .type = T::Int, .limit = 0, .def = "1", .home = IN_CONTEXT(blockCursor), .writeOrder = 16},
    {.key = "MAXROWS", .type = T::Int, .limit = 2, .def = "24", .home = IN_CONTEXT(rows), .writeOrder = 17, .lo = 1, .hi = 50},
    {.key = "MAXCOLS", .type = T::Int, .limit = 3, .def = "80", .home = IN_CONTEXT(cols), .writeOrder = 18, .lo = 1, .hi = 132},
    {.key = "PIN", .type = T::Pin, .limit = 49, .def = "", .home = IN_SESSION(pin), .writeOrder = 40, .flags = kModemOnly},
    {.key = "TITLE", .type = T::Text, .limit = 78, .def = "", .home = IN_SESSION(title), .writeOrder = 1, .flags = kOnlyWhenSet, .writeKey = "Title"},
    {.key = "FIREWALL", .type = T::Int, .limit = 0, .def = "0", .home = IN_CONTEXT(firewall), .writeOrder = 14},
    {.key = "SCRIPT", .type = T::Text, .limit = 142, .def = "", .home = IN_SESSION(loginScript), .writeOrder = 19},
    {.key = "SUFFIX", .type = T::Text, .limit = 10, .def = "", .home = IN_SESSION(dialSuffix), .writeOrder = 21},
    {.key = "Phone", .type = T::Text, .limit = 254, .def = "", .home = IN_SESSION(phone), .writeOrder = 20},
    {.key = "TELNETPORT", .type = T::Int, .limit = 0, .def = "23", .home = IN_SESSION(telnetPort), .writeOrder = 4, .flags = kTcpOnly, .lo = 1, .hi = 65535},
    {.key = "TIME", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(elapsedClock), .writeOrder = 15},
    {.key = "PINFLAG", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(pinFlag), .writeOrder = 47, .flags = kModemOnly},
    {.key = "TONE", .type = T::Int, .limit = 0, .def = "1", .home = IN_CONTEXT(toneDial), .writeOrder = 41, .flags = kModemOnly},
    {.key = "AUTOWRAP", .type = T::Int, .limit = 0, .def = "1", .home = IN_CONTEXT(autoWrap), .writeOrder = 25},
    {.key = "FLOWCONTROL", .type = T::Int, .limit = 0, .def = "2", .home = IN_CONTEXT(flowControl), .writeOrder = 42, .flags = kModemOnly},
    {.key = "NEWLINE", .type = T::Int, .limit = 0, .def = "0", .home = IN_CONTEXT(newLineSend), .writeOrder = 24, .lo = 0, .hi = 2},
    {.key = "Baud", .type = T::Int, .limit = 0, .def = "19200", .home = IN_CONTEXT(baud), .writeOrder = 43, .flags = kModemOnly},
    {.key = "SCROLL_LINES", .type = T::Int, .limit = 0, .def = "1000", .home = IN_CONTEXT(scrollLines), .writeOrder = 23, .lo = 0, .hi = 32767},
    {.key = "Parity", .type = T::Int, .limit = 0, .def = "0", .home = IN_CONTEXT(parity), .writeOrder = 44, .flags = kModemOnly, .lo = 0, .hi = 4},
    {.key = "StopBits", .type = T::Int, .limit = 0, .def = "0", .home = IN_CONTEXT(stopBits), .writeOrder = 46, .flags = kModemOnly, .lo = 0, .hi = 2},
    {.key = "ByteSize", .type = T::Int, .limit = 0, .def = "8", .home = IN_CONTEXT(byteSize), .writeOrder = 45, .flags = kModemOnly, .lo = 5, .hi = 8},
    {.key = "Duplex", .type = T::Int, .limit = 0, .def = "0", .home = IN_CONTEXT(localEcho), .writeOrder = 26},
    {.key = "BackSpace", .type = T::Int, .limit = 0, .def = "0", .home = IN_CONTEXT(backSpaceSendsDel), .writeOrder = 22},
    {.key = "network", .type = T::Int, .limit = 0, .def = "2", .home = IN_CONTEXT(connectionType), .writeOrder = 27},
    {.key = "emulation", .type = T::Int, .limit = 0, .def = "2", .home = IN_CONTEXT(emulationSetting), .writeOrder = 28},
    {.key = "FORCECR", .type = T::Int, .limit = 0, .def = "0", .home = IN_EMULATOR(forceCr), .writeOrder = 30},
    {.key = "FORCELF", .type = T::Int, .limit = 0, .def = "0", .home = IN_EMULATOR(forceLf), .writeOrder = 31},
    {.key = "LINEMODE", .type = T::Int, .limit = 0, .def = "0", .home = IN_EMULATOR(lineMode), .writeOrder = 32},
    {.key = "bg", .type = T::Color, .limit = 0, .def = "0,0,255", .home = IN_SESSION(colorBg), .writeOrder = 33, .saveFrom = IN_CONTEXT(palette[14])},
    {.key = "fg", .type = T::Color, .limit = 0, .def = "255,255,255", .home = IN_SESSION(colorFg), .writeOrder = 34, .saveFrom = IN_CONTEXT(palette[15])},
    {.key = "bold_color", .type = T::Color, .limit = 0, .def = "255,255,0", .home = IN_SESSION(colorBold), .writeOrder = 35, .saveFrom = IN_CONTEXT(palette[10])},
    {.key = "underscore_color", .type = T::Color, .limit = 0, .def = "255,0,0", .home = IN_SESSION(colorUnderline), .writeOrder = 36, .saveFrom = IN_CONTEXT(palette[11])},
    {.key = "blink_color", .type = T::Color, .limit = 0, .def = "0,255,0", .home = IN_SESSION(colorBlink), .writeOrder = 37, .saveFrom = IN_CONTEXT(palette[12])},
    {.key = "rev_color", .type = T::Color, .limit = 0, .def = "255,255,0", .home = IN_SESSION(colorReverse), .writeOrder = 38, .saveFrom = IN_CONTEXT(palette[8])},
    {.key = "rev_color_bg", .type = T::Color, .limit = 0, .def = "", .home = IN_SESSION(colorReverseBg), .writeOrder = 39, .flags = kDefaultIsBg, .saveFrom = IN_CONTEXT(palette[9])},
    {.key = "ALTSCREEN", .type = T::Int, .limit = 0, .def = "0", .home = IN_EMULATOR(altScreenAllowed), .writeOrder = 50, .flags = kOnlyWhenChanged},
    {.key = "UTF8", .type = T::Int, .limit = 0, .def = "0", .home = IN_EMULATOR(utf8Mode), .writeOrder = 52, .flags = kOnlyWhenChanged},
    {.key = "REVERSESWAP", .type = T::Int, .limit = 0, .def = "0", .home = IN_EMULATOR(reverseSwapsColors), .writeOrder = 51, .flags = kOnlyWhenChanged},
    {.key = "BRACKETPASTE", .type = T::Int, .limit = 0, .def = "0", .home = IN_EMULATOR(bracketedPasteAllowed), .writeOrder = 55, .flags = kOnlyWhenChanged},
    {.key = "ALTESC", .type = T::Int, .limit = 0, .def = "0", .home = IN_SESSION(altSendsEscape), .writeOrder = 52, .flags = kOnlyWhenChanged},
    {.key = "XTERMSEQ", .type = T::Int, .limit = 0, .def = "0", .home = IN_EMULATOR(xtermSequences), .writeOrder = 57, .flags = kOnlyWhenChanged},
    // The global dial prefix is saved with every host, into [TERM].
    {.key = "PREFIX", .type = T::Text, .limit = 1, .def = "", .home = IN_SESSION(dialPrefix), .writeOrder = 7, .flags = kSaveOnly, .section = kTermSection},
};
// clang-format on
} // namespace

// Hands out the static table itself, so the caller must not free it; count may be null. Row order
// is load order and matters: bg must stay ahead of rev_color_bg, whose fallback is the background
// just read. Saving follows writeOrder instead, starting at 1, so rows with 0, such as PosX and
// FSECUREHOST, are loaded but skipped by SaveHost. A limit above 0 bounds the characters read even
// for numbers: MAXCOLS has 3, enough for 132. A hi of 0 means no range check, which lets PosX
// default to -1. Colour rows load into the session but save from the palette.
const SettingKey* HostKeys(int* count) {
    if (count) *count = int(std::size(kHostKeys));
    return kHostKeys;
}
