// The run of a script: the loop over its lines and the command table.
#include "app/script/script_internal.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "video/context.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

struct CommandEntry {
    const char* name;
    ScriptCommand run;
};

// Looked up in this order; the first exact match wins.
const CommandEntry kCommands[] = {
    {"abort", ScriptCmdAbort},
    {"address", ScriptCmdAddress},
    {"break", ScriptCmdBreak},
    {"count", ScriptCmdCount},
    {"dial", ScriptCmdDial},
    {"display", ScriptCmdDisplay},
    {"statusline", ScriptCmdStatusline},
    {"echo", ScriptCmdEcho},
    {"else", ScriptCmdElse},
    {"endif", ScriptCmdEndif},
    {"exec", ScriptCmdExec},
    {"expect", ScriptCmdExpect},
    {"goto", ScriptCmdGoto},
    {"hangup", ScriptCmdHangup},
    {"if", ScriptCmdIf},
    {"online", ScriptCmdOnline},
    {"output", ScriptCmdOutput},
    {"password", ScriptCmdPassword},
    {"quit", ScriptCmdQuit},
    {"redial", ScriptCmdRedial},
    {"save", ScriptCmdSave},
    {"set", ScriptCmdSet},
    {"show", ScriptCmdShow},
    {"sleep", ScriptCmdSleep},
    {"trace", ScriptCmdTrace},
    {"username", ScriptCmdUsername},
    {"transfer", ScriptCmdTransfer},
};

// A script that loops without waiting still lets the window breathe (and a
// disconnect end it) every so many lines.
constexpr int kLinesPerTick = 256;

// word must already be lowercase, as executeLine passes it, or an OUTPUT line typed in capitals
// would miss the comparison.
void traceLine(ScriptRun& run, const char* word) {
    char text[kScriptLineSize + 4];
    // OUTPUT lines carry what goes to the host (passwords): never shown.
    const char* shown = std::strcmp(word, "output") == 0 ? "OUTPUT..." : run.st->line;
    int n = std::snprintf(text, sizeof text, "%s\r\n", shown);
    // snprintf returns the length the full text would have had; a cut line is brought back to the
    // bytes really held in text, less the ending zero.
    if (n >= int(sizeof text)) n = int(sizeof text) - 1;
    ScriptShowUnderlined(run, text, n);
}

void executeLine(ScriptRun& run) {
    ScriptState* st = run.st;
    // Running out of lines ends the loop the normal way, so RunScript then returns SCRIPT_DONE or
    // SCRIPT_ONLINE, not SCRIPT_ABORTED.
    if (!ReadScriptLine(st)) {
        st->stop = 1;
        return;
    }
    ScriptArg word;
    if (!ReadScriptArg(run, &word, 0)) return;
    ScriptLower(word.text);
    // Traced before the tests below, so comments, labels and lines skipped under ifState -1 are
    // shown too.
    if (st->trace) traceLine(run, word.text);
    // The empty test has to come first: with length 0 the last-character test would read in front
    // of the text. A first word such as "again:" is a label and runs nothing.
    if (!word.text[0] || word.text[0] == '#' || word.text[word.length - 1] == ':') return;
    // While ifState is -1 only ELSE and ENDIF get through; an unknown command in a skipped line
    // therefore raises no error.
    if (st->ifState == -1 && std::strcmp(word.text, "else") != 0 &&
        std::strcmp(word.text, "endif") != 0)
        return;
    ScriptCommand command = FindScriptCommand(word.text);
    if (!command) {
        ScriptError(run, "UNDEFINED COMMAND: \"%s\"", word.text);
        return;
    }
    command(run);
}

// Leaves online alone, because RunScript reads it afterwards. Clearing linked makes the value set
// by PrepareScriptRun last for one run.
void endRun(ScriptState* st) {
    if (st->file) std::fclose(st->file);
    st->file = nullptr;
    st->linked = 0;
    st->running = 0;
    st->parsePos = st->line;
}

} // namespace

// The comparison is exact and the table is in lowercase, so callers lowercase the word first.
ScriptCommand FindScriptCommand(const char* word) {
    for (const CommandEntry& e : kCommands)
        if (std::strcmp(e.name, word) == 0) return e.run;
    return nullptr;
}

void ScriptError(ScriptRun& run, const char* format, ...) {
    char text[1100];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passed through "%s" so that a percent sign in a script's own words is not taken as a format.
    SetStatusText("%s", text);
    // Any nonzero stop ends the loop in RunScript after the current command returns.
    run.st->stop++;
}

void ScriptShowUnderlined(ScriptRun& run, const char* text, int length) {
    static const unsigned char on[] = "\x1b[4m";
    static const unsigned char off[] = "\x1b[0m";
    // Each sequence is four bytes long; the array's ending zero is not sent.
    ShowReceivedData(run.window, on, 4);
    ShowReceivedData(run.window, reinterpret_cast<const unsigned char*>(text), length);
    ShowReceivedData(run.window, off, 4);
}

bool ScriptStillOwned(const ScriptRun& run) {
    return run.ctx->portReadSuspended != 0;
}

bool ScriptOnModem(const ScriptRun& run) {
    return run.ctx->connectionType == CONNECTION_MODEM;
}

// Creates the zeroed record on first use. Null means that there is no session or no memory, so
// callers have to test the result.
ScriptState* ScriptStateOf(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s) return nullptr;
    if (!s->script) {
        s->script = static_cast<ScriptState*>(std::calloc(1, sizeof(ScriptState)));
        s->scriptMemory = s->script;
    }
    return s->script;
}

void FreeScriptState(SessionRecord* s) {
    if (!s || !s->script) return;
    if (s->script->file) std::fclose(s->script->file);
    // The record holds the password: wiped before it is given back.
    std::memset(s->script, 0, sizeof(ScriptState));
    // scriptMemory marks the block that ScriptStateOf allocated; a record from elsewhere is wiped
    // and detached but not freed.
    if (s->scriptMemory == s->script) std::free(s->scriptMemory);
    s->script = nullptr;
    s->scriptMemory = nullptr;
}

// Kinds other than these two leave linked as it was.
void PrepareScriptRun(TerminalContext* ctx, int kind) {
    ScriptState* st = ScriptStateOf(ctx);
    if (!st) return;
    st->stop = 0;
    if (kind == SCRIPT_KIND_MODEM) st->linked = 1;
    if (kind == SCRIPT_KIND_TCPIP) st->linked = 0;
}

int RunScript(HWND window, TerminalContext* ctx, const char* path, const char* dialString) {
    ScriptState* st = ScriptStateOf(ctx);
    // One run per window: a second one would share the record.
    if (!st || !ctx->portReadSuspended || st->running) return SCRIPT_ABORTED;
    st->showMode = 1;
    st->file = GetScriptServices().openScript(path ? path : "");
    // running is still 0 here, so a failed open needs no endRun and does not block the next run.
    if (!st->file) return SCRIPT_FILE_ERROR;
    std::snprintf(st->dialString, sizeof st->dialString, "%s", dialString ? dialString : "");
    st->ifState = 0;
    st->echo = 1;
    st->trace = 0;
    st->running = 1;
    st->online = 0;
    st->statusKept = 0;
    st->stop = 0;
    ScriptResetRead();
    ScriptRun run{window, ctx, st};
    for (int lines = 1; st->stop == 0; ++lines) {
        // Checked before each line, because a command or the tick below may have let a disconnect
        // through.
        if (!ctx->portReadSuspended) {
            endRun(st);
            return SCRIPT_ABORTED;
        }
        // A ScriptError in here also ends the loop, yet the result still depends on online alone.
        executeLine(run);
        if (lines % kLinesPerTick == 0) GetScriptServices().waitTick(ctx);
    }
    endRun(st);
    return st->online ? SCRIPT_ONLINE : SCRIPT_DONE;
}
