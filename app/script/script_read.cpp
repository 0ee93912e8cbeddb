// Reading the host's data for a script: on TCP/IP from the socket through
// the telnet engine, which answers the protocol and shows the data; on a
// modem line from the port.
#include "app/modem/modem.h"
#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/script/script_internal.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "video/context.h"

#include <poll.h>

namespace {

// Data bytes the engine gave back but the script has not taken yet. One
// raw byte yields at most two (CR and an added LF).
constexpr int kQueueSize = 16;
unsigned char queue[kQueueSize];
int queueHead = 0, queueCount = 0;
// Raw bytes taken per call at most, so a stream of protocol commands
// cannot hold the window.
constexpr int kRawPerCall = 64;
constexpr int kTickMs = 20;

TerminalContext* ctxOf(void* owner) {
    return static_cast<TerminalContext*>(owner);
}

void keep(const unsigned char* bytes, int count) {
    for (int i = 0; i < count && queueCount < kQueueSize; ++i)
        queue[(queueHead + queueCount++) % kQueueSize] = bytes[i];
}

TelnetLink scriptLink(TerminalContext* ctx) {
    TelnetLink link{};
    link.owner = ctx;
    link.send = [](void* o, const unsigned char* b, int n) { return NetSend(ctxOf(o), b, n); };
    link.deliver = [](void* o, const unsigned char* b, int n) {
        ShowReceivedData(ctxOf(o)->window, b, n);
        keep(b, n);
    };
    link.forceLf = [](void* o) {
        EmulatorState* es = ctxOf(o)->emulator;
        return es ? es->forceLf : 0;
    };
    return link;
}

int takeQueued() {
    if (queueCount == 0) return -1;
    int c = queue[queueHead];
    queueHead = (queueHead + 1) % kQueueSize;
    --queueCount;
    return c;
}

int readSocketByte(TerminalContext* ctx) {
    int socket = ctx->session ? ctx->session->netSocket : -1;
    if (socket < 0) return -1;
    TelnetLink link = scriptLink(ctx);
    for (int i = 0; i < kRawPerCall && queueCount == 0; ++i) {
        unsigned char raw;
        if (NetReceive(socket, &raw, 1, 0) != 1) break;
        TelnetProcess(TelnetOf(ctx), &link, &raw, 1);
    }
    return takeQueued();
}

} // namespace

void ScriptResetRead() {
    queueHead = queueCount = 0;
}

int ScriptReadHostByte(TerminalContext* ctx) {
    int c = takeQueued();
    if (c >= 0) return c;
    if (ctx->connectionType == CONNECTION_MODEM) return ModemReadByte(ctx);
    return readSocketByte(ctx);
}

void ScriptWaitTick(TerminalContext* ctx) {
    int socket = ctx->session ? ctx->session->netSocket : -1;
    if (ctx->connectionType != CONNECTION_MODEM && socket >= 0) {
        // Wake as soon as data comes; messages are dispatched either way.
        pollfd p{socket, POLLIN, 0};
        ::poll(&p, 1, kTickMs);
        PumpMessages();
        return;
    }
    PumpFor(kTickMs);
}
