// Function keys loaded by the host in a user-defined-keys string:
// "key/hex;key/hex...", where the key numbers are the VT220's.
#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keytable.h"
#include "app/keyboard/translate.h"

#include <cstring>

namespace {

// Mode bits in the order of EmulatorState::hostKeys.
enum : unsigned {
    HOSTKEY_UNSHIFTED = 1,
    HOSTKEY_SHIFTED = 2,
    HOSTKEY_ALT = 4,
    HOSTKEY_ALT_SHIFTED = 8
};

// A missing or zero parameter means shifted, the same as 2. Values above 4 give 0, which
// DefineHostKeys takes as nothing to define.
unsigned modeOfParameter(int p) {
    if (p <= 0 || p == 2) return HOSTKEY_SHIFTED;
    if (p == 1) return HOSTKEY_UNSHIFTED;
    if (p == 3) return HOSTKEY_ALT;
    if (p == 4) return HOSTKEY_ALT_SHIFTED;
    return 0;
}

// F1 to F12 index of a VT key number; *alt set for the Alt-flag numbers.
int functionKeyOf(int number, bool* alt) {
    *alt = false;
    // The numbers have gaps at 16 and 22: 15 is F5 (index 4), 17 is F6 (index 5), 21 is F10 and 23
    // is F11.
    if (number >= 11 && number <= 15) return number - 11;
    if (number >= 17 && number <= 21) return number - 17 + 5;
    if (number == 23) return 10;
    if (number == 24) return 11;
    static const int altNumbers[8] = {25, 26, 28, 29, 31, 32, 33, 34};
    // Alt numbers start at F3: 25 gives index 2 and 34 gives index 9 (F10).
    for (int i = 0; i < 8; ++i)
        if (number == altNumbers[i]) return *alt = true, 2 + i;
    return -1;
}

int modeIndex(unsigned bit) {
    return bit == 1 ? 0 : bit == 2 ? 1 : bit == 4 ? 2 : 3;
}

// Expects a digit or an upper-case A to F and checks nothing; DefineHostKeys has upper-cased and
// filtered the text before.
int hexValue(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

// Takes one "key/hex" item, which is bounded by length and not by a zero. In unshifted mode
// "17/4C53" sets F6 (row 117) to the bytes 4C 53.
void defineItem(TerminalContext* ctx, unsigned mode, const char* item, int length) {
    const char* slash = static_cast<const char*>(std::memchr(item, '/', std::size_t(length)));
    if (!slash || slash == item) return;
    int number = 0;
    for (const char* p = item; p < slash; ++p) {
        if (*p < '0' || *p > '9') return;
        // Stops growing past 1000 so that a long digit run cannot overflow; such a number matches
        // no key anyway.
        number = number > 1000 ? number : number * 10 + (*p - '0');
    }
    bool alt = false;
    int f = functionKeyOf(number, &alt);
    if (f < 0) return;
    unsigned bit = mode;
    // An Alt number moves the item to an Alt slot but keeps its shift: shifted becomes
    // Alt-shifted, unshifted becomes Alt.
    if (alt)
        bit = (mode == HOSTKEY_SHIFTED || mode == HOSTKEY_ALT_SHIFTED) ? HOSTKEY_ALT_SHIFTED
                                                                       : HOSTKEY_ALT;
    if (KeyTableEntry* row = FindKeyEntry(112 + f)) row->hostKeyModes |= bit;
    HostKeyMode& keys = KeyEmulator(ctx)->hostKeys[modeIndex(bit)];
    // The slot holds 256 bytes: 255 decoded bytes and the terminating zero.
    unsigned char bytes[256];
    int n = 0;
    // Takes digits in pairs, so an odd last digit is dropped: "414" gives the single byte 41.
    for (const char* p = slash + 1; p + 1 < item + length && n < 255; p += 2) {
        if (*p == '/' || p[1] == '/') break;
        bytes[n++] = (unsigned char)(hexValue(p[0]) * 16 + hexValue(p[1]));
    }
    if (n == 0) return;
    std::memcpy(keys.defs[f], bytes, std::size_t(n));
    keys.defs[f][n] = 0;
    // The length includes the terminating zero, so two decoded bytes are stored as 3.
    keys.lengths[f] = n + 1;
}

} // namespace

// A definition has two halves, the mode bits in the key table and the bytes in the emulator
// record, and both are reset together.
void ClearHostKeys(TerminalContext* ctx) {
    KeyTableEntry* t = KeyTable();
    for (int i = 0; i < kKeyTableSize; ++i)
        t[i].hostKeyModes = 0;
    EmulatorState* emu = KeyEmulator(ctx);
    std::memset(emu->hostKeys, 0, sizeof emu->hostKeys);
}

void DefineHostKeys(TerminalContext* ctx) {
    EmulatorState* emu = KeyEmulator(ctx);
    if (emu->dcsKind != 2) return;
    unsigned mode = modeOfParameter(emu->dcsParams[2]);
    // A first parameter of 1 adds to the loaded keys; other values drop the keys of every mode
    // first, even when the mode parameter then proves unusable.
    if (emu->dcsParams[0] != 1) ClearHostKeys(ctx);
    if (!mode) return;
    // Keep hex digits, "/" and ";" only.
    char body[sizeof emu->dcsData + 1];
    int n = 0;
    int length = emu->dcsLength < 0 ? 0 : emu->dcsLength;
    if (length > int(sizeof emu->dcsData)) length = int(sizeof emu->dcsData);
    for (int i = 0; i < length && emu->dcsData[i]; ++i) {
        char c = char(emu->dcsData[i]);
        if (c >= 'a' && c <= 'f') c = char(c - 32);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '/' || c == ';') body[n++] = c;
    }
    body[n] = '\0';
    // The last item needs no ";" after it. An empty item, as in ";;", has no slash and is skipped
    // by defineItem.
    for (int start = 0; start < n;) {
        int end = start;
        while (end < n && body[end] != ';')
            ++end;
        defineItem(ctx, mode, body + start, end - start);
        start = end + 1;
    }
}
