// Windows and messages: the seam between the portable core and Qt.
//
// Every window is a handle with a window procedure. SendMessage calls the
// procedure at once (from another thread it queues the call and blocks until
// the window thread has run it); PostMessage queues the message and returns.
// Timers, socket events and widget input all arrive as posted messages, so a
// test can drive a window with no screen by sending it messages.
#pragma once
#include "platform/types.h"

#include <functional>
#include <string>

// A window class is a name and a procedure. Each window has one extra word
// (SetWindowData), where the main window keeps its terminal context pointer.
bool RegisterWindowClass(const char* className, WNDPROC proc);

// Creates a window of a registered class. The procedure receives WM_CREATE
// with lParam = createParam before this returns; a WM_CREATE result of -1
// destroys the window again and nullptr is returned.
HWND CreateWindowOf(const char* className, const char* title, HWND parent, void* createParam);
// Sends WM_DESTROY, destroys child windows first, kills the window's timers
// and drops its queued messages. Safe to call once per window.
// While a procedure call of the window (or of a child) is on the stack, for
// instance a handler waiting in a nested pump or a modal box, the window is
// only marked: every nested wait ends (PumpInterrupted), and the destruction
// runs when the outermost of those calls returns, so no caller below ever
// sees its blocks freed.
void DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
// Destroyed and waiting for its handlers to return (see DestroyWindow).
bool WindowClosing(HWND hwnd);

HWND GetParent(HWND hwnd);
const char* GetClassName(HWND hwnd);
void SetWindowText(HWND hwnd, const char* text);
std::string GetWindowText(HWND hwnd);
// Called with the new title after every SetWindowText on hwnd: how a frame
// around a child window shows its title. One per window; an empty listener
// removes it.
void SetWindowTitleListener(HWND hwnd, std::function<void(const std::string&)> listener);

// The first extra word of the window.
void SetWindowData(HWND hwnd, void* data);
void* GetWindowData(HWND hwnd);

// Window size in pixels (the client area). Changed by MoveWindowTo or by the
// widget on resize, which also sends WM_SIZE.
void SetClientSize(HWND hwnd, int width, int height);
RECT GetClientRect(HWND hwnd);
// Position of a top-level window on the screen (headless windows keep it).
// A window with a placement handler (its frame) is placed by the handler;
// otherwise the widget, a child, takes the rectangle in its parent.
void MoveWindowTo(HWND hwnd, int x, int y, int width, int height);
// Resizes and keeps the position wherever it is, also where the window
// system is still to choose it.
void SetWindowSize(HWND hwnd, int width, int height);
RECT GetWindowRect(HWND hwnd);
// How a frame places a top-level window. The handler gets the outer
// rectangle and whether its position is meant (false: size only). One per
// window; an empty handler removes it.
using PlacementHandler = std::function<void(const RECT& outer, bool move)>;
void SetWindowPlacementHandler(HWND hwnd, PlacementHandler handler);
// Where the window system has put a framed window (the user moved or sized
// it): GetWindowRect answers this, and no handler is called.
void NoteWindowRect(HWND hwnd, const RECT& outer);
void ShowWindow(HWND hwnd, int showMode);
bool IsWindowVisible(HWND hwnd);
void SetFocus(HWND hwnd);
HWND GetFocus();

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Per-window timers by number: WM_TIMER with wParam = id every ms
// milliseconds. Setting an existing id restarts it. At most one WM_TIMER per
// timer waits in the queue, as on the original system.
bool SetTimer(HWND hwnd, UINT id, UINT ms);
bool KillTimer(HWND hwnd, UINT id);

enum class PumpMode {
    All,          // every queued message and every Qt event
    KeyboardOnly, // only keyboard messages; the rest stays queued
};
// Dispatches what is waiting now and returns. Returns false when a WM_QUIT
// was taken (the quit stays pending so the outer loop ends as well) or when
// PumpInterrupted().
bool PumpMessages(PumpMode mode = PumpMode::All);
// Waits up to ms milliseconds for messages, dispatching them (a tick of a
// long operation). Returns false at once, after one dispatch, when
// PumpInterrupted().
bool PumpFor(int ms);
// True while a quit is pending or a window waits for its handlers to return
// before it is destroyed: every nested wait must end.
bool PumpInterrupted();
// The program's message loop: runs until WM_QUIT and returns its exit code.
int RunMessageLoop();
bool QuitPending();

// Repaint requests. InvalidateRect adds to the window's update region and
// queues one WM_PAINT; nullptr means the whole client area.
void InvalidateRect(HWND hwnd, const RECT* rect);
bool GetUpdateRect(HWND hwnd, RECT* out);
void ValidateRect(HWND hwnd);
// Sends WM_PAINT at once when the update region is not empty.
void UpdateWindow(HWND hwnd);
// Paints the windows whose next frame is due: for a loop that reads a long
// burst inside one message, so the screen keeps showing what is current.
void PaintDueWindows();

// The widget that shows the window, if any (see widget.h). Headless windows
// have none; everything else works the same.
class QWidget;
QWidget* WindowWidget(HWND hwnd);
void AttachWidget(HWND hwnd, QWidget* widget);

// Show modes, as passed to ShowWindow and to started programs.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_RESTORE = 9
};
