#include "app/shell/mainwnd.h"

#include "app/keyboard/smartbuttons.h"
#include "app/keyboard/translate.h"
#include "app/modem/modem.h"
#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/print/print.h"
#include "app/script/script.h"
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/shell/frame.h"
#include "app/shell/host_requests.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/menu.h"
#include "app/shell/programs.h"
#include "app/shell/statusbar.h"
#include "app/standins/standins.h"
#include "platform/dc.h"
#include "platform/widget.h"
#include "platform/windir.h"
#include "platform/window.h"
#include "video/font.h"
#include "video/logo.h"
#include "video/render.h"
#include "video/scrollback_view.h"
#include "video/selection.h"
#include "video/session_view.h"
#include "video/zelvideo.h"

#include <cstdlib>
#include <string>

namespace {

struct ProgramState {
    std::vector<std::string> commandLine;
    bool closingDown = false;
};

ProgramState& program() {
    static ProgramState p;
    return p;
}

template <typename T> T* allocZero(size_t count = 1) {
    return static_cast<T*>(std::calloc(count, sizeof(T)));
}

// Window creation begins with the per-window blocks, zero-filled, each kept in
// the context so destruction can free them.
TerminalContext* allocWindowMemory(HWND hwnd) {
    auto* ctx = allocZero<TerminalContext>();
    if (!ctx) return nullptr;
    ctx->contextMem = ctx;
    ctx->session = allocZero<SessionRecord>();
    ctx->sessionMem = ctx->session;
    ctx->emulator = allocZero<EmulatorState>();
    ctx->emulatorMem = ctx->emulator;
    ctx->charsBase = allocZero<unsigned char>(kLiveCells);
    ctx->charsMem = ctx->charsBase;
    ctx->attrsBase = allocZero<CellAttr>(kLiveCells);
    ctx->attrsMem = ctx->attrsBase;
    if (ctx->session) {
        ctx->session->script = allocZero<ScriptState>();
        ctx->session->scriptMemory = ctx->session->script;
    }
    if (!ctx->session || !ctx->session->script || !ctx->emulator || !ctx->charsBase ||
        !ctx->attrsBase) {
        FreeWindowMemory(hwnd, ctx);
        return nullptr;
    }
    ctx->chars = ctx->charsBase;
    ctx->attrs = ctx->attrsBase;
    SetWindowData(hwnd, ctx);
    return ctx;
}

LRESULT onCreate(HWND hwnd, LPARAM lParam) {
    MainWindowParams params{SW_HIDE, false};
    if (lParam) params = *reinterpret_cast<const MainWindowParams*>(lParam);
    if (params.withFrame) CreateMainFrame(hwnd);
    TerminalContext* ctx = allocWindowMemory(hwnd);
    if (ctx) {
        ctx->session->starting = 1;
        if (RunStartupSequence(hwnd, ctx, params)) return 0;
        FreeWindowMemory(hwnd, ctx);
    }
    DestroyMainFrame(hwnd);
    return -1;
}

void onSize(HWND hwnd, TerminalContext* ctx, WPARAM wParam) {
    enum { SIZE_MINIMIZED = 1 };
    if (wParam == SIZE_MINIMIZED) return;
    SessionRecord* s = ctx->session;
    ResizeStatusBar(ctx);
    // The SmartButton bar spans the new width (SIZE_RESTORED, 0).
    if (s->hwndButtonBar) SendMessage(s->hwndButtonBar, WM_SIZE, 0, 0);
    // While starting, the size is ours to set: the user's sizes come later.
    if (!s->starting && ctx->charHeight > 0) FollowUserResize(hwnd, ctx);
    if (s->windowTitle[0]) SetWindowText(hwnd, s->windowTitle);
}

// What the terminal does not cover (bar places, the frame's slack) shows
// the class background: the parts of area outside the rows painted.
void fillAroundRows(HDC dc, TerminalContext* ctx, const RECT& area, int rowFrom, int rowTo) {
    COLORREF back = ctx->backgroundBrush ? ctx->backgroundBrush->color : RGB(192, 192, 192);
    if (rowFrom >= rowTo) {
        FillRect(dc, &area, back);
        return;
    }
    int top = CellRect(ctx, rowFrom, 0).top, bottom = CellRect(ctx, rowTo - 1, 0).bottom;
    int right = ctx->cols * ctx->charWidth;
    RECT parts[3] = {{area.left, area.top, area.right, std::min(area.bottom, top)},
                     {area.left, std::max(area.top, bottom), area.right, area.bottom},
                     {std::max(area.left, right), std::max(area.top, top), area.right,
                      std::min(area.bottom, bottom)}};
    for (const RECT& r : parts)
        if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, back);
}

// Only the rows the update area meets are painted (a paint message sent
// without one paints everything), and their selection shown again.
void onPaint(HWND hwnd, TerminalContext* ctx) {
    RECT area;
    HDC dc = BeginPaint(hwnd, &area);
    bool partial = ctx->connected && ctx->chars && ctx->attrs && area.right > area.left;
    if (!partial) area = GetClientRect(hwnd);
    int rowFrom = 0, rowTo = ctx->rows;
    if (partial) RowsMeeting(ctx, area, &rowFrom, &rowTo);
    fillAroundRows(dc, ctx, area, partial ? rowFrom : 0, partial ? rowTo : 0);
    PaintTTYRows(hwnd, dc, ctx, rowFrom, rowTo);
    SessionRecord* s = ctx->session;
    if (ctx->connected) {
        SetTheCursor(ctx, ctx->emulator->curRow, ctx->emulator->curCol);
    } else if (s->logo.logoBitmap) {
        LogoPaint(hwnd, dc, &s->logo, ctx->toolbarHeight + ctx->buttonBarHeight, ctx->statusHeight);
    }
    EndPaint(hwnd, dc);
    // The repaint drew the cells in their own colours: the selection again.
    ResetHighLightRows(hwnd, ctx, rowFrom, rowTo);
}

// A message of a line's own goes to the transport of that line.
void lineMessage(int connectionType, HWND hwnd, TerminalContext* ctx, UINT msg, WPARAM wParam,
                 LPARAM lParam) {
    const Transport& line = TransportFor(connectionType);
    if (line.receive) line.receive(hwnd, ctx, msg, wParam, lParam);
}

LRESULT dispatch(HWND hwnd, TerminalContext* ctx, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        HandleDestroy(hwnd, ctx);
        return 0;
    case WM_SIZE:
        onSize(hwnd, ctx, wParam);
        return 0;
    case WM_SETFOCUS:
        SetTTYFocus(hwnd, ctx);
        SetTheCursor(ctx, ctx->emulator->curRow, ctx->emulator->curCol);
        return 0;
    case WM_KILLFOCUS:
        KillTTYFocus(hwnd, ctx);
        return 0;
    case WM_PAINT:
        onPaint(hwnd, ctx);
        return 0;
    case WM_CLOSE:
        return HandleCloseRequest(hwnd, ctx);
    case WM_COMMNOTIFY:
        lineMessage(CONNECTION_MODEM, hwnd, ctx, msg, wParam, lParam);
        return 0;
    case WM_COMMAND:
        return DispatchCommand(hwnd, ctx, wParam, lParam);
    case WM_TIMER:
        HandleTimer(hwnd, ctx, UINT(wParam));
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        HandleScroll(hwnd, ctx, msg, wParam, lParam);
        return 0;
    case WM_INITMENUPOPUP:
        // The Window popup lists the other program windows as they are now.
        if (reinterpret_cast<void*>(wParam) == ctx->session->hWindowMenu) BuildWindowList(ctx);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_DROPFILES:
        return HandleMouseMessage(hwnd, ctx, msg, wParam, lParam);
    case WM_USER_KEY:
        if (wParam == 13)
            SendInputText(ctx, reinterpret_cast<HWND>(lParam), 1);
        else
            SendTypedChar(ctx, static_cast<unsigned char>(wParam));
        return 0;
    case WM_USER_SWITCH:
        // Another program window asks this one to come forward (user message 2).
        return HandleSwitchRequest(hwnd, ctx, wParam, lParam);
    case WM_SYSCOMMAND:
        HandleSysCommand(hwnd, wParam);
        return 0;
    case WM_NET_SOCKET:
        if (ctx->connected) lineMessage(CONNECTION_TCPIP, hwnd, ctx, msg, wParam, lParam);
        return 0;
    case WM_NET_LOOKUP_DONE:
        lineMessage(CONNECTION_TCPIP, hwnd, ctx, msg, wParam, lParam);
        return 0;
    case WM_USER_HOST_BOX:
        RunHostBox(hwnd, ctx, wParam, lParam);
        return 0;
    case WM_USER_HOST_EDIT:
        RunHostEdit(ctx);
        return 0;
    case WM_USER_SCRIPT:
        // The SmartButton bar reports its clicks with this number too.
        ButtonClicked(hwnd, ctx, lParam);
        ScriptEvent(ctx, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        HandleMouseWheel(hwnd, ctx, wParam);
        return 0;
    }
    if (PageViewByKey(hwnd, ctx, msg, wParam)) return 0;
    bool handled = false;
    LRESULT r = OnKeyMessage(hwnd, ctx, msg, wParam, lParam, &handled);
    return handled ? r : 0;
}

} // namespace

LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (program().closingDown) return 0;
    if (msg == WM_CREATE) return onCreate(hwnd, lParam);
    TerminalContext* ctx = MainContext(hwnd);
    if (!ctx) {
        // Destruction freed the blocks, or creation is failing: only close.
        if (msg == WM_CLOSE) DestroyWindow(hwnd);
        return 0;
    }
    LRESULT r = dispatch(hwnd, ctx, msg, wParam, lParam);
    // Whatever the message did to the view or the scrollback, the bars show.
    if (msg != WM_PAINT && !program().closingDown && MainContext(hwnd) == ctx)
        SyncScrollBars(hwnd, ctx);
    return r;
}

TerminalContext* MainContext(HWND hwnd) {
    return static_cast<TerminalContext*>(GetWindowData(hwnd));
}

bool RegisterMainWindowClass() {
    SetOutsideMessageFilter(kMainClassName, MainWindowTakesFromOutside);
    return RegisterWindowClass(kMainClassName, MainWndProc);
}

HWND CreateMainWindow(const MainWindowParams& params) {
    return CreateWindowOf(kMainClassName, kMainTitle, nullptr,
                          const_cast<MainWindowParams*>(&params));
}

void SetProgramCommandLine(const std::vector<std::string>& arguments) {
    program().commandLine = arguments;
}
const std::vector<std::string>& ProgramCommandLine() {
    return program().commandLine;
}
bool ProgramCommandLineGiven() {
    return !program().commandLine.empty();
}

bool ClosingDown() {
    return program().closingDown;
}
void ResetClosingDown() {
    program().closingDown = false;
}
void SetClosingDown() {
    program().closingDown = true;
}

int KelvaneMain(const std::vector<std::string>& arguments, int showMode) {
    SetProgramCommandLine(arguments);
    if (!RegisterMainWindowClass()) return 0;
    MainWindowParams params{showMode, true};
    HWND hwnd = CreateMainWindow(params);
    if (!hwnd) return 0;
    // A hidden start is shown anyway when there is a command line to act on.
    if (showMode == SW_HIDE && ProgramCommandLineGiven()) showMode = SW_SHOWNORMAL;
    ShowMainFrame(hwnd, showMode);
    return RunMessageLoop();
}
