// The connect and disconnect sequences of the session.
#include "app/net/encrypted_login.h"
#include "app/net/net.h"
#include "app/net/socket_layer.h"
#include "app/net/ssh_client.h"
#include "app/net/telnet_session.h"
#include "app/net/trace.h"
#include "app/script/script.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/settings/setting_values.h"
#include "platform/caret.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/zelvideo.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kModemTest = "Modem Test";
constexpr const char* kTelnetDefault = "Telnet Default";
constexpr const char* kFileError = "An error occurred processing the following file!";
// Posted as a menu command when no openPhoneDirectory hook is installed.
constexpr WPARAM kCmdPhoneDirectory = 10002;

// Where the connect sequence goes.
struct Target {
    // The pointers borrow from the session record or from literals, so a Target is good only while
    // the record keeps its strings. Absent texts are empty, not null: callers test the first
    // character.
    const char* display;
    const char* address;
    int port;
    const char* script;
};

bool same(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

void picture(TerminalContext* ctx, int field, int id) {
    if (GetSessionHooks().showPicture) GetSessionHooks().showPicture(ctx, field, id);
}

void menus(TerminalContext* ctx, int connected) {
    if (GetSessionHooks().menusConnected) GetSessionHooks().menusConnected(ctx, connected);
}

void fileErrorBox(HWND window, const char* path) {
    char text[700];
    std::snprintf(text, sizeof text, "%s\n%s", kFileError, path);
    MessageBox(window, text, "Kelvane", MB_OK | MB_ICONERROR);
}

// Picks the first hop. The detour applies only with firewallTis set and ctx->firewall zero;
// otherwise the host is called directly with its own script.
Target chooseTarget(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->firewallTis || ctx->firewall)
        return {s->hostName, s->phone, s->telnetPort, s->loginScript};
    // TIS firewall: the script logs in there and goes on to the real target.
    CopyBounded(s->targetName, sizeof s->targetName,
                same(s->hostName, kTelnetDefault) ? s->phone : s->hostName);
    // The firewall script takes the place of loginScript in the result, so the host's own script
    // is kept here for the later hop.
    CopyBounded(s->savedHostScript, sizeof s->savedHostScript, s->loginScript);
    int port = NetFirewallPort(s->firewallPort);
    // A dotted address goes into address with an empty display; a name goes into display with an
    // empty address.
    if (NetIsDottedAddress(s->firewallName)) return {"", s->firewallName, port, s->firewallScript};
    return {s->firewallName, "", port, s->firewallScript};
}

// Folds the transport's -1 into 0 once the user has been told, so the caller needs just one test:
// below 1 is a failure.
int openTransport(HWND window, TerminalContext* ctx, const Target& t) {
    int result = TransportOf(ctx).open(window, ctx, {t.display, t.address, t.port});
    if (result == -1) {
        MessageBox(window, "Load on WINSOCK.DLL failed.", "Kelvane", MB_OK | MB_ICONWARNING);
        return 0;
    }
    return result;
}

// A leading ~ stands for the program directory.
void expandScriptPath(const SessionRecord* s, const char* script, char* out, size_t size) {
    if (script[0] == '~')
        std::snprintf(out, size, "%s%s", s->programDir, script + 1);
    else
        CopyBounded(out, size, script);
}

bool readable(const char* path) {
    std::FILE* f = std::fopen(path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

int statusSerial = 0; // counts status texts, to tell whether a script left one

// Returns 2 when the script waits for a program and 1 for every other outcome, aborted or
// unreadable scripts included: a script's failure does not count as a failed connect.
int runScriptStep(HWND window, TerminalContext* ctx, const char* path) {
    const Transport& line = TransportOf(ctx);
    PrepareScriptRun(ctx, ctx->connectionType == CONNECTION_MODEM ? SCRIPT_KIND_MODEM
                                                                  : SCRIPT_KIND_TCPIP);
    if (line.holdReceive) line.holdReceive(ctx, 1);
    SetStatusText("Executing script");
    // Taken after "Executing script" is set, so that text is not counted as the script's own. If
    // the number is unchanged afterwards, the progress text is still showing and gets cleared.
    int before = statusSerial;
    int result = RunLoginScript(window, ctx, path);
    // Ends the suspension OpenConnection began before dialling, whatever the script returned.
    ctx->portReadSuspended = 0;
    if (line.holdReceive) line.holdReceive(ctx, 0);
    if (result == -1)
        SetStatusText("Script aborted");
    else if (result == -2)
        fileErrorBox(window, path);
    else if (statusSerial == before)
        ClearStatusText();
    if (result == 2) {
        ShowWindow(window, SW_MINIMIZE);
        SetTimer(window, TIMER_WAIT_PROGRAM, 800);
    }
    return result == 2 ? 2 : 1;
}

bool dial(TerminalContext* ctx, const Transport& line) {
    SessionRecord* s = ctx->session;
    // Nothing to dial counts as success, so a host without a number goes straight on.
    if (!s->phone[0]) return true;
    char number[700];
    BuildDialString(ctx, number, sizeof number);
    // Saved and restored rather than cleared: with a script to follow, the flag is already 1 here
    // and must stay 1 until runScriptStep ends.
    int saved = ctx->portReadSuspended;
    ctx->portReadSuspended = 1;
    int result = line.dial(ctx, number);
    ctx->portReadSuspended = saved;
    return result == 1;
}

// Undoes what OpenConnection set up before the open: line, encrypted login, both flags and the
// caret. It returns 0 so that callers can return its result directly.
int connectFailed(HWND window, TerminalContext* ctx) {
    // The system's reason is taken before the release closes the socket.
    const Transport& line = TransportOf(ctx);
    char reason[128] = "";
    if (line.lastError) CopyBounded(reason, sizeof reason, line.lastError());
    picture(ctx, STATBAR_PANE_CONNECTED, STATBAR_PIC_NOT_CONNECTED);
    if (line.release) line.release(ctx);
    EncryptedLoginEnd(ctx);
    ctx->connected = 0;
    ctx->session->connecting = 0;
    HideCaret(window);
    DestroyCaret();
    if (reason[0])
        SetStatusText("Error on connect request: %s", reason);
    else
        SetStatusText("Error on connect request");
    return 0;
}

} // namespace

// Lets code outside this file advance the private counter that runScriptStep compares.
void NoteStatusText() {
    ++statusSerial;
}

void BuildDialString(const TerminalContext* ctx, char* out, int size) {
    const SessionRecord* s = ctx->session;
    if (size <= 0) return;
    char suffix[2048];
    // Both the flag and a non-empty PIN are needed; otherwise a P is copied as an ordinary letter.
    // With PIN 42, the suffix ",P" becomes ",42".
    bool withPin = s->pinFlag && s->pin[0];
    int n = 0;
    for (const char* p = s->dialSuffix; *p && n < int(sizeof suffix) - 1; ++p) {
        if (*p == 'P' && withPin)
            n += std::snprintf(suffix + n, sizeof suffix - size_t(n), "%s", s->pin);
        else
            suffix[n++] = *p;
        // snprintf returns the length it wanted, not what it wrote, so a PIN cut at the end could
        // push n past the buffer. Clamping it to 2047 keeps the final zero inside.
        if (n >= int(sizeof suffix)) n = int(sizeof suffix) - 1;
    }
    suffix[n] = 0;
    std::snprintf(out, size_t(size), "%s%s%s", s->dialPrefix, s->phone, suffix);
}

int OpenConnection(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // A second call on an open line changes nothing and reports success.
    if (ctx->connected) return 1;
    if (s->useTapi && same(s->hostName, kModemTest)) {
        MessageBox(window, "Modem Test is not supported in TAPI mode!", "Kelvane",
                   MB_OK | MB_ICONERROR);
        return 0;
    }
    if (EncryptedLoginPrepare(ctx) < 0) return connectFailed(window, ctx);
    const Transport& line = TransportOf(ctx);
    if (line.prepare) line.prepare(ctx);
    Target target = chooseTarget(ctx);
    const SessionHooks& h = GetSessionHooks();
    if (h.resetTerminal) h.resetTerminal(window, ctx);
    CreateTheCurser(window, ctx);
    SetTheCursor(ctx, 0, 0);
    // Both flags go up before the open: together they mean an attempt under way, and a
    // CloseConnection arriving meanwhile then takes its abort branch.
    ctx->connected = 1;
    s->connecting = 1;
    ctx->portReadSuspended = 0;
    SetStatusText("Connecting to %s", target.display);

    if (openTransport(window, ctx, target) < 1) return connectFailed(window, ctx);
    ClearStatusText();
    menus(ctx, 1);

    char script[kPathSize] = "";
    if (target.script[0]) {
        expandScriptPath(s, target.script, script, sizeof script);
        // Tested before dialling, so an unreadable script costs no call.
        if (!readable(script)) {
            s->connecting = 0;
            fileErrorBox(window, script);
            return 0;
        }
        // Holds back port reads from here through dialling until the script has run.
        ctx->portReadSuspended = 1;
    }
    // A transport without a dial function is ready as soon as it is open; the rest is for lines
    // that must call a number.
    if (!line.dial) {
        s->connecting = 0;
        return script[0] ? runScriptStep(window, ctx, script) : 1;
    }
    if (same(s->hostName, kModemTest) && !s->useTapi && line.directMode) line.directMode(ctx);
    // A failed dial ends the attempt only when there is no script; with one, the script runs all
    // the same.
    if (!dial(ctx, line) && !script[0]) {
        // Cleared before CloseConnection, which would otherwise take the attempt as still running,
        // abort it and skip the hang-up.
        s->connecting = 0;
        CloseConnection(window, ctx);
        return 0;
    }
    s->connecting = 0;
    return script[0] ? runScriptStep(window, ctx, script) : 1;
}

int ConnectCurrentHost(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    const SessionHooks& h = GetSessionHooks();
    // "Telnet Default" takes its address from phone, so with phone empty there is nowhere to
    // connect and the directory opens instead.
    if (!s->hostName[0] || (same(s->hostName, kTelnetDefault) && !s->phone[0])) {
        if (h.openPhoneDirectory)
            h.openPhoneDirectory(window);
        else
            PostMessage(window, WM_COMMAND, kCmdPhoneDirectory, 0);
        return 0;
    }
    // The order matters: old host keys go before loadHost can bring new ones, and the mapping
    // switch reads mappingFile after the load.
    if (h.resetKeySets) h.resetKeySets(ctx);
    if (h.loadHost) h.loadHost(ctx);
    if (h.setMapping) h.setMapping(ctx, s->mappingFile[0] != 0);
    if (h.discardScreen) h.discardScreen(ctx);
    // Shown ahead of the result; the failure branch below puts the other picture back.
    picture(ctx, STATBAR_PANE_CONNECTED, STATBAR_PIC_CONNECTED);
    InvalidateRect(window, nullptr);
    if (OpenConnection(window, ctx) == 0) {
        // The failure's message stays: it is all the user sees of it.
        picture(ctx, STATBAR_PANE_CONNECTED, STATBAR_PIC_NOT_CONNECTED);
        return 0;
    }
    // Tested again because a non-zero result does not prove the line is still up: it is also
    // returned after an aborted script.
    if (ctx->connected) {
        SetWindowText(window, s->windowTitle);
        // Read before Num Lock is forced on below, since CloseConnection restores this value.
        if (h.getNumLock) s->numLockAtConnect = h.getNumLock();
        if (ctx->emulator) SetTheCursor(ctx, ctx->emulator->curRow, ctx->emulator->curCol);
    }
    if ((ctx->emulationSetting == EMU_ANSI_BBS || ctx->emulationSetting == EMU_VORIZU) &&
        h.setNumLock)
        h.setNumLock(1);
    return 1;
}

void AbortConnect(HWND window, TerminalContext* ctx) {
    (void)window;
    const Transport& line = TransportOf(ctx);
    if (line.abortConnect) line.abortConnect(ctx);
}

// The line, the logins and the caret are released in every case; what follows the connecting test
// belongs to an established session only.
int CloseConnection(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    const SessionHooks& h = GetSessionHooks();
    if (s->networkCallActive) NetSetCancel(1);
    ctx->portReadSuspended = 0;
    s->disconnecting = 1;
    const Transport& line = TransportOf(ctx);
    if (line.release) line.release(ctx);
    EncryptedLoginEnd(ctx);
    if (s->sshEnabled) SshClientStop(ctx);
    KillTimer(window, TIMER_BLINK);
    HideCaret(window);
    DestroyCaret();
    ctx->connected = 0;
    menus(ctx, 0);
    // Closed in mid-attempt: the pending connect is aborted and 0 returned, without hang-up, Num
    // Lock restore or close timer.
    if (s->connecting) {
        AbortConnect(window, ctx);
        return 0;
    }
    int result = 0;
    if (line.hangUp) result = line.hangUp(ctx);
    TraceClose();
    if (h.setNumLock) h.setNumLock(s->numLockAtConnect);
    picture(ctx, STATBAR_PANE_CONNECTED, STATBAR_PIC_NOT_CONNECTED);
    // Bit 0 of quickFlags starts a two-second timer; bit 1 is tested in DisconnectCommand. A value
    // of 3 has both effects.
    if (s->quickFlags & 1) SetTimer(window, TIMER_CLOSE_AFTER_DISCONNECT, 2000);
    return result;
}

int DisconnectCommand(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // Only this command honours the bit; CloseConnection does not test it. An attempt still
    // connecting may be cancelled regardless.
    if (ctx->connected && !s->connecting && (s->quickFlags & 2)) {
        MessageBox(window, "You are still connected to the host, please loggof first!", "Kelvane",
                   MB_OK | MB_ICONWARNING);
        return 0;
    }
    return CloseConnection(window, ctx);
}

int RunLoginScript(HWND window, TerminalContext* ctx, const char* path) {
    const SessionHooks& h = GetSessionHooks();
    // An installed hook replaces the built-in interpreter and gets no dial string.
    if (h.runScript) return h.runScript(window, ctx, path);
    char number[kScriptDialSize] = "";
    // The number stays empty for a line that cannot dial.
    if (TransportOf(ctx).dial) BuildDialString(ctx, number, sizeof number);
    return RunScript(window, ctx, path, number);
}
