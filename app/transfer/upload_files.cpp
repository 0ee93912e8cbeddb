// The upload list: droppedFiles, full paths each followed by a blank, from
// files dropped on the window or chosen in the open-file dialog.
#include "app/transfer/transfer.h"

#include "app/session/choosers.h"
#include "app/session/session.h"
#include "app/session/strings.h"
#include "app/ui/dialog_run.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "video/context.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int kListArea = 32000;

// The library takes the list split at blanks, so a path with white space
// (or a control byte) in it would arrive as other names; and only files
// that are there can go.
bool listable(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    for (unsigned char c : path)
        if (c <= ' ' || c == 127) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool storeList(TerminalContext* ctx, const std::vector<std::string>& paths) {
    SessionRecord* s = ctx->session;
    ForgetUploadList(ctx);
    char* list = static_cast<char*>(std::calloc(kListArea, 1));
    if (!list) {
        MessageBox(s->hwndMain, LoadString(IDS_MEMORY_ERROR), kAppCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    std::size_t used = 0;
    for (const std::string& p : paths) {
        if (!listable(p)) {
            ShowFileError(s->hwndMain, p.c_str());
            continue;
        }
        if (used + p.size() + 2 > std::size_t(kListArea)) break; // the rest does not fit
        std::memcpy(list + used, p.data(), p.size());
        used += p.size();
        list[used++] = ' ';
    }
    if (used == 0) {
        std::free(list);
        return false;
    }
    s->droppedFilesMem = list;
    s->droppedFiles = list;
    return true;
}

} // namespace

std::vector<std::string> UploadList(const TerminalContext* ctx) {
    std::vector<std::string> out;
    const char* p = ctx->session->droppedFiles;
    if (!p) return out;
    while (*p) {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        if (p > start) out.emplace_back(start, p);
    }
    return out;
}

void ForgetUploadList(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    std::free(s->droppedFilesMem);
    s->droppedFilesMem = nullptr;
    s->droppedFiles = nullptr;
}

int CollectDroppedFiles(TerminalContext* ctx, const std::vector<std::string>* files) {
    if (!files || files->empty()) return 0;
    return storeList(ctx, *files) ? 1 : 0;
}

bool ChooseUploadFiles(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    std::string area(std::size_t(kListArea), '\0');
    std::snprintf(area.data(), area.size(), "%s", s->uploadDir);
    // Kind 7: every file, several at once, only existing ones; the chooser
    // answers full paths separated by blanks.
    if (!ChooseFile(ctx, IDS_SELECT_SEND_FILES, 7, area.data(), kListArea)) return false;
    area.resize(std::strlen(area.c_str()));
    std::vector<std::string> paths;
    std::size_t at = 0;
    while (at < area.size()) {
        std::size_t end = area.find(' ', at);
        if (end == std::string::npos) end = area.size();
        if (end > at) paths.push_back(area.substr(at, end - at));
        at = end + 1;
    }
    return storeList(ctx, paths);
}
