// The line-drawing face "decfnt": carried inside the library, written to the
// temporary directory and registered while terminal windows exist.
#pragma once
#include "video/context.h"
#include "video/export.h"

// Writes decfnt.ttf and its decfnt.fon registration record into the
// temporary directory and registers the face. Returns 1 when this call wrote
// and registered the files, 0 when they were already there (the face is
// then registered for this process from the existing file, if it is ours) or
// could not be written.
ZELVIDEO_API int InstallFont(TerminalContext* ctx);
// Unregisters the face and deletes both files when the calling window is the
// last window of class KelvaneClass (of every copy of the program); returns
// 1 when it did, 0 otherwise. Call it once per InstallFont.
ZELVIDEO_API int RemoveFont(TerminalContext* ctx);

// The paths InstallFont chose; the main program keeps them in its session
// record (fontResourcePath, fontFilePath).
ZELVIDEO_API const char* DecFontResourcePath();
ZELVIDEO_API const char* DecFontFilePath();

// The font file as the library carries it, descrambled into out (which
// holds at least DecFontImageSize() bytes).
ZELVIDEO_API std::size_t DecFontImageSize();
ZELVIDEO_API void CopyDecFontImage(unsigned char* out);
