/*
 * Chooses the settings file and puts key writes behind one read-only switch. LocateSettingsFile
 * runs first: it may copy a shipped file into the Windows directory, then FindSettingsFile puts
 * the chosen path into the session's iniPath. DecideReadOnly reads its key from that path, so it
 * has to follow. SettingsWrite consults the resulting flag, and SettingsWriteInt goes through
 * SettingsWrite.
 */
#include "app/settings/settings_file.h"

#include "app/session/session.h"
#include "app/session/strings.h"
#include "app/settings/setting_values.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "video/context.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool g_readOnly = false;

std::string iniIn(const char* dir) {
    std::string d = dir ? dir : "";
    if (d.size() > 1 && d.back() != '/') d += '/';
    return d + kSettingsFileName;
}

// The program directory's file can be used when it exists or can be made;
// an installed program's directory usually cannot take a new file.
bool usable(const std::string& file, const char* dir) {
    // An empty dir is tested as the current directory, matching iniIn, which then yields a bare
    // file name.
    return access(file.c_str(), F_OK) == 0 || access(dir && *dir ? dir : ".", W_OK) == 0;
}

bool termValueEmpty(const std::string& file, const char* key) {
    char value[256];
    ProfileGetString(kTermSection, key, "", value, sizeof value, file.c_str());
    return value[0] == '\0';
}
constexpr std::size_t kLongestSeedFile = 1 << 20;
} // namespace

int SeedSettingsFile(const char* programDir, const char* windowsDir) {
    if (!programDir || !*programDir || !windowsDir || !*windowsDir) return 0;
    std::string target = iniIn(windowsDir), source = iniIn(programDir);
    struct stat st;
    // lstat makes a dangling link count as present, so it is not replaced. An error other than
    // ENOENT also stops the copy, since a file may be there that cannot be examined.
    if (lstat(target.c_str(), &st) == 0 || errno != ENOENT) return 0;
    if (target == source || stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // The size is tested before the file is read into memory. An empty ModemSetup marks a file
    // that is not set up, the same test FindSettingsFile uses to pass over a candidate.
    if (st.st_size > off_t(kLongestSeedFile) || termValueEmpty(source, "ModemSetup")) return 0;
    std::string text;
    if (!ReadWholeFile(source.c_str(), &text)) return 0;
    return ReplaceFileAtomically(target.c_str(), text) ? 1 : 0;
}

int FindSettingsFile(const char* programDir, const char* windowsDir, char* out, std::size_t size) {
    CopyBounded(out, size, "");
    if (!windowsDir || !*windowsDir) return 0;
    std::string candidate = iniIn(windowsDir);
    // When the program directory cannot be used either, the Windows directory's path stands
    // although its ModemSetup is empty.
    if (termValueEmpty(candidate, "ModemSetup") && usable(iniIn(programDir), programDir))
        candidate = iniIn(programDir);
    char redirect[255];
    // An INIFILE inside the file named here is not looked at, so two files naming each other
    // cannot cause a loop.
    ProfileGetString(kTermSection, "INIFILE", "", redirect, sizeof redirect, candidate.c_str());
    CopyBounded(out, size, redirect[0] ? redirect : candidate.c_str());
    return 1;
}

int LocateSettingsFile(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->programDir[0])
        CopyBounded(s->programDir, sizeof s->programDir, ProgramDirectory().c_str());
    std::string windowsDir = WindowsDirectory();
    // Seeding comes before the search so that a fresh copy, with its ModemSetup set, can be the
    // candidate that is found.
    if (!g_readOnly)
        SeedSettingsFile(ShippedFilesDirectory(s->programDir).c_str(), windowsDir.c_str());
    if (!FindSettingsFile(s->programDir, windowsDir.c_str(), s->iniPath, sizeof s->iniPath)) {
        MessageBox(s->hwndMain, kNoWindowsDirText, kAppCaption, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

int CheckProfileFile(HWND owner, const char* file) {
    // An empty name passes with 1 and no message, as there is nothing to check.
    if (!file || !*file || ProfileFileUsable(file)) return 1;
    std::string text = std::string(LoadString(IDS_FILE_ERROR)) + "\n" + file;
    MessageBox(owner, text.c_str(), kAppCaption, MB_OK | MB_ICONERROR);
    return 0;
}

int DecideReadOnly(TerminalContext* ctx) {
    char value[16];
    ProfileGetString(kTermSection, "READONLYINI", "0", value, sizeof value, ctx->session->iniPath);
    g_readOnly = ParseSettingInt(value) != 0;
    return g_readOnly ? 1 : 0;
}

bool SettingsReadOnly() {
    return g_readOnly;
}
void SetSettingsReadOnly(bool on) {
    g_readOnly = on;
}

int SettingsWrite(const char* section, const char* key, const char* value, const char* file) {
    if (g_readOnly) return 0;
    return ProfileWriteString(section, key, value, file);
}

int SettingsWriteInt(const char* section, const char* key, int value, const char* file) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return SettingsWrite(section, key, text, file);
}
