// Shared between the window directory's entries and its message transport.
#pragma once
#include "platform/types.h"

#include <string>

// This process's registered window with the given number, or nullptr.
HWND LocalDirectoryWindow(unsigned id);
// The socket on which process pid takes messages for its windows.
std::string DirectorySocketPath(int pid);
// Starts this process's message socket once; false when it cannot listen.
bool StartDirectoryServer();
