// Screen cells as text for files, the clipboard and printing: the video
// mapping, NUL as a space, and the line-drawing cells kept as PC box codes
// (GC 1) or replaced by + - | : (GC 2).
#pragma once
#include "video/context.h"

#include <string>

unsigned char CellTextChar(const TerminalContext* ctx, unsigned char ch, CellAttr attr);
// The text of count cells.
std::string CellsText(const TerminalContext* ctx, const unsigned char* chars, const CellAttr* attrs,
                      int count);
// The cell's text onto out: its byte as above, or for a UTF-8 host the
// character it shows, in UTF-8.
void AppendCellText(const TerminalContext* ctx, std::string& out, unsigned char ch, CellAttr attr);
// What ends a line of text in files and on the clipboard: LF for a UTF-8
// host, CR LF otherwise.
const char* TextLineEnd(const TerminalContext* ctx);
// Without trailing blanks.
std::string TrimmedRight(std::string text);
