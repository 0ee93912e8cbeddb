// The settings calls of the main window's start-up and shut-down sequences,
// in the form the window uses them. Start-up: LocateSettingsFile, the
// command line, DecideReadOnly, ReadGlobalSettings, RegisterUserFonts; after the
// host is loaded PlaceMainWindow and, when LOGO is set, ReadLogoSettings.
// Shut-down: WriteGlobalSettings, RemoveUserFonts (user_fonts.h).
#pragma once
#include "app/settings/emulations.h"
#include "app/settings/global_settings.h"
#include "app/settings/host_profile.h"
#include "app/settings/settings_file.h"
#include "app/settings/window_place.h"

// The global keys of start-up ([TERM] and [UserFonts]). Returns 1.
int ReadGlobalSettings(TerminalContext* ctx);
// Logox, Logoy and MASK; nothing unless LOGO is set. Returns 1.
int ReadLogoSettings(TerminalContext* ctx);
// The whole write-back in its order (the first three keys included). Returns 1.
int WriteGlobalSettings(TerminalContext* ctx);
