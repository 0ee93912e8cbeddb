// Status bar texts and local messages on the terminal screen.
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// Null until SessionAttach sets it and again after SessionAttach(nullptr); the accessors then
// return null and SetStatusField does nothing.
TerminalContext* sessionContext = nullptr;
// Zero-initialised, so each hook is null until installed, which is why ShowReceivedData and
// PauseDisplay test a hook before calling it.
SessionHooks hooks{};
} // namespace

void SessionAttach(TerminalContext* ctx) {
    sessionContext = ctx;
}
TerminalContext* SessionContext() {
    return sessionContext;
}
HWND SessionWindow() {
    return sessionContext ? sessionContext->window : nullptr;
}

void SetSessionHooks(const SessionHooks& h) {
    // Replaces the whole set: a member left null in h removes the hook installed before.
    hooks = h;
}
const SessionHooks& GetSessionHooks() {
    return hooks;
}

void SetStatusField(int field, const char* text) {
    if (!sessionContext || !sessionContext->session) return;
    HWND bar = sessionContext->session->hwndStatusBar;
    if (bar) SendMessage(bar, STATBAR_SETPANE, WPARAM(field), LPARAM(text ? text : ""));
}

void NoteStatusText();

void SetStatusText(const char* format, ...) {
    NoteStatusText();
    char text[1025];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SetStatusField(STATBAR_PANE_MESSAGE, text);
}

void ClearStatusText() {
    NoteStatusText();
    SetStatusField(STATBAR_PANE_MESSAGE, "");
}

void ShowLocalMessage(const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    HWND window = SessionWindow();
    static const unsigned char underline[] = "\x1b[4m";
    static const unsigned char normal[] = "\x1b[0m";
    // Both sequences are 4 bytes, ESC [ digit m, without the closing NUL. The message takes the
    // path of host data, so it also lands in an open ASCII capture.
    ShowReceivedData(window, underline, 4);
    ShowReceivedData(window, reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
    ShowReceivedData(window, normal, 4);
}
