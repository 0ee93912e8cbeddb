// Host files edited here: the host hands a file over (as print data in the
// edit print mode, or by Zmodem), the user's editor opens it, the window
// waits for the editor while it goes on working, and a changed file goes
// back (typed line by line, or by starting the host's Zmodem receiver).
#pragma once
#include <string>
#include <vector>

struct TerminalContext;

// With sendBack 0: only opens path in EDITOR. With 1, the printer-channel
// round trip: waits for the editor; a changed file is sent line by line,
// then the status line (byte 1 and LF; byte 2 and LF when unchanged or when
// the host rang the bell, which stops the return); the file is deleted.
// Returns 1 when the editor ran.
int EditHostFile(TerminalContext* ctx, const char* path, int sendBack);
// Command 306: the last received file in the editor for its type; when it
// changed, it becomes the one file to upload and the host's receiver is
// started ("rz" CR). Returns 1 when the editor ran.
int EditReceivedFile(TerminalContext* ctx);
// The command that edits path: the desktop's default application for its
// type (xdg-mime, the entry's Exec line with path for its file code), else
// EDITOR with path. Empty when neither can be started.
std::vector<std::string> EditorFor(TerminalContext* ctx, const char* path);
