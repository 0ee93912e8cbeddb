// Commands that talk to the user: texts on screen and status line, the
// user name and password questions, and starting a program.
#include "app/script/script_internal.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstring>
#include <string.h>

namespace {

// Tells the prompt to mask its input (the one-line prompt's convention).
constexpr const char* kMaskedDefault = "******";

// When the prompt argument cannot be read, out keeps its old value; once ScriptAsk runs, it is
// emptied first.
void askInto(ScriptRun& run, const char* fallback, const char* def, char* out, int size) {
    ScriptArg prompt;
    if (!ReadScriptArg(run, &prompt, 1)) return;
    ScriptAsk(run, prompt.text[0] ? prompt.text : fallback, def, out, size);
}

} // namespace

// explicit_bzero is used because a compiler may drop a plain memset on memory that is not read
// again.
void ScriptWipe(void* buffer, int size) {
    if (buffer && size > 0) explicit_bzero(buffer, size_t(size));
}

// The question travels through the session record: text and default go in, the reply service
// leaves the answer in promptAnswer. Anything but 1 from the service leaves out empty.
void ScriptAsk(ScriptRun& run, const char* prompt, const char* def, char* out, int size) {
    SessionRecord* s = run.ctx->session;
    if (size <= 0) return;
    out[0] = 0;
    if (!s) return;
    std::snprintf(s->promptText, sizeof s->promptText, "%s", prompt);
    std::snprintf(s->promptDefault, sizeof s->promptDefault, "%s", def);
    s->promptAnswer[0] = 0;
    if (GetScriptServices().reply(run.window, run.ctx) == 1)
        std::snprintf(out, size_t(size), "%s", s->promptAnswer);
    // Wiped after a refusal as well, since the answer may be a password and the record outlives
    // this call.
    ScriptWipe(s->promptAnswer, sizeof s->promptAnswer);
}

void ScriptCmdDisplay(ScriptRun& run) {
    ScriptArg text;
    if (!ReadScriptArg(run, &text, 1)) return;
    // No line end is added, so the next output continues on the same line.
    ScriptShowUnderlined(run, text.text, text.length);
}

void ScriptCmdStatusline(ScriptRun& run) {
    ScriptArg text;
    if (!ReadScriptArg(run, &text, 1)) return;
    SetStatusText("%s", text.text);
    // Stays set for later code to see; RunScript clears it when a new run starts.
    run.st->statusKept = 1;
}

void ScriptCmdUsername(ScriptRun& run) {
    askInto(run, "Enter Logon Name", "", run.st->userName, sizeof run.st->userName);
}

void ScriptCmdPassword(ScriptRun& run) {
    askInto(run, "Enter Password", kMaskedDefault, run.st->password, sizeof run.st->password);
}

// Quotes group words and are dropped, even inside a word: prog "my file" a"b c" gives prog, my
// file and ab c. A pair of quotes alone gives an empty word, and an unclosed quote runs to the end
// of the line.
int ScriptSplitCommand(const char* line, std::vector<std::string>* argv) {
    argv->clear();
    const char* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r')
            ++p;
        if (!*p) break;
        std::string word;
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t' && *p != '\r')); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                word += *p;
        }
        argv->push_back(word);
    }
    return int(argv->size());
}

void ScriptCmdExec(ScriptRun& run) {
    ScriptState* st = run.st;
    // The first argument may hold a whole command line (split into words);
    // every further argument is one word as it stands.
    std::string command;
    std::vector<std::string> argv;
    for (bool first = true;; first = false) {
        ScriptArg part;
        if (!ReadScriptArg(run, &part, 0)) return;
        // The first empty argument ends the list.
        if (!part.text[0]) break;
        if (first)
            ScriptSplitCommand(part.text, &argv);
        else
            argv.push_back(part.text);
        // command is only the readable form, for the message and execCommand; the program is
        // started from argv.
        if (!command.empty()) command += ' ';
        command += part.text;
    }
    if (argv.empty()) return;
    bool minimised = st->showMode == 2;
    if (minimised) std::snprintf(st->execCommand, sizeof st->execCommand, "%s", command.c_str());
    int pid = 0;
    int started =
        GetScriptServices().startProgram(argv, minimised ? SW_SHOWMINIMIZED : SW_SHOWNORMAL, &pid);
    // A failed start is reported but does not stop the script.
    if (!started) {
        char text[kScriptArgSize + 32];
        std::snprintf(text, sizeof text, "Cannot launch %s", command.c_str());
        MessageBox(run.window, text, "Kelvane", MB_OK);
        return;
    }
    if (minimised && run.ctx->session) {
        // The window and thread of an earlier child are cleared so that they are not taken for the
        // new one's.
        ProcessRecord& child = run.ctx->session->childProcess;
        child.process = pid;
        child.threadId = 0;
        child.window = nullptr;
    } else {
        ForgetProcess(pid); // nobody waits for it
    }
}
