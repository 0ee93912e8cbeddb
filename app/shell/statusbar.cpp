/*
 * Creates and drives the status bar child window. The bar's handle lives in the session record,
 * and later calls check that it is still a window before sending to it. Picture ids and handles
 * sit in one static table shared by all contexts, which is emptied when the bar is destroyed. With
 * KELVANE_HAVE_STATBAR off no bar is created and the picture calls just record ids.
 */
#include "app/shell/statusbar.h"

#include "app/session/commands.h"
#include "app/shell/mainwnd_internal.h"
#include "platform/window.h"

#if KELVANE_HAVE_STATBAR
#include "statbar/statbar.h"
#endif

namespace {

// Fields index the arrays directly by number, so this must stay above the highest picture field,
// 9.
constexpr int kFieldCount = 10;

struct ShownPictures {
    int ids[kFieldCount] = {};
#if KELVANE_HAVE_STATBAR
    StatusPicture* pictures[kFieldCount] = {};
#endif
};

ShownPictures& shown() {
    static ShownPictures s;
    return s;
}

bool pictureField(int field) {
    return field == 1 || field == 2 || field == 7 || field == 8 || field == 9;
}

} // namespace

HWND CreateStatusBar(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    s->statusBarParam = CMD_CLEAR_STATUS;
    HWND bar = nullptr;
#if KELVANE_HAVE_STATBAR
    bar = CreateStatbar(s->hwndMain, STATUS_BAR_ID, STATBAR_STYLE_VISIBLE, UINT(s->statusBarParam),
                        s->statusInputWindow);
#endif
    s->hwndStatusBar = bar;
    // Stays 0 when there is no bar, so no height is set aside for it.
    ctx->statusHeight = 0;
#if KELVANE_HAVE_STATBAR
    if (bar) ctx->statusHeight = StatusGetSize(bar) + 1;
#endif
    return bar;
}

void ResizeStatusBar(TerminalContext* ctx) {
    HWND bar = ctx->session->hwndStatusBar;
    if (IsWindow(bar)) SendMessage(bar, WM_SIZE, 0, 0);
}

void ShowStatusPicture(TerminalContext* ctx, int field, int pictureId) {
    if (!pictureField(field)) return;
    ShownPictures& p = shown();
    p.ids[field] = pictureId;
#if KELVANE_HAVE_STATBAR
    // The old picture is deleted only after the bar has been sent the new one, so the bar is not
    // left with a freed handle.
    StatusPicture* old = p.pictures[field];
    p.pictures[field] = LoadStatusPicture(pictureId);
    HWND bar = ctx->session->hwndStatusBar;
    if (IsWindow(bar)) SendMessage(bar, STATBAR_SETPANE, WPARAM(field), LPARAM(p.pictures[field]));
    DeleteStatusPicture(old);
#else
    (void)ctx;
#endif
}

int StatusPictureShown(int field) {
    // The field check also keeps a number such as 12 from indexing past the array.
    return pictureField(field) ? shown().ids[field] : 0;
}

void ShowStatusLights(TerminalContext* ctx, int bits) {
    HWND bar = ctx->session->hwndStatusBar;
#if KELVANE_HAVE_STATBAR
    // Just the low four bits go out: bits 0x13 is sent as 3.
    if (IsWindow(bar)) SendMessage(bar, STATBAR_SETLIGHTS, WPARAM(bits & 15), 0);
#else
    (void)bar;
    (void)bits;
#endif
}

void ClearStatusMessage(TerminalContext* ctx) {
    HWND bar = ctx->session->hwndStatusBar;
#if KELVANE_HAVE_STATBAR
    if (IsWindow(bar)) SendMessage(bar, STATBAR_SETPANE, STATBAR_PANE_MESSAGE, LPARAM(""));
#else
    (void)bar;
#endif
}

void DestroyStatusBar(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // The window goes first, so no live bar refers to the pictures deleted below.
    if (IsWindow(s->hwndStatusBar)) DestroyWindow(s->hwndStatusBar);
    s->hwndStatusBar = nullptr;
    ShownPictures& p = shown();
    for (int f = 0; f < kFieldCount; ++f) {
        p.ids[f] = 0;
#if KELVANE_HAVE_STATBAR
        DeleteStatusPicture(p.pictures[f]);
        p.pictures[f] = nullptr;
#endif
    }
}
