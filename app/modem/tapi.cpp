/*
 * Places modem calls through a telephony library loaded at run time and passes the call's
 * descriptor on to the modem code. TapiStart resolves the entry points and registers callback;
 * TapiDial then opens a line, makes the call and pumps messages until callback changes callState.
 * Everything shares the one record tel, so it holds a single line and call at a time. Until a
 * library is loaded, dialling fails, the line list is empty, and configuring and hanging up do
 * nothing. TapiStop shuts the layer down and resets the record.
 */
#include "app/modem/tapi.h"

#include "app/modem/modem.h"
#include "app/modem/modem_line.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "libs/tapi/tapi.h"
#include "libs/zel500/serial_port.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kLibraryName = "libkelvane-tapi.so";
// Must equal the value that the modem transport's receive tests for, because that file keeps its
// own copy; there it closes the connection.
enum : LPARAM { LINE_DROPPED = 32 };
// TapiDial waits as long as the state is CALL_WAITING and treats anything but CALL_CONNECTED after
// that as failure.
enum CallState { CALL_WAITING = 0, CALL_CONNECTED = 1, CALL_FAILED = 3 };

// The pointer types come from the declarations in libs/tapi/tapi.h, so a changed signature there
// shows up at compile time. The addresses are filled in by name in TapiStart.
struct Entry {
    decltype(&lineOpen) open;
    decltype(&lineClose) close;
    decltype(&lineShutdown) shutdown;
    decltype(&lineInitialize) initialize;
    decltype(&lineGetID) getId;
    decltype(&lineMakeCall) makeCall;
    decltype(&lineDrop) drop;
    decltype(&lineConfigDialog) configDialog;
    decltype(&lineGetDevCaps) getDevCaps;
    decltype(&lineNegotiateAPIVersion) negotiate;
};

// A non-null library means the layer is loaded. Handles of 0 mean no open line or call, and
// tapiCommHandle is -1 without a descriptor.
struct Telephony {
    void* library = nullptr;
    Entry e{};
    std::uintptr_t lineApp = 0;
    std::uint32_t lineDeviceCount = 0;
    std::uintptr_t lineHandle = 0, callHandle = 0;
    int tapiCommHandle = -1;
    int callState = CALL_WAITING;
    TerminalContext* ctx = nullptr;
    int switchedOff = 0; // USETAPI was on but the layer is missing
};
Telephony tel;

template <typename F> bool find(F* out, const char* name) {
    *out = reinterpret_cast<F>(dlsym(tel.library, name));
    return *out != nullptr;
}

void box(int id, unsigned icon) {
    MessageBox(SessionWindow(), LoadString(id), kAppCaption, MB_OK | icon);
}

// Ends a wait in TapiDial with failure, but only once the message box has been closed. The drop is
// posted, not sent, so it is handled from the message queue and not inside the layer's callback.
void tapiEnd() {
    MessageBox(SessionWindow(), "Got TAPI hangup request!", kAppCaption, MB_OK | MB_ICONWARNING);
    tel.callState = CALL_FAILED;
    PostMessage(SessionWindow(), WM_COMMNOTIFY, 0, LINE_DROPPED);
}

// The listed states end the call after their message; other states are ignored.
void lineStateMessage(std::uintptr_t state) {
    const char* text = nullptr;
    switch (state) {
    case 0x8:
        text = "Line selected is now disconnected.";
        break;
    case 0x80:
        text = "Line selected is now Out of Service.";
        break;
    case 0x100:
        text = "Line selected is now out for maintenance.";
        break;
    case 0x40000:
        text = "TAPI Line State Changed, Aborting.";
        break;
    default:
        return;
    }
    MessageBox(SessionWindow(), text, kAppCaption, MB_OK | MB_ICONERROR);
    tapiEnd();
}

// The layer reports here. CALL_CONNECTED set from this function is what lets the wait in TapiDial
// succeed.
void callback(std::uint32_t, std::uint32_t message, std::uintptr_t, std::uintptr_t p1,
              std::uintptr_t, std::uintptr_t p3) {
    switch (message) {
    case LINE_CALLSTATE:
        if (p3 != 0 && p3 != 4) {
            tapiEnd();
            return;
        }
        if (p3 == 4) tapiEnd();
        if (p1 == LINECALLSTATE_CONNECTED)
            tel.callState = CALL_CONNECTED;
        else if (p1 == LINECALLSTATE_BUSY || p1 == 0x80)
            tapiEnd();
        else if (p1 == LINECALLSTATE_DISCONNECTED)
            SendMessage(SessionWindow(), WM_COMMNOTIFY, 0, LINE_DROPPED);
        return;
    case LINE_LINEDEVSTATE:
        lineStateMessage(p1);
        return;
    case LINE_CLOSE:
        tapiEnd();
        return;
    case LINE_REPLY:
        return;
    default: {
        // The message is 32 bits, so at most 8 hex digits follow "Got " and the text fits easily;
        // 26 would show as "Got 1a".
        char text[32];
        std::snprintf(text, sizeof text, "Got %lx", static_cast<unsigned long>(message));
        MessageBox(SessionWindow(), text, kAppCaption, MB_OK);
    }
    }
}

// The capabilities of device; false when it refuses our version.
bool capsOf(std::uint32_t device, LineDevCaps* caps) {
    std::uint32_t version = 0;
    // Lowest and highest acceptable version are the same, so the device must agree to exactly
    // kTapiVersion.
    if (tel.e.negotiate(tel.lineApp, device, kTapiVersion, kTapiVersion, &version, nullptr) != 0)
        return false;
    std::memset(caps, 0, sizeof *caps);
    // Set after the memset, which would clear it; it tells the layer how much room the structure
    // has.
    caps->totalSize = sizeof *caps;
    return tel.e.getDevCaps(tel.lineApp, device, version, 0, caps) == 0;
}

} // namespace

bool TapiLoaded() {
    return tel.library != nullptr;
}

bool TapiStart(TerminalContext* ctx, const char* libraryPath) {
    SessionRecord* s = ctx->session;
    tel.ctx = ctx;
    if (libraryPath) {
        tel.library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    } else {
        // By name (the system's paths), then where an installed program keeps
        // its libraries, then beside it in the build tree.
        std::string dir = s->programDir;
        // The first file that loads is taken, even if an entry point then turns out to be missing.
        // programDir is joined as it stands and so must end in a slash: "/opt/k/bin/" gives
        // "/opt/k/bin/../lib/kelvane/libkelvane-tapi.so".
        for (const std::string& path :
             {std::string(kLibraryName), dir + "../lib/kelvane/" + kLibraryName,
              dir + "../libs/tapi/" + kLibraryName}) {
            if ((tel.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
        }
    }
    // The null test has to come first: with a null handle, dlsym on glibc searches the program's
    // global symbols instead.
    bool complete = tel.library && find(&tel.e.open, "lineOpen") &&
                    find(&tel.e.close, "lineClose") && find(&tel.e.shutdown, "lineShutdown") &&
                    find(&tel.e.initialize, "lineInitialize") && find(&tel.e.getId, "lineGetID") &&
                    find(&tel.e.makeCall, "lineMakeCall") && find(&tel.e.drop, "lineDrop") &&
                    find(&tel.e.configDialog, "lineConfigDialog") &&
                    find(&tel.e.getDevCaps, "lineGetDevCaps") &&
                    find(&tel.e.negotiate, "lineNegotiateAPIVersion");
    if (!complete) {
        if (tel.library) dlclose(tel.library);
        tel.library = nullptr;
        // Remembers the setting before it is cleared, so that TapiStop can restore it.
        tel.switchedOff = s->useTapi;
        s->useTapi = 0;
        return false;
    }
    long r = tel.e.initialize(&tel.lineApp, s->iniPath, callback, "Kelvane", &tel.lineDeviceCount);
    // The codes are 32-bit values with the top bit set, compared here as negative longs:
    // 0x80000042 minus 0x100000000 is -2147483582.
    if (r == long(0x80000042L - 0x100000000L) || r == long(0x80000052L - 0x100000000L)) {
        box(3201, MB_ICONERROR);
        return false;
    }
    return true;
}

void TapiStop(TerminalContext* ctx) {
    // Off for this run only: the settings file keeps the user's choice.
    if (tel.switchedOff && !ctx->session->useTapi) ctx->session->useTapi = 1;
    // Cleared by hand because the full reset below is not reached when no library was loaded.
    tel.switchedOff = 0;
    if (!tel.library) return;
    // Must run before dlclose, since the entry pointers lead into the library; the reset
    // afterwards leaves none of them behind.
    tel.e.shutdown(tel.lineApp);
    dlclose(tel.library);
    tel = Telephony{};
}

std::vector<TapiLine> TapiListLines(TerminalContext*) {
    std::vector<TapiLine> lines;
    if (!tel.library) return lines;
    for (std::uint32_t d = 0; d < tel.lineDeviceCount; ++d) {
        LineDevCaps caps;
        if (!capsOf(d, &caps)) break;
        // Devices without data-modem support are skipped: if only 0 and 2 qualify, list positions
        // 0 and 1 carry device ids 0 and 2.
        if (caps.mediaModes & LINEMEDIAMODE_DATAMODEM) lines.push_back({caps.lineName, int(d)});
    }
    return lines;
}

void TapiConfigure(HWND window, TerminalContext* ctx) {
    if (tel.library)
        tel.e.configDialog(std::uint32_t(ctx->session->tapiDevice), window, "comm/datamodem");
}

int TapiDial(TerminalContext* ctx, const char* number) {
    if (!tel.library) return 0;
    // Reset before the call is made, so a result left from the previous call cannot end the new
    // wait.
    tel.callState = CALL_WAITING;
    std::uint32_t device = std::uint32_t(ctx->session->tapiDevice);
    LineDevCaps caps;
    if (!capsOf(device, &caps)) return 0;
    if (tel.e.open(tel.lineApp, device, &tel.lineHandle, kTapiVersion, 0, 0, 1,
                   LINEMEDIAMODE_DATAMODEM, nullptr) != 0)
        return 0;
    LineCallParams params{};
    params.totalSize = sizeof params;
    params.minRate = 2400;
    params.maxRate = 256000;
    params.mediaMode = LINEMEDIAMODE_DATAMODEM;
    if (tel.e.makeCall(tel.lineHandle, &tel.callHandle, number, 0, &params) < 0) {
        box(3202, MB_ICONERROR);
        tel.e.close(tel.lineHandle);
        tel.lineHandle = 0;
        return 0;
    }
    // The layer reports within its dial time; a disconnect or a silent layer ends the wait.
    long end = ElapsedTime() + (kTapiDialSeconds + 10) * 1000L;
    // PumpFor does the waiting inside the condition, hence the empty body. Messages must be served
    // meanwhile, or a disconnect by the user could not get through.
    while (tel.callState == CALL_WAITING && !ctx->session->disconnecting && ElapsedTime() < end &&
           PumpFor(20)) {
    }
    // The call is dropped before its line is closed, and both handles are zeroed so that
    // TapiHangUp does not release them again.
    if (tel.callState != CALL_CONNECTED) {
        if (tel.callHandle) tel.e.drop(tel.callHandle, nullptr, 0);
        tel.e.close(tel.lineHandle);
        tel.lineHandle = tel.callHandle = 0;
        return 0;
    }
    // The layer fills in a header with the data right behind it, so both lie in one block of 1048
    // bytes whose full size goes into totalSize.
    struct {
        VarString head;
        char data[1048 - sizeof(VarString)];
    } id{};
    id.head.totalSize = sizeof id;
    if (tel.e.getId(tel.lineHandle, 0, tel.callHandle, 2, &id.head, "comm/datamodem") != 0 ||
        id.head.usedSize < sizeof(VarString) + sizeof(int))
        return 0;
    int fd = -1;
    // Copied bytewise because a char array need not be aligned for an int.
    std::memcpy(&fd, id.data, sizeof fd);
    tel.tapiCommHandle = fd;
    // 0 doubles as the failure result, so a descriptor of 0 counts as no call.
    return fd >= 0 ? fd : 0;
}

bool TapiOpenCall(TerminalContext* ctx, const char* number) {
    int fd = TapiDial(ctx, number);
    if (fd <= 0) return false;
    return ModemOpenTapiLine(ctx, fd);
}

// May be called repeatedly: zeroed handles are skipped. The descriptor is only forgotten here, not
// closed.
void TapiHangUp(TerminalContext*) {
    if (!tel.library) return;
    if (tel.callHandle) tel.e.drop(tel.callHandle, nullptr, 0);
    if (tel.lineHandle) tel.e.close(tel.lineHandle);
    tel.callHandle = tel.lineHandle = 0;
    tel.tapiCommHandle = -1;
}
