// Operations of other folders that the keyboard calls but that have not
// landed yet. Each has a harmless stand-in in pending.cpp (or
// pending_gui.cpp); a stand-in goes as soon as the real one arrives.
#pragma once
#include "platform/types.h"
#include "app/settings/settings_file.h"
#include "video/context.h"

struct SessionRecord;

// Session controller (send and display).
int SendHostByte(TerminalContext* ctx, unsigned char b);
int SendHostData(TerminalContext* ctx, const unsigned char* data, int length);
int SendHostString(TerminalContext* ctx, const char* text);
void ShowReceivedData(HWND window, const unsigned char* data, int length);
void SetStatusText(TerminalContext* ctx, const char* text);
void ShowOutputSuspended(TerminalContext* ctx, int on);
// Telnet engine: IAC IP, IAC ABORT, IAC AO and the discarding of input.
void TelnetAbortOutput(TerminalContext* ctx);
// Main window: the help file; the "Allow Mapping" check mark.
void OpenHelpFile(TerminalContext* ctx);
void CheckMappingMenu(TerminalContext* ctx, int on);
// Scrollback: back to the live screen with the caret shown.
void ScrollbackToLive(TerminalContext* ctx);
// Settings: saving the current host's settings.
void SaveCurrentHostSettings(TerminalContext* ctx);
// The one-line reply dialog: asks promptText with promptDefault, answer in
// promptAnswer. Returns 1 on OK.
int ReplyDialog(HWND owner, SessionRecord* session);
// The file chooser: title, initial path in path (size bytes). 1 on OK.
int ChooseFile(HWND owner, const char* title, char* path, int size);
// Starts the user's editor on a file.
void StartEditor(TerminalContext* ctx, const char* path);
