// The scroll bars, the wheel and the paging keys of the main window: every
// one of them moves the view through WM_VSCROLL / WM_HSCROLL.
#include "app/session/session.h"
#include "app/shell/mainwnd_internal.h"
#include "platform/keys.h"
#include "platform/scrollbar.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdlib>

namespace {

constexpr int kWheelNotch = 120; // Windows' wheel delta of one notch
constexpr int kLinesPerNotch = 3;
constexpr int kLastViewOffset = 79;

bool shiftHeld() {
    return GetKeyState(VK_SHIFT) < 0;
}

} // namespace

void SyncScrollBars(HWND hwnd, TerminalContext* ctx) {
    ShowScrollBar(hwnd, SB_VERT, ctx->hasVScroll != 0);
    ShowScrollBar(hwnd, SB_HORZ, ctx->hasHScroll != 0);
    if (ctx->hasVScroll) {
        // scrollPos is the line at the top of the view; moved back by
        // viewBackLines from the live screen's top, which ends the range.
        int live = ctx->scrollPos + ctx->viewBackLines;
        int lo = 0, hi = 0;
        GetScrollRange(hwnd, SB_VERT, &lo, &hi);
        if (lo != 0 || hi != live) SetScrollRange(hwnd, SB_VERT, 0, live, true);
        SetScrollPage(hwnd, SB_VERT, ctx->rows);
        SetScrollPos(hwnd, SB_VERT, ctx->scrollPos, true);
    }
    if (ctx->hasHScroll && ctx->emulator) {
        int lo = 0, hi = 0;
        GetScrollRange(hwnd, SB_HORZ, &lo, &hi);
        if (lo != 0 || hi != kLastViewOffset)
            SetScrollRange(hwnd, SB_HORZ, 0, kLastViewOffset, true);
        SetScrollPage(hwnd, SB_HORZ, 80);
        SetScrollPos(hwnd, SB_HORZ, ctx->emulator->hScrollOffset, true);
    }
}

void HandleMouseWheel(HWND hwnd, TerminalContext*, WPARAM wParam) {
    // A wheel that turns in small steps (touch pads) adds up to notches.
    static int pending = 0;
    pending += short(HIWORD(wParam));
    int notches = pending / kWheelNotch;
    pending -= notches * kWheelNotch;
    int lines = std::abs(notches) * kLinesPerNotch;
    for (int i = 0; i < lines && IsWindow(hwnd); ++i)
        SendMessage(hwnd, WM_VSCROLL, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

bool PageViewByKey(HWND hwnd, TerminalContext* ctx, UINT msg, WPARAM vk) {
    if (msg != WM_KEYDOWN || (vk != VK_PRIOR && vk != VK_NEXT) || !shiftHeld()) return false;
    if (!ctx->emulator || ctx->emulator->scrollbackCount == 0) return false;
    if (vk == VK_NEXT && ctx->viewBackLines == 0) return false;
    SendMessage(hwnd, WM_VSCROLL, vk == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
    return true;
}
