/*
 * Keeps the bar of programmable buttons in step with the session and acts on its clicks.
 * UpdateButtonBar fills the titles and key texts held in the session record, from the settings
 * file, from the host or generated for BA-80, and turns them into records for a bar window that it
 * creates, renews or destroys. A new bar height has to reach the context before the window is laid
 * out again. A click finds its key text through the button's id, and the first character of that
 * text decides between a menu command, a script and text for the host.
 */
#include "app/keyboard/smartbuttons.h"
#include "app/session/session_control.h"

#include "app/keyboard/keystring.h"
#include "app/keyboard/translate.h"
#include "app/session/session.h"
#include "libs/zelbar/zelbar.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "video/render.h"
#include "video/scrollback_view.h"
#include "video/zelvideo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kLabelChars = 13;
constexpr WPARAM kSizeRestored = 0;

bool isBa80(const TerminalContext* ctx) {
    return ctx->emulationSetting == EMU_BA80;
}

// The window takes the bar's new height.
void relayout(TerminalContext* ctx) {
    AdjustFrame(ctx);
    // buttonBarHeight must hold its new value by now, since the lower edge is the sum of both bars
    // and the text.
    ctx->scrollBottom = ctx->toolbarHeight + ctx->buttonBarHeight + ctx->textHeight;
    if (ctx->window) {
        DoSize(ctx->window, ctx);
        InvalidateRect(ctx->window, nullptr);
    }
}

void refreshIfOpen(TerminalContext* ctx) {
    if (ctx->connected) DoRefresh(ctx, 0, ctx->rows, 0, ctx->cols);
}

// Leaves the layout alone; callers run relayout afterwards so that the window takes up the freed
// height.
void removeBar(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (s->hwndButtonBar) DestroyWindow(s->hwndButtonBar);
    s->hwndButtonBar = nullptr;
    s->buttonBarShown = 0;
    ctx->buttonBarHeight = 0;
}

// Mode 4: the host's definitions, ten bytes each (a digit, nine text bytes).
void takeHostDefinitions(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    SessionRecord* s = ctx->session;
    int length = std::clamp(es->keyDefLength, 0, int(sizeof es->keyDefText));
    // A trailing piece shorter than ten bytes is ignored: a length of 25 gives the records at 0
    // and 10.
    for (int at = 0; at + 10 <= length; at += 10) {
        const unsigned char* d = es->keyDefText + at;
        // The low four bits turn '1' to '9' into 0 to 8; '0' gives -1 and is skipped.
        int index = (d[0] & 15) - 1;
        if (index < 0 || index > 8) continue;
        // Spaces and zero bytes are cut from the end, so "Print" and four spaces is stored as five
        // characters and a blank text becomes empty.
        int n = 9;
        while (n > 0 && (d[1 + n - 1] == ' ' || d[1 + n - 1] == 0))
            --n;
        char* out = es->captureKind == 0 ? s->buttonTitles[index] : s->buttonKeys[index];
        std::memcpy(out, d + 1, std::size_t(n));
        out[n] = 0;
    }
}

void clearHostDefinitions(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    for (int i = 0; i < kButtonCount; ++i)
        (ctx->emulator->captureKind == 0 ? s->buttonTitles[i] : s->buttonKeys[i])[0] = 0;
}

// Labels and key texts of the current host (or BA-80's own). Returns how
// many buttons have a label.
int readButtons(TerminalContext* ctx, int n) {
    SessionRecord* s = ctx->session;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (isBa80(ctx)) {
            // A single space counts as a label, which keeps the BA-80 bar from being removed for
            // want of titles. The first key text is ^[[=N1^M.
            std::snprintf(s->buttonTitles[i], kButtonTitleSize, " ");
            std::snprintf(s->buttonKeys[i], kButtonKeySize, "^[[=N%d^M", i + 1);
            ++count;
            continue;
        }
        char key[24];
        std::snprintf(key, sizeof key, "ButtonTitle%d", i);
        ProfileGetString(s->hostName, key, "", s->buttonTitles[i], kLabelChars + 1, s->iniPath);
        std::snprintf(key, sizeof key, "ButtonKey%d", i);
        ProfileGetString(s->hostName, key, "", s->buttonKeys[i], kButtonKeySize - 1, s->iniPath);
        if (s->buttonTitles[i][0]) ++count;
    }
    return count;
}

void makeRecords(const SessionRecord* s, int n, SmartButton* out) {
    for (int i = 0; i < n; ++i) {
        // Ids follow the index from 451 on, so ButtonClicked gets the index back by subtraction.
        out[i] = SmartButton{i, kSmartButtonFirstId + i, 4, 0, {}};
        std::snprintf(out[i].label, sizeof out[i].label, "%.13s", s->buttonTitles[i]);
    }
}

// Decimal command number after "~"; 0 for none or out of range.
int commandNumber(const char* text) {
    long n = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        // The limit is checked at each digit, before a long number can overflow. Reading ends at
        // the first other character: "329x" gives 329.
        n = n * 10 + (*p - '0');
        if (n > 0xffff) return 0;
    }
    return int(n);
}

} // namespace

void UpdateButtonBar(TerminalContext* ctx, int mode) {
    SessionRecord* s = ctx->session;
    if (mode == BUTTONBAR_REMOVE) {
        if (!s->hwndButtonBar) return;
        removeBar(ctx);
        relayout(ctx);
        return;
    }
    // With the bar switched off, host definitions are not stored either; removal is handled above
    // and still works.
    if (!s->buttonBarWanted) return;
    int n = isBa80(ctx) ? 9 : 8;
    int count = 0;
    if (mode == BUTTONBAR_HOST_DEFINED || mode == BUTTONBAR_HOST_CLEARED) {
        if (mode == BUTTONBAR_HOST_DEFINED)
            takeHostDefinitions(ctx);
        else
            clearHostDefinitions(ctx);
        // The texts are already in the session record, and readButtons would overwrite them.
        // Counting all n keeps the bar even when its labels are blank.
        mode = BUTTONBAR_RENEW;
        count = n;
    } else {
        count = readButtons(ctx, n);
    }
    if (count == 0) {
        if (s->buttonBarShown || s->hwndButtonBar) {
            removeBar(ctx);
            relayout(ctx);
            refreshIfOpen(ctx);
        }
        return;
    }
    SmartButton records[kButtonCount];
    makeRecords(s, n, records);
    // An existing bar takes the new records in place and keeps its height, so no relayout is
    // needed. Applying a host's settings goes on to replace the window.
    if (mode == BUTTONBAR_RENEW && s->hwndButtonBar) {
        SendMessage(s->hwndButtonBar, BAR_SETBUTTONS, WPARAM(n), LPARAM(records));
        SendMessage(s->hwndButtonBar, WM_SIZE, kSizeRestored, 0);
        return;
    }
    if (s->hwndButtonBar) DestroyWindow(s->hwndButtonBar);
    s->buttonBarShown = 1;
    ctx->buttonBarHeight = kBarHeight;
    s->hwndButtonBar = CreateBar(ctx, ctx->window, 0, kSmartButtonBarId, ctx->toolbarHeight,
                                 s->hInstance, 416, records, n);
    relayout(ctx);
    refreshIfOpen(ctx);
}

void ButtonClicked(HWND window, TerminalContext* ctx, LPARAM data) {
    // Bits 16 and 17 must both be set, or the report is ignored. The low word is the button id:
    // 453 means index 2.
    if (((std::uintptr_t(data) >> 16) & 3) != 3) return;
    int id = int(LOWORD(std::uintptr_t(data)));
    int index = id - kSmartButtonFirstId;
    if (index < 0 || index >= kButtonCount) return;
    SessionRecord* s = ctx->session;
    const char* text = s->buttonKeys[index];
    // Menu commands are handled before the connection check and so work offline; "~329" posts
    // command 329.
    if (text[0] == '~') {
        int command = commandNumber(text + 1);
        if (command > 0) PostMessage(window, WM_COMMAND, WPARAM(command), 0);
        return;
    }
    if (!ctx->connected) return;
    if (text[0] == '@') {
        if (GetSessionHooks().runButtonScript)
            GetSessionHooks().runButtonScript(window, ctx, text + 1);
        return;
    }
    // A view that was moved back is scrolled by that same count before the key text goes out.
    if (ctx->viewBackLines > 0) Scroll_Lines(ctx->emulator, ctx, ctx->viewBackLines);
    if (!s->networkCallActive) SendKeyText(window, ctx, KEY_SEND_ECHOED_CONTROL_NOTATION, text);
}
