// ZELBAR: a row of labelled buttons 24 pixels high inside a parent window,
// which reports a click to its parent with the button's command id.
//
// - CreateBar makes the bar at the given top, full parent width, visible.
// - BAR_SETBUTTONS (wParam count, lParam SmartButton records) replaces the
//   buttons; WM_SIZE with SIZE_RESTORED lays the bar out again over the
//   parent's width; BAR_SETTOP (wParam the toolbar height) moves it.
// - A click on a button sends BAR_CLICKED to the parent with lParam =
//   command id in the low word and bits 16 and 17 set (a button's report).
// - DestroyWindow ends it; the bar frees its own copy of the records.
#pragma once
#include "platform/types.h"

#include <cstdint>

struct SmartButton {
    std::int32_t index;
    std::int32_t commandId;
    std::uint8_t state; // 4: enabled
    std::uint8_t style; // 0: push button
    char label[14];
};
static_assert(sizeof(SmartButton) == 24);

enum : UINT {
    BAR_SETTOP = WM_USER + 21,
    BAR_SETBUTTONS = WM_USER + 22,
    BAR_CLICKED = WM_USER + 111,
};
enum : int { kBarHeight = 24, kBarMaxButtons = 16 };
constexpr LPARAM kBarReportBits = LPARAM(3) << 16;

// parentRecord, instance and flags are accepted as the callers pass them.
HWND CreateBar(void* parentRecord, HWND parent, unsigned style, int id, int top, void* instance,
               int flags, const SmartButton* buttons, int count);

// What the bar holds (tests, and people reading a screenshot).
int BarButtonCount(HWND bar);
const SmartButton* BarButton(HWND bar, int i);
// The button's rectangle in the bar's client coordinates.
RECT BarButtonRect(HWND bar, int i);
