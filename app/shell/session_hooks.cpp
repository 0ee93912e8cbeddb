#include "app/shell/session_hooks.h"

#include "app/keyboard/keystate.h"
#include "app/keyboard/translate.h"
#include "app/modem/modem.h"
#include "app/settings/host_profile.h"
#include "app/shell/aux_programs.h"
#include "app/shell/choosers.h"
#include "app/shell/commands.h"
#include "app/shell/menu.h"
#include "app/shell/session_control.h"
#include "app/shell/statusbar.h"
#include "app/shell/terminal_reset.h"
#include "platform/window.h"
#include "video/scrollback_view.h"
#include "video/zelvideo.h"

namespace {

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
    ctx->emulator->mapLoaded = on;
}

void discardScreen(TerminalContext* ctx) {
    ClearTheScreen(ctx);
    ctx->session->logo.logoShown = 0;
    InvalidateRect(ctx->window, nullptr);
}

// The controller's picture numbers to the status bar's pictures.
void showPicture(TerminalContext* ctx, int field, int picture) {
    int id = picture;
    if (picture == PICTURE_CONNECTED) id = 321;
    if (picture == PICTURE_NOT_CONNECTED) id = 320;
    if (picture == PICTURE_PAUSED) id = 325;
    if (picture == PICTURE_NORMAL) id = 327;
    ShowStatusPicture(ctx, field, id);
}

// Connect and Disconnect follow the line; Copy and Paste come with a
// connection and Paste goes with it.
void menusConnected(TerminalContext* ctx, int connected) {
    HMENU m = mainMenu(ctx);
    EnableMenuItem(m, CMD_CONNECT, connected ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(m, CMD_DISCONNECT, connected ? MF_ENABLED : MF_GRAYED);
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
    if (ctx->viewBackLines > 0) Scroll_Lines(ctx->emulator, ctx, ctx->viewBackLines);
}

int modemOpen(HWND window, TerminalContext* ctx) {
    return ModemOpenConnection(window, ctx) ? 1 : 0;
}

// 1 when the modem connected; busy, time-out and failure are all 0.
int modemDial(TerminalContext* ctx, const char* number) {
    int r = ModemDial(ctx, number);
    return r >= 1 && r != MODEM_DIAL_BUSY && r != MODEM_DIAL_TIMEOUT ? 1 : 0;
}

int modemHangUp(TerminalContext* ctx) {
    return ModemHangUp(ctx->window, ctx) ? 1 : 0;
}

int modemWrite(TerminalContext* ctx, const unsigned char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        int r = ModemSendByte(ctx, bytes[i]);
        if (r <= 0) return r;
    }
    return count;
}

// The log, trace and mapfile names are text files.
bool chooseFile(HWND, int titleId, char* path, int size) {
    TerminalContext* ctx = SessionContext();
    return ctx && ChooseFile(ctx, titleId, 1, path, size) == 1;
}

bool chooseSaveFile(HWND, int titleId, char* path, int size) {
    TerminalContext* ctx = SessionContext();
    return ctx && ChooseSaveFile(ctx, titleId, 1, path, size) == 1;
}

void checkMenuItem(TerminalContext* ctx, int command, int checked) {
    CheckMenuItem(mainMenu(ctx), unsigned(command), checked ? MF_CHECKED : MF_UNCHECKED);
}

} // namespace

void ConnectSessionToWindow(TerminalContext* ctx) {
    SessionHooks h{};
    h.resetKeySets = resetKeySets;
    h.loadHost = loadHost;
    h.setMapping = setMapping;
    h.discardScreen = discardScreen;
    h.resetTerminal = ResetTerminalScreen;
    h.showPicture = showPicture;
    h.menusConnected = menusConnected;
    h.getNumLock = getNumLock;
    h.setNumLock = setNumLock;
    h.showLiveScreen = showLiveScreen;
    h.checkMenuItem = checkMenuItem;
    h.chooseFile = chooseFile;
    h.chooseSaveFile = chooseSaveFile;
    h.editFile = EditFile;
    h.modemOpen = modemOpen;
    h.modemDial = modemDial;
    h.modemHangUp = modemHangUp;
    h.modemAbortDial = ModemAbortDial;
    h.modemWrite = modemWrite;
    SetSessionHooks(h);
    SessionAttach(ctx);
}
