// The key table: one row per special key of the PC keyboard, each with the
// text it sends in the key-string notation (keystring.h). Lookups take the
// first row whose virtual key matches, and key-set files name rows by
// virtual key and name, so the order of the rows is part of the file format.
#pragma once
#include <cstdint>

constexpr int kKeyTableSize = 60;
constexpr int kKeyTextMax = 80; // characters of a row's text
constexpr int kKeyVariants = 6;

// The program's own virtual keys for keys Windows does not tell apart.
enum : int { VK_KEY_RCONTROL = 171, VK_KEY_KEYPAD_ENTER = 213, VK_KEY_LK450_CUT = 146 };

struct KeyTableEntry {
    char name[8]; // as written in key-set files
    std::int32_t virtualKey;
    // 0: the built-in text. A key set sets bit i for each non-empty variant i;
    // the keyboard dialog's Change sets 1. Bit 0 turns the mode rewriting off.
    std::uint32_t definedVariants;
    // Host-loaded definitions of this key: 1 unshifted, 2 shifted, 4 Alt
    // unshifted, 8 Alt shifted (F1 to F12 only).
    std::uint32_t hostKeyModes;
    char defaultText[20];
    char text[84];
};

// The one table of the program.
KeyTableEntry* KeyTable();
// Every text back to its built-in text, both masks 0.
void ResetKeyTable();
// The first row for a virtual key, or null.
KeyTableEntry* FindKeyEntry(int virtualKey);
// Row number of F1 to F12 (0 to 11) for a virtual key, or -1.
int FunctionKeyIndex(int virtualKey);
