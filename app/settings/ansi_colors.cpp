/*
 * Moves the ANSI colours between a settings file and ctx->palette, with reading and writing
 * sharing keyName and AnsiColorSlot so that a colour returns to the entry it came from.
 */
#include "app/settings/ansi_colors.h"

#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "platform/profile.h"
#include "video/context.h"

#include <cstdio>

namespace {
// In PC order the bits of the index are 1 blue, 2 green, 4 red and 8 bright, so 6 is red plus
// green.
constexpr COLORREF kDefaults[kAnsiColorCount] = {
    RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
    RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255),
};

void keyName(int n, char* out, std::size_t size) {
    std::snprintf(out, size, "AnsiColor%d", n);
}
} // namespace

COLORREF AnsiColorDefault(int n) {
    return kDefaults[n < 0 || n >= kAnsiColorCount ? 0 : n];
}

int AnsiColorSlot(int n) {
    // The upper eight skip entries 8 to 15, which the host's attribute colours use: 9 goes to 17.
    return n < 8 ? n : n + 8;
}

void ApplyAnsiColors(TerminalContext* ctx, const char* file) {
    for (int n = 0; n < kAnsiColorCount; ++n) {
        char key[16], text[64];
        keyName(n, key, sizeof key);
        ProfileGetString(kTermSection, key, "", text, sizeof text, file);
        // The default has to be set first; it stands where ParseSettingColor stores nothing.
        COLORREF color = kDefaults[n];
        ParseSettingColor(text, &color);
        ctx->palette[AnsiColorSlot(n)] = color;
    }
}

void WriteAnsiColors(TerminalContext* ctx, const char* file) {
    for (int n = 0; n < kAnsiColorCount; ++n) {
        char key[16], text[16];
        keyName(n, key, sizeof key);
        FormatSettingColor(ctx->palette[AnsiColorSlot(n)], text, sizeof text);
        SettingsWrite(kTermSection, key, text, file);
    }
}
