/*
 * Starts further copies of the program, keeps the Window menu's list of program windows, and
 * carries commands and switch requests between them. BuildWindowList fills the menu, the session's
 * handle and id arrays and the listed() vector together, and the switching functions rely on one
 * index meaning the same window in all of them. A switch by number asks each listed window in
 * turn; the one with that instance number minimises the sender, raises itself and answers 1.
 */
#include "app/shell/programs.h"

#include "app/session/choosers.h"
#include "app/session/commands.h"
#include "app/session/program_args.h"
#include "app/session/strings.h"
#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "app/shell/frame.h"
#include "app/shell/mainwnd.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/menu.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/window.h"
#include "video/context.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSwitchTimeoutMs = 3000;

// The windows behind the Window menu's items, as last listed.
std::vector<ProgramWindow>& listed() {
    static std::vector<ProgramWindow> l;
    return l;
}

bool isThisWindow(const TerminalContext* ctx, const ProgramWindow& w) {
    // The null test comes first because a window of another copy has no local handle and must not
    // match a session whose hwndMain is still null.
    return w.local && w.local == ctx->session->hwndMain;
}

// "&n " and the text after the title's first dash (its blank kept).
std::string itemText(int position, const std::string& title) {
    size_t dash = title.find('-');
    // Position 3 with the title "zel - alpha" gives "&3  alpha", with two blanks; a title without
    // a dash is used whole.
    std::string rest = dash == std::string::npos ? title : title.substr(dash + 1);
    char number[16];
    std::snprintf(number, sizeof number, "&%d ", position);
    return number + rest;
}

void removeListedItems(SessionRecord* s) {
    HMENU menu = static_cast<HMENU>(s->hWindowMenu);
    // Deleting by command id leaves menu items that are not in the list alone, wherever they
    // stand.
    for (int i = 0; i < s->windowListCount && i < kWindowListSize; ++i)
        DeleteMenu(menu, unsigned(s->windowListIds[i]), MF_BYCOMMAND);
    s->windowListCount = 0;
    listed().clear();
}

} // namespace

// An argument is split into words, so "alpha 23" passes two, while the current host's name is
// passed as a single word even if it holds blanks.
int StartAnotherCopy(TerminalContext* ctx, const char* argument) {
    std::vector<std::string> args;
    if (argument && *argument)
        args = SplitProgramArguments(argument);
    else
        args.push_back(ctx->session->hostName);
    return StartFromDirectory(ctx, "kelvane", args, SW_SHOW, true);
}

int BuildWindowList(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    HMENU menu = static_cast<HMENU>(s->hWindowMenu);
    // This has to run before the loop, which overwrites the ids and the count that the removal
    // depends on.
    removeListedItems(s);
    for (const ProgramWindow& w : EnumProgramWindows(kMainClassName)) {
        if (s->windowListCount >= kMaxListedWindows) break;
        int at = s->windowListCount;
        unsigned flags = MF_STRING | (isThisWindow(ctx, w) ? MF_CHECKED : MF_UNCHECKED);
        int id = 15500 + at;
        // Only the menu item depends on the menu; the arrays are filled without one too, so
        // SwitchByNumber still has its windows.
        if (IsMenu(menu))
            AppendMenu(menu, flags, std::uintptr_t(id), itemText(at + 1, w.title).c_str());
        s->windowList[at] = w.local;
        s->windowListIds[at] = id;
        listed().push_back(w);
        s->windowListCount++;
    }
    return s->windowListCount;
}

bool ListedWindow(int index, ProgramWindow* out) {
    if (index < 0 || size_t(index) >= listed().size()) return false;
    if (out) *out = listed()[size_t(index)];
    return true;
}

int SwitchToListedWindow(TerminalContext*, int index) {
    ProgramWindow w;
    if (!ListedWindow(index, &w)) return 0;
    return PostProgramMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
}

// Works on the list as BuildWindowList last left it, so a number above that count is refused even
// if more windows have opened since. The token tells the receiver whom to minimise and stays 0
// when this window is not listed.
int SwitchByNumber(TerminalContext* ctx, int number) {
    SessionRecord* s = ctx->session;
    if (number < 1 || number > kMaxSwitchNumber || number > s->windowListCount) return 0;
    LPARAM token = 0;
    for (const ProgramWindow& w : listed())
        if (isThisWindow(ctx, w)) token = ProgramWindowToken(w);
    int forward = 0, count = std::min(s->windowListCount, kWindowListSize);
    for (int i = 0; i < count; ++i) {
        // Reset for each window, so one that is gone or does not answer in time counts as not
        // having come forward.
        LRESULT r = 0;
        ProgramWindow w;
        if (IsWindow(s->windowList[i]))
            r = SendMessage(s->windowList[i], WM_USER_SWITCH, WPARAM(number), token);
        else if (ListedWindow(i, &w))
            SendProgramMessage(w, WM_USER_SWITCH, WPARAM(number), token, kSwitchTimeoutMs, &r);
        if (r == 1) forward++;
    }
    return forward;
}

LRESULT HandleSwitchRequest(HWND hwnd, TerminalContext* ctx, WPARAM wParam, LPARAM lParam) {
    if (int(wParam) != ctx->session->instanceNumber) return 0;
    ProgramWindow sender;
    // Posted, not sent: the sender is waiting for this window's answer.
    if (ProgramWindowFromToken(lParam, &sender) && sender.local != hwnd)
        PostProgramMessage(sender, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    HandleSysCommand(hwnd, SC_RESTORE);
    return 1;
}

void HandleSysCommand(HWND hwnd, WPARAM wParam) {
    // The system uses the low four bits of this parameter for itself, so they are masked off:
    // 0xF122 still counts as SC_RESTORE, 0xF120.
    if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        ShowMainFrame(hwnd, SW_MINIMIZE);
    } else if ((wParam & 0xFFF0) == SC_RESTORE) {
        ShowWindow(hwnd, SW_RESTORE);
        RaiseMainFrame(hwnd);
    }
}

bool MainWindowTakesFromOutside(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) return wParam == CMD_FTP_SERVER_STATE && (lParam == 0 || lParam == 1);
    if (msg == WM_USER_SWITCH)
        return wParam >= 1 && wParam <= WPARAM(kMaxSwitchNumber) &&
               ProgramWindowFromToken(lParam, nullptr);
    return false;
}

// Windows of this process have handled the command by the time this returns; for other copies the
// result counts messages posted, which they handle later.
int BroadcastCommand(TerminalContext* ctx, WPARAM command, LPARAM param) {
    HWND self = ctx->session->hwndMain;
    int reached = 0;
    bool selfListed = false;
    for (const ProgramWindow& w : EnumProgramWindows(kMainClassName)) {
        // Other copies get it posted so that two copies broadcasting at once
        // never wait on each other.
        if (w.local) {
            SendMessage(w.local, WM_COMMAND, command, param);
            selfListed = selfListed || w.local == self;
            reached++;
        } else {
            reached += PostProgramMessage(w, WM_COMMAND, command, param);
        }
    }
    // A window without a frame is not in the directory; it still hears itself.
    if (!selfListed && IsWindow(self)) {
        SendMessage(self, WM_COMMAND, command, param);
        reached++;
    }
    return reached;
}

void NewWindowCommand(TerminalContext* ctx) {
    StartAnotherCopy(ctx, "-c");
}

void QuickLoginCommand(TerminalContext* ctx) {
    if (PromptLine(ctx, "Enter Telnet Network Host Name or IP Address", "") != IDOK) return;
    // An empty answer has to stop here, because StartAnotherCopy would take it as a request for
    // the current host.
    if (ctx->session->promptAnswer[0]) StartAnotherCopy(ctx, ctx->session->promptAnswer);
}

void SetWindowTitleCommand(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    std::string current = GetWindowText(s->hwndMain);
    if (PromptLine(ctx, "Enter Window Title", current.c_str()) != IDOK) return;
    SettingsWrite(s->hostName, "Title", s->promptAnswer, s->iniPath);
    CopyBounded(s->title, sizeof s->title, s->promptAnswer);
    // PhoneDirectoryCommand sets an unconnected window's caption from windowTitle, so the record
    // has to follow the new title or the old one would come back.
    CopyBounded(s->windowTitle, sizeof s->windowTitle, s->promptAnswer);
    SetWindowText(s->hwndMain, s->windowTitle);
}
