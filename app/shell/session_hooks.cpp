/*
 * Supplies the session controller with the window-side work it needs while connecting and
 * disconnecting, as a table of function pointers. ConnectSessionToWindow registers the two
 * transports, fills the table, hands it over and attaches the context. The controller then calls
 * back through the table, for instance to load a host or gray a menu item. Hooks whose signature
 * carries no context find it through SessionContext and do nothing, or report 0 or false, when
 * none is attached.
 */
#include "app/shell/session_hooks.h"

#include "app/keyboard/keystate.h"
#include "app/keyboard/translate.h"
#include "app/modem/modem_transport.h"
#include "app/net/telnet_transport.h"
#include "app/script/script.h"
#include "app/session/choosers.h"
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "app/settings/host_profile.h"
#include "app/settings/terminal_reset.h"
#include "app/shell/aux_programs.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/menu.h"
#include "app/shell/phonedir_command.h"
#include "app/shell/statusbar.h"
#include "app/shell/toolbar.h"
#include "platform/window.h"
#include "video/scrollback_view.h"
#include "video/zelvideo.h"

namespace {

// The start-up sequence installs the hooks before it loads the menus, so hMenu is filled only
// after that; the menu hooks count on it.
HMENU mainMenu(TerminalContext* ctx) {
    return static_cast<HMENU>(ctx->session->hMenu);
}

int loadHost(TerminalContext* ctx) {
    return LoadHost(ctx, 1);
}

// Keys the host loaded belong to its session; a new connect starts without.
void resetKeySets(TerminalContext* ctx) {
    ClearHostKeys(ctx);
}

void setMapping(TerminalContext* ctx, int on) {
    // Sets the flag only; the map itself is loaded elsewhere. The emulator must exist, as it is
    // not tested here.
    ctx->emulator->mapLoaded = on;
}

void discardScreen(TerminalContext* ctx) {
    ClearTheScreen(ctx);
    // Lowered along with the cleared screen, so the logo no longer counts as shown when the window
    // repaints.
    ctx->session->logo.logoShown = 0;
    InvalidateRect(ctx->window, nullptr);
}

// Connect and Disconnect follow the line; Copy and Paste come with a
// connection and Paste goes with it.
void menusConnected(TerminalContext* ctx, int connected) {
    HMENU m = mainMenu(ctx);
    EnableMenuItem(m, CMD_CONNECT, connected ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(m, CMD_DISCONNECT, connected ? MF_ENABLED : MF_GRAYED);
    // Without this test a command that is unavailable in this program would be enabled by
    // connecting. On disconnect Copy keeps its state.
    if (connected && CommandAvailable(CMD_COPY)) EnableMenuItem(m, CMD_COPY, MF_ENABLED);
    if (CommandAvailable(CMD_PASTE))
        EnableMenuItem(m, CMD_PASTE, connected ? MF_ENABLED : MF_GRAYED);
}

int getNumLock() {
    TerminalContext* ctx = SessionContext();
    return ctx ? KeyboardStateOf(ctx)->numLockOn : 0;
}

void setNumLock(int on) {
    if (TerminalContext* ctx = SessionContext()) SetNumLockState(ctx, on);
}

void showLiveScreen(TerminalContext* ctx) {
    // viewBackLines is the distance from the live screen, so scrolling by that amount ends there:
    // a view 30 lines back moves 30 lines. At 0 nothing is scrolled.
    if (ctx->viewBackLines > 0) Scroll_Lines(ctx->emulator, ctx, ctx->viewBackLines);
}

// The log, trace and mapfile names are text files.
bool chooseFile(HWND, int titleId, char* path, int size) {
    TerminalContext* ctx = SessionContext();
    // Any result but 1 reaches the caller as a cancel.
    return ctx && ChooseFile(ctx, titleId, 1, path, size) == 1;
}

bool chooseSaveFile(HWND, int titleId, char* path, int size) {
    TerminalContext* ctx = SessionContext();
    return ctx && ChooseSaveFile(ctx, titleId, 1, path, size) == 1;
}

void checkMenuItem(TerminalContext* ctx, int command, int checked) {
    CheckMenuItem(mainMenu(ctx), unsigned(command), checked ? MF_CHECKED : MF_UNCHECKED);
}

void enableMenuItem(TerminalContext* ctx, int command, int enabled) {
    EnableMenuItem(mainMenu(ctx), unsigned(command), enabled ? MF_ENABLED : MF_GRAYED);
}

} // namespace

void InstallTransports() {
    // The connection type is the key by which TransportOf finds the line, so this must run before
    // the first connect.
    RegisterTransport(CONNECTION_TCPIP, &TelnetTransport());
    RegisterTransport(CONNECTION_MODEM, &ModemTransport());
}

void ConnectSessionToWindow(TerminalContext* ctx) {
    InstallTransports();
    // Zeroed first, so a hook not assigned below stays null. That holds for runScript and
    // openPhoneDirectory, whose callers then use their own fallback.
    SessionHooks h{};
    h.resetKeySets = resetKeySets;
    h.loadHost = loadHost;
    h.setMapping = setMapping;
    h.discardScreen = discardScreen;
    h.resetTerminal = ResetTerminalScreen;
    h.showPicture = ShowStatusPicture;
    h.menusConnected = menusConnected;
    h.getNumLock = getNumLock;
    h.setNumLock = setNumLock;
    h.showLiveScreen = showLiveScreen;
    h.checkMenuItem = checkMenuItem;
    h.chooseFile = chooseFile;
    h.runButtonScript = RunScriptFromButton;
    h.rebuildStatusBar = RebuildStatusBar;
    h.applyScreenSize = ApplyScreenSize;
    // Captures nothing, which is what lets the lambda convert to a plain function pointer.
    h.showToolbar = [](TerminalContext* c, int on) { on ? CreateToolbar(c) : DestroyToolbar(c); };
    h.openFileEditor = OpenFileEditor;
    h.chooseSaveFile = chooseSaveFile;
    h.editFile = EditFile;
    h.enableMenuItem = enableMenuItem;
    SetSessionHooks(h);
    // Attached last, when the table is already in place.
    SessionAttach(ctx);
}
