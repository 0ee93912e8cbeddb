// Shared by the interpreter's files: the run in progress, arguments, lines
// and the command handlers.
#pragma once
#include "app/script/script.h"
#include "app/script/script_services.h"

#include <string>
#include <vector>

struct TerminalContext;

// Room for an argument after substitutions (^U, ^P, ^I can each add 255).
constexpr int kScriptArgSize = 1024;

struct ScriptRun {
    HWND window;
    TerminalContext* ctx;
    ScriptState* st;
};

struct ScriptArg {
    char text[kScriptArgSize]; // NUL-terminated; may hold NUL bytes from ^@
    int length;
};

// Reads the next argument from parsePos; with escapes the "\" and "^" rules
// apply. An unmatched quote shows its message and stops the run; the
// argument is then empty. Returns 0 then, else 1.
int ReadScriptArg(ScriptRun& run, ScriptArg* out, int escapes);
// Lower-cases ASCII letters in place.
void ScriptLower(char* text);
// Decimal number with saturation; def when text is empty. Non-numeric: 0.
int ScriptNumber(const char* text, int def);

// Reads the next line of the file into line (cut at 255 characters, line
// feed and a CR before it removed). 0 at the end of the file.
int ReadScriptLine(ScriptState* st);
// The first word of a line as a label ("Start:" gives "start"), or empty
// when the word does not end in ":".
void ScriptLabelOf(const char* line, char* out, int size);

// Clears a buffer that held a secret (not optimised away).
void ScriptWipe(void* buffer, int size);

// Shows the message in the status line and stops the run.
void ScriptError(ScriptRun& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Shows bytes on the terminal, underlined.
void ScriptShowUnderlined(ScriptRun& run, const char* text, int length);
// True while the run still owns the connection.
bool ScriptStillOwned(const ScriptRun& run);
bool ScriptOnModem(const ScriptRun& run);

// Matching of one EXPECT text, a byte at a time.
struct ExpectText {
    const char* text; // lower-cased; empty means absent
    int pos;
};
// Takes the next received byte; true when the whole text has been seen.
bool ExpectStep(ExpectText* e, unsigned char byte);

// The default reply dialog (script_reply_qt.cpp).
int ScriptReply(HWND owner, TerminalContext* ctx);
// The default readers (script_read.cpp).
int ScriptReadHostByte(TerminalContext* ctx);
void ScriptWaitTick(TerminalContext* ctx);
// Forgets data read ahead by an earlier run.
void ScriptResetRead();

using ScriptCommand = void (*)(ScriptRun& run);
// The command of a lower-cased word, or null.
ScriptCommand FindScriptCommand(const char* word);

// Command handlers, by file.
// script_flow.cpp
void ScriptCmdCount(ScriptRun& run);
void ScriptCmdEcho(ScriptRun& run);
void ScriptCmdTrace(ScriptRun& run);
void ScriptCmdElse(ScriptRun& run);
void ScriptCmdEndif(ScriptRun& run);
void ScriptCmdGoto(ScriptRun& run);
void ScriptCmdIf(ScriptRun& run);
void ScriptCmdOnline(ScriptRun& run);
void ScriptCmdQuit(ScriptRun& run);
void ScriptCmdShow(ScriptRun& run);
void ScriptCmdSleep(ScriptRun& run);
void ScriptCmdTransfer(ScriptRun& run);
// script_wait.cpp
void ScriptCmdExpect(ScriptRun& run);
void ScriptCmdAddress(ScriptRun& run);
// script_line.cpp
void ScriptCmdAbort(ScriptRun& run);
void ScriptCmdBreak(ScriptRun& run);
void ScriptCmdDial(ScriptRun& run);
void ScriptCmdRedial(ScriptRun& run);
void ScriptCmdHangup(ScriptRun& run);
void ScriptCmdOutput(ScriptRun& run);
// script_user.cpp
void ScriptCmdDisplay(ScriptRun& run);
void ScriptCmdStatusline(ScriptRun& run);
void ScriptCmdPassword(ScriptRun& run);
void ScriptCmdUsername(ScriptRun& run);
void ScriptCmdExec(ScriptRun& run);
// script_set.cpp
void ScriptCmdSet(ScriptRun& run);
void ScriptCmdSave(ScriptRun& run);

// Splits an EXEC command line into words; double quotes group blanks.
int ScriptSplitCommand(const char* line, std::vector<std::string>* argv);
// The reply dialog with prompt and default; answer copied to out (empty on
// Cancel). The session's answer buffer is wiped afterwards.
void ScriptAsk(ScriptRun& run, const char* prompt, const char* def, char* out, int size);
