// The page that says what the emulator understands, made from the dispatch
// tables themselves (docs/sequences.md is its output and a test keeps the
// two equal).
#pragma once
#include "video/export.h"

#include <string>

ZELVIDEO_API std::string SequencePage();
