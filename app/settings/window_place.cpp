#include "app/settings/window_place.h"

#include "app/session/session.h"
#include "platform/dc.h"
#include "platform/window.h"
#include "video/context.h"

#include <algorithm>

namespace {
int centred(int screen, int window, int shift) {
    if (window > screen) return -shift;
    return (screen - window) / 2 - shift;
}
} // namespace

int StartupWindowPosition(int posX, int posY, int startedWithCommandLine, int screenWidth,
                          int screenHeight, int windowWidth, int windowHeight, POINT* out) {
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

POINT CascadePosition(POINT at, int copy, int screenWidth, int screenHeight, int windowWidth,
                      int windowHeight) {
    int step =
        GetFrameMetric(FrameMetric::CaptionHeight) + GetFrameMetric(FrameMetric::BorderHeight);
    if (copy <= 0 || step <= 0) return at;
    int room = std::min(screenWidth - windowWidth - at.x, screenHeight - windowHeight - at.y);
    int steps = room / step + 1; // places that stay on the screen, at included
    if (steps <= 1) return at;
    int k = copy % steps;
    return POINT{at.x + k * step, at.y + k * step};
}

int PlaceMainWindow(TerminalContext* ctx, int startedWithCommandLine, int repaint) {
    SessionRecord* s = ctx->session;
    if (!s->hwndMain) return 0;
    int screenW = GetFrameMetric(FrameMetric::ScreenWidth);
    int screenH = GetFrameMetric(FrameMetric::ScreenHeight);
    POINT at{};
    if (StartupWindowPosition(s->posX, s->posY, startedWithCommandLine, screenW, screenH,
                              ctx->frameWidth, ctx->frameHeight, &at)) {
        // The window list counts this window too.
        int copy = std::max(0, s->instanceNumber - 1);
        at = CascadePosition(at, copy, screenW, screenH, ctx->frameWidth, ctx->frameHeight);
        MoveWindowTo(s->hwndMain, at.x, at.y, ctx->frameWidth, ctx->frameHeight);
    } else {
        SetWindowSize(s->hwndMain, ctx->frameWidth, ctx->frameHeight);
    }
    if (repaint) InvalidateRect(s->hwndMain, nullptr);
    return 1;
}
