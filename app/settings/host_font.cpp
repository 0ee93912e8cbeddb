/*
 * Resolves the font of a host by trying the host's own FONT value, then the [TERM] key that fits
 * the screen width, then the built-in font. The result goes into logFont, is copied to logFont80
 * and from there to logFont132, so the three share their settings apart from the face name of the
 * last. Saving runs the other way and formats logFont80, which makes that member the one to change
 * when a new font is to be kept.
 */
#include "app/settings/host_font.h"

#include "app/settings/font_value.h"
#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "platform/dc.h"
#include "platform/profile.h"
#include "video/context.h"

namespace {
// Returns ParseFontValue's verdict, so an absent key, which arrives as an empty default, and a
// malformed value take the same path. The buffer has room for 254 characters and the terminator.
bool readFont(const char* section, const char* key, const char* file, FontValue* out) {
    char text[255];
    ProfileGetString(section, key, "", text, sizeof text, file);
    return ParseFontValue(text, out);
}
} // namespace

// The limits are inclusive: 640 gives SMALLFONT, 641 and 800 give MEDIUMFONT, 801 gives LARGEFONT.
const char* ScreenFontKey(int screenWidth) {
    if (screenWidth <= 640) return "SMALLFONT";
    if (screenWidth <= 800) return "MEDIUMFONT";
    return "LARGEFONT";
}

void LoadHostFont(TerminalContext* ctx, const char* host, const char* file) {
    FontValue font;
    if (!readFont(host, "FONT", file, &font)) {
        // The screen is measured only when the host's own value is refused, so a host with a
        // usable FONT keeps it at any screen width.
        const char* key = ScreenFontKey(GetFrameMetric(FrameMetric::ScreenWidth));
        if (!readFont(kTermSection, key, file, &font)) font = BuiltInFontValue();
    }
    FontValueToLogFont(font, &ctx->logFont);
    // logFont80 must be set before DeriveFont132 runs, since the 132-column font is copied from it
    // and not from logFont.
    ctx->logFont80 = ctx->logFont;
    DeriveFont132(ctx);
}

void FormatHostFont(TerminalContext* ctx, char* out, std::size_t size) {
    FormatFontValue(LogFontToFontValue(ctx->logFont80), out, size);
}

// Overwrites the whole of logFont132, so a change made there directly is lost at the next call.
// ApplyHost calls this again, which carries over a logFont80 changed since loading.
void DeriveFont132(TerminalContext* ctx) {
    ctx->logFont132 = ctx->logFont80;
    CopyBounded(ctx->logFont132.lfFaceName, sizeof ctx->logFont132.lfFaceName, "zel_132");
}
