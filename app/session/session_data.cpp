// Received bytes to the emulator and the ASCII receive file; typed bytes to
// the host; holding the display.
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/transport.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/zelvideo.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// transferOptions bit 6: "Add carriage return (CR) on received files".
constexpr int kOptionAddCr = 1 << 6;
constexpr unsigned char CR = 13, LF = 10, XON = 17, XOFF = 19;

TerminalContext* contextOf(HWND window) {
    auto* ctx = window ? static_cast<TerminalContext*>(GetWindowData(window)) : nullptr;
    return ctx ? ctx : SessionContext();
}

// Printable text, tabs and controls below 10 dropped, CR dropped, bytes
// above 127 dropped; an LF gets a CR in front when the option asks for it.
void writeCapture(SessionRecord* s, const unsigned char* bytes, int length) {
    bool addCr = s->transferOptions & kOptionAddCr;
    for (int i = 0; i < length; ++i) {
        unsigned char c = bytes[i];
        if (c < 10 || c > 127 || c == CR) continue;
        if (c == LF && addCr) std::fputc(CR, s->asciiCapture);
        std::fputc(c, s->asciiCapture);
    }
}

void feedEmulator(TerminalContext* ctx, const unsigned char* bytes, int length) {
    // The emulator may change the block in place; the caller's stays intact.
    unsigned char local[4096];
    if (length <= int(sizeof local)) {
        std::memcpy(local, bytes, size_t(length));
        SetEmulatorData(ctx, local, length);
        return;
    }
    std::vector<unsigned char> copy(bytes, bytes + length);
    SetEmulatorData(ctx, copy.data(), length);
}

// One byte as SendHostText sends it: no IAC doubling on the socket.
int sendPlain(TerminalContext* ctx, unsigned char c) {
    return TransportOf(ctx).send(ctx, &c, 1);
}

void echo(TerminalContext* ctx, const unsigned char* bytes, int count) {
    ShowReceivedData(ctx->window, bytes, count);
}

} // namespace

void ShowReceivedData(HWND window, const unsigned char* bytes, int length) {
    TerminalContext* ctx = contextOf(window);
    if (!ctx || !bytes || length <= 0) return;
    const SessionHooks& h = GetSessionHooks();
    if (ctx->viewBackLines != 0 && h.showLiveScreen) h.showLiveScreen(ctx);
    if (ctx->emulator) feedEmulator(ctx, bytes, length);
    SessionRecord* s = ctx->session;
    if (s && s->asciiCapture) writeCapture(s, bytes, length);
}

int SendHostByte(TerminalContext* ctx, unsigned char byte) {
    int result = TransportOf(ctx).sendTyped(ctx, byte);
    if (ctx->localEcho) echo(ctx, &byte, 1);
    return result;
}

int SendHostText(TerminalContext* ctx, const unsigned char* bytes, int length, int echoOn) {
    static const unsigned char crlf[2] = {CR, LF};
    bool newLine = ctx->emulator && ctx->emulator->newLineMode;
    for (int i = 0; i < length; ++i) {
        unsigned char c = bytes[i];
        int result = sendPlain(ctx, c);
        if (result <= 0) return result;
        if (c == CR && newLine) {
            result = sendPlain(ctx, LF);
            if (result <= 0) return result;
            // New-line mode: the echo is CR LF, once.
            if (echoOn && ctx->localEcho) echo(ctx, crlf, 2);
            continue;
        }
        if (echoOn && ctx->localEcho) echo(ctx, &c, 1);
    }
    return 1;
}

int SendHostString(TerminalContext* ctx, const char* text) {
    auto* bytes = reinterpret_cast<const unsigned char*>(text);
    return TransportOf(ctx).send(ctx, bytes, int(std::strlen(text)));
}

int SendHostData(TerminalContext* ctx, const unsigned char* bytes, int length) {
    return TransportOf(ctx).send(ctx, bytes, length);
}

namespace {
// Stops (or restarts) taking the host's bytes and tells the host so.
void flowFromHost(TerminalContext* ctx, bool stop) {
    const Transport& line = TransportOf(ctx);
    if (line.holdReceive) line.holdReceive(ctx, stop ? 1 : 0);
    unsigned char flow = stop ? XOFF : XON;
    SendHostData(ctx, &flow, 1);
}
} // namespace

void PauseDisplay(HWND window, TerminalContext* ctx, int on) {
    (void)window;
    if (!ctx->connected) return;
    const SessionHooks& h = GetSessionHooks();
    EmulatorState* es = ctx->emulator;
    if (on) {
        flowFromHost(ctx, true);
        if (es) es->hold = 1;
        if (h.showPicture) h.showPicture(ctx, STATBAR_PANE_HOLD, STATBAR_PIC_PAUSED);
        return;
    }
    if (es) {
        es->hold = 0;
        if (es->heldLength > 0 && es->heldData) {
            std::vector<unsigned char> held(es->heldData, es->heldData + es->heldLength);
            es->heldLength = 0;
            SetEmulatorData(ctx, held.data(), int(held.size()));
        }
    }
    flowFromHost(ctx, false);
    int picture = ctx->session->encryptedStatus ? STATBAR_PIC_ENCRYPTED : STATBAR_PIC_NORMAL;
    if (h.showPicture) h.showPicture(ctx, STATBAR_PANE_HOLD, picture);
}
