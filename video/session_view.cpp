/*
 * Holds one copy of the main program's accessors, shared by all contexts; each getter falls back
 * to 0 or null when the session or its accessor is absent.
 */
#include "video/session_view.h"

namespace {
SessionView g_view{};
}

void SetSessionView(const SessionView* view) {
    g_view = view ? *view : SessionView{};
}

int SessionOutputHold(const TerminalContext* ctx) {
    return ctx->session && g_view.outputHold ? g_view.outputHold(ctx->session) : 0;
}

int SessionHScroll132(const TerminalContext* ctx) {
    return ctx->session && g_view.hScroll132 ? g_view.hScroll132(ctx->session) : 0;
}

HWND SessionStatusBar(const TerminalContext* ctx) {
    return ctx->session && g_view.statusBar ? g_view.statusBar(ctx->session) : nullptr;
}
