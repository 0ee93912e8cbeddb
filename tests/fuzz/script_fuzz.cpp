// Random scripts against a scripted connection. The first byte picks the
// connection type (bit 0: modem); the script runs up to the first NUL byte, the rest is what the
// host sends. The clock moves one second per wait tick and the connection goes away after a fixed
// number of ticks, so no script can hang the fuzzer. Nothing is started, written or connected:
// those services are stubs.
#include "app/script/script.h"
#include "app/script/script_services.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/tools/headless.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kTickBudget = 64;

struct Feed {
    std::string script;
    const std::uint8_t* host = nullptr;
    std::size_t hostSize = 0;
    std::size_t hostPos = 0;
    long long clock = 1000;
    int ticks = 0;
    TerminalContext* ctx = nullptr;
};
Feed feed;

void spend(int ticks) {
    feed.ticks += ticks;
    feed.clock += ticks;
    if (feed.ticks > kTickBudget && feed.ctx) feed.ctx->portReadSuspended = 0;
}

int readByte(TerminalContext*) {
    if (feed.hostPos >= feed.hostSize) return -1;
    return feed.host[feed.hostPos++];
}

void waitTick(TerminalContext*) {
    spend(1);
}

long long clockSeconds() {
    return feed.clock;
}

void sleepMs(TerminalContext*, int ms) {
    spend(1 + ms / 1000 / 60);
}

int reply(HWND, TerminalContext* ctx) {
    std::snprintf(ctx->session->promptAnswer, sizeof ctx->session->promptAnswer, "answer^P");
    return feed.ticks % 2;
}

int startProgram(const std::vector<std::string>& argv, int, int*) {
    if (argv.empty() || argv[0].empty()) std::abort(); // EXEC never starts an empty command
    return 0;
}

// Every file name opens the same script again (TRANSFER included).
std::FILE* openScript(const char* path) {
    if (!path) std::abort();
    if (feed.script.empty()) return fmemopen(const_cast<char*>("\n"), 1, "r");
    return fmemopen(feed.script.data(), feed.script.size(), "r");
}

int connectHost(HWND, TerminalContext*) {
    return 0;
}
void toggleSessionLog(HWND, TerminalContext*) {}
int writeProfile(const char*, const char*, const char*, const char*) {
    return 1;
}

struct World {
    World() {
        static int argc = 1;
        static char name[] = "fuzz_script";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDOK; });
        ScriptServices io{};
        io.readByte = readByte;
        io.waitTick = waitTick;
        io.clockSeconds = clockSeconds;
        io.sleepMs = sleepMs;
        io.reply = reply;
        io.startProgram = startProgram;
        io.openScript = openScript;
        io.connectHost = connectHost;
        io.toggleSessionLog = toggleSessionLog;
        io.writeProfile = writeProfile;
        SetScriptServices(io);
        HeadlessOptions o;
        o.emulation = 13;
        term = HeadlessCreate(o);
        session = std::make_unique<SessionRecord>();
        std::memset(session.get(), 0, sizeof(SessionRecord));
        session->netSocket = -1;
        term->ctx->session = session.get();
        // A main window for QUIT's close message. The terminal itself has no
        // window, so data shown goes to the attached session's screen
        // without painting.
        RegisterWindowClass("FuzzScriptSession",
                            [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        window = CreateWindowOf("FuzzScriptSession", "", nullptr, nullptr);
        session->hwndMain = window;
        SessionAttach(term->ctx);
    }
    std::unique_ptr<QCoreApplication> app;
    HeadlessTerminal* term = nullptr;
    std::unique_ptr<SessionRecord> session;
    HWND window = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size < 1) return 0;
    TerminalContext* ctx = world.term->ctx;
    const std::uint8_t* end = static_cast<const std::uint8_t*>(std::memchr(data + 1, 0, size - 1));
    std::size_t scriptSize = end ? std::size_t(end - data - 1) : size - 1;
    feed.script.assign(reinterpret_cast<const char*>(data + 1), scriptSize);
    feed.host = end ? end + 1 : nullptr;
    feed.hostSize = end ? size - scriptSize - 2 : 0;
    feed.hostPos = 0;
    feed.ticks = 0;
    feed.ctx = ctx;

    ctx->connected = 1;
    ctx->connectionType = (data[0] & 1) ? CONNECTION_MODEM : CONNECTION_TCPIP;
    ctx->portReadSuspended = 1;
    PrepareScriptRun(ctx, (data[0] & 1) ? SCRIPT_KIND_MODEM : SCRIPT_KIND_TCPIP);
    int result = RunScript(nullptr, ctx, "fuzz.scr", "5551234");
    if (result != SCRIPT_ABORTED && result != SCRIPT_DONE && result != SCRIPT_ONLINE) std::abort();
    ScriptState* st = ScriptStateOf(ctx);
    if (st->running || st->file) std::abort();
    if (!std::memchr(st->password, 0, sizeof st->password) ||
        !std::memchr(st->ipAddress, 0, sizeof st->ipAddress))
        std::abort();
    ctx->portReadSuspended = 0;
    // Queued window messages (a QUIT's close) are dropped with the run.
    PumpMessages();
    return 0;
}
