// Session log and trace commands.
#include "app/net/session_log.h"

#include "app/net/telnet_session.h"
#include "app/net/trace.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/caret.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/zelvideo.h"

#include <cstdio>
#include <cstring>

namespace {

// String numbers of the two chooser titles: the trace one serves recording and replay alike, the
// log one the capture file.
constexpr int kStrSelectTrace = 3000;
constexpr int kStrSelectLog = 3005;

// With no menu hook set the tick is left alone, and the command that called this carries on.
void check(TerminalContext* ctx, int command, int on) {
    if (GetSessionHooks().checkMenuItem) GetSessionHooks().checkMenuItem(ctx, command, on);
}

// False means either that the chooser returned false or that no hook is set. Callers treat both as
// a cancel and change nothing.
bool choose(HWND window, int title, char* path, int size) {
    const SessionHooks& h = GetSessionHooks();
    return h.chooseFile && h.chooseFile(window, title, path, size);
}

// The log and a new trace are written: their chooser says "Save".
bool chooseToWrite(HWND window, int title, char* path, int size) {
    const SessionHooks& h = GetSessionHooks();
    if (!h.chooseSaveFile) return choose(window, title, path, size);
    return h.chooseSaveFile(window, title, path, size);
}

} // namespace

// An open captureFile decides first: a call then closes the log, whatever how is. Only when none
// is open does how choose between asking, reusing the remembered name and doing nothing.
void SessionLogToggle(HWND window, TerminalContext* ctx, int how) {
    SessionRecord* s = ctx->session;
    if (ctx->captureFile) {
        std::fclose(ctx->captureFile);
        ctx->captureFile = nullptr;
        check(ctx, CMD_SESSION_LOGGING, 0);
        return;
    }
    // The 8 spare bytes leave room for the "*.txt" pattern behind a long directory.
    char name[kPathSize + 8];
    if (s->sessionLogFile[0])
        std::snprintf(name, sizeof name, "%s", s->sessionLogFile);
    else
        // The user's own directory, not the program's (often not writable).
        std::snprintf(name, sizeof name, "%s*.txt", HomeDirectory().c_str());
    if (how == 1) {
        if (!chooseToWrite(window, kStrSelectLog, name, sizeof name)) return;
        // Copies a fixed number of bytes, not a string, so name must be at least as large as the
        // record's field. The last byte is then set by hand because a long name may be cut.
        std::memcpy(s->sessionLogFile, name, sizeof s->sessionLogFile - 1);
        s->sessionLogFile[sizeof s->sessionLogFile - 1] = 0;
    } else if (how != 2) {
        return;
    }
    ctx->captureFile = std::fopen(name, "ab"); // logging always appends
    // After a failed open captureFile is null and the item unticked, so the next call tries to
    // open again.
    check(ctx, CMD_SESSION_LOGGING, ctx->captureFile != nullptr);
}

// Closes a running trace, or asks for a name and opens one. The name is remembered before
// TraceOpen runs, so it is offered again even if the open fails; the tick follows TraceOpen's
// result.
void TraceToggle(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (TraceIsOpen()) {
        TraceClose();
        check(ctx, CMD_ASCII_TRACE, 0);
        return;
    }
    // The chooser edits a copy, so a cancel leaves the remembered name as it was.
    char name[kPathSize];
    std::snprintf(name, sizeof name, "%s", s->traceFile);
    if (!chooseToWrite(window, kStrSelectTrace, name, sizeof name)) return;
    std::snprintf(s->traceFile, sizeof s->traceFile, "%s", name);
    check(ctx, CMD_ASCII_TRACE, TraceOpen(name));
}

// Shares traceFile with TraceToggle, so the trace recorded last is the first one offered for
// replay.
void TracePlay(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    char name[kPathSize];
    std::snprintf(name, sizeof name, "%s", s->traceFile);
    if (!choose(window, kStrSelectTrace, name, sizeof name)) return;
    std::snprintf(s->traceFile, sizeof s->traceFile, "%s", name);
    TracePlayFile(window, ctx, name, 20);
}

// Runs the recorded bytes through the transport's normal deliver callback with connected set for
// the duration; both ways out clear it again. A replay the user interrupts still returns 1.
int TracePlayFile(HWND window, TerminalContext* ctx, const char* path, int lineDelayMs) {
    // A Synch the last connection left unfinished must not swallow the replay.
    TelnetStateUrgent(TelnetOf(ctx), false, false);
    ClearTheScreen(ctx);
    CreateTheCurser(window, ctx);
    SetTheCursor(ctx, 0, 0);
    ctx->connected = 1;
    // The recorded bytes are decoded from a fresh engine state, as they were.
    TelnetReset(ctx);
    std::FILE* f = std::fopen(path, "r");
    if (!f) {
        char text[700];
        std::snprintf(text, sizeof text, "An error occurred processing the following file!\n%s",
                      path);
        MessageBox(window, text, "Kelvane", MB_OK | MB_ICONERROR);
        ctx->connected = 0;
        return 0;
    }
    PumpMessages();
    char line[82];
    int number = 1;
    while (std::fgets(line, sizeof line, f)) {
        // A longer line was cut; its rest is not a line of its own.
        if (!std::strchr(line, '\n') && !std::feof(f)) {
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        unsigned char bytes[16];
        int count = ParseReceivedDumpLine(line, bytes);
        // Lines that give no received bytes are skipped here, but they still count in the status
        // text and still wait for the delay.
        if (count > 0) {
            const Transport& line = TransportOf(ctx);
            if (line.deliver) line.deliver(window, ctx, bytes, count);
        }
        SetStatusText("Trace line = %d", ++number);
        if (lineDelayMs > 0) PumpFor(lineDelayMs);
        // Leaves by break, not return, so the file is closed and connected cleared below.
        if (PumpInterrupted()) break;
    }
    std::fclose(f);
    HideCaret(window);
    DestroyCaret();
    ctx->connected = 0;
    return 1;
}
