#include "app/keyboard/host_edit.h"

#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/start_program.h"
#include "app/session/strings.h"
#include "app/session/xdg.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLineSize = 1024; // a line of up to 1,023 bytes with its LF
// Time for the host's answer to a line (its bell) to arrive before the next.
constexpr int kLineSettleMs = 20;
constexpr int kOverflowPauseMs = 2000;
constexpr const char* kOverflowFormat =
    "Fatal, line length of %d bytes overflowed host!\nPlease Ctrl-C host to terminate "
    "Kelvedit.\nType stty echo on host to recover.";

struct FileStamp {
    bool exists = false;
    off_t size = 0;
    struct timespec mtime {};
};

FileStamp stampOf(const char* path) {
    FileStamp f;
    struct stat st;
    if (stat(path, &st) != 0) return f;
    f.exists = true;
    f.size = st.st_size;
    f.mtime = st.st_mtim;
    return f;
}

bool sameStamp(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
           a.mtime.tv_nsec == b.mtime.tv_nsec;
}

std::vector<std::string> configuredEditor(const TerminalContext* ctx, const char* path) {
    const char* editor = ctx->session->editorProgram;
    if (!editor[0] || !ProgramInPath(editor)) return {};
    return {editor, path};
}

// Starts argv shown normally. Returns the process id, 0 when it did not start.
int startEditor(TerminalContext* ctx, const std::vector<std::string>& argv) {
    if (argv.empty()) return 0;
    std::vector<std::string> rest(argv.begin() + 1, argv.end());
    ProcessRecord record{};
    if (!StartProgram(ctx, argv[0].c_str(), rest, SW_SHOWNORMAL, &record, nullptr)) {
        char text[kPathSize + 32];
        std::snprintf(text, sizeof text, kCannotLaunchFormat, argv[0].c_str());
        MessageBox(ctx->session->hwndMain, text, kAppCaption, MB_OK);
        return 0;
    }
    return int(record.process);
}

// Waits for the editor to end while the window goes on. False when the
// program is closing down (the editor is left running).
bool waitForEnd(int pid) {
    while (WaitForProcess(pid, 0, nullptr) == 0) {
        if (PumpInterrupted()) {
            ForgetProcess(pid);
            return false;
        }
        PumpFor(1);
    }
    return true;
}

void pause(int ms) {
    for (int waited = 0; waited < ms && !PumpInterrupted(); waited += 50)
        PumpFor(50);
}

// Types the file to the host line by line. Returns false when the host rang
// the bell (its line overflowed): the rest stays unsent.
bool sendLines(TerminalContext* ctx, const char* path) {
    std::FILE* in = std::fopen(path, "r");
    if (!in) {
        std::string text = std::string(LoadString(IDS_FILE_ERROR)) + "\n" + path;
        MessageBox(ctx->session->hwndMain, text.c_str(), kAppCaption, MB_OK | MB_ICONERROR);
        return true;
    }
    char line[kLineSize];
    bool overflowed = false;
    while (!overflowed && std::fgets(line, sizeof line, in)) {
        SendHostString(ctx, line);
        PumpFor(kLineSettleMs);
        if (!ctx->bellRang) continue;
        overflowed = true;
        pause(kOverflowPauseMs);
        char text[256];
        std::snprintf(text, sizeof text, kOverflowFormat, int(std::strlen(line)));
        MessageBox(ctx->session->hwndMain, text, kAppCaption, MB_OK | MB_ICONERROR);
    }
    std::fclose(in);
    return !overflowed;
}

// The session's one file to upload; false when there is no memory for it.
bool queueUpload(SessionRecord* s, const char* path) {
    std::size_t n = std::strlen(path) + 1;
    char* list = static_cast<char*>(std::malloc(n));
    if (!list) return false;
    std::memcpy(list, path, n);
    std::free(s->droppedFilesMem);
    s->droppedFilesMem = list;
    s->droppedFiles = list;
    return true;
}

} // namespace

std::vector<std::string> EditorFor(TerminalContext* ctx, const char* path) {
    if (!path || !*path) return {};
    std::string type = FileMimeType(path);
    std::vector<std::string> argv;
    if (!type.empty()) argv = DesktopEntryCommand(DefaultDesktopEntry(type), path);
    if (argv.empty() || !ProgramInPath(argv[0])) argv = configuredEditor(ctx, path);
    return argv;
}

int EditHostFile(TerminalContext* ctx, const char* path, int sendBack) {
    if (!path || !*path) return 0;
    ctx->emulator->printMode = 0;
    FileStamp before = stampOf(path);
    std::vector<std::string> argv = configuredEditor(ctx, path);
    if (argv.empty()) argv = EditorFor(ctx, path);
    int pid = startEditor(ctx, argv);
    if (!sendBack) {
        if (pid) ForgetProcess(pid);
        return pid ? 1 : 0;
    }
    int bellOn = ctx->bellOn;
    ctx->bellOn = 0; // a bell now is the host's overflow signal, not a sound
    ctx->bellRang = 0;
    if (pid && !waitForEnd(pid)) {
        ctx->bellOn = bellOn;
        return 1;
    }
    bool returned = false;
    if (pid && !sameStamp(before, stampOf(path))) {
        SetStatusText("%s", LoadString(IDS_SENDING_FILE));
        returned = sendLines(ctx, path);
    }
    SendHostString(ctx, returned ? "\x01\n" : "\x02\n");
    ClearStatusText();
    unlink(path);
    ctx->bellOn = bellOn;
    if (GetSessionHooks().showPicture) GetSessionHooks().showPicture(ctx, 8, 327);
    return pid ? 1 : 0;
}

int EditReceivedFile(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    char path[kPathSize];
    std::snprintf(path, sizeof path, "%s", s->lastReceivedFile);
    if (!path[0]) return 0;
    FileStamp before = stampOf(path);
    int pid = startEditor(ctx, EditorFor(ctx, path));
    if (!pid || !waitForEnd(pid)) return pid ? 1 : 0;
    if (sameStamp(before, stampOf(path))) return 1;
    SetStatusText("%s", LoadString(IDS_SENDING_FILE));
    if (!queueUpload(s, path)) {
        MessageBox(s->hwndMain, LoadString(IDS_SEND_FAILED), kAppCaption, MB_OK | MB_ICONERROR);
        return 1;
    }
    SendHostString(ctx, "rz\r");
    ClearStatusText();
    return 1;
}
