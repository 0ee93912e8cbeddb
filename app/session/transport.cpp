#include "app/session/transport.h"

#include "video/context.h"

namespace {

int noOpen(HWND, TerminalContext*, const TransportTarget&) {
    return 0;
}
int noSend(TerminalContext*, const unsigned char*, int) {
    return -1;
}
int noSendTyped(TerminalContext*, unsigned char) {
    return -1;
}

const Transport kNoLine = {.name = "", .doublesIac = false, .open = noOpen, .send = noSend,
                           .sendTyped = noSendTyped};

const Transport* registered[3] = {};

} // namespace

void RegisterTransport(int connectionType, const Transport* transport) {
    if (connectionType >= 0 && connectionType < 3) registered[connectionType] = transport;
}

const Transport& TransportFor(int connectionType) {
    if (connectionType < 0 || connectionType >= 3 || !registered[connectionType]) return kNoLine;
    return *registered[connectionType];
}

const Transport& TransportOf(const TerminalContext* ctx) {
    return TransportFor(ctx ? ctx->connectionType : 0);
}
