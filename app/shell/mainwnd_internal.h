// The parts of the main window's procedure, one file each.
#pragma once
#include "app/net/telnet_session.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/window_messages.h"
#include "app/shell/mainwnd.h"
#include "video/context.h"

// mainwnd.cpp: the closing-down flag is set as the last step of destruction.
void SetClosingDown();
// startup.cpp: the start-up sequence (0 = failed, the window is not made).
int RunStartupSequence(HWND hwnd, TerminalContext* ctx, const MainWindowParams& params);
// shutdown.cpp
LRESULT HandleCloseRequest(HWND hwnd, TerminalContext* ctx);
void HandleDestroy(HWND hwnd, TerminalContext* ctx);
// Frees the per-window blocks; safe with a partly made set.
void FreeWindowMemory(HWND hwnd, TerminalContext* ctx);
// input.cpp: keys, mouse, scroll bars.
LRESULT OnKeyMessage(HWND hwnd, TerminalContext* ctx, UINT msg, WPARAM wParam, LPARAM lParam,
                     bool* handled);
LRESULT HandleMouseMessage(HWND hwnd, TerminalContext* ctx, UINT msg, WPARAM wParam, LPARAM lParam);
void HandleScroll(HWND hwnd, TerminalContext* ctx, UINT msg, WPARAM wParam, LPARAM lParam);
// scroll_view.cpp: the scroll bars show the scrollback (the thumb at the
// bottom is the live screen) and the 132-column view.
void SyncScrollBars(HWND hwnd, TerminalContext* ctx);
// The wheel scrolls three lines a notch as the scroll bar's line steps do.
void HandleMouseWheel(HWND hwnd, TerminalContext* ctx, WPARAM wParam);
// Shift+PgUp / Shift+PgDn page the view while there is scrollback to page
// through; true when the key was taken (it is not sent to the host).
bool PageViewByKey(HWND hwnd, TerminalContext* ctx, UINT msg, WPARAM vk);
// A locator report for the mouse's last position (the host asked for it).
void SendLocatorAtMouse(HWND hwnd, TerminalContext* ctx);
// notify.cpp: notifications 920..949 from the terminal library.
void HandleNotification(HWND hwnd, TerminalContext* ctx, int id, LPARAM lParam);
// The new screen size (rows, cols) from the host or the Desktop dialog.
void ApplyScreenSize(HWND hwnd, TerminalContext* ctx, int rows, int cols);
// After the user sized the window: the terminal takes the rows (and, without
// horizontal scrolling, the columns) the client area holds; the window keeps
// its place and is trimmed to whole cells.
void FollowUserResize(HWND hwnd, TerminalContext* ctx);
// The font kept for 80 or for 132 columns becomes the screen's font.
void SelectColumnFont(HWND hwnd, TerminalContext* ctx, int columns);
// screen_size.cpp
// timers.cpp
void HandleTimer(HWND hwnd, TerminalContext* ctx, UINT id);
// How long the clock pane sleeps: until its "hh:mm" next turns (the time of
// day, or the time since connectTime in seconds), a little over a minute
// at most, so it shows the right minute and wakes once a minute.
int ClockWaitMs(long long nowMs, long long connectTime, bool elapsed);
// Starts timer id for seconds seconds (0 stops it), for other parts.
void StartWindowTimer(HWND hwnd, UINT id, int seconds);
// Transparent printing on or off (commands 10013 and 10014).
void SetTransparentPrinting(HWND hwnd, TerminalContext* ctx, bool on);
