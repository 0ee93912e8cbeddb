/*
 * Moves a host's settings between its section of the settings file and memory, using the key table
 * for both directions. Selecting a host stores its name in the session and loads the section;
 * applying then derives the palette, the 132-column font and the screen measures from what was
 * loaded, and ends with the window's hook. Saving walks the same table in its separate save order.
 * The session's hostName picks the section throughout, and the load and save calls return 0 when
 * it is empty.
 */
#include "app/settings/host_profile.h"

#include "app/settings/ansi_colors.h"
#include "app/settings/host_font.h"
#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "platform/dc.h"
#include "platform/window.h"

namespace {
// Null until SetHostApplyHook is called, and a null hook is skipped by ApplyHost. There is one
// slot, so a later call replaces the earlier hook.
HostApplyHook g_applyHook = nullptr;

constexpr int kToolbarPixels = 44;
// SelectHost adds 1 for the terminator, so the session's hostName must hold at least 255 bytes.
constexpr int kHostNameLimit = 254; // longest host name kept, as HOST reads it
constexpr COLORREF kConcealedColor = RGB(0, 0, 255);

// The text is kept in windowTitle even when there is no main window yet; only the call that shows
// it is skipped.
void showTitle(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    CopyBounded(s->windowTitle, sizeof s->windowTitle, s->title[0] ? s->title : s->hostName);
    if (s->hwndMain) SetWindowText(s->hwndMain, s->windowTitle);
}

// The context owns this brush. The previous one is deleted first, as a GDI brush is not freed by
// overwriting its handle. Needs colorBg to be loaded already.
void makeBackgroundBrush(TerminalContext* ctx) {
    if (ctx->backgroundBrush) DeleteBrush(ctx->backgroundBrush);
    ctx->backgroundBrush = CreateSolidBrush(ctx->session->colorBg);
}

// Connection type 2 admits the kTcpOnly rows and type 1 the kModemOnly rows. With type 2,
// TELNETPORT is written and Baud is left out; with any other type but 1, both groups are left out.
bool wanted(const SettingKey& k, int connectionType) {
    if ((k.flags & kTcpOnly) && connectionType != 2) return false;
    if ((k.flags & kModemOnly) && connectionType != 1) return false;
    return true;
}

// Finding the highest number from the rows lets a new key extend the save order without a constant
// to update. An empty table gives 0, and SaveHost's loop then does nothing.
int maxSaveOrder(const SettingKey* keys, int count) {
    int last = 0;
    for (int i = 0; i < count; ++i)
        if (keys[i].writeOrder > last) last = keys[i].writeOrder;
    return last;
}
} // namespace

void SetHostApplyHook(HostApplyHook hook) {
    g_applyHook = hook;
}

int LoadHost(TerminalContext* ctx, int apply) {
    SessionRecord* s = ctx->session;
    if (!s->hostName[0]) return 0;
    int count = 0;
    const SettingKey* keys = HostKeys(&count);
    // Rows are read whatever the connection type, unlike in SaveHost, because the type itself
    // comes from a row of this table. PREFIX is passed over: it belongs to [TERM], and reading it
    // here would look in the host's section.
    for (int i = 0; i < count; ++i)
        if (!(keys[i].flags & kSaveOnly)) ReadSettingKey(ctx, keys[i], s->hostName, s->iniPath);
    showTitle(ctx);
    makeBackgroundBrush(ctx);
    // Set even without apply, so the palette background agrees with the brush made just above.
    ctx->palette[PALETTE_BACKGROUND] = s->colorBg;
    if (apply) ApplyHost(ctx);
    return 1;
}

void ApplyHost(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // The ANSI colours go in first so that the host's own colours, assigned below, have the last
    // word on the entries they use.
    ApplyAnsiColors(ctx, s->iniPath);
    ctx->palette[PALETTE_REVERSE] = s->colorReverse;
    ctx->palette[PALETTE_REVERSE_BG] = s->colorReverseBg;
    ctx->palette[PALETTE_BOLD] = s->colorBold;
    ctx->palette[PALETTE_UNDERLINE] = s->colorUnderline;
    ctx->palette[PALETTE_BLINK] = s->colorBlink;
    ctx->palette[PALETTE_CONCEALED] = kConcealedColor;
    // SaveHost takes the colours from the palette, not from the session, so these assignments also
    // decide what is saved later.
    ctx->palette[PALETTE_BACKGROUND] = s->colorBg;
    ctx->palette[PALETTE_NORMAL] = s->colorFg;
    DeriveFont132(ctx);
    // The border is added only when the toolbar is shown; a hidden toolbar takes no height at all.
    ctx->toolbarHeight =
        ctx->toolbarOn ? kToolbarPixels + GetFrameMetric(FrameMetric::BorderHeight) : 0;
    s->screenWidth = GetFrameMetric(FrameMetric::ScreenWidth);
    s->screenHeight = GetFrameMetric(FrameMetric::ScreenHeight);
    // Called last, so the hook finds the palette, fonts and measures already up to date.
    if (g_applyHook) g_applyHook(ctx);
}

int SaveHost(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->hostName[0]) return 0;
    int count = 0;
    const SettingKey* keys = HostKeys(&count);
    int last = maxSaveOrder(keys, count);
    int ok = 1;
    // One pass over the table for each order number. Gaps in the numbering cost an empty pass, and
    // rows sharing a number are written in table order. A failed write clears ok but does not stop
    // the rest.
    for (int order = 1; order <= last; ++order)
        for (int i = 0; i < count; ++i) {
            const SettingKey& k = keys[i];
            if (k.writeOrder != order || !wanted(k, ctx->connectionType)) continue;
            // A row with its own section goes there instead of to the host: PREFIX lands in
            // [TERM].
            if (!WriteSettingKey(ctx, k, k.section ? k.section : s->hostName, s->iniPath)) ok = 0;
        }
    return ok;
}

int SaveHostFont(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->hostName[0]) return 0;
    char text[255];
    FormatHostFont(ctx, text, sizeof text);
    return SettingsWrite(s->hostName, "FONT", text, s->iniPath);
}

// The session's posX and posY are refreshed even when there is no host to save under. Without a
// main window the position already in the session is written.
int SaveWindowPosition(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (s->hwndMain) {
        RECT r = GetWindowRect(s->hwndMain);
        s->posX = r.left;
        s->posY = r.top;
    }
    if (!s->hostName[0]) return 0;
    // Both writes are made before the results are combined, so a failure on PosX does not keep
    // PosY from being tried.
    int okX = SettingsWriteInt(s->hostName, "PosX", s->posX, s->iniPath);
    int okY = SettingsWriteInt(s->hostName, "PosY", s->posY, s->iniPath);
    return okX && okY;
}

// A null or empty name returns 0 and leaves the current host as it was.
int SelectHost(TerminalContext* ctx, const char* name, int apply) {
    SessionRecord* s = ctx->session;
    if (!name || !*name) return 0;
    CopyBounded(s->hostName, kHostNameLimit + 1, name);
    // Writes the copy in the session, not the argument, so HOST names the same, possibly
    // shortened, section that LoadHost reads. The result is not checked: the host is loaded even
    // if HOST could not be recorded.
    SettingsWrite(kTermSection, "HOST", s->hostName, s->iniPath);
    return LoadHost(ctx, apply);
}
