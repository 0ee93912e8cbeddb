/*
 * Builds, paints and runs the toolbar window from the session's slot commands. Slot positions are
 * computed from those commands whenever they are needed, so painting and hit testing agree through
 * the same helpers. The window procedure owns a small state record from WM_CREATE to WM_DESTROY,
 * and a press and release on one button posts that slot's command to the parent. CreateToolbar and
 * DestroyToolbar keep the handle and the shown flag in the session record in step.
 */
#include "app/shell/toolbar.h"

#include "app/session/session.h"
#include "app/session/strings.h"
#include "platform/dc.h"
#include "platform/window.h"
#include "video/context.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr int kTop = 3;

// One per bar, held in the window data. pressed and tipSlot are slot numbers, with -1 for none.
struct ToolbarState {
    TerminalContext* ctx;
    int pressed;
    int tipSlot;
};

ToolbarState* stateOf(HWND bar) {
    return static_cast<ToolbarState*>(GetWindowData(bar));
}

int slotWidth(const SessionRecord* s, int slot) {
    return s->toolbarCommands[slot] == -1 ? TOOLBAR_SEPARATOR : TOOLBAR_BUTTON;
}

// Adds up the widths of the slots before this one. With four buttons and then a separator, slot 4
// starts at 4 + 4 * 38 = 156 and slot 5 at 164. Passing kToolbarSlots gives the right end of the
// last slot.
int slotLeft(const SessionRecord* s, int slot) {
    int x = 4;
    for (int i = 0; i < slot; ++i)
        x += slotWidth(s, i);
    return x;
}

// Light above and shadow below make the button look raised; swapping the two colours makes it look
// sunk.
void drawFrame(HDC dc, const RECT& r, bool pressed) {
    COLORREF tl = pressed ? kShadow : kLight, br = pressed ? kLight : kShadow;
    DrawLine(dc, r.left, r.top, r.right - 1, r.top, tl);
    DrawLine(dc, r.left, r.top, r.left, r.bottom - 1, tl);
    DrawLine(dc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, br);
    DrawLine(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, br);
}

void paint(HWND bar, ToolbarState* st) {
    RECT area;
    HDC dc = BeginPaint(bar, &area);
    RECT all = GetClientRect(bar);
    FillRect(dc, &all, kFace);
    DrawLine(dc, 0, all.bottom - 1, all.right, all.bottom - 1, kShadow);
    const SessionRecord* s = st->ctx->session;
    for (int slot = 0; slot < kToolbarSlots; ++slot) {
        int x = slotLeft(s, slot);
        if (s->toolbarCommands[slot] == -1) {
            DrawLine(dc, x + 3, kTop, x + 3, kTop + TOOLBAR_BUTTON, kShadow);
            DrawLine(dc, x + 4, kTop, x + 4, kTop + TOOLBAR_BUTTON, kLight);
            continue;
        }
        RECT b{x, kTop, x + TOOLBAR_BUTTON, kTop + TOOLBAR_BUTTON};
        drawFrame(dc, b, st->pressed == slot);
        int shift = st->pressed == slot ? 1 : 0;
        // The 32-pixel picture is centred in the 38-pixel button by a margin of 3, and moves one
        // pixel down and right while pressed.
        DrawToolbarPicture(dc, slot, x + 3 + shift, kTop + 3 + shift);
    }
    EndPaint(bar, dc);
}

// The cast to short keeps the sign: a low word of 0xFFFB is -5, left of the bar, and not 65531.
int xOf(LPARAM lParam) {
    return short(LOWORD(std::uintptr_t(lParam)));
}

LRESULT toolbarProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam) {
    ToolbarState* st = stateOf(bar);
    // lParam carries the context that CreateToolbar passed to CreateWindowOf. Until this message
    // has stored the state, other messages are dropped by the null check below.
    if (msg == WM_CREATE) {
        SetWindowData(
            bar, new ToolbarState{static_cast<TerminalContext*>(reinterpret_cast<void*>(lParam)),
                                  -1, -1});
        return 0;
    }
    if (!st) return 0;
    switch (msg) {
    case WM_PAINT:
        paint(bar, st);
        return 0;
    case WM_LBUTTONDOWN:
        st->pressed = ToolbarSlotAt(st->ctx, xOf(lParam));
        InvalidateRect(bar, nullptr);
        return 0;
    case WM_LBUTTONUP: {
        int slot = ToolbarSlotAt(st->ctx, xOf(lParam));
        // The test for slot >= 0 matters because a press and release both outside the buttons give
        // -1 twice, which would otherwise count as a match.
        bool hit = slot >= 0 && slot == st->pressed;
        st->pressed = -1;
        InvalidateRect(bar, nullptr);
        // Posted, so the command runs after this handler is done with st, even if it destroys the
        // toolbar.
        if (hit)
            PostMessage(GetParent(bar), WM_COMMAND, WPARAM(st->ctx->session->toolbarCommands[slot]),
                        0);
        return 0;
    }
    case WM_MOUSEMOVE: {
        int slot = ToolbarSlotAt(st->ctx, xOf(lParam));
        // The tip is set when the slot changes, not on every move; slot -1 yields an empty text
        // and so clears it.
        if (slot != st->tipSlot) {
            st->tipSlot = slot;
            SetToolbarWidgetTip(bar, ToolbarTip(st->ctx, slot));
        }
        return 0;
    }
    case WM_DESTROY:
        // Cleared before the delete, so a later message finds null instead of a freed record.
        SetWindowData(bar, nullptr);
        delete st;
        return 0;
    }
    (void)wParam;
    return 0;
}

} // namespace

int ToolbarSlotAt(const TerminalContext* ctx, int x) {
    const SessionRecord* s = ctx->session;
    for (int slot = 0; slot < kToolbarSlots; ++slot) {
        int left = slotLeft(s, slot);
        // The right edge belongs to the next slot: a first button covers x 4 to 41, and 42 is slot
        // 1.
        if (x >= left && x < left + slotWidth(s, slot))
            return s->toolbarCommands[slot] == -1 ? -1 : slot;
    }
    return -1;
}

std::string ToolbarTip(const TerminalContext* ctx, int slot) {
    if (slot < 0 || slot >= kToolbarSlots) return std::string();
    int command = ctx->session->toolbarCommands[slot];
    if (command == -1) return std::string();
    char tip[64];
    LoadString(command, tip, sizeof tip);
    return tip;
}

int CreateToolbar(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (s->hwndToolbar) return 1;
    static bool registered = false;
    // A failed registration leaves the flag false, so the next call tries again.
    if (!registered) registered = RegisterWindowClass(kToolbarClass, toolbarProc);
    HWND bar = CreateWindowOf(kToolbarClass, "", s->hwndMain, ctx);
    if (!bar) return 0;
    RECT parent = GetClientRect(s->hwndMain);
    int height = std::max(ctx->toolbarHeight, TOOLBAR_BUTTON + 2 * kTop);
    // The bar is sized before its widget is made, because CreateToolbarWidget reads the client
    // rectangle. The width covers all slots even in a narrower main window.
    MoveWindowTo(bar, 0, 0, std::max(int(parent.right), slotLeft(s, kToolbarSlots)), height);
    SetClientSize(bar, std::max(int(parent.right), slotLeft(s, kToolbarSlots)), height);
    CreateToolbarWidget(bar, s->hwndMain);
    s->hwndToolbar = bar;
    s->toolbarShown = 1;
    InvalidateRect(bar, nullptr);
    return 1;
}

int DestroyToolbar(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->hwndToolbar) return 0;
    DestroyWindow(s->hwndToolbar);
    s->hwndToolbar = nullptr;
    s->toolbarShown = 0;
    return 1;
}
