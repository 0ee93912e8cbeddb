// Starting other programs. A program is started from an argument vector,
// never through a shell, so no text given to it can become a command.
#pragma once
#include <string>
#include <vector>

// Starts program (looked up in PATH when it has no slash) with args as its
// arguments (argv[1]...). showMode is one of the SW_ values; our own programs
// read it with StartupShowMode(). Stores the process id in *pid and returns
// 1, or returns 0 when the program cannot be started.
int StartProcess(const char* program, const std::vector<std::string>& args, int showMode, int* pid);

// Waits up to timeoutMs (negative: for ever) for a process that we started to
// end, without pumping messages. Returns 1 when it ended (exit status in
// *exitCode when not null; 128 + signal number when a signal ended it), 0 on
// time-out, -1 when pid is not a child of ours. A child whose end was seen
// has been reaped; its pid is no longer ours.
int WaitForProcess(int pid, int timeoutMs, int* exitCode);

// For a program nobody will wait for (an editor, another copy): its end is
// collected later, at the next StartProcess, so it leaves no zombie behind.
void ForgetProcess(int pid);

// Asks the process to end (SIGTERM). Returns 1 when the signal was sent.
int TerminateProcess(int pid);

// True while the process exists and has not ended (a zombie has ended).
bool ProcessRunning(int pid);

// Stand-in for waiting until a started program is idle for input: our own
// programs register their top-level window in the window directory once
// they are ready, so this waits, without pumping, up to timeoutMs for a
// window of pid to appear. Returns 1 when one is there, 0 on time-out, -1
// when the process ended first. Another program never registers a window:
// there the process itself stands for its window (see ProcessWindow in
// windir.h), and a caller need not wait for it.
int WaitForInputIdle(int pid, int timeoutMs);

// The show mode this program was started with by StartProcess, or
// SW_SHOWNORMAL when it was started some other way.
int StartupShowMode();
