// The telnet link of the session window.
#include "app/net/telnet_session.h"

#include "app/net/net.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "video/context.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Process-wide and null until SetTelnetTransferOpen installs a function, so it is tested before
// the call.
TelnetTransferOpen transferOpen = nullptr;

TerminalContext* ctxOf(void* owner) {
    return static_cast<TerminalContext*>(owner);
}

// The lambdas capture nothing, which lets them convert to the link's plain function pointers; the
// context reaches them through owner. Callers build the link on their stack for a single engine
// call.
TelnetLink linkOf(TerminalContext* ctx) {
    TelnetLink link{};
    link.owner = ctx;
    link.send = [](void* o, const unsigned char* b, int n) { return NetSend(ctxOf(o), b, n); };
    link.deliver = [](void* o, const unsigned char* b, int n) {
        ShowReceivedData(ctxOf(o)->window, b, n);
    };
    link.forceLf = [](void* o) {
        EmulatorState* es = ctxOf(o)->emulator;
        return es ? es->forceLf : 0;
    };
    link.startWatchdog = [](void* o) { SetTimer(ctxOf(o)->window, TIMER_BINARY_WATCHDOG, 3000); };
    link.stopWatchdog = [](void* o) {
        KillTimer(ctxOf(o)->window, TIMER_BINARY_WATCHDOG);
        ClearStatusText();
    };
    link.pumpKeyboard = [](void*) { PumpMessages(PumpMode::KeyboardOnly); };
    // Socket events go off first, so that the session's FD_READ handling does not take bytes meant
    // for the transfer. binaryTransferActive then makes the transport's release keep the socket
    // layer, and only after that is the channel opened and the start timer set.
    link.binaryReady = [](void* o) {
        TerminalContext* ctx = ctxOf(o);
        NetSelectEvents(ctx, 0);
        ctx->session->binaryTransferActive = 1;
        if (transferOpen) transferOpen(ctx->window, ctx->session->netSocket);
        SetTimer(ctx->window, TIMER_TRANSFER_START, 600);
    };
    return link;
}

// Where TelnetChannelReceive collects data: count is both the bytes stored so far and the next
// write offset in out, and it never exceeds room.
struct ChannelOutput {
    TerminalContext* ctx;
    int socket;
    unsigned char* out;
    int count;
    int room;
};

} // namespace

// Never returns null. The session owns its state, which is created on first use and lives until
// TelnetRelease; all contexts without a session share one static state.
TelnetState* TelnetOf(TerminalContext* ctx) {
    SessionRecord* s = ctx ? ctx->session : nullptr;
    if (!s) {
        // A terminal without a session record (the library's own tools) has
        // no connection; it still gets a state to talk to.
        static TelnetState detached{};
        return &detached;
    }
    // The parentheses zero the whole struct, so a new state starts in TS_DATA with no option flags
    // set.
    if (!s->telnet) s->telnet = new TelnetState();
    return s->telnet;
}

void TelnetRelease(TerminalContext* ctx) {
    if (!ctx || !ctx->session) return;
    delete ctx->session->telnet;
    // Cleared so that a second release does nothing and a later TelnetOf creates a fresh state
    // instead of using freed memory.
    ctx->session->telnet = nullptr;
}

void TelnetReset(TerminalContext* ctx) {
    TelnetStateReset(TelnetOf(ctx));
    // Set after the reset, so this value stands whatever the reset leaves in the field. 1 means
    // BINARY is still to be asked for.
    TelnetOf(ctx)->offerBinary = ctx->emulator && ctx->emulator->utf8Mode ? 1 : 0;
}

bool TelnetPrepareTerminalType(TerminalContext* ctx) {
    // Tested before anything is built, so a false result leaves the terminal-type reply untouched.
    if (!ctx->session->socketLibrary) return false;
    const char* termId = ctx->emulator ? ctx->emulator->termId : "";
    TelnetBuildTerminalType(termId, ctx->emulationSetting);
    return true;
}

// Passes no link, so nothing goes to the host from here; TelnetSendWindowSize is the separate step
// that sends.
void TelnetSetWindowSize(TerminalContext* ctx, int columns, int rows) {
    TelnetStateSetWindowSize(TelnetOf(ctx), columns, rows);
}

void TelnetSendWindowSize(TerminalContext* ctx) {
    TelnetLink link = linkOf(ctx);
    TelnetStateSendWindowSize(TelnetOf(ctx), &link);
}

void TelnetReceive(TerminalContext* ctx, const unsigned char* bytes, int count) {
    TelnetLink link = linkOf(ctx);
    TelnetState* t = TelnetOf(ctx);
    TelnetProcess(t, &link, bytes, count);
}

int TelnetSendChar(TerminalContext* ctx, unsigned char byte) {
    TelnetLink link = linkOf(ctx);
    return TelnetStateSendChar(TelnetOf(ctx), &link, byte);
}

void TelnetSendBreak(TerminalContext* ctx) {
    // A negative socket means there is no connection to send the break on.
    if (ctx->session->netSocket < 0) return;
    TelnetLink link = linkOf(ctx);
    TelnetStateSendBreak(&link);
}

void TelnetAbortOutput(TerminalContext* ctx) {
    TelnetLink link = linkOf(ctx);
    TelnetStateAbortOutput(TelnetOf(ctx), &link);
    ctx->discardInput = 1; // the emulator drops the rest of its block
}

void TelnetRequestBinary(TerminalContext* ctx) {
    TelnetLink link = linkOf(ctx);
    TelnetStateRequestBinary(TelnetOf(ctx), &link);
}

bool TelnetBinaryInEffect(TerminalContext* ctx) {
    return TelnetStateBinaryInEffect(TelnetOf(ctx));
}

void TelnetAfterNegotiation(TerminalContext* ctx) {
    TelnetLink link = linkOf(ctx);
    TelnetStateAfterNegotiation(TelnetOf(ctx), &link);
}

void TelnetWatchdogTick(TerminalContext* ctx) {
    TelnetLink link = linkOf(ctx);
    TelnetStateWatchdogTick(&link);
}

void SetTelnetTransferOpen(TelnetTransferOpen open) {
    transferOpen = open;
}

// Sends in pieces of at most 2048 bytes, so 5000 bytes go as 2048, 2048 and 904. A negative result
// of NetSendRaw is passed on and a short send gives 0; in both cases earlier pieces may already
// have gone out.
int TelnetChannelSend(TerminalContext* ctx, int socket, const unsigned char* bytes, int count,
                      int waitTicks) {
    if (count <= 0) return 0;
    const TelnetState* t = TelnetOf(ctx);
    unsigned char framed[2 * 2048];
    int done = 0;
    while (done < count) {
        // Half the buffer, because framing can double every byte: 2048 bytes of 255 fill all 4096.
        int piece = std::min(count - done, int(sizeof framed / 2));
        int n = TelnetStateFrameData(t, bytes + done, piece, framed);
        int sent = NetSendRaw(socket, framed, n, waitTicks);
        if (sent != n) return sent < 0 ? sent : 0;
        done += piece;
    }
    return count;
}

// Uses the same state as TelnetReceive, so a command split between two reads is carried over. Of
// 10 raw bytes holding one 3-byte option command, 7 land in out.
int TelnetChannelReceive(TerminalContext* ctx, int socket, const unsigned char* raw, int count,
                         unsigned char* out) {
    ChannelOutput sink{ctx, socket, out, 0, count};
    TelnetLink link{};
    link.owner = &sink;
    // Answers to the host's commands go out as they are; the screen and the
    // transfer start are not the channel's business. The watchdog's ESC
    // would land in the middle of the transfer, so it stops as usual.
    link.send = [](void* o, const unsigned char* b, int n) {
        return NetSendRaw(static_cast<ChannelOutput*>(o)->socket, b, n, 30);
    };
    link.stopWatchdog = [](void* o) {
        KillTimer(static_cast<ChannelOutput*>(o)->ctx->window, TIMER_BINARY_WATCHDOG);
    };
    link.deliver = [](void* o, const unsigned char* b, int n) {
        auto* c = static_cast<ChannelOutput*>(o);
        // The engine may deliver one block in several parts; each is appended, and what would pass
        // room is cut off.
        int take = std::min(n, c->room - c->count);
        std::memcpy(c->out + c->count, b, size_t(take));
        c->count += take;
    };
    TelnetProcess(TelnetOf(ctx), &link, raw, count);
    return sink.count;
}
