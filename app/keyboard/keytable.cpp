/*
 * Keeps the single, program-wide table of key texts. The constant default rows are copied into it
 * on the first call of KeyTable, and the other functions reach the rows through that call, so no
 * separate start-up step is needed. Callers get pointers into the static array: they stay valid
 * for the whole run, and a change made through one is seen by everyone.
 */
#include "app/keyboard/keytable.h"
#include "app/settings/setting_values.h"

#include <cstring>

namespace {

// Source of one table row. The name has to fit KeyTableEntry::name with its NUL, which "NumLock"
// fills exactly (7 + 1), and the text has to fit the 20 bytes of defaultText.
struct DefaultRow {
    const char* name;
    int virtualKey;
    const char* text;
};

// The shifted texts of f3 to f10 and the Ctrl texts of f3 to f8 end without
// a "~" on purpose: hosts that want one redefine the key.
const DefaultRow defaultRows[kKeyTableSize] = {
    {"R-Ctrl", 171, ""},
    {"Print", 44, ""},
    {"Scroll", 145, ""},
    {"Pause", 19, ""},
    {"Esc", 27, "^["},
    {"NumLock", 144, ""},
    {"BS", 8, "^H"},
    {"Tab", 9, "^I|^I"},
    {"Enter", 13, "^M"},
    {"Home", 36, "^A"},
    {"PgUp", 33, "^[v||^[<"},
    {"PgDn", 34, "^V||^[>"},
    {"End", 35, "^E"},
    {"Ins", 45, "^[@"},
    {"Del", 46, "^d"},
    {"Up", 38, "^[[A"},
    {"Down", 40, "^[[B"},
    {"Left", 37, "^[[D"},
    {"Right", 39, "^[[C"},
    {"KP0", 96, "^[@|0|0|0"},
    {"KP1", 97, "^E|1|^[>|1"},
    {"KP2", 98, "^[OB|2|^X/|2"},
    {"KP3", 99, "^V|3|^V|3"},
    {"KP4", 100, "^[OD|4|^X^F|4"},
    {"KP5", 101, "^d|5|5|5"},
    {"KP6", 102, "^[OC|6|^X^Y|6"},
    {"KP7", 103, "^A|7|^[<|7"},
    {"KP8", 104, "^[OA|8|^X^@|8"},
    {"KP9", 105, "^[v|9|^Z|9"},
    {"*", 106, "*|*|*|*"},
    {"+", 107, "+|+|+|+"},
    {"-", 109, "-|-|^X^C|-"},
    {"KP.", 110, "^d|.|.|."},
    {"/", 111, "/|/|/|/"},
    {"KPENT", 213, "^M|^M|^M|^M"},
    {"f1", 112, "^[OP"},
    {"f2", 113, "^[OQ"},
    {"f3", 114, "^[OR|^[[25|^[[5"},
    {"f4", 115, "^[OS|^[[26|^[[6"},
    {"f5", 116, "^[Ot|^[[28|^[[1"},
    {"f6", 117, "^[Ou|^[[29|^[[2"},
    {"f7", 118, "^[Ov|^[[31|^[[3"},
    {"f8", 119, "^[Ol|^[[32|^[[4"},
    {"f9", 120, "^[Ow|^[[33"},
    {"f10", 121, "^[Ox|^[[34"},
    {"f11", 122, "^[Oy"},
    {"f12", 123, "^[Oz"},
    {"f13", 124, "^[[25~"},
    {"f14", 125, "^[[26~"},
    {"f15", 126, "^[[28~"},
    {"f16", 127, "^[[29~"},
    {"f17", 128, "^[[31~"},
    {"f18", 129, "^[[32~"},
    {"f19", 130, "^[[33~"},
    {"f20", 131, "^[[34~"},
    {"f21", 132, ""},
    {"f22", 133, ""},
    {"f23", 134, ""},
    {"f24", 135, ""},
    {"Cut", 146, "^[[35~"},
};

KeyTableEntry table[kKeyTableSize];
bool tableReady = false;

void fillTable() {
    for (int i = 0; i < kKeyTableSize; ++i) {
        KeyTableEntry& e = table[i];
        std::memset(&e, 0, sizeof e);
        CopyBounded(e.name, sizeof e.name, defaultRows[i].name);
        e.virtualKey = defaultRows[i].virtualKey;
        CopyBounded(e.defaultText, sizeof e.defaultText, defaultRows[i].text);
        CopyBounded(e.text, sizeof e.text, e.defaultText);
    }
    tableReady = true;
}

} // namespace

KeyTableEntry* KeyTable() {
    if (!tableReady) fillTable();
    return table;
}

// Names and virtual keys are left alone, as only the texts and masks change after the table is
// filled. Entry pointers held by callers stay usable.
void ResetKeyTable() {
    KeyTableEntry* t = KeyTable();
    for (int i = 0; i < kKeyTableSize; ++i) {
        t[i].definedVariants = 0;
        t[i].hostKeyModes = 0;
        CopyBounded(t[i].text, sizeof t[i].text, t[i].defaultText);
    }
}

// Ordinary character keys have no row (65, the letter A, gives null), so callers must test the
// result.
KeyTableEntry* FindKeyEntry(int virtualKey) {
    KeyTableEntry* t = KeyTable();
    for (int i = 0; i < kKeyTableSize; ++i)
        if (t[i].virtualKey == virtualKey) return &t[i];
    return nullptr;
}

// 112 gives 0 and 123 gives 11; f13 (124) already gives -1. The result is no index into KeyTable,
// where f1 stands at 35.
int FunctionKeyIndex(int virtualKey) {
    return virtualKey >= 112 && virtualKey <= 123 ? virtualKey - 112 : -1;
}
