// Stand-ins listed in pending.h. Each records its call; the few that the
// window's geometry needs give the plain values the real ones would.
#include "app/shell/pending.h"

#include "platform/paths.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::vector<std::string>& PendingCalls() {
    static std::vector<std::string> calls;
    return calls;
}

bool PendingCalled(const char* name) {
    const auto& c = PendingCalls();
    return std::find(c.begin(), c.end(), name) != c.end();
}

namespace {

int note(const char* name, int result = 0) {
    PendingCalls().emplace_back(name);
    return result;
}

// A cell of the default font until the terminal library measures real ones.
void measureDefaultCell(TerminalContext* ctx) {
    if (ctx->charWidth <= 0) ctx->charWidth = 8;
    if (ctx->charHeight <= 0) ctx->charHeight = 16;
    ctx->textHeight = ctx->rows * ctx->charHeight;
    ctx->textWidth = ctx->cols * ctx->charWidth;
    ctx->frameWidth = 2 * GetFrameMetric(FrameMetric::BorderWidth) + ctx->textWidth;
    ctx->frameHeight = ctx->textHeight + GetFrameMetric(FrameMetric::CaptionHeight) +
                       2 * GetFrameMetric(FrameMetric::BorderHeight) + ctx->menuHeight +
                       ctx->toolbarHeight + ctx->buttonBarHeight + ctx->statusHeight - 1;
    ctx->scrollBottom = ctx->toolbarHeight + ctx->buttonBarHeight + ctx->textHeight;
}

void doSize(HWND hwnd, TerminalContext* ctx) {
    RECT r = GetWindowRect(hwnd);
    MoveWindowTo(hwnd, r.left, r.top, ctx->frameWidth, ctx->frameHeight);
}

} // namespace

int CreateTTYInfo(HWND hwnd, TerminalContext* ctx) {
    ctx->window = hwnd;
    ctx->chars = ctx->charsBase;
    ctx->attrs = ctx->attrsBase;
    measureDefaultCell(ctx);
    doSize(hwnd, ctx);
    return note("CreateTTYInfo", 1);
}
int DestroyTTYInfo(HWND, TerminalContext*) {
    return note("DestroyTTYInfo", 1);
}
int ResetTTYScreen(HWND hwnd, TerminalContext* ctx) {
    measureDefaultCell(ctx);
    doSize(hwnd, ctx);
    return note("ResetTTYScreen", 1);
}
int SizeTTY(HWND hwnd, TerminalContext* ctx, int, int) {
    measureDefaultCell(ctx);
    doSize(hwnd, ctx);
    return note("SizeTTY", 1);
}
int SetTTYFocus(HWND, TerminalContext* ctx) {
    ctx->hasFocus = 1;
    return note("SetTTYFocus", 1);
}
int KillTTYFocus(HWND, TerminalContext* ctx) {
    ctx->hasFocus = 0;
    return note("KillTTYFocus", 1);
}
int SetTheCursor(TerminalContext*, int, int) {
    return note("SetTheCursor", 1);
}
int SetEmulatorCursor(TerminalContext*, int, int) {
    return note("SetEmulatorCursor", 1);
}
int ClearTheScreen(TerminalContext*) {
    return note("ClearTheScreen", 1);
}
int BlankScreen(TerminalContext*) {
    return note("BlankScreen", 1);
}
int CloseEmulatorScreen(EmulatorState*) {
    return note("CloseEmulatorScreen", 1);
}
int BuildLocatorReport(TerminalContext*, int, int, int, char* out, int size) {
    if (out && size > 0) out[0] = '\0';
    return note("BuildLocatorReport");
}

int ConnectCurrentHost(TerminalContext*) {
    return note("ConnectCurrentHost");
}
int CloseConnection(TerminalContext* ctx) {
    ctx->connected = 0;
    return note("CloseConnection");
}
int AbortConnect(TerminalContext*) {
    return note("AbortConnect");
}
int DisconnectCommand(TerminalContext*) {
    return note("DisconnectCommand");
}
int SetStatusText(TerminalContext*, const char*, ...) {
    return note("SetStatusText");
}
int SetStatusField(TerminalContext*, int, const char*) {
    return note("SetStatusField");
}
int PauseDisplay(TerminalContext*, int) {
    return note("PauseDisplay");
}
int NetSocketEvent(TerminalContext*, WPARAM, LPARAM) {
    return note("NetSocketEvent");
}
int NetLookupDone(TerminalContext*, WPARAM, LPARAM) {
    return note("NetLookupDone");
}
int NetUnload(TerminalContext*) {
    return note("NetUnload");
}

int ParseCommandLine(TerminalContext*, const char*) {
    return note("ParseCommandLine", 1);
}
int EnumProgramWindows(TerminalContext*) {
    return note("EnumProgramWindows", 1);
}
int StartAnotherCopy(TerminalContext*, const char*) {
    return note("StartAnotherCopy");
}
int SwitchToListedWindow(TerminalContext*, int) {
    return note("SwitchToListedWindow");
}

int StartProgram(TerminalContext*, const std::vector<std::string>& argv, int) {
    std::string line = "StartProgram";
    for (const std::string& a : argv)
        line += " [" + a + "]";
    PendingCalls().push_back(line);
    return 0;
}

int KeyboardKeyDown(TerminalContext*, UINT, WPARAM, LPARAM) {
    return note("KeyboardKeyDown");
}
int KeyboardKeyUp(TerminalContext*, WPARAM, LPARAM) {
    return note("KeyboardKeyUp");
}
int KeyboardChar(TerminalContext*, WPARAM, LPARAM) {
    return note("KeyboardChar");
}
int KeyboardSendCode(TerminalContext*, WPARAM) {
    return note("KeyboardSendCode");
}
void SetNumLock(int) {
    note("SetNumLock");
}
int GetNumLock() {
    return note("GetNumLock");
}

void SendFloatingInput(TerminalContext*) {
    note("SendFloatingInput");
}
int ScriptEvent(TerminalContext*, WPARAM, LPARAM) {
    return note("ScriptEvent");
}
int CreateToolbar(TerminalContext*) {
    return note("CreateToolbar");
}
int DestroyToolbar(TerminalContext*) {
    return note("DestroyToolbar");
}
int ApplyMenuLockdown(TerminalContext*) {
    return note("ApplyMenuLockdown");
}
int SelectDefaultPrinter(TerminalContext*) {
    return note("SelectDefaultPrinter");
}
int FlushPrinterData(TerminalContext*) {
    return note("FlushPrinterData");
}
int HandlePrinterControl(TerminalContext*, LPARAM) {
    return note("HandlePrinterControl");
}
int PrintBufferFull(TerminalContext*) {
    return note("PrintBufferFull");
}
int SmartPrintAtExit(TerminalContext*) {
    return note("SmartPrintAtExit");
}
int StopPrinterLogging(TerminalContext*) {
    return note("StopPrinterLogging");
}
int LoadEncryptedLogin(TerminalContext*) {
    return note("LoadEncryptedLogin");
}
int UnloadEncryptedLogin(TerminalContext*) {
    return note("UnloadEncryptedLogin");
}
int InitTapi(TerminalContext*) {
    return note("InitTapi");
}
int ShutdownTapi(TerminalContext*) {
    return note("ShutdownTapi");
}
int EndDde(TerminalContext*) {
    return note("EndDde");
}
int CloseTraceFile(TerminalContext*) {
    return note("CloseTraceFile");
}
int CloseSessionLog(TerminalContext*) {
    return note("CloseSessionLog");
}
int LoadHostKeys(TerminalContext*) {
    return note("LoadHostKeys");
}
int UpdateHostKeyButtons(TerminalContext*, LPARAM) {
    return note("UpdateHostKeyButtons");
}
int SelectColumnFont(TerminalContext*, int) {
    return note("SelectColumnFont");
}
HWND FindProgramWindow(const char*) {
    note("FindProgramWindow");
    return nullptr;
}
int ChildProcessRunning(const ProcessRecord*) {
    return note("ChildProcessRunning");
}
int ReopenModemPort(TerminalContext*) {
    return note("ReopenModemPort");
}
int StartPendingTransfer(TerminalContext*) {
    return note("StartPendingTransfer");
}
int StartTransferCommand(TerminalContext*, int) {
    return note("StartTransferCommand");
}
int ToggleAsciiReceive(TerminalContext*) {
    return note("ToggleAsciiReceive");
}
int TelnetBinaryWatchdog(TerminalContext*) {
    return note("TelnetBinaryWatchdog");
}
int CollectDroppedFiles(TerminalContext*, const std::vector<std::string>*) {
    return note("CollectDroppedFiles");
}
int TrackMousePopup(TerminalContext*, int, int) {
    return note("TrackMousePopup");
}
