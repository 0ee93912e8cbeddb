// The window directory: how copies of the program and our helper programs
// find each other's top-level windows and send them messages.
//
// Each registered window has an entry file in $XDG_RUNTIME_DIR/kelvane/
// (class, title, pid, window number, registration time) and its process
// listens on one local socket there. Messages cross over that socket as plain
// integers (msg, wParam, lParam); the receiving process posts or sends them
// to its own window on its window thread. Entries of processes that have
// ended are skipped and removed. Only the user's own processes can connect.
//
// A message from another process carries integers, never pointers, and a
// window takes from outside only what its class lets through: WM_NULL,
// WM_CLOSE and the restore and minimise system commands (lParam 0) always,
// anything else only when the class's filter accepts it with its parameters.
// Standard messages below WM_USER other than WM_COMMAND never pass. To name a
// window in a parameter, pass ProgramWindowToken.
#pragma once
#include "platform/types.h"

#include <string>
#include <vector>

struct ProgramWindow {
    int pid = 0;
    unsigned id = 0; // window number within its process; 0: the process itself
    std::string className;
    std::string title;
    HWND local = nullptr; // the window itself when it belongs to this process
};

// Enters a top-level window (one without a parent) in the directory; needs a
// Qt application object. Its title follows SetWindowText; destroying the window removes
// the entry. Returns false when the directory or the socket is unusable.
bool RegisterTopLevelWindow(HWND hwnd);
void UnregisterTopLevelWindow(HWND hwnd);

// Registered windows of every process, in the order they were registered
// (oldest first); className == nullptr lists all classes. Class names match
// without regard to case.
std::vector<ProgramWindow> EnumProgramWindows(const char* className);
// The oldest window of the class; false when there is none.
bool FindProgramWindow(const char* className, ProgramWindow* out);
// The oldest registered window of the process; false when there is none.
bool FindWindowOfProcess(int pid, ProgramWindow* out);
// A program that registers no window is represented by its process.
ProgramWindow ProcessWindow(int pid);

// What a class takes from other processes besides the messages every window
// takes; true lets the message through. One filter per class (names ignore
// case); nullptr removes it.
using OutsideMessageFilter = bool (*)(UINT msg, WPARAM wParam, LPARAM lParam);
void SetOutsideMessageFilter(const char* className, OutsideMessageFilter filter);

// Queues the message for the window (PostMessage in its process). Returns 1
// when it was handed over, 0 when the window or its process is gone.
int PostProgramMessage(const ProgramWindow& w, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure in its process and waits up to timeoutMs for
// the result, without pumping our own queue. Returns 1 and the result in
// *result, or 0 on failure or time-out.
int SendProgramMessage(const ProgramWindow& w, UINT msg, WPARAM wParam, LPARAM lParam,
                       int timeoutMs, LRESULT* result);
// Asks the window to close (WM_CLOSE); a process standing for its window is
// sent SIGTERM. Returns 1 when the request was delivered.
int CloseProgramWindow(const ProgramWindow& w);

// Closes a started program: WM_CLOSE to each of its registered windows, or
// SIGTERM when it has none. Returns 1 when a request was delivered.
int CloseProgram(int pid);

// A window as one integer for a message parameter, and back.
LPARAM ProgramWindowToken(const ProgramWindow& w);
bool ProgramWindowFromToken(LPARAM token, ProgramWindow* out);

// The directory itself (created mode 0700 on first use); empty when it
// cannot be made safe.
std::string WindowDirectoryPath();
