// Starting an outside program from an argument vector and finding its
// top-level window.
#pragma once
#include "app/session/session.h"
#include "platform/types.h"
#include "platform/windir.h"

#include <string>
#include <vector>

struct TerminalContext;

constexpr const char* kCannotLaunchFormat = "Cannot launch %s";
constexpr int kStartTimeoutMs = 10000;

// Starts command with args (one argument each, no shell) in showMode and
// finds its top-level window: our own programs register one, which is waited
// for up to 10 s; any other program's process stands for its window. Fills
// record and the session's foundThreadId. Returns 1 with *window set, 0 when
// it did not start or showed no window in time.
int StartProgram(TerminalContext* ctx, const char* command, const std::vector<std::string>& args,
                 int showMode, ProcessRecord* record, ProgramWindow* window);
// The command is programDir + name when fromProgramDir is set. Shows
// "Cannot launch %s" when it fails (unless quiet). Returns 1 when started.
int StartFromDirectory(TerminalContext* ctx, const char* name, const std::vector<std::string>& args,
                       int showMode, bool fromProgramDir, bool quiet = false);
