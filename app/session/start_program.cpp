/*
 * Starts a program, settles which window stands for it and notes both in the session.
 * StartFromDirectory builds the path, calls StartProgram and then gives up the process, since it
 * keeps no record; a direct caller of StartProgram still holds the pid after success.
 */
#include "app/session/start_program.h"

#include "app/session/strings.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "video/context.h"

#include <cstdio>

namespace {

// The comparison is of exact text, so another spelling of the same directory does not match, nor
// does an empty programDir.
bool inProgramDirectory(const TerminalContext* ctx, const char* command) {
    const char* dir = ctx->session->programDir;
    return dir[0] && DirectoryPart(command) == dir;
}

} // namespace

int StartProgram(TerminalContext* ctx, const char* command, const std::vector<std::string>& args,
                 int showMode, ProcessRecord* record, ProgramWindow* window) {
    int pid = 0;
    if (!command || !*command || !StartProcess(command, args, showMode, &pid)) return 0;
    ProgramWindow found = ProcessWindow(pid);
    if (inProgramDirectory(ctx, command)) {
        // Our programs are ready once their window is registered.
        if (WaitForInputIdle(pid, kStartTimeoutMs) != 1 || !FindWindowOfProcess(pid, &found)) {
            // Failure leaves record, window and the session's found fields as they were.
            ForgetProcess(pid);
            return 0;
        }
    }
    if (record) *record = ProcessRecord{pid, pid, found.local};
    ctx->session->foundThreadId = pid;
    ctx->session->hwndFound = found.local;
    if (window) *window = found;
    return 1;
}

int StartFromDirectory(TerminalContext* ctx, const char* name, const std::vector<std::string>& args,
                       int showMode, bool fromProgramDir, bool quiet) {
    std::string command = fromProgramDir ? JoinPath(ctx->session->programDir, name) : name;
    ProcessRecord record{};
    if (StartProgram(ctx, command.c_str(), args, showMode, &record, nullptr)) {
        ForgetProcess(int(record.process));
        return 1;
    }
    if (!quiet) {
        // Holds 547 characters; snprintf cuts a longer message.
        char text[kPathSize + 32];
        std::snprintf(text, sizeof text, kCannotLaunchFormat, command.c_str());
        MessageBox(ctx->session->hwndMain, text, kAppCaption, MB_OK);
    }
    return 0;
}
