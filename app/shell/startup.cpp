// The start-up sequence of the main window, step by step in the order the
// window comes to life: menus, settings, terminal screen, current host,
// bars, placement, pictures, logo, clock and the command line's connect.
#include "app/keyboard/keysets.h"
#include "app/keyboard/keystate.h"
#include "app/keyboard/mapping.h"
#include "app/keyboard/smartbuttons.h"
#include "app/modem/tapi.h"
#include "app/net/des_library.h"
#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "app/settings/dialogs/derive_fonts.h"
#include "app/settings/emulations.h"
#include "app/settings/global_settings.h"
#include "app/settings/host_profile.h"
#include "app/settings/main_window_settings.h"
#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "app/settings/terminal_reset.h"
#include "app/settings/user_fonts.h"
#include "app/settings/window_place.h"
#include "app/shell/cmdline.h"
#include "app/shell/fonts.h"
#include "app/shell/frame.h"
#include "app/shell/lockdown_apply.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/menu_resource.h"
#include "app/shell/programs.h"
#include "app/shell/session_hooks.h"
#include "app/shell/statusbar.h"
#include "app/shell/toolbar.h"
#include "app/standins/standins.h"
#include "libs/zelprint/zelprint.h"
#include "platform/atomic_file.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/windir.h"
#include "platform/window.h"
#include "video/font.h"
#include "video/logo.h"
#include "video/render.h"
#include "video/scrollback_view.h"
#include "video/selection.h"
#include "video/session_view.h"
#include "video/zelvideo.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

constexpr int kDefaultToolbar[kToolbarSlots] = {
    CMD_COPY,
    CMD_PASTE,
    CMD_SAVE_SCREEN,
    CMD_START_PRINTER,
    -1,
    CMD_CONNECT,
    CMD_DISCONNECT,
    CMD_FTP_SERVER,
    CMD_FTP_CLIENT_TOOLBAR,
    -1,
    CMD_PHONE_DIRECTORY,
    CMD_FONT,
    CMD_SCREEN_COLORS,
    CMD_KEYBOARD_KEYS,
    CMD_DESKTOP,
    -1,
};

enum : int { PIC_NOT_CONNECTED = 320, PIC_FTP_RUNNING = 322, PIC_LIGHTS = 328 };

void clearStartState(HWND hwnd, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    ctx->window = hwnd;
    s->hwndMain = hwnd;
    ctx->hasFocus = 1;
    s->netSocket = -1;
    s->saveScreenCounter = 1;
    s->traceFile[0] = '\0';
}

void loadMenus(HWND hwnd, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    HMENU menu = LoadMainMenu();
    SetMenu(hwnd, menu);
    s->hMenu = menu;
    s->hOptionsMenu = GetSubMenu(menu, MENU_POS_OPTIONS);
    s->hWindowMenu = GetSubMenu(menu, MENU_POS_WINDOW);
    ctx->menuHeight = MainFrameMenuHeight(hwnd);
    HMENU mouse = LoadMouseMenu();
    s->hMouseMenu = mouse;
    s->hMousePopup = GetSubMenu(mouse, 0);
    s->mainThreadId = int(gettid());
}

// Steps 6 to 9: the settings file, the command line and the global keys.
bool readSettings(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!LocateSettingsFile(ctx)) return false;
    if (!CheckProfileFile(s->hwndMain, s->iniPath)) return false;
    if (ProgramCommandLineGiven() && ParseCommandLine(ctx, ProgramCommandLine()) < 0) return false;
    if (!CheckProfileFile(s->hwndMain, s->iniPath)) return false;
    // What a rewrite killed half-way left beside the file.
    RemoveStaleTemporaries(s->iniPath);
    DecideReadOnly(ctx);
    CheckMenuItem(static_cast<HMENU>(s->hMenu), CMD_TRANSPARENT_OFF, MF_CHECKED);
    ReadGlobalSettings(ctx, ReadPhase::Start);
    RegisterUserFonts(ctx);
    RegisterZelFonts(ctx);
    InstallFont(ctx);
    CopyBounded(s->fontResourcePath, sizeof s->fontResourcePath, DecFontResourcePath());
    CopyBounded(s->fontFilePath, sizeof s->fontFilePath, DecFontFilePath());
    std::string help = std::string(s->programDir) + "kelvane.hlp";
    std::snprintf(s->helpFile, sizeof s->helpFile, "%s", help.c_str());
    s->toolbarCount = kToolbarSlots;
    std::memcpy(s->toolbarCommands, kDefaultToolbar, sizeof kDefaultToolbar);
    if (s->protect) ApplyMenuLockdown(ctx);
    GrayUnavailableCommands(s->hMenu);
    GrayUnavailableCommands(s->hMouseMenu);
    return true;
}

// What CreateTTYInfo needs before any host is loaded.
void createTerminalScreen(HWND hwnd, TerminalContext* ctx) {
    if (ctx->rows <= 0) ctx->rows = 24;
    if (ctx->cols <= 0) ctx->cols = 80;
    if (!ctx->logFont.lfFaceName[0]) {
        ctx->logFont.lfHeight = 12;
        ctx->logFont.lfCharSet = 1;
        ctx->logFont.lfPitchAndFamily = 1;
        std::snprintf(ctx->logFont.lfFaceName, sizeof ctx->logFont.lfFaceName, "zel_oem");
    }
    ctx->emulator->hwndNotify = hwnd;
    // The scrollback is paged with the vertical bar; the horizontal one
    // moves an 80-column view over 132 columns.
    ctx->hasVScroll = 1;
    ctx->hasHScroll = ctx->session->hScroll132 ? 1 : 0;
    CreateTTYInfo(hwnd, ctx);
    DeriveLineDrawFonts(ctx);
    HMENU menu = static_cast<HMENU>(ctx->session->hMenu);
    EnableMenuItem(menu, CMD_DISCONNECT, MF_GRAYED);
    EnableMenuItem(menu, CMD_CONNECT, MF_ENABLED);
}

// Steps 12 and 13: bars, status fields and the screen's size.
void createBars(HWND hwnd, TerminalContext* ctx) {
    if (ctx->toolbarOn) CreateToolbar(ctx);
    CreateStatusBar(ctx);
    SetStatusField(3, ctx->emulator->emulationName);
    SetStatusField(STATBAR_PANE_LINE, TransportOf(ctx).name);
    ctx->scrollPos = 0;
    // The frame counts the bars just made.
    AdjustFrame(ctx);
    RECT r = GetClientRect(hwnd);
    SizeTTY(hwnd, ctx, r.bottom, 0);
    SyncScrollBars(hwnd, ctx);
}

void loadLogo(HWND hwnd, TerminalContext* ctx) {
    LogoRecord& logo = ctx->session->logo;
    if (!logo.logoFile[0]) return;
    ReadGlobalSettings(ctx, ReadPhase::Logo);
    logo.logoBackground = ctx->session->colorBg;
    DoLogo(hwnd, &logo);
}

void findFtpServer(TerminalContext* ctx) {
    ProgramWindow server;
    if (!FindProgramWindow("ftpdClass", &server)) return;
    // Another program's window has no handle here: 1 marks it running.
    ctx->session->hwndFtpServer = server.local ? server.local : reinterpret_cast<HWND>(1);
    ShowStatusPicture(ctx, 2, PIC_FTP_RUNNING);
}

// Steps 22 to 25: printing, optional libraries, clock, SSH client place.
void finalSteps(HWND hwnd, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    EnableMenuItem(static_cast<HMENU>(s->hMenu), CMD_SMARTPRINT_FILE, MF_GRAYED);
    ReadGlobalSettings(ctx, ReadPhase::Printing);
    SetTransparentPrinting(hwnd, ctx, ctx->emulator->printMode != 0);
    SelectDefaultPrinter(hwnd);
    DesLibraryLoad(ctx);
    InitTapi(ctx);
    SetTimer(hwnd, TIMER_CLOCK, 2000);
    ProfileGetString("TERM", "FSECUREDIR", "", s->sshClientPath, 1024, s->iniPath);
}

// What applying a host asks of the window: the fonts and character cell of
// the new font, the host's key set, its country mapping and its SmartButtons.
void applyHostToWindow(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (IsWindow(ctx->window) && ctx->normalFont) DeriveFonts(ctx);
    SelectKeySet(ctx, s->keySetName);
    if (s->mappingFile[0] && CheckProfileFile(s->hwndMain, s->mappingFile)) {
        LoadVideoMap(ctx);
        LoadKeyMap(ctx);
    }
    UpdateButtonBar(ctx, BUTTONBAR_HOST_APPLIED);
}

int sessionOutputHold(const SessionRecord* s) {
    return s->outputHold;
}
int sessionHScroll132(const SessionRecord* s) {
    return s->hScroll132;
}
HWND sessionStatusBar(const SessionRecord* s) {
    return s->hwndStatusBar;
}

void connectLibraries() {
    static const SessionView view{sessionOutputHold, sessionHScroll132, sessionStatusBar};
    SetSessionView(&view);
    SetHostApplyHook(applyHostToWindow);
}

} // namespace

int RunStartupSequence(HWND hwnd, TerminalContext* ctx, const MainWindowParams& params) {
    SessionRecord* s = ctx->session;
    connectLibraries();
    ConnectSessionToWindow(ctx);
    clearStartState(hwnd, ctx);
    loadMenus(hwnd, ctx);
    if (params.withFrame) RegisterTopLevelWindow(hwnd);
    s->instanceNumber = BuildWindowList(ctx);
    SetEmulationNames(ctx, EMU_ANSI_BBS);
    if (!readSettings(ctx)) return 0;
    TapiStart(ctx); // missing: USETAPI off for this run, silently
    createTerminalScreen(hwnd, ctx);
    LoadHost(ctx, 1);
    // The empty screen in the host's colours, with the emulator's bounds set.
    ResetTerminalScreen(hwnd, ctx);
    createBars(hwnd, ctx);
    PlaceMainWindow(ctx, ProgramCommandLineGiven() ? 1 : 0, 1);
    ShowStatusPicture(ctx, 1, PIC_NOT_CONNECTED);
    ShowStatusPicture(ctx, 9, PIC_LIGHTS);
    loadLogo(hwnd, ctx);
    // A modem host without a port: let the user pick a modem first.
    if (ctx->connectionType == 1 && ctx->port == 0)
        PostMessage(hwnd, WM_COMMAND, CMD_CHOOSE_MODEM, 0);
    s->numLockAtStart = s->numLockAtConnect = KeyboardStateOf(ctx)->numLockOn;
    s->connectTime = int(std::time(nullptr));
    findFtpServer(ctx);
    finalSteps(hwnd, ctx);
    if (ProgramCommandLineGiven()) PostMessage(hwnd, WM_COMMAND, CMD_CONNECT_HOST, 0);
    return 1;
}
