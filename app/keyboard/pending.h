// Operations of other folders that the keyboard calls but that have not
// landed yet. Each has a harmless stand-in in pending.cpp (or
// pending_gui.cpp); a stand-in goes as soon as the real one arrives.
#pragma once
#include "platform/types.h"
#include "video/context.h"

struct SessionRecord;

// The one-line reply dialog: asks promptText with promptDefault, answer in
// promptAnswer. Returns 1 on OK.
int ReplyDialog(HWND owner, SessionRecord* session);
// The file chooser with a title, used when the shell installs none: initial
// path in path (size bytes). 1 on OK.
int ChooseFileFallback(HWND owner, const char* title, char* path, int size);
// Starts the user's editor on a file.
void StartEditor(TerminalContext* ctx, const char* path);
