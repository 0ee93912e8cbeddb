// The Font dialog: the host font and its text colour, then the derived fonts.
#include "app/settings/dialogs/derive_fonts.h"
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/ui/dialog_run.h"

#include "app/session/session.h"
#include "app/session/strings.h"
#include "app/settings/host_profile.h"
#include "platform/caret.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/zelvideo.h"

int FontDialog(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // The chooser works on copies, so a cancelled choice leaves the context and session as they
    // were.
    LogFont font = ctx->logFont;
    COLORREF color = ctx->palette[15];
    if (!ChooseFontFor(window, &font, &color)) return 0;
    // The colour is kept twice, in the session record and in palette entry 15, and both must
    // change together.
    s->colorFg = color;
    ctx->palette[15] = color;
    ctx->logFont = font;
    ctx->logFont80 = font;
    // Both base fonts must be set before this call, and the frame is adjusted after it.
    DeriveFonts(ctx);
    AdjustFrame(ctx);
    if (window) DoSize(window, ctx);
    int screenHeight = GetFrameMetric(FrameMetric::ScreenHeight);
    // This is just a warning: the oversized font stays in use and is saved below.
    if (screenHeight > 0 && ctx->frameHeight > screenHeight)
        MessageBox(window, LoadString(IDS_INVALID_FONT_SIZE), kAppCaption, MB_OK | MB_ICONERROR);
    if (ctx->connected) {
        BlankScreen(ctx);
        CreateTheCurser(window, ctx);
    }
    SaveHost(ctx);
    if (window) InvalidateRect(window, nullptr);
    return 1;
}
