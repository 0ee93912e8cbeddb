// Bounded copies into fixed text buffers: the text is cut to the buffer and
// always terminated, never overflows.
#pragma once
#include <cstddef>

// Copies text into out cut to size - 1 characters, always terminated. A null
// text copies as empty; out may overlap text.
void CopyBounded(char* out, std::size_t size, const char* text);
// Appends text to out within size, always terminated.
void AppendBounded(char* out, std::size_t size, const char* text);
