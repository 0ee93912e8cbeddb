#include "app/settings/color_presets.h"

#include "app/session/session.h"
#include "app/settings/ansi_colors.h"
#include "app/settings/host_profile.h"
#include "app/settings/setting_values.h"
#include "video/context.h"

#include <cstring>

namespace {

// The host slots in the order of the colour keys.
struct HostColors {
    COLORREF background, normal, bold, underline, blink, reverse, reverseBg;
};

// The Linux console's palette in PC order (black, blue, green, cyan, red,
// magenta, brown, white), then the bright ones.
constexpr COLORREF kConsoleAnsi[kAnsiColorCount] = {
    RGB(0, 0, 0),     RGB(0, 0, 170),    RGB(0, 170, 0),    RGB(0, 170, 170),
    RGB(170, 0, 0),   RGB(170, 0, 170),  RGB(170, 85, 0),   RGB(170, 170, 170),
    RGB(85, 85, 85),  RGB(85, 85, 255),  RGB(85, 255, 85),  RGB(85, 255, 255),
    RGB(255, 85, 85), RGB(255, 85, 255), RGB(255, 255, 85), RGB(255, 255, 255),
};

// Underline and blink show in the text colour (the font draws the line);
// reverse video is the text and background exchanged.
constexpr HostColors kConsoleHost = {RGB(0, 0, 0),       RGB(170, 170, 170), RGB(255, 255, 255),
                                     RGB(170, 170, 170), RGB(170, 170, 170), RGB(0, 0, 0),
                                     RGB(170, 170, 170)};

// The defaults are the colour keys' own, so the two never differ.
COLORREF KeyDefault(const char* key) {
    int count = 0;
    const SettingKey* keys = HostKeys(&count);
    COLORREF color = 0;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(keys[i].key, key) == 0) ParseSettingColor(keys[i].def, &color);
    return color;
}

HostColors DefaultHost() {
    HostColors c{};
    c.background = KeyDefault("bg");
    c.normal = KeyDefault("fg");
    c.bold = KeyDefault("bold_color");
    c.underline = KeyDefault("underscore_color");
    c.blink = KeyDefault("blink_color");
    c.reverse = KeyDefault("rev_color");
    c.reverseBg = c.background; // rev_color_bg defaults to the background
    return c;
}

void SetHostColors(TerminalContext* ctx, const HostColors& c) {
    COLORREF* pal = ctx->palette;
    pal[PALETTE_BACKGROUND] = c.background;
    pal[PALETTE_NORMAL] = c.normal;
    pal[PALETTE_BOLD] = c.bold;
    pal[PALETTE_UNDERLINE] = c.underline;
    pal[PALETTE_BLINK] = c.blink;
    pal[PALETTE_REVERSE] = c.reverse;
    pal[PALETTE_REVERSE_BG] = c.reverseBg;
    SessionRecord* s = ctx->session;
    if (!s) return;
    s->colorBg = c.background;
    s->colorFg = c.normal;
    s->colorBold = c.bold;
    s->colorUnderline = c.underline;
    s->colorBlink = c.blink;
    s->colorReverse = c.reverse;
    s->colorReverseBg = c.reverseBg;
}

} // namespace

void ApplyColorPreset(TerminalContext* ctx, ColorPreset preset) {
    bool console = preset == ColorPreset::LinuxConsole;
    SetHostColors(ctx, console ? kConsoleHost : DefaultHost());
    for (int n = 0; n < kAnsiColorCount; ++n)
        ctx->palette[AnsiColorSlot(n)] = console ? kConsoleAnsi[n] : AnsiColorDefault(n);
}
