// Host profiles: one section of the settings file per host, loaded into the
// session record, the terminal context and the emulator record, and saved
// back from them under the current host name (the session's hostName).
#pragma once
#include "app/settings/setting_key.h"

constexpr const char* kModemTestHost = "Modem Test";
constexpr const char* kTelnetDefaultHost = "Telnet Default";
constexpr const char* kLocalNetHost = "LocalNet";
constexpr const char* kHostDeleteFatalFormat =
    "Fatal Error updating %s, file %s contains\na copy of your old %s";

// The table, in loading order.
const SettingKey* HostKeys(int* count);

// Reads every key of the current host's section (missing keys take their
// defaults; ANSWERBACK and TERMID keep the previous host's when empty),
// sets the window title (TITLE, or the host name), the background brush
// and the screen background from bg. With apply set also applies the host.
// Returns 1, or 0 when there is no current host name.
int LoadHost(TerminalContext* ctx, int apply);
// Sets up the colour table (ANSI colours, then the host's seven colours),
// the 132-column font, the toolbar height and the screen size, then calls
// the apply hook for what belongs to the window.
void ApplyHost(TerminalContext* ctx);
// What applying a host asks of the window: the class background, the
// character cell (the terminal's font reset) and the SmartButtons.
using HostApplyHook = void (*)(TerminalContext* ctx);
void SetHostApplyHook(HostApplyHook hook);

// Writes the host's keys in the save order: TELNETPORT only for TCP/IP hosts,
// PIN and the serial keys only for modem hosts, the global PREFIX into
// [TERM], the colours from the colour table, FONT last. Returns 1 when every
// write was made (0 in read-only mode, where nothing is written).
int SaveHost(TerminalContext* ctx);
// Writes only FONT (the 80-column font, logFont80) of the current host.
int SaveHostFont(TerminalContext* ctx);
// Takes PosX and PosY from the main window's screen position, keeps them in
// the session and writes them to the current host.
int SaveWindowPosition(TerminalContext* ctx);
// Makes name the current host (session and [TERM] HOST) and loads it.
int SelectHost(TerminalContext* ctx, const char* name, int apply);

// Rewrites the settings file without the section [name]: from a header
// naming it as the profile functions do (any case, blanks trimmed, so [abc]
// never matches [abcd]) up to the next line that begins with '['. The new file replaces the old one
// atomically; a copy of the new contents is kept in a "kelv" temporary
// file, removed on success and kept (and named in the message) when the
// replace fails. The messages are the program's fixed texts. Nothing is written in
// read-only mode (returns 0). Returns 1 on success.
int DeleteHost(TerminalContext* ctx, const char* name);
