// Stand-ins for functions of other folders that the program calls and that
// are not in the tree yet. Each group names what it waits for; a group
// goes away when the real functions land, with the same signatures. The
// stand-ins do nothing harmful: they change no file and report "not done".
#pragma once
#include "app/session/session.h"
#include "platform/dc.h"
#include "video/context.h"

#include <string>
#include <vector>

// What the window asked of the missing folders, for tests: nothing is kept
// until a test switches recording on, and then only the last
// kPendingCallsKept calls, so a host that makes the window call a stand-in
// for every byte costs no memory.
constexpr int kPendingCallsKept = 64;
void RecordPendingCalls(bool on);
void ClearPendingCalls();
// The calls kept, by name, oldest first.
std::vector<std::string> PendingCalls();
bool PendingCalled(const char* name);
// Every stand-in calls this first with its own name.
void NoteStandinCall(const char* name);

// ---- SmartButton bar clicks and script events (WM_USER + 111) ------------------
int ScriptEvent(TerminalContext* ctx, WPARAM wParam, LPARAM lParam);

// ---- modem, TAPI, browser DDE --------------------------------------------------
int InitTapi(TerminalContext* ctx);
int ShutdownTapi(TerminalContext* ctx);
int EndDde(TerminalContext* ctx);
