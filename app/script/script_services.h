// What the interpreter asks of the rest of the program, in one table so a
// test or the fuzzer can run scripts against a scripted connection. The
// defaults (DefaultScriptServices) are the real program.
#pragma once
#include "platform/types.h"

#include <cstdio>
#include <string>
#include <vector>

struct TerminalContext;

struct ScriptServices {
    // One received byte (already shown on TCP/IP), or -1 when none waits.
    int (*readByte)(TerminalContext* ctx);
    // A short tick of the window's message loop while nothing arrives.
    void (*waitTick)(TerminalContext* ctx);
    // Seconds of a clock that never goes back.
    long long (*clockSeconds)();
    // SLEEP: waits with the window alive.
    void (*sleepMs)(TerminalContext* ctx, int milliseconds);
    // The reply dialog over promptText/promptDefault; answer in promptAnswer.
    // 1 on OK.
    int (*reply)(HWND owner, TerminalContext* ctx);
    // EXEC: starts argv with the show mode; process id in *pid; 1 when started.
    int (*startProgram)(const std::vector<std::string>& argv, int showMode, int* pid);
    std::FILE* (*openScript)(const char* path);
    // DIAL on TCP/IP: the connect command for the current host; 1 connected.
    int (*connectHost)(HWND window, TerminalContext* ctx);
    // SET LOGGING: switches the session log with the name already stored.
    void (*toggleSessionLog)(HWND window, TerminalContext* ctx);
    // SAVE: the program's one profile write.
    int (*writeProfile)(const char* section, const char* key, const char* value, const char* file);
};

ScriptServices DefaultScriptServices();
const ScriptServices& GetScriptServices();
// Installs a table; members left null use the default.
void SetScriptServices(const ScriptServices& services);
