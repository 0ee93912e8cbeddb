#include "video/context.h"

#include <cstddef>

// The records are shared with the main program field by field; pin the
// facts other code relies on.
static_assert(offsetof(TerminalContext, holdChars) == 0);
static_assert(sizeof(ScrollbackLine::chars) == kRowStride);
static_assert(sizeof(EmulatorState::params) == kMaxParams * sizeof(int));
