/*
 * Converts one setting between its text in the settings file and its home in memory, as its table
 * row directs. Reading fetches the text within the row's limit, then the type decides how it is
 * parsed, checked and stored. Writing formats the value from its home, or from a separate save
 * source if the row has one, and the flags may then suppress the write. Fonts are handed to the
 * host font code in both directions, since they have no single home.
 */
#include "app/settings/setting_key.h"

#include "app/settings/host_font.h"
#include "app/settings/pin_scramble.h"
#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {
constexpr int kLongestValue = 1024; // FTPCOMMAND and FSECUREDIR

// The smallest bound wins. MAXROWS with limit 2 gets 3 bytes, two digits and the terminator; a
// limit of 0 gives the full 1024; a text home smaller than that reduces it further. The result
// must not exceed the text buffer in ReadSettingKey.
int bufferSize(const SettingKey& k) {
    int size = k.limit > 0 ? k.limit + 1 : kLongestValue;
    if (k.home.kind == HomeKind::Text && k.home.size < size) size = k.home.size;
    return size;
}

void readText(const SettingKey& k, const char* section, const char* def, char* out, int size,
              const char* file) {
    ProfileGetString(section, k.key, def ? def : "", out, size, file);
    // The profile default covers a missing key; this line covers a key that is present with
    // nothing after it.
    if ((k.flags & kEmptyMeansDefault) && !out[0]) CopyBounded(out, size, def);
}

// The two ends are treated differently. For MAXROWS, range 1 to 50, a value of 0 falls back to the
// default 24, while 60 is cut to 50. Without a positive hi the value passes unchanged, so a range
// cannot lie wholly at or below zero.
int ranged(const SettingKey& k, int value) {
    if (k.hi <= 0) return value;
    if (value < k.lo) return ParseSettingInt(k.def);
    return value > k.hi ? k.hi : value;
}

void readColor(TerminalContext* ctx, const SettingKey& k, const char* text) {
    COLORREF color = 0;
    if (!ParseSettingColor(text, &color)) {
        // Uses the session's colorBg as it stands now, so the row for the background has to be
        // read earlier.
        if (k.flags & kDefaultIsBg)
            color = ctx->session->colorBg;
        else
            ParseSettingColor(k.def, &color);
    }
    StoreHomeInt(ctx, k.home, int(color));
}

const SettingHome& writeHome(const SettingKey& k) {
    return k.saveFrom.at ? k.saveFrom : k.home;
}
} // namespace

// Names are compared without regard to case, so a key counts as present however the file spells
// it.
bool SettingKeyPresent(const char* section, const char* key, const char* file) {
    for (const std::string& name : ProfileKeyNames(section, file))
        if (strcasecmp(name.c_str(), key) == 0) return true;
    return false;
}

void ReadSettingKey(TerminalContext* ctx, const SettingKey& k, const char* section,
                    const char* file) {
    // Leaves before any text is read, because LoadHostFont does its own lookup and has fallbacks
    // that a single default string could not express.
    if (k.type == SettingType::Font) {
        LoadHostFont(ctx, section, file);
        return;
    }
    char text[kLongestValue + 1];
    int size = bufferSize(k);
    // Rows flagged kDefaultIsBg get no default text, which leaves the choice of the background
    // colour to readColor.
    const char* def = (k.flags & kDefaultIsBg) ? "" : k.def;
    readText(k, section, def, text, size, file);
    char* home = HomeText(ctx, k.home);
    switch (k.type) {
    case SettingType::Int:
        StoreHomeInt(ctx, k.home, ranged(k, ParseSettingInt(text)));
        break;
    case SettingType::LocalPrint:
        // Any nonzero number is stored as 2, so the home holds just 0 or 2, the same two values
        // that are written back.
        StoreHomeInt(ctx, k.home, ParseSettingInt(text) ? 2 : 0);
        break;
    case SettingType::Color:
        readColor(ctx, k, text);
        break;
    case SettingType::Digits:
        // The number only decides between the text and the default; what is stored is the text as
        // read, not a reformatted number.
        if (home) CopyBounded(home, k.home.size, ParseSettingInt(text) ? text : k.def);
        break;
    case SettingType::Pin:
        // The same XOR undoes itself: '1' is 0x31, kept in the file as 0x94, and 0x94 combined
        // with 0xA5 gives 0x31 again.
        if (home) ScramblePin(text, home, k.home.size);
        break;
    case SettingType::Text:
    case SettingType::Directory:
        // With kKeepWhenEmpty an empty value leaves the home alone, so the text from the
        // previously loaded host stays in force.
        if (!home || ((k.flags & kKeepWhenEmpty) && !text[0])) break;
        CopyBounded(home, k.home.size, text);
        if (k.type == SettingType::Directory) AddDirectorySeparator(home, k.home.size);
        break;
    case SettingType::Font:
        break;
    }
}

// Returns 1 also when the flags decide that nothing needs writing, so SaveHost does not take a
// skipped key for a failure.
int WriteSettingKey(TerminalContext* ctx, const SettingKey& k, const char* section,
                    const char* file) {
    // For a colour row such as bg this is the palette entry, so a colour changed on screen is what
    // gets saved.
    const SettingHome& from = writeHome(k);
    const char* key = k.writeKey ? k.writeKey : k.key;
    char text[kLongestValue + 1];
    const char* home = HomeText(ctx, from);
    switch (k.type) {
    case SettingType::Int:
        std::snprintf(text, sizeof text, "%d", LoadHomeInt(ctx, from));
        break;
    case SettingType::LocalPrint:
        CopyBounded(text, sizeof text, LoadHomeInt(ctx, from) ? "2" : "0");
        break;
    case SettingType::Color:
        FormatSettingColor(COLORREF(LoadHomeInt(ctx, from)), text, sizeof text);
        break;
    case SettingType::Pin:
        ScramblePin(home, text, sizeof text);
        break;
    case SettingType::Font:
        FormatHostFont(ctx, text, sizeof text);
        break;
    case SettingType::Text:
    case SettingType::Directory:
    case SettingType::Digits:
        CopyBounded(text, sizeof text, home);
        break;
    }
    if ((k.flags & kOnlyWhenSet) && !text[0]) return 1;
    // A default value is left out only while the key is absent from the file. If UTF8=1 is there
    // and the setting has gone back to 0, the 0 must be written, or the old 1 would return at the
    // next load.
    if ((k.flags & kOnlyWhenChanged) && std::strcmp(text, k.def) == 0 &&
        !SettingKeyPresent(section, key, file))
        return 1;
    return SettingsWrite(section, key, text, file);
}
