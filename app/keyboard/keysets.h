// Key definition sets: sections "KEYS-<name>" of the settings file, one key
// "%d[%s]" (virtual key, row name) per redefined row of the key table.
#pragma once
#include "video/context.h"

#include <string>
#include <vector>

// Upper-cases the name, notes the PAVO set, stores it as keySetName, loads it.
void SelectKeySet(TerminalContext* ctx, const char* name);
// Fills the key table from section "KEYS-" + name of the session's settings
// file; rows without a key keep their built-in text.
void LoadKeySet(TerminalContext* ctx, const char* name);
// Writes every redefined row. Returns 1 on success, 0 when nothing was saved
// (a message has then been shown, except in read-only mode).
int SaveKeySet(TerminalContext* ctx, const char* name);
// Makes sure the header "[KEYS-" + name + "]" is in file, inserting it just
// before "[End of Main]"; the file is replaced atomically, so a failure
// leaves it as it was. Returns 1 when the section is there.
int EnsureKeySetSection(const char* file, const char* name);
// The names of the key-set sections in file order: "KEYS-name", or the name
// alone when namesOnly is 1.
std::vector<std::string> ListKeySets(const char* file, int namesOnly);
