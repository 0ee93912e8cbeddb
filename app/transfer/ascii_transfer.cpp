// ASCII send (a text file typed to the host with pauses) and ASCII capture
// (received bytes into a file, written by ShowReceivedData).
#include "app/transfer/transfer.h"

#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/ui/dialog_run.h"
#include "libs/zel500/serial_port.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdio>
#include <strings.h>

namespace {

constexpr int kCtrlZ = 26;

// Waits ms while the window goes on; false when the program is ending.
bool pause(int ms) {
    long end = ElapsedTime() + ms;
    for (long now = ElapsedTime(); now < end; now = ElapsedTime())
        if (!PumpFor(int(end - now))) return false;
    return true;
}

} // namespace

void AsciiSend(HWND window, TerminalContext* ctx, const char* file, int options) {
    std::FILE* f = file ? std::fopen(file, "r") : nullptr;
    if (!f) {
        ShowFileError(window, file);
        return;
    }
    const SessionRecord* s = ctx->session;
    for (int c; ctx->connected && (c = std::fgetc(f)) != EOF;) {
        if (c == kCtrlZ || (c == '\r' && (options & XOPT_STRIP_CR))) continue;
        SendHostByte(ctx, (unsigned char)c);
        if (!PumpMessages()) break;
        int delay = c == '\n' ? s->lineDelay : s->charDelay;
        if (delay > 0 && !pause(delay)) break;
    }
    std::fclose(f);
}

void AsciiReceiveOpen(HWND window, TerminalContext* ctx, const char* file) {
    SessionRecord* s = ctx->session;
    if (!file || strcasecmp(file, "*.*") == 0) {
        ShowFileError(window, file);
        return;
    }
    if (s->asciiCapture) return;
    std::FILE* f = std::fopen(file, "wb");
    if (!f) {
        ShowFileError(window, file);
        return;
    }
    s->asciiCapture = f;
}
