// Commands that steer the run: counters, IF/ELSE/ENDIF, GOTO, switches,
// waits and the hand-over to another file.
#include "app/script/script_internal.h"
#include "app/session/session.h"
#include "platform/window.h"
#include "video/context.h"

#include <climits>
#include <cstring>

namespace {

// "on" 1, "off" 0, anything else stops the run (-1).
int onOff(ScriptRun& run) {
    ScriptArg value;
    // The unmatched quote has already been reported, so no second message is shown.
    if (!ReadScriptArg(run, &value, 0)) return -1;
    ScriptLower(value.text);
    if (std::strcmp(value.text, "on") == 0) return 1;
    if (std::strcmp(value.text, "off") == 0) return 0;
    ScriptError(run, "Set '%s' value must be 'on' or 'off'.", value.text);
    return -1;
}

// The condition of an IF; -1 when it is unknown (the run stops).
int condition(ScriptRun& run, const char* name) {
    ScriptState* st = run.st;
    if (std::strcmp(name, "count") == 0) {
        // Counts down before testing: after COUNT 3, successive IF COUNT tests see 2, 1 and 0, so
        // two hold and the third fails. At 0 it stays there.
        if (st->count != 0) st->count--;
        return st->count != 0;
    }
    if (std::strcmp(name, "expect") == 0) return st->expectMatched != 0;
    if (std::strcmp(name, "linked") == 0) return st->linked != 0;
    ScriptError(run, "Undefined IF condition %s", name);
    return -1;
}

} // namespace

void ScriptCmdCount(ScriptRun& run) {
    ScriptArg n;
    if (!ReadScriptArg(run, &n, 0)) return;
    // COUNT without a number sets 30; text that is not a number sets 0.
    run.st->count = ScriptNumber(n.text, 30);
}

void ScriptCmdEcho(ScriptRun& run) {
    int v = onOff(run);
    if (v >= 0) run.st->echo = v;
}

void ScriptCmdTrace(ScriptRun& run) {
    int v = onOff(run);
    if (v >= 0) run.st->trace = v;
}

void ScriptCmdElse(ScriptRun& run) {
    if (run.st->ifState == 0) {
        ScriptError(run, "ELSE not within IF");
        return;
    }
    // Swaps the branches by sign: 1 becomes -1 and the other way round.
    run.st->ifState = -run.st->ifState;
}

void ScriptCmdEndif(ScriptRun& run) {
    if (run.st->ifState == 0) {
        ScriptError(run, "ENDIF not within IF");
        return;
    }
    run.st->ifState = 0;
}

void ScriptCmdIf(ScriptRun& run) {
    ScriptState* st = run.st;
    // ifState has room for a single level, so a second IF before ENDIF would lose the state of the
    // first.
    if (st->ifState != 0) {
        ScriptError(run, "Nested IF statements not allowed");
        return;
    }
    ScriptArg word;
    if (!ReadScriptArg(run, &word, 0)) return;
    ScriptLower(word.text);
    // The flag lives in the shared state and would otherwise carry over from an earlier IF.
    st->ifNegate = 0;
    if (std::strcmp(word.text, "not") == 0) {
        st->ifNegate = 1;
        if (!ReadScriptArg(run, &word, 0)) return;
        ScriptLower(word.text);
    }
    const char* name = word.text;
    if (name[0] == '!') {
        st->ifNegate = 1;
        ++name;
    }
    if (!name[0]) {
        ScriptError(run, "No condition on IF statement");
        return;
    }
    int holds = condition(run, name);
    // Must come before the negation, since !(-1) is 0 and would turn an unknown condition into a
    // plain false.
    if (holds < 0) return;
    if (st->ifNegate) holds = !holds;
    // With linked at 1, IF NOT LINKED turns 1 into 0 and stores -1, the false branch.
    st->ifState = holds ? 1 : -1;
}

void ScriptCmdGoto(ScriptRun& run) {
    ScriptState* st = run.st;
    ScriptArg label;
    if (!ReadScriptArg(run, &label, 0)) return;
    if (!label.text[0]) {
        ScriptError(run, "No argument for GOTO: %s", st->line);
        return;
    }
    ScriptLower(label.text);
    // Searching from the top allows jumps backwards as well as forwards; if a label occurs twice,
    // the first one wins.
    if (st->file) std::rewind(st->file);
    char found[kScriptLineSize];
    // Each read overwrites line and parsePos, which is harmless because the label was copied into
    // its own argument first.
    while (ReadScriptLine(st)) {
        ScriptLabelOf(st->line, found, sizeof found);
        if (found[0] && std::strcmp(found, label.text) == 0) {
            // A jump out of an IF never meets its ENDIF, so the state is cleared here. The file
            // now stands just after the label line, where execution goes on.
            st->ifState = 0;
            return;
        }
    }
    ScriptError(run, "Label %s not found", label.text);
}

void ScriptCmdOnline(ScriptRun& run) {
    run.st->online = 1;
}

void ScriptCmdQuit(ScriptRun& run) {
    run.st->stop = 1;
    // Posted, not sent: the window must not be destroyed under the run.
    HWND main = run.ctx->session ? run.ctx->session->hwndMain : run.window;
    PostMessage(main ? main : run.window, WM_CLOSE, 0, 0);
}

void ScriptCmdShow(ScriptRun& run) {
    ScriptArg mode;
    if (!ReadScriptArg(run, &mode, 0)) return;
    // Only "1" selects normal; anything else, an empty argument included, means minimised.
    run.st->showMode = std::strcmp(mode.text, "1") == 0 ? 1 : 2;
}

void ScriptCmdSleep(ScriptRun& run) {
    ScriptArg seconds;
    if (!ReadScriptArg(run, &seconds, 0)) return;
    int s = ScriptNumber(seconds.text, 5);
    if (s <= 0) return;
    // Caps the wait at 2147483 seconds so that the product in milliseconds still fits an int.
    if (s > INT_MAX / 1000) s = INT_MAX / 1000;
    GetScriptServices().sleepMs(run.ctx, s * 1000);
}

void ScriptCmdTransfer(ScriptRun& run) {
    ScriptState* st = run.st;
    ScriptArg path;
    // Escapes are on here, so a literal backslash in the path must be written twice.
    if (!ReadScriptArg(run, &path, 1)) return;
    // The old script is closed before the new one opens, so control does not come back to it.
    if (st->file) std::fclose(st->file);
    st->file = GetScriptServices().openScript(path.text);
    if (!st->file) st->stop = 1; // the run ends without a message
}
