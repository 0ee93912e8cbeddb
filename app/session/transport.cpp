/*
 * Maps a connection type to its operation table through an array whose entries start null. A
 * lookup falls back to one shared dummy line, so callers never get a null table. Only the pointer
 * is kept, so a registered table must outlive its use.
 */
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

// A line that never opens and sends nothing; every other member is null.
Transport noLine() {
    Transport line{};
    line.name = "";
    line.open = noOpen;
    line.send = noSend;
    line.sendTyped = noSendTyped;
    return line;
}
const Transport kNoLine = noLine();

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
    // Without a context, entry 0 is looked up.
    return TransportFor(ctx ? ctx->connectionType : 0);
}
