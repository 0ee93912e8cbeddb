// The global settings of [TERM] and [UserFonts]: read at start-up, written
// back at exit in a fixed order. The keys are one table (global_keys.cpp).
#pragma once
#include "app/settings/setting_key.h"

// Write-back places of the keys that the shut-down writes first (FSECUREDIR,
// APE, Bell), before the printing code has closed down.
constexpr int kWriteBackFirstPart = 3;
// The "AnsiColor%d" keys follow the last place of the table.
constexpr int kWriteBackAll = 1000;

// The table, in reading order.
const SettingKey* GlobalKeys(int* count);
// The row of a key (any case), or null.
const SettingKey* FindGlobalKey(const char* key);

// Reads every key of the phase from the settings file into its home. The
// Logo phase reads nothing unless LOGO is set.
void ReadGlobalSettings(TerminalContext* ctx, ReadPhase phase);
// Writes the keys whose write-back place is from..to, in that order, and
// with to >= kWriteBackAll the sixteen ANSI colours after them.
void WriteBackGlobalSettings(TerminalContext* ctx, int from = 1, int to = kWriteBackAll);
// Writes one global key at once (a dialog changed it). Returns the write's
// result; 0 for a key that is never written.
int WriteGlobalKey(TerminalContext* ctx, const char* key);

// [Phone Directory] BackgroundColor (black) and ForegroundColor (green) of
// the host lists; read only.
void ReadPhoneDirectoryColors(const char* file, COLORREF* background, COLORREF* foreground);
