// Turning a program command text (from the host or a setting) into an
// argument vector, so programs are started without any shell: blanks and
// tabs separate arguments, double quotes group text with blanks (the quotes
// are dropped), and nothing else is special.
#pragma once
#include "platform/types.h"

#include <string>
#include <vector>

std::vector<std::string> SplitProgramArguments(const char* text);

// Starts argv[0] with the rest as its arguments, never through a shell, and
// leaves it running on its own. Returns 1 when it started; otherwise shows
// "Cannot launch %s" with the program (owned by owner) and returns 0.
int StartProgramArgs(const std::vector<std::string>& argv, int showMode, HWND owner = nullptr);
