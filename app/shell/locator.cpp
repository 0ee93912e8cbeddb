/*
 * Turns a mouse event into the text of a DEC locator report, using the mode, units and event
 * filter of the emulator record. It sends nothing itself; the caller passes the text on when the
 * length is above 0.
 */
#include "app/shell/locator.h"

#include "video/context.h"

#include <algorithm>
#include <cstdio>

namespace {

enum : int { EVENTS_NO_DOWN = 2, EVENTS_NO_UP = 8 };
enum : int { LOCATOR_OFF = 0, LOCATOR_ONE_SHOT = 2, UNITS_PIXELS = 1 };

bool filteredOut(const EmulatorState* es, int event) {
    // Only presses and releases can be filtered; moves and requests pass.
    bool down = event == LOCATOR_LEFT_DOWN || event == LOCATOR_RIGHT_DOWN;
    bool up = event == LOCATOR_LEFT_UP || event == LOCATOR_RIGHT_UP;
    return (down && (es->locatorEvents & EVENTS_NO_DOWN)) ||
           (up && (es->locatorEvents & EVENTS_NO_UP));
}

} // namespace

int BuildLocatorReport(TerminalContext* ctx, int x, int y, int event, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = '\0';
    EmulatorState* es = ctx->emulator;
    if (es->locatorMode == LOCATOR_OFF) {
        // Without a locator mode only a request is answered, as event 0.
        if (event != LOCATOR_REQUESTED) return 0;
        event = 0;
    }
    if (filteredOut(es, event)) return 0;
    int top = ctx->toolbarHeight + ctx->buttonBarHeight;
    int col = std::max(0, x), row = std::max(0, y - top);
    if (es->locatorUnits != UNITS_PIXELS) {
        col = ctx->charWidth > 0 ? col / ctx->charWidth : 0;
        row = ctx->charHeight > 0 ? row / ctx->charHeight : 0;
    }
    const char* csi = es->c1Controls ? "\x9b" : "\x1b[";
    // With 8 x 16 cells, x 85 and y 40 below the bars give row 3, column 11.
    int n = std::snprintf(out, size_t(size), "%s%d;0;%d;%d;1&w", csi, event, row + 1, col + 1);
    if (n < 0 || n >= size) {
        out[0] = '\0';
        return 0;
    }
    // Reached only with a complete report, so a filtered event or a short buffer leaves the
    // one-shot mode armed.
    if (es->locatorMode == LOCATOR_ONE_SHOT) es->locatorMode = LOCATOR_OFF;
    return n;
}
