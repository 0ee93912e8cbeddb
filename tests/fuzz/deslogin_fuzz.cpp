// The encrypted login's exchange states over any server blocks: each chunk
// is a length byte and that many bytes, offered as a received block while
// the exchange runs and passed through the receive filter after it. The
// state only moves forward, the streams exist exactly when a challenge of 8
// bytes was answered, and the end releases everything.
#include "app/net/des_library.h"
#include "app/net/encrypted_login.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/tools/headless.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct World {
    World() {
        static int argc = 1;
        static char name[] = "fuzz_deslogin";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDOK; });
        HeadlessOptions o;
        o.emulation = 13;
        term = HeadlessCreate(o);
        session = std::make_unique<SessionRecord>();
        std::memset(session.get(), 0, sizeof(SessionRecord));
        session->netSocket = -1;
        term->ctx->session = session.get();
        RegisterWindowClass("FuzzDesloginSession",
                            [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        window = CreateWindowOf("FuzzDesloginSession", "", nullptr, nullptr);
        session->hwndMain = window;
        term->ctx->connectionType = CONNECTION_TCPIP;
        SessionAttach(term->ctx);
        if (DesLibraryLoad(term->ctx) != 1) std::abort();
    }
    std::unique_ptr<QCoreApplication> app;
    HeadlessTerminal* term = nullptr;
    std::unique_ptr<SessionRecord> session;
    HWND window = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    TerminalContext* ctx = world.term->ctx;
    SessionRecord* s = ctx->session;
    s->desloginEnabled = 1;
    s->loginState = 0;
    std::strcpy(s->loginUser, "joe");
    std::strcpy(s->loginPhrase, "a pass phrase");
    ctx->connected = 1;
    bool answered = false;
    for (std::size_t at = 0; at < size;) {
        std::size_t n = data[at++];
        if (n > size - at) n = size - at;
        unsigned char block[256];
        std::memcpy(block, data + at, n);
        at += n;
        int before = s->loginState;
        if (n == 0) continue;
        if (EncryptedLoginOffer(ctx, block, int(n))) {
            if (before == 1 && n == 8) answered = true;
        } else {
            if (s->loginState < 2) std::abort();
            EncryptedLoginReceiveFilter(ctx, block, int(n));
            EncryptedLoginSendFilter(ctx, block, int(n));
        }
        if (s->loginState < before || s->loginState > 2) std::abort();
        if ((s->sendStream != nullptr) != (answered && s->receiveStream != nullptr)) std::abort();
    }
    EncryptedLoginEnd(ctx);
    if (s->sendStream || s->receiveStream || s->sessionSchedule || s->loginPhrase[0]) std::abort();
    ctx->connected = 0;
    PumpMessages();
    return 0;
}
