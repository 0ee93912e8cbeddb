// The toolbar: child window 400 across the top of the client area with the
// session's sixteen slots (toolbarCommands, -1 a separator), 32 x 32
// pictures of our own and tool tips from the string table. A click sends
// the slot's command to the main window.
#pragma once
#include "platform/dc.h"
#include "platform/types.h"

#include <string>

struct TerminalContext;

constexpr const char* kToolbarClass = "KelvaneToolbar";
enum : int { TOOLBAR_ID = 400, TOOLBAR_PICTURE = 32, TOOLBAR_BUTTON = 38, TOOLBAR_SEPARATOR = 8 };

// Creates the bar from the slot commands; keeps it in hwndToolbar.
int CreateToolbar(TerminalContext* ctx);
int DestroyToolbar(TerminalContext* ctx);
// The slot at x in the bar, -1 for none or a separator.
int ToolbarSlotAt(const TerminalContext* ctx, int x);
// The slot's tool tip: the string numbered like its command, at most 63
// characters; "" for a separator.
std::string ToolbarTip(const TerminalContext* ctx, int slot);
// The slot's picture number (its position), drawn into dc at (x, y).
void DrawToolbarPicture(HDC dc, int picture, int x, int y);

// Qt side (toolbar_qt.cpp): the bar's surface in the parent's widget, and
// its tool tip text.
void CreateToolbarWidget(HWND bar, HWND parent);
void SetToolbarWidgetTip(HWND bar, const std::string& tip);
