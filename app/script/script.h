// The script interpreter: runs a login or automation script against the
// open connection, reading the host's data itself while it waits.
#pragma once
#include "platform/types.h"

#include <cstdio>

struct TerminalContext;
struct SessionRecord;

constexpr int kScriptDialSize = 80;
constexpr int kScriptLineSize = 256;
constexpr int kScriptTextSize = 256;

// One per window, reached from the session record's `script`.
struct ScriptState {
    std::FILE* file; // the script being read; null when none
    int showMode;    // EXEC: 1 normal, 2 minimised
    int count;       // COUNT / IF COUNT; kept between runs
    int online;      // ONLINE was run
    int escapes;     // "^" and "\" are special in the argument being read
    int stop;        // non-zero ends the run after the current command
    int timeout;     // seconds of the current EXPECT or ADDRESS
    int trace;
    int echo;
    int ifState;       // 0 outside IF, 1 true branch, -1 false branch
    int expectMatched; // kept between runs
    int ifNegate;
    int linked;     // 1 modem session, 0 TCP/IP
    int running;    // 1 while a run is in progress
    int statusKept; // STATUSLINE was used
    int dialResult;
    char dialString[kScriptDialSize];
    char line[kScriptLineSize];      // the line being executed, without its line feed
    char* parsePos;                  // next character of line to be read
    char ipAddress[kScriptTextSize]; // ^I
    char userName[kScriptTextSize];  // ^U
    char password[kScriptTextSize];  // ^P: in memory only
    char execCommand[kScriptTextSize];
};

// Results of RunScript.
enum : int { SCRIPT_ABORTED = -1, SCRIPT_FILE_ERROR = -2, SCRIPT_DONE = 1, SCRIPT_ONLINE = 2 };
// Kinds of PrepareScriptRun.
enum : int { SCRIPT_KIND_MODEM = 1, SCRIPT_KIND_TCPIP = 2 };

// The window's record; made (zero-filled) on first use when the window did
// not make one. FreeScriptState releases one made here.
ScriptState* ScriptStateOf(TerminalContext* ctx);
void FreeScriptState(SessionRecord* s);

// The caller sets portReadSuspended before and clears it afterwards.
int RunScript(HWND window, TerminalContext* ctx, const char* path, const char* dialString);
void PrepareScriptRun(TerminalContext* ctx, int kind);

// A whole caller's run, as the SmartButton "@" texts use it: status texts,
// socket read notifications off on TCP/IP, the result shown. Does nothing
// unless a session is open. Returns RunScript's result (0 when not run).
int RunScriptFromButton(HWND window, TerminalContext* ctx, const char* path);

// The first run of digits and dots in text (at most 15 characters, starting
// with a digit); copied to out when it holds exactly three dots. Returns 1
// when an address was found.
int ScriptFindAddress(const char* text, char* out, int size);

// The "Script Selection" dialog of the phone directory.
int ScriptFileDialog(TerminalContext* ctx);
