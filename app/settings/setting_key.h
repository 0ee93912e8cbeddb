// One row of a key table: a key of the settings file with its type, limit,
// default, home in memory and place in the write order. The global keys and
// the host keys are both tables of these rows, read and written by the two
// functions below.
#pragma once
#include "app/settings/setting_home.h"

enum class SettingType : unsigned char {
    Int,        // decimal, stops at the first non-digit
    Text,       // kept as read, cut to the limit
    Directory,  // text with a trailing separator added after reading
    Color,      // "r,g,b"
    Digits,     // text whose number 0 (or absence) gives the default
    LocalPrint, // 0 or 2 (non-zero read is on)
    Pin,        // text stored scrambled
    Font,       // the FONT value, into the terminal font descriptions
};

enum class ReadPhase : unsigned char {
    Start,    // with the global settings at start-up
    Logo,     // after the host is loaded, only when LOGO is set
    Printing, // when transparent printing is set up at start-up
};

enum : unsigned {
    kEmptyMeansDefault = 1, // a present but empty value takes the default too
    kKeepWhenEmpty = 2,     // absent or empty: the value in memory stays
    kTcpOnly = 4,           // written only for TCP/IP hosts
    kModemOnly = 8,         // written only for modem hosts
    kOnlyWhenSet = 16,      // written only when not empty
    kDefaultIsBg = 32,      // the default is the host's background colour
    kSaveOnly = 64,         // written with the host but never read from its section
    kOnlyWhenChanged = 128, // written when not the default or already in the file,
                            // so files saved before the key existed stay as they were
};

struct SettingKey {
    const char* key;
    SettingType type;
    int limit; // longest value kept, in characters; 0: what the home holds
    const char* def;
    SettingHome home;
    int writeOrder; // place in the write-back or save order; 0: never written
    unsigned flags = 0;
    const char* writeKey = nullptr; // spelling written, when it differs from key
    const char* section = nullptr;  // when not the table's own section
    int lo = 0, hi = 0;             // when hi > 0: below lo gives the default, above hi gives hi
    SettingHome saveFrom = {};      // written from here instead of from home
    ReadPhase phase = ReadPhase::Start;
};

// Reads one key of section in file into its home.
void ReadSettingKey(TerminalContext* ctx, const SettingKey& k, const char* section,
                    const char* file);
// Writes one key from its home through the settings write. Returns its result.
int WriteSettingKey(TerminalContext* ctx, const SettingKey& k, const char* section,
                    const char* file);
// Whether the key is in the section at all (an empty value counts).
bool SettingKeyPresent(const char* section, const char* key, const char* file);
