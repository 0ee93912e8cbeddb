// The few session-record fields the library reads. The session record
// belongs to the main program, so the library reaches them through
// accessors the main program installs once at start-up; until then (tools,
// tests) every field reads as 0.
#pragma once
#include "video/context.h"
#include "video/export.h"

struct SessionView {
    int (*outputHold)(const SessionRecord* session);
    int (*hScroll132)(const SessionRecord* session);
    HWND (*statusBar)(const SessionRecord* session);
};

// The view is copied; nullptr removes it.
ZELVIDEO_API void SetSessionView(const SessionView* view);

int SessionOutputHold(const TerminalContext* ctx);
int SessionHScroll132(const TerminalContext* ctx);
HWND SessionStatusBar(const TerminalContext* ctx);
