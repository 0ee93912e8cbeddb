// The line-drawing face "decfnt": carried inside the library, written to the
// user's runtime directory and registered while terminal windows exist.
#pragma once
#include "video/context.h"
#include "video/export.h"

// Writes the font file and its registration record, new files of this
// process only (decfnt-PID-N.ttf and .fon, mode 0600) in
// $XDG_RUNTIME_DIR/kelvane, and registers the face. Returns 1 when this call
// wrote and registered the files, 0 when an earlier window of this process
// already had (the face stays registered) or they could not be written.
ZELVIDEO_API int InstallFont(TerminalContext* ctx);
// Unregisters the face and deletes both files when the calling window is the
// last terminal window of this process; returns 1 when it did, 0 otherwise.
// Sets the emulator's windowCount to the terminal windows of every copy.
// Call it once per InstallFont.
ZELVIDEO_API int RemoveFont(TerminalContext* ctx);

// The paths InstallFont chose; the main program keeps them in its session
// record (fontResourcePath, fontFilePath).
ZELVIDEO_API const char* DecFontResourcePath();
ZELVIDEO_API const char* DecFontFilePath();

// The font file as the library carries it, descrambled into out (which
// holds at least DecFontImageSize() bytes).
ZELVIDEO_API std::size_t DecFontImageSize();
ZELVIDEO_API void CopyDecFontImage(unsigned char* out);
