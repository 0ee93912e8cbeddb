// Notifications the terminal library sends to the window (920..949): host
// reports, bell, keypad and keyboard lights, printer control, new screen
// sizes, titles, host keys, host requests to open a URL or run a program.
#include "app/keyboard/smartbuttons.h"
#include "app/keyboard/translate.h"
#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/print/print.h"
#include "app/session/commands.h"
#include "app/session/program_args.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/shell/frame.h"
#include "app/shell/host_requests.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/programs.h"
#include "app/shell/statusbar.h"
#include "app/standins/standins.h"
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/font.h"
#include "video/logo.h"
#include "video/render.h"
#include "video/scrollback_view.h"
#include "video/selection.h"
#include "video/session_view.h"
#include "video/zelvideo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

enum : int {
    NOTE_SEND_STRING = 921,
    NOTE_BELL = 922,
    NOTE_KEYPAD = 923,
    NOTE_ROWS_ONLY = 924,
    NOTE_PRINTER = 925,
    NOTE_PRINT_BUFFER_FULL = 926,
    NOTE_ROWS = 927,
    NOTE_COLUMNS = 928,
    NOTE_KEY_INDICATOR = 929,
    NOTE_FONT_COLUMNS = 930,
    NOTE_LEDS = 931,
    NOTE_HOST_STRING = 932,
    NOTE_KEY_DEFINITION = 933,
    NOTE_DCS_END = 934,
    NOTE_LOCATOR = 935,
    NOTE_SWITCH_WINDOW = 936,
};

// The two requests that onPrinter turns into window commands; other values go on to PrintControl.
enum : int { PRINT_EDIT_REQUEST = -6, PRINT_SCREEN_REQUEST = 3 };
enum : int { KEYDEF_DONE = 4, KEYDEF_CLEARED = 5, KEYDEF_TITLE = 6 };

const char* hostString(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    // Ends the text inside the buffer even when the host filled it completely. The returned
    // pointer leads into the emulator's own buffer, so it holds only until the next host string
    // overwrites it.
    es->hostString[sizeof es->hostString - 1] = '\0';
    return reinterpret_cast<const char*>(es->hostString);
}

void runHostProgram(HWND hwnd, TerminalContext* ctx) {
    // The host may start programs only when the session allows it; otherwise the request is
    // reported and nothing is started.
    if (!ctx->session->allowProgramCalls) {
        HostSecurityViolation(hwnd, ctx);
        return;
    }
    std::vector<std::string> argv = SplitProgramArguments(hostString(ctx));
    StartProgramArgs(argv, SW_SHOWNORMAL, hwnd);
}

void onPrinter(HWND hwnd, TerminalContext* ctx, int request) {
    // Held print data goes out first for every request, so it stays ahead of whatever the request
    // prints or changes.
    PrintFlushHeld(ctx);
    if (request == PRINT_EDIT_REQUEST) {
        // An edit request needs the same permission as running a program for the host.
        if (ctx->session->allowProgramCalls)
            PostMessage(hwnd, WM_COMMAND, CMD_EDIT_HOST_FILE, 0);
        else
            HostSecurityViolation(hwnd, ctx);
    } else if (request == PRINT_SCREEN_REQUEST) {
        PostMessage(hwnd, WM_COMMAND, CMD_PRINT_SCREEN, 0);
    } else {
        PrintControl(ctx, request);
    }
}

void onKeyDefinition(HWND hwnd, TerminalContext* ctx, int kind) {
    if (kind != KEYDEF_TITLE) {
        // Only these two kinds touch the button bar; other kinds besides the title are ignored.
        if (kind == KEYDEF_DONE || kind == KEYDEF_CLEARED) UpdateButtonBar(ctx, kind);
        return;
    }
    EmulatorState* es = ctx->emulator;
    SessionRecord* s = ctx->session;
    // The precision keeps snprintf within titleText, which then needs no end mark. The lower limit
    // matters as well: a negative precision counts as none, and the read would run on to the next
    // NUL.
    int n = std::clamp(es->titleLength, 0, int(sizeof es->titleText) - 1);
    std::snprintf(s->windowTitle, sizeof s->windowTitle, "%.*s", n,
                  reinterpret_cast<const char*>(es->titleText));
    // Uses the session's copy, so the window shows the title as shortened to fit windowTitle.
    SetWindowText(hwnd, s->windowTitle);
}

} // namespace

void HandleNotification(HWND hwnd, TerminalContext* ctx, int id, LPARAM lParam) {
    const auto word = std::uintptr_t(lParam);
    switch (id) {
    case NOTE_SEND_STRING:
        // For this notification lParam is a pointer to the text, and null is skipped.
        if (lParam) SendHostString(ctx, reinterpret_cast<const char*>(lParam));
        break;
    case NOTE_BELL:
        // Recorded even when the bell is switched off; only the sound depends on bellOn.
        ctx->bellRang = 1;
        if (ctx->bellOn) FrameBeep();
        break;
    case NOTE_KEYPAD:
        SetNumLockState(ctx, lParam == 1);
        break;
    case NOTE_ROWS_ONLY:
        // A count of 0 becomes 1, and the upper limit stays one below kLiveRows. The new count
        // must be set before SizeTTY, which is not passed it.
        ctx->rows = std::clamp(int(LOWORD(word)), 1, kLiveRows - 1);
        SizeTTY(hwnd, ctx, GetClientRect(hwnd).bottom, 0);
        break;
    case NOTE_PRINTER:
        onPrinter(hwnd, ctx, int(lParam));
        break;
    case NOTE_PRINT_BUFFER_FULL:
        PrintFlushHeld(ctx);
        break;
    case NOTE_ROWS:
        // Rows come in the low word and columns in the high word: 0x00840018 means 24 rows and 132
        // columns.
        ApplyScreenSize(hwnd, ctx, int(LOWORD(word)), int(HIWORD(word)));
        break;
    case NOTE_COLUMNS:
        ApplyScreenSize(hwnd, ctx, ctx->rows, int(lParam));
        break;
    case NOTE_KEY_INDICATOR: {
        // The high word is unsigned, so 0xFFFF stands for -1: 0xFFFF0001 gives indicator -1 with
        // state 1.
        int indicator = HIWORD(word) == 0xFFFF ? -1 : int(HIWORD(word));
        SetKeyboardIndicator(ctx, indicator, int(LOWORD(word)));
        break;
    }
    case NOTE_FONT_COLUMNS:
        // Any width other than 132 selects the 80-column font.
        SelectColumnFont(hwnd, ctx, lParam == 132 ? 132 : 80);
        break;
    case NOTE_LEDS:
        ShowStatusLights(ctx, ctx->emulator->leds);
        break;
    case NOTE_HOST_STRING:
        // Both requests read the same host string buffer; lParam alone tells a URL (0) from a
        // program (1), and other values do nothing.
        if (lParam == 0)
            OpenHostUrl(hwnd, ctx, hostString(ctx));
        else if (lParam == 1)
            runHostProgram(hwnd, ctx);
        break;
    case NOTE_KEY_DEFINITION:
        onKeyDefinition(hwnd, ctx, int(lParam));
        break;
    case NOTE_DCS_END:
        DefineHostKeys(ctx);
        break;
    case NOTE_LOCATOR:
        SendLocatorAtMouse(hwnd, ctx);
        break;
    case NOTE_SWITCH_WINDOW:
        SwitchByNumber(ctx, int(lParam));
        break;
    }
}
