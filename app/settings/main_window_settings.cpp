/*
 * Adapts the global settings routines to calls that take only the context and return 1, whatever
 * happened inside.
 */
#include "app/settings/main_window_settings.h"

// Not a recursion: the call below picks the overload that also takes a ReadPhase.
int ReadGlobalSettings(TerminalContext* ctx) {
    ReadGlobalSettings(ctx, ReadPhase::Start);
    return 1;
}

int ReadLogoSettings(TerminalContext* ctx) {
    ReadGlobalSettings(ctx, ReadPhase::Logo);
    return 1;
}

int WriteGlobalSettings(TerminalContext* ctx) {
    WriteBackGlobalSettings(ctx);
    return 1;
}
