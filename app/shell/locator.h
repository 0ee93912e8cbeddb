// DEC locator reports: the mouse position and event as the host asked for
// them (locator mode, units and event filter in the emulator record).
#pragma once

struct TerminalContext;

enum : int {
    LOCATOR_REQUESTED = 1, // the host asked for the position
    LOCATOR_LEFT_DOWN = 2,
    LOCATOR_LEFT_UP = 3,
    LOCATOR_RIGHT_DOWN = 6,
    LOCATOR_RIGHT_UP = 7,
    LOCATOR_MOVED = 10, // a move while a filter rectangle is set
};

// Writes the report for client point (x, y) and event into out and returns
// its length; 0 when none is due. A one-shot locator mode ends with it.
int BuildLocatorReport(TerminalContext* ctx, int x, int y, int event, char* out, int size);
