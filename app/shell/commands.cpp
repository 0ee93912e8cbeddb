/*
 * Maps command numbers to the functions that do the work. DispatchCommand first takes out the
 * number ranges for notifications, transfers, the window list and the mouse menu, then looks the
 * rest up in kCommands and calls the row's handler, often a thin wrapper that fits another
 * module's function to the common signature. CommandAvailable judges by the same table and, apart
 * from notifications, the same ranges, and GrayUnavailableCommands uses it to gray menu items. A
 * new command outside those ranges needs a row in kCommands; without one it is grayed in menus and
 * ignored when dispatched.
 */
#include "app/session/commands.h"

#include "app/keyboard/host_edit.h"
#include "app/keyboard/keydialogs.h"
#include "app/keyboard/mapping.h"
#include "app/keyboard/smartbuttons.h"
#include "app/modem/modem.h"
#include "app/net/net.h"
#include "app/net/session_log.h"
#include "app/net/telnet_session.h"
#include "app/print/print.h"
#include "app/session/choosers.h"
#include "app/session/program_args.h"
#include "app/session/session_control.h"
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/settings/dialogs/tool_dialogs.h"
#include "app/settings/host_profile.h"
#include "app/settings/settings_file.h"
#include "app/settings/terminal_reset.h"
#include "app/shell/aux_programs.h"
#include "app/shell/help_window.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/menu.h"
#include "app/shell/mouse_menu.h"
#include "app/shell/phonedir_command.h"
#include "app/shell/programs.h"
#include "app/shell/screen_actions.h"
#include "app/shell/statusbar.h"
#include "app/standins/standins.h"
#include "app/tools/launch_url.h"
#include "app/tools/resolve.h"
#include "app/transfer/transfer.h"
#include "platform/bounded.h"
#include "platform/caret.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "video/scrollback_view.h"
#include "video/selection.h"
#include "video/zelvideo.h"

#include <cstdio>
#include <cstring>
#include <string>

const char kHelpDirectoryMaintenance[] = "Directory Maintenance";
const char kHelpDesktop[] = "Desktop";

namespace {

// Folders a command's work lives in. A command is offered only when every
// folder it needs is in the build; add a folder's bit to kBuiltParts when
// it lands.
enum Need : unsigned {
    NEED_NONE = 0,
    NEED_SESSION = 1u << 0,  // session controller, network, telnet
    NEED_VIDEO = 1u << 1,    // terminal library: screen, scrollback, selection
    NEED_SETTINGS = 1u << 2, // settings file and host profiles
    NEED_PROCESS = 1u << 3,  // starting programs, other program windows
    NEED_DIALOGS = 1u << 4,  // phone directory and settings dialogs
    NEED_PRINT = 1u << 5,    // printing
    NEED_TRANSFER = 1u << 6, // file transfer
    NEED_TOOLS = 1u << 7,    // finger, resolve, FTP helpers, browser
    NEED_KEYBOARD = 1u << 8, // keyboard, key sets, mapping, SmartButtons
    NEED_MENUS = 1u << 9,    // screen actions, clipboard, toolbar, command line
    NEED_MODEM = 1u << 10,   // modem and TAPI
    NEED_HELP = 1u << 11,    // help window
    NEED_TRACE = 1u << 12,   // session log and trace
};

// Every Need bit is set here, so each partsBuilt test now passes. Taking a bit out grays the
// commands that need it and makes DispatchCommand ignore them.
constexpr unsigned kBuiltParts = NEED_SESSION | NEED_VIDEO | NEED_SETTINGS | NEED_KEYBOARD |
                                 NEED_PROCESS | NEED_MENUS | NEED_DIALOGS | NEED_TRACE | NEED_HELP |
                                 NEED_MODEM | NEED_TOOLS | NEED_TRANSFER | NEED_PRINT;

using Handler = void (*)(HWND, TerminalContext*, LPARAM);

// One row of kCommands. The needs are Need bits joined with |, and all of them must be built
// before the handler may run.
struct CommandEntry {
    int command;
    unsigned needs;
    Handler handler; // null: the work is not written yet
};

// The sender reports the server's state in lParam: nonzero for running, 0 for stopped.
void ftpServerState(HWND, TerminalContext* ctx, LPARAM lParam) {
    SessionRecord* s = ctx->session;
    s->ftpServerRunning = lParam != 0;
    // The value 1 only marks that a server is there. It is not a real window handle and must not
    // be passed to window functions.
    s->hwndFtpServer = lParam ? reinterpret_cast<HWND>(1) : nullptr;
    ShowStatusPicture(ctx, 2, lParam ? 322 : 323);
}

// Connects without looking at ctx->connected; the menu's Connect goes through connectCommand,
// which does look.
void connectHost(HWND hwnd, TerminalContext* ctx, LPARAM) {
    ConnectCurrentHost(hwnd, ctx);
}
void clearStatus(HWND, TerminalContext* ctx, LPARAM) {
    ClearStatusMessage(ctx);
}
// The sender's lParam is passed on as the pause argument, so whoever sends this command must fill
// it in.
void pauseDisplay(HWND hwnd, TerminalContext* ctx, LPARAM lParam) {
    PauseDisplay(hwnd, ctx, int(lParam));
}

// Decides by the state at the moment of the command: an idle window connects itself, a connected
// one keeps its session and starts a copy.
void connectCommand(HWND hwnd, TerminalContext* ctx, LPARAM) {
    if (!ctx->connected) {
        ConnectCurrentHost(hwnd, ctx);
        return;
    }
    // Connected: a second copy connects to the same host (an empty
    // argument names it).
    StartAnotherCopy(ctx, "");
}

void disconnectCommand(HWND hwnd, TerminalContext* ctx, LPARAM) {
    DisconnectCommand(hwnd, ctx);
}
void transparentOn(HWND hwnd, TerminalContext* ctx, LPARAM) {
    SetTransparentPrinting(hwnd, ctx, true);
}
void transparentOff(HWND hwnd, TerminalContext* ctx, LPARAM) {
    SetTransparentPrinting(hwnd, ctx, false);
}
// Exit takes the same way as closing the window, so whatever the window does on WM_CLOSE also
// happens here. SendMessage returns only after that is done.
void exitCommand(HWND hwnd, TerminalContext*, LPARAM) {
    SendMessage(hwnd, WM_CLOSE, 0, 0);
}
void newWindow(HWND, TerminalContext* ctx, LPARAM) {
    NewWindowCommand(ctx);
}

// Printing (app/print) and the host's file editing (host_edit.h).
void printScreen(HWND, TerminalContext* ctx, LPARAM) {
    PrintScreen(ctx, false);
}
void setupPrinter(HWND hwnd, TerminalContext*, LPARAM) {
    PrinterSetup(hwnd);
}
void smartPrintFile(HWND hwnd, TerminalContext* ctx, LPARAM) {
    SmartPrintDialog(hwnd, ctx);
}
void printerLogging(HWND, TerminalContext* ctx, LPARAM) {
    PrinterLoggingToggle(ctx);
}
void ejectPage(HWND, TerminalContext* ctx, LPARAM) {
    PrintEjectPage(ctx);
}
void printUserFile(HWND, TerminalContext* ctx, LPARAM) {
    PrintJobFile(ctx);
}
// While the read loop is active the command posts itself again and returns, which lets the loop
// unwind. When the message comes round the test is made anew, so the editor starts only once no
// read loop is running.
void editReceivedFile(HWND hwnd, TerminalContext* ctx, LPARAM) {
    // The wait for the editor must not sit inside the host's read loop.
    if (NetReadLoopActive())
        PostMessage(hwnd, WM_COMMAND, CMD_EDIT_HOST_FILE, 0);
    else
        EditReceivedFile(ctx);
}

void startEditor(HWND, TerminalContext* ctx, LPARAM) {
    StartEditorCommand(ctx);
}

// Screen actions and outside programs (screen_actions.cpp, aux_programs.cpp,
// programs.cpp).
void copyCommand(HWND hwnd, TerminalContext* ctx, LPARAM) {
    CopySelection(hwnd, ctx);
}
void pasteCommand(HWND, TerminalContext* ctx, LPARAM) {
    PasteClipboard(ctx);
}
void saveScreen(HWND, TerminalContext* ctx, LPARAM) {
    SaveScreen(ctx);
}
void clearScrollBuffer(HWND, TerminalContext* ctx, LPARAM) {
    ClearScrollBuffer(ctx);
}
void saveScrollBuffer(HWND, TerminalContext* ctx, LPARAM) {
    SaveScrollBuffer(ctx);
}
void faq(HWND, TerminalContext* ctx, LPARAM) {
    FaqCommand(ctx);
}
// Serves two rows of kCommands, the menu's FTP client and the toolbar's.
void ftpClient(HWND, TerminalContext* ctx, LPARAM) {
    StartFtpClientCommand(ctx);
}
void userPrinter(HWND, TerminalContext* ctx, LPARAM) {
    StartUserPrinterCommand(ctx);
}
void ftpServer(HWND, TerminalContext* ctx, LPARAM) {
    FtpServerCommand(ctx);
}
void telnetHandler(HWND, TerminalContext* ctx, LPARAM) {
    SetTelnetHandlerCommand(ctx);
}
void quickLogin(HWND, TerminalContext* ctx, LPARAM) {
    QuickLoginCommand(ctx);
}
void setTitle(HWND, TerminalContext* ctx, LPARAM) {
    SetWindowTitleCommand(ctx);
}

// The calling-card PIN, asked for with a masked entry and kept with the
// host; the answer does not stay in the prompt's buffer.
void encodePin(HWND, TerminalContext* ctx, LPARAM) {
    SessionRecord* s = ctx->session;
    int answer = PromptLine(ctx, "Enter PIN Number", kMaskedPrompt);
    // The copy must come before the buffer is wiped. CopyBounded gets the size of the pin field,
    // so a longer answer cannot run past it.
    if (answer == IDOK) CopyBounded(s->pin, sizeof s->pin, s->promptAnswer);
    // Wiped on Cancel too, since a partly typed PIN might otherwise stay behind.
    std::memset(s->promptAnswer, 0, sizeof s->promptAnswer);
    // The host is saved from the session's pin field, so wiping the prompt's buffer first does no
    // harm.
    if (answer == IDOK) SaveHost(ctx);
}

// The online manual and the home page: [TERM] ManualURL and HomePageURL,
// by default the manual shipped in the program directory.
void openSettingUrl(TerminalContext* ctx, const char* key, const char* page) {
    SessionRecord* s = ctx->session;
    // No separator is added before "help/", so the directory has to end in one. The manual's
    // address then ends in "help/index.html".
    std::string fallback = "file://" + ShippedFilesDirectory(s->programDir) + "help/" + page;
    char url[kPathSize];
    // The fallback is used when the settings file has no entry for the key.
    ProfileGetString(kTermSection, key, fallback.c_str(), url, sizeof url, s->iniPath);
    LaunchUrl(ctx, url);
}
void onlineManual(HWND, TerminalContext* ctx, LPARAM) {
    openSettingUrl(ctx, "ManualURL", "index.html");
}
void homePage(HWND, TerminalContext* ctx, LPARAM) {
    openSettingUrl(ctx, "HomePageURL", "about.html");
}

void helpContents(HWND, TerminalContext* ctx, LPARAM) {
    ShowHelpContents(ctx);
}
// The keyword travels in lParam and is handed on unread; its meaning is settled between the sender
// and ShowHelpKeyword.
void helpKeyword(HWND, TerminalContext* ctx, LPARAM keyword) {
    ShowHelpKeyword(ctx, keyword);
}
void about(HWND hwnd, TerminalContext*, LPARAM) {
    AboutBox(hwnd);
}

void resetCursor(HWND hwnd, TerminalContext* ctx, LPARAM) {
    // Without a connection neither the view nor the caret is touched.
    if (!ctx->connected) return;
    // viewBackLines is how far the view is scrolled back, so scrolling by that same count undoes
    // it. At 0 there is nothing to scroll.
    if (ctx->viewBackLines > 0) Scroll_Lines(ctx->emulator, ctx, ctx->viewBackLines);
    ShowCaret(hwnd);
}

void resetTerminal(HWND hwnd, TerminalContext* ctx, LPARAM) {
    ResetTerminalScreen(hwnd, ctx);
}

// Shared by the short and the long break. A transport may leave sendBreak null when it has no such
// signal, and then the command does nothing.
void sendBreak(TerminalContext* ctx, int milliseconds) {
    const Transport& line = TransportOf(ctx);
    if (ctx->connected && line.sendBreak) line.sendBreak(ctx, milliseconds);
}
// A quarter of a second; the long break below holds the line for one and a half.
void shortBreak(HWND, TerminalContext* ctx, LPARAM) {
    sendBreak(ctx, 250);
}
void longBreak(HWND, TerminalContext* ctx, LPARAM) {
    sendBreak(ctx, 1500);
}

void modemTest(HWND hwnd, TerminalContext* ctx, LPARAM) {
    ModemDiscoverStart(hwnd, ctx);
}

// Select Modem; No Modem makes the window a plain telnet window.
void chooseModem(HWND hwnd, TerminalContext* ctx, LPARAM) {
    // The dialog's result 2 means No Modem. Each other result goes on to the modem settings at the
    // end.
    if (SelectModemDialog(hwnd, ctx) == 2) {
        SessionRecord* s = ctx->session;
        // The name must be in place before loadHost is called: the hook receives only ctx and so
        // has to find the host there.
        std::snprintf(s->hostName, sizeof s->hostName, "Telnet Default");
        s->phone[0] = 0;
        // The hook may be unset, hence the test before the call.
        if (GetSessionHooks().loadHost) GetSessionHooks().loadHost(ctx);
        InvalidateRect(hwnd, nullptr);
        return;
    }
    // Posted rather than called, so the settings dialog opens after this handler has returned and
    // passes the usual checks in DispatchCommand.
    PostMessage(hwnd, WM_COMMAND, CMD_MODEM_SETUP, 0);
}

// Like the break, this depends on the transport: a null abortOutput makes the command do nothing.
void telnetAbort(HWND, TerminalContext* ctx, LPARAM) {
    const Transport& line = TransportOf(ctx);
    if (ctx->connected && line.abortOutput) line.abortOutput(ctx);
}

void clearScreen(HWND hwnd, TerminalContext* ctx, LPARAM) {
    ClearTheScreen(ctx);
    // The ANSI sequence for erasing the display, ESC [ 2 J.
    static const unsigned char clear[] = "\x1b[2J";
    // Fed in as if the host had sent it, so the terminal code clears its screen as well. The
    // length 4 leaves out the string's closing NUL, which must not reach the terminal.
    if (ctx->connected) ShowReceivedData(hwnd, clear, 4);
}

void savePosition(HWND, TerminalContext* ctx, LPARAM) {
    SaveWindowPosition(ctx);
}

void showScanCodes(HWND, TerminalContext* ctx, LPARAM) {
    SessionRecord* s = ctx->session;
    // The flag is flipped first and the menu's check mark is then set from it, so the two cannot
    // drift apart.
    s->showScanCodes = !s->showScanCodes;
    CheckMenuItem(static_cast<HMENU>(s->hMenu), CMD_SHOW_SCAN_CODES,
                  s->showScanCodes ? MF_CHECKED : MF_UNCHECKED);
}

// The dialogs of the phone directory, the settings and the SmartButtons.
void phoneDirectory(HWND hwnd, TerminalContext* ctx, LPARAM) {
    PhoneDirectoryCommand(hwnd, ctx);
}
void extendedDirectory(HWND hwnd, TerminalContext* ctx, LPARAM) {
    ExtendedDirectoryDialog(hwnd, ctx);
}
void finger(HWND hwnd, TerminalContext* ctx, LPARAM) {
    FingerDialog(hwnd, ctx);
}
void resolveHost(HWND hwnd, TerminalContext* ctx, LPARAM) {
    ResolveDialog(hwnd, ctx);
}
// Shares its work with pasteFtp; only the last argument, 1 here and 0 there, tells the two apart.
void pasteIp(HWND, TerminalContext* ctx, LPARAM) {
    PasteLocalAddressCommand(ctx, 1);
}
void pasteFtp(HWND, TerminalContext* ctx, LPARAM) {
    PasteLocalAddressCommand(ctx, 0);
}
void thisHost(HWND hwnd, TerminalContext* ctx, LPARAM) {
    ThisHostDialog(hwnd, ctx);
}
void globalSettings(HWND hwnd, TerminalContext* ctx, LPARAM) {
    GlobalSettingsDialog(hwnd, ctx);
}
void modemSetup(HWND hwnd, TerminalContext* ctx, LPARAM) {
    CommunicationsDialog(hwnd, ctx, 1);
}
void desktop(HWND hwnd, TerminalContext* ctx, LPARAM) {
    DesktopDialog(hwnd, ctx);
}
void screenColors(HWND hwnd, TerminalContext* ctx, LPARAM) {
    ScreenColorsDialog(hwnd, ctx);
}
void ansiColors(HWND hwnd, TerminalContext* ctx, LPARAM) {
    AnsiColorsDialog(hwnd, ctx);
}
void fontDialog(HWND hwnd, TerminalContext* ctx, LPARAM) {
    FontDialog(hwnd, ctx);
}
void smartButtons(HWND hwnd, TerminalContext* ctx, LPARAM) {
    SmartButtonsDialog(hwnd, ctx);
}
void floatingInput(HWND hwnd, TerminalContext* ctx, LPARAM) {
    OpenFloatingInput(hwnd, ctx);
}
void keyboardKeys(HWND hwnd, TerminalContext* ctx, LPARAM) {
    KeyboardDialog(hwnd, ctx);
}
void allowMapping(HWND hwnd, TerminalContext* ctx, LPARAM) {
    ToggleMapping(hwnd, ctx);
}
void videoMapping(HWND hwnd, TerminalContext* ctx, LPARAM) {
    VideoMapDialog(hwnd, ctx);
}
void keyboardMapping(HWND hwnd, TerminalContext* ctx, LPARAM) {
    KeyMapDialog(hwnd, ctx);
}

void sessionLog(HWND hwnd, TerminalContext* ctx, LPARAM) {
    SessionLogToggle(hwnd, ctx, 1);
}
void asciiTrace(HWND hwnd, TerminalContext* ctx, LPARAM) {
    TraceToggle(hwnd, ctx);
}
void showTrace(HWND hwnd, TerminalContext* ctx, LPARAM) {
    TracePlay(hwnd, ctx);
}

// Every command of the menus, toolbar, dialogs and other windows. Numbers
// without code yet are listed so their menu items are grayed.
constexpr CommandEntry kCommands[] = {
    {CMD_FTP_SERVER_STATE, NEED_NONE, ftpServerState},
    {CMD_CONNECT_HOST, NEED_SESSION, connectHost},
    {CMD_EDIT_HOST_FILE, NEED_PROCESS, editReceivedFile},
    {CMD_CLEAR_STATUS, NEED_NONE, clearStatus},
    {CMD_PAUSE_DISPLAY, NEED_SESSION, pauseDisplay},
    {CMD_PRINT_USER_FILE, NEED_PRINT, printUserFile},
    {CMD_FAQ, NEED_PROCESS | NEED_MENUS, faq},
    {CMD_GLOBAL_SETTINGS, NEED_DIALOGS, globalSettings},
    {CMD_ONLINE_MANUAL, NEED_PROCESS, onlineManual},
    {CMD_ANSI_COLORS, NEED_DIALOGS, ansiColors},
    {CMD_HOME_PAGE, NEED_PROCESS, homePage},
    {CMD_FLOATING_INPUT, NEED_KEYBOARD, floatingInput},
    {CMD_MODEM_TEST, NEED_MODEM, modemTest},
    {CMD_CHOOSE_MODEM, NEED_MODEM | NEED_DIALOGS, chooseModem},
    {CMD_FTP_CLIENT_TOOLBAR, NEED_PROCESS | NEED_MENUS | NEED_TOOLS, ftpClient},
    {CMD_HELP_KEYWORD, NEED_HELP, helpKeyword},
    {CMD_CONNECT, NEED_SESSION, connectCommand},
    {CMD_DISCONNECT, NEED_SESSION, disconnectCommand},
    {CMD_PHONE_DIRECTORY, NEED_DIALOGS, phoneDirectory},
    {CMD_EXTENDED_DIRECTORY, NEED_DIALOGS, extendedDirectory},
    {CMD_PRINT_SCREEN, NEED_PRINT | NEED_MENUS, printScreen},
    {CMD_SETUP_PRINTER, NEED_PRINT, setupPrinter},
    {CMD_SMARTPRINT_FILE, NEED_PRINT, smartPrintFile},
    {CMD_PRINTER_LOGGING, NEED_PRINT, printerLogging},
    {CMD_SESSION_LOGGING, NEED_TRACE, sessionLog},
    {CMD_EJECT_PAGE, NEED_PRINT, ejectPage},
    {CMD_TRANSPARENT_ON, NEED_NONE, transparentOn},
    {CMD_TRANSPARENT_OFF, NEED_NONE, transparentOff},
    {CMD_EXIT, NEED_NONE, exitCommand},
    {CMD_COPY, NEED_VIDEO | NEED_MENUS, copyCommand},
    {CMD_PASTE, NEED_VIDEO | NEED_MENUS, pasteCommand},
    {CMD_RESET_CURSOR, NEED_VIDEO, resetCursor},
    {CMD_RESET_TERMINAL, NEED_VIDEO, resetTerminal},
    {CMD_SHORT_BREAK, NEED_SESSION, shortBreak},
    {CMD_LONG_BREAK, NEED_SESSION, longBreak},
    {CMD_TELNET_ABORT, NEED_SESSION, telnetAbort},
    {CMD_SAVE_SCREEN, NEED_MENUS, saveScreen},
    {CMD_CLEAR_SCREEN, NEED_VIDEO | NEED_SESSION, clearScreen},
    {CMD_CLEAR_SCROLLBACK, NEED_VIDEO | NEED_MENUS, clearScrollBuffer},
    {CMD_SAVE_SCROLLBACK, NEED_MENUS, saveScrollBuffer},
    {CMD_PASTE_IP, NEED_SESSION, pasteIp},
    {CMD_PASTE_FTP, NEED_SESSION | NEED_PROCESS, pasteFtp},
    {CMD_FONT, NEED_DIALOGS, fontDialog},
    {CMD_MODEM_SETUP, NEED_DIALOGS | NEED_MODEM, modemSetup},
    {CMD_SCREEN_COLORS, NEED_DIALOGS, screenColors},
    {CMD_KEYBOARD_KEYS, NEED_KEYBOARD, keyboardKeys},
    {CMD_DESKTOP, NEED_DIALOGS, desktop},
    {CMD_SMARTBUTTONS, NEED_KEYBOARD, smartButtons},
    {CMD_ENCODE_PIN, NEED_MENUS | NEED_SETTINGS, encodePin},
    {CMD_TELNET_HANDLER, NEED_MENUS, telnetHandler},
    {CMD_SHOW_SCAN_CODES, NEED_KEYBOARD, showScanCodes},
    {CMD_ALLOW_MAPPING, NEED_KEYBOARD, allowMapping},
    {CMD_VIDEO_MAPPING, NEED_KEYBOARD, videoMapping},
    {CMD_KEYBOARD_MAPPING, NEED_KEYBOARD, keyboardMapping},
    {CMD_FINGER, NEED_SESSION | NEED_DIALOGS, finger},
    {CMD_RESOLVE, NEED_SESSION | NEED_DIALOGS, resolveHost},
    {CMD_THIS_HOST, NEED_DIALOGS, thisHost},
    {CMD_FTP_SERVER, NEED_PROCESS | NEED_TOOLS, ftpServer},
    {CMD_START_PRINTER, NEED_PROCESS | NEED_MENUS | NEED_PRINT, userPrinter},
    {CMD_FTP_CLIENT, NEED_PROCESS | NEED_MENUS | NEED_TOOLS, ftpClient},
    {CMD_ASCII_TRACE, NEED_TRACE, asciiTrace},
    {CMD_SHOW_TRACE, NEED_TRACE, showTrace},
    {CMD_NEW_WINDOW, NEED_PROCESS, newWindow},
    {CMD_QUICK_LOGIN, NEED_PROCESS | NEED_MENUS, quickLogin},
    {CMD_START_EDITOR, NEED_PROCESS, startEditor},
    {CMD_SET_TITLE, NEED_MENUS, setTitle},
    {CMD_SAVE_POSITION, NEED_SETTINGS, savePosition},
    {CMD_HELP_CONTENTS, NEED_HELP, helpContents},
    {CMD_ABOUT, NEED_NONE, about},
};

// True when no needed bit is missing from kBuiltParts. NEED_PRINT is 32: with that bit built, 32 &
// ~kBuiltParts is 0 and the test passes; without it 32 is left over and the test fails. NEED_NONE
// passes in any build.
constexpr bool partsBuilt(unsigned needs) {
    return (needs & ~kBuiltParts) == 0;
}

// A plain search from the top, so if a number were listed twice only the first row would ever be
// used. Null means the number has no row.
const CommandEntry* findCommand(int command) {
    for (const CommandEntry& e : kCommands)
        if (e.command == command) return &e;
    return nullptr;
}

// Send and Receive menus (900..918), and the library's ZMODEM starts.
void transferCommand(HWND hwnd, TerminalContext* ctx, int command) {
    // When a part is missing the command is dropped silently; DispatchCommand still counts it as
    // handled.
    if (partsBuilt(NEED_SESSION | NEED_TRANSFER)) TransferCommand(hwnd, ctx, command);
}

// Walks the menu and its submenus. It only grays and never enables, so an item grayed for another
// reason stays gray.
void grayIn(HMENU menu) {
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        // An entry that opens a submenu is not grayed itself; only the items inside it are judged.
        if (HMENU sub = GetSubMenu(menu, i)) {
            grayIn(sub);
            continue;
        }
        int id = GetMenuItemID(menu, i);
        // Separators have the id 0 and are passed over. The item is named by its position because
        // i is an index, not a command number.
        if (id > 0 && !CommandAvailable(id))
            EnableMenuItem(menu, unsigned(i), MF_BYPOSITION | MF_GRAYED);
    }
}

} // namespace

bool CommandAvailable(int command) {
    // The ranges are answered before the table is searched, as in DispatchCommand. Keep the two
    // functions in step, or a menu item may look usable and do nothing.
    if (command >= CMD_TRANSFER_FIRST && command <= CMD_TRANSFER_LAST)
        return partsBuilt(NEED_SESSION | NEED_TRANSFER);
    if (command >= CMD_WINDOW_LIST_FIRST && command <= CMD_WINDOW_LIST_LAST)
        return partsBuilt(NEED_PROCESS);
    // Mouse commands pass two tests: the part must be built, and MouseCommandAvailable must agree
    // for this very command.
    if (command >= CMD_MOUSE_FIRST && command <= CMD_MOUSE_LAST)
        return partsBuilt(NEED_MENUS) && MouseCommandAvailable(command);
    const CommandEntry* e = findCommand(command);
    // A number without a row, a row without a handler and a row with a missing part all count as
    // unavailable.
    return e && e->handler && partsBuilt(e->needs);
}

// Needs the same parts as the transfer commands, so files are not taken in when they could not be
// sent.
bool DroppedFilesAccepted() {
    return partsBuilt(NEED_SESSION | NEED_TRANSFER);
}

void GrayUnavailableCommands(void* menu) {
    grayIn(static_cast<HMENU>(menu));
}

// The ranges are compared with the whole wParam, while the table lookup further down uses only its
// low word. A value with something in the high word therefore misses the ranges but can still find
// its row. The result is 0 in every case, handled or not.
LRESULT DispatchCommand(HWND hwnd, TerminalContext* ctx, WPARAM wParam, LPARAM lParam) {
    // Notifications come first and are passed on without a test of the built parts.
    if (wParam >= CMD_NOTIFY_FIRST && wParam <= CMD_NOTIFY_LAST) {
        HandleNotification(hwnd, ctx, int(wParam), lParam);
        return 0;
    }
    if (wParam >= CMD_TRANSFER_FIRST && wParam <= CMD_TRANSFER_LAST) {
        transferCommand(hwnd, ctx, int(wParam));
        return 0;
    }
    if (wParam >= CMD_WINDOW_LIST_FIRST && wParam <= CMD_WINDOW_LIST_LAST) {
        // The listed window is given as an index from 0, so the first number of the range means
        // entry 0.
        if (partsBuilt(NEED_PROCESS))
            SwitchToListedWindow(ctx, int(wParam - CMD_WINDOW_LIST_FIRST));
        return 0;
    }
    if (wParam >= CMD_MOUSE_FIRST && wParam <= CMD_MOUSE_LAST) {
        // Asked again here because the command may arrive without a menu that has been grayed.
        if (CommandAvailable(int(wParam))) MouseMenuCommand(hwnd, ctx, int(wParam));
        return 0;
    }
    int command = int(LOWORD(wParam));
    const CommandEntry* e = findCommand(command);
    // The same three conditions as in CommandAvailable. They are repeated because toolbar buttons
    // and posted messages reach this point without passing a grayed menu item.
    if (e && e->handler && partsBuilt(e->needs)) e->handler(hwnd, ctx, lParam);
    return 0;
}

// Turns the mode on or off for the menu commands above and for callers outside this file. It reads
// through ctx->session and ctx->emulator without a test, so both must exist.
void SetTransparentPrinting(HWND hwnd, TerminalContext* ctx, bool on) {
    HMENU menu = static_cast<HMENU>(ctx->session->hMenu);
    ctx->emulator->printMode = on ? 2 : 0;
    // The two items act as a pair: exactly one of them carries the check mark after each call.
    CheckMenuItem(menu, CMD_TRANSPARENT_ON, on ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(menu, CMD_TRANSPARENT_OFF, on ? MF_UNCHECKED : MF_CHECKED);
    // Tells the window the new state, 1 or 0 in lParam. It is sent, not posted, so it is handled
    // before this function returns, with printMode and the check marks already up to date.
    SendMessage(hwnd, WM_COMMAND, 925, on ? 1 : 0);
}
