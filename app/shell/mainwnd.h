// The main window: class KelvaneClass, its creation with the start-up
// sequence, the window procedure, the close request and the destruction
// order. One window per program run.
#pragma once
#include "platform/types.h"

#include <string>
#include <vector>

struct TerminalContext;

constexpr const char* kMainClassName = "KelvaneClass";
constexpr const char* kMainTitle = "Kelvane";

// What the program entry hands to the window's creation.
struct MainWindowParams {
    int showMode;   // SW_... as the program was asked to show
    bool withFrame; // a real window with menu bar; false for tests (headless)
};

// Program entry: remember the command line's arguments (argv[1] on), register
// the class, create and show the window, run the message loop. Returns the
// quit message's code, or 0 when the window could not be made.
int KelvaneMain(const std::vector<std::string>& arguments, int showMode);

bool RegisterMainWindowClass();
// Creates the main window (start-up included); nullptr when it failed.
HWND CreateMainWindow(const MainWindowParams& params);
LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The terminal context in the window's first extra word, null once destroyed.
TerminalContext* MainContext(HWND hwnd);

// The command line's arguments, kept from the program entry until start-up
// has used them.
void SetProgramCommandLine(const std::vector<std::string>& arguments);
const std::vector<std::string>& ProgramCommandLine();
bool ProgramCommandLineGiven();

// Set as the last step of shut-down; while set the window procedure
// answers every message with 0. Tests that make several windows reset it.
bool ClosingDown();
void ResetClosingDown();
