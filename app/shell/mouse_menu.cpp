/*
 * Carries out the commands of the right-button popup. MouseMenuCommand takes the click position
 * from the session record; commands that act on text under the pointer first get the screen row
 * through RowTextAt, and the others go straight to a screen action or back to the window as a main
 * menu command. MouseCommandAvailable is a separate switch over the same numbers, so a new command
 * needs a case in both as well as a line in the menu table.
 */
#include "app/shell/mouse_menu.h"

#include "app/script/script.h"
#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/settings/setting_values.h"
#include "app/shell/aux_programs.h"
#include "app/shell/screen_actions.h"
#include "app/tools/launch_url.h"
#include "app/tools/skey.h"
#include "platform/caret.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/scrollback_view.h"
#include "video/zelvideo.h"

#include <algorithm>

namespace {

enum : int {
    MOUSE_LAUNCH_URL = 17000,
    MOUSE_SEND_WORD = 17001,
    MOUSE_SEND_WORD_NL = 17002,
    MOUSE_BBS_DOOR = 17003,
    MOUSE_SKEY = 17004,
    MOUSE_COPY = 17006,
    MOUSE_PASTE = 17007,
    MOUSE_CLEAR_SCREEN = 17009,
    MOUSE_PRINT_SCREEN = 17010,
    MOUSE_EDIT_SCROLLBACK = 17011,
    MOUSE_PRINT_SCROLLBACK = 17012,
    MOUSE_PRINT_HIGHLIGHTED = 17013,
    MOUSE_SHOW_CLIPBOARD = 17014,
    MOUSE_RESET_CURSOR = 17016,
    MOUSE_CLEAR_SCROLLBACK = 17017,
    MOUSE_SAVE_SCROLLBACK = 17018,
    MOUSE_PASTE_IP = 17020,
    MOUSE_PASTE_FTP = 17021,
};

// BBScript with a leading "~" standing for the program directory.
std::string doorScriptPath(const SessionRecord* s) {
    std::string path = s->bbsScript;
    if (path.empty() || path[0] != '~') return path;
    // Drops "~/" as two characters or "~" as one, so "~/door" and "~door" both become programDir
    // followed by "door". No slash is added, so programDir has to end with its own.
    size_t rest = path.size() > 1 && path[1] == '/' ? 2 : 1;
    return std::string(s->programDir) + path.substr(rest);
}

} // namespace

int StartBbsDoor(HWND hwnd, TerminalContext* ctx, const char* text) {
    // The door runs only over a live modem connection; otherwise the script state stays untouched.
    if (!ctx->connected || ctx->connectionType != CONNECTION_MODEM) return 0;
    ScriptState* st = ScriptStateOf(ctx);
    if (!st) return 0;
    char address[kScriptTextSize];
    if (!ScriptFindAddress(text ? text : "", address, sizeof address))
        CopyBounded(address, sizeof address, "0.0.0.0");
    // The address has to be stored before the script starts, because RunScriptFromButton is not
    // given it.
    CopyBounded(st->ipAddress, sizeof st->ipAddress, address);
    return RunScriptFromButton(hwnd, ctx, doorScriptPath(ctx->session).c_str());
}

std::string RowTextAt(const TerminalContext* ctx, int x, int y, int* column) {
    // A cell size of zero is raised to 1 so that the divisions below cannot divide by zero.
    int cw = std::max(1, ctx->charWidth), ch = std::max(1, ctx->charHeight);
    int top = ctx->toolbarHeight + ctx->buttonBarHeight;
    int rows = std::clamp(ctx->rows, 1, kLiveRows), cols = std::clamp(ctx->cols, 1, kRowStride);
    // Points outside the text area snap to the nearest row. With top 40 and a cell height of 16, y
    // 75 gives row 2, while y 10 gives -1, which becomes 0.
    int row = std::clamp((y - top) / ch, 0, rows - 1);
    *column = std::clamp(x / cw, 0, cols - 1);
    std::string text;
    // Each cell adds exactly one character, so the text is cols long and the returned column is a
    // valid index into it.
    for (int c = 0; c < cols; ++c) {
        unsigned char b = ctx->chars[CellIndex(row, c)];
        text += b ? char(b) : ' ';
    }
    return text;
}

void MouseMenuCommand(HWND hwnd, TerminalContext* ctx, int command) {
    LPARAM click = LPARAM(ctx->session->broadcastParam);
    // The casts to short bring back the sign of each half: 0xFFFB becomes -5, not 65531.
    int x = short(LOWORD(std::uintptr_t(click))), y = short(HIWORD(std::uintptr_t(click)));
    int column = 0;
    switch (command) {
    case MOUSE_LAUNCH_URL:
    case MOUSE_SEND_WORD:
    case MOUSE_SEND_WORD_NL: {
        // RowTextAt reads the cells without a check of its own, so the commands that need a row
        // stop here when there is no screen buffer.
        if (!ctx->charsBase) return;
        std::string line = RowTextAt(ctx, x, y, &column);
        if (command == MOUSE_LAUNCH_URL)
            LaunchUrlAt(ctx, line.c_str(), column);
        else
            SendWordAt(ctx, line.c_str(), column, command == MOUSE_SEND_WORD_NL);
        break;
    }
    case MOUSE_SKEY: {
        if (!ctx->charsBase) return;
        std::string line = RowTextAt(ctx, x, y, &column);
        SkeyRespond(ctx, line.c_str(), column);
        break;
    }
    case MOUSE_BBS_DOOR: {
        if (!ctx->charsBase) return;
        std::string line = RowTextAt(ctx, x, y, &column);
        // Only the text from the clicked column rightwards is searched, so an address that ends
        // left of the click is not found.
        StartBbsDoor(hwnd, ctx, line.c_str() + column);
        break;
    }
    case MOUSE_COPY:
        CopySelection(hwnd, ctx);
        break;
    case MOUSE_PASTE:
        PasteClipboard(ctx);
        break;
    case MOUSE_CLEAR_SCREEN:
        // Sent under the main menu's command number, so both menus share one implementation.
        SendMessage(hwnd, WM_COMMAND, CMD_CLEAR_SCREEN, 0);
        break;
    case MOUSE_EDIT_SCROLLBACK:
        EditScrollBuffer(ctx);
        break;
    case MOUSE_PRINT_SCREEN:
    case MOUSE_PRINT_HIGHLIGHTED:
        PrintScreen(ctx, command == MOUSE_PRINT_HIGHLIGHTED);
        break;
    case MOUSE_PRINT_SCROLLBACK:
        PrintScrollBuffer(ctx);
        break;
    case MOUSE_SHOW_CLIPBOARD:
        ShowClipboardCommand(ctx);
        break;
    case MOUSE_RESET_CURSOR:
        SendMessage(hwnd, WM_COMMAND, CMD_RESET_CURSOR, 0);
        break;
    case MOUSE_CLEAR_SCROLLBACK:
        ClearScrollBuffer(ctx);
        break;
    case MOUSE_SAVE_SCROLLBACK:
        SaveScrollBuffer(ctx);
        break;
    case MOUSE_PASTE_IP:
    case MOUSE_PASTE_FTP:
        // 1 asks for the plain IP address, 0 for the FTP request.
        PasteLocalAddressCommand(ctx, command == MOUSE_PASTE_IP ? 1 : 0);
        break;
    default:
        break;
    }
}

bool MouseCommandAvailable(int command) {
    switch (command) {
    case MOUSE_LAUNCH_URL:
    case MOUSE_SEND_WORD:
    case MOUSE_SEND_WORD_NL:
    case MOUSE_BBS_DOOR:
    case MOUSE_SKEY:
    case MOUSE_COPY:
    case MOUSE_PASTE:
    case MOUSE_EDIT_SCROLLBACK:
    case MOUSE_PRINT_SCREEN:
    case MOUSE_PRINT_SCROLLBACK:
    case MOUSE_PRINT_HIGHLIGHTED:
    case MOUSE_SHOW_CLIPBOARD:
    case MOUSE_CLEAR_SCROLLBACK:
    case MOUSE_SAVE_SCROLLBACK:
    case MOUSE_PASTE_IP:
    case MOUSE_PASTE_FTP:
    // End Menu counts as available although MouseMenuCommand does nothing for it.
    case 17023:
        return true;
    case MOUSE_CLEAR_SCREEN:
        // This command and the cursor reset are forwarded to the window, so their availability is
        // that of the main menu command.
        return CommandAvailable(CMD_CLEAR_SCREEN);
    case MOUSE_RESET_CURSOR:
        return CommandAvailable(CMD_RESET_CURSOR);
    default:
        return false;
    }
}
