/*
 * Cuts a command text into arguments in one pass and starts such a vector as a process, its first
 * element naming the program; a failed start ends in a message box.
 */
#include "app/session/program_args.h"

#include "app/session/strings.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/window.h"

std::vector<std::string> SplitProgramArguments(const char* text) {
    std::vector<std::string> args;
    if (!text) return args;
    std::string current;
    bool inArg = false, quoted = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == '"') {
            quoted = !quoted;
            // The quote itself opens an argument, so a "" b gives three arguments, the middle one
            // empty.
            inArg = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inArg) args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(current);
    return args;
}

int StartProgramArgs(const std::vector<std::string>& argv, int showMode, HWND owner) {
    // Also keeps argv.begin() + 1 valid; no message box appears here.
    if (argv.empty() || argv[0].empty()) return 0;
    std::vector<std::string> rest(argv.begin() + 1, argv.end());
    int pid = 0;
    if (!StartProcess(argv[0].c_str(), rest, showMode, &pid)) {
        std::string text = "Cannot launch " + argv[0];
        MessageBox(owner, text.c_str(), kAppCaption, MB_OK);
        return 0;
    }
    ForgetProcess(pid);
    return 1;
}
