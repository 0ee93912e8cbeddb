// Every profile write of this folder goes through here, so the switch to the
// settings module's read-only-aware writer is one line.
#pragma once

// Returns 1 on success; 0 when nothing was written (read-only mode included).
int KeyboardWriteProfile(const char* section, const char* key, const char* value, const char* file);
