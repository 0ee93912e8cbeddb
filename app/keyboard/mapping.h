// National character mapping: a video map applied to received bytes and a
// keyboard map by scan code and modifier group, read from the host's
// country mapfile ([MAPPING] section, lines "VM-nn" and "KM-nn").
#pragma once
#include "platform/types.h"
#include "video/context.h"

#include <cstdint>

// Keyboard map groups (offsets into keyMap).
enum : int { KEYMAP_NORMAL = 0, KEYMAP_SHIFT = 64, KEYMAP_CTRL = 128, KEYMAP_ALT = 192 };

// Parses one mapfile value of sixteen hexadecimal numbers separated by commas
// into out[0..15] (the low byte of each number). Entries the value does not
// reach stay as they were. Returns how many were read.
int ParseMapLine(const char* value, unsigned char out[16]);
// Formats sixteen bytes as "%.2x," items without the last comma.
void FormatMapLine(const unsigned char in[16], char out[48]);

// Read the tables from the session's mappingFile; each ends with mapping
// allowed exactly when its own lines were found (the keyboard map, loaded
// second, decides).
void LoadVideoMap(TerminalContext* ctx);
void LoadKeyMap(TerminalContext* ctx);
// Write video lines 0-15 and keyboard lines 0-11 (the Alt group is never
// written). Return 1 when every line was written.
int SaveVideoMap(TerminalContext* ctx);
int SaveKeyMap(TerminalContext* ctx);

// The "Allow Mapping" command. Refuses, with a message, for a host without a
// mapfile.
void ToggleMapping(HWND window, TerminalContext* ctx);
// The keyboard mapping of one typed character (keyData as in the key
// messages). Returns the character to send.
int MapKeyChar(TerminalContext* ctx, int ch, std::uint32_t keyData);

// The message for hosts without a mapfile; returns 1 when the host has one.
int CheckMapFileNamed(HWND window, TerminalContext* ctx);
