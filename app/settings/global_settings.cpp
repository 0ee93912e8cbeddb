#include "app/settings/global_settings.h"

#include "app/settings/ansi_colors.h"
#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "platform/profile.h"

namespace {
const char* sectionOf(const SettingKey& k) {
    return k.section ? k.section : kTermSection;
}

// Rules that tie one key to another or to the program's location.
void afterStartRead(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // Without FTNDELAY both delays take their defaults, whatever FTDELAY says.
    if (!SettingKeyPresent(kTermSection, "FTNDELAY", s->iniPath)) {
        s->charDelay = 0;
        s->lineDelay = 200;
    }
    s->toolbarShown = ctx->toolbarOn;
    if (!s->ftpServerProgram[0]) {
        CopyBounded(s->ftpServerProgram, sizeof s->ftpServerProgram, s->programDir);
        AppendBounded(s->ftpServerProgram, sizeof s->ftpServerProgram, "kelftpd");
    }
    CopyBounded(s->traceFile, sizeof s->traceFile, s->logDir);
    AppendBounded(s->traceFile, sizeof s->traceFile, "trace.txt");
    // Applying a host sets them again; reading them now means the exit
    // write-back never loses them, even when no host could be loaded.
    ApplyAnsiColors(ctx, s->iniPath);
}
} // namespace

void ReadGlobalSettings(TerminalContext* ctx, ReadPhase phase) {
    SessionRecord* s = ctx->session;
    if (phase == ReadPhase::Logo && !s->logo.logoFile[0]) return;
    int count = 0;
    const SettingKey* keys = GlobalKeys(&count);
    for (int i = 0; i < count; ++i)
        if (keys[i].phase == phase) ReadSettingKey(ctx, keys[i], sectionOf(keys[i]), s->iniPath);
    if (phase == ReadPhase::Start) afterStartRead(ctx);
    if (phase == ReadPhase::Logo) s->logo.logoBackground = s->colorBg;
}

void WriteBackGlobalSettings(TerminalContext* ctx, int from, int to) {
    ProfileBatch batch; // one read and one write of the file for all the keys
    int count = 0;
    const SettingKey* keys = GlobalKeys(&count);
    int last = 0;
    for (int i = 0; i < count; ++i)
        if (keys[i].writeOrder > last) last = keys[i].writeOrder;
    for (int order = from < 1 ? 1 : from; order <= to && order <= last; ++order)
        for (int i = 0; i < count; ++i)
            if (keys[i].writeOrder == order)
                WriteSettingKey(ctx, keys[i], sectionOf(keys[i]), ctx->session->iniPath);
    if (to >= kWriteBackAll) WriteAnsiColors(ctx, ctx->session->iniPath);
}

int WriteGlobalKey(TerminalContext* ctx, const char* key) {
    const SettingKey* k = FindGlobalKey(key);
    if (!k || k->writeOrder == 0) return 0;
    return WriteSettingKey(ctx, *k, sectionOf(*k), ctx->session->iniPath);
}

void ReadPhoneDirectoryColors(const char* file, COLORREF* background, COLORREF* foreground) {
    char text[64];
    *background = RGB(0, 0, 0);
    *foreground = RGB(0, 255, 0);
    ProfileGetString("Phone Directory", "BackgroundColor", "", text, sizeof text, file);
    ParseSettingColor(text, background);
    ProfileGetString("Phone Directory", "ForegroundColor", "", text, sizeof text, file);
    ParseSettingColor(text, foreground);
}
