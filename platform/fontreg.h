// Font files the program brings along (the line-drawing face, the fixed
// faces): registered with this process's font database so that fonts made
// from a LogFont find their faces by name.
#pragma once

// Reads the file into memory and registers the faces in it, so the file may
// be deleted afterwards. Returns a registration number (>= 0), or -1 when the
// file cannot be read or holds no usable font.
int RegisterFontFile(const char* path);
// Withdraws a registration; fonts made from its faces fall back to others.
bool UnregisterFontFile(int id);
// Withdraws each registration of ids that is set (>= 0) and marks it -1.
void UnregisterFontFiles(int* ids, int count);
// Whether a face of this family name is known (registered or installed).
bool FontFamilyAvailable(const char* family);
