// Deleting a host: the settings file is copied without the host's section.
// The copy is made in memory and kept in a temporary file, and the settings
// file is replaced atomically, so a failure never leaves it half written.
#include "app/settings/host_profile.h"

#include "app/settings/settings_file.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace {
// "[name]" at the start of the line, blanks before it allowed.
bool isHeaderOf(const std::string& line, std::size_t start, const char* name) {
    std::size_t p = line.find_first_not_of(" \t", start);
    if (p == std::string::npos || line[p] != '[') return false;
    std::size_t n = std::strlen(name);
    if (line.size() < p + 1 + n + 1 || line[p + 1 + n] != ']') return false;
    return strncasecmp(line.c_str() + p + 1, name, n) == 0;
}

bool isHeader(const std::string& text, std::size_t start, std::size_t end) {
    std::size_t p = text.find_first_not_of(" \t", start);
    return p < end && text[p] == '[';
}

// The file without the section: lines from its header up to the next
// header are left out. Lines keep their own line ends.
std::string withoutSection(const std::string& text, const char* name) {
    std::string out;
    bool skipping = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        if (isHeader(text, pos, end)) skipping = isHeaderOf(text.substr(pos, end - pos), 0, name);
        if (!skipping) out.append(text, pos, end - pos);
        pos = end;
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
    MessageBox(owner, kHostDeleteFailedText, "Kelvane", MB_OK | MB_ICONERROR);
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
        MessageBox(s->hwndMain, text, "Kelvane", MB_OK | MB_ICONERROR);
        return 0;
    }
    unlink(temp.c_str());
    return 1;
}
