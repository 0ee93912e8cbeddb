/*
 * Loads, saves and lists key sets, each kept as a "KEYS-" section of a settings file. Loading
 * resets the shared key table to its defaults and lays the section's texts over them, marking each
 * changed row in definedVariants. Saving writes the marked rows back, once EnsureKeySetSection has
 * made sure that the header exists. Rows are read and written through profile calls, whereas
 * finding, inserting and listing sections work on the text of the whole file.
 */
#include "app/keyboard/keysets.h"

#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keyprofile.h"
#include "app/keyboard/keystate.h"
#include "app/keyboard/keystring.h"
#include "app/keyboard/keytable.h"
#include "app/keyboard/translate.h"
#include "app/settings/settings_file.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// A key of the set that names no row: its texts follow the cursor-key mode.
constexpr const char* kFollowCursorModeKey = "FollowCursorMode";

void sectionOf(const char* name, char* out, std::size_t size) {
    std::snprintf(out, size, "KEYS-%s", name ? name : "");
}

void keyOf(const KeyTableEntry& e, char* out, std::size_t size) {
    // Gives entries such as "112[F1]", with the name cut to 8 characters. Loading and saving both
    // build the key here, so a change of the format would leave existing entries unread.
    std::snprintf(out, size, "%d[%.8s]", e.virtualKey, e.name);
}

void errorBox(const char* text) {
    MessageBox(nullptr, text, "Kelvane", MB_OK | MB_ICONERROR);
}

// One line without its line end; *next is where the following line starts.
std::string lineAt(const std::string& text, std::size_t pos, std::size_t* next) {
    std::size_t end = text.find('\n', pos);
    *next = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(pos, (end == std::string::npos ? text.size() : end) - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool beginsWith(const std::string& line, const std::string& head) {
    return line.size() >= head.size() && strncasecmp(line.c_str(), head.c_str(), head.size()) == 0;
}

} // namespace

void LoadKeySet(TerminalContext* ctx, const char* name) {
    if (!name) name = "";
    char section[300];
    sectionOf(name, section, sizeof section);
    SessionRecord* s = KeySession(ctx);
    KeyboardState* ks = KeyboardStateOf(ctx);
    // The comparison is exact, so the name must be in capitals; SelectKeySet converts it before
    // calling here.
    s->swallowSysKeys = std::strcmp(name, "WORDPERFECT") == 0;
    ks->numLockKeyDefined = 0;
    ks->followCursorMode = ProfileGetInt(section, kFollowCursorModeKey, 0, s->iniPath) == 1;
    ClearHostKeys(ctx);
    KeyTableEntry* t = KeyTable();
    for (int i = 0; i < kKeyTableSize; ++i) {
        KeyTableEntry& e = t[i];
        // Each row is reset before its entry is read, so nothing from the previous set or from the
        // host's definitions survives in a row that this set leaves out.
        e.definedVariants = 0;
        e.hostKeyModes = 0;
        std::snprintf(e.text, sizeof e.text, "%s", e.defaultText);
        char key[32], value[127];
        keyOf(e, key, sizeof key);
        ProfileGetString(section, key, "", value, sizeof value, s->iniPath);
        // The buffer is larger than the permitted length, so an overlong text can be noticed
        // rather than silently cut. Such a row keeps its default and the loop goes on with the
        // next one.
        if (std::strlen(value) > std::size_t(kKeyTextMax)) {
            char text[200];
            std::snprintf(text, sizeof text, "Key defination %s exceeds maximum length of 80 bytes",
                          value);
            errorBox(text);
            continue;
        }
        if (!value[0]) continue;
        std::memcpy(e.text, value, std::strlen(value) + 1); // at most 80 characters here
        e.definedVariants = KeyVariantMask(value);
        // From now on toggleNumLock sends this text instead of flipping the program's NumLock.
        if (e.virtualKey == 144) ks->numLockKeyDefined = 1;
    }
}

void SelectKeySet(TerminalContext* ctx, const char* name) {
    SessionRecord* s = KeySession(ctx);
    char upper[256];
    std::snprintf(upper, sizeof upper, "%s", name ? name : "");
    // Only the letters a to z are changed, so the special names are recognised however they were
    // typed.
    for (char* p = upper; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 32);
    s->pavoKeys = std::strcmp(upper, "PAVO") == 0;
    std::snprintf(s->keySetName, sizeof s->keySetName, "%s", upper);
    LoadKeySet(ctx, upper);
}

// Returns 1 if the header is already there or has been inserted, and 0 after showing an error. An
// existing section is left as it is.
int EnsureKeySetSection(const char* file, const char* name) {
    std::string header = std::string("[KEYS-") + (name ? name : "") + "]";
    std::string text;
    if (!ReadWholeFile(file, &text)) return errorBox("Host update failed!"), 0;
    std::size_t insertAt = std::string::npos;
    for (std::size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        // The header being compared includes the closing bracket, so the name VT does not match a
        // section [KEYS-VT2].
        std::string line = lineAt(text, pos, &next);
        // Section names match without regard to case, as the profile does.
        if (beginsWith(line, header)) return 1;
        // The first end mark is remembered but the scan continues, because the wanted section may
        // still follow it.
        if (insertAt == std::string::npos && line.rfind("[End of Main]", 0) == 0) insertAt = pos;
    }
    if (insertAt == std::string::npos) return errorBox("Keys update failed!"), 0;
    // The new header takes the line end style already used in the file.
    bool crlf = text.find("\r\n") != std::string::npos;
    text.insert(insertAt, header + (crlf ? "\r\n" : "\n"));
    if (!ReplaceFileAtomically(file, text)) return errorBox("Keys update failed!"), 0;
    return 1;
}

int SaveKeySet(TerminalContext* ctx, const char* name) {
    if (SettingsReadOnly()) return 0;
    SessionRecord* s = KeySession(ctx);
    if (!EnsureKeySetSection(s->iniPath, name)) return 0;
    char section[300];
    sectionOf(name, section, sizeof section);
    KeyTableEntry* t = KeyTable();
    int ok = 1;
    for (int i = 0; i < kKeyTableSize; ++i) {
        // Rows without a text of their own are not written and so take their default again at the
        // next load.
        if (!t[i].definedVariants) continue;
        char key[32];
        keyOf(t[i], key, sizeof key);
        // A failed write does not stop the loop: the remaining rows are still tried, and one
        // message at the end covers all failures.
        if (!KeyboardWriteProfile(section, key, t[i].text, s->iniPath)) ok = 0;
    }
    // A set saved from one that follows the mode keeps doing so.
    if (KeyboardStateOf(ctx)->followCursorMode &&
        !KeyboardWriteProfile(section, kFollowCursorModeKey, "1", s->iniPath))
        ok = 0;
    if (!ok) errorBox("Keys update failed!");
    return ok;
}

std::vector<std::string> ListKeySets(const char* file, int namesOnly) {
    std::vector<std::string> names;
    std::string text;
    // An unreadable file gives an empty list without a message.
    if (!ReadWholeFile(file, &text)) return names;
    for (std::size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        std::string line = lineAt(text, pos, &next);
        if (!beginsWith(line, "[KEYS-")) continue;
        std::size_t close = line.rfind(']');
        if (close == std::string::npos) continue;
        // From "[KEYS-VT]" the names-only form takes "VT", starting at 6, and the other form takes
        // "KEYS-VT", starting at 1.
        names.push_back(line.substr(namesOnly ? 6 : 1, close - (namesOnly ? 6 : 1)));
    }
    return names;
}
