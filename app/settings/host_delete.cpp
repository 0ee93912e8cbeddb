// Deleting a host: the settings file is copied without the host's section.
// The copy is made in memory and kept in a temporary file, and the settings
// file is replaced atomically, so a failure never leaves it half written.
#include "app/settings/host_profile.h"

#include "app/session/strings.h"
#include "app/settings/settings_file.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/profile_parse.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
// The file without the section: from its header (any case, as the profile
// functions name sections) up to the next line that begins with '['. Lines
// are whole lines of any length and keep their own line ends.
std::string withoutSection(const std::string& text, const char* name) {
    ProfileText parsed{text, {}};
    ParseProfile(&parsed);
    std::string out;
    bool skipping = false;
    for (const ProfileLine& line : parsed.lines) {
        std::string_view body(parsed.text.data() + line.start, line.textEnd - line.start);
        std::string_view trimmed = ProfileTrim(body);
        if (!trimmed.empty() && trimmed.front() == '[')
            skipping = line.kind == ProfileLineKind::Section &&
                       ProfileNameEqual(ProfileLineName(parsed, line), name);
        if (!skipping) out.append(parsed.text, line.start, line.end - line.start);
    }
    return out;
}

bool writeFile(const std::string& path, const std::string& contents) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

int failed(HWND owner, const std::string& temp) {
    if (!temp.empty()) unlink(temp.c_str());
    MessageBox(owner, LoadString(IDS_HOST_DELETE_FAILED), kAppCaption, MB_OK | MB_ICONERROR);
    return 0;
}
} // namespace

int DeleteHost(TerminalContext* ctx, const char* name) {
    SessionRecord* s = ctx->session;
    if (!name || !*name || SettingsReadOnly()) return 0;
    std::string temp = MakeTempFile("kelv");
    std::string old;
    if (temp.empty() || !ReadWholeFile(s->iniPath, &old)) return failed(s->hwndMain, temp);
    std::string contents = withoutSection(old, name);
    if (!writeFile(temp, contents)) return failed(s->hwndMain, temp);
    if (!ReplaceFileAtomically(s->iniPath, contents)) {
        char text[1200];
        std::snprintf(text, sizeof text, kHostDeleteFatalFormat, name, temp.c_str(), name);
        MessageBox(s->hwndMain, text, kAppCaption, MB_OK | MB_ICONERROR);
        return 0;
    }
    unlink(temp.c_str());
    return 1;
}
