/*
 * Works out the main window's corner from plain numbers, then applies it. The two position
 * functions touch no window and leave *out alone when they return 0. PlaceMainWindow relies on
 * this: it fills the point with the current corner beforehand, so it can ignore the result and
 * still resize the window in place.
 */
#include "app/settings/window_place.h"

#include "app/session/session.h"
#include "platform/dc.h"
#include "platform/window.h"
#include "video/context.h"

namespace {
int centred(int screen, int window, int shift) {
    // A window larger than the screen starts at the edge less the shift, not far outside it.
    // Otherwise a screen of 1920 and a window of 800 with shift 10 give 550.
    if (window > screen) return -shift;
    return (screen - window) / 2 - shift;
}
} // namespace

int StartupWindowPosition(int posX, int posY, int startedWithCommandLine, int screenWidth,
                          int screenHeight, int windowWidth, int windowHeight, POINT* out) {
    // Both must be non-negative: 100 and -1 count as no position.
    if (posX >= 0 && posY >= 0) {
        *out = POINT{posX, posY};
        return 1;
    }
    if (startedWithCommandLine) return 0;
    *out = POINT{centred(screenWidth, windowWidth, 10), centred(screenHeight, windowHeight, 10)};
    return 1;
}

int RecenterWindowPosition(int posX, int posY, int screenWidth, int screenHeight, int windowWidth,
                           int windowHeight, POINT* out) {
    if (posX != -1 || posY != -1) return 0;
    *out = POINT{centred(screenWidth, windowWidth, 0), centred(screenHeight, windowHeight, 0)};
    return 1;
}

int PlaceMainWindow(TerminalContext* ctx, int startedWithCommandLine, int repaint) {
    SessionRecord* s = ctx->session;
    if (!s->hwndMain) return 0;
    RECT now = GetWindowRect(s->hwndMain);
    POINT at{now.left, now.top};
    StartupWindowPosition(
        s->posX, s->posY, startedWithCommandLine, GetFrameMetric(FrameMetric::ScreenWidth),
        GetFrameMetric(FrameMetric::ScreenHeight), ctx->frameWidth, ctx->frameHeight, &at);
    MoveWindowTo(s->hwndMain, at.x, at.y, ctx->frameWidth, ctx->frameHeight);
    if (repaint) InvalidateRect(s->hwndMain, nullptr);
    return 1;
}
