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

// Reads every key of the phase from the settings file into its home:
// Start right after the file is located and READONLYINI read (everything
// but the logo position and mask, and LOCALPRINT; the ANSI colours go into
// the colour table at once so the write-back has them); Logo after the current
// host is loaded (nothing unless LOGO is set; the logo background becomes
// the host's bg); Printing when transparent printing is set up (LOCALPRINT
// into the emulator's printMode, 2 or 0). TOOLBAR is kept in the context's
// toolbarOn (copied to the session's toolbarShown) and written back from it.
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
