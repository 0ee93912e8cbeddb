/*
 * Keeps one registration slot per font path, so registering again first withdraws the previous
 * set, and removal hands over the whole array.
 */
#include "app/settings/user_fonts.h"

#include "app/session/session.h"
#include "platform/fontreg.h"
#include "video/context.h"

namespace {
// One window per process, so the registrations are kept here.
int g_registered[kUserFontCount] = {-1, -1, -1};
} // namespace

int RegisterUserFonts(TerminalContext* ctx) {
    RemoveUserFonts();
    int count = 0;
    for (int i = 0; i < kUserFontCount; ++i) {
        const char* path = ctx->session->userFonts[i];
        if (!path[0]) continue;
        g_registered[i] = RegisterFontFile(path);
        // A negative result marks a font that was not registered and is left out of the count.
        if (g_registered[i] >= 0) ++count;
    }
    return count;
}

void RemoveUserFonts() {
    UnregisterFontFiles(g_registered, kUserFontCount);
}
