// Other programs and other copies of this one: starting a program and
// finding its window, the Window menu's list of program windows and the
// switching between them, and messages to every program window.
#pragma once
#include "app/session/session.h"
#include "app/session/start_program.h"
#include "platform/types.h"
#include "platform/windir.h"

#include <string>
#include <vector>

struct TerminalContext;

constexpr int kMaxListedWindows = 50;
constexpr int kMaxSwitchNumber = 12;

// Starts kelvane from the program directory with the argument's words; an
// empty argument names the current host.
int StartAnotherCopy(TerminalContext* ctx, const char* argument);

// Refills the Window popup with every program window; returns their number.
int BuildWindowList(TerminalContext* ctx);
// The listed window at index (0-based), as the last BuildWindowList saw it.
bool ListedWindow(int index, ProgramWindow* out);
// Restores and raises the listed window (commands 15500..15549).
int SwitchToListedWindow(TerminalContext* ctx, int index);
// Switch by number (notification 936): user message 2 to every listed
// window. Returns how many windows answered that they came forward.
int SwitchByNumber(TerminalContext* ctx, int number);
// User message 2 arriving: wParam the number, lParam the sender's token.
// Returns 1 when this window is the one and came forward.
LRESULT HandleSwitchRequest(HWND hwnd, TerminalContext* ctx, WPARAM wParam, LPARAM lParam);
// WM_SYSCOMMAND minimise and restore, as other copies ask for them.
void HandleSysCommand(HWND hwnd, WPARAM wParam);

// Command message with wParam, lParam to every KelvaneClass window, this one
// included. Returns the number of windows reached.
int BroadcastCommand(TerminalContext* ctx, WPARAM command, LPARAM param);

// Window menu commands: New Window, Quick Login, Set Window Title.
void NewWindowCommand(TerminalContext* ctx);
void QuickLoginCommand(TerminalContext* ctx);
void SetWindowTitleCommand(TerminalContext* ctx);

enum : WPARAM { SC_MINIMIZE = 0xF020, SC_RESTORE = 0xF120 };
