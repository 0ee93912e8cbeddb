/*
 * Gathers what a session prints in a job file and passes the finished file on as the printOptions
 * bits say. PrintControl drives the cycle: it empties the emulator's held bytes into the open
 * file, then starts or ends a job. The session keeps both the open stream, printFile, and the
 * path, smartPrintFile; the path can outlive the stream, and an empty one means there is no
 * current job file. PrintJobEnd closes the stream before PrintJobFile hands the path to a printing
 * method. Files meant for the host's editor wait in a queue that RunHostEdit empties one at a
 * time.
 */
#include "app/keyboard/host_edit.h"
#include "app/net/net.h"
#include "app/print/print.h"
#include "app/print/print_internal.h"
#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/session/window_messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "video/context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>

namespace {

constexpr unsigned char kFormFeed = 12;

int options(const TerminalContext* ctx) {
    return ctx->session->printOptions;
}

void setJobName(TerminalContext* ctx, const std::string& name) {
    SessionRecord* s = ctx->session;
    std::snprintf(s->smartPrintFile, sizeof s->smartPrintFile, "%s", name.c_str());
}

// A new job file in the temporary directory: a name of its own, created
// here and nowhere else (O_EXCL), readable by the user alone.
std::FILE* newTempJob(std::string* name) {
    std::string tmpl = JoinPath(TempDirectory(), "prnXXXXXX");
    // Refused rather than cut: mkstemp needs the XXXXXX at the end of the path.
    if (tmpl.size() >= std::size_t(kPathSize)) return nullptr;
    char path[kPathSize];
    std::snprintf(path, sizeof path, "%s", tmpl.c_str());
    int fd = mkstemp(path);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        // mkstemp has already created the file, so giving up means removing it as well as closing
        // it.
        unlink(path);
        return nullptr;
    }
    *name = path;
    return f;
}

// SmartPrint wins when both it and save-in-file are set. The name is filled in before fopen, so
// that PrintJobStart can show the path when opening fails.
std::FILE* openJob(TerminalContext* ctx, std::string* name) {
    SessionRecord* s = ctx->session;
    int o = options(ctx);
    if (o & PRINT_SMARTPRINT) {
        // A SmartPrint file still waiting is appended to, so several jobs gather in it until it is
        // printed or deleted.
        if (s->smartPrintFile[0]) {
            *name = s->smartPrintFile;
            return std::fopen(name->c_str(), "ab");
        }
        return newTempJob(name);
    }
    if (o & PRINT_SAVE_IN_FILE) {
        *name = s->userPrintFile;
        if (name->empty()) return nullptr;
        // Only the value 1 appends; any other starts the user's file afresh with each job.
        return std::fopen(name->c_str(), s->userPrintAppend == 1 ? "ab" : "wb");
    }
    return newTempJob(name);
}

// A queue, because a second job can end before the message of the first is handled. Oldest first.
std::deque<std::string>& pendingEdits() {
    static std::deque<std::string> files;
    return files;
}

void showHoldPicture(TerminalContext* ctx, int picture) {
    if (GetSessionHooks().showPicture)
        GetSessionHooks().showPicture(ctx, kHoldPictureField, picture);
}

} // namespace

void ShowPrinterPicture(TerminalContext* ctx, bool on) {
    if (GetSessionHooks().showPicture)
        GetSessionHooks().showPicture(ctx, kPrinterPictureField, on ? 324 : 323);
}

void EnableSmartPrintItem(TerminalContext* ctx, bool on) {
    if (GetSessionHooks().enableMenuItem)
        GetSessionHooks().enableMenuItem(ctx, CMD_SMARTPRINT_FILE, on ? 1 : 0);
}

void PrintMessage(TerminalContext* ctx, int id, const std::string& path, bool warning) {
    std::string text = LoadString(id);
    if (!path.empty()) text += "\n" + path;
    MessageBox(ctx->session->hwndMain, text.c_str(), kAppCaption,
               MB_OK | (warning ? MB_ICONWARNING : MB_ICONERROR));
}

// The file on disk is not touched; a caller that wants it gone unlinks it first.
void ForgetJobFile(TerminalContext* ctx) {
    ctx->session->smartPrintFile[0] = '\0';
    EnableSmartPrintItem(ctx, false);
    ShowPrinterPicture(ctx, false);
}

int PrintJobStart(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // A job still open is only closed here, not printed.
    if (s->printFile) std::fclose(s->printFile);
    s->printFile = nullptr;
    std::string name;
    s->printFile = openJob(ctx, &name);
    if (!s->printFile) {
        // Without this the path of an earlier job would stay and a later PrintJobFile would print
        // that file.
        s->smartPrintFile[0] = '\0';
        PrintMessage(ctx, IDS_FILE_ERROR, name);
        return 0;
    }
    setJobName(ctx, name);
    SetStatusText("Sending Data to %s", s->smartPrintFile);
    if (options(ctx) & PRINT_SMARTPRINT) EnableSmartPrintItem(ctx, true);
    ShowPrinterPicture(ctx, true);
    return 1;
}

int PrintJobEnd(TerminalContext* ctx, int code) {
    SessionRecord* s = ctx->session;
    if (!s->printFile) return 0;
    // Closing writes out the buffered text, so it must come before anything reads the file by its
    // path.
    std::fclose(s->printFile);
    s->printFile = nullptr;
    ClearStatusText();
    int o = options(ctx);
    // The editor exchange deletes its file at the end: never the user's own
    // print file, whose earlier jobs would go with it.
    bool userFile = (o & PRINT_SAVE_IN_FILE) && !(o & PRINT_SMARTPRINT);
    // With the user's own file, -3 is treated as an ordinary end and falls through to the cases
    // below.
    if (code == -3 && !userFile) {
        ShowPrinterPicture(ctx, false);
        showHoldPicture(ctx, 325);
        // The round trip waits for the editor: from the message loop, not
        // from inside the emulator that reported the end of the file.
        pendingEdits().push_back(s->smartPrintFile);
        // The queue holds its own copy of the path. Clearing the name makes the next SmartPrint
        // job start a new file instead of appending to the one being edited.
        s->smartPrintFile[0] = '\0';
        EnableSmartPrintItem(ctx, false);
        // If the message cannot be posted, the exchange runs at once; otherwise the file would sit
        // in the queue.
        if (!PostMessage(s->hwndMain, WM_USER_HOST_EDIT, 0, 0)) RunHostEdit(ctx);
        return 1;
    }
    if (o & PRINT_SMARTPRINT) return 1; // waits for the SmartPrint dialog
    ShowPrinterPicture(ctx, false);
    if (o & PRINT_SAVE_IN_FILE) {
        // The user's own file: nothing else may print or delete it.
        s->smartPrintFile[0] = '\0';
        return 1;
    }
    if (o & PRINT_USER_PROGRAM)
        PostMessage(s->hwndMain, WM_COMMAND, CMD_START_PRINTER, 0);
    else
        PrintJobFile(ctx);
    return 1;
}

void RunHostEdit(TerminalContext* ctx) {
    if (pendingEdits().empty()) return;
    // Taken by a wait inside the host's read loop: again once it has returned,
    // since the round trip listens to the host (its bell).
    if (NetReadLoopActive()) {
        PostMessage(ctx->session->hwndMain, WM_USER_HOST_EDIT, 0, 0);
        return;
    }
    // Copied and taken off the queue before the editor runs, so a nested call takes the next file
    // and not this one again.
    std::string path = pendingEdits().front();
    pendingEdits().pop_front();
    EditHostFile(ctx, path.c_str(), 1);
}

void PrintFlushHeld(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    // The clamp keeps the loop inside printBuffer whatever the stored count says.
    int n = std::clamp(es->printLength, 0, int(sizeof es->printBuffer));
    es->printLength = 0;
    std::FILE* f = ctx->session->printFile;
    if (!f || n == 0) return;
    bool mapped = es->mapAllowed && es->mapLoaded;
    std::string out;
    out.reserve(std::size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        unsigned char b = es->printBuffer[i];
        // NUL is tested before mapping and form feed after it, so a byte mapped to 12 also gets
        // its CR LF. Unmapped, 65, 0, 12 becomes 65, 12, 13, 10.
        if (b == 0) continue;
        if (mapped) b = es->videoMap[b];
        out += char(b);
        if (b == kFormFeed) out += "\r\n";
    }
    std::fwrite(out.data(), 1, out.size(), f);
}

int PrintJobWrite(TerminalContext* ctx, const char* text, int length) {
    std::FILE* f = ctx->session->printFile;
    if (!f || !text || length <= 0) return 0;
    // A short write counts as failure, though part of the text may already be in the file.
    return std::fwrite(text, 1, std::size_t(length), f) == std::size_t(length) ? 1 : 0;
}

void PrintControl(TerminalContext* ctx, int code) {
    // Held bytes belong to the job open now; after PrintJobEnd there would be no stream and they
    // would be dropped.
    PrintFlushHeld(ctx);
    if (code > 0)
        PrintJobStart(ctx);
    else
        PrintJobEnd(ctx, code);
}

int PrintJobFile(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->smartPrintFile[0]) return 0;
    int o = options(ctx);
    // The first bit that applies wins: program, editor, spool queue, port, then the default
    // printer. The program and editor branches keep the file and its name, even with
    // PRINT_DELETE_AFTER set.
    if (o & PRINT_USER_PROGRAM) {
        ShowPrinterPicture(ctx, false);
        PostMessage(s->hwndMain, WM_COMMAND, CMD_START_PRINTER, 0);
        return 1;
    }
    if (o & PRINT_USER_EDITOR) {
        if (GetSessionHooks().editFile) GetSessionHooks().editFile(ctx, s->smartPrintFile);
        ShowPrinterPicture(ctx, false);
        return 1;
    }
    // A copy, so that the unlink below names the file that was printed even if the session's name
    // changes meanwhile.
    std::string path = s->smartPrintFile;
    int printed;
    if (o & PRINT_SPOOL_QUEUE)
        printed = PrintThroughSpooler(ctx, path.c_str());
    else if (o & PRINT_DIRECT_PORT)
        printed = PrintToPort(ctx, path.c_str());
    else
        printed = PrintOnPrinter(ctx, path.c_str());
    // A job the printer refused stays, name and all, to be printed again.
    if (!printed) {
        ShowPrinterPicture(ctx, false);
        return 0;
    }
    // Options 65 (spool queue and delete after) remove the file once spooled; with 64 alone it
    // stays on disk and only its name is forgotten.
    if (o & PRINT_DELETE_AFTER) unlink(path.c_str());
    ForgetJobFile(ctx);
    return 1;
}
